/*
 * Maps frequency, Q, linear gain and mode to the numbers that each recursion's process() reads.
 * Updates write coefficients only and leave the channel memories alone, so a parameter change does
 * not cut the sound. Some designs go through prewarp() and rely on the caller to keep the
 * frequency below half the rate; the others work from the angle per sample or the ratio to half
 * the rate.
 */
#include "dsp/filters/FilterSubTypes.h"

#include <numbers>

namespace vexa
{
namespace
{
using std::numbers::pi, std::numbers::sqrt2;

double getRadiansPerSample (const FilterSettings& s) noexcept { return 2.0 * pi * s.frequency / s.sampleRate; }
// Grows steeply towards half the rate and turns negative past it. At 0.49 of the rate it is about
// 31.8.
double prewarp (const FilterSettings& s) noexcept { return std::tan (pi * s.frequency / s.sampleRate); }
} // namespace

void SimpleOnePoleSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    // The two factors add up to 1, so a constant input leaves the low pass at its own level. For
    // 1000 Hz at 44100 Hz, x is about 0.867 and the input gain 0.133.
    const auto x = std::exp (-getRadiansPerSample (s));
    inputGain = (float) (1.0 - x);
    pole = (float) x;
}

void StateVariableFilterSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    g = (float) prewarp (s);
    // Outside all pass the damping falls linearly: Q 0.3 gives 0.970 and Q 9.999 gives 0.010.
    // Above a Q of about 10.1 it would turn negative and the filter would grow without end, so the
    // engine's Q limit matters here.
    k = (float) (s.mode == allPass ? 1.0 / s.q : 1.0 - 0.99 * 0.1 * s.q);
    scale = 1.0f / ((k + g) * g + 1.0f);
}

void StateVariableEqSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    // A squared is the linear gain. In the peak mode, gain 4 and Q 1 give A = 2, k = 0.5 and a
    // band mix of 1.5; at the centre the band is 1 / k = 2 times the input, so the output is 1 + 3
    // = 4 times.
    const auto A = std::sqrt (std::max (s.gain, 1.0e-5));
    auto g = prewarp (s);
    auto k = 1.0 / s.q;

    switch (s.mode)
    {
        case 0: targetMix = { 0.0, 0.0, 1.0 }; break;
        case 1: targetMix = { 1.0, -k, -1.0 }; break;

        case 2:
            targetMix = { 1.0, k * (A - 1.0), A * A - 1.0 };
            g /= std::sqrt (A);
            break;

        case 3:
            targetMix = { A * A, k * (1.0 - A) * A, 1.0 - A * A };
            g *= std::sqrt (A);
            break;

        case 4:
            k /= A;
            targetMix = { 1.0, k * (A * A - 1.0), 0.0 };
            break;

        // An unknown mode keeps the last mix, while the recursion below still follows frequency
        // and Q.
        default: break;
    }

    const auto a1 = 1.0 / (1.0 + g * (g + k));
    targetA = { a1, g * a1, g * g * a1 };
}

void StaticBiquadSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    // The cast turns a negative mode into a huge index, so this one test rejects both ends.
    if ((size_t) s.mode >= std::size (modes))
        return;

    // Its display draws the high pass with the filter's Q, but it is heard without.
    const auto type = modes[s.mode].display;
    const auto design = designBiquad (type, s.sampleRate, s.frequency, type == FilterDisplayType::HighPass ? 1.0 / sqrt2 : s.q, s.gain);
    std::copy_n (design.coefficients.coefficients, coefficients.size(), coefficients.begin());
    designed = true;
}

void MoogFilterSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    // At the 0.49 limit fc is about 1.137, so the pole goes slightly negative but stays well
    // within the unit circle.
    const auto fc = 1.16 * s.frequency / (s.sampleRate * 0.5);
    inputGain = fc * fc * fc * fc * 0.35013;
    pole = 1.0 - fc;
    feedback = (1.0 - 0.15 * fc * fc) * std::min (0.5 * s.q, 4.0);
}

void LadderSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    // The upper stop is reached at about 0.127 of the rate, or 5615 Hz at 44100 Hz.
    cutoff = std::clamp ((float) getRadiansPerSample (s), 0.0f, 0.8f);
    resonance = std::clamp ((float) (0.5 * s.q), 0.3f, 4.0f);
}

void LinkwitzRiley::updateCoefficients (const FilterSettings& s) noexcept
{
    // Two Butterworth sections in series: the denominator is (1 + p z + q z z) squared.
    const auto g = prewarp (s);
    const auto scale = 1.0 / (1.0 + sqrt2 * g + g * g);
    const auto p = 2.0 * (g * g - 1.0) * scale, q = (1.0 - sqrt2 * g + g * g) * scale;

    // The square's leading 1 is left out; these four weight the past outputs, newest first.
    b = { 2.0 * p, p * p + 2.0 * q, 2.0 * p * q, q * q };
    highGain = scale * scale;
    lowGain = highGain * g * g * g * g;
}

void PhaseAllpassSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    const auto d = (float) (s.frequency / (s.sampleRate * 0.5));
    // For any positive frequency a stays between -1 and 1, even past half the rate, where it is
    // negative. The sections therefore need no Nyquist limit.
    a = (1.0f - d) / (1.0f + d);
    feedback = std::min ((float) ((s.q - 0.3) * 0.99 / 9.6), 0.99f);
}

void RingmodFilterSubType::updateCoefficients (const FilterSettings& s) noexcept
{
    increment = getRadiansPerSample (s);
    // Q 0.3 leaves the input dry, Q 5.1 modulates half of it and Q 9.9 all of it.
    mix = std::clamp (((float) s.q - 0.3f) / (9.9f - 0.3f), 0.0f, 1.0f);
}

void RingmodFilterSubType::advance() noexcept
{
    carrier = (float) std::sin (phase) * mix;

    // Kept within a turn: a phase that grows without end loses the precision of its fraction over a long run.
    phase += phase > pi ? increment - 2.0 * pi : increment;
}
} // namespace vexa
