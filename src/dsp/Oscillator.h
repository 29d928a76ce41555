#pragma once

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
    double advance() noexcept;

    double position = 0.0;
    double delta = 0.0; ///< For a ratio of 1: frequency / sample rate * 2048.
    double ratio = 1.0;
    double phaseOffset = 0.0; ///< In table samples.
    float gain = 1.0f;
    bool enabled = true;
};

/** One sample of each waveform, advancing the state. Saw, triangle and square are band-limited by polynomial corrections
    near their edges, of the width of one increment without the ratio.
*/
namespace waveform
{
float tickSine (OscillatorState&) noexcept;
float tickSaw (OscillatorState&) noexcept;
float tickTriangle (OscillatorState&) noexcept;
float tickSquare (OscillatorState&) noexcept;

/** From -1 to 1. The state stays where it is. */
float tickNoise (juce::Random&) noexcept;

/** Any waveform; the noise from the generator given. A mode outside the list gives 0 and leaves the state. */
float tick (Waveform, OscillatorState&, juce::Random&) noexcept;
} // namespace waveform
} // namespace vexa
