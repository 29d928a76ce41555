/*
 * Delays the left or the right channel of a stereo signal, with a pair of lines per voice.
 * setPosition stores one position for all voices, and applyPosition turns it into a delay for
 * either line. prepare applies the stored position again, because the same time is a different
 * number of samples at a new rate.
 */
#include "nodes/library/fx/Haas.h"

namespace nodalis::fx
{
template <int NumVoices>
void haas<NumVoices>::setPosition (double newPosition) noexcept
{
    // NaN or infinity falls back to the centre, where neither channel is delayed.
    position = std::isfinite (newPosition) ? newPosition : 0.0;

    for (auto& lines : voices)
        applyPosition (lines);
}

template <int NumVoices>
void haas<NumVoices>::applyPosition (Lines& lines) const noexcept
{
    const double p = position;
    // Position 0.5 at 44100 Hz gives 0.5 * 0.02 * 44100 = 441 samples. The cap of 2047 keeps the
    // delay inside the line: at 192000 Hz, position 1 would ask for 3840.
    const auto samples = std::min ((int) (std::abs (p) * 0.02 * sampleRate), lineLength - 1);

    lines.left.setDelayTimeSamples (p > 0.0 ? samples : 0);
    lines.right.setDelayTimeSamples (p < 0.0 ? samples : 0);
}

template <int NumVoices>
void haas<NumVoices>::prepare (const PrepareSpecs& specs) noexcept
{
    voices.prepare (specs);
    sampleRate = specs.sampleRate > 0.0 ? specs.sampleRate : 44100.0;

    for (auto& lines : voices)
    {
        for (auto* line : { &lines.left, &lines.right })
        {
            line->prepare (sampleRate);
            // Set before applyPosition, so that the new delay takes over without a crossfade.
            line->setFadeTimeSamples (0);
        }

        applyPosition (lines);
    }
}

template <int NumVoices>
void haas<NumVoices>::reset() noexcept
{
    // Also before any prepare: a reset line jumps to its next delay, it never crossfades.
    for (auto& lines : voices)
    {
        for (auto* line : { &lines.left, &lines.right })
        {
            line->setFadeTimeSamples (0);
            line->clear();
        }
    }
}

template <int NumVoices>
void haas<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    if (block.getNumChannels() < 2)
        return;

    auto& lines = voices.get();
    lines.left.processBlock (block[0]);
    lines.right.processBlock (block[1]);
}

template <int NumVoices>
void haas<NumVoices>::processFrame (Frame frame) noexcept
{
    if (frame.size() < 2)
        return;

    auto& lines = voices.get();
    frame[0] = lines.left.processSample (frame[0]);
    frame[1] = lines.right.processSample (frame[1]);
}

template class haas<1>;
template class haas<numPolyphonicVoices>;
} // namespace nodalis::fx
