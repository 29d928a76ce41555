/*
 * Declares a stereo utility effect whose settings are atomics, so that they can be written while
 * applyEffect reads them. The ramps, the smoother and the delay lines hold the running state,
 * which prepareToPlay sets up for the sample rate before a block is processed.
 */
#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "dsp/DelayLine.h"
#include "dsp/LinearRamp.h"
#include "dsp/Smoother.h"

namespace vexa
{
/** Click-free gain, a static delay, polarity, stereo width and balance, each but polarity with a modulation chain. */
class GainEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "SimpleGain";

    enum Parameters
    {
        Gain = 0,
        Delay,
        Width,
        Balance,
        InvertPolarity
    };

    // Indexes into modChains, in the order in which the constructor adds the chains. They equal
    // the indexes of the first four parameters.
    enum Chains
    {
        GainChain = 0,
        DelayChain,
        WidthChain,
        BalanceChain
    };

    GainEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A utility effect that allows smooth gain changes, static delays and panning."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 0.0f; }
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void setDelayLines (double seconds) noexcept;

    // Gain and width are factors, 1 meaning 0 dB and 100%; the delay is in milliseconds.
    std::atomic<float> gain { 1.0f }, delayMs { 0.0f }, width { 1.0f }, balance { 0.0f };
    std::atomic<bool> invertPolarity { false };

    // Both ramps get the same length and targets, so the channels keep the same gain.
    LinearRamp<float> leftRamp { 1.0f }, rightRamp { 1.0f };
    Smoother balanceSmoother;
    DelayLine leftDelay { 16384 }, rightDelay { 16384 };
    // The delay after modulation, in seconds, which can differ from delayMs.
    std::atomic<double> delaySecondsInUse { 0.0 };
};
} // namespace vexa
