/*
 * Checks nodes that send a value on to a connected target when a parameter is written or a note
 * arrives. A test writes parameters by name and compares the list that take() returns. That call
 * also empties the list, so each expectation covers what was sent since the one before, repeats
 * and order included.
 */
#include "nodes/library/ControlNodeFixture.h"
#include "nodes/library/control/Converter.h"
#include "nodes/library/control/ValueNodes.h"
#include "support/Threads.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ControlNode;
using Holder = parameter::dynamic_base_holder;

TEST_F (ControlNode, InputToggleSendsTheSelectedInput)
{
    createControl<control::input_toggle<Holder>>();
    set ("Value1", 0.2);
    set ("Value2", 0.9);
    set ("Input", 0);
    // One value comes from writing Value1, the other from writing Input. Value2 is not selected at
    // that point, so its 0.9 stays silent until the input changes.
    EXPECT_THAT (take(), ElementsAre (0.2, 0.2)) << "Value1 is selected by default";
    set ("Input", 1);
    EXPECT_THAT (take(), ElementsAre (0.9));
    set ("Value1", 0.4);
    EXPECT_THAT (take(), IsEmpty());
    set ("Value2", 0.7);
    set ("Input", 0.5);
    set ("Input", 0.49);
    // In order: 0.7 from the write to Value2, 0.7 again from Input at 0.5, and 0.4 from Input at
    // 0.49, which picks up the Value1 stored earlier without a send.
    EXPECT_THAT (take(), ElementsAre (0.7, 0.7, 0.4)) << "0.5 selects Value2, and every Input sends";
}

TEST_F (ControlNode, NormaliserRandomAndResetterSendOnEveryWrite)
{
    createControl<control::normaliser<Holder>>();
    set ("Value", 0.37);
    set ("Value", 0.37);
    EXPECT_THAT (take(), ElementsAre (0.37, 0.37));

    createControl<control::random<Holder>>();
    set ("Value", 0.5);
    set ("Value", 0.5);
    const auto drawn = take();
    ASSERT_EQ (drawn.size(), 2u);
    // The same input twice has to give two draws, so the written value does not determine the
    // result.
    EXPECT_NE (drawn[0], drawn[1]);

    for (const auto value : drawn)
        EXPECT_TRUE (value >= 0.0 && value < 1.0) << value;

    auto& resetter = createControl<control::resetter<Holder>>();
    set ("Value", 0.2);
    set ("Value", 0);
    // Each write sends 0 and then 1, whatever the value, even for a write of 0.
    EXPECT_THAT (take(), ElementsAre (0.0, 1.0, 0.0, 1.0));
    // Two writes make four values but three resets: the default counts as a reset, though its
    // values are not in the list.
    EXPECT_EQ (resetter.resetCount, 3) << "with the default that was applied";
}

/** Two threads can draw from one random node at once: the generator is shared, so each draw takes it in turn. */
TEST_F (ControlNode, RandomDrawsFromTwoThreadsAtOnce)
{
    create<control::random<Holder>>();
    // Nothing is asserted: the 4000 overlapping writes give a race detector something to work on.
    vexa::test::runOnThreads (2, [this] (int)
                              {
                                  for (int i = 0; i < 2000; ++i)
                                      set ("Value", 0.5);
                              });
}

TEST_F (ControlNode, VoiceBangSendsAtEveryNoteOnAndNeedsVoices)
{
    createControl<control::voice_bang<Holder>>();
    set ("Value", 0.7);
    // Writing the value only stores it; a note-on sends it, and the note-off between the two sends
    // nothing.
    EXPECT_THAT (take(), IsEmpty());

    vexa::VexaEvent on (vexa::VexaEvent::Type::NoteOn, 60, 100), off (vexa::VexaEvent::Type::NoteOff, 60, 0);
    node.handleVexaEvent (on);
    node.handleVexaEvent (off);
    node.handleVexaEvent (on);
    EXPECT_THAT (take(), ElementsAre (0.7, 0.7));

    plyx::Types::PolyHandler monophonic { false };

    // A missing handler is refused with the same code as a monophonic one. The cast gives both
    // list entries one type, which the loop needs to deduce it, and the loop's handler hides the
    // fixture's member of that name.
    for (auto* handler : { &monophonic, static_cast<plyx::Types::PolyHandler*> (nullptr) })
    {
        try
        {
            node.prepare ({ 44100.0, 512, 2, handler });
            FAIL() << "a monophonic network is refused";
        }
        catch (const Error& error)
        {
            EXPECT_EQ (error.code, ErrorCode::MonophonicNotAllowed);
        }
    }
}

TEST_F (ControlNode, ConverterSendsItsModesConversion)
{
    struct Case
    {
        const char* mode;
        double sampleRate, input;
        std::optional<double> expected;
    };

    // The edges matter most here. Zero gives 0 instead of a division by zero, and 0.5 ms gives the
    // 60000 BPM of 1 ms, not 120000. A ratio of 0 or less has no logarithm, so nothing is sent,
    // and neither is a NaN. Gains at or below -100 dB read as -100: 0.000001 would be -120. The
    // unknown name "ms2freq" passes its input through unchanged.
    const std::vector<Case> cases {
        { "Ms2Freq", 44100, 500, 2 },           { "Ms2Freq", 44100, 0, 0 },
        { "Freq2Ms", 44100, 4, 250 },           { "Freq2Samples", 44100, 441, 100 },
        { "Freq2Samples", 44100, 0.0005, 0 },   { "Ms2Samples", 48000, 10, 480 },
        { "Samples2Ms", 48000, 480, 10 },       { "Ms2BPM", 44100, 500, 120 },
        { "Ms2BPM", 44100, 0.5, 60000 },        { "Pitch2St", 44100, 2, 12 },
        { "Pitch2St", 44100, 0, std::nullopt }, { "Pitch2Cent", 44100, -1, std::nullopt },
        { "St2Pitch", 44100, 12, 2 },           { "Cent2Pitch", 44100, 1200, 2 },
        { "Midi2Freq", 44100, 69.0 / 127.0, 440 }, { "Midi2Freq", 44100, 1, 12543.853951 },
        { "Freq2Norm", 44100, 20000, 1 },       { "Gain2dB", 44100, 1, 0 },
        { "Gain2dB", 44100, 0, -100 },          { "Gain2dB", 44100, 0.000001, -100 },
        { "db2Gain", 44100, -6, 0.501187 },     { "db2Gain", 44100, -100, 0 },
        { "ms2freq", 44100, 0.3, 0.3 },         { "Freq2Ms", 44100, std::numeric_limits<double>::infinity(), 0 },
        { "St2Pitch", 44100, std::numeric_limits<double>::quiet_NaN(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        createControl<control::converter<Holder, conversion_logic::dynamic>> (c.sampleRate);
        setMode (c.mode);
        set ("Value", c.input);
        // Taken once and kept, because a second take() would find the list empty.
        const auto sent = take();

        if (c.expected.has_value())
            EXPECT_THAT (sent, ElementsAre (DoubleNear (*c.expected, 1.0e-5))) << c.mode << " " << c.input;
        else
            EXPECT_THAT (sent, IsEmpty()) << c.mode << " " << c.input;

        context.tree = juce::ValueTree ("Node");
    }

    // A period and a frequency are exactly 1000 / x of each other, with no rounded reciprocal on the way.
    for (const auto& [mode, input] : { std::pair { "Ms2Freq", 11.0 }, { "Freq2Ms", 13.0 } })
    {
        // Compared without a tolerance: a value off by one rounding step fails.
        createControl<control::converter<Holder, conversion_logic::dynamic>>();
        setMode (mode);
        set ("Value", input);
        EXPECT_THAT (take(), ElementsAre (1000.0 / input)) << mode;
        context.tree = juce::ValueTree ("Node");
    }
}
} // namespace
} // namespace nodalis
