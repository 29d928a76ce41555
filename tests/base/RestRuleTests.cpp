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

TEST (RestRule, RestsFromTheFirstBlockThatStartsOnceInputAndOutputHaveBeenSilentForLongEnoughAtAnyBlockLength)
{
    // The input stops first and the output later, or the other way round: the later of the two lengths decides. A
    // block whose input sounds ends the rest; the reverb rested at its start all the same.
    constexpr auto rate = 44100.0;
    constexpr int length = 40000;
    const auto silentLength = (int) std::llround (RestRule::silentSeconds * rate),
               quietLength = (int) std::llround (RestRule::quietSeconds * rate);

    struct Case
    {
        int inputSoundsFor, outputSoundsFor;
    };

    for (const auto [inputSoundsFor, outputSoundsFor] : { Case { 1000, 12000 }, Case { 1000, 2000 }, Case { 3000, 0 } })
    {
        const auto input = makeSoundThenSilence (inputSoundsFor, length, 1), output = makeSoundThenSilence (outputSoundsFor, length, 2);
        const auto holdsFrom = std::max (inputSoundsFor + silentLength, outputSoundsFor + quietLength);

        for (const auto blockLength : { 1, 7, 100, 512 })
        {
            SCOPED_TRACE (juce::String (inputSoundsFor) + ", " + juce::String (outputSoundsFor) + ", blocks of "
                          + juce::String (blockLength));
            RestRule rule;
            rule.prepare (rate);
            auto restsFrom = -1;

            for (int start = 0; start + blockLength <= length; start += blockLength)
            {
                const auto rests = rule.beginBlock (channelsFrom (input, start), blockLength);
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

TEST (RestRule, WaitsWhileItMayNotRestOrTheFirstSoundComesLateAndHearsWhatIsNoNumber)
{
    constexpr auto rate = 1000.0; // so that the lengths are 200 and 50 samples
    const auto silence = makeConstant (2, 1, 0.0f);
    auto loud = makeConstant (2, 1, 0.0f);
    loud.setSample (1, 0, std::numeric_limits<float>::quiet_NaN());

    RestRule rule;
    rule.prepare (rate);
    EXPECT_TRUE (rule.beginBlock (channelsFrom (loud, 0), 1));
    EXPECT_FALSE (rule.isResting());
    rule.endBlock (channelsFrom (loud, 0), 1);

    const auto play = [&] (int numSamples, bool mayRest, std::int64_t firstSound)
    {
        auto rests = false;

        for (int i = 0; i < numSamples; ++i)
        {
            rests = rule.beginBlock (channelsFrom (silence, 0), 1, mayRest, firstSound);
            rule.endBlock (channelsFrom (silence, 0), 1);
        }

        return rests;
    };

    EXPECT_FALSE (play (200, true, 0));
    EXPECT_FALSE (play (100, false, 0)) << "it came to rest while it might not";
    EXPECT_FALSE (play (99, true, 400)) << "it came to rest before a late first sound had passed with the quiet after it";
    EXPECT_FALSE (rule.hasDiedAway (400));
    EXPECT_TRUE (play (52, true, 400));
    EXPECT_TRUE (rule.isResting());
}
} // namespace vexa::test
