#pragma once

#include "core/processors/effects/VoiceEffectProcessor.h"

namespace vexa
{
/** Pans each voice by its pan modulation, and sets the width of the summed voices. */
class StereoEffect final : public VoiceEffectProcessor
{
public:
    static constexpr auto typeId = "StereoFX";

    enum Parameters
    {
        Pan = 0,
        Width,
        numParameters
    };

    StereoEffect (MainController*, const juce::String& id, int numVoices);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A polyphonic stereo panner."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == Pan || index == Width ? 100.0f : 1.0f; }
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }

    /** Without a pan modulator the voice keeps its image, whatever the pan says. */
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    /** The width, on the summed voices. */
    void renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::atomic<float> pan { 1.0f }, width { 1.0f }; ///< pan from 0 (left) to 1 (right), width as a factor
};
} // namespace vexa
