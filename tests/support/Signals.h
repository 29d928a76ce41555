#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <numbers>
#include <span>

namespace vexa::test
{
/** White noise, different in each channel and the same for the same seed. */
inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed, float level = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int channel = 0; channel < numChannels; ++channel)
        std::generate_n (buffer.getWritePointer (channel), numSamples, [&] { return level * (2.0f * random.nextFloat() - 1.0f); });

    return buffer;
}

inline juce::AudioBuffer<float> makeConstant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        std::fill_n (buffer.getWritePointer (channel), numSamples, value);

    return buffer;
}

inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (float) std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));

    return buffer;
}

inline std::span<float* const> channelsOf (juce::AudioBuffer<float>& buffer)
{
    return { buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels() };
}

inline std::span<const float> samplesOf (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    return { buffer.getReadPointer (channel), (size_t) buffer.getNumSamples() };
}

/** The largest difference between two buffers; infinite if their shapes differ. */
inline float getLargestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    auto largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i)); ! (difference <= largest))
                largest = std::isnan (difference) ? std::numeric_limits<float>::infinity() : difference;

    return largest;
}
} // namespace vexa::test
