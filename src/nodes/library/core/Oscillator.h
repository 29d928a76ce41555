#pragma once

#include "nodes/library/core/OscillatorDisplayProvider.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Adds a tone to the signal: a sine from the shared table, a band-limited saw, triangle or square, or noise. A note-on
    sets the frequency. It falls silent while its frequency times the ratio lies above half the sample rate.

    Stereo blocks get the tone in both channels, any other count in the first only.
*/
template <int NumVoices>
class oscillator : public vexa::OscillatorDisplayProvider, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "oscillator",
                                         .description = "A tone generator with multiple waveforms",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .isPoly = NumVoices > 1,
                                         .isProcessingVexaEvent = true };

    oscillator() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent }) {}

    void createParameters (NodeParameterDataList&);
    void setMode (double index) noexcept;
    void setFrequency (double hertz) noexcept;
    void setPitchMultiplier (double ratio) noexcept;
    void setGate (double value) noexcept;
    void setPhase (double phase) noexcept;
    void setGain (double gain) noexcept;

    /** Computes the increments again for the new rate. */
    void prepare (const PrepareSpecs&);
    void reset() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

private:
    /** The setters write the atomics, and the audio thread takes them up into its state at each block or frame. */
    struct Voice
    {
        vexa::OscillatorState& getUpdatedState() noexcept;

        std::atomic<double> delta { 0.0 }, ratio { 1.0 }, phaseOffset { 0.0 };
        std::atomic<float> gain { 1.0f };
        std::atomic<bool> enabled { true }, restart { false };
        vexa::OscillatorState state;
    };

    void updateIncrements() noexcept;

    /** Reads the voice, and calls the function if it sounds at all; a voice too high to sound takes that many steps. */
    template <typename Function>
    void render (int numSamples, Function&&) noexcept;

    std::atomic<double> sampleRate { 44100.0 }, frequency { 220.0 }, lastRatio { 1.0 };
    PolyData<Voice, NumVoices> voices;
};

extern template class oscillator<1>;
extern template class oscillator<numPolyphonicVoices>;
} // namespace nodalis::core
