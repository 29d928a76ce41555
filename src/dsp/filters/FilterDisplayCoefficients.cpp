/*
 * Turns a display type and its parameters into one JUCE biquad and the number of times it runs in
 * series. Frequency and gain are brought into a workable range once, ahead of the switch, so the
 * designs share the same limits.
 */
#include "dsp/filters/FilterDisplayCoefficients.h"

namespace vexa
{
FilterDisplayCoefficients designBiquad (FilterDisplayType type, double sampleRate, double frequency, double q, double gain) noexcept
{
    using Design = juce::IIRCoefficients;
    const auto f = limitToNyquist (frequency, sampleRate);
    // Callers may pass zero or a negative gain, such as -18; the peak and shelf designs then get
    // 0.00001.
    const auto factor = (float) std::max (gain, 1.0e-5);

    switch (type)
    {
        // Leaves for the return after the switch, which also serves a value outside the
        // enumeration.
        case FilterDisplayType::LowPass: break;
        case FilterDisplayType::ResonantLowPass: return { Design::makeLowPass (sampleRate, f, q), 1 };
        case FilterDisplayType::HighPass: return { Design::makeHighPass (sampleRate, f, q), 1 };
        case FilterDisplayType::BandPass: return { Design::makeBandPass (sampleRate, f), 1 };
        case FilterDisplayType::Peak: return { Design::makePeakFilter (sampleRate, f, q, factor), 1 };
        case FilterDisplayType::LowShelf: return { Design::makeLowShelf (sampleRate, f, q, factor), 1 };
        case FilterDisplayType::HighShelf: return { Design::makeHighShelf (sampleRate, f, q, factor), 1 };
        case FilterDisplayType::AllPass: return { Design::makeAllPass (sampleRate, f, q), 1 };
        case FilterDisplayType::FourPoleLowPass: return { Design::makeLowPass (sampleRate, f, q), 2 };
    }

    return { Design::makeLowPass (sampleRate, f), 1 };
}
} // namespace vexa
