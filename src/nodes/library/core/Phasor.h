#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Writes a naive ramp from 0 to 1 over the first channel; with FrequencyModulation, that channel's input speeds it up.

    The position is the sum of its steps and is never wrapped: the output is its fractional part, truncated toward 0, so
    that a position that falls below zero gives negative output.
*/
template <int NumVoices, bool FrequencyModulation>
class phasor_base : public VexaDspBase, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = FrequencyModulation ? "phasor_fm" : "phasor",
                                         .description = FrequencyModulation ? "A ramp oscillator with FM modulation from the input signal"
                                                                            : "A oscillator that creates a naive ramp from 0...1",
                                         .isPoly = NumVoices > 1,
                                         .isProcessingVexaEvent = true };

    phasor_base() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent }) {}

    void createParameters (NodeParameterDataList&);
    void setGate (double value) noexcept;
    void setFrequency (double hertz) noexcept;
    void setFreqRatio (double ratio) noexcept;
    void setPhase (double phase) noexcept;

    void prepare (const PrepareSpecs&) noexcept;
    void reset() noexcept;

    /** The gate silences blocks only: a frame is always written. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

private:
    struct Voice
    {
        std::atomic<double> delta { 0.0 }, ratio { 1.0 }, phaseOffset { 0.0 };
        std::atomic<bool> enabled { true }, restart { false };
        double position = 0.0; // the audio thread's
    };

    /** One step: the output before the advance. */
    static float tick (Voice&, double delta, double phaseOffset, float input) noexcept;

    std::atomic<double> sampleRate { 44100.0 }, frequency { 220.0 }, ratioSetting { 1.0 };
    PolyData<Voice, NumVoices> voices;
};

template <int NumVoices>
using phasor = phasor_base<NumVoices, false>;

template <int NumVoices>
using phasor_fm = phasor_base<NumVoices, true>;
} // namespace nodalis::core
