/*
 * Writes a sine over the first channel and lets the samples that it replaces push the phase. The
 * setters and note-ons leave their values in the voices' atomics; getRunningState() turns them
 * into the oscillator's increment once per block or frame, so that a change is heard from the next
 * one. While the gate is closed nothing is written, and the input passes through.
 */
#include "nodes/library/core/Fm.h"

namespace nodalis::core
{
void fm::createParameters (NodeParameterDataList& list)
{
    list.add<&fm::setFrequency> (this, { .name = "Frequency", .min = 20, .max = 20000, .step = 0.1, .centre = 1000, .defaultValue = 20 });
    list.add<&fm::setModulator> (this, { .name = "Modulator" });
    list.add<&fm::setFreqMultiplier> (this, { .name = "FreqMultiplier", .min = 1, .max = 12, .step = 1, .defaultValue = 1 });
    list.add<&fm::setGate> (this, { .name = "Gate", .step = 1, .defaultValue = 1 });
}

void fm::setFrequency (double hertz) noexcept
{
    for (auto& voice : voices)
        voice.frequency = hertz;
}

void fm::setModulator (double depth) noexcept
{
    for (auto& voice : voices)
        voice.modIndex = depth * vexa::OscillatorState::period * 0.05;
}

void fm::setFreqMultiplier (double ratio) noexcept
{
    for (auto& voice : voices)
        voice.ratio = ratio;
}

void fm::setGate (double value) noexcept
{
    const auto on = value > 0.5;

    // Only the step from open to closed asks for a restart, so that repeated values change nothing
    // and the next opening begins at phase 0.
    for (auto& voice : voices)
        if (voice.enabled.exchange (on) && ! on)
            voice.restart = true;
}

void fm::prepare (const PrepareSpecs& specs) noexcept
{
    sampleRate = specs.sampleRate;
    voices.prepare (specs);
}

void fm::reset() noexcept
{
    for (auto& voice : voices)
        voice.state.position = 0.0;
}

void fm::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (event.isNoteOn())
        setFrequency (event.getFrequency());
}

vexa::OscillatorState* fm::getRunningState (Voice& voice) noexcept
{
    // Taken before the gate is looked at, so that a gate closed and reopened between two blocks
    // still restarts the phase.
    if (voice.restart.exchange (false))
        voice.state.position = 0.0;

    if (! voice.enabled || sampleRate <= 0.0)
        return nullptr;

    // 480 Hz at 48000 Hz gives a hundredth of a period per sample.
    voice.state.delta = voice.frequency / sampleRate * vexa::OscillatorState::period;
    voice.state.ratio = voice.ratio;
    return &voice.state;
}

void fm::process (const ProcessDataDyn& block) noexcept
{
    auto& voice = voices.get();

    if (block.getNumChannels() == 0)
        return;

    if (auto* state = getRunningState (voice))
    {
        const auto table = vexa::SharedSineTable::get();
        const auto modIndex = voice.modIndex.load();

        for (auto& sample : block[0])
        {
            // Kept before the sine overwrites it. Its shift follows the tick, and so moves the
            // phase from the next sample on.
            const auto input = sample;
            sample = vexa::waveform::tickSine (*state, table);
            state->shift (input * modIndex);
        }
    }
}

void fm::processFrame (Frame frame) noexcept
{
    auto& voice = voices.get();

    if (auto* state = getRunningState (voice); state != nullptr && ! frame.empty())
    {
        const auto input = frame[0];
        frame[0] = vexa::waveform::tickSine (*state);
        state->shift (input * voice.modIndex);
    }
}
} // namespace nodalis::core
