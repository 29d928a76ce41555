/*
 * Sends each voice of a synth through a polyphonic network, while the script supplies the
 * interface. startVoice enters a voice in the voice table, renderVoice selects it in the network
 * and processes its stretch of the buffer, and reset or onVoiceReset takes it out. The table also
 * decides whether a voice still has a tail. Without a network the audio passes unchanged.
 */
#include "scripting/processors/JavascriptPolyphonicEffect.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/ScriptModuleObjects.h"

namespace vexa
{
JavascriptPolyphonicEffect::JavascriptPolyphonicEffect (MainController* controller, const juce::String& initialId, int numVoices)
    : ScriptModule (controller, initialId, numVoices)
{
    addSnippet ("onInit");
    addSnippet ("onControl");
    createContent (this, getContentPropertiesForDevice());
    finaliseModChains();
    addEditorStates ({ "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" });
}

JavascriptPolyphonicEffect::~JavascriptPolyphonicEffect()
{
    cleanupBeforeDeletion();
    releaseContent();
    voices.clear();
}

void JavascriptPolyphonicEffect::registerApiClasses (VexaJavascriptEngine& engine)
{
    ScriptModuleObjects objects;
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::effectOrSynthesiser());
}

void JavascriptPolyphonicEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // At a rate of -1.0 the network keeps its previous setup; only the base class has seen the
    // call.
    if (sampleRate == -1.0)
        return;

    if (auto* network = getActiveNetwork())
    {
        setVoiceResetter (this);

        // The parent synth's routing gives the channel count, which is set before the network is
        // prepared. With no synth above, the count stays as it is.
        if (auto* synth = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessorInTree (this, true)))
            network->setNumChannels (synth->getMatrix().getNumSourceChannels());

        network->prepareToPlay (sampleRate, samplesPerBlock);
    }
}

bool JavascriptPolyphonicEffect::hasTail() const
{
    const auto* network = getActiveNetwork();
    return network != nullptr && network->hasTail();
}

bool JavascriptPolyphonicEffect::isSuspendedOnSilence() const
{
    // Without a network this is true: nothing is processed that could turn silence into sound.
    const auto* network = getActiveNetwork();
    return network == nullptr || network->isSuspendedOnSilence();
}

//==============================================================================
void JavascriptPolyphonicEffect::startVoice (int voiceIndex, const VexaEvent& noteOn)
{
    VoiceEffectProcessor::startVoice (voiceIndex, noteOn);

    if (auto* network = getActiveNetwork())
        voices.startVoice (*network, voiceIndex, noteOn);
}

void JavascriptPolyphonicEffect::reset (int voiceIndex)
{
    VoiceEffectProcessor::reset (voiceIndex);
    // Removed whether or not a network is active now, as it may have been switched off since the
    // voice began.
    voices.removeVoice (voiceIndex);
}

void JavascriptPolyphonicEffect::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
        voices.clear();
    else
        voices.removeVoice (voiceIndex);
}

void JavascriptPolyphonicEffect::handleVexaEvent (const VexaEvent& event)
{
    // Note-ons reach the network through startVoice, together with their voice index; passing them
    // on here would deliver them twice.
    if (auto* network = getActiveNetwork(); network != nullptr && ! event.isNoteOn())
        voices.handleVexaEvent (*network, event);
}

void JavascriptPolyphonicEffect::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    auto* network = getActiveNetwork();

    if (network == nullptr)
        return;

    std::array<float*, 16> pointers {};
    const auto numChannels = (size_t) std::min (buffer.getNumChannels(), 16);

    // The pointers are moved on to the start sample, so the network sees the stretch as if it
    // began at 0: start 128 with 64 samples covers samples 128 to 191.
    for (size_t i = 0; i < numChannels; ++i)
        pointers[i] = buffer.getWritePointer ((int) i, startSample);

    const auto channels = std::span<float* const> (pointers.data(), numChannels);
    const auto readable = std::span<const float* const> (pointers.data(), numChannels);

    if (isVoiceSuspended (voiceIndex, readable, numSamples))
        return;

    // renderBlock tries the network's lock and skips a network with errors: a voice then passes unchanged that block.
    // It renders a frozen network's compiled code, which is what its attributes reach.
    if (auto* handler = network->getRootPolyHandler())
    {
        // While the scope lives, the handler names this voice, so polyphonic nodes use its state
        // and not another's. The event list is empty because events arrive through the voice
        // table.
        const plyx::Types::PolyHandler::VoiceScope scope (*handler, voiceIndex);
        network->renderBlock ({ { const_cast<float**> (channels.data()), numChannels }, numSamples, {} });
    }

    checkVoiceTail (voiceIndex, readable, numSamples);
    // Read after rendering, as the network may end the voice during this very block; the voice
    // then stops counting as active at once.
    tailActive = voices.contains (voiceIndex);
}

} // namespace vexa
