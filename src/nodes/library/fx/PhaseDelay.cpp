/*
 * Filters audio in place with two first-order allpasses per voice. Each voice stores its frequency
 * in hertz, and updateCoefficients turns it into one coefficient for both filters. That runs after
 * a change of frequency or of sample rate, since the coefficient depends on the two together.
 */
#include "nodes/library/fx/PhaseDelay.h"

namespace nodalis::fx
{
template <int NumVoices>
void phase_delay<NumVoices>::setFrequency (double hertz) noexcept
{
    for (auto& voice : voices)
    {
        voice.frequency = hertz;
        updateCoefficients (voice);
    }
}

template <int NumVoices>
void phase_delay<NumVoices>::updateCoefficients (Voice& voice) const noexcept
{
    const auto ratio = voice.frequency / halfSampleRate;
    // 400 Hz at a sample rate of 44100 gives a ratio of 0.018 and a coefficient of 0.964. A ratio
    // that is not finite gives 0, which makes the filter a plain delay of one sample.
    const auto coefficient = std::isfinite (ratio) ? (float) ((1.0 - ratio) / (1.0 + ratio)) : 0.0f;

    for (auto& filter : voice.filters)
        filter.coefficient = coefficient;
}

template <int NumVoices>
void phase_delay<NumVoices>::prepare (const PrepareSpecs& specs) noexcept
{
    voices.prepare (specs);

    if (specs.sampleRate > 0.0)
        halfSampleRate = specs.sampleRate * 0.5;

    for (auto& voice : voices)
        updateCoefficients (voice);
}

template <int NumVoices>
void phase_delay<NumVoices>::reset() noexcept
{
    // The signal memory is cleared, while frequencies and coefficients stay.
    for (auto& voice : voices)
        for (auto& filter : voice.filters)
            filter.state = 0.0f;
}

template <int NumVoices>
void phase_delay<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    auto& voice = voices.get();

    for (int c = 0; c < block.getNumChannels(); ++c)
        for (auto& filter = voice.filters[c == 0 ? 0 : 1]; auto& sample : block[c])
            sample = filter.processSample (sample);
}

template <int NumVoices>
void phase_delay<NumVoices>::processFrame (Frame frame) noexcept
{
    auto& voice = voices.get();

    for (size_t c = 0; c < frame.size(); ++c)
        frame[c] = voice.filters[c == 0 ? 0 : 1].processSample (frame[c]);
}

template class phase_delay<1>;
template class phase_delay<numPolyphonicVoices>;
} // namespace nodalis::fx
