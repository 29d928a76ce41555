#pragma once

#include "core/processors/effects/EffectProcessor.h"

namespace vexa
{
/** Processes the summed voices inside its owner's rendering, with modulation that runs as a single voice. */
class MonophonicEffectProcessor : public EffectProcessor
{
public:
    MonophonicEffectProcessor (MainController* controller, const juce::String& initialId) : EffectProcessor (controller, initialId, 1) {}

    /** Gets at most 64 samples at a time. */
    virtual void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) = 0;

    virtual void startMonophonicVoice (const VexaEvent&) { modChains.startVoice (0); }
    virtual void stopMonophonicVoice() { modChains.stopVoice (0); }
    virtual void resetMonophonicVoice() { modChains.resetVoice (0); }

    void renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples) override;
    juce::Path getSymbol() const override;
};
} // namespace vexa
