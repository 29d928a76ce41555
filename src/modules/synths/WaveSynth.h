#pragma once

#include "core/processors/synths/ModulatorSynth.h"
#include "data/WaveformBroadcaster.h"

namespace vexa
{
/** Two band-limited oscillators at the pitch of each note, mixed. Each has a display of its own. */
class WaveSynth final : public ModulatorSynth, public WaveformBroadcaster
{
public:
    static constexpr auto typeId = "WaveSynth";
    static constexpr int displaySize = 128;

    /** Stored in presets. */
    enum class Waveform
    {
        Sine = 0,
        Triangle = 1,
        Saw = 2,
        Square = 3,
        numWaveforms
    };

    enum Parameters
    {
        WaveForm1 = numModulatorSynthParameters,
        WaveForm2,
        Mix
    };

    WaveSynth (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A two-oscillator waveform generator."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    WaveformTable getWaveformTableValues (int displayIndex) override;
    int getNumWaveformDisplays() const override { return 2; }

    Waveform getWaveform (int oscillator) const noexcept { return waveforms[(size_t) oscillator]; }

    /** 0 is the first oscillator alone, 1 the second. */
    float getMix() const noexcept { return mix; }

    /** One sample at a phase in cycles, smoothed over the steps by phaseDelta. */
    static float getSample (Waveform, double phase, double phaseDelta) noexcept;

private:
    void updateDisplay (int oscillator);

    std::array<std::atomic<Waveform>, 2> waveforms { Waveform::Sine, Waveform::Sine };
    std::atomic<float> mix { 0.0f };
    std::array<std::array<float, displaySize>, 2> displays {};
};
} // namespace vexa
