/*
 * Adds one voice's tone to whatever the block or frame already holds. Both process() and
 * processFrame() go through render(), which refreshes the voice's plain state from its atomics,
 * decides whether the voice sounds, and only then calls the function that writes samples. A
 * setting changed during a block is therefore heard from the next one. Mode, ratio, phase and gain
 * are also passed to the display base; the mode is stored there alone and read back through
 * getMode().
 */
#include "nodes/library/core/Oscillator.h"

namespace nodalis::core
{
template <int NumVoices>
void oscillator<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&oscillator::setMode> (this, { .name = "Mode", .max = 4, .step = 1, .valueNames = getModeNames() });
    list.add<&oscillator::setFrequency> (
        this, { .name = "Frequency", .min = 20, .max = 20000, .step = 0.1, .centre = 1000, .defaultValue = 220 });
    list.add<&oscillator::setPitchMultiplier> (this, { .name = "Freq Ratio", .min = 1, .max = 16, .step = 1, .defaultValue = 1 });
    list.add<&oscillator::setGate> (this, { .name = "Gate", .step = 1, .defaultValue = 1 });
    list.add<&oscillator::setPhase> (this, { .name = "Phase" });
    list.add<&oscillator::setGain> (this, { .name = "Gain", .defaultValue = 1 });
}

template <int NumVoices>
void oscillator<NumVoices>::setMode (double index) noexcept
{
    // The cast cuts off the fraction and checks no range; for an index outside the list, process()
    // finds no matching case and adds nothing.
    setDisplayMode ((int) index);
}

template <int NumVoices>
void oscillator<NumVoices>::setFrequency (double hertz) noexcept
{
    frequency = hertz;

    // The frequency is stored even without a valid rate, so that prepare() can apply it later. The
    // increment is in table samples: 441 Hz at 44100 Hz moves a hundredth of a period per sample.
    if (const auto rate = sampleRate.load(); rate > 0.0)
        for (auto& voice : voices)
            voice.delta = hertz / rate * vexa::OscillatorState::period;
}

template <int NumVoices>
void oscillator<NumVoices>::setPitchMultiplier (double ratio) noexcept
{
    // The limits are wider than the parameter's 1 to 16, so a ratio of 0.5 passes, while 0 or a
    // negative value becomes 0.001 and the tone keeps moving forward.
    const auto clamped = std::clamp (ratio, 0.001, 100.0);
    lastRatio = clamped;

    for (auto& voice : voices)
        voice.ratio = clamped;

    setDisplayRatio (clamped);
}

template <int NumVoices>
void oscillator<NumVoices>::setGate (double value) noexcept
{
    const auto on = value > 0.5;

    // The exchange yields the previous gate, so only a change from off to on asks for a restart;
    // sending 1 twice lets the tone run on. The position itself is not atomic, so the setter
    // leaves a flag for getUpdatedState() instead of writing it.
    for (auto& voice : voices)
        if (const auto wasOn = voice.enabled.exchange (on); on && ! wasOn)
            voice.restart = true;
}

template <int NumVoices>
void oscillator<NumVoices>::setPhase (double phase) noexcept
{
    // The parameter counts in periods and the state in table samples: 0.25 becomes a quarter of
    // the period.
    const auto tableSamples = phase * vexa::OscillatorState::period;

    for (auto& voice : voices)
        voice.phaseOffset = tableSamples;

    setDisplayPhase (tableSamples);
}

template <int NumVoices>
void oscillator<NumVoices>::setGain (double gain) noexcept
{
    for (auto& voice : voices)
        voice.gain = (float) gain;

    setDisplayGain ((float) gain);
}

template <int NumVoices>
void oscillator<NumVoices>::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    // The rate has to be stored before setFrequency() runs, because the increments are worked out
    // from it. Both setters are called with their own stored values to fill the prepared voices.
    sampleRate = specs.sampleRate;
    voices.prepare (specs);
    setFrequency (frequency);
    setPitchMultiplier (lastRatio);
}

template <int NumVoices>
void oscillator<NumVoices>::reset() noexcept
{
    // Only the place in the waveform goes back to 0; frequency, ratio, phase, gain and gate keep
    // their values.
    for (auto& voice : voices)
        voice.state.position = 0.0;
}

template <int NumVoices>
void oscillator<NumVoices>::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    // The note's frequency replaces the one set by the parameter, so a later prepare() keeps the
    // note's pitch.
    if (event.isNoteOn())
        setFrequency (event.getFrequency());
}

template <int NumVoices>
vexa::OscillatorState& oscillator<NumVoices>::Voice::getUpdatedState() noexcept
{
    state.delta = delta;
    state.ratio = ratio;
    state.phaseOffset = phaseOffset;
    state.gain = gain;
    state.enabled = enabled;

    // The exchange clears the request as it reads it, so one gate opening restarts the waveform
    // once.
    if (restart.exchange (false))
        state.position = 0.0;

    return state;
}

template <int NumVoices>
template <typename Function>
void oscillator<NumVoices>::render (int numSamples, Function&& function) noexcept
{
    auto& state = voices.get().getUpdatedState();

    // With the gate off the position stands still, which cannot be heard later, since opening the
    // gate restarts it at 0.
    if (! state.enabled)
        return;

    // Above half the sample rate it would only alias, so it is silent, but it keeps turning, so that it comes back at
    // the phase it has reached. Noise, and a mode outside the list, leave the place alone.
    if (state.delta * state.ratio > vexa::OscillatorState::period / 2.0)
    {
        if (const auto mode = getMode(); mode >= vexa::Waveform::Sine && mode <= vexa::Waveform::Square)
            for (int i = 0; i < numSamples; ++i)
                state.advance();

        return;
    }

    function (state);
}

template <int NumVoices>
void oscillator<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    // Without channels the count is 0, so a voice too high to sound takes no steps either.
    render (
        block.getNumChannels() > 0 ? block.numSamples : 0,
        [&] (vexa::OscillatorState& state)
        {
            // Each waveform passes its own tick type, so the mode is chosen once per block and not
            // for every sample.
            const auto addTo = [&] (auto tick)
            {
                // A copy in registers: the stores into the block could otherwise alias the state's gain.
                auto local = state;
                const auto gain = local.gain;
                auto* left = block.channels[0];

                // Exactly two channels share the tone; with one, or with three or more, only the
                // first gets it.
                if (block.getNumChannels() == 2)
                {
                    auto* right = block.channels[1];

                    for (int i = 0; i < block.numSamples; ++i)
                    {
                        const auto value = tick (local) * gain;
                        left[i] += value;
                        right[i] += value;
                    }
                }
                else
                {
                    for (int i = 0; i < block.numSamples; ++i)
                        left[i] += tick (local) * gain;
                }

                // The loop advanced the copy, so its position must be carried back or the next
                // block would repeat this one. The other fields are read from the atomics again
                // anyway.
                state.position = local.position;
            };

            // This has to come before the switch, as addTo() reads the first channel's pointer
            // without checking.
            if (block.getNumChannels() == 0)
                return;

            switch (getMode())
            {
                case vexa::Waveform::Sine:
                {
                    const auto table = vexa::SharedSineTable::get();

                    // The usual case, in which no sample of the block can leave the period.
                    if (state.staysWithinPeriod())
                        return addTo ([table] (vexa::OscillatorState& s)
                                      { return vexa::waveform::sineAt (s.advanceWithinPeriod(), table); });

                    return addTo ([table] (vexa::OscillatorState& s) { return vexa::waveform::tickSine (s, table); });
                }
                case vexa::Waveform::Saw: return addTo ([] (vexa::OscillatorState& s) { return vexa::waveform::tickSaw (s); });
                case vexa::Waveform::Triangle: return addTo ([] (vexa::OscillatorState& s) { return vexa::waveform::tickTriangle (s); });
                case vexa::Waveform::Square: return addTo ([] (vexa::OscillatorState& s) { return vexa::waveform::tickSquare (s); });
                case vexa::Waveform::Noise:
                    return addTo ([] (vexa::OscillatorState&) { return vexa::waveform::tickNoise (juce::Random::getSystemRandom()); });
            }
        });
}

template <int NumVoices>
void oscillator<NumVoices>::processFrame (Frame frame) noexcept
{
    render (
        frame.empty() ? 0 : 1,
        [&] (vexa::OscillatorState& state)
        {
            if (frame.empty())
                return;

            // The tick advances the voice's own state, so it is called once and its value shared
            // by both channels; a second call would move the tone two steps per frame.
            const auto value = vexa::waveform::tick (getMode(), state, juce::Random::getSystemRandom()) * state.gain;
            frame[0] += value;

            if (frame.size() == 2)
                frame[1] += value;
        });
}

// The member definitions are in this source file, so another voice count needs its own line here
// to link.
template class oscillator<1>;
template class oscillator<numPolyphonicVoices>;
} // namespace nodalis::core
