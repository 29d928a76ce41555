#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <span>

namespace juce
{
template <typename>
class AudioBuffer;
}

/** Windows, and conversions of spectra. A complex spectrum is interleaved: real, imaginary, real, and so on. */
namespace vexa::SpectrumMath
{
enum class WindowType
{
    Rectangle = 0,
    Triangle = 1,
    Hamming = 2,
    Hann = 3,
    BlackmanHarris = 4,
    Kaiser = 5,
    FlatTop = 6
};

std::array<WindowType, 7> getWindowTypes();

/** Empty for an unknown type. */
juce::String getWindowName (WindowType);

/** Allocates. An unknown type clears the samples. */
void applyWindow (WindowType, std::span<float> samples, bool normalise);

/** The same over the first half of the first channel, where the other half is left for a spectrum. */
void applyWindow (WindowType, juce::AudioBuffer<float>&, bool normalise);

void toMagnitudes (std::span<const float> spectrum, std::span<float> magnitudes) noexcept;
void toPhases (std::span<const float> spectrum, std::span<float> phases) noexcept;
void fromPolar (std::span<const float> magnitudes, std::span<const float> phases, std::span<float> spectrum) noexcept;

/** Forwards it multiplies by 2 / size, and backwards by size / 4. Decibels stop at -100. */
void scaleMagnitudes (std::span<float> magnitudes, bool useDecibels, bool inverse) noexcept;
} // namespace vexa::SpectrumMath
