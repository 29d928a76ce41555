#pragma once

#include "dsp/Oscillator.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** A sine that replaces the first channel, whose phase the input of that channel moves: "Modulator" 1 moves it by a
    twentieth of a cycle for an input of 1. It keeps a state for every voice even in a monophonic network.
*/
class fm : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits {
        .id = "fm", .description = "A FM oscillator that uses the signal input as FM source", .isPoly = true, .isProcessingVexaEvent = true
    };

    fm() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);
    void setFrequency (double hertz) noexcept;
    void setModulator (double depth) noexcept;
    void setFreqMultiplier (double ratio) noexcept;
    void setGate (double value) noexcept;

    void prepare (const PrepareSpecs&) noexcept;
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

private:
    /** The frequency is kept, not the increment, so that a prepare at another rate keeps the pitch. */
    struct Voice
    {
        std::atomic<double> frequency { 20.0 }, ratio { 1.0 }, modIndex { 0.0 };
        std::atomic<bool> enabled { true }, restart { false };
        vexa::OscillatorState state; // the audio thread's
    };

    /** The voice's state with the increment for the rate, or null while its gate is closed. */
    vexa::OscillatorState* getRunningState (Voice&) noexcept;

    double sampleRate = 0.0;
    PolyData<Voice, numPolyphonicVoices> voices;
};
} // namespace nodalis::core
