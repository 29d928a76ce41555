#include "core/processors/synths/SendContainer.h"

#include "core/processors/registry/Constrainers.h"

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
    sendBuffer.setSize (2, std::max (samplesPerBlock, sendBuffer.getNumSamples()));
    sendBuffer.clear();
    hasSendSignal = false;
}

void SendContainer::addSendSignal (const juce::AudioSampleBuffer& source, int startSample, int numSamples, float startGain,
                                   float endGain) noexcept
{
    numSamples = std::min (numSamples, sendBuffer.getNumSamples());

    for (int channel = 0; channel < std::min (source.getNumChannels(), sendBuffer.getNumChannels()); ++channel)
        sendBuffer.addFromWithRamp (channel, 0, source.getReadPointer (channel, startSample), numSamples, startGain, endGain);

    hasSendSignal = true;
}

void SendContainer::clearInternalBuffers()
{
    ModulatorSynth::clearInternalBuffers();

    if (! hasSendSignal)
        return;

    const auto numSamples = std::min (internalBuffer.getNumSamples(), sendBuffer.getNumSamples());

    for (int channel = 0; channel < std::min (internalBuffer.getNumChannels(), sendBuffer.getNumChannels()); ++channel)
        internalBuffer.copyFrom (channel, 0, sendBuffer, channel, 0, numSamples);

    sendBuffer.clear();
    hasSendSignal = false;
}
} // namespace vexa
