#pragma once

#include "core/processors/synths/ModulatorSynth.h"
#include "data/WaveformBroadcaster.h"
#include "modules/synths/WavetableSound.h"

namespace vexa
{
/** Plays single-cycle tables at the pitch of each note, at a position across the tables that the voice takes at its start. */
class WavetableSynth final : public ModulatorSynth, public WaveformBroadcaster
{
public:
    static constexpr auto typeId = "WavetableSynth";

    enum Parameters
    {
        TableIndexValue = numModulatorSynthParameters
    };

    WavetableSynth (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A wavetable synthesiser."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    /** Replaces the sound. Message thread; it silences the voices. */
    void loadWavetable (const juce::AudioSampleBuffer& tables, int tableSize, bool reversed = false, int noteNumber = 60);

    /** Null until a wavetable is loaded. */
    WavetableSound* getWavetableSound() const noexcept;

    /** The position 0...1 that the last started voice plays, turned round for a reversed sound. */
    float getDisplayTableValue() const noexcept;

    /** The names of the wavetable files below the audio-files folder, in the order of their paths. */
    juce::StringArray getWavetableList() const;

    WaveformTable getWaveformTableValues (int displayIndex) override;

    /** Audio thread: a voice tells which position it plays. */
    void voiceStarted (float position) noexcept;

    /** Whether the voices read their tables cubically rather than linearly; off at first. Any thread. */
    void setCubicInterpolation (bool shouldBeCubic) noexcept { cubicInterpolation = shouldBeCubic; }
    bool isCubicInterpolation() const noexcept { return cubicInterpolation; }

private:
    std::atomic<float> tableIndex { 0.0f }, lastStartedPosition { 0.0f };
    std::atomic<bool> cubicInterpolation { false };
};
} // namespace vexa
