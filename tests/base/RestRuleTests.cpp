#include "base/threads/RestRule.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

/** Noise up to the given sample, silence after it. */
Buffer makeSoundThenSilence (int soundsFor, int length, int seed)
{
    auto signal = makeNoise (2, length, seed, 0.5f);
    signal.clear (soundsFor, length - soundsFor);
    return signal;
}

std::array<const float*, 2> channelsFrom (const Buffer& buffer, int start)
{
    return { buffer.getReadPointer (0, start), buffer.getReadPointer (1, start) };
}
} // namespace

TEST (RestRule, RestsFromTheFirstBlockThatStartsOnceTheInputHasBeenSilentForTheReachAndTheOutputForAWhileAtAnyBlockLength)
{
    // The input stops first and the output later, or the other way round: the later of the two lengths decides. A
    // block whose input sounds ends the rest; the reverb rested at its start all the same.
    constexpr auto rate = 44100.0;
    constexpr int length = 40000, reach = 9000;
    const auto quietLength = (int) std::llround (RestRule::quietSeconds * rate);

    struct Case
    {
        int inputSoundsFor, outputSoundsFor;
    };

    for (const auto [inputSoundsFor, outputSoundsFor] : { Case { 1000, 12000 }, Case { 1000, 2000 }, Case { 3000, 0 } })
    {
        const auto input = makeSoundThenSilence (inputSoundsFor, length, 1), output = makeSoundThenSilence (outputSoundsFor, length, 2);
        const auto holdsFrom = std::max (inputSoundsFor + reach, outputSoundsFor + quietLength);

        for (const auto blockLength : { 1, 7, 100, 512 })
        {
            SCOPED_TRACE (juce::String (inputSoundsFor) + ", " + juce::String (outputSoundsFor) + ", blocks of "
                          + juce::String (blockLength));
            RestRule rule;
            rule.prepare (rate);
            auto restsFrom = -1;

            for (int start = 0; start + blockLength <= length; start += blockLength)
            {
                const auto rests = rule.beginBlock (channelsFrom (input, start), blockLength, true, reach);
                EXPECT_EQ (rule.isResting(), rests && start >= inputSoundsFor);

                if (start == 0)
                    EXPECT_TRUE (rests) << "it rests from the start, as nothing has played";
                else if (rests && restsFrom < 0 && start >= inputSoundsFor)
                    restsFrom = start;

                rule.endBlock (channelsFrom (output, start), blockLength);
            }

            EXPECT_EQ (restsFrom, (holdsFrom + blockLength - 1) / blockLength * blockLength);
        }
    }
}

TEST (RestRule, HearsEveryNormalNumberAndWhatIsNoNumberAndWaitsWhileItMayNotRest)
{
    // Whatever the level, a sample that is a normal number is heard: only zeros, and numbers too small to be normal,
    // which the filters flush to zero, are silence.
    constexpr auto smallest = std::numeric_limits<float>::min();

    for (const auto heard : { smallest, -smallest, 1.0e-30f, 1.0e-7f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_TRUE (RestRule::isHeard (heard)) << heard;

    for (const auto silent : { 0.0f, -0.0f, smallest / 2.0f, std::numeric_limits<float>::denorm_min() })
        EXPECT_FALSE (RestRule::isHeard (silent)) << silent;

    constexpr auto rate = 1000.0; // so that the quiet length is 50 samples
    const auto silence = makeConstant (2, 1, 0.0f), faint = makeConstant (2, 1, 1.0e-20f);
    auto loud = makeConstant (2, 1, 0.0f);
    loud.setSample (1, 0, std::numeric_limits<float>::quiet_NaN());

    RestRule rule;
    rule.prepare (rate);
    EXPECT_TRUE (rule.beginBlock (channelsFrom (loud, 0), 1, true, 200));
    EXPECT_FALSE (rule.isResting());
    rule.endBlock (channelsFrom (loud, 0), 1);

    const auto play = [&] (const Buffer& input, int numSamples, bool mayRest)
    {
        auto rests = false;

        for (int i = 0; i < numSamples; ++i)
        {
            rests = rule.beginBlock (channelsFrom (input, 0), 1, mayRest, 200);
            rule.endBlock (channelsFrom (silence, 0), 1);
        }

        return rests;
    };

    EXPECT_FALSE (play (silence, 150, true));
    EXPECT_FALSE (play (faint, 1, true)) << "a faint input is heard";
    EXPECT_FALSE (play (silence, 200, true)) << "it came to rest before the reach after the faint input";
    EXPECT_FALSE (play (silence, 100, false)) << "it came to rest while it might not";
    EXPECT_FALSE (rule.isResting());
    EXPECT_TRUE (rule.hasDiedAway (200));
    EXPECT_FALSE (rule.hasDiedAway (400));
    EXPECT_TRUE (play (silence, 1, true));
    EXPECT_TRUE (rule.isResting());
}
} // namespace vexa::test
