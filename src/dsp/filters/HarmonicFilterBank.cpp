/*
 * Raises or lowers the harmonics of a note with peaking sections in series, each adding a scaled
 * band signal to its input. A new Q or sample rate waits for the next tune(), so set them first; a
 * band gain acts at once. setNumBands() makes the whole configured count active until tune() works
 * out how many fit.
 */
#include "dsp/filters/HarmonicFilterBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexa
{
HarmonicFilterBank::HarmonicFilterBank() noexcept
{
    // With g at 0 and amplitude at 1 this gives a1 = 1 and m = 0, so an untuned band passes its
    // input unchanged.
    for (auto& band : bands)
        band.updateCoefficients (q);
}

void HarmonicFilterBank::Band::updateCoefficients (double newQ) noexcept
{
    q = newQ;
    const auto r = 1.0 / (amplitude * q);
    // At the centre u is the input divided by r, so the band adds amplitude squared minus 1 times
    // the input, whatever the Q.
    m = (amplitude * amplitude - 1.0) * r;
    a1 = 1.0 / (1.0 + g * (g + r));
    a2 = a1 * g;
    a3 = a2 * g;
}

void HarmonicFilterBank::setNumBands (int count) noexcept
{
    numBands = std::clamp (count, 1, maxNumBands);
    numActiveBands = numBands;
    clearState();
}

void HarmonicFilterBank::tune (double newFundamental) noexcept
{
    fundamental = newFundamental;

    // At 44100 Hz a fundamental of 3000 Hz gives 17640 / 3000 = 5.88, rounded to 6 bands. The
    // clamp below comes before the cast because a tiny fundamental gives a count beyond the int
    // range.
    const auto fitting = newFundamental > 0.0 ? std::round (sampleRate * 0.4 / newFundamental) : 1.0;
    numActiveBands = (int) std::clamp (fitting, 1.0, (double) numBands);

    for (int k = 0; k < numActiveBands; ++k)
    {
        auto& band = bands[(size_t) k];
        // Below half the rate, where the tangent would wrap round and the peak blow up.
        const auto frequency = std::min ((k + 1) * newFundamental, sampleRate * 0.49);
        band.g = std::tan (std::numbers::pi * frequency / sampleRate);
        band.updateCoefficients (q);
    }
}

void HarmonicFilterBank::setBandGain (int index, double decibels) noexcept
{
    // Bands past the configured count take a gain too, and keep it until they are admitted.
    if (index < 0 || index >= maxNumBands)
        return;

    auto& band = bands[(size_t) index];

    if (band.decibels == decibels)
        return;

    band.decibels = decibels;
    // Over 40 rather than 20, since the peak's gain is the amplitude squared: 20 dB gives 3.16,
    // and so a factor of 10.
    band.amplitude = std::pow (10.0, decibels / 40.0);
    // With the band's own Q, so that a setQ() still waiting for tune() does not slip in early.
    band.updateCoefficients (band.q);
}

void HarmonicFilterBank::clearState() noexcept
{
    for (auto& band : bands)
        band.s1 = band.s2 = 0.0;
}

void HarmonicFilterBank::process (std::span<float> left, std::span<float> right) noexcept
{
    const auto active = std::span (bands).first ((size_t) numActiveBands);

    for (size_t i = 0; i < left.size(); ++i)
    {
        auto x = (double) left[i];

        for (auto& band : active)
        {
            const auto difference = x - band.s2;
            const auto u = band.a1 * band.s1 + band.a2 * difference;
            const auto w = band.s2 + band.a2 * band.s1 + band.a3 * difference;
            // Both outputs must be worked out from the old state before either half of it is
            // overwritten.
            band.s1 = 2.0 * u - band.s1;
            band.s2 = 2.0 * w - band.s2;
            x += band.m * u;
        }

        left[i] = (float) x;

        if (i < right.size())
            right[i] = (float) x;
    }
}
} // namespace vexa
