/*
 * Draws the waveform for the display from its own atomics and a temporary state, so that drawing
 * does not move a sounding voice.
 */
#include "nodes/library/core/OscillatorDisplayProvider.h"

namespace vexa
{
void OscillatorDisplayProvider::renderDisplayWaveform (std::span<float> samples)
{
    // The step spreads one period over the span: 256 samples take 1/256 each, and a ratio of 2
    // shows two periods. An empty span counts as 1 to avoid dividing by 0.
    OscillatorState state { .delta = OscillatorState::period / (double) std::max<size_t> (1, samples.size()),
                            .ratio = ratio,
                            .phaseOffset = phaseOffset };

    for (auto& sample : samples)
        sample = waveform::tick (mode, state, random);
}

void OscillatorDisplayProvider::setDisplayMode (int newMode) noexcept
{
    mode = (Waveform) newMode;
    refreshDisplay();
}

void OscillatorDisplayProvider::setDisplayRatio (double newRatio) noexcept
{
    ratio = newRatio;
    refreshDisplay();
}

void OscillatorDisplayProvider::setDisplayPhase (double tableSamples) noexcept
{
    phaseOffset = tableSamples;
    refreshDisplay();
}

void OscillatorDisplayProvider::setDisplayGain (float newGain) noexcept
{
    gain = newGain;
    refreshDisplay();
}
} // namespace vexa
