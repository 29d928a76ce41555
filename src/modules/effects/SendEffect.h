#pragma once

#include "base/threads/SpinLock.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/processors/synths/SendContainer.h"
#include "modules/DeferredAttributes.h"

namespace vexa
{
/** Sends a copy of its signal to a send container, whose effects render it with the next block of that container. Its
    own signal passes unchanged. A send that comes after its container in the tree arrives one block later.
*/
class SendEffect final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "SendFX";

    enum Parameters
    {
        Gain = 0,
        SendIndex,
        numParameters
    };

    SendEffect (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Sends the signal to a send container."; }

    /** The gain in decibels, and the position of the container among the tree's send containers (-1 for none). */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == SendIndex ? -1.0f : 0.0f; }
    void setInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    /** The container may have come into the tree after the index was set. */
    void addedToChain() override { connect(); }
    void treeRestored() override { connect(); }

    SendContainer* getContainer() const { return bus != nullptr ? container.get() : nullptr; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    void connect();

    std::atomic<float> gain { 1.0f };
    std::atomic<int> sendIndex { -1 };

    /** The send index looks the container up in the tree. */
    DeferredAttributes deferred { *this, numParameters };
    juce::WeakReference<SendContainer> container;

    /** The bus of the container; the audio thread uses it while it holds the lock. */
    SpinLock busLock;
    std::shared_ptr<SendContainer::Bus> bus;
    float lastGain = 1.0f;
};
} // namespace vexa
