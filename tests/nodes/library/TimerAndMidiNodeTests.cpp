/*
 * Checks nodes that turn time or MIDI events into values. The timer and the MIDI node hold a value
 * until handleModulation fetches it, and the fixture does that once a block; the controller node
 * sends to a target instead, and take() hands over what arrived since the last call. Ticks are
 * checked by the number of the block in which they fall, so the expected lists come from dividing
 * an interval in samples by the block size.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/MidiNodes.h"
#include "nodes/library/control/Timer.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ControlNode;
using Type = vexa::VexaEvent::Type;
using Timer = control::timer<1, control::plyx_timer>;

/** The blocks, counted from 1, after which a tick was reported. */
std::vector<int> tickingBlocks (ControlNode& fixture, int numBlocks, int blockSize = 512)
{
    // A tick is seen only at the end of the block it falls in, so an interval is rounded up to
    // whole blocks here.
    std::vector<int> ticks;

    for (int block = 1; block <= numBlocks; ++block)
        if (fixture.modulationAfterBlock (blockSize).has_value())
            ticks.push_back (block);

    return ticks;
}

TEST_F (ControlNode, ATimerTicksAtItsIntervalInTheCurrentSampleRate)
{
    create<Timer> (44100.0, 512);
    double value = 0.0;
    EXPECT_TRUE (node.handleModulation (value) && value == 1.0) << "the reset's value, at once";
    // 43 * 512 = 22016 falls short of 22050, so the first tick comes in block 44. The second is
    // due at sample 44100, past 86 * 512 = 44032, so in block 87. The rest of block 44 counts
    // towards it: counting from that block's end would give 88.
    EXPECT_THAT (tickingBlocks (*this, 90), ElementsAre (44, 87)) << "22050 samples, then 22050 after that";

    // 500 ms are now 24000 samples, which 47 blocks (24064) pass and 46 (23552) do not. The 1980
    // samples run since the last tick must not carry over, or the tick would come in block 44. The
    // fetch after the prepare takes out a value that may be waiting, so it isn't counted as a
    // tick.
    node.prepare ({ 48000.0, 512, 2, &handler });
    node.handleModulation (value);
    EXPECT_THAT (tickingBlocks (*this, 47), ElementsAre (47)) << "the interval follows the new rate";
}

TEST_F (ControlNode, ATimerOwesAtMostOneInterval)
{
    create<Timer> (44100.0, 512);
    set ("Interval", 0.0);
    node.reset();
    EXPECT_THAT (tickingBlocks (*this, 5), ElementsAre (1, 2, 3, 4, 5)) << "once a block";

    set ("Interval", 500.0);
    // The five blocks at an interval of 0 leave one tick due, not a backlog. The next comes in
    // block 44, the first to end past 22050 samples counted from the start of block 1.
    EXPECT_THAT (tickingBlocks (*this, 50), ElementsAre (1, 44)) << "one at once, then 22050 samples later";
}

TEST_F (ControlNode, ATimersModesGiveItsTickValues)
{
    auto& timer = create<Timer> (44100.0, 512);
    setMode ("Toggle");
    node.reset();
    EXPECT_EQ (modulationAfterBlock(), 1.0);
    set ("Active", 0.0);
    EXPECT_EQ (modulationAfterBlock(), 0.0) << "switching sends, and flips the toggle";
    EXPECT_THAT (tickingBlocks (*this, 50), IsEmpty()) << "inactive, nothing ticks";
    node.reset();
    EXPECT_EQ (modulationAfterBlock(), 1.0) << "an inactive timer sends on reset";
    // The toggle stands at 1 after the reset, so switching Active on would flip it to 0. Going
    // through another mode puts it back to 0 first, and the flip gives 1.
    setMode ("Ping");
    setMode ("Toggle");
    set ("Active", 1.0);
    EXPECT_EQ (modulationAfterBlock(), 1.0) << "a change of mode starts the toggle from 0";

    setMode ("Custom");
    node.reset();
    EXPECT_EQ (modulationAfterBlock(), 0.0);
    setMode ("Random");
    node.reset();
    // The fallback of -1 lies outside the range, so a block that sends nothing fails the check
    // below.
    const auto value = modulationAfterBlock().value_or (-1.0);
    EXPECT_TRUE (value >= 0.0 && value < 1.0) << value;
    setMode ("nothing");
    // An unknown name leaves the timer with mode -1, whereas the MIDI node keeps the mode it had.
    EXPECT_EQ (timer.logic.getMode(), -1);
}

TEST_F (ControlNode, ATimersLogicIsAnExpressionSourceOfTypeTimerThatBringsNoText)
{
    auto& timer = create<Timer> (44100.0, 512);
    // Asks through the base type, which is how a holder of any expression source would see the
    // timer.
    const OptionalPlyxSource& source = timer.logic;
    EXPECT_EQ (source.getTypeId(), juce::Identifier ("timer"));

    for (const auto* mode : control::plyx_timer::modeNames)
    {
        setMode (mode);
        EXPECT_EQ (source.getSourceText(), juce::String()) << mode;
    }
}

TEST_F (ControlNode, TheMidiNodeGivesTheValueOfItsMode)
{
    const vexa::VexaEvent on (Type::NoteOn, 69, 64), off (Type::NoteOff, 69, 0), top (Type::NoteOn, 127, 127);

    struct Case
    {
        const char* mode;
        vexa::VexaEvent event;
        std::optional<double> expected;
    };

    // Velocity 64 gives 64 / 127 = 0.503937, and note 127 gives 127 / 127 = 1. Note 69 is 440 Hz,
    // and 440 / 20000 = 0.022. A lone note-off leaves nothing to fetch, even for the gate, which
    // has not been opened in a new node.
    for (const auto& c : { Case { "Gate", on, 1.0 }, Case { "Gate", off, std::nullopt }, Case { "Velocity", on, 0.503937 },
                           Case { "Velocity", off, std::nullopt }, Case { "NoteNumber", top, 1.0 }, Case { "Frequency", on, 0.022 } })
    {
        create<control::midi<midi_logic::dynamic>>();
        setMode (c.mode);
        // The events in the table are const, so the node gets a copy it may write to.
        auto event = c.event;
        node.handleVexaEvent (event);
        double value = -1.0;

        if (c.expected.has_value())
            EXPECT_TRUE (node.handleModulation (value) && std::abs (value - *c.expected) < 1.0e-6) << c.mode << " " << value;
        else
            EXPECT_FALSE (node.handleModulation (value)) << c.mode;

        // Starts the next case from an empty tree, so that nothing this one left there carries
        // over.
        context.tree = juce::ValueTree ("Node");
    }

    auto& midi = create<control::midi<midi_logic::dynamic>>();
    setMode ("Gate");
    auto event = on;
    node.handleVexaEvent (event);
    // Both events come before the fetch, and the later one decides: 0 replaces the 1 that was
    // waiting.
    node.handleVexaEvent (event = off);
    double value = -1.0;
    EXPECT_TRUE (node.handleModulation (value) && value == 0.0) << "a note-off closes the gate";
    node.handleVexaEvent (event = on);
    node.reset();
    EXPECT_FALSE (node.handleModulation (value)) << "a reset withdraws the value that waits";

    setMode ("Random");
    node.handleVexaEvent (event = on);
    EXPECT_TRUE (node.handleModulation (value) && value >= 0.0 && value < 1.0) << value;

    setMode ("Velocity");
    setMode ("Not a mode");
    EXPECT_EQ (midi.logic.getMode(), 1) << "an unknown name keeps the mode";
}

TEST_F (ControlNode, TheMidiNodeNeedsAMidiChainOutsideAPolyphonicNetwork)
{
    create<control::midi<midi_logic::dynamic>>();
    node.initialise (context);
    plyx::Types::PolyHandler monophonic { false };

    // Turns the outcome into an error code, so a refusal and a success are compared alike. It
    // captures node by reference and so works on the second node created below too.
    const auto prepareInMonophonicNetwork = [&]
    {
        try
        {
            node.prepare ({ 44100.0, 512, 2, &monophonic });
            return ErrorCode::OK;
        }
        catch (const Error& error)
        {
            return error.code;
        }
    };

    // Initialising without a MIDI chain above the node is accepted; the refusal comes with the
    // prepare, once the network is known to be monophonic.
    EXPECT_EQ (prepareInMonophonicNetwork(), ErrorCode::ParentNotFound);

    test::Context chain ("chain");
    chain.tree.setProperty (PropertyIds::FactoryPath, "container.midichain", nullptr);

    // A context whose parent is the chain, which is what the node's search upwards has to find. It
    // keeps a reference to the chain, so the chain must outlive it.
    struct Child final : NodeContext
    {
        explicit Child (test::Context& p) : parent (p) {}
        juce::String getId() const override { return "midi"; }
        juce::ValueTree getValueTree() const override { return tree; }
        juce::UndoManager* getUndoManager() const override { return nullptr; }
        NodeContext* getParentContext() const override { return &parent; }
        NodeErrorList& getErrorList() const override { return parent.getErrorList(); }
        plyx::ExternalDataHolder* getExternalDataHolder() const override { return nullptr; }
        void setBypassed (bool) override {}

        test::Context& parent;
        juce::ValueTree tree { "Node" };
    } inChain (chain);

    create<control::midi<midi_logic::dynamic>>();
    node.initialise (inChain);
    EXPECT_EQ (prepareInMonophonicNetwork(), ErrorCode::OK);
}

TEST_F (ControlNode, MidiCCFollowsItsController)
{
    createControl<control::midi_cc<parameter::dynamic_base_holder>>();
    set ("DefaultValue", 0.3);
    EXPECT_THAT (take(), ElementsAre (0.3)) << "at once";

    vexa::VexaEvent volume (Type::Controller, 7, 100), modwheel (Type::Controller, 1, 127), bend (Type::PitchBend, 0, 64),
        pressure (Type::Aftertouch, 127, 0), stroke (Type::NoteOn, 60, 127);
    node.handleVexaEvent (volume);
    node.handleVexaEvent (modwheel);
    // The node follows controller 1 by default: number 7 sends nothing, and 127 / 127 = 1.
    EXPECT_THAT (take(), ElementsAre (1.0)) << "only its controller";

    // Numbers from 128 up select events that are not controllers. The bend gives 64 / 128 = 0.5,
    // as 64 / 127 would miss the tolerance. The pressure is read from the first data value, and
    // the stroke from its velocity, not its note 60. The modwheel sent after each must add
    // nothing, now that 1 is no longer selected.
    for (const auto& [number, event, expected] : { std::tuple { 128.0, bend, 0.5 }, { 129.0, pressure, 1.0 }, { 130.0, stroke, 1.0 } })
    {
        set ("CCNumber", number);
        auto copy = event;
        node.handleVexaEvent (copy);
        node.handleVexaEvent (modwheel);
        EXPECT_THAT (take(), ElementsAre (DoubleNear (expected, 1.0e-9))) << number;
    }

    const auto names = control::midi_cc<parameter::dynamic_base_holder>::getControllerNames();
    // 128 controllers, 0 to 127, and four extra sources, 128 to 131.
    EXPECT_EQ (names.size(), 132);
    EXPECT_EQ (names[1], "Modwheel");
    EXPECT_EQ (names[3], "CC 3");
    EXPECT_EQ (names[131], "Release");
}
} // namespace
} // namespace nodalis
