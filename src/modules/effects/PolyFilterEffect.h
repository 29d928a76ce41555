#pragma once

#include "core/processors/Chain.h"
#include "core/processors/effects/FilterEffect.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "dsp/LinearRamp.h"
#include "modules/DeferredAttributes.h"
#include "modules/effects/FilterBank.h"

namespace vexa
{
/** The filter of a voice effect chain. With polyphonic modulators it filters each voice by itself; without them it filters
    the summed voices once, while they play and for 32 blocks after, so that a resonance rings out.
*/
class PolyFilterEffect final : public VoiceEffectProcessor, public FilterEffect, private Chain::Handler::Listener
{
public:
    static constexpr auto typeId = "PolyphonicFilter";

    enum Parameters
    {
        Gain = 0,
        Frequency,
        Q,
        Mode,
        Quality,
        BipolarIntensity,
        numParameters
    };

    enum Chains
    {
        FrequencyChain = 0,
        GainChain,
        BipolarFrequencyChain,
        ResonanceChain
    };

    PolyFilterEffect (MainController*, const juce::String& id, int numVoices);
    ~PolyFilterEffect() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "The filter module of VEXA."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return true; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void startVoice (int voiceIndex, const VexaEvent&) override;
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    void renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::IIRCoefficients getCurrentCoefficients() const override;

    /** Whether a chain holds modulators that differ from voice to voice. */
    bool isPolyphonic() const noexcept { return polyphonic; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    struct Modulation
    {
        double frequency, bipolar, gain, q;
    };

    void processorChanged (EventType, Processor*) override;
    void updatePolyphonicFlag();
    Modulation getModulation (int sample) noexcept;
    void render (FilterBank&, int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) noexcept;

    std::atomic<float> gainDecibels { 0.0f }, frequency { 20000.0f }, q { 1.0f }, bipolarIntensity { 0.0f };
    std::atomic<int> mode { 6 }, quality { 256 };
    LinearRamp<float> bipolarRamp;
    std::atomic<bool> bipolarChanged { false };

    FilterBank polyBank, monoBank { 1 };
    std::atomic<bool> polyphonic { false }, monoActive { false };
    std::atomic<int> monoCountdown { 0 };
    int gridPosition = 0;

    /** A new mode builds its filters. */
    DeferredAttributes deferred { *this, numParameters };
};
} // namespace vexa
