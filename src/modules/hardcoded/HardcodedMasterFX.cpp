#include "modules/hardcoded/HardcodedMasterFX.h"

#include "dsp/Signal.h"

namespace vexa
{
HardcodedMasterFX::HardcodedMasterFX (MainController* controller, const juce::String& initialId)
    : HardcodedModule (nullptr, controller, initialId)
{
    finaliseModChains();
    getMatrix().setNumAllowedConnections (MatrixData::maxNumChannels);
}

bool HardcodedMasterFX::hasTail() const
{
    const NetworkAccess hosted (*this);
    return hosted && hosted->getTraits().hasTail;
}

bool HardcodedMasterFX::isSuspendedOnSilence() const
{
    const NetworkAccess hosted (*this);
    return ! hosted || hosted->getTraits().isSuspendedOnSilence;
}

void HardcodedMasterFX::voicesKilled()
{
    if (const NetworkAccess hosted (*this); hosted)
        hosted->reset();
}

void HardcodedMasterFX::handleVexaEvent (const VexaEvent& event)
{
    if (const NetworkAccess hosted (*this); hosted)
        hosted->handleVexaEvent (event);
}

void HardcodedMasterFX::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    const RoutedChannels routed (getMatrix(), buffer, 0);

    if (routed.get().size() == MatrixData::stereoPair)
        return MasterEffectProcessor::renderWholeBuffer (buffer);

    // Through the fade as well: a network of another width, bypassed, would otherwise never fade out nor stop.
    juce::AudioSampleBuffer channels (routed.get().data(), (int) routed.get().size(), buffer.getNumSamples());
    renderChannels (channels);
    getMatrix().setGainValuesFromBuffers (buffer, buffer, false);
}

void HardcodedMasterFX::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const NetworkAccess hosted (*this);

    if (! hosted || ! hosted->canProcess (buffer.getNumChannels()))
        return;

    juce::AudioSampleBuffer range (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), startSample, numSamples);
    nodalis::ProcessDataDyn block { { range.getArrayOfWritePointers(), (size_t) range.getNumChannels() }, numSamples };

    if (auto* events = getEventBuffer())
        block.events = { events->begin(), events->end() };

    // Silence within the length of the tail may be only the gap before an echo, so it does not count towards suspension.
    const auto inputIsSilent = isMultiChannelBlockSilent ({ range.getArrayOfReadPointers(), block.channels.size() }, numSamples);
    tailSamplesLeft = inputIsSilent ? std::max (0, tailSamplesLeft - numSamples) : hosted->getTailLengthSamples();

    // Nor does the silence that the network makes of what it hears: past the limit, the next silent block would be skipped.
    if (tailSamplesLeft > 0 || (! inputIsSilent && silentBlockCount > silenceThresholdBlocks))
        silentBlockCount = 0;

    hosted->process (block);
}
} // namespace vexa
