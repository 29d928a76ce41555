/*
 * Runs the effects of one sound generator and manages their lifetime. allEffects owns them, and
 * three lists of plain pointers sort the same effects by kind, so adding, releasing and moving
 * must keep both views in step. Within a block, voices pass through the voice effects, the block
 * pass then visits the effects of every kind in allEffects order, and the master effects process
 * the whole buffer last. Killing the master effects fades them out and starts a sample countdown,
 * which the master pass runs down before it brings them back.
 */
#include "core/processors/effects/EffectProcessorChain.h"

#include "core/controller/MainController.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/registry/FactoryTypes.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/services/log/DebugLogger.h"

namespace vexa
{
namespace
{
template <typename List, typename Function>
void forEachEnabled (const List& effects, Function&& function)
{
    for (auto* effect : effects)
        if (! effect->isBypassed())
            function (*effect);
}

/** A master effect that is bypassed goes on running until it has faded out. */
template <typename Function>
void forEachAudible (const juce::Array<MasterEffectProcessor*>& effects, Function&& function)
{
    for (auto* effect : effects)
        if (! effect->isSoftBypassed())
            function (*effect);
}

// Without a sibling, or with one of another kind, the cast gives null, indexOf() returns -1, and
// insert() appends. With a sibling at index 1 the effect takes index 1 and the sibling moves to 2.
template <typename Kind>
void insertIfOfKind (juce::Array<Kind*>& list, Processor* effect, Processor* sibling)
{
    if (auto* typed = dynamic_cast<Kind*> (effect))
        list.insert (list.indexOf (dynamic_cast<Kind*> (sibling)), typed);
}

// An effect of another kind casts to null, which is never in the list, so nothing is removed.
template <typename Kind>
void removeIfOfKind (juce::Array<Kind*>& list, Processor* effect)
{
    list.removeFirstMatchingValue (dynamic_cast<Kind*> (effect));
}
} // namespace

EffectProcessorChain::EffectProcessorChain (Processor* parentProcessor, const juce::String& initialId, int numVoices)
    : Processor (parentProcessor->getMainController(), initialId, numVoices), owner (*parentProcessor)
{
    setFactoryType (std::make_unique<EffectProcessorChainFactoryType> (numVoices, parentProcessor));
    setParentProcessor (parentProcessor);
    setEditorState (Visible, false);
}

// Deletes the effects in the destructor's body, while the handler and the lists of pointers to
// them still exist.
EffectProcessorChain::~EffectProcessorChain() { handler.deleteAllSilently(); }

void EffectProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);
    // 120 ms in samples: 5292 at 44100 Hz. A countdown already running keeps the length it started
    // with.
    tailLength = (int) (sampleRate * 0.12);

    for (auto* effect : allEffects)
        effect->prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
void EffectProcessorChain::preRenderCallback (int startSample, int numSamples)
{
    forEachEnabled (voiceEffects, [=] (auto& effect) { effect.preRenderCallback (startSample, numSamples); });
}

void EffectProcessorChain::renderVoice (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    const DebugLogger::ScopedPerformanceCheck timing (&owner, LogLocation::VoiceEffectRendering);
    forEachEnabled (voiceEffects, [&] (auto& effect) { effect.renderVoice (voiceIndex, buffer, startSample, numSamples); });
}

void EffectProcessorChain::renderNextBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (isBypassed())
        return;

    // An owner without voices makes no voice passes, so the voice effects get their pre-render
    // callback here, ahead of renderAllChains().
    if (renderVoiceChainsInPreRender)
        preRenderCallback (startSample, numSamples);

    forEachEnabled (allEffects, [&] (auto& effect) { effect.renderAllChains (buffer, startSample, numSamples); });
}

// The countdown moves in whole buffers. A tail of 5292 samples with buffers of 512 has 172 left
// after ten passes, and the eleventh ends it and resets the effects.
void EffectProcessorChain::renderMasterEffects (juce::AudioSampleBuffer& buffer)
{
    const DebugLogger::ScopedPerformanceCheck timing (&owner, LogLocation::MasterEffectRendering);

    if (! isBypassed())
        forEachAudible (masterEffects, [&] (auto& effect) { effect.renderWholeBuffer (buffer); });

    // Bypassed too: a kill tail begun before the bypass would never end, and keep the chain active and its effects off.
    if (isKillTailRunning() && (tailSamplesRemaining -= buffer.getNumSamples()) <= 0)
        resetMasterEffects();
}

void EffectProcessorChain::handleVexaEvent (const VexaEvent& event)
{
    if (! isBypassed())
        forEachEnabled (allEffects, [&] (auto& effect) { effect.handleVexaEvent (event); });
}

void EffectProcessorChain::startVoice (int voiceIndex, const VexaEvent& event)
{
    if (isBypassed())
        return;

    forEachEnabled (voiceEffects, [&] (auto& effect) { effect.startVoice (voiceIndex, event); });
    forEachEnabled (monoEffects, [&] (auto& effect) { effect.startMonophonicVoice (event); });
    // Master effects are chosen by their soft bypass, so one that is still fading out hears about
    // notes until it falls silent. The same holds for stopping and resetting voices.
    forEachAudible (masterEffects, [] (auto& effect) { effect.startMonophonicVoice(); });
}

void EffectProcessorChain::stopVoice (int voiceIndex)
{
    if (isBypassed())
        return;

    forEachEnabled (voiceEffects, [=] (auto& effect) { effect.stopVoice (voiceIndex); });
    forEachEnabled (monoEffects, [] (auto& effect) { effect.stopMonophonicVoice(); });
    forEachAudible (masterEffects, [] (auto& effect) { effect.stopMonophonicVoice(); });
}

void EffectProcessorChain::resetVoice (int voiceIndex)
{
    if (isBypassed())
        return;

    forEachEnabled (voiceEffects, [=] (auto& effect) { effect.reset (voiceIndex); });
    forEachEnabled (monoEffects, [] (auto& effect) { effect.resetMonophonicVoice(); });
    forEachAudible (masterEffects, [] (auto& effect) { effect.resetMonophonicVoice(); });
}

bool EffectProcessorChain::hasTailingVoiceEffects() const
{
    // hasTail() tells whether an effect can ring on, isTailActive() whether it does so now; both
    // must hold. A bypassed chain reports no tails.
    return ! isBypassed()
           && std::any_of (voiceEffects.begin(), voiceEffects.end(),
                           [] (auto* effect) { return ! effect->isBypassed() && effect->hasTail() && effect->isTailActive(); });
}

//==============================================================================
void EffectProcessorChain::killMasterEffects()
{
    if (isKillTailRunning() || isBypassed())
        return;

    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

    // One enabled effect with a tail is enough to fade all enabled master effects, those without
    // tails included. If there is none, nothing fades and no countdown starts.
    if (std::none_of (masterEffects.begin(), masterEffects.end(),
                      [] (auto* effect) { return ! effect->isBypassed() && effect->hasTail(); }))
        return;

    forEachEnabled (masterEffects, [] (auto& effect) { effect.setSoftBypass (true, true); });
    tailSamplesRemaining = tailLength.load();
}

void EffectProcessorChain::updateSoftBypassState()
{
    for (auto* effect : masterEffects)
        effect->updateSoftBypass();

    // Ends the countdown as well; as long as it is above 0, killMasterEffects() returns at once.
    tailSamplesRemaining = 0;
}

void EffectProcessorChain::resetMasterEffects()
{
    // Held over both steps while on air, so that no block is rendered between the change of the
    // soft bypass and the clearing of what still rings. Effects that are bypassed are cleared too.
    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
    updateSoftBypassState();

    for (auto* effect : masterEffects)
        if (effect->hasTail())
            effect->voicesKilled();
}

//==============================================================================
Processor* EffectProcessorChain::EffectChainHandler::add (std::unique_ptr<Processor> processor, Processor* sibling)
{
    // Anything that is not an EffectProcessor ends here with null, before the chain has been
    // touched.
    auto owned = ProcessorList<EffectProcessor>::cast (std::move (processor));
    auto* effect = owned.get();

    if (effect == nullptr)
        return nullptr;

    for (int i = 0; i < effect->getNumInternalChains(); ++i)
        if (auto* internalChain = dynamic_cast<ModulatorChain*> (effect->getChildProcessor (i)))
            internalChain->setColour (effect->getColour());

    effect->setConstrainerForAllInternalChains (chain.getFactoryType()->getConstrainer());
    // Has to come before prepareToPlay(), in which the effect searches its parents for a send
    // container.
    effect->setParentProcessor (&chain);

    // The flag is handed over just this once, so changing it on the chain later does not reach
    // effects already added.
    if (auto* voiceEffect = dynamic_cast<VoiceEffectProcessor*> (effect))
        voiceEffect->setRenderVoiceChainsInPreRender (chain.renderVoiceChainsInPreRender);

    if (auto* synth = dynamic_cast<ModulatorSynth*> (&chain.owner))
    {
        if (auto* masterEffect = dynamic_cast<MasterEffectProcessor*> (effect))
            masterEffect->setEventBuffer (&synth->getEventBuffer());

        synth->matchChannelCount (*effect);
    }

    // Preparing happens before the tree lock is taken, which keeps the locked part short. If the
    // chain has no sample rate yet, its own prepareToPlay() will prepare the effect later.
    if (chain.getSampleRate() > 0.0)
        effect->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    {
        const ScopedTreeLock lock (chain);
        effect->setIsOnAir (chain.isOnAir());
        insertIfOfKind (chain.voiceEffects, effect, sibling);
        insertIfOfKind (chain.monoEffects, effect, sibling);
        insertIfOfKind (chain.masterEffects, effect, sibling);

        // The block pass keeps the order in which the effects were added, whatever their place in the editor.
        chain.allEffects.insert (std::move (owned), nullptr);
    }

    effect->addedToChain();

    // A preset being built compiles every script once all its modules exist.
    if (effect->hasScript() && ! chain.getMainController()->isBuildingModules())
        effect->recompile();

    // Sent after the lock is released, when the effect is prepared and in its lists, so listeners
    // can already find it through the chain.
    notifyListeners (EventType::ProcessorAdded, effect);
    return effect;
}

// Listeners hear of the removal while the effect is still in the chain. Ownership then passes to
// the caller, so the effect is not destroyed under the tree lock. An effect that is not in this
// chain gives null and no notification.
std::unique_ptr<Processor> EffectProcessorChain::EffectChainHandler::release (Processor* effect)
{
    if (! chain.allEffects.contains (effect))
        return nullptr;

    notifyListeners (EventType::ProcessorDeleted, effect);

    const ScopedTreeLock lock (chain);
    effect->setIsOnAir (false);
    removeIfOfKind (chain.voiceEffects, effect);
    removeIfOfKind (chain.monoEffects, effect);
    removeIfOfKind (chain.masterEffects, effect);
    return chain.allEffects.release (effect);
}

// With two voice, one monophonic and three master effects, index 4 becomes 2 after the voice
// effects and 1 after the monophonic one: the second master effect. An index outside the lists
// gives null. The count comes from allEffects, so each effect must belong to exactly one of the
// three kinds.
Processor* EffectProcessorChain::EffectChainHandler::getProcessor (int index) const
{
    if (index < chain.voiceEffects.size())
        return chain.voiceEffects[index];

    index -= chain.voiceEffects.size();

    if (index < chain.monoEffects.size())
        return chain.monoEffects[index];

    return chain.masterEffects[index - chain.monoEffects.size()];
}

void EffectProcessorChain::EffectChainHandler::moveProcessor (Processor* effect, int delta)
{
    const auto from = chain.masterEffects.indexOf (dynamic_cast<MasterEffectProcessor*> (effect));
    // A move beyond the front stops at the first place: from 1 with delta -3 gives 0. A move
    // beyond the end is refused by the check below, as is an effect that is not a master effect,
    // whose index is -1.
    const auto to = std::max (0, from + delta);

    if (from < 0 || to == from || to >= chain.masterEffects.size())
        return;

    // The two trade places in the list of all too, and the others keep the order that the block pass plays: a swap by the
    // same delta there could trade two monophonic effects, and change the sound for a move of the master effects.
    const ScopedTreeLock lock (chain);
    // Must run before the swap in masterEffects. Afterwards masterEffects[to] would be the moved
    // effect itself, and allEffects would keep its old order.
    chain.allEffects.swap (chain.allEffects.indexOf (effect), chain.allEffects.indexOf (chain.masterEffects[to]));
    chain.masterEffects.swap (from, to);
}
} // namespace vexa
