/*
 * Adds a rising value to every channel and keeps its latest value for handleModulation(). The
 * setters write atomics in the voices, and update() takes up a pending restart before a block or
 * frame is rendered. The position starts at 0 and returns to the loop start once it has passed 1.
 */
#include "nodes/library/core/Ramp.h"

namespace nodalis::core
{
template <int NumVoices>
void ramp<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&ramp::setPeriodTime> (this, { .name = "PeriodTime", .min = 0.1, .max = 1000, .step = 0.1, .defaultValue = 100 });
    list.add<&ramp::setLoopStart> (this, { .name = "LoopStart" });
    list.add<&ramp::setGate> (this, { .name = "Gate", .defaultValue = 1 });
}

template <int NumVoices>
void ramp<NumVoices>::setPeriodTime (double milliseconds) noexcept
{
    // A period of zero or less is ignored and the previous one stays.
    if (milliseconds <= 0.0)
        return;

    periodTime = milliseconds;

    // At 44100 Hz, 100 ms gives a step of 1 / 4410, so 0 to 1 takes 4410 samples. The lower limits
    // keep the divisor above 0 and the ramp moving.
    if (const auto rate = sampleRate.load(); rate > 0.0)
        for (auto& voice : voices)
            voice.delta = std::max (1.0 / std::max (milliseconds * 0.001, 0.00001) / rate, 0.0000001);
}

template <int NumVoices>
void ramp<NumVoices>::setLoopStart (double value) noexcept
{
    for (auto& voice : voices)
        voice.loopStart = std::clamp (value, 0.0, 1.0);
}

template <int NumVoices>
void ramp<NumVoices>::setGate (double value) noexcept
{
    const auto on = value > 0.5;

    for (auto& voice : voices)
        if (voice.active.exchange (on) != on)
            voice.restart = true;
}

template <int NumVoices>
void ramp<NumVoices>::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);
    // The rate comes before setPeriodTime(), which derives the step from it.
    sampleRate = specs.sampleRate;
    voices.prepare (specs);
    setPeriodTime (periodTime);
}

template <int NumVoices>
void ramp<NumVoices>::reset() noexcept
{
    for (auto& voice : voices)
        voice.position = 0.0;
}

template <int NumVoices>
typename ramp<NumVoices>::Voice& ramp<NumVoices>::Voice::update() noexcept
{
    if (restart.exchange (false))
        position = 0.0;

    return *this;
}

template <int NumVoices>
void ramp<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    auto& r = voices.get().update();

    if (r.active)
    {
        const auto delta = r.delta.load(), loopStart = r.loopStart.load();
        auto v = r.position;

        for (auto* channel : block.channels)
        {
            // Each channel starts from the same position, so all carry the same ramp and the
            // position advances by one block, not by one per channel.
            v = r.position;

            for (int i = 0; i < block.numSamples; ++i)
            {
                // The period describes the full way from 0 to 1: with a loop start of 0.25, a 100
                // ms period repeats about every 75 ms after the first pass.
                if (v > 1.0)
                    v = loopStart;

                channel[i] += (float) v;
                v += delta;
            }
        }

        r.position = v;
        r.modValue = (float) v;
        r.modChanged = true;
    }

    // This runs with the gate off too, and then shows the position at which the ramp stands.
    writeDisplayValue (r.position, block.numSamples);
}

template <int NumVoices>
void ramp<NumVoices>::processFrame (Frame frame) noexcept
{
    auto& r = voices.get().update();

    if (! r.active)
        return;

    auto v = r.position;
    r.position += r.delta;

    if (v > 1.0)
    {
        v = r.loopStart;
        r.position = v;
    }

    for (auto& sample : frame)
        sample += (float) v;

    r.modValue = (float) v;
    r.modChanged = true;
    writeDisplayValue (v, 1);
}

template <int NumVoices>
bool ramp<NumVoices>::handleModulation (double& value) noexcept
{
    auto& r = voices.get();

    // Reading clears the flag, so a second call before the next rendered block or frame returns
    // false and leaves the caller's value untouched.
    if (! std::exchange (r.modChanged, false))
        return false;

    value = r.modValue;
    return true;
}

template class ramp<1>;
template class ramp<numPolyphonicVoices>;
} // namespace nodalis::core
