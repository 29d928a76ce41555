/*
 * Checks the small signal helpers with signals whose results can be worked out by hand: silence
 * detection, balance and loop arithmetic, the smoother, the linear ramp and the delay line. The
 * silence tests bracket the limit from both sides. The ramp and delay tests keep one object
 * through a series of calls, so each expectation depends on the state that the calls before it
 * left, and their order matters.
 */
#include "dsp/DelayLine.h"
#include "dsp/LinearRamp.h"
#include "dsp/Signal.h"
#include "dsp/Smoother.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vexa::test
{
TEST (Silence, EverySampleOfEveryChannelCounts)
{
    auto audio = makeConstant (3, 7, 5.0e-6f);
    const auto isSilent = [&] { return isMultiChannelBlockSilent ({ audio.getArrayOfReadPointers(), 3 }, 7); };
    EXPECT_TRUE (isSilent());
    audio.setSample (2, 6, -4.0e-5f);
    EXPECT_FALSE (isSilent()) << "the last channel of an odd count and the last frames of a block are weighed too";
    // A NaN compares false with any limit, so it has to be weighed as sound explicitly or by the
    // way the comparison is put.
    audio.setSample (2, 6, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (isSilent());
}

TEST (Silence, FourNeighbouringFramesAreSummed)
{
    // The limit lies between 3e-5 and 4e-5 for the sum of four frames of one channel. Two channels
    // at 7e-6 reach 2.8e-5 each and pass as silent, though both together would be 5.6e-5: channels
    // aren't added up.
    struct Case
    {
        float level;
        int numChannels, loudChannel;
        float loudLevel;
        bool silent;
    };

    for (const auto& c : { Case { 1.0e-5f, 2, -1, 0.0f, false }, // four frames add up to 4e-5
                           Case { 7.0e-6f, 2, -1, 0.0f, true },
                           Case { 0.0f, 2, 1, 1.0e-4f, false },
                           Case { 0.0f, 1, 0, 1.0e-4f, false },
                           Case { 1.0e-5f, 1, -1, 0.0f, false } })
    {
        auto audio = makeConstant (c.numChannels, 64, c.level);

        if (c.loudChannel >= 0)
            audio.setSample (c.loudChannel, 33, c.loudLevel);

        EXPECT_EQ (isMultiChannelBlockSilent ({ audio.getArrayOfReadPointers(), (size_t) c.numChannels }, 64), c.silent)
            << c.level << " on " << c.numChannels << " channels";
    }

    const auto steady = std::vector<float> (64, 1.0e-5f);
    EXPECT_FALSE (isBlockSilent (steady));
    EXPECT_TRUE (isBlockSilent ({ steady.data(), 3 })) << "three frames add up to 3e-5";
}

TEST (Signal, SmallRoutines)
{
    // The flag picks the left gain. 200 is held to 100, where the right gain is the square root of
    // 2; in between, the squares of both gains add up to 2.
    EXPECT_NEAR (balanceToGain (200.0f, false), 1.41421f, 1e-5f);
    EXPECT_EQ (std::pair (balanceToGain (0.0f, true), balanceToGain (0.0f, false)), std::pair (1.0f, 1.0f));
    EXPECT_NEAR (balanceToGain (100.0f, true), 0.0f, 1e-6f);
    EXPECT_NEAR (balanceToGain (-100.0f, false), 0.0f, 1e-6f);
    EXPECT_NEAR (balanceToGain (-100.0f, true), 1.41421f, 1e-5f);
    EXPECT_NEAR (juce::square (balanceToGain (-30.0f, true)) + juce::square (balanceToGain (-30.0f, false)), 2.0f, 1e-5f);
    EXPECT_EQ (panValueToText (-30) + panValueToText (0) + panValueToText (45), "30 LC45 R");
    // The four points lie on x squared at -1, 0, 1 and 2, so halfway between 0 and 1 gives 0.25.
    EXPECT_FLOAT_EQ (cubicInterpolation (1.0f, 0.0f, 1.0f, 4.0f, 0.5f), 0.25f);
    // One before the start of a loop of four wraps to 3, and 3/4 of 1000 is 750.
    EXPECT_DOUBLE_EQ (getSyncedLoopPosition (-1.0, 4.0, 1000.0), 750.0);
    EXPECT_EQ (std::pair (getOverlapGain (0.25, 0, 2), getOverlapGain (0.25, 1, 2)), std::pair (1.0, 0.5));
    EXPECT_EQ (getOverlapGain (0.25, 2, 3), 0.0) << "a third output stays silent";

    Smoother smoother;
    EXPECT_EQ (smoother.smoothValue (0.0f), 0.0f);
    smoother.setSmoothingTime (10.0f);
    smoother.prepareToPlay (44100.0);
    // 10 ms are 441 samples, and the first step matches 1 - exp (-2 pi / 441).
    EXPECT_NEAR (smoother.smoothValue (1.0f), 0.01415f, 1e-5f);
    smoother.setSmoothingTime (-10.0f);

    for (const auto value : { 1.0f, 0.5f, 0.5f, 0.5f })
        EXPECT_EQ (smoother.smoothValue (value), value) << "a negative time passes values through";
}

TEST (LinearRamp, RampsAnyNumberOfChannelsAndEndsOnItsTarget)
{
    LinearRamp ramp (1.0f);
    // 3.5 samples become three steps here, and each frame is multiplied before the ramp moves on:
    // the gains are 1, 2/3, 1/3 and 0.
    ramp.setValueAndRampTime (0.0f, 1000.0, 0.0035);
    auto audio = makeConstant (3, 5, 3.0f);
    ramp.applyGain (channelsOf (audio), 1);
    // The same target again leaves the ramp running. Frame 1 gets 1/3 of 3; a restart from 2/3
    // would give it 4/9.
    ramp.setValueAndRampTime (0.0f, 1000.0, 0.0035);
    ramp.applyGain (channelsOf (audio), 5);

    EXPECT_NEAR (audio.getSample (2, 0), 2.0f, 1e-6f);
    EXPECT_NEAR (audio.getSample (2, 1), 1.0f, 1e-6f);
    EXPECT_EQ (audio.getMagnitude (2, 3), 0.0f);
}

TEST (LinearRamp, SetWithARampTimeTakesTheNearestNumberOfStepsAndStartsAgainEvenForTheSameTarget)
{
    LinearRamp ramp (1.0f);
    const auto nextValues = [&] (int count)
    {
        std::vector<float> values;

        while (--count >= 0)
            values.push_back (ramp.getNextValue());

        return values;
    };

    ramp.setValueWithRampTime (0.0f, 1000.0, 3.5);
    EXPECT_EQ (ramp.getRampLength(), 4);
    EXPECT_EQ (nextValues (2), std::vector ({ 0.75f, 0.5f }));

    // The new ramp starts from the 0.5 reached so far and takes four steps of 0.125, where the old
    // one would have gone on by 0.25.
    ramp.setValueWithRampTime (0.0f, 1000.0, 3.6);
    EXPECT_EQ (nextValues (5), std::vector ({ 0.375f, 0.25f, 0.125f, 0.0f, 0.0f }));

    // A half step goes to the even neighbour, as the ramp's length does in prepare().
    ramp.setValueWithRampTime (1.0f, 1000.0, 2.5);
    EXPECT_EQ (ramp.getRampLength(), 2);
    EXPECT_EQ (nextValues (3), std::vector ({ 0.5f, 1.0f, 1.0f }));

    // No time, no number, or no more than half a step jumps.
    for (const auto milliseconds : { 0.0, -2.0, std::nan (""), 0.4, 0.5 })
    {
        // Leaves a ramp of one step unfinished, which the jump has to end as well.
        ramp.setValueWithRampTime (0.5f, 1000.0, 1.0);
        ramp.setValueWithRampTime (2.0f, 1000.0, milliseconds);
        EXPECT_FALSE (ramp.isRamping()) << milliseconds;
        EXPECT_EQ (ramp.getCurrentValue(), 2.0f) << milliseconds;
    }
}

TEST (DelayLine, CrossfadesAndKeepsTheLastChangeOfAFade)
{
    // On a rising input, how far the output lags is the delay that is being heard.
    DelayLine line (16);
    // Runs on through all calls, as the lag is measured against what the line still holds.
    auto time = 0.0f;
    const auto nextLags = [&] (int count)
    {
        std::vector<float> lags;

        for (; count > 0; --count, ++time)
            lags.push_back (time - line.processSample (time));

        return lags;
    };

    line.setFadeTimeSamples (4);
    nextLags (20);
    line.setDelayTimeSamples (3);
    // Replaces the 3 before a sample has been processed, so the fade goes from 0 to 8 and its
    // second sample lags by a quarter of 8.
    line.setDelayTimeSamples (8);
    EXPECT_EQ (nextLags (2), std::vector<float> ({ 0, 2 }));

    // Both come in mid-fade and wait for its end. The -5, taken as 0, replaces the 12, so the lag
    // climbs to 8 and then falls by 2 a sample.
    line.setDelayTimeSamples (12);
    line.setDelayTimeSamples (-5);
    EXPECT_EQ (nextLags (8), std::vector<float> ({ 4, 6, 8, 6, 4, 2, 0, 0 }));

    line.setFadeTimeSamples (0);
    // Without a fade the change is heard at once, held to the 15 samples that a line of 16 can
    // look back.
    line.setDelayTimeSeconds (1.0e12);
    EXPECT_EQ (nextLags (1), std::vector<float> ({ 15 }));
}
} // namespace vexa::test
