#pragma once

#include "nodes/runtime/data/DisplayBufferBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Adds a ramp from the loop start up to 1 over its period, again and again while the gate is on, and offers the value as
    modulation. Changing the gate either way starts it again from 0.
*/
template <int NumVoices>
class ramp : public data::display_buffer_base, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "ramp",
                                         .description = "Creates a ramp signal that can be used as modulation source",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    ramp() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::UseRingBuffer }) {}

    void createParameters (NodeParameterDataList&);
    void setPeriodTime (double milliseconds) noexcept;
    void setLoopStart (double value) noexcept;
    void setGate (double value) noexcept;

    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    bool handleModulation (double&) noexcept;

private:
    struct Voice
    {
        /** Takes up a restart that a setter asked for. */
        Voice& update() noexcept;

        std::atomic<double> delta { 1.0 / (0.1 * 44100.0) }, loopStart { 0.0 };
        std::atomic<bool> active { false }, restart { false };
        double position = 0.0; // the audio thread's, as are the two below
        float modValue = 0.0f;
        bool modChanged = false;
    };

    std::atomic<double> sampleRate { 44100.0 }, periodTime { 100.0 };
    PolyData<Voice, NumVoices> voices;
};

extern template class ramp<1>;
extern template class ramp<numPolyphonicVoices>;
} // namespace nodalis::core
