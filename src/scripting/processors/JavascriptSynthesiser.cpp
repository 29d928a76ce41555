/*
 * Renders the voices of a synthesiser through the active polyphonic network and offers the
 * modulation chains to its nodes. A note passes from preStartVoice(), which marks the voice, to
 * calculateBlock(), which tells the network of the start, renders, and applies gain and voice
 * effects. Other events go to the network through handleVexaEvent(), and resetVoice() takes the
 * voice out of the shared voice table. The attributes of the base come first in one index range,
 * followed by those of the active parameter handler.
 */
#include "scripting/processors/JavascriptSynthesiser.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/effects/EffectProcessorChain.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "modules/synths/NodalisVoiceKiller.h"
#include "nodes/graph/network/DspNetwork.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/processors/ScriptModuleObjects.h"

namespace vexa
{
JavascriptSynthesiser::Voice::Voice (JavascriptSynthesiser& owner) : ModulatorSynthVoice (&owner), synth (owner) {}

void JavascriptSynthesiser::Voice::calculateBlock (int startSample, int numSamples)
{
    // Fetched once, so that the check and the rendering concern the same network.
    auto* network = synth.getActiveNetwork();

    // A voice that no network renders is silent.
    if (network == nullptr)
    {
        voiceBuffer.clear (startSample, numSamples);
        return;
    }

    // The exchange reads and clears the mark in one step, so a start is announced once. Without a
    // network the return above leaves the mark set.
    if (startPending.exchange (false))
    {
        // A network that became active since the voice killer was bound learns of it here, before it can end the voice.
        synth.passVoiceResetter (*network);
        synth.voiceTable.startVoice (*network, getVoiceIndex(), getCurrentEvent());
    }

    // If the network has no root handler, nothing is rendered and the cleared buffer stays silent.
    voiceBuffer.clear();

    // The pointers already include the start: with startSample 64 and 32 samples, the network's
    // samples 0 to 31 land at 64 to 95. Channels past the sixteenth aren't passed on.
    std::array<float*, 16> channels {};
    const auto numChannels = (size_t) std::min (voiceBuffer.getNumChannels(), 16);

    for (size_t i = 0; i < numChannels; ++i)
        channels[i] = voiceBuffer.getWritePointer ((int) i, startSample);

    if (auto* handler = network->getRootPolyHandler())
    {
        const plyx::Types::PolyHandler::VoiceScope scope (*handler, getVoiceIndex());
        network->renderBlock ({ { channels.data(), numChannels }, numSamples, {} });
    }

    applyGainModulation (startSample, numSamples);
    synth.getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}

void JavascriptSynthesiser::Voice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();
    synth.voiceTable.removeVoice (getVoiceIndex());
}

//==============================================================================
JavascriptSynthesiser::JavascriptSynthesiser (MainController* controller, const juce::String& initialId, int numVoices)
    : ScriptModule (controller, initialId, numVoices)
{
    // The order must match the Callback enum: onInit is 0 and onControl is 1.
    addSnippet ("onInit");
    addSnippet ("onControl", "number value");
    createContent (this, getContentPropertiesForDevice());
    addEditorStates ({ "contentShown", "onInitOpen", "onControlOpen" });

    for (const auto* name : { "Extra1", "Extra2" })
        modChains.add ({ this, name, ModChainEntry::Type::Normal, ModulationMode::GainMode });

    finaliseModChains();

    // These are places in modChains, after gain and pitch, and not the child indexes Extra1 and
    // Extra2.
    for (const auto index : { 2, 3 })
    {
        modChains[index].includeMonophonicValues = true;
        modChains[index].autoSimplifyVoiceValues = false;
        modChains[index].getChain()->setColour (juce::Colour (0xff888888));
    }

    for (int i = 0; i < numVoices; ++i)
        addVoice (new Voice (*this));

    addSound (new ModulatorSynthSound());
}

JavascriptSynthesiser::~JavascriptSynthesiser()
{
    voiceTable.clear();
    cleanupBeforeDeletion();
    releaseContent();
}

void JavascriptSynthesiser::registerApiClasses (VexaJavascriptEngine& engine)
{
    ScriptModuleObjects objects;
    objects.registerApiClasses (engine, *this, *this, ScriptModuleObjects::effectOrSynthesiser());
}

// If no killer is found, an earlier binding stays as it is.
void JavascriptSynthesiser::bindVoiceKiller()
{
    // The first killer anywhere below the gain chain, in the order of the tree.
    if (auto* killer = ProcessorHelpers::getFirstProcessorWithType<NodalisVoiceKiller> (&getGainChain()))
        setVoiceResetter (killer);
}

void JavascriptSynthesiser::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate == -1.0)
        return;


    // The exchange stores the new size and yields the old one, so 512 after 0 is announced and a
    // second 512 isn't.
    if (std::exchange (announcedBlockSize, samplesPerBlock) != samplesPerBlock)
        sendHostBlockLengthChange (samplesPerBlock);

    auto* network = getActiveNetwork();

    if (network == nullptr)
        return;

    bindVoiceKiller();
    network->prepareToPlay (sampleRate, samplesPerBlock);
    network->setNumChannels (getMatrix().getNumSourceChannels());
}

void JavascriptSynthesiser::preStartVoice (int voiceIndex, const VexaEvent& noteOn)
{
    ModulatorSynth::preStartVoice (voiceIndex, noteOn);

    if (getActiveNetwork() == nullptr)
        return;

    if (auto* voice = dynamic_cast<Voice*> (getVoice (voiceIndex)))
        voice->startPending = true;

    // Serves as the place for sample index -1. With a largest block of 512, a timestamp of 600
    // becomes 511; the inner maximum keeps the upper bound at 0 while the block size is still 0.
    currentVoiceStartSample = std::clamp (noteOn.getTimestamp(), 0, std::max (0, getLargestBlockSize() - 1));
}

void JavascriptSynthesiser::handleVexaEvent (const VexaEvent& event)
{
    ModulatorSynth::handleVexaEvent (event);

    // Note-ons are left out, since a voice hands its own event to the network when it first
    // renders.
    if (auto* network = getActiveNetwork(); network != nullptr && ! event.isNoteOn())
        voiceTable.handleVexaEvent (*network, event);
}

float JavascriptSynthesiser::getModValueForChain (int chainIndex, int sampleIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (chainIndex, modChains.size()))
        return 0.0f;

    // The nodes may ask for any place: it is held within the block that the voice values were rendered for.
    const auto sample = sampleIndex == -1 ? currentVoiceStartSample.load() : sampleIndex;
    return modChains[chainIndex].getValueAt (std::clamp (sample, 0, std::max (0, getLargestBlockSize() - 1)));
}

//==============================================================================
float JavascriptSynthesiser::getAttribute (int index) const
{
    // Base parameters keep their index and the handler counts from 0 again: with four of them,
    // index 5 is the handler's 1.
    return index < numModulatorSynthParameters ? ModulatorSynth::getAttribute (index)
                                               : getActiveParameterHandler().getParameter (index - numModulatorSynthParameters);
}

void JavascriptSynthesiser::setInternalAttribute (int index, float value)
{
    if (index < numModulatorSynthParameters)
        ModulatorSynth::setInternalAttribute (index, value);
    else
        getActiveParameterHandler().setParameter (index - numModulatorSynthParameters, value);
}

float JavascriptSynthesiser::getDefaultValue (int index) const
{
    return index < numModulatorSynthParameters ? ModulatorSynth::getDefaultValue (index) : 0.0f;
}

juce::Identifier JavascriptSynthesiser::getIdentifierForParameterIndex (int index) const
{
    return index < numModulatorSynthParameters ? parameterIds[index]
                                               : getActiveParameterHandler().getParameterId (index - numModulatorSynthParameters);
}

void JavascriptSynthesiser::restoreFromValueTree (const juce::ValueTree& state)
{
    // The base goes first because bindVoiceKiller() searches the gain chain that it restores.
    ModulatorSynth::restoreFromValueTree (state);
    bindVoiceKiller();
    restoreScriptAndContent (state);
}
} // namespace vexa
