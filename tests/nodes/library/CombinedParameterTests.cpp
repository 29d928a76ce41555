/*
 * Runs each logic that combines several inputs into one output as a control node, and checks what
 * reaches the connected recorder. createControl drops what the defaults sent, so take() shows the
 * effect of the test's own writes. The logics differ in when they send: the arithmetic ones on
 * every write, logic_op and change when there is something new, bang on request, and delay_cable
 * after a number of samples. In the polyphonic form a write outside a voice is held until a voice
 * renders.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/MultiParameter.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ControlNode;
using plyx::Types::PolyHandler;
namespace ml = control::multilogic;

// One voice gives the monophonic form; the tests pass 256 for the form with a state per voice.
template <typename Logic, int NumVoices = 1>
using Combined = ml::node<Logic>::template type<NumVoices>;

/** Writes in order, then what the last write sent. */
struct Case
{
    // Each logic makes a node of another type, so a case holds a function that creates it and not
    // the node.
    std::function<void (ControlNode&)> create;
    std::vector<std::pair<const char*, double>> writes;
    double expected;
};

template <typename Logic>
std::function<void (ControlNode&)> make()
{
    return [] (ControlNode& fixture) { fixture.createControl<Combined<Logic>>(); };
}

TEST_F (ControlNode, ArithmeticLogicsSendTheirFormulaOnEveryWrite)
{
    // Bipolar works on the distance from 0.5: 0.75 is half way up, squared by Gamma to 0.25, which
    // gives 0.5 + 0.25 / 2 = 0.625, and 0.25 mirrors it to 0.375. Intensity is limited to 0 to 1,
    // so -2 acts as 0 and gives 1. pma clips 1 * 1 + 0.5 to 1, pma_unscaled keeps 1.5. In minmax,
    // 0.8 of 0.925 is 0.74 and steps down to 0.5, though 0.75 is nearer; a Minimum above the
    // Maximum gives the Minimum; a Skew of 4 takes the fourth root of 0.25.
    const std::vector<Case> cases {
        { make<ml::bipolar>(), { { "Value", 0.75 }, { "Scale", 1 }, { "Gamma", 2 } }, 0.625 },
        { make<ml::bipolar>(), { { "Value", 0.25 }, { "Scale", 1 }, { "Gamma", 2 } }, 0.375 },
        { make<ml::bipolar>(), { { "Value", 0.75 }, { "Scale", -1 } }, 0.25 },
        { make<ml::bipolar>(), { { "Scale", 0 } }, 0.5 },
        { make<ml::blend>(), { { "Value2", 1 }, { "Alpha", 0.25 } }, 0.25 },
        { make<ml::intensity>(), { { "Value", 0.3 }, { "Intensity", -2 } }, 1.0 },
        { make<ml::intensity>(), { { "Value", 0.3 }, { "Intensity", 1.5 } }, 0.3 },
        { make<ml::pma>(), { { "Value", 1 }, { "Multiply", 1 }, { "Add", 0.5 } }, 1.0 },
        { make<ml::pma>(), { { "Value", 0.5 }, { "Multiply", -1 } }, 0.0 },
        { make<ml::pma_unscaled>(), { { "Value", 1 }, { "Multiply", 1 }, { "Add", 0.5 } }, 1.5 },
        { make<ml::minmax>(), { { "Minimum", 0.2 }, { "Maximum", 0.6 }, { "Value", 0.5 } }, 0.4 },
        { make<ml::minmax>(), { { "Minimum", 0.2 }, { "Maximum", 0.6 }, { "Value", 0 }, { "Polarity", 1 } }, 0.6 },
        { make<ml::minmax>(), { { "Step", 0.25 }, { "Value", 0.6 } }, 0.5 },
        { make<ml::minmax>(), { { "Maximum", 0.925 }, { "Step", 0.25 }, { "Value", 0.8 } }, 0.5 },
        { make<ml::minmax>(), { { "Minimum", 0.8 }, { "Maximum", 0.2 }, { "Value", 0.3 } }, 0.8 },
        { make<ml::minmax>(), { { "Skew", 4 }, { "Value", 0.25 } }, 0.70710678 },
        { make<ml::minmax>(), { { "Value", 1.7 } }, 1.0 },
    };

    for (const auto& c : cases)
    {
        c.create (*this);

        for (const auto& [name, value] : c.writes)
        {
            set (name, value);
            // Exactly one value per write, also where the write leaves the result as it was.
            EXPECT_EQ (take().size(), 1u) << node.getTraits().id << " " << name;
        }

        // The loop has already taken the final value, so the last write is repeated, which also
        // shows that an equal value is sent again.
        set (c.writes.back().first, c.writes.back().second);
        EXPECT_THAT (take(), ElementsAre (DoubleNear (c.expected, 1.0e-6))) << node.getTraits().id;

        processBlock (64);
        EXPECT_THAT (take(), IsEmpty()) << "a block resends nothing";
    }
}

TEST_F (ControlNode, LogicOpSendsOnceBothInputsAreKnown)
{
    // With Left on and Right off, AND gives 0, while OR and XOR give 1.
    for (const auto& [op, expected] : { std::pair { 0.0, 0.0 }, { 1.0, 1.0 }, { 2.0, 1.0 } })
    {
        createControl<Combined<ml::logic_op>>();
        set ("Operator", op);
        take();
        // After a reset neither input counts as known, so Left alone cannot send.
        node.reset();

        set ("Left", 1);
        EXPECT_THAT (take(), IsEmpty());
        set ("Right", 0);
        EXPECT_THAT (take(), ElementsAre (expected)) << op;
        // 0.3 still reads as off, like the 0 before it.
        set ("Right", 0.3);
        EXPECT_THAT (take(), IsEmpty()) << "the state is unchanged";
    }

    // The node of the loop's last round is still there, with Left on and Right off. Operators
    // outside the list go to its nearest end, and the write sends although the result was 1
    // already.
    set ("Operator", 7.9);
    EXPECT_THAT (take(), ElementsAre (1.0)) << "XOR, the last operator";
    set ("Operator", -1);
    EXPECT_THAT (take(), ElementsAre (0.0)) << "AND";
}

TEST_F (ControlNode, EventLogicsDecideWhetherToSend)
{
    createControl<Combined<ml::change>>();
    // This equals the default, so it is no change.
    set ("Value", 0);
    set ("Value", 0.3);
    set ("Value", 0.3);
    // NaN is unequal to everything, itself included, so it passes as a change and has to be
    // checked with isnan.
    set ("Value", std::numeric_limits<double>::quiet_NaN());
    const auto changes = take();
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0], 0.3);
    EXPECT_TRUE (std::isnan (changes[1]));

    createControl<Combined<ml::bang>>();
    set ("Value", 0.3);
    EXPECT_THAT (take(), IsEmpty());
    set ("Bang", 1);
    set ("Bang", 1);
    // 0.5 does not trigger, while the repeated 1 above does.
    set ("Bang", 0.5);
    EXPECT_THAT (take(), ElementsAre (0.3, 0.3));
}

TEST_F (ControlNode, DelayCableSendsAfterItsSamplesHavePassed)
{
    createControl<Combined<ml::delay_cable>>();
    set ("DelayTimeSamples", 100);
    set ("Value", 0.4);

    // 64 samples fall short of the 100, and the second block passes them at 128.
    processBlock (64);
    EXPECT_THAT (take(), IsEmpty());
    processBlock (64);
    EXPECT_THAT (take(), ElementsAre (0.4)) << "at the end of block 2";
    processBlock (64);
    EXPECT_THAT (take(), IsEmpty());

    set ("Value", 0.5);
    processBlock (64);
    // The 64 samples counted for 0.5 are dropped and 0.5 is never sent. For 0.6 the count is 64
    // after the next block and 128 after the one that follows, across the prepare.
    set ("Value", 0.6);
    node.prepare ({ 44100.0, 64, 1, &handler });
    processBlock (64);
    EXPECT_THAT (take(), IsEmpty()) << "a new value restarts the delay, and a prepare keeps it";
    processBlock (64);
    EXPECT_THAT (take(), ElementsAre (0.6));

    set ("DelayTimeSamples", 0);
    set ("Value", 0.7);
    EXPECT_THAT (take(), IsEmpty());
    std::array<float, 1> frame {};
    node.processFrame (frame);
    EXPECT_THAT (take(), ElementsAre (0.7)) << "a delay of 0 waits for the next call";
}

TEST_F (ControlNode, PolyphonicFormSendsForTheVoiceThatRenders)
{
    createControl<Combined<ml::pma, 256>>();
    set ("Value", 0.5);
    EXPECT_THAT (take(), IsEmpty()) << "outside a voice";

    {
        const PolyHandler::VoiceScope voice (handler, 5);
        processBlock (64);
        // The first block sends the value held for voice 5, and the second finds nothing left to
        // send.
        processBlock (64);
    }
    EXPECT_THAT (take(), ElementsAre (0.5)) << "voice 5, once";

    {
        const PolyHandler::VoiceScope voice (handler, 6);
        // 0.5 * 1 + 0.25 = 0.75. Inside a scope the write goes to that voice's state alone.
        set ("Add", 0.25);
        EXPECT_THAT (take(), ElementsAre (0.75)) << "inside a voice it sends at once";
        processBlock (64);
    }
    EXPECT_THAT (take(), IsEmpty());

    {
        const PolyHandler::VoiceScope voice (handler, 5);
        processBlock (64);
    }
    EXPECT_THAT (take(), IsEmpty()) << "voice 6's write left voice 5 alone";

    // Never prepared, so it has no handler to ask for a voice. The callback is called directly and
    // the stored value read from the display state.
    OpaqueNode unprepared;
    unprepared.create<Combined<ml::bipolar, 256>>();
    unprepared.getParameters()[0].callback (0.9);
    using UnpreparedType = Combined<ml::bipolar, 256>;
    EXPECT_EQ (static_cast<UnpreparedType*> (unprepared.getObjectPtr())->getDisplayState().value, 0.9) << "stored, and never sent";
}

TEST_F (ControlNode, WeakReferencesToADestroyedNodeReadNull)
{
    // Held through the base type, so destroying the derived node has to clear references to its
    // base as well.
    juce::WeakReference<mothernode> weak (&createControl<Combined<ml::bipolar, 256>>());
    EXPECT_NE (weak.get(), nullptr);
    node.callDestructor();
    EXPECT_EQ (weak.get(), nullptr);
}

TEST_F (ControlNode, CombinedTypesRecordTheirFlags)
{
    const NodePropertyRegistry::Handle registry;

    for (const auto& create : { make<ml::pma_unscaled>(), make<ml::minmax>(), make<ml::bipolar>(), make<ml::change>() })
    {
        create (*this);
        EXPECT_TRUE (registry->getNodeIds (PropertyIds::IsControlNode).contains (node.getTraits().id));
        EXPECT_FALSE (node.getTraits().hasModulationOutput);
        double value = 0.0;
        // These nodes send through their parameter connection, so a query for modulation finds
        // nothing.
        EXPECT_FALSE (node.handleModulation (value));
    }

    const auto unnormalised = registry->getNodeIds (PropertyIds::UseUnnormalisedModulation);
    EXPECT_TRUE (unnormalised.contains ("pma_unscaled") && unnormalised.contains ("minmax") && unnormalised.contains ("change"));
    EXPECT_FALSE (unnormalised.contains ("bipolar"));
    // pma_unscaled names the inputs that are unnormalised, and Multiply is not among them; minmax
    // has the flag but an empty list.
    EXPECT_EQ (registry->getIdList ("pma_unscaled"), (juce::Array<juce::Identifier> { "Value", "Add" }));
    EXPECT_TRUE (registry->getIdList ("minmax").isEmpty());
}
} // namespace
} // namespace nodalis
