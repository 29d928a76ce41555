/*
 * Plays several child synths as one, with unison copies and optional FM between two of them. For a
 * note, the enabled children first collect their sounds, and the counts are kept so that the voice
 * limit can then free enough voices in each child. Group voices own the child voices they play, so
 * children are freed by killing group voices. The handler adds and removes children under the tree
 * lock, and each such change also has the FM state worked out again on the sample loading thread,
 * since FM refers to children by index.
 */
#include "modules/synths/ModulatorSynthGroup.h"

#include "base/async/SafeAsyncCall.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/processors/ProcessorDocumentation.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/effects/VoiceEffectProcessor.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/registry/Constrainers.h"
#include "core/processors/registry/FactoryTypes.h"
#include "core/services/PresetHandler.h"
#include "dsp/Signal.h"
#include "modules/synths/ModulatorSynthGroupVoice.h"

namespace vexa
{
// The two extra chains have to be added before finaliseModChains(), and can be looked up for their
// colours only after it. The group's single sound goes into the start list once, here, because
// collectSoundsToBeStarted() collects only the children's sounds.
ModulatorSynthGroup::ModulatorSynthGroup (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    modChains.add ({ this, "Detune Mod" });
    modChains.add ({ this, "Spread Mod" });
    addParameterIds ({ "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount", "UnisonoDetune", "UnisonoSpread", "ForceMono",
                       "KillSecondVoices" });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new GroupVoice (this));

    auto* sound = new ModulatorSynthSound();
    addSound (sound);
    soundsToBeStarted.insertIfAbsent (sound);
    finaliseModChains();

    for (const auto& [chain, colour] : { std::pair (DetuneModulation, 0xff880022), std::pair (SpreadModulation, 0xff22aa88) })
        dynamic_cast<ModulatorChain&> (*getChildProcessor (chain)).setColour (juce::Colour (colour));

    setFactoryType (std::make_unique<ModulatorSynthChainFactoryType> (numVoices, this));
    getFactoryType()->setConstrainer (std::make_shared<SynthGroupConstrainer>());

    setGain (1.0f);
}

// Deletes the children in the destructor's body, while the group's own members still exist.
ModulatorSynthGroup::~ModulatorSynthGroup() { handler.deleteAllSilently(); }

Processor* ModulatorSynthGroup::getChildProcessor (int index) const
{
    // The children are numbered after the internal chains: with 6 chains, index 7 is the second
    // child. Code that stores such an index depends on the number of chains.
    const auto numInternal = getNumInternalChains();
    return index < numInternal ? ModulatorSynth::getChildProcessor (index) : children[index - numInternal];
}

void ModulatorSynthGroup::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate of -1 leaves the group and its children as they were.
    if (sampleRate == -1.0)
        return;

    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* child : children)
        child->prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
float ModulatorSynthGroup::getAttribute (int index) const
{
    switch (index)
    {
        case EnableFM: return fmEnabled ? 1.0f : 0.0f;
        case CarrierIndex: return (float) carrierIndex;
        case ModulatorIndex: return (float) modulatorIndex;
        case UnisonoVoiceAmount: return (float) unisonVoiceAmount;
        case UnisonoDetune: return (float) unisonDetune;
        case UnisonoSpread: return unisonSpread;
        case ForceMono: return forceMono ? 1.0f : 0.0f;
        case KillSecondVoices: return killSecondVoices ? 1.0f : 0.0f;
        default: return ModulatorSynth::getAttribute (index);
    }
}

float ModulatorSynthGroup::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain: return 1.0f;
        case VoiceLimit: return 64.0f;
        // An index of -1 refers to no child, so FM can't become active until both indexes are set.
        case CarrierIndex:
        case ModulatorIndex: return -1.0f;
        case UnisonoVoiceAmount:
        case UnisonoSpread: return 1.0f;
        case EnableFM:
        case UnisonoDetune:
        case ForceMono:
        case KillSecondVoices: return 0.0f;
        default: return ModulatorSynth::getDefaultValue (index);
    }
}

void ModulatorSynthGroup::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case EnableFM:
            // The state is worked out again only if the switch really changed, which spares a
            // deferred job for each repeated value.
            if (fmEnabled.exchange (value > 0.5f) != (value > 0.5f))
                checkFmState();

            return;
        case CarrierIndex:
            if (carrierIndex.exchange (attributeToInt (value)) != attributeToInt (value))
                checkFmState();

            return;
        case ModulatorIndex:
            if (modulatorIndex.exchange (attributeToInt (value)) != attributeToInt (value))
                checkFmState();

            return;
        case UnisonoVoiceAmount:
        {
            // A slot of each voice serves one copy, so there can be no more copies than slots.
            const auto amount = std::clamp (attributeToInt (value), 1, maxUnisonVoices);
            // One amount drives three things: the number of copies, the bypass of the two unison
            // chains, which have nothing to act on with a single copy, and the voice limit. The
            // limit is divided because each copy takes a voice: if maxNumVoices were 256, 3 copies
            // would leave 85 notes, or 255 voices.
            unisonVoiceAmount = amount;

            for (auto chain : { DetuneModulation, SpreadModulation })
                getChildProcessor (chain)->setBypassed (amount == 1, juce::dontSendNotification);

            return setVoiceLimit (maxNumVoices / amount);
        }
        // An infinite detune or spread would make the copies' pitch or pan not a number.
        case UnisonoDetune:
            // A value that is not finite is dropped and the last good one stays.
            if (std::isfinite (value))
                unisonDetune = value;

            return;
        case UnisonoSpread:
            if (std::isfinite (value))
                unisonSpread = value;

            return;
        case ForceMono: forceMono = value > 0.5f; return;
        case KillSecondVoices: killSecondVoices = value > 0.5f; return;
        default: return ModulatorSynth::setInternalAttribute (index, value);
    }
}

juce::ValueTree ModulatorSynthGroup::exportAsValueTree() const
{
    auto tree = ModulatorSynth::exportAsValueTree();

    for (auto index : { EnableFM, CarrierIndex, ModulatorIndex, UnisonoVoiceAmount, UnisonoDetune, UnisonoSpread, KillSecondVoices })
        saveAttribute (tree, index);

    return tree;
}

void ModulatorSynthGroup::restoreFromValueTree (const juce::ValueTree& tree)
{
    // The base class restores its own values first, the voice limit among them, so that the unison
    // amount below has the last word. A missing amount arrives as 0 and is clamped to 1.
    ModulatorSynth::restoreFromValueTree (tree);

    // Missing keys restore as 0, and the unison amount sets the voice limit whatever the stored one was.
    for (auto index : { EnableFM, CarrierIndex, ModulatorIndex, UnisonoVoiceAmount, UnisonoDetune, UnisonoSpread, KillSecondVoices })
        loadAttribute (tree, index);
}

std::unique_ptr<ProcessorDocumentation> ModulatorSynthGroup::createDocumentation() const
{
    auto help = ModulatorSynth::createDocumentation();
    help->name = "Synthesiser Group";
    help->parameters.push_back ({ EnableFM, "EnableFM", "Enable FM", "Enables FM synthesis for this group." });
    help->parameters.push_back ({ CarrierIndex, "CarrierIndex", "Carrier Index", "the index for the FM carrier." });
    help->parameters.push_back ({ ModulatorIndex, "ModulatorIndex", "Modulator Index", "the index for the FM Modulator" });
    help->parameters.push_back ({ UnisonoVoiceAmount, "UnisonoVoiceAmount", "Unisono Voices", "the number of unisono voices" });
    help->parameters.push_back ({ UnisonoDetune, "UnisonoDetune", "Unisono Detune", "The detune amount for the unisono voices" });
    help->parameters.push_back ({ UnisonoSpread, "UnisonoSpread", "Unisono Spread", "the spread amount for the unisono voices" });
    help->parameters.push_back ({ ForceMono, "ForceMono", "Force Mono", "if enabled, the voices will be rendered as mono voice" });
    help->parameters.push_back ({ KillSecondVoices, "KillSecondVoices", "Kill second voices", "kills the second voices" });
    help->chains.push_back ({ DetuneModulation, "DetuneModulation", "Detune Mod", "Modulates the unisono detune amount." });
    help->chains.push_back ({ SpreadModulation, "SpreadModulation", "Spread mod", "Modulates the unisono stereo spread amount." });
    return help;
}

//==============================================================================
void ModulatorSynthGroup::checkFmState()
{
    // Captures nothing and gets the group as its argument, so it works on the values of the moment
    // it runs, not on those of the call. Several changes in a row therefore end in the state of
    // the last one.
    const auto evaluate = [] (Processor* processor)
    {
        auto* const groupPointer = dynamic_cast<ModulatorSynthGroup*> (processor);

        if (groupPointer == nullptr)
            return SafeFunctionCall::Status::OK;

        auto& group = *groupPointer;
        // The flags change under the audio lock, so rendering that holds it doesn't see one flag
        // new and the other old.
        const LockHelpers::ScopedTypeLock audioLock (group.getMainController(), LockHelpers::Type::AudioLock, group.isOnAir());
        // Each index is read once, so that the tests below all speak of the same two children even
        // if an attribute changes meanwhile.
        const int carrier = group.carrierIndex, modulator = group.modulatorIndex;
        // With two children, carrier 0 and modulator 1 pass. Modulator 2 fails because there is no
        // such child, and modulator 0 because a child can't modulate itself.
        group.fmIsCorrectlySetup = group.fmEnabled && group.getChild (carrier) != nullptr && group.getChild (modulator) != nullptr
                                   && carrier != modulator;

        // Here rather than on the caller's thread, which may be the audio thread: a type is an identifier made from text.
        group.carrierIsSampler =
            group.getChild (carrier) != nullptr && group.getChild (carrier)->getType() == juce::Identifier ("StreamingSampler");
        return SafeFunctionCall::Status::OK;
    };

    getMainController()->getKillStateHandler().deferToThread (this, evaluate, TargetThread::SampleLoadingThread);
    sendOtherChangeMessage (childrenChangedSlot);
}

// The cast is unchecked and relies on the constructor adding nothing but GroupVoice objects. A
// voice of another type must not be added to the group.
void ModulatorSynthGroup::forEachGroupVoice (const std::function<void (GroupVoice&)>& function) const
{
    for (int i = 0; i < voices.size(); ++i)
        function (*static_cast<GroupVoice*> (voices[i]));
}

void ModulatorSynthGroup::removeNonPolyphonicEffects (ModulatorSynth& child)
{
    auto& effects = child.getEffectChain();
    auto removedAny = false;

    // Runs backwards, because removing an effect moves the later ones down and a forward loop
    // would skip the next one.
    for (int i = effects.getHandler()->getNumProcessors(); --i >= 0;)
    {
        if (auto* effect = effects.getHandler()->getProcessor (i); dynamic_cast<VoiceEffectProcessor*> (effect) == nullptr)
        {
            effects.getHandler()->remove (effect);
            removedAny = true;
        }
    }

    // One message for the whole child, however many effects went.
    if (removedAny)
        PresetHandler::showMessageWindow (*getMainController(), "Removed non-polyphonic FX",
                                          "A child of a synth group can only render polyphonic effects");
}

// Handles a sampler whose voice number differs from the group's: with 128 voices in a group of 64,
// a yes sets it to 64 and a no removes it. The constant follows the order of the sampler's
// parameters and must change with it.
void ModulatorSynthGroup::askForTheVoiceAmountOf (ModulatorSynth& sampler)
{
    // The sampler's attribute "VoiceAmount".
    constexpr int voiceAmount = numModulatorSynthParameters + 2;

    // Asked again at each stage, since by then the sampler may be deleted, moved out of the group
    // or already resized. It also proves the pointer non-null for the calls that follow it.
    const auto differs = [] (ModulatorSynthGroup& group, Processor* child)
    {
        return child != nullptr && group.children.contains (dynamic_cast<ModulatorSynth*> (child))
               && (int) child->getAttribute (voiceAmount) != group.getNumVoices();
    };

    // Asked once the add is through, which can't wait for an answer: a restore that follows gives the sampler the group's
    // voices anyway, and a sampler refused is taken out again.
    const juce::WeakReference<Processor> added (&sampler);

    SafeAsyncCall::callAsync (*this,
                              [added, differs] (ModulatorSynthGroup& group)
                              {
                                  if (! differs (group, added.get()))
                                      return;

                                  // The window can outlive the group, so its answer holds only
                                  // weak references to both.
                                  const juce::WeakReference<Processor> self (&group);

                                  PresetHandler::showYesNoWindow (*group.getMainController(), "Different Voice Amount detected",
                                                                  "StreamingSamplers that are added to a SynthGroup must have the same "
                                                                  "voice number as the SynthGroup\n Press OK to resize the voice amount.",
                                                                  PresetHandler::IconType::Warning,
                                                                  [self, added, differs] (bool resize)
                                                                  {
                                                                      auto* owner = dynamic_cast<ModulatorSynthGroup*> (self.get());

                                                                      if (owner == nullptr || ! differs (*owner, added.get()))
                                                                          return;

                                                                      if (resize)
                                                                          added->setAttribute (voiceAmount, (float) owner->getNumVoices(),
                                                                                               juce::sendNotificationSync);
                                                                      else
                                                                          owner->getHandler()->remove (added.get());
                                                                  });
                              });
}

//==============================================================================
int ModulatorSynthGroup::getNumActiveVoices() const
{
    // Counts the voices of the children, not the group's own, so one held note can add several.
    int count = 0;
    forEachGroupVoice (
        [&] (GroupVoice& voice)
        {
            if (! voice.isInactive())
                count += voice.getNumChildVoices();
        });
    return count;
}

void ModulatorSynthGroup::renderMonophonicChains (int startSample, int numSamples)
{
    // The group's own chains are rendered before those of the children.
    ModulatorSynth::renderMonophonicChains (startSample, numSamples);

    for (auto* child : children)
        child->renderMonophonicChains (startSample, numSamples);
}

void ModulatorSynthGroup::handleVexaEvent (const VexaEvent& event)
{
    ModulatorSynth::handleVexaEvent (event);

    // A disabled child gets no events, while the group itself handles each one first.
    for (int i = 0; i < children.size(); ++i)
        if (enabledChildren[(size_t) i])
            children[i]->handleVexaEvent (event);
}

void ModulatorSynthGroup::resetAllVoices()
{
    ModulatorSynth::resetAllVoices();

    for (auto* child : children)
        child->resetAllVoices();
}

void ModulatorSynthGroup::killAllVoices()
{
    // Goes through the group's voices, which take their child voices with them; the children are
    // not asked to kill anything themselves.
    for (auto* voice : getActiveVoices())
        static_cast<GroupVoice*> (voice)->killWithChildren();

    getEffectChain().killMasterEffects();
}

// Must run before enforceVoiceLimit() for the same event, which reads the counts gathered here.
// The list is cleared first, so a child disabled since the last note doesn't claim voices. The
// result is 1 whatever the children collect, because the group has a single sound of its own.
int ModulatorSynthGroup::collectSoundsToBeStarted (const VexaEvent& event)
{
    childSoundsToStart.clear();

    for (int i = 0; i < children.size(); ++i)
        if (enabledChildren[(size_t) i])
            childSoundsToStart.insert ({ children[i], children[i]->collectSoundsToBeStarted (event) });

    return 1;
}

void ModulatorSynthGroup::clearInternalBuffers()
{
    ModulatorSynth::clearInternalBuffers();

    for (auto* child : children)
        child->clearInternalBuffers();
}

void ModulatorSynthGroup::markVoiceForKill (ModulatorSynthVoice* voice)
{
    // This setting takes precedence over the other two rules. Only older voices on the same note
    // are killed: a voice started at 5000 ends one from 3000, but not one that started at the same
    // time, so voices that begin together survive.
    if (killSecondVoices)
    {
        for (auto* other : getActiveVoices())
            if (other != voice && other->getCurrentlyPlayingNote() == voice->getCurrentlyPlayingNote()
                && other->getStartUptime() < voice->getStartUptime())
                other->killVoice();
    }
    else if (carrierIsSampler)
    {
        // With a sampler as carrier, its own rule decides what happens to the voice.
        if (auto* carrier = getFmCarrier())
            carrier->markVoiceForKill (voice);
    }
    else
    {
        ModulatorSynth::markVoiceForKill (voice);
    }
}

bool ModulatorSynthGroup::enforceVoiceLimit (int numToStart)
{
    // If the group's own limit has already killed something, the children are not looked at in
    // this call.
    if (ModulatorSynth::enforceVoiceLimit (numToStart))
        return true;

    // A child's voices are freed by killing the group's oldest voices, which own them.
    auto hasKilled = false;

    // Each sound needs one voice for each copy: 2 sounds with 4 copies need 8 free voices in that
    // child. The call stands left of the "||" so that it runs for each child; with hasKilled
    // first, the children after the first kill would be skipped.
    for (const auto& [child, numSounds] : childSoundsToStart)
        hasKilled = killVoicesUntilFree (child->getNumFreeVoices(), numSounds * unisonVoiceAmount) || hasKilled;

    return hasKilled;
}

//==============================================================================
Processor* ModulatorSynthGroup::GroupHandler::add (std::unique_ptr<Processor> processor, Processor*)
{
    // A ninth child, or anything but a sound generator, is deleted here.
    if (group.children.size() >= maxNumChildren)
        return nullptr;

    // Takes ownership, so each early return from here on deletes the processor. The raw pointer
    // stays valid after the release below, as the group then owns the child.
    auto owned = ProcessorList<ModulatorSynth>::cast (std::move (processor));
    auto* child = owned.get();

    if (child == nullptr)
        return nullptr;

    group.removeNonPolyphonicEffects (*child);
    child->setGroup (&group);

    // Before the group is prepared there is no block size yet, and its prepareToPlay() reaches the
    // child later. Otherwise the child is prepared before it joins the list, so it is ready for
    // its first block and the lock is held only briefly.
    if (group.getLargestBlockSize() > 0)
        child->prepareToPlay (group.getSampleRate(), group.getLargestBlockSize());

    child->setParentProcessor (&group);

    {
        // The child joins the list and is enabled under one lock, so a thread that holds it can't
        // find the child half set up. It goes to the end, which leaves the indexes of the others
        // unchanged.
        const ScopedTreeLock lock (group);
        child->setIsOnAir (group.isOnAir());
        group.children.add (owned.release());
        group.enabledChildren.set ((size_t) group.children.size() - 1);
    }

    // An FM index that pointed at nothing may now refer to the new child.
    group.checkFmState();
    child->addedToChain();
    group.sendOtherChangeMessage (childrenChangedSlot);
    notifyListeners (EventType::ProcessorAdded, child);

    if (child->getType() == juce::Identifier ("StreamingSampler"))
        group.askForTheVoiceAmountOf (*child);

    return child;
}

// Gives the child to the caller, who then owns it. A null pointer or a processor that is not a
// child of this group gives null and changes nothing.
std::unique_ptr<Processor> ModulatorSynthGroup::GroupHandler::release (Processor* processor)
{
    const auto index = group.children.indexOf (dynamic_cast<ModulatorSynth*> (processor));

    if (index < 0)
        return nullptr;

    // Sent while the child is still in the group, so listeners can still look it up there.
    notifyListeners (EventType::ProcessorDeleted, processor);
    std::unique_ptr<ModulatorSynth> released;

    {
        const ScopedTreeLock lock (group);
        // The voices drop their pointers to child voices before the child leaves, or they could go
        // on to use a child that its new owner has deleted.
        group.forEachGroupVoice ([] (GroupVoice& voice) { voice.forgetChildren(); });
        processor->setIsOnAir (false);
        released.reset (group.children.removeAndReturn (index));
    }

    // Removal moves the later children down: with carrier 1 and child 0 removed, index 1 now
    // refers to the former child 2, or to none, so the FM state has to be judged again.
    group.checkFmState();
    return released;
}
} // namespace vexa
