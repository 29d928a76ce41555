/*
 * Drives a low-pass filter per voice on the first channel of the signal. The setters, prepare and
 * reset loop over the voices, while rendering and note-ons use the one that voices.get() returns.
 * Time and default value are also kept in atomics, from which prepare and reset set the filters up
 * again.
 */
#include "nodes/library/core/Smoother.h"

namespace nodalis::core
{
template <int NumVoices>
void smoother<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&smoother::setSmoothingTime> (this, { .name = "SmoothingTime", .max = 2000, .step = 0.1, .centre = 100, .defaultValue = 100 });
    list.add<&smoother::setDefaultValue> (this, { .name = "DefaultValue" });
}

template <int NumVoices>
void smoother<NumVoices>::setSmoothingTime (double milliseconds) noexcept
{
    smoothingTime = milliseconds;

    for (auto& voice : voices)
        voice.setSmoothingTime ((float) milliseconds);
}

// With a time other than 0 the value is just stored, and reaches a filter at the next reset or
// note-on.
template <int NumVoices>
void smoother<NumVoices>::setDefaultValue (double value) noexcept
{
    defaultValue = (float) value;

    if (smoothingTime.load() == 0.0)
        for (auto& voice : voices)
            voice.resetToValue ((float) value);
}

template <int NumVoices>
void smoother<NumVoices>::prepare (const PrepareSpecs& specs) noexcept
{
    voices.prepare (specs);

    for (auto& voice : voices)
    {
        voice.prepareToPlay (specs.sampleRate);
        // Given again after the sample rate, because a time in milliseconds becomes a number of
        // samples only through the rate.
        voice.setSmoothingTime ((float) smoothingTime.load());
    }
}

template <int NumVoices>
void smoother<NumVoices>::reset() noexcept
{
    for (auto& voice : voices)
        voice.resetToValue (defaultValue);
}

template <int NumVoices>
void smoother<NumVoices>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (event.isNoteOn())
        voices.get().resetToValue (defaultValue);
}

template <int NumVoices>
void smoother<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    // Switched off, the block passes and the record keeps its last output, so that smoothing starts from it again.
    // Each voice by its own time, which a voice may have been given alone.
    if (auto& voice = voices.get(); block.getNumChannels() > 0 && voice.isActive())
        voice.smoothBuffer (block[0]);
}

template <int NumVoices>
void smoother<NumVoices>::processFrame (Frame frame) noexcept
{
    if (auto& voice = voices.get(); ! frame.empty() && voice.isActive())
        frame[0] = voice.smoothValue (frame[0]);
}

// The bodies live in this file, so another voice count needs a line here and an extern one in the
// header.
template class smoother<1>;
template class smoother<numPolyphonicVoices>;
} // namespace nodalis::core
