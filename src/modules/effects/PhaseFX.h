#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/LinearRamp.h"
#include "dsp/filters/FilterSubTypes.h"

namespace vexa
{
/** A six-stage phaser with feedback on each channel, swept between two frequencies by its modulation chain. */
class PhaseFX final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "PhaseFX";

    enum Parameters
    {
        Frequency1 = 0,
        Frequency2,
        Feedback,
        Mix,
        numParameters
    };

    PhaseFX (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A general purpose phase effect used for phasers."; }

    float getAttribute (int index) const override;

    /** What a fresh phaser has: 400 to 1600 Hz, feedback 0.7, fully phased. */
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    bool isSuspendedOnSilence() const override { return true; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    /** Six all-pass stages a channel, all at one frequency, with the output fed back into the input. */
    struct Channel
    {
        PhaseAllpassSubType stages;
        PhaseAllpassSubType::Channel memory {};
    };

    void setPosition (Channel&, float position) const noexcept;

    std::atomic<float> frequency1 { 400.0f }, frequency2 { 1600.0f }, feedback { 0.7f }, mix { 1.0f };
    LinearRamp<float> frequency1Ramp { 400.0f }, frequency2Ramp { 1600.0f };
    std::atomic<bool> rampsChanged { false };
    std::array<Channel, 2> channels;
    float lowFrequency = 400.0f, highFrequency = 1600.0f, feedbackQ = 0.0f;
    double lastSampleRate = 0.0;
};
} // namespace vexa
