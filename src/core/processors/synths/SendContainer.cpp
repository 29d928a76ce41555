/*
 * Collects the signal of the send effects in a shared bus and hands it over to the container's own
 * buffer. Sends add to the bus during a block, and clearInternalBuffers() moves the sum into
 * internalBuffer and empties the bus for the next round. The bus's lock guards its buffer and
 * hasSignal throughout.
 */
#include "core/processors/synths/SendContainer.h"

#include "core/processors/registry/Constrainers.h"

#include <mutex>

namespace vexa
{
SendContainer::SendContainer (MainController* controller, const juce::String& initialId) : ModulatorSynth (controller, initialId, 1)
{
    finaliseModChains();
    getEffectChain().getFactoryType()->setConstrainer (std::make_shared<NoMidiInputConstrainer>());
    getEffectChain().setRenderVoiceChainsInPreRender (true);
}

void SendContainer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    const std::scoped_lock guard (bus->lock);
    // The bus only grows: after 512 samples, a block size of 256 leaves it at 512.
    bus->buffer.setSize (2, std::max (samplesPerBlock, bus->buffer.getNumSamples()));
    bus->buffer.clear();
    bus->hasSignal = false;
}

void SendContainer::Bus::add (const juce::AudioSampleBuffer& source, int startSample, int numSamples, float startGain,
                              float endGain) noexcept
{
    // Only tries the lock, so the audio thread never waits here.
    const std::unique_lock guard (lock, std::try_to_lock);

    if (! guard.owns_lock())
        return;

    // A bus that hasn't been prepared has no samples, so nothing is added and hasSignal stays
    // false.
    numSamples = std::min (numSamples, buffer.getNumSamples());

    for (int channel = 0; channel < std::min (source.getNumChannels(), buffer.getNumChannels()); ++channel)
        buffer.addFromWithRamp (channel, 0, source.getReadPointer (channel, startSample), numSamples, startGain, endGain);

    hasSignal = numSamples > 0;
}

void SendContainer::clearInternalBuffers()
{
    // Runs first, so that the bus is copied in after the base class has dealt with internalBuffer.
    ModulatorSynth::clearInternalBuffers();

    const std::scoped_lock guard (bus->lock);

    if (! bus->hasSignal)
        return;

    const auto numSamples = std::min (internalBuffer.getNumSamples(), bus->buffer.getNumSamples());

    for (int channel = 0; channel < std::min (internalBuffer.getNumChannels(), bus->buffer.getNumChannels()); ++channel)
        internalBuffer.copyFrom (channel, 0, bus->buffer, channel, 0, numSamples);

    // Otherwise the next sends would add to a signal that has already been taken.
    bus->buffer.clear();
    bus->hasSignal = false;
}
} // namespace vexa
