#pragma once

#include "base/tempo/TempoDivisions.h"
#include "nodes/runtime/TempoListenerRegistration.h"
#include "nodes/runtime/data/DisplayBufferBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** A ramp from 0 to 1 over a note value at the host's tempo, locked to the song position while the transport runs. When
    it stops, the ramp holds its value, or reads 0 or 1, as "Inactive" says. It offers its value as modulation, and adds
    it to the first channel only when asked to. One state serves every voice.
*/
template <int NumVoices>
class clock_ramp : public data::display_buffer_base, public vexa::TempoListener, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "clock_ramp",
                                         .description = "Creates a ramp signal that is synced to the Vexa clock",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    clock_ramp() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent, PropertyIds::UseRingBuffer })
    {
    }

    void createParameters (NodeParameterDataList&);
    void setTempo (double index) noexcept { tempoIndex = (int) index; }
    void setMultiplier (double value) noexcept { multiplier = value; }
    void setAddToSignal (double value) noexcept { outputGain = value > 0.5 ? 1.0f : 0.0f; }
    void setUpdateMode (double value) noexcept { continuous = value < 0.5; }
    void setInactive (double value) noexcept { inactiveMode = std::clamp ((int) value, 0, 2); }

    /** Registers with the tempo of the network at the first prepare that brings it; the step follows every rate. */
    void prepare (const PrepareSpecs&);
    void reset() noexcept { values[0] = 0.0f; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    bool handleModulation (double& value) noexcept;

    void tempoChanged (double newBpm) override { bpm = newBpm; }
    void onTransportChange (bool isNowPlaying, double position) override;
    void onResync (double position) override;

private:
    /** Quarter notes a sample, and cycles a quarter note. */
    std::pair<double, double> getSpeed() const noexcept;

    float tick (double delta, double rampFactor) noexcept;
    float getOutput() const noexcept { return playing ? values[0] : values[(size_t) inactiveMode.load()]; }

    std::atomic<double> bpm { 120.0 }, sampleRate { 44100.0 }, multiplier { 1.0 }, ppqOffset { 0.0 };
    std::atomic<int> tempoIndex { vexa::TempoDivisions::quarterNote }, inactiveMode { 0 };
    std::atomic<float> outputGain { 0.0f };
    std::atomic<bool> playing { false }, continuous { false }, resync { false };

    std::array<float, 3> values { 0.0f, 0.0f, 1.0f }; // the current value, then the two constants that "Inactive" offers
    double uptime = 0.0;
    TempoListenerRegistration registration { *this };
};

extern template class clock_ramp<1>;
extern template class clock_ramp<numPolyphonicVoices>;
} // namespace nodalis::core
