#pragma once

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa
{
/** A sound generator without voices, which holds the effects that send effects feed. */
class SendContainer final : public ModulatorSynth
{
public:
    SendContainer (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return "SendContainer"; }
    juce::String getDescription() const override { return "A container for send effects."; }

    /** Adds a send effect's first two channels to the block that the container renders next. Audio thread. */
    void addSendSignal (const juce::AudioSampleBuffer&, int startSample, int numSamples, float startGain, float endGain) noexcept;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void clearInternalBuffers() override;

private:
    juce::AudioSampleBuffer sendBuffer;
    bool hasSendSignal = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SendContainer)
};
} // namespace vexa
