#pragma once

#include "base/events/VexaEventBuffer.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/effects/EffectProcessor.h"
#include "core/processors/effects/SoftBypass.h"

namespace vexa
{
/** Processes one or two channels of its owner's summed output, a whole block at a time. Bypassing it crossfades to dry. */
class MasterEffectProcessor : public EffectProcessor, public RoutableProcessor
{
public:
    MasterEffectProcessor (MainController*, const juce::String& id);

    /** Gets the channels that the matrix selects. */
    virtual void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) = 0;

    /** Runs applyEffect() with routing, soft bypass and suspension. Routing that the buffer can't serve leaves it untouched. */
    virtual void renderWholeBuffer (juce::AudioSampleBuffer&);
    void renderAllChains (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    virtual void startMonophonicVoice() { modChains.startVoice (0); }
    virtual void stopMonophonicVoice() { modChains.stopVoice (0); }
    virtual void resetMonophonicVoice() { modChains.resetVoice (0); }

    /** Any thread. The fade takes about 100 ms, and leaves the bypass flag alone. */
    virtual void setSoftBypass (bool shouldBeBypassed, bool useRamp);

    /** Returns to what the bypass flag says: off at once, or fading in. */
    virtual void updateSoftBypass() { setSoftBypass (isBypassed(), ! isBypassed()); }
    virtual bool isFadeOutPending() const { return softBypass.isFadingOut(); }
    SoftBypass::State getSoftBypassState() const noexcept { return softBypass.getState(); }
    bool isSoftBypassed() const noexcept { return getSoftBypassState() == SoftBypass::State::bypassed; }

    /** The events of the owner's block; null until the effect is in a chain. */
    virtual void setEventBuffer (VexaEventBuffer* events) { ownerEventBuffer = events; }
    VexaEventBuffer* getEventBuffer() const noexcept { return ownerEventBuffer; }

    bool isCurrentlySuspended() const override { return suspended; }
    void setBypassed (bool shouldBeBypassed, juce::NotificationType = juce::dontSendNotification) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::Path getSymbol() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

protected:
    /** What renderWholeBuffer() does once it has picked the channels, for an effect that picks more than two. */
    void renderChannels (juce::AudioSampleBuffer& channels);

    std::atomic<int> silentBlockCount { 0 };
    std::atomic<bool> suspended { false };

private:
    void renderFade (juce::AudioSampleBuffer& channels);
    void renderActive (juce::AudioSampleBuffer& channels);
    void wakeUp() noexcept;

    SoftBypass softBypass;
    juce::AudioSampleBuffer dryBuffer;
    VexaEventBuffer* ownerEventBuffer = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterEffectProcessor)
};
} // namespace vexa
