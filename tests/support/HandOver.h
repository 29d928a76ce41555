#pragma once

#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vexa::test
{
/** What a reverb plays while its space changes, and what it should make of that.

    A held 200 Hz tone with harmonics up to 10 kHz, as a bowed or blown note has, and a hit eight times a second: a burst
    of noise that dies away in 10 ms, as a rim shot or a hi-hat does. Both at 44.1 kHz, in stereo, and as long as asked.
*/
inline juce::AudioBuffer<float> makeHeldTone (int numSamples)
{
    juce::AudioBuffer<float> tone (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        auto sum = 0.0;

        for (int harmonic = 1; harmonic <= 50; ++harmonic)
            sum += std::sin (2.0 * std::numbers::pi * 200.0 * harmonic * i / 44100.0) / harmonic;

        for (int channel = 0; channel < 2; ++channel)
            tone.setSample (channel, i, 0.2f * (float) sum);
    }

    return tone;
}

inline juce::AudioBuffer<float> makeClickTrain (int numSamples)
{
    constexpr int period = 5512;
    const auto noise = makeNoise (2, numSamples, 5, 0.5f);
    auto hits = makeConstant (2, numSamples, 0.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (i % period < 2000)
                hits.setSample (channel, i, noise.getSample (channel, i) * std::exp ((float) -(i % period) / 441.0f));

    return hits;
}

/** Holds the wet signal of a reverb whose space changed after the given sample to what it gives when it stays in either
    space. All three at 44.1 kHz, with the same input.

    The old space plays on untouched until the new one takes over, by the latest sample given. Then what is played passes
    to the new space while the old one rings out: in the first millisecond the old one is still nearly all that is heard. Neither the wet signal nor what lies above 4 kHz in it falls
    into a hole or jumps in a click: over 5 ms the wet signal stays within 20 dB of the quieter space, and over 20 ms its
    highs within 6 dB of the two spaces' levels, until 0.4 s after the takeover.
*/
inline void expectAHandOverWithoutACut (const juce::AudioBuffer<float>& changed, const juce::AudioBuffer<float>& old,
                                        const juce::AudioBuffer<float>& next, int changeAt, int latestTakeOver)
{
    using Buffer = juce::AudioBuffer<float>;
    constexpr int ms = 44;
    const auto length = changed.getNumSamples();
    ASSERT_TRUE (old.getNumSamples() == length && next.getNumSamples() == length);

    const auto peak = old.getMagnitude (0, length);
    ASSERT_GT (peak, 0.01f);

    const auto getEnergy = [] (const Buffer& buffer, int start, int numSamples)
    {
        auto sum = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = start; i < start + numSamples; ++i)
                sum += juce::square ((double) buffer.getSample (channel, i));

        return sum;
    };

    const auto toDecibels = [] (double energyRatio) { return 10.0 * std::log10 (std::max (energyRatio, 1.0e-30)); };

    // Through a fourth-order high pass.
    const auto getHighs = [] (Buffer buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int stage = 0; stage < 2; ++stage)
            {
                juce::IIRFilter filter;
                filter.setCoefficients (juce::IIRCoefficients::makeHighPass (44100.0, 4000.0));
                filter.processSamples (buffer.getWritePointer (channel), buffer.getNumSamples());
            }

        return buffer;
    };

    int takeOver = 0;

    while (takeOver < length && std::abs (changed.getSample (0, takeOver) - old.getSample (0, takeOver)) <= 1.0e-6f * peak)
        ++takeOver;

    EXPECT_GE (takeOver, changeAt) << "changed before the change";
    ASSERT_LT (takeOver, std::min (length - 420 * ms, latestTakeOver)) << "no change was heard";

    Buffer difference;
    difference.makeCopyOf (changed);

    for (int channel = 0; channel < 2; ++channel)
        difference.addFrom (channel, 0, old, channel, 0, length, -1.0f);

    EXPECT_LT (toDecibels (getEnergy (difference, takeOver, ms) / getEnergy (old, takeOver, ms)), -15.0) << "the old space was cut";

    const auto highs = getHighs (changed), oldHighs = getHighs (old), nextHighs = getHighs (next);

    for (int start = takeOver - 20 * ms; start < takeOver + 400 * ms; start += 5 * ms)
    {
        SCOPED_TRACE ("window at " + juce::String ((double) start / 44100.0, 3) + " s");
        const auto quieter = std::min (getEnergy (old, start, 5 * ms), getEnergy (next, start, 5 * ms));
        EXPECT_GT (toDecibels (getEnergy (changed, start, 5 * ms) / quieter), -20.0) << "the wet signal falls away";

        const auto heard = getEnergy (highs, start, 20 * ms);
        const auto oldLevel = getEnergy (oldHighs, start, 20 * ms), nextLevel = getEnergy (nextHighs, start, 20 * ms);
        EXPECT_GT (toDecibels (heard / std::min (oldLevel, nextLevel)), -6.0) << "above 4 kHz";
        EXPECT_LT (toDecibels (heard / std::max (oldLevel, nextLevel)), 6.0) << "above 4 kHz";
    }
}
} // namespace vexa::test
