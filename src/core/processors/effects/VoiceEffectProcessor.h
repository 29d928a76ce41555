#pragma once

#include "core/processors/effects/EffectProcessor.h"

namespace vexa
{
/** Processes each voice on its own, with that voice's modulation. */
class VoiceEffectProcessor : public EffectProcessor
{
public:
    using EffectProcessor::EffectProcessor;

    /** Gets at most 64 samples at a time. */
    virtual void applyEffect (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples) = 0;

    /** Runs once for each range of a block, before the voices. */
    virtual void preRenderCallback (int startSample, int numSamples);
    virtual void renderVoice (int voiceIndex, juce::AudioSampleBuffer&, int startSample, int numSamples);

    virtual void startVoice (int voiceIndex, const VexaEvent&);
    virtual void stopVoice (int voiceIndex) { modChains.stopVoice (voiceIndex); }
    virtual void reset (int voiceIndex);

    /** In a container, which has no voices, the modulation of voice 0 is rendered before the block pass. */
    void setRenderVoiceChainsInPreRender (bool shouldRender) noexcept { renderVoiceChainsInPreRender = shouldRender; }

    bool isCurrentlySuspended() const override;
    juce::Path getSymbol() const override;

protected:
    /** Call with a voice's input. True if the voice has been silent long enough to be skipped. */
    bool isVoiceSuspended (int voiceIndex, std::span<const float* const> channels, int numSamples);

    /** Call with a voice's output. True if the effect watches its tail and the voice still sounds. */
    bool checkVoiceTail (int voiceIndex, std::span<const float* const> channels, int numSamples);

    bool renderVoiceChainsInPreRender = false;

private:
    struct VoiceState
    {
        int silentBlocks = 0;
        std::atomic<bool> suspended { false }, active { false };
    };

    std::array<VoiceState, maxNumVoices> voiceStates;
};
} // namespace vexa
