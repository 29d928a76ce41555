#include "dsp/Signal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <numbers>

namespace vexa
{
namespace
{
constexpr auto silenceThreshold = 3.1622777e-5f; // -90 dB

// Frames are weighed four at a time: the larger magnitude of the two channels of each frame, summed, so a steady
// signal just under the threshold still counts as sound. A short last group is weighed too, and NaN is never silent:
// left out, a buffer of three loud samples, or the loud end of any other, would count as silence. The groups start at
// frame 0 whatever the buffer's alignment, so the same samples always get the same answer.
bool areFramesSilent (const float* first, const float* second, size_t numFrames) noexcept
{
    for (size_t start = 0; start < numFrames; start += 4)
    {
        auto sum = 0.0f;

        for (auto i = start; i < std::min (start + 4, numFrames); ++i)
        {
            auto magnitude = std::abs (first[i]);

            if (second != nullptr)
            {
                const auto other = std::abs (second[i]);
                magnitude = magnitude < other || std::isnan (other) ? other : magnitude;
            }

            sum += magnitude;
        }

        if (! (sum <= silenceThreshold))
            return false;
    }

    return true;
}
} // namespace

bool isBlockSilent (std::span<const float> samples) noexcept { return areFramesSilent (samples.data(), nullptr, samples.size()); }

bool isMultiChannelBlockSilent (std::span<const float* const> channels, int numSamples) noexcept
{
    const auto numFrames = (size_t) std::max (0, numSamples);

    // Channels are weighed in pairs; an odd last channel on its own, or a block loud only there would count as silent.
    for (size_t channel = 0; channel < channels.size(); channel += 2)
        if (! areFramesSilent (channels[channel], channel + 1 < channels.size() ? channels[channel + 1] : nullptr, numFrames))
            return false;

    return true;
}

float limitedDecibelsToGain (float decibels) noexcept { return juce::Decibels::decibelsToGain (std::min (decibels, 100.0f), -100.0f); }

int attributeToInt (float value) noexcept
{
    constexpr auto limit = (float) (1 << 30);
    return std::isnan (value) ? 0 : (int) std::clamp (value, -limit, limit);
}

float balanceToGain (float balance, bool leftChannel) noexcept
{
    if (balance == 0.0f)
        return 1.0f;

    const auto angle = (std::clamp (balance / 100.0f, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> * 0.25f;
    return (leftChannel ? std::cos (angle) : std::sin (angle)) * std::numbers::sqrt2_v<float>;
}

juce::String frequencyToText (double hertz)
{
    if (hertz < 30.0)
        return juce::String (hertz, 1) + " Hz";

    return hertz < 1000.0 ? juce::String (juce::roundToInt (hertz)) + " Hz" : juce::String (hertz / 1000.0, 1) + " kHz";
}

juce::String panValueToText (int pan) { return pan == 0 ? "C" : juce::String (std::abs ((juce::int64) pan)) + (pan < 0 ? " L" : " R"); }

double getSyncedLoopPosition (double position, double loopLength, double sourceLength) noexcept
{
    if (loopLength <= 0.0 || sourceLength <= 0.0)
        return 0.0;

    return std::fmod (std::fmod (position, loopLength) / loopLength * sourceLength + sourceLength, sourceLength);
}

double getOverlapGain (double input, int outputIndex, int numOutputs) noexcept
{
    auto gain = 0.0;

    // Only the first two outputs fade; a third stays silent.
    if ((numOutputs == 2 || numOutputs == 3) && (outputIndex == 0 || outputIndex == 1))
        gain = numOutputs * (outputIndex == 0 ? 1.0 - input : input);
    else if (numOutputs == 4 && outputIndex == 1)
        gain = 1.0 - std::abs (4.0 * (input + 0.66));

    return std::clamp (gain, 0.0, 1.0);
}
} // namespace vexa
