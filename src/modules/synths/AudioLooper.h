#pragma once

#include "base/tempo/TempoListener.h"
#include "core/processors/data/AudioSampleProcessor.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** Plays one audio file from the pool for each note, from the start of its range, looping its loop range if asked.
    With pitch tracking the root note plays the file at its own speed, and other notes transpose it by resampling.
    In sync mode the speed is set so that the loop spans a whole number of quarter notes at the current tempo.
*/
class AudioLooper final : public ModulatorSynth, public AudioSampleProcessor, public TempoListener
{
public:
    static constexpr auto typeId = "AudioLooper";

    /** Stored in presets. */
    enum class Sync
    {
        FreeRunning = 1,
        QuarterNotes = 2
    };

    enum Parameters
    {
        SyncMode = numModulatorSynthParameters,
        LoopEnabled,
        PitchTracking,
        RootNote,
        numAudioLooperParameters
    };

    AudioLooper (MainController*, const juce::String& id, int numVoices);
    ~AudioLooper() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Plays a single audio sample."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void tempoChanged (double bpm) override;

    /** File samples for each output sample at the root note, tempo sync included. */
    double getPlaybackRatio() const noexcept { return playbackRatio; }

    bool isLooping() const noexcept { return loopEnabled; }
    bool isPitchTracking() const noexcept { return pitchTracking; }
    int getRootNote() const noexcept { return rootNote; }

private:
    struct Refresher;

    /** Applies the mode to the speed, and follows the tempo only while it needs to. Not for the audio thread. */
    void setSyncMode (int newMode);

    /** Works out the speed for the loaded file, the sample rate and the tempo. Any thread. */
    void refreshPlayback() noexcept;

    std::atomic<int> syncMode { (int) Sync::FreeRunning }, rootNote { 64 };
    std::atomic<bool> loopEnabled { true }, pitchTracking { false }, listensToTempo { false };
    std::atomic<double> playbackRatio { 1.0 }, bpm { 120.0 };

    /** The sync mode registers with the tempo broadcaster. */
    DeferredAttributes deferred { *this, numAudioLooperParameters };
    std::unique_ptr<Refresher> refresher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioLooper)
};
} // namespace vexa
