#pragma once

#include "base/tempo/TempoListener.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/DelayLine.h"

namespace vexa
{
/** A stereo feedback delay, in milliseconds or in note values of the tempo. */
class DelayEffect final : public MasterEffectProcessor, public TempoListener
{
public:
    static constexpr auto typeId = "Delay";

    enum Parameters
    {
        DelayTimeLeft = 0,
        DelayTimeRight,
        FeedbackLeft,
        FeedbackRight,
        LowPassFreq,
        VxPassFreq,
        Mix,
        TempoSync,
        numParameters
    };

    DelayEffect (MainController*, const juce::String& id);
    ~DelayEffect() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A stereo delay effect"; }

    /** With tempo sync, the two times are note-value indexes; without it, milliseconds. */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return true; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    /** The echo would come back when the effect is switched on again. */
    void voicesKilled() override;

    void tempoChanged (double bpm) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void calcDelayTimes();
    double getTempo() const;

    struct Side
    {
        std::atomic<float> milliseconds, feedback { 0.3f };
        std::atomic<int> noteIndex;
        DelayLine line { 65536 };
    };

    std::array<Side, 2> sides;
    std::atomic<float> lowPassFrequency { 20000.0f }, highPassFrequency { 40.0f }, mix { 0.5f };
    std::atomic<bool> tempoSync { true }, skipNextBlock { true };
};
} // namespace vexa
