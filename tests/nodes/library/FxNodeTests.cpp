/*
 * Runs blocks and single frames through the effect nodes and compares the output with values
 * worked out by hand or with the input itself. Impulses show where a delay puts a sample, ramps
 * show which sample is being held, and constants show the level that comes out. A node keeps its
 * state between calls to process, so a test resets it or creates a new one where it needs a clean
 * start. A setting made inside a VoiceScope is expected to stay with that voice.
 */
#include "nodes/library/NodeFixture.h"
#include "nodes/library/fx/Bitcrush.h"
#include "nodes/library/fx/Haas.h"
#include "nodes/library/fx/PhaseDelay.h"
#include "nodes/library/fx/Quantiser.h"
#include "nodes/library/fx/Reverb.h"
#include "nodes/library/fx/SampleAndHold.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
using ::testing::ElementsAre;
using ::testing::FloatEq;
using Effect = test::Node;

using test::impulse;

/** Where the first sample of at least half the impulse comes out, or -1. */
int findImpulse (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) >= 0.5f)
            return i;

    return -1;
}

TEST (Quantiser, RoundsTowardZeroOrToTheMiddleOfEachStep)
{
    struct Case
    {
        float bitDepth;
        bool truncate;
        float input, expected;
    };

    for (const auto& c : std::initializer_list<Case> { { 1, true, 0.7f, 0.5f },
                                                      { 1, true, -0.7f, -0.5f },
                                                      { 1, true, 0.3f, 0.0f },
                                                      { 1, false, 0.7f, 0.75f },
                                                      { 1, false, 0.0f, -0.25f },
                                                      { 0, true, 0.7f, 0.0f },
                                                      { 0, false, 0.7f, 0.5f },
                                                      { 5, false, 0.3f, 0.296875f },
                                                      { 5, false, -0.3f, -0.296875f },
                                                      { 5, true, 0.6f, 0.59375f },
                                                      { 5, true, -0.6f, -0.59375f } })
    {
        // A copy, so that the frame and the block below start from the same input whatever happens
        // to this variable.
        auto sample = c.input;
        EXPECT_FLOAT_EQ (fx::quantiseSample (sample, c.bitDepth, c.truncate), c.expected) << c.bitDepth << " " << c.input;

        std::array frame { c.input, c.input };
        fx::quantiseFrame (frame, c.bitDepth, c.truncate);
        std::array block { c.input, c.input, c.input };
        fx::quantiseBlock (block, c.bitDepth, c.truncate);
        EXPECT_THAT (frame, ElementsAre (FloatEq (c.expected), FloatEq (c.expected)));
        EXPECT_THAT (block, ElementsAre (FloatEq (c.expected), FloatEq (c.expected), FloatEq (c.expected)));
    }
}

// The inputs tell the two modes apart. At depth 5 a step is 1/32. 0.3 is 9.6 steps, whose middle
// is 9.5/32 = 0.296875, while truncating would give 9/32. 0.6 is 19.2 steps, which mode 1
// truncates to 19/32 = 0.59375, while the middle would be 0.609375.
TEST_F (Effect, TheBitcrusherQuantisesEachVoiceToItsDepth)
{
    create<fx::bitcrush<numPolyphonicVoices>>();
    set ("BitDepth", 5);

    auto block = vexa::test::makeConstant (2, 4, 0.3f);
    block.setSample (1, 0, -0.3f);
    block = process (block);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.296875f);
    EXPECT_FLOAT_EQ (block.getSample (1, 0), -0.296875f);

    set ("Mode", 1);
    EXPECT_FLOAT_EQ (process (vexa::test::makeConstant (1, 4, 0.6f)).getSample (0, 3), 0.59375f);
    EXPECT_FLOAT_EQ (processFrames (vexa::test::makeConstant (2, 1, -0.6f)).getSample (1, 0), -0.59375f);

    // A depth above the range is held to 16 bits; one voice may have its own.
    set ("BitDepth", 40);
    EXPECT_FLOAT_EQ (process (vexa::test::makeConstant (1, 1, 0.3f)).getSample (0, 0), std::floor (0.3f * 65536.0f) / 65536.0f);

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 7);
        set ("BitDepth", 1);
        EXPECT_EQ (process (vexa::test::makeConstant (1, 1, 0.6f)).getSample (0, 0), 0.5f);
    }

    // Outside the scope the depth is still 16 bits, so the depth of 1 stayed with voice 7.
    EXPECT_FLOAT_EQ (process (vexa::test::makeConstant (1, 1, 0.6f)).getSample (0, 0), std::floor (0.6f * 65536.0f) / 65536.0f);
}

TEST_F (Effect, SampleAndHoldCapturesEveryCounterPlusOneSamples)
{
    create<fx::sampleandhold<1>>();
    auto ramp = test::silence (2, 8);

    for (int i = 0; i < 8; ++i)
        ramp.setSample (0, i, (float) i);

    const auto held = process (ramp);
    EXPECT_THAT (std::vector (held.getReadPointer (0), held.getReadPointer (0) + 8), ElementsAre (0, 0, 2, 2, 4, 4, 6, 6));

    // A hold that outlasts a block fills it; a reset captures the next frame at once.
    set ("Counter", 3.4);
    node.reset();
    const auto frames = processFrames (ramp);
    EXPECT_THAT (std::vector (frames.getReadPointer (0), frames.getReadPointer (0) + 8), ElementsAre (0, 0, 0, 0, 4, 4, 4, 4));

    node.reset();
    // The 9 captured from this one-sample block covers the next three samples as well, so the
    // second sample of the silent block after it is still 9.
    process (vexa::test::makeConstant (1, 1, 9.0f));
    EXPECT_EQ (process (test::silence (1, 2)).getSample (0, 1), 9.0f);

    // A block of four channels comes out as it went in, although the counter would hold each value
    // for 4 samples.
    const auto wide = vexa::test::makeNoise (4, 16, 3);
    node.reset();
    EXPECT_EQ (vexa::test::getLargestDifference (process (wide), wide), 0.0f);
}

/** "Counter" takes the nearest whole number of samples, a half to the even one, at least 1: a value is then
    captured every counter + 1 samples. */
TEST_F (Effect, SampleAndHoldRoundsItsCounterHalfToEven)
{
    create<fx::sampleandhold<1>>();
    auto ramp = test::silence (1, 12);

    for (int i = 0; i < 12; ++i)
        ramp.setSample (0, i, (float) i);

    // 2.5 and 3.5 go in opposite directions, to 2 and 4, which rounding halves up would not do.
    // 0.4 would give 0 and -3 is negative, so both are raised to 1.
    for (const auto& [value, counter] : std::initializer_list<std::pair<double, int>> {
             { 2.5, 2 }, { 3.5, 4 }, { 1.5, 2 }, { 2.6, 3 }, { 0.4, 1 }, { -3.0, 1 } })
    {
        set ("Counter", value);
        node.reset();
        const auto held = process (ramp);
        std::vector<float> expected;

        // Each expected value is the index of the last capture: with a counter of 2, sample 7
        // gives 7 - 7 % 3 = 6.
        for (int i = 0; i < 12; ++i)
            expected.push_back ((float) (i - i % (counter + 1)));

        EXPECT_EQ (std::vector (held.getReadPointer (0), held.getReadPointer (0) + 12), expected) << value;
    }
}

// The delay is the position times 20 ms: a positive position holds back the left channel, a
// negative one the right. -0.5 at 48000 Hz is 10 ms, or 480 samples. At 192000 Hz the full 20 ms
// would be 3840 samples, but the delay stops at 2047.
TEST_F (Effect, HaasDelaysOneChannelByUpToTwentyMilliseconds)
{
    struct Case
    {
        double sampleRate, position;
        int left, right;
    };

    for (const auto& c : std::initializer_list<Case> { { 44100.0, 1.0, 882, 0 },
                                                      { 48000.0, 1.0, 960, 0 },
                                                      { 44100.0, -0.5, 0, 441 },
                                                      { 48000.0, -0.5, 0, 480 },
                                                      { 44100.0, 0.0, 0, 0 },
                                                      { 192000.0, 1.0, 2047, 0 } })
    {
        // Blocks of 4096 samples let even the longest delay bring the impulse out within one
        // block.
        create<fx::haas<1>> (c.sampleRate, 4096, 2);
        set ("Position", c.position);

        const auto output = process (impulse (2, 4096));
        EXPECT_EQ (findImpulse (output, 0), c.left) << c.sampleRate << " " << c.position;
        EXPECT_EQ (findImpulse (output, 1), c.right) << c.sampleRate << " " << c.position;
    }

    // A new position takes effect at once; one channel passes unchanged.
    create<fx::haas<numPolyphonicVoices>>();
    set ("Position", 0.5);
    EXPECT_EQ (findImpulse (processFrames (impulse (2, 1024)), 0), 441);

    const auto mono = vexa::test::makeNoise (1, 64, 2);
    EXPECT_EQ (vexa::test::getLargestDifference (process (mono), mono), 0.0f);
    EXPECT_EQ (vexa::test::getLargestDifference (processFrames (mono), mono), 0.0f);
}

// The comparison with 0 and 1 is exact, because a fade between two delays would give values in
// between. Half of 20 ms is 441 samples at 44100 Hz, so the left channel changes from 0 to 1 at
// sample 441 and the right one is never held back.
TEST_F (Effect, AResetHaasNodeGivesSilenceForItsDelayThenTheInputAndNeverCrossfades)
{
    // Reset before any prepare: the line has its default rate and must not fade into a new delay.
    node.create<fx::haas<1>>();
    node.getParameters().applyDefaults();
    node.reset();
    set ("Position", 0.5);

    auto input = vexa::test::makeConstant (2, 1024, 1.0f);
    const auto output = process (input);

    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ (output.getSample (0, i), i < 441 ? 0.0f : 1.0f) << i;
        ASSERT_EQ (output.getSample (1, i), 1.0f) << i;
    }

    // A prepared node that is reset again starts from silence.
    create<fx::haas<1>> (44100.0, 1024, 2);
    set ("Position", -0.5);
    // Fills the line with ones. If the reset left them there, findImpulse would answer 0 instead
    // of 441.
    process (vexa::test::makeConstant (2, 1024, 1.0f));
    node.reset();
    EXPECT_EQ (findImpulse (process (impulse (2, 1024)), 1), 441);
}

// At half the rate the delay is exactly one sample, so each output equals the input before it. The
// loop starts at 1 because sample 0 comes out of the filter's memory and not out of this block's
// own channel.
TEST_F (Effect, APhaseDelayAtHalfTheRateDelaysByOneSample)
{
    create<fx::phase_delay<1>> (48000.0, 512, 3);
    set ("Frequency", 24000);

    const auto input = vexa::test::makeNoise (3, 64, 5);
    const auto output = process (input);

    for (int i = 1; i < 64; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ (output.getSample (c, i), input.getSample (c, i - 1));

    // The third channel shares the second's filter, and so its memory.
    EXPECT_FLOAT_EQ (output.getSample (2, 0), input.getSample (1, 63));
}

// The frequency arrives before the node is prepared, so prepare has to work the filter out for
// 48000 Hz, where 24000 Hz is again a delay of one sample.
TEST_F (Effect, APhaseDelayKeepsItsFrequencyAcrossANewRate)
{
    node.create<fx::phase_delay<1>>();
    node.getParameters().applyDefaults();
    set ("Frequency", 24000);
    node.prepare ({ 48000.0, 512, 1, &handler });

    const auto input = vexa::test::makeNoise (1, 16, 1);
    const auto output = process (input);
    EXPECT_FLOAT_EQ (output.getSample (0, 5), input.getSample (0, 4));
}

// The zeros at sample 0 show that the dry impulse is not mixed in; the magnitude after it shows
// that a tail does arrive.
TEST_F (Effect, TheReverbGivesOnlyItsTailAndWidthZeroIsMono)
{
    auto& reverb = create<fx::reverb> (44100.0, 4096, 2);
    const auto output = process (impulse (2, 4096));

    EXPECT_EQ (output.getSample (0, 0), 0.0f);
    EXPECT_EQ (output.getSample (1, 0), 0.0f);
    EXPECT_GT (output.getMagnitude (0, 0, 4096), 0.001f);
    // Holds left and right exchanged. A difference from the original means that the two sides
    // carry different signals, which a width of 0 must then remove.
    auto swapped = output;
    swapped.copyFrom (0, 0, output, 1, 0, 4096);
    swapped.copyFrom (1, 0, output, 0, 0, 4096);
    EXPECT_GT (vexa::test::getLargestDifference (output, swapped), 0.0f);

    set ("Width", 0);
    set ("Damping", 0.25);
    // 1.5 lies above the range and reaches the reverb as a room size of 1, while the width and
    // damping set above arrive unchanged.
    set ("Size", 1.5);
    node.reset();
    const auto narrow = process (impulse (2, 4096));

    // The reverb glides to a new width over its first samples.
    for (int i = 2048; i < 4096; i += 7)
        EXPECT_EQ (narrow.getSample (0, i), narrow.getSample (1, i)) << i;

    EXPECT_EQ (reverb.getParameters().width, 0.0f);
    EXPECT_EQ (reverb.getParameters().damping, 0.25f);
    EXPECT_EQ (reverb.getParameters().roomSize, 1.0f);

    // Given four channels, the reverb leaves the third and fourth alone; one sample of each is
    // compared.
    const auto wide = vexa::test::makeNoise (4, 64, 8);
    const auto four = process (wide);
    EXPECT_EQ (four.getSample (2, 10), wide.getSample (2, 10));
    EXPECT_EQ (four.getSample (3, 50), wide.getSample (3, 50));
}
} // namespace
} // namespace nodalis
