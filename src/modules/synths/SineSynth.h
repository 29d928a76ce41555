#pragma once

#include "core/processors/synths/ModulatorSynth.h"
#include "data/WaveformBroadcaster.h"

namespace vexa
{
/** Plays a sine wave at the pitch of each note, optionally saturated towards a square. */
class SineSynth final : public ModulatorSynth, public WaveformBroadcaster
{
public:
    static constexpr auto typeId = "SineSynth";
    static constexpr int displaySize = 128;

    enum Parameters
    {
        SaturationAmount = numModulatorSynthParameters
    };

    SineSynth (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A sine wave generator."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    WaveformTable getWaveformTableValues (int displayIndex) override;

    /** The shaper that the voices apply to each sample; an amount of 0 leaves the sine alone. */
    static float saturate (float sample, float amount) noexcept { return (amount + 1.0f) * sample / (amount * std::abs (sample) + 1.0f); }
    float getSaturation() const noexcept { return saturation; }

private:
    void updateDisplay();

    std::atomic<float> saturation { 0.0f };
    std::array<float, displaySize> display {};
};
} // namespace vexa
