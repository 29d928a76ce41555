#include "dsp/Signal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <numbers>

namespace vexa
{
bool isBlockSilent (std::span<const float> samples) noexcept
{
    constexpr auto threshold = 3.1622777e-5f;
    return std::all_of (samples.begin(), samples.end(), [] (float sample) { return std::abs (sample) <= threshold; });
}

bool isMultiChannelBlockSilent (std::span<const float* const> channels, int numSamples) noexcept
{
    return std::all_of (channels.begin(), channels.end(),
                        [=] (const float* channel) {
                            return isBlockSilent ({ channel, (size_t) numSamples });
                        });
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
