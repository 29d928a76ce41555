/*
 * Writes a ramp over the first channel from a position counted in periods. The setters store
 * atomics in the voices, and the processing calls combine them into one step size and pass it to
 * tick(), which both paths share. Gate openings and reset() put the position back to 0, the first
 * through a flag that the next block or frame takes up.
 */
#include "nodes/library/core/Phasor.h"

namespace nodalis::core
{
template <int N, bool FM>
void phasor_base<N, FM>::createParameters (NodeParameterDataList& list)
{
    list.add<&phasor_base::setGate> (this, { .name = "Gate", .step = 1, .defaultValue = 1 });
    list.add<&phasor_base::setFrequency> (
        this, { .name = "Frequency", .min = 20, .max = 20000, .step = 0.1, .centre = 1000, .defaultValue = 220 });
    list.add<&phasor_base::setFreqRatio> (this, { .name = "Freq Ratio", .min = 1, .max = 16, .step = 1, .defaultValue = 1 });
    list.add<&phasor_base::setPhase> (this, { .name = "Phase" });
}

template <int N, bool FM>
void phasor_base<N, FM>::setGate (double value) noexcept
{
    const auto on = value > 0.5;

    // Only a change from off to on asks for a restart; repeating the same gate value leaves the
    // ramp running.
    for (auto& voice : voices)
        if (const auto wasOn = voice.enabled.exchange (on); on && ! wasOn)
            voice.restart = true;
}

template <int N, bool FM>
void phasor_base<N, FM>::setFrequency (double hertz) noexcept
{
    frequency = hertz;

    // The step is a fraction of a period: 441 Hz at 44100 Hz gives 0.01, so a ramp takes 100
    // samples. Without a valid rate the frequency is just kept for prepare().
    if (const auto rate = sampleRate.load(); rate > 0.0)
        for (auto& voice : voices)
            voice.delta = hertz / rate;
}

template <int N, bool FM>
void phasor_base<N, FM>::setFreqRatio (double ratio) noexcept
{
    ratioSetting = std::clamp (ratio, 0.001, 100.0);

    for (auto& voice : voices)
        voice.ratio = ratioSetting.load();
}

template <int N, bool FM>
void phasor_base<N, FM>::setPhase (double phase) noexcept
{
    for (auto& voice : voices)
        voice.phaseOffset = phase;
}

template <int N, bool FM>
void phasor_base<N, FM>::prepare (const PrepareSpecs& specs) noexcept
{
    // The rate must be stored first, because setFrequency() divides by it.
    sampleRate = specs.sampleRate;
    voices.prepare (specs);
    setFrequency (frequency);
    setFreqRatio (ratioSetting);
}

template <int N, bool FM>
void phasor_base<N, FM>::reset() noexcept
{
    for (auto& voice : voices)
        voice.position = 0.0;
}

template <int N, bool FM>
void phasor_base<N, FM>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (event.isNoteOn())
        setFrequency (event.getFrequency());
}

template <int N, bool FM>
float phasor_base<N, FM>::tick (Voice& voice, double delta, double phaseOffset, float input) noexcept
{
    const auto sum = voice.position + phaseOffset;
    // A position of 3.75 with an offset of 0.5 makes 4.25 and gives 0.25.
    const auto output = sum - std::trunc (sum);

    voice.position += delta;

    // The input scales the step by 1 + input: 1 doubles the speed, -1 holds the position, and
    // anything lower runs it backwards.
    if constexpr (FM)
        voice.position += delta * input;

    return (float) output;
}

template <int N, bool FM>
void phasor_base<N, FM>::process (const ProcessDataDyn& block) noexcept
{
    auto& voice = voices.get();

    if (voice.restart.exchange (false))
        voice.position = 0.0;

    if (! voice.enabled || block.getNumChannels() == 0)
        return;

    // Read once, so that a setter's change takes effect at the next block and the step stays
    // constant within this one.
    const auto delta = voice.delta * voice.ratio, phaseOffset = voice.phaseOffset.load();

    // The old sample goes into tick() before the ramp overwrites it, which is how the frequency
    // modulation gets its input.
    for (auto& sample : block[0])
        sample = tick (voice, delta, phaseOffset, sample);
}

template <int N, bool FM>
void phasor_base<N, FM>::processFrame (Frame frame) noexcept
{
    auto& voice = voices.get();

    if (voice.restart.exchange (false))
        voice.position = 0.0;

    if (! frame.empty())
        frame[0] = tick (voice, voice.delta * voice.ratio, voice.phaseOffset, frame[0]);
}

// The definitions are in this source file, so any other combination of arguments needs its own
// line here to link.
template class phasor_base<1, false>;
template class phasor_base<numPolyphonicVoices, false>;
template class phasor_base<1, true>;
template class phasor_base<numPolyphonicVoices, true>;
} // namespace nodalis::core
