/*
 * Plays a list of child generators as one generator. A block's events go through the container's
 * own MIDI chain, the children add their audio to one shared buffer, and the effect chain then
 * works on the sum. The root does so on the caller's buffer, while a nested container uses its
 * internal buffer and adds the result to its parent's. Children enter through the handler's add()
 * and leave through release(), both of which change the list under the tree lock.
 */
#include "core/processors/synths/ModulatorSynthChain.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MPEData.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/registry/Constrainers.h"
#include "core/processors/registry/FactoryTypes.h"
#include "core/services/log/DebugLogger.h"

namespace vexa
{
ModulatorSynthChain::ModulatorSynthChain (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices), MacroControlBroadcaster (static_cast<Processor&> (*this))
{
    finaliseModChains();
    setFactoryType (std::make_unique<ModulatorSynthChainFactoryType> (numVoices, this));
    // Replaces the 0.25 that a generator starts with, so that a nested container hands on its
    // children's sum at unity.
    setGain (1.0f);

    addEditorStates ({ "InterfaceShown" });
    setEditorState (BodyShown, false);

    getPitchChain().setBypassed (true);
    disableChain (PitchModulation, true);

    const auto constrainer = std::make_shared<NoMidiInputConstrainer>();
    getGainChain().getFactoryType()->setConstrainer (constrainer);
    getEffectChain().getFactoryType()->setConstrainer (constrainer);
    getEffectChain().setRenderVoiceChainsInPreRender (true);
}

ModulatorSynthChain::~ModulatorSynthChain()
{
    // The modules go while this is still whole, since they may look at the tree and the macros on their way out.
    handler.deleteAllSilently();

    // The cast is not checked, so the four internal children must be Chains.
    for (const auto index : { MidiChain, EffectChain, GainModulation, PitchModulation })
        dynamic_cast<Chain*> (getChildProcessor (index))->getHandler()->clear();
}

Processor* ModulatorSynthChain::getChildProcessor (int index) const
{
    // With four internal chains, index 3 is the effect chain, 4 is synths[0] and 5 is synths[1].
    return index < numInternalChains ? ModulatorSynth::getChildProcessor (index) : synths[index - numInternalChains];
}

void ModulatorSynthChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* synth : synths)
        synth->prepareToPlay (sampleRate, samplesPerBlock);
}

void ModulatorSynthChain::renderBlockWithModulators (juce::AudioSampleBuffer& buffer, const VexaEventBuffer& events)
{
    // Leaves the buffer as it came, so at the root the input passes through without children or
    // effects.
    if (isSoftBypassed())
        return;

    const DebugLogger::ScopedPerformanceCheck timing (this, LogLocation::SynthChainRendering);
    const auto numSamples = buffer.getNumSamples();

    // The root works on the host's audio in place. A nested container plays into a buffer of its own, which joins its
    // parent's through its routing and gain as any generator's does.
    if (isMainSynthChain())
    {
        renderInPlace (buffer, events);
    }
    else if (numSamples <= internalBuffer.getNumSamples())
    {
        // A block longer than the internal buffer adds nothing to the parent's. The children add
        // to what they find, so the buffer has to start silent, or the last block would sound
        // again.
        clearInternalBuffers();
        // Refers to the internal buffer's memory, at this block's length. renderInPlace() takes
        // its sample count from the buffer it gets: with 512 samples allocated and 128 asked for,
        // 128 are processed.
        juce::AudioSampleBuffer own (internalBuffer.getArrayOfWritePointers(), internalBuffer.getNumChannels(), numSamples);
        renderInPlace (own, events);
        addToOutput (own, buffer);
    }

    if (ownVoiceHandler != nullptr)
        ownVoiceHandler->cleanupAfterProcessing();
}

void ModulatorSynthChain::renderInPlace (juce::AudioSampleBuffer& buffer, const VexaEventBuffer& events)
{
    const auto numSamples = buffer.getNumSamples();
    auto& effects = getEffectChain();

    // The children play this block's events as the container's MIDI processors leave them, so those run first; without
    // children they run after the effects' pass, as they always did.
    if (synths.size() == 0 || ! rendersChildren)
    {
        effects.renderNextBlock (buffer, 0, numSamples);
        effects.renderMasterEffects (buffer);
        // Needed without children as well: it fills eventBuffer, which the loop at the end reads.
        // Without it the effects would get an earlier block's events again.
        preprocessEventBuffer (filterChannels (events), numSamples);
    }
    else
    {
        preprocessEventBuffer (filterChannels (events), numSamples);

        // The container plays its children, which its plain form leaves out: a sound generator in the tree would be silent.
        // Each child adds itself, through its routing and gain, to what the buffer holds: the input and earlier children.
        for (auto* synth : synths)
            synth->renderBlockWithModulators (buffer, eventBuffer);

        effects.renderNextBlock (buffer, 0, numSamples);
        effects.renderMasterEffects (buffer);
    }

    // Reads eventBuffer and not the incoming events, so the effects see what the MIDI processors
    // made of them. This block's audio is done by now, so a controller change is heard from the
    // next block on.
    for (VexaEventBuffer::Iterator it (eventBuffer); auto* event = it.getNextEventPointer (true);)
        effects.handleVexaEvent (*event);
}

const VexaEventBuffer& ModulatorSynthChain::filterChannels (const VexaEventBuffer& events) noexcept
{
    if (! isMainSynthChain() || channelFilter.areAllChannelsEnabled())
        return events;

    filteredEvents.copyFrom (events);

    // Events count channels from 1 and the filter from 0, so channel 10 asks for 9. A filtered
    // event stays in the copy, marked as ignored, and the caller's buffer is not touched.
    for (auto& event : filteredEvents)
        if (! channelFilter.isChannelEnabled (event.getChannel() - 1))
            event.ignoreEvent (true);

    return filteredEvents;
}

//==============================================================================
int ModulatorSynthChain::getNumActiveVoices() const
{
    return std::accumulate (synths.begin(), synths.end(), 0, [] (int sum, auto* synth) { return sum + synth->getNumActiveVoices(); });
}

bool ModulatorSynthChain::isActive() const
{
    const auto isChildActive = [] (auto* synth) { return synth->isActive(); };
    // A fading effect tail keeps the container active after the last child has gone quiet, while a
    // soft bypass makes it inactive whatever its children report.
    return ! isSoftBypassed() && (std::any_of (synths.begin(), synths.end(), isChildActive) || getEffectChain().isKillTailRunning());
}

void ModulatorSynthChain::killAllVoices()
{
    for (auto* synth : synths)
        synth->killAllVoices();

    getEffectChain().killMasterEffects();
}

void ModulatorSynthChain::resetAllVoices()
{
    for (auto* synth : synths)
        synth->resetAllVoices();

    getEffectChain().resetMasterEffects();
}

void ModulatorSynthChain::numSourceChannelsChanged()
{
    const auto numChannels = getMatrix().getNumSourceChannels();

    if (isMainSynthChain())
        getMainController()->resizeMultiChannelBuffer (numChannels);

    // The children play into this container's source channels, so their destinations follow, as
    // add() does for a new child. Going from 2 to 4 channels lets a child route to channels 0 to
    // 3.
    for (auto* synth : synths)
        synth->getMatrix().setNumDestinationChannels (numChannels);

    ModulatorSynth::numSourceChannelsChanged();
}

void ModulatorSynthChain::setUseUniformVoiceHandler (bool shouldUse, UniformVoiceHandler* voiceHandler)
{
    auto replacement = shouldUse && voiceHandler == nullptr ? std::make_unique<UniformVoiceHandler>() : nullptr;
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    if (voiceHandler == nullptr)
    {
        // Installs the handler that was allocated before the lock, or null when its use ends. The
        // old one moves to replacement, which was declared before the lock and so is deleted after
        // its release.
        ownVoiceHandler.swap (replacement);
        voiceHandler = ownVoiceHandler.get();
        getMainController()->setChanged();
    }

    ModulatorSynth::setUseUniformVoiceHandler (shouldUse, voiceHandler);

    // A nested container that receives a handler here makes none of its own; one that receives
    // null drops the one it had.
    for (auto* synth : synths)
        synth->setUseUniformVoiceHandler (shouldUse, voiceHandler);
}

void ModulatorSynthChain::reset()
{
    getMidiProcessorChain().getHandler()->clearAsync();
    getGainChain().getHandler()->clearAsync();
    getEffectChain().getHandler()->clearAsync();
    handler.clearAsync();

    getMatrix().resetToDefault();
    getMatrix().setNumSourceChannels (2);
    setIconColour (juce::Colour (defaultIconColour));
    setUseUniformVoiceHandler (false);

    for (int i = 0; i < numInternalChains; ++i)
        getChildProcessor (i)->setEditorState (Visible, false);

    clearAllMacroControls();

    for (int i = 0; i < getNumAttributes(); ++i)
        setAttribute (i, getDefaultValue (i), juce::sendNotificationAsync);
}

//==============================================================================
juce::ValueTree ModulatorSynthChain::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    // These belong to the preset as a whole, so a nested container is saved without them.
    if (isMainSynthChain())
    {
        const auto& automation = getMainController()->getMidiAutomationHandler();

        tree.setProperty ("packageName", packageName, nullptr);
        saveMacrosToValueTree (tree);
        tree.appendChild (automation.exportAsValueTree(), nullptr);
        tree.appendChild (automation.getMPEData().exportAsValueTree(), nullptr);
    }

    return tree;
}

void ModulatorSynthChain::restoreFromValueTree (const juce::ValueTree& tree)
{
    packageName = tree["packageName"].toString();
    ModulatorSynth::restoreFromValueTree (tree);

    auto& automation = getMainController()->getMidiAutomationHandler();

    // Whoever loads a whole preset restores the automation later, once the scripts have made their controls.
    if (const auto state = tree.getChildWithName ("MidiAutomation"); state.isValid() && ! getMainController()->isBuildingModules())
        automation.restoreFromValueTree (state);

    if (const auto state = tree.getChildWithName ("MPEData"); state.isValid())
        automation.getMPEData().restoreFromValueTree (state);
    else
        automation.getMPEData().reset();
}

//==============================================================================
Processor* ModulatorSynthChain::ModulatorSynthChainHandler::add (std::unique_ptr<Processor> processor, Processor* sibling)
{
    auto owned = ProcessorList<ModulatorSynth>::cast (std::move (processor));
    auto* synth = owned.get();

    if (synth == nullptr)
        return nullptr;

    // Routing, parent and buffers are set up while the synth is still outside the list and the
    // container cannot render it, which keeps the locked part below short.
    synth->getMatrix().setNumDestinationChannels (chain.getMatrix().getNumSourceChannels());
    synth->getMatrix().setTargetProcessor (&chain);
    synth->setParentProcessor (&chain);

    // Zero means that the container has not been prepared; its own prepareToPlay() will reach the
    // child later.
    if (chain.getLargestBlockSize() > 0)
        synth->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    {
        const ScopedTreeLock lock (chain);
        synth->setIsOnAir (chain.isOnAir());
        chain.synths.insert (std::move (owned), sibling);
    }

    // The list owns the synth now, so the raw pointer stays good. Listeners run after the lock is
    // released and find the child in place.
    synth->addedToChain();
    notifyListeners (EventType::ProcessorAdded, synth);
    return synth;
}

std::unique_ptr<Processor> ModulatorSynthChain::ModulatorSynthChainHandler::release (Processor* synth)
{
    if (! chain.synths.contains (synth))
        return nullptr;

    notifyListeners (EventType::ProcessorDeleted, synth);

    const ScopedTreeLock lock (chain);
    synth->setIsOnAir (false);
    // Ownership goes to the caller and the lock ends with this method, so a caller that drops the
    // result destroys the synth outside the lock.
    return chain.synths.release (synth);
}
} // namespace vexa
