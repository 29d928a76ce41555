/*
 * Keeps the MPE mode and the list of connected modulators, saves and restores both, and tells the
 * listeners of changes. The mutex guards the weak references in the list and the pending restore
 * data, and is released before code of a modulator or listener runs. Connections, removals, resets
 * and reloads are announced through the dispatcher and end in deliver(), while setMpeMode() and
 * notifyAmountChanged() call the listeners directly on the caller's thread. A restore clears
 * everything, sets the mode, then restores and connects each modulator it finds by id.
 */
#include "core/controller/automation/MPEData.h"

#include "core/controller/CustomKeyboardState.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
using MPEData = MidiControllerAutomationHandler::MPEData;

constexpr int slideController = 74;

MPEData::Client* asClient (Processor* processor) { return dynamic_cast<MPEData::Client*> (processor); }
} // namespace

void MPEData::setMpeMode (bool shouldBeOn)
{
    // Centres both controllers on channel 1, even if the mode stays the same: 64 in the range 0 to
    // 127, and 0x2000 (8192) in the range 0 to 16383.
    controller.getKeyboardState().injectMessage (juce::MidiMessage::controllerEvent (1, slideController, 64));
    controller.getKeyboardState().injectMessage (juce::MidiMessage::pitchWheel (1, 0x2000));
    controller.setChanged();

    // exchange() gives the previous mode, so setting the same mode twice doesn't call the
    // listeners again.
    if (mpeEnabled.exchange (shouldBeOn) != shouldBeOn)
        deliver (nullptr, EventType::ModeChanged);
}

void MPEData::addConnection (Processor* modulator, juce::NotificationType notification)
{
    auto* client = asClient (modulator);

    {
        // The search and the insertion share one lock, or two threads could both miss the
        // modulator and connect it twice.
        const std::scoped_lock guard (lock);

        if (client == nullptr || std::find (connections.begin(), connections.end(), modulator) != connections.end())
            return;

        connections.emplace_back (modulator);
    }

    // Outside the lock, since a client that asks isConnected() from its callback would lock the
    // same mutex again.
    modulator->addDeleteListener (this);
    client->mpeModulatorAssigned (modulator, true);

    // Only the plain type tells the listeners; a restore connects silently and announces the reload instead.
    if (notification == juce::sendNotification)
        sendAsyncNotificationMessage (modulator, EventType::ModulatorAdded);
}

void MPEData::removeConnection (Processor* modulator)
{
    if (modulator == nullptr)
        return;

    if (! forget (modulator))
    {
        // Nothing was connected, so the call counts as a change of amount, and no removal is
        // announced.
        notifyAmountChanged();
        return;
    }

    modulator->removeDeleteListener (this);

    // The client is told here because deliver() leaves out the modulator that an event is about.
    // One that is not on air isn't told, but the other listeners are.
    if (auto* client = asClient (modulator); client != nullptr && modulator->isOnAir())
        client->mpeModulatorAssigned (modulator, false);

    sendAsyncNotificationMessage (modulator, EventType::ModulatorRemoved);
}

void MPEData::processorDeleted (Processor* modulator)
{
    if (forget (modulator))
        sendAsyncNotificationMessage (modulator, EventType::ModulatorRemoved);
}

bool MPEData::forget (const Processor* modulator)
{
    // Returns whether the modulator was in the list. Given null, it sweeps out the entries whose
    // module is gone, because their weak references compare equal to null.
    const std::scoped_lock guard (lock);
    return std::erase_if (connections, [=] (const auto& connected) { return connected.get() == modulator; }) > 0;
}

void MPEData::clear() { clear (findClients()); }

void MPEData::clear (const std::vector<Client*>& clients)
{
    // Walks a copy of the list, so forget() can erase from the original during the loop.
    for (auto* modulator : getConnected())
    {
        forget (modulator);
        modulator->removeDeleteListener (this);
        modulator->setBypassed (true);
        modulator->sendOtherChangeMessage (Processor::childrenChangedSlot);
    }

    forget (nullptr);

    // Resets the clients passed in, whether or not they were connected.
    for (auto* client : clients)
        client->resetToDefault();
}

std::vector<MPEData::Client*> MPEData::findClients() const
{
    std::vector<Client*> clients;

    for (auto* client : ProcessorIterator<Client> (controller.getMainSynthChain()))
        clients.push_back (client);

    return clients;
}

void MPEData::reset()
{
    clear();
    // Must come before the message, which carries no mode: deliver() reads the flag when it runs.
    mpeEnabled = false;
    sendAsyncNotificationMessage (nullptr, EventType::ModeChanged);
}

//==============================================================================
std::vector<Processor*> MPEData::getConnected() const
{
    // Gives a snapshot without the modules that are gone, so its size and indexes can differ from
    // those of the stored list.
    const std::scoped_lock guard (lock);
    std::vector<Processor*> alive (connections.begin(), connections.end());
    std::erase (alive, nullptr);
    return alive;
}

bool MPEData::isConnected (const Processor* modulator) const
{
    const auto connected = getConnected();
    return std::find (connected.begin(), connected.end(), modulator) != connected.end();
}

Processor* MPEData::getModulator (int index) const
{
    const auto connected = getConnected();
    // A negative index becomes a huge unsigned number in the cast and so gives null as well.
    return (size_t) index < connected.size() ? connected[(size_t) index] : nullptr;
}

Processor* MPEData::findMPEModulator (const juce::String& id) const
{
    auto* processor = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), id);
    return asClient (processor) != nullptr ? processor : nullptr;
}

juce::StringArray MPEData::getListOfUnconnectedModulators (bool prettyNames) const
{
    juce::StringArray ids;

    for (auto* processor : ProcessorIterator<> (controller.getMainSynthChain()))
        if (asClient (processor) != nullptr && ! isConnected (processor))
            ids.add (prettyNames ? getPrettyName (processor->getId()) : processor->getId());

    return ids;
}

juce::String MPEData::getPrettyName (const juce::String& id)
{
    const auto bare = id.replace ("MPE", "");
    juce::String pretty;
    // Starts as true so that no space precedes the first letter. A space goes only before a
    // capital that follows something else, which keeps runs together: "GainLFO" becomes "Gain
    // LFO", but "LFOGain" stays as it is.
    auto followsUpperCase = true;

    for (const auto c : bare)
    {
        const auto isUpperCase = juce::CharacterFunctions::isUpperCase (c);

        if (! std::exchange (followsUpperCase, isUpperCase) && isUpperCase)
            pretty += ' ';

        pretty += c;
    }

    return pretty;
}

//==============================================================================
void MPEData::addListener (Listener* listener)
{
    // Added before the mode is read, so a change made by another thread in between still reaches
    // the listener.
    listeners.add (listener);
    listener->mpeModeChanged (mpeEnabled);
}

void MPEData::notifyAmountChanged()
{
    listeners.call ([] (Listener& listener) { listener.mpeModulatorAmountChanged(); });
}

void MPEData::sendAsyncNotificationMessage (Processor* modulator, EventType event)
{
    // Holds the modulator weakly, since it may be deleted before the message is handled.
    const auto job = [this, event, subject = juce::WeakReference<Processor> (modulator)] (Dispatchable*)
    {
        // An event about a modulator is dropped if that modulator is gone by now. Mode changes and
        // reloads are posted with null and must pass.
        if (subject != nullptr || event == EventType::ModeChanged || event == EventType::DataReloaded)
            deliver (subject, event);

        return Dispatchable::Status::OK;
    };

    controller.getLockFreeDispatcher().postToMessageThread (this, job);
}

void MPEData::deliver (Processor* modulator, EventType event) const
{
    listeners.call (
        [&, subject = asClient (modulator)] (Listener& listener)
        {
            // The client has had its own direct call in addConnection() or removeConnection().
            // With a null modulator the subject is null too, and no listener is skipped.
            if (&listener == subject)
                return;

            switch (event)
            {
                case EventType::ModeChanged: listener.mpeModeChanged (mpeEnabled); break;
                case EventType::ModulatorAdded: listener.mpeModulatorAssigned (modulator, true); break;
                case EventType::ModulatorRemoved: listener.mpeModulatorAssigned (modulator, false); break;
                case EventType::DataReloaded: listener.mpeDataReloaded(); break;
            }
        });
}

//==============================================================================
juce::ValueTree MPEData::exportAsValueTree() const
{
    // While a restore is waiting, the modulators still have their old state, so the pending tree
    // is what counts. The copy keeps the caller's edits out of it.
    if (const std::scoped_lock guard (lock); pendingData.isValid())
        return pendingData.createCopy();

    juce::ValueTree tree (getPresetStateId(), { { "Enabled", isMpeEnabled() } });

    for (const auto* modulator : getConnected())
    {
        auto state = modulator->exportAsValueTree();
        // restoreNow() puts the type, the intensity and an empty child list back, so what is
        // removed here must match what is added there.
        state.removeProperty ("Type", nullptr);
        state.removeProperty ("Intensity", nullptr);

        for (const auto* child : { "EditorStates", "ChildProcessors" })
            state.removeChild (state.getChildWithName (child), nullptr);

        tree.appendChild (state, nullptr);
    }

    return tree;
}

void MPEData::restoreFromValueTree (const juce::ValueTree& tree)
{
    auto* chain = controller.getMainSynthChain();

    // Without modulators there is nothing to silence the audio for: a plug-in's restore is heard from its next block.
    if (const auto clients = findClients(); clients.empty())
    {
        restoreNow (tree, clients);
        return;
    }

    // A ValueTree shares its data between handles, so without a copy the caller could alter the
    // state before the job runs.
    const auto copy = tree.createCopy();

    {
        const std::scoped_lock guard (lock);
        pendingData = copy;
    }

    const auto restore = [this, copy] (Processor*)
    {
        // Looks for the clients again, as the modules may have changed since the job was queued.
        restoreNow (copy, findClients());

        // The comparison is by identity, not content. If a second restore was queued meanwhile,
        // pendingData holds its tree, and this job must leave that for the second one to clear.
        if (const std::scoped_lock guard (lock); pendingData == copy)
            pendingData = {};

        return SafeFunctionCall::Status::OK;
    };

    controller.getKillStateHandler().deferToThread (chain, restore, TargetThread::SampleLoadingThread);
}

void MPEData::restoreNow (const juce::ValueTree& tree, const std::vector<Client*>& clients)
{
    static const juce::Identifier enabledId ("Enabled");
    clear (clients);
    // A tree without "Enabled" reads as false and switches MPE off.
    setMpeMode (tree[enabledId]);

    for (const auto& child : tree)
    {
        // A child whose id matches no MPE modulator in the present tree is skipped.
        if (auto* modulator = findMPEModulator (child["ID"]))
        {
            // Works on a copy, because the properties added below must not end up in the tree that
            // was passed in.
            auto state = child.createCopy();
            state.setProperty ("Type", modulator->getType().toString(), nullptr);
            state.setProperty ("Intensity", 1.0, nullptr);
            state.appendChild (juce::ValueTree ("ChildProcessors"), nullptr);

            modulator->restoreFromValueTree (state);
            addConnection (modulator, juce::dontSendNotification);
        }
    }

    // One message stands for all the silent connections above, posted after the last of them is
    // made.
    sendAsyncNotificationMessage (nullptr, EventType::DataReloaded);
}
} // namespace vexa
