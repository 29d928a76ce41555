#pragma once

#include "dsp/SharedSineTable.h"

#include <juce_core/juce_core.h>

namespace vexa
{
/** The waveforms of the oscillators, in the order that their parameters name them. */
enum class Waveform
{
    Sine = 0,
    Saw = 1,
    Triangle = 2,
    Square = 3,
    Noise = 4
};

/** Where one voice of an oscillator stands, in samples of the shared sine table (2048 a period).

    The position is kept within one period, so it never loses precision however long the voice plays; the samples are
    those of an accumulator that is never wrapped.
*/
struct OscillatorState
{
    static constexpr double period = 2048.0;

    /** The place to read, with the phase offset, from 0 to one period. Then advances by the increment times the ratio. */
    double advance() noexcept
    {
        auto p = advanceWithinPeriod();

        // Both lie within two periods but for a step or offset out of the usual range, which takes the long way.
        if (! (p >= 0.0 && p < period && position >= 0.0 && position < period)) [[unlikely]]
        {
            p = wrap (p);
            position = wrap (position);
        }

        return p;
    }

    /** Whether the position, the offset and the step each lie within one period, as they do but for settings out of
        the usual range. Then they stay so: the sums are below two periods, a period off them is exact, and a loop may
        advance with advanceWithinPeriod() to the same values.
    */
    bool staysWithinPeriod() const noexcept
    {
        const auto step = delta * ratio;
        return position >= 0.0 && position < period && phaseOffset >= 0.0 && phaseOffset < period && step >= 0.0 && step < period;
    }

    /** advance() without its check for positions out of range, for a state that staysWithinPeriod(). */
    double advanceWithinPeriod() noexcept
    {
        auto p = position + phaseOffset;
        position += delta * ratio;

        if (p >= period)
            p -= period;

        if (position >= period)
            position -= period;

        return p;
    }

    /** Moves the position by that many table samples, as frequency modulation does. */
    void shift (double amount) noexcept { position = wrap (position + amount); }

    double position = 0.0;
    double delta = 0.0; ///< For a ratio of 1: frequency / sample rate * 2048.
    double ratio = 1.0;
    double phaseOffset = 0.0; ///< In table samples.
    float gain = 1.0f;
    bool enabled = true;

private:
    /** Into one period. A place that is no number, or too far off for a period to be told apart, starts again at 0. */
    static double wrap (double x) noexcept
    {
        if (x >= 0.0 && x < period)
            return x;

        const auto wrapped = x - period * std::floor (x / period);
        return wrapped >= 0.0 && wrapped < period ? wrapped : 0.0;
    }
};

/** One sample of each waveform, advancing the state. Saw, triangle and square are band-limited by polynomial corrections
    near their edges, of the width of one increment without the ratio. Inline, since they run once a sample.
*/
namespace waveform
{
namespace detail
{
inline double fractionalPart (double x) noexcept { return x - std::floor (x); }

/** The polynomial correction of a step at 0 and 1, for an edge of width dt. */
inline double blep (double t, double dt) noexcept
{
    if (t < dt)
        return -juce::square (t / dt - 1.0);

    if (t > 1.0 - dt)
        return juce::square ((t - 1.0) / dt + 1.0);

    return 0.0;
}

/** The polynomial correction of a kink at 0 and 1. */
inline double blamp (double t, double dt) noexcept
{
    if (t < dt)
        return -std::pow (t / dt - 1.0, 3.0) / 3.0;

    if (t > 1.0 - dt)
        return std::pow ((t - 1.0) / dt + 1.0, 3.0) / 3.0;

    return 0.0;
}

/** The place in the period before the advance, from 0 to 1, and the width of the corrections. */
inline std::pair<double, double> advanceNormalised (OscillatorState& s) noexcept
{
    return { fractionalPart (s.advance() / OscillatorState::period), s.delta / OscillatorState::period };
}
} // namespace detail

/** The sine at a place from 0 to one period, between the two table samples around it. */
inline float sineAt (double p, std::span<const float, SharedSineTable::size> table) noexcept
{
    const auto index = (int) p;
    const auto fraction = (float) (p - index);

    return (1.0f - fraction) * table[(size_t) (index & SharedSineTable::mask)]
           + fraction * table[(size_t) ((index + 1) & SharedSineTable::mask)];
}

/** With the table passed in, so that a loop fetches it once. */
inline float tickSine (OscillatorState& s, std::span<const float, SharedSineTable::size> table) noexcept
{
    return sineAt (s.advance(), table);
}

inline float tickSine (OscillatorState& s) noexcept { return tickSine (s, SharedSineTable::get()); }

inline float tickSaw (OscillatorState& s) noexcept
{
    const auto [t, dt] = detail::advanceNormalised (s);
    return (float) (2.0 * t - 1.0 - detail::blep (t, dt));
}

inline float tickTriangle (OscillatorState& s) noexcept
{
    const auto [t, dt] = detail::advanceNormalised (s);
    auto n = 4.0 * t;

    if (n >= 3.0)
        n -= 4.0;
    else if (n > 1.0)
        n = 2.0 - n;

    using detail::blamp, detail::fractionalPart;
    return (float) (n + 4.0 * dt * (blamp (fractionalPart (t + 0.25), dt) - blamp (fractionalPart (t + 0.75), dt)));
}

inline float tickSquare (OscillatorState& s) noexcept
{
    const auto [t, dt] = detail::advanceNormalised (s);

    // Half a period on, without taking a fractional part: a t just below 0.5 would round to an edge at 0 and
    // correct the wrong way, a spike of 2.
    const auto u = t < 0.5 ? t + 0.5 : t - 0.5;
    return (float) ((t < 0.5 ? 1.0 : -1.0) + detail::blep (t, dt) - detail::blep (u, dt));
}

/** From -1 to 1. The state stays where it is. */
inline float tickNoise (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

/** Any waveform; the noise from the generator given. A mode outside the list gives 0 and leaves the state. */
float tick (Waveform, OscillatorState&, juce::Random&) noexcept;
} // namespace waveform
} // namespace vexa
