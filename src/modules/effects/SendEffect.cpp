/*
 * Adds the signal to the bus of a send container chosen by its position in the tree, and leaves
 * the buffer itself as it was. The connection is looked up when the index is set, when the effect
 * joins a chain and after a restore; applyEffect then uses only the bus found there, under a lock
 * that both sides share.
 */
#include "modules/effects/SendEffect.h"

#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "dsp/Signal.h"

#include <mutex>

namespace vexa
{
SendEffect::SendEffect (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();
    addParameterIds ({ "Gain", "SendIndex" });
}

float SendEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Gain: return juce::Decibels::gainToDecibels (gain.load(), -100.0f);
        case SendIndex: return (float) sendIndex;
        default: return 0.0f;
    }
}

void SendEffect::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Gain: gain = juce::Decibels::decibelsToGain (value, -100.0f); break;
        case SendIndex:
            // When the value is deferred, the index and the connection both stay as they are for
            // now.
            if (deferred.defer (index, value))
                return;

            sendIndex = attributeToInt (value);
            connect();
            break;
        default: break;
    }
}

void SendEffect::connect()
{
    auto* root = getMainController()->getMainSynthChain();
    const auto containers = root != nullptr ? ProcessorHelpers::collectProcessorsOfType<SendContainer> (root)
                                            : juce::Array<juce::WeakReference<SendContainer>>();
    // An index outside the array, such as -1, gives a null reference and so no bus.
    container = containers[sendIndex];

    // Sending into its own container would feed the signal back for ever.
    auto* owner = ProcessorHelpers::findParentProcessor (this, true);
    auto newBus = container != nullptr && container.get() != owner ? container->getBus() : nullptr;

    {
        // After the swap newBus holds the former bus, which is let go only once the lock is free,
        // so the lock covers no more than the exchange.
        const std::scoped_lock guard (busLock);
        std::swap (bus, newBus);
    }
}

void SendEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const float newGain = gain;

    // The audio thread does not wait: while connect holds the lock, this block is not sent.
    if (const std::unique_lock guard (busLock, std::try_to_lock); guard.owns_lock() && bus != nullptr)
        bus->add (buffer, startSample, numSamples, lastGain, newGain);

    // Kept up even when nothing was sent, so a later block does not start from an outdated gain.
    lastGain = newGain;
}

juce::ValueTree SendEffect::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();
    saveAttribute (tree, Gain);
    saveAttribute (tree, SendIndex);
    return tree;
}

void SendEffect::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);
    loadAttribute (tree, Gain);
    // The default of -1 is passed along because 0 would mean the first container.
    loadAttribute (tree, SendIndex, getDefaultValue (SendIndex));
}
} // namespace vexa
