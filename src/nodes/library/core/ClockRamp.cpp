#include "nodes/library/core/ClockRamp.h"

#include "base/tempo/TempoDivisions.h"

namespace nodalis::core
{
using namespace vexa;

template <int NumVoices>
void clock_ramp<NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&clock_ramp::setTempo> (this, { .name = "Tempo",
                                             .max = TempoDivisions::numDivisions - 1,
                                             .step = 1,
                                             .defaultValue = (double) TempoDivisions::getIndexForName ("1/4"),
                                             .valueNames = TempoDivisions::getNames() });
    list.add<&clock_ramp::setMultiplier> (this, { .name = "Multiplier", .min = 1, .max = 16, .step = 1, .defaultValue = 1 });
    list.add<&clock_ramp::setAddToSignal> (this, { .name = "AddToSignal", .step = 1, .valueNames = { "No", "Yes" } });
    list.add<&clock_ramp::setUpdateMode> (this,
                                          { .name = "UpdateMode", .step = 1, .defaultValue = 1, .valueNames = { "Continuous", "Synced" } });
    list.add<&clock_ramp::setInactive> (this, { .name = "Inactive", .max = 2, .step = 1, .valueNames = { "Current", "Zero", "One" } });
}

template <int NumVoices>
void clock_ramp<NumVoices>::prepare (const PrepareSpecs& specs)
{
    display_buffer_base::prepare (specs);

    // Read by every block's step, so that a new rate keeps the ramp in time with the host at once, not at the next change
    // of tempo.
    sampleRate = specs.sampleRate;
    registration.registerAt (specs);
}

/** A position that a playing transport reports, as a host's loop or jump, moves the ramp there as a start does:
    taken only at a start, the ramp would run on off the song's beat after every loop. */
template <int NumVoices>
void clock_ramp<NumVoices>::onTransportChange (bool isNowPlaying, double position)
{
    if (isNowPlaying)
        onResync (position);

    playing = isNowPlaying;
}

template <int NumVoices>
void clock_ramp<NumVoices>::onResync (double position)
{
    ppqOffset = position;
    resync = true;
}

template <int NumVoices>
std::pair<double, double> clock_ramp<NumVoices>::getSpeed() const noexcept
{
    const auto tempo = bpm > 0.0 ? bpm.load() : 120.0;
    const auto quarter = (double) TempoDivisions::getFactor (TempoDivisions::quarterNote);
    const auto index = tempoIndex.load();
    const auto factor =
        (double) TempoDivisions::getFactor (index >= 0 && index < TempoDivisions::numDivisions ? index : TempoDivisions::quarterNote);

    return { 1.0 / (60.0 / tempo * quarter * sampleRate), 1.0 / (factor * multiplier) };
}

template <int NumVoices>
float clock_ramp<NumVoices>::tick (double delta, double rampFactor) noexcept
{
    if (! playing)
        return values[(size_t) inactiveMode.load()];

    if (resync.exchange (false))
        uptime = 0.0;

    if (continuous)
    {
        // In double up to the remainder: far into a song a float sum keeps too few bits of the phase.
        uptime += delta * rampFactor;
        values[0] = (float) std::fmod (uptime + ppqOffset * rampFactor, 1.0);
    }
    else
    {
        uptime += delta;
        values[0] = std::fmod ((float) (uptime + ppqOffset) * (float) rampFactor, 1.0f);
    }

    return values[0];
}

template <int NumVoices>
void clock_ramp<NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    const auto [delta, rampFactor] = getSpeed();
    const auto gain = outputGain.load();

    if (block.getNumChannels() > 0)
        for (auto& sample : block[0])
            sample += tick (delta, rampFactor) * gain;

    writeDisplayValue (getOutput(), block.numSamples);
}

template <int NumVoices>
void clock_ramp<NumVoices>::processFrame (Frame frame) noexcept
{
    const auto [delta, rampFactor] = getSpeed();
    const auto value = tick (delta, rampFactor);

    if (! frame.empty())
        frame[0] += value * outputGain;

    writeDisplayValue (value, 1);
}

template <int NumVoices>
bool clock_ramp<NumVoices>::handleModulation (double& value) noexcept
{
    value = getOutput();
    return true;
}

template class clock_ramp<1>;
template class clock_ramp<numPolyphonicVoices>;
} // namespace nodalis::core
