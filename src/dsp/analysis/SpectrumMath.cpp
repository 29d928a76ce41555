/*
 * Applies window functions in place and converts interleaved spectra to magnitudes and phases and
 * back. A table indexed by WindowType supplies each window's name and JUCE method. The conversions
 * handle as many bins as the shortest span holds, and leave the rest of the output untouched.
 */
#include "dsp/analysis/SpectrumMath.h"

#include <juce_dsp/juce_dsp.h>

namespace vexa::SpectrumMath
{
namespace
{
using Windowing = juce::dsp::WindowingFunction<float>;

struct Window
{
    const char* name;
    Windowing::WindowingMethod method;
};

// Indexed by the value of WindowType, so the entries must stay in the order of the enum.
constexpr std::array<Window, 7> windows { { { "Rectangle", Windowing::rectangular },
                                            { "Triangle", Windowing::triangular },
                                            { "Hamming", Windowing::hamming },
                                            { "Hann", Windowing::hann },
                                            { "Blackman Harris", Windowing::blackmanHarris },
                                            { "Kaiser", Windowing::kaiser },
                                            { "FlatTop", Windowing::flatTop } } };

constexpr float kaiserBeta = 15.0f;

// The cast turns a negative value into a huge one, so one comparison covers both ends.
bool isKnown (WindowType type) { return (size_t) type < windows.size(); }
} // namespace

std::array<WindowType, 7> getWindowTypes()
{
    using enum WindowType;
    return { Rectangle, Triangle, Hamming, Hann, BlackmanHarris, Kaiser, FlatTop };
}

juce::String getWindowName (WindowType type) { return isKnown (type) ? windows[(size_t) type].name : ""; }

void applyWindow (WindowType type, std::span<float> samples, bool normalise)
{
    // A rectangle would multiply by 1, normalised or not, so no table is made for it. A single
    // sample passes unchanged too, whatever the known type.
    if (! isKnown (type))
        std::fill (samples.begin(), samples.end(), 0.0f);
    else if (type != WindowType::Rectangle && samples.size() > 1)
        Windowing (samples.size(), windows[(size_t) type].method, normalise, kaiserBeta)
            .multiplyWithWindowingTable (samples.data(), samples.size());
}

void applyWindow (WindowType type, juce::AudioBuffer<float>& buffer, bool normalise)
{
    if (buffer.getNumChannels() > 0)
        applyWindow (type, { buffer.getWritePointer (0), (size_t) buffer.getNumSamples() / 2 }, normalise);
}

void toMagnitudes (std::span<const float> spectrum, std::span<float> magnitudes) noexcept
{
    for (size_t k = 0; k < std::min (magnitudes.size(), spectrum.size() / 2); ++k)
        magnitudes[k] = std::sqrt (spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
}

void toPhases (std::span<const float> spectrum, std::span<float> phases) noexcept
{
    for (size_t k = 0; k < std::min (phases.size(), spectrum.size() / 2); ++k)
        phases[k] = std::atan2 (spectrum[2 * k + 1], spectrum[2 * k]);
}

void fromPolar (std::span<const float> magnitudes, std::span<const float> phases, std::span<float> spectrum) noexcept
{
    // The spectrum must not share memory with the inputs: bin 1 writes elements 2 and 3, which as
    // magnitudes or phases would still be needed for later bins.
    for (size_t k = 0; k < std::min ({ magnitudes.size(), phases.size(), spectrum.size() / 2 }); ++k)
    {
        spectrum[2 * k] = magnitudes[k] * std::cos (phases[k]);
        spectrum[2 * k + 1] = magnitudes[k] * std::sin (phases[k]);
    }
}

// The size is the number of magnitudes, and the two directions do not cancel out: there and back
// halves a value. Of 1024 magnitudes, one of 512 becomes 1, or 0 dB, and backwards that gives 256.
// A magnitude of 0 becomes -100 dB, which comes back as 0.
void scaleMagnitudes (std::span<float> magnitudes, bool useDecibels, bool inverse) noexcept
{
    const auto size = (float) magnitudes.size();

    for (auto& value : magnitudes)
    {
        if (inverse)
            value = (useDecibels ? juce::Decibels::decibelsToGain (value) : value) * size / 4.0f;
        else
            value = useDecibels ? juce::Decibels::gainToDecibels (value * 2.0f / size) : value * 2.0f / size;
    }
}
} // namespace vexa::SpectrumMath
