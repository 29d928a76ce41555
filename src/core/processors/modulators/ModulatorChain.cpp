/*
 * Sorts the modulators of one target into lists by kind and merges their voice values into one.
 * Adding, releasing and a child's change of activity all lead to updateActiveModulators(), which
 * rebuilds the lists under the audio lock; events, voice starts and voice stops then walk those
 * lists. A note-on has to pass through handleVexaEvent() before startVoice(), because voice-start
 * modulators work out their value from the event and hand it to the voice afterwards. Gain factors
 * are multiplied and pan offsets added; in the other modes the added offsets become a factor
 * through exp2.
 */
#include "core/processors/modulators/ModulatorChain.h"

#include "core/controller/HostLink.h"
#include "core/controller/MainController.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/registry/FactoryTypes.h"

namespace vexa
{
ModulatorChain::ModulatorChain (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode,
                                Processor* owner)
    : EnvelopeModulator (controller, initialId, numVoices, initialMode), tableValueConverter (toPercentString)
{
    setFactoryType (std::make_unique<ModulatorChainFactoryType> (numVoices, initialMode, this));
    setParentProcessor (owner);
    setEditorState (Visible, false);
}

// The body runs before any member is destroyed, so the handler can still reach the modulator list
// through its reference to the chain.
ModulatorChain::~ModulatorChain() { handler.deleteAllSilently(); }

void ModulatorChain::setMode (Mode newMode, juce::NotificationType notification)
{
    // Comes before the early return, so the factory is replaced even when the mode stays the same.
    setFactoryType (std::make_unique<ModulatorChainFactoryType> (getVoiceAmount(), newMode, this));

    if (newMode == getMode())
        return;

    Modulation::setMode (newMode, notification);

    for (auto* modulator : modulators)
        modulator->setMode (newMode, notification);
}

// Call it after setMode(), which would put the general factory back.
void ModulatorChain::setIsVoiceStartChain()
{
    voiceStartOnly = true;
    setFactoryType (std::make_unique<VoiceStartModulatorFactoryType> (getVoiceAmount(), getMode(), this));
    setOutputValue (1.0f);
}

juce::Colour ModulatorChain::getColour() const
{
    // A default-constructed colour counts as not set, and the mode then picks one.
    if (const auto own = Modulator::getColour(); own != juce::Colour())
        return own;

    return juce::Colour (getMode() == Mode::GainMode ? 0xffbe952c : 0xff7559a4);
}

juce::ValueTree ModulatorChain::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    // Only the intensity is stored for a chain; its modulators also store their polarity.
    saveIntensity (tree);
    return tree;
}

void ModulatorChain::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    loadIntensity (tree);
}

void ModulatorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // Covers the modulators that are here already. One that joins later is prepared by
    // addModulator().
    for (auto* modulator : modulators)
        modulator->prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
template <typename Visitor>
void ModulatorChain::forEachActiveEnvelope (Visitor&& function)
{
    // The lists are rebuilt in place and their size is read again at each step, so a visitor that
    // shortens one doesn't make the loop run past its end.
    for (const auto* list : { &active.polyEnvelopes, &active.monoEnvelopes })
        for (int i = 0; i < list->size(); ++i)
            function (*(*list)[i]);
}

void ModulatorChain::handleVexaEvent (const VexaEvent& event)
{
    EnvelopeModulator::handleVexaEvent (event);

    // By index, here and wherever modulators are called: a scripted one may bypass its neighbours meanwhile.
    for (int i = 0; i < active.all.size(); ++i)
    {
        // Held in a local because handling the event may rebuild the list, and the callback has to
        // name the modulator that handled it.
        auto* modulator = active.all[i];
        modulator->handleVexaEvent (event);

        if (eventCallback != nullptr)
            eventCallback (modulator, event);
    }
}

float ModulatorChain::getConstantVoiceValue (int voiceIndex) const
{
    if (! hasActiveVoiceStartMods())
        return getInitialValue();

    float product = 1.0f, sum = 0.0f;

    for (const auto* modulator : active.voiceStart)
    {
        const auto value = modulator->getVoiceStartValue (voiceIndex);
        product *= modulator->toGainFactor (value);
        sum += modulator->toOffset (value);
    }

    // Gain factors 0.5 and 0.8 give 0.4, and pan offsets 0.25 and -0.5 give -0.25. In the other
    // modes, offsets 1 and -1 cancel out to exp2 (0) = 1.
    return getMode() == Mode::GainMode ? product : getMode() == Mode::PanMode ? sum : std::exp2 (sum);
}

float ModulatorChain::startVoice (int voiceIndex)
{
    // Without polyphonic envelopes, this flag alone tells isPlaying() that the voice lives.
    startedVoices[(size_t) voiceIndex] = true;
    setLastStartedVoice (voiceIndex);

    // Has to precede getConstantVoiceValue(): starting a voice moves the pending note-on value
    // into the voice's slot, which is then read back. In the other order the voice would get the
    // value of the note it played before.
    for (int i = 0; i < active.voiceStart.size(); ++i)
        active.voiceStart[i]->startVoice (voiceIndex);

    const auto constantValue = getConstantVoiceValue (voiceIndex);
    setOutputValue (constantValue);

    const auto isGain = getMode() == Mode::GainMode;
    // For gain, the result starts from the constant value. In the other modes it starts from 0 and
    // holds the polyphonic envelopes alone; the constant part is then available from
    // getConstantVoiceValue().
    auto voiceValue = isGain ? constantValue : 0.0f;
    // Set anew at each start, or the values of earlier voices would pile up in it.
    monophonicStartValue = 1.0f;

    forEachActiveEnvelope (
        [&] (EnvelopeModulator& envelope)
        {
            const auto start = envelope.startVoice (voiceIndex);
            envelope.setLastStartedVoice (voiceIndex);

            // Monophonic envelopes are shared by all voices, so their start is kept apart from the
            // value returned for this voice. In gain mode, a constant of 0.8 and a polyphonic
            // factor of 0.5 return 0.4, whatever the monophonic ones add to their own product.
            auto& combined = envelope.isMonophonic() ? monophonicStartValue : voiceValue;
            combined = isGain ? combined * envelope.toGainFactor (start) : combined + envelope.toOffset (start);
        });

    return isGain || getMode() == Mode::PanMode ? voiceValue : std::exp2 (voiceValue);
}

void ModulatorChain::stopVoice (int voiceIndex)
{
    // Voice-start modulators aren't told of the stop, so this call leaves their values for the
    // voice as they are.
    startedVoices[(size_t) voiceIndex] = false;
    forEachActiveEnvelope ([=] (EnvelopeModulator& envelope) { envelope.stopVoice (voiceIndex); });
}

void ModulatorChain::allNotesOff()
{
    // The qualified call runs this chain's own stopVoice() for each voice, which also clears the
    // started flags. Chains with time-variant modulators alone have no voice state to end.
    if (isActiveForVoices())
        VoiceModulation::allNotesOff();
}

void ModulatorChain::reset (int voiceIndex)
{
    forEachActiveEnvelope ([=] (EnvelopeModulator& envelope) { envelope.reset (voiceIndex); });
}

bool ModulatorChain::isPlaying (int voiceIndex) const
{
    if (isBypassed() || ! juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        return false;

    // With no polyphonic envelope, a voice plays from startVoice() to stopVoice().
    if (active.polyEnvelopes.isEmpty())
        return startedVoices[(size_t) voiceIndex];

    // The first polyphonic envelope to finish ends the voice: with one done and another still in
    // its release, the answer is false. Monophonic envelopes have no say.
    return std::all_of (active.polyEnvelopes.begin(), active.polyEnvelopes.end(),
                        [=] (auto* envelope) { return envelope->isPlaying (voiceIndex); });
}

//==============================================================================
void ModulatorChain::updateActiveModulators()
{
    // These values are stored in ActiveEntry::list, where -1 means that the modulator is in no
    // list.
    enum ListIndex
    {
        voiceStartList,
        timeVariantList,
        polyEnvelopeList,
        monoEnvelopeList
    };

    // The answer can change during a modulator's life, as when it is bypassed or an envelope turns
    // monophonic; it then counts as a newcomer to its next list.
    const auto listOf = [] (const Modulator& modulator) -> int
    {
        if (modulator.isBypassed())
            return -1;

        if (const auto* envelope = dynamic_cast<const EnvelopeModulator*> (&modulator))
            return envelope->isMonophonic() ? monoEnvelopeList : polyEnvelopeList;

        if (dynamic_cast<const TimeVariantModulator*> (&modulator) != nullptr)
            return timeVariantList;

        return dynamic_cast<const VoiceStartModulator*> (&modulator) != nullptr ? voiceStartList : -1;
    };

    // A modulator joins a list when it becomes active there, which is what decides who is rendered once a list is full.
    for (auto* modulator : modulators)
    {
        auto& entry = modulator->activeEntry;
        const auto list = listOf (*modulator);

        // One that stays in its list keeps its number. With numbers 1 to 31 taken, a newcomer gets
        // 32 even if it is inserted at the top of the chain, so it can't push out one that is
        // being rendered.
        if (list >= 0 && list != entry.list)
            entry.joined = ++numActiveListJoins;

        // Written for bypassed modulators too: the -1 makes them join again, behind the others,
        // once they are switched back on.
        entry.list = list;
    }

    // Counts the members of the same list with a lower number. The 31st finds 30 and is in; the
    // 32nd finds 31 and is out. The loop above must have updated all entries first, or stale ones
    // would be counted.
    const auto joinedInTime = [this] (const Modulator& modulator)
    {
        const auto& entry = modulator.activeEntry;
        return std::count_if (modulators.begin(), modulators.end(),
                              [&] (const Modulator* other)
                              { return other->activeEntry.list == entry.list && other->activeEntry.joined < entry.joined; })
               < maxActivePerKind;
    };

    active = {};

    for (auto* modulator : modulators)
    {
        const auto list = modulator->activeEntry.list;

        if (list < 0)
            continue;

        // Stands before the limit check, since events also go to modulators that aren't rendered.
        active.all.insert (modulator);

        if (! joinedInTime (*modulator))
            continue;

        // The casts can't give null here, as listOf() chose the list by the same casts.
        if (list == voiceStartList)
            active.voiceStart.insert (dynamic_cast<VoiceStartModulator*> (modulator));
        else if (list == timeVariantList)
            active.timeVariant.insert (dynamic_cast<TimeVariantModulator*> (modulator));
        else
            (list == monoEnvelopeList ? active.monoEnvelopes : active.polyEnvelopes).insert (dynamic_cast<EnvelopeModulator*> (modulator));
    }
}

void ModulatorChain::childActivityChanged (Processor& child)
{
    {
        // Scripts get here on the audio thread, which must not wait for the iterator lock.
        const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());

        // One that has been released keeps its parent link.
        if (! modulators.contains (&child))
            return;

        updateActiveModulators();
    }

    if (dynamic_cast<EnvelopeModulator*> (&child) != nullptr)
        getMainController()->setChanged();

    // Listeners are called after the lock's scope has ended, so the audio lock taken above isn't
    // held during their work.
    handler.notifyListeners (Handler::Listener::EventType::ProcessorStateChanged, &child);
    handler.notifyPostEventListeners (Handler::Listener::EventType::ProcessorStateChanged, &child);
}

void ModulatorChain::offerTableValueConverter (Modulator& modulator)
{
    auto* tables = dynamic_cast<LookupTableProcessor*> (&modulator);

    if (tables == nullptr)
        return;

    const auto isOffset = getMode() == Mode::PitchMode || getMode() == Mode::PanMode;

    // The lambda copies the unit and the text converter, so tables that were offered earlier don't
    // notice a later change of either.
    tables->addYValueConverter (
        [isOffset, toText = tableValueConverter, weakModulator = juce::WeakReference<Modulator> (&modulator)] (float value)
        {
            // The function may be called after the modulator has gone. The raw value is then shown
            // as a percentage.
            if (weakModulator == nullptr)
                return toPercentString (value);

            return toText (isOffset ? weakModulator->toOffset (value) : weakModulator->toGainFactor (value));
        },
        &modulator);
}

namespace
{
/** Keeps the host's processor from rendering for as long as it lives, unless someone else already had it stopped. */
class ScopedHostSuspension
{
public:
    explicit ScopedHostSuspension (MainController& controller) : processor (controller.getHost().getAudioProcessor())
    {
        if (processor != nullptr && ! processor->isSuspended())
            processor->suspendProcessing (true);
        else
            processor = nullptr;
    }

    ~ScopedHostSuspension()
    {
        if (processor != nullptr)
            processor->suspendProcessing (false);
    }

private:
    // Null if there is nothing to resume: either no processor exists or it was suspended already.
    // An inner suspension thus leaves an outer one in force.
    juce::AudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE (ScopedHostSuspension)
};
} // namespace

Processor* ModulatorChain::ModulatorChainHandler::add (std::unique_ptr<Processor> processor, Processor* sibling)
{
    auto owned = ProcessorList<Modulator>::cast (std::move (processor));
    auto* modulator = owned.get();

    // A failed cast ends here, before the host is suspended or a listener is told.
    if (modulator == nullptr)
        return nullptr;

    {
        // The scope closes before the listeners run, so the host isn't held up by them.
        const ScopedHostSuspension suspension (*chain.getMainController());
        addModulator (std::move (owned), sibling);
    }

    notifyListeners (EventType::ProcessorAdded, modulator);
    notifyPostEventListeners (EventType::ProcessorAdded, modulator);
    return modulator;
}

void ModulatorChain::ModulatorChainHandler::addModulator (std::unique_ptr<Modulator> owned, Processor* sibling)
{
    auto* modulator = owned.get();
    modulator->setColour (chain.getColour());

    // Follows setColour(), which tints the internal chains itself, so that they end up in this
    // chain's own colour.
    for (int i = 0; i < modulator->getNumInternalChains(); ++i)
        if (auto* internalChain = dynamic_cast<Modulator*> (modulator->getChildProcessor (i)))
            internalChain->setColour (chain.getColour());

    modulator->setConstrainerForAllInternalChains (chain.getFactoryType()->getConstrainer());
    modulator->setParentProcessor (&chain);

    // Done before insertion, while the chain's lists don't hold the modulator yet. If the chain
    // isn't prepared itself, its prepareToPlay() does this later.
    if (chain.isInitialised())
        modulator->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    {
        // On-air state, insertion and the new lists belong under one lock, so that rendering meets
        // either the old chain or the complete new one.
        const ScopedTreeLock lock (chain);
        modulator->setIsOnAir (chain.isOnAir());
        chain.modulators.insert (std::move (owned), sibling);
        chain.updateActiveModulators();
    }

    modulator->addedToChain();

    // A preset being built compiles every script once all its modules exist.
    if (modulator->hasScript() && ! chain.getMainController()->isBuildingModules())
        modulator->recompile();

    chain.offerTableValueConverter (*modulator);
    chain.sendOtherChangeMessage (childrenChangedSlot);
}

std::unique_ptr<Processor> ModulatorChain::ModulatorChainHandler::release (Processor* processor)
{
    if (! chain.modulators.contains (processor))
        return nullptr;

    // Sent while the processor is still in the chain, so listeners can look at it. The later
    // notification passes null, as it has left by then.
    notifyListeners (EventType::ProcessorDeleted, processor);
    std::unique_ptr<Processor> released;

    {
        const ScopedTreeLock lock (chain);
        processor->setIsOnAir (false);
        auto modulator = chain.modulators.release (processor);
        // A stale entry would make the modulator look like an old member when it is added again,
        // here or elsewhere: with list 0 and number 3 it would keep that early place instead of
        // queuing as a newcomer.
        modulator->activeEntry = {};
        released = std::move (modulator);
        // Has to happen under the same lock as the release, or the lists would still point to a
        // modulator that the caller may delete.
        chain.updateActiveModulators();
    }

    notifyPostEventListeners (EventType::ProcessorDeleted, nullptr);
    return released;
}
} // namespace vexa
