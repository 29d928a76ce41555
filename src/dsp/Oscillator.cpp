/*
 * Sends one sample's work to the inline generator of the waveform chosen at run time.
 */
#include "dsp/Oscillator.h"

namespace vexa::waveform
{
float tick (Waveform mode, OscillatorState& s, juce::Random& random) noexcept
{
    switch (mode)
    {
        case Waveform::Sine: return tickSine (s);
        case Waveform::Saw: return tickSaw (s);
        case Waveform::Triangle: return tickTriangle (s);
        case Waveform::Square: return tickSquare (s);
        // Takes no state, so a voice that leaves noise resumes at its old phase.
        case Waveform::Noise: return tickNoise (random);
    }

    return 0.0f;
}
} // namespace vexa::waveform
