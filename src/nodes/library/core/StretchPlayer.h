#pragma once

#include "dsp/stretch/time_stretcher.h"
#include "nodes/runtime/TempoListenerRegistration.h"
#include "nodes/runtime/data/DataBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Follows the host's tempo and song position for a looped file: how many beats the file spans at the host's tempo, and
    where in the file the song position falls.
*/
template <int NumVoices>
class tempo_syncer : public vexa::TempoListener
{
public:
    /** A file of that length spans the power of two of beats nearest to its length at the host's tempo. */
    void setFile (double numSamples, double sampleRate) noexcept;

    /** The file's tempo, or 0 without a file. */
    double getFileTempo() const noexcept { return records.getFirst().fileTempo; }
    double getHostTempo() const noexcept { return hostTempo; }
    bool isPlaying() const noexcept { return playing; }

    /** The place that the last resync asks for, once. */
    std::optional<double> takeResyncPosition() noexcept;
    void setResyncPosition (double position) noexcept;

    /** Asks for the position to be applied at the next block. */
    void requestResync() noexcept;

    void tempoChanged (double bpm) override { hostTempo = bpm; }
    void onTransportChange (bool isNowPlaying, double position) override;
    void onResync (double position) override;

    std::atomic<bool> clockSync { false };

private:
    struct Record
    {
        std::atomic<double> length { 0.0 }, lengthInBeats { 0.0 }, fileTempo { 0.0 }, position { 0.0 };
        std::atomic<bool> changed { false };
    };

    std::atomic<double> hostTempo { 120.0 };
    std::atomic<bool> playing { false };
    PolyData<Record, NumVoices> records;
};

/** Plays the audio file of its slot in a loop, stretched in time and pitch apart, or resampled plainly while "Enable"
    is off. With "ClockSync" it follows the host's transport and stretches the file to the host's tempo. Stereo blocks
    only.
*/
template <int NumVoices>
class stretch_player : public data::base, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "stretch_player",
                                         .description = "A buffer player with timestretching",
                                         .numDataObjects = { .audioFiles = 1 } };

    stretch_player() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent }) {}

    void createParameters (NodeParameterDataList&);
    /** Opening it primes the stretcher at the start of the file. */
    void setGate (double value);
    void setTimeRatio (double value) noexcept { timeRatio = std::clamp (value, 0.5, 2.0); }
    void setPitch (double semitones) noexcept;
    void setEnable (double value) noexcept { enable = value > 0.5; }
    void setClockSync (double value) noexcept;

    void setExternalData (const plyx::ExternalData&, int slotIndex);
    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;

    /** The ratio of file samples to output samples that the stretcher is asked for. */
    double getEffectiveRatio() const noexcept;

private:
    void configure();
    /** Primes the stretcher from there, off the audio thread, which takes the new place up at its next block. */
    void seek (double position);
    void renderStretched (const ProcessDataDyn&) noexcept;
    void renderResampled (const ProcessDataDyn&) noexcept;
    double wrap (double position) const noexcept;

    std::atomic<bool> enable { true }, gateOpen { false }, restartRequested { false }, pitchChanged { false };
    std::atomic<double> pendingPosition { -1.0 };
    std::atomic<double> timeRatio { 1.0 }, pitch { 0.0 };
    std::array<std::span<float>, 2> channels {};
    std::vector<float> scratch, resampleMemory;
    double rateRatio = 0.0, readPosition = 0.0, carry = 0.0;
    int configuredBlockSize = 0; // that the scratch and the resampler's memory are sized for
    bool wasHostPlaying = false;
    PrepareSpecs specs;
    vexa::time_stretcher stretcher { true };
    tempo_syncer<NumVoices> syncer;
    TempoListenerRegistration registration { syncer };
};

extern template class stretch_player<1>;
} // namespace nodalis::core
