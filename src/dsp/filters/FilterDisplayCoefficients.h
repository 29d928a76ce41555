#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** The curve that stands for a filter in a display. */
enum class FilterDisplayType
{
    LowPass = 0, ///< Ignores Q.
    ResonantLowPass = 1,
    HighPass = 2,
    BandPass = 3, ///< Ignores Q.
    Peak = 4,
    LowShelf = 5,
    HighShelf = 6,
    AllPass = 7,
    FourPoleLowPass = 8
};

/** A biquad, and how many times in a row it applies. With no stages there is nothing to draw. */
struct FilterDisplayCoefficients
{
    juce::IIRCoefficients coefficients;
    int numStages = 0;
};

/** Keeps a frequency just under half the rate, where bilinear designs break down. */
constexpr double limitToNyquist (double frequency, double sampleRate) noexcept { return std::min (frequency, 0.49 * sampleRate); }

/** The gain is a linear factor, of at least -100 dB. */
FilterDisplayCoefficients designBiquad (FilterDisplayType, double sampleRate, double frequency, double q, double gain) noexcept;
} // namespace vexa
