#pragma once

#include "base/events/VexaEvent.h"
#include "data/audio/NotePlayData.h"
#include "nodes/runtime/data/DataBase.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Plays the audio file of its slot: looped at its own speed ("Static"), at the place that the input gives ("Signal
    in"), or from each note-on at the note's pitch ("MIDI"). A block or frame that meets a load passes unchanged.
*/
template <int NumVoices>
class file_player : public data::base, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "file_player",
                                         .description = "A simple file player with multiple playback modes",
                                         .numDataObjects = { .audioFiles = 1 },
                                         .isPoly = NumVoices > 1 };

    enum class PlaybackMode
    {
        Static = 0,
        SignalIn = 1,
        Midi = 2
    };

    file_player() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent }) {}

    void createParameters (NodeParameterDataList&);
    void setPlaybackMode (double value) noexcept;
    void setGate (double value) noexcept;
    void setRootFrequency (double hertz) noexcept { rootFrequency = std::clamp (hertz, 20.0, 8000.0); }
    void setFreqRatio (double ratio) noexcept;

    /** Under the data's write lock. Every voice starts again from the start of the new file: in "MIDI" mode each voice
        that has had a note plays that note again, on its next block, and the others wait for theirs.
    */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    void prepare (const PrepareSpecs&);
    void reset() noexcept { restart(); }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

private:
    struct Voice
    {
        vexa::NotePlayData play;
        double position = 0.0, delta = 0.0; // in output samples; the audio thread's, but for a restart
        std::atomic<double> ratio { 1.0 };
        std::atomic<int> gateRequest { -1 }; // 1 starts, 0 stops, -1 nothing new
        std::atomic<bool> restartRequest { false }; // the mode changed since the voice was last rendered
        std::atomic<bool> noteRequest { false };    // the file changed since: play the last note again
        vexa::VexaEvent lastNote;                   // the audio thread's
        bool hasNote = false;
    };

    /** The file at a place in file samples, looped as the note says. */
    static std::array<float, 2> read (const vexa::NotePlayData&, double position) noexcept;

    /** Starts every voice in scope again from the start of the file, but in "MIDI" mode. */
    void restart() noexcept;
    void restart (Voice&) noexcept;
    void startNote (Voice&, const vexa::VexaEvent&) noexcept;
    void updateRateRatio() noexcept;
    double getLoopedPosition (const Voice&) const noexcept;

    template <typename Channels>
    void render (const Channels&, int numChannels, int numSamples) noexcept;

    std::atomic<PlaybackMode> mode { PlaybackMode::Static };
    std::atomic<double> rootFrequency { 440.0 };
    double rateRatio = 1.0, sampleRate = 0.0;
    int frameCounter = 0;
    PolyData<Voice, NumVoices> voices;
};

extern template class file_player<1>;
extern template class file_player<numPolyphonicVoices>;
} // namespace nodalis::core
