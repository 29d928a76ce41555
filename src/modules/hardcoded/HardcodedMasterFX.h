#pragma once

#include "core/processors/effects/MasterEffectProcessor.h"
#include "modules/hardcoded/HardcodedSwappableEffect.h"

namespace vexa
{
/** Runs a compiled network on the summed signal. Audio passes unchanged unless the routing gives the network its channels. */
class HardcodedMasterFX final : public HardcodedModule<MasterEffectProcessor>
{
public:
    static constexpr auto typeId = "Hardcoded Master FX";

    HardcodedMasterFX (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A master effect wrapper around a compiled DSP network"; }

    bool hasTail() const override;
    bool isSuspendedOnSilence() const override;
    void voicesKilled() override;
    void handleVexaEvent (const VexaEvent&) override;

    void renderWholeBuffer (juce::AudioSampleBuffer&) override;
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

private:
    int tailSamplesLeft = 0;
};
} // namespace vexa
