/*
 * Hosts one compiled network for all voices and processes each voice in place, on the channels
 * that the routing matrix selects. The voice table links the two sides: startVoice() and the event
 * handler feed it together with the network's poly handler, and reset() or the network's own call
 * to onVoiceReset() removes entries. applyEffect() then reports a tail for as long as the voice is
 * in the table.
 */
#include "modules/hardcoded/HardcodedPolyphonicFX.h"

namespace vexa
{
// Passing itself as the voice resetter is what makes the base class create networks in their
// polyphonic form.
HardcodedPolyphonicFX::HardcodedPolyphonicFX (MainController* controller, const juce::String& initialId, int numVoices)
    : HardcodedModule (this, controller, initialId, numVoices)
{
    finaliseModChains();
    getMatrix().setTargetProcessor (this);
    getMatrix().resetToDefault();
}

void HardcodedPolyphonicFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Caps the block size that the module is prepared with: 4096 becomes 1024, while 512 stays
    // 512.
    HardcodedModule::prepareToPlay (sampleRate, std::min (samplesPerBlock, maxBlockSize));
}

juce::ValueTree HardcodedPolyphonicFX::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    // The routing must be in the tree before the network's data is added, because
    // writeHardcodedData() returns the finished state. For a missing network that is the restored
    // tree instead of this one.
    tree.appendChild (getMatrix().exportAsValueTree(), nullptr);
    return writeHardcodedData (tree);
}

void HardcodedPolyphonicFX::restoreFromValueTree (const juce::ValueTree& tree)
{
    // A state without a routing child leaves the current connections as they are.
    if (const auto routing = tree.getChildWithName ("RoutingMatrix"); routing.isValid())
        getMatrix().restoreFromValueTree (routing);

    HardcodedModule::restoreFromValueTree (tree);
}

bool HardcodedPolyphonicFX::hasTail() const
{
    const NetworkAccess hosted (*this);
    return hosted && hosted->getTraits().hasTail;
}

bool HardcodedPolyphonicFX::isSuspendedOnSilence() const
{
    const NetworkAccess hosted (*this);
    return ! hosted || hosted->getTraits().isSuspendedOnSilence;
}

void HardcodedPolyphonicFX::startVoice (int voiceIndex, const VexaEvent& noteOn)
{
    VoiceEffectProcessor::startVoice (voiceIndex, noteOn);

    if (const NetworkAccess hosted (*this); hosted)
        voices.startVoice (*hosted, hosted->getPolyHandler(), voiceIndex, noteOn);
}

void HardcodedPolyphonicFX::reset (int voiceIndex)
{
    VoiceEffectProcessor::reset (voiceIndex);
    voices.removeVoice (voiceIndex);
}

void HardcodedPolyphonicFX::handleVexaEvent (const VexaEvent& event)
{
    if (const NetworkAccess hosted (*this); hosted)
        voices.handleVexaEvent (*hosted, hosted->getPolyHandler(), event);
}

void HardcodedPolyphonicFX::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    applyEffect (voiceIndex, buffer, startSample, numSamples);
}

void HardcodedPolyphonicFX::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // Held until the end of the method, so the network can't be exchanged between the check and
    // the processing.
    const NetworkAccess hosted (*this);
    const RoutedChannels routed (getMatrix(), buffer, startSample);
    const auto channels = routed.get();
    const auto isRunning = hosted && hosted->canProcess ((int) channels.size());

    if (isRunning && ! isVoiceSuspended (voiceIndex, channels, numSamples))
    {
        // Tells the network which voice's state to use, and must therefore outlive the call to
        // process().
        const plyx::Types::PolyHandler::VoiceScope scope (hosted->getPolyHandler(), voiceIndex);
        hosted->process ({ channels, numSamples });
        checkVoiceTail (voiceIndex, channels, numSamples);
    }

    getMatrix().setGainValuesFromBuffers (buffer, buffer, false);
    // Once onVoiceReset() has removed the voice, this turns false and the tail no longer holds the
    // voice.
    tailActive = isRunning && voices.contains (voiceIndex);
}

void HardcodedPolyphonicFX::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
        voices.clear();
    else
        voices.removeVoice (voiceIndex);
}
} // namespace vexa
