#include "dsp/Oscillator.h"

#include "dsp/SharedSineTable.h"

namespace vexa
{
double OscillatorState::advance() noexcept
{
    const auto wrap = [] (double x) { return x >= 0.0 && x < period ? x : x - period * std::floor (x / period); };
    const auto p = wrap (position + phaseOffset);
    position = wrap (position + delta * ratio);
    return p;
}

namespace waveform
{
namespace
{
double fractionalPart (double x) noexcept { return x - std::floor (x); }

/** The polynomial correction of a step at 0 and 1, for an edge of width dt. */
double blep (double t, double dt) noexcept
{
    if (t < dt)
        return -juce::square (t / dt - 1.0);

    if (t > 1.0 - dt)
        return juce::square ((t - 1.0) / dt + 1.0);

    return 0.0;
}

/** The polynomial correction of a kink at 0 and 1. */
double blamp (double t, double dt) noexcept
{
    if (t < dt)
        return -std::pow (t / dt - 1.0, 3.0) / 3.0;

    if (t > 1.0 - dt)
        return std::pow ((t - 1.0) / dt + 1.0, 3.0) / 3.0;

    return 0.0;
}

/** The place in the period before the advance, from 0 to 1, and the width of the corrections. */
std::pair<double, double> advanceNormalised (OscillatorState& s) noexcept
{
    return { fractionalPart (s.advance() / OscillatorState::period), s.delta / OscillatorState::period };
}
} // namespace

float tickSine (OscillatorState& s) noexcept
{
    const auto table = SharedSineTable::get();
    const auto p = s.advance();
    const auto index = (int) p;
    const auto fraction = (float) (p - index);

    return (1.0f - fraction) * table[(size_t) (index & SharedSineTable::mask)]
           + fraction * table[(size_t) ((index + 1) & SharedSineTable::mask)];
}

float tickSaw (OscillatorState& s) noexcept
{
    const auto [t, dt] = advanceNormalised (s);
    return (float) (2.0 * t - 1.0 - blep (t, dt));
}

float tickTriangle (OscillatorState& s) noexcept
{
    const auto [t, dt] = advanceNormalised (s);
    auto n = 4.0 * t;

    if (n >= 3.0)
        n -= 4.0;
    else if (n > 1.0)
        n = 2.0 - n;

    return (float) (n + 4.0 * dt * (blamp (fractionalPart (t + 0.25), dt) - blamp (fractionalPart (t + 0.75), dt)));
}

float tickSquare (OscillatorState& s) noexcept
{
    const auto [t, dt] = advanceNormalised (s);
    return (float) ((t < 0.5 ? 1.0 : -1.0) + blep (t, dt) - blep (fractionalPart (t + 0.5), dt));
}

float tickNoise (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

float tick (Waveform mode, OscillatorState& s, juce::Random& random) noexcept
{
    switch (mode)
    {
        case Waveform::Sine: return tickSine (s);
        case Waveform::Saw: return tickSaw (s);
        case Waveform::Triangle: return tickTriangle (s);
        case Waveform::Square: return tickSquare (s);
        case Waveform::Noise: return tickNoise (random);
    }

    return 0.0f;
}
} // namespace waveform
} // namespace vexa
