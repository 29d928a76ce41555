#pragma once

#include "base/threads/SpinLock.h"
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

    /** What the sends add to, and the container renders with its next block. A send keeps it, so that it may outlive
        the container.
    */
    class Bus
    {
    public:
        /** The first two channels. Audio thread; a bus that is being resized drops the signal. */
        void add (const juce::AudioSampleBuffer&, int startSample, int numSamples, float startGain, float endGain) noexcept;

    private:
        friend class SendContainer;

        SpinLock lock;
        juce::AudioSampleBuffer buffer;
        bool hasSignal = false;
    };

    const std::shared_ptr<Bus>& getBus() const noexcept { return bus; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void clearInternalBuffers() override;

private:
    const std::shared_ptr<Bus> bus = std::make_shared<Bus>();

    JUCE_DECLARE_WEAK_REFERENCEABLE (SendContainer)
};
} // namespace vexa
