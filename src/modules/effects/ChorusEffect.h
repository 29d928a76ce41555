#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"

namespace vexa
{
/** Each channel through a short delay that a parabolic LFO sweeps, with feedback, taken away from the reduced dry signal. */
class ChorusEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "Chorus";

    enum Parameters
    {
        Rate = 0,
        Width,
        Feedback,
        Delay,
        numParameters
    };

    ChorusEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A simple chorus effect."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    static constexpr int ringSize = 2048, ringMask = ringSize - 1;
    static constexpr float wetAmount = 0.47f;

    void updateCoefficients() noexcept;

    std::array<std::atomic<float>, numParameters> values { 0.3f, 0.43f, 0.3f, 1.0f };
    /** Read once at the start of a block, so that a change applies from the next one. */
    std::atomic<float> phaseIncrement { 0.0f }, depth { 0.0f }, offset { 0.0f }, feedbackGain { 0.0f };
    std::atomic<bool> resetPhase { false };

    std::array<std::array<float, ringSize>, 2> rings {};
    std::array<float, 2> lastDelayed {};
    float phase = 0.0f;
    int writePosition = 0;
    juce::AudioSampleBuffer scratch;
};
} // namespace vexa
