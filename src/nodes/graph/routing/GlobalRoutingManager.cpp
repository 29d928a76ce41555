/*
 * Keeps the named slots through which distant nodes exchange data: cables carry single values from
 * 0 to 1 to their targets, signals carry blocks of audio from one sender to many receivers. One
 * manager is shared per controller, and callers ask it for a slot by id, which makes the slot on
 * first use. slotLock guards the slot lists, the OSC objects and the error handler, while each
 * slot guards its own contents, so that audio can flow without the manager's lock. Cables whose id
 * starts with a slash are also tied to the OSC sender, and changes to the slot lists are announced
 * on the message thread.
 */
#include "nodes/graph/routing/GlobalRoutingManager.h"

#include "core/controller/MainController.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "nodes/graph/routing/OSCConnectionData.h"
#include "nodes/graph/routing/VexaOSCReceiver.h"
#include "nodes/graph/routing/VexaOSCSender.h"

#include <juce_osc/juce_osc.h>
#include <limits>

namespace nodalis::routing
{
using WriteLock = vexa::SpinReadWriteLock::ScopedWriteLock;
using TryReadLock = vexa::SpinReadWriteLock::ScopedTryReadLock;
using SlotType = GlobalRoutingManager::SlotBase::SlotType;

/** The controller's hold on its manager. It lets the manager go with the controller's services; other holders may keep
    it a little longer, without the controller.
*/
struct SharedManagerAccess
{
    explicit SharedManagerAccess (vexa::MainController* owner) { manager->controller = owner; }

    ~SharedManagerAccess()
    {
        const std::scoped_lock guard (manager->slotLock);

        // What the cables keep drives the controller's modules and macros, and goes with them.
        for (auto* cable : manager->cableSlots)
            static_cast<GlobalRoutingManager::Cable*> (cable)->releaseOwnedTargets();

        // Cleared for those who keep the manager longer: findOrAddSlot and removeIdleSlots then
        // find no controller and leave it alone. The cables are withdrawn as runtime sources
        // because they may outlive it too.
        if (auto* owner = manager->controller.exchange (nullptr))
            for (auto* cable : manager->cableSlots)
                owner->removeRuntimeSource (static_cast<GlobalRoutingManager::Cable*> (cable));
    }

    const GlobalRoutingManager::Ptr manager { new GlobalRoutingManager() };
};

using SharedManager = SharedManagerAccess;

//==============================================================================
GlobalRoutingManager::Cable::Cable (const juce::String& cableId) : SlotBase (cableId, SlotType::Cable) {}

GlobalRoutingManager::Cable::~Cable() = default;

void GlobalRoutingManager::Cable::broadcastValue (CableTargetBase* source, double value) noexcept
{
    // 1.7 becomes 1 and -0.2 becomes 0, but anything not finite becomes 0, infinity included.
    value = std::isfinite (value) ? std::clamp (value, 0.0, 1.0) : 0.0;
    // Stored before the targets are called, so that one that asks for the cable's value meanwhile
    // gets the new one.
    lastValue = value;

    // While this reader exists, removeTargetsIf waits before it lets a removed target be freed.
    const decltype (targets)::Reader list (targets);

    // The source is left out so that its own value does not come back to it; a null source reaches
    // all targets. Entries are weak, and a target that has died is skipped.
    for (const auto& entry : *list)
        if (auto* target = entry.get(); target != nullptr && target != source)
            target->sendValue (value);
}

void GlobalRoutingManager::Cable::connectTarget (CableTargetBase* target)
{
    if (target == nullptr)
        return;

    targets.modify (
        [target] (auto& list)
        {
            // Returning false tells modify that nothing changed. A target is listed once however
            // often it is connected, so that no broadcast calls it twice.
            if (std::any_of (list.begin(), list.end(), [target] (const auto& entry) { return entry.get() == target; }))
                return false;

            list.emplace_back (target);
            return true;
        });

    // Sent after the target is in the list, so that a broadcast in between is not missed. It gives
    // a new target the cable's present value instead of leaving it waiting for the next one.
    target->sendValue (lastValue.load());
}

void GlobalRoutingManager::Cable::disconnectTarget (CableTargetBase* target)
{
    removeTargetsIf ([target] (CableTargetBase* t) { return t == target; });
}

// The order counts: targets are taken off the list first, then running broadcasts are waited for,
// and only then are those that the cable owns destroyed.
void GlobalRoutingManager::Cable::removeTargetsIf (const std::function<bool (CableTargetBase*)>& shouldRemove)
{
    std::vector<CableTargetBase*> removed;

    const auto changed = targets.modify (
        [&] (auto& list)
        {
            // Starts afresh on each run of this function, so that a repeated run could not list a
            // target twice.
            removed.clear();

            return std::erase_if (list,
                                  [&] (const auto& entry)
                                  {
                                      // A target that has died arrives here as null, so the
                                      // predicate must cope with that; cleanup looks for exactly
                                      // these.
                                      if (! shouldRemove (entry.get()))
                                          return false;

                                      removed.push_back (entry.get());
                                      return true;
                                  })
                   > 0;
        });

    if (! changed)
        return;

    // The caller may free what it removed as soon as this returns: no broadcast on another thread may still call it.
    targets.waitForReaders();

    // Declared outside the locked block, so that the targets are destroyed after ownedTargetLock
    // is released and their destructors run without it.
    std::vector<std::unique_ptr<CableTargetBase>> leaving;

    {
        const std::scoped_lock guard (ownedTargetLock);

        for (auto& owned : ownedTargets)
            if (std::find (removed.begin(), removed.end(), owned.get()) != removed.end())
                leaving.push_back (std::move (owned));

        // The entries moved out above have left null pointers behind.
        std::erase (ownedTargets, nullptr);
    }
}

void GlobalRoutingManager::Cable::connectOwnedTarget (std::unique_ptr<CableTargetBase> target)
{
    if (target == nullptr)
        return;

    auto* connected = target.get();

    {
        // Ownership is recorded before the target is connected. Once it is in the list another
        // thread may remove it, and removeTargetsIf frees only what it finds among the owned ones.
        const std::scoped_lock guard (ownedTargetLock);
        ownedTargets.push_back (std::move (target));
    }

    connectTarget (connected);
}

void GlobalRoutingManager::Cable::releaseOwnedTargets()
{
    std::vector<CableTargetBase*> owned;

    {
        // Only the pointers are copied under the lock, because removeTargetsIf takes the same lock
        // itself.
        const std::scoped_lock guard (ownedTargetLock);

        for (const auto& target : ownedTargets)
            owned.push_back (target.get());
    }

    removeTargetsIf ([&] (CableTargetBase* target) { return std::find (owned.begin(), owned.end(), target) != owned.end(); });
}

bool GlobalRoutingManager::Cable::containsTarget (const CableTargetBase* target) const noexcept
{
    const decltype (targets)::Reader list (targets);
    return std::any_of (list->begin(), list->end(), [target] (const auto& entry) { return entry.get() == target; });
}

int GlobalRoutingManager::Cable::getNumTargets() const noexcept
{
    const decltype (targets)::Reader list (targets);
    return (int) list->size();
}

std::vector<juce::WeakReference<GlobalRoutingManager::CableTargetBase>> GlobalRoutingManager::Cable::getTargets() const
{
    return targets.copy();
}

// Drops the entries of targets that have died and tells whether none is left, which
// removeIdleSlots takes as leave to remove the cable.
bool GlobalRoutingManager::Cable::cleanup()
{
    removeTargetsIf ([] (CableTargetBase* target) { return target == nullptr; });
    return getNumTargets() == 0;
}

juce::Array<juce::WeakReference<GlobalRoutingManager::SelectableTargetBase>> GlobalRoutingManager::Cable::getTargetList() const
{
    juce::Array<juce::WeakReference<SelectableTargetBase>> list;

    for (const auto& entry : getTargets())
        list.add (entry.get());

    return list;
}

// Fills a table of plain functions. The lambdas capture nothing, so each gets the cable back
// through its source argument.
vexa::runtime_target::connection GlobalRoutingManager::Cable::makeConnection()
{
    vexa::runtime_target::connection c;
    c.source = this;

    c.connect = [] (vexa::runtime_target::source_base* source, void* target)
    {
        auto& cable = static_cast<Cable&> (*source);
        const std::scoped_lock guard (cable.runtimeTargetLock);

        // False means that the target was there already, so each pointer is kept once and a single
        // disconnect is enough to remove it.
        if (std::find (cable.runtimeTargets.begin(), cable.runtimeTargets.end(), target) != cable.runtimeTargets.end())
            return false;

        cable.runtimeTargets.push_back (target);
        return true;
    };

    c.disconnect = [] (vexa::runtime_target::source_base* source, void* target)
    {
        auto& cable = static_cast<Cable&> (*source);
        const std::scoped_lock guard (cable.runtimeTargetLock);
        return std::erase (cable.runtimeTargets, target) > 0;
    };

    // The sender is not known as a cable target here, so null is passed and every target hears the
    // value.
    c.send = [] (vexa::runtime_target::source_base* source, double value) { static_cast<Cable&> (*source).broadcastValue (nullptr, value); };
    return c;
}

std::vector<void*> GlobalRoutingManager::Cable::getRuntimeTargets() const
{
    const std::scoped_lock guard (runtimeTargetLock);
    return runtimeTargets;
}

//==============================================================================
GlobalRoutingManager::Signal::Signal (const juce::String& signalId) : SlotBase (signalId, SlotType::Signal) {}

// An empty string means success, otherwise it is the message to show. Takes the write lock, so
// push and pull skip their block meanwhile rather than use a half-built buffer.
juce::String GlobalRoutingManager::Signal::setSource (SelectableTargetBase* sender, const PrepareSpecs& newSpecs)
{
    const WriteLock guard (lock);

    // The source is held weakly, so the place of a sender that has died is free again. The same
    // sender may call again with new specs.
    if (auto* current = sourceNode.get(); current != nullptr && sender != nullptr && current != sender)
        return "Slot already has a send node";

    sourceNode = sender;
    specs = newSpecs;
    // These point into the buffer, which is about to be emptied or replaced.
    channels.fill (nullptr);

    // A sender that is not prepared yet still takes the slot, without an error; with no buffer,
    // push and pull do nothing.
    if (specs.numChannels <= 0 || specs.sampleRate <= 0.0 || specs.blockSize <= 0)
    {
        buffer.clear();
        return {};
    }

    if (specs.numChannels > maxNumChannels)
    {
        specs = {};
        buffer.clear();
        return Error { ErrorCode::ChannelMismatch, maxNumChannels, newSpecs.numChannels }.toString();
    }

    // Every channel count has the same layout, one block after the other.
    buffer.assign ((size_t) specs.numChannels * (size_t) specs.blockSize, 0.0f);

    // With 2 channels of 512 samples the buffer holds 1024 floats and the second channel starts at
    // 512. This has to follow the assign, which may move the storage.
    for (int i = 0; i < specs.numChannels; ++i)
        channels[(size_t) i] = buffer.data() + (size_t) i * (size_t) specs.blockSize;

    for (auto& maximum : lastMaxima)
        maximum = 0.0f;

    return {};
}

void GlobalRoutingManager::Signal::releaseSource (SelectableTargetBase* sender)
{
    const WriteLock guard (lock);

    // Only the present source may let go, so a late call from an earlier sender does not silence
    // its successor.
    if (sender == nullptr || sourceNode.get() != sender)
        return;

    sourceNode = nullptr;
    specs = {};
    channels.fill (nullptr);
    buffer.clear();
}

// The receiver is listed before anything is checked, so it stays listed even when the answer is an
// error. The message describes the state at this call only.
juce::String GlobalRoutingManager::Signal::addTarget (SelectableTargetBase* receiver, const PrepareSpecs& receiverSpecs)
{
    const WriteLock guard (lock);

    if (receiver != nullptr && ! receivers.contains (receiver))
        receivers.add (receiver);

    if (sourceNode.get() == nullptr)
        return "Unconnected";

    Error error;

    // Each later check overwrites the earlier one, so a block size error is reported in preference
    // to a channel error, and that in preference to a sample rate error.
    if (receiverSpecs.sampleRate != specs.sampleRate)
        error = { ErrorCode::SampleRateMismatch, (int) specs.sampleRate, (int) receiverSpecs.sampleRate };

    if (receiverSpecs.numChannels != specs.numChannels)
        error = { ErrorCode::ChannelMismatch, specs.numChannels, receiverSpecs.numChannels };

    // Smaller blocks are fine, as pull reads in portions: a slot of 512 serves a receiver of 128
    // at offsets 0, 128, 256 and 384. A larger block would get the same samples twice.
    if (receiverSpecs.blockSize > specs.blockSize)
        error = { ErrorCode::BlockSizeMismatch, specs.blockSize, receiverSpecs.blockSize };

    return error.isOk() ? juce::String() : error.toString();
}

void GlobalRoutingManager::Signal::removeTarget (SelectableTargetBase* receiver)
{
    const WriteLock guard (lock);
    receivers.removeAllInstancesOf (receiver);
}

void GlobalRoutingManager::Signal::push (const SelectableTargetBase* sender, const ProcessDataDyn& block, float gain) noexcept
{
    // Only tries the lock, so that the audio thread never waits for a change of source or
    // receivers; the block is dropped instead.
    const TryReadLock guard (&lock);

    if (! guard || ! hasValidSpecs() || sender == nullptr || sourceNode.get() != sender)
        return;

    // The sender's block may be larger or have more channels than the slot was set up for; the
    // surplus is left out.
    const auto numSamples = std::min (block.numSamples, specs.blockSize);
    const auto numChannels = std::min (block.getNumChannels(), specs.numChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* destination = channels[(size_t) c];
        const auto source = block[c];
        // lowest() and not min(), which is the smallest positive float and would hide a block that
        // is negative throughout.
        auto maximum = std::numeric_limits<float>::lowest();

        for (int i = 0; i < numSamples; ++i)
        {
            destination[i] = source[(size_t) i] * gain;
            maximum = std::max (maximum, destination[i]);
        }

        // The largest sample, below zero too; an empty block leaves the last one standing.
        if (numSamples > 0)
            lastMaxima[(size_t) c] = maximum;
    }
}

// Adds to what the block already holds. Returns the offset to pass in next time, or 0 when nothing
// could be read.
int GlobalRoutingManager::Signal::pull (const ProcessDataDyn& block, float gain, int offset) const noexcept
{
    const TryReadLock guard (&lock);

    if (! guard || ! hasValidSpecs())
        return 0;

    const auto length = specs.blockSize;
    // A block of the slot's full length starts at 0 whatever the offset says. Otherwise the offset
    // is kept inside the buffer: with a length of 512, 600 becomes 511.
    const auto start = block.numSamples == length ? 0 : juce::jlimit (0, length - 1, offset);
    const auto numChannels = std::min (block.getNumChannels(), specs.numChannels);

    // A block that does not divide the slot's wraps around its end rather than reading past it.
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* source = channels[(size_t) c];
        auto destination = block[c];

        for (int i = 0, position = start; i < block.numSamples; ++i)
        {
            destination[(size_t) i] += source[position] * gain;

            if (++position == length)
                position = 0;
        }
    }

    // With a length of 512, a start of 448 and 128 samples, the loop reads 448 to 511, then 0 to
    // 63, and the next offset is 64.
    return (start + block.numSamples) % length;
}

void GlobalRoutingManager::Signal::clear() noexcept
{
    const TryReadLock guard (&lock);

    if (guard && hasValidSpecs())
        std::fill (buffer.begin(), buffer.end(), 0.0f);
}

PrepareSpecs GlobalRoutingManager::Signal::getSpecs() const noexcept { return specs; }

bool GlobalRoutingManager::Signal::hasValidSpecs() const noexcept
{
    // The specs alone are not enough: the channel pointers are set only where setSource has filled
    // the buffer.
    return specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0 && ! buffer.empty();
}

std::vector<GlobalRoutingManager::SelectableTargetBase*> GlobalRoutingManager::Signal::getReceivers() const
{
    // Waits for the lock, unlike push and pull, so it does not belong on the audio thread.
    const vexa::SpinReadWriteLock::ScopedReadLock guard (lock);
    std::vector<SelectableTargetBase*> list;

    for (const auto& receiver : receivers)
        if (auto* r = receiver.get())
            list.push_back (r);

    return list;
}

float GlobalRoutingManager::Signal::getLastMaximum (int channel) const noexcept
{
    // A channel out of range gives 0 instead of reading past the array.
    return juce::isPositiveAndBelow (channel, maxNumChannels) ? lastMaxima[(size_t) channel].load() : 0.0f;
}

// Takes the write lock because it drops receivers that have died. The signal counts as idle only
// with neither a receiver nor a source alive.
bool GlobalRoutingManager::Signal::cleanup()
{
    const WriteLock guard (lock);
    receivers.removeIf ([] (const auto& receiver) { return receiver.get() == nullptr; });
    return receivers.isEmpty() && sourceNode.get() == nullptr;
}

bool GlobalRoutingManager::Signal::isConnected() const { return hasSource() && ! getReceivers().empty(); }

juce::Array<juce::WeakReference<GlobalRoutingManager::SelectableTargetBase>> GlobalRoutingManager::Signal::getTargetList() const
{
    juce::Array<juce::WeakReference<SelectableTargetBase>> list;

    // The receivers come first and the source, if there is one, last.
    for (auto* receiver : getReceivers())
        list.add (receiver);

    if (auto* source = sourceNode.get())
        list.add (source);

    return list;
}

//==============================================================================
GlobalRoutingManager::Ptr GlobalRoutingManager::obtainShared (vexa::MainController* controller)
{
    if (controller == nullptr)
        return {};

    // Looked up before it is made, so that the message below goes out only when the manager is
    // new.
    if (auto* shared = controller->getServices().find<SharedManager>())
        return shared->manager;

    auto& shared = controller->getService<SharedManager>();

    if (auto* chain = controller->getMainSynthChain())
        controller->getProcessorChangeHandler().sendChangeMessage (chain, vexa::MainController::ProcessorChangeHandler::EventType::ModulesChanged);

    return shared.manager;
}

GlobalRoutingManager::GlobalRoutingManager()
{
    // Made here, so that a slot list sent from another thread later only reads it.
    juce::WeakReference<GlobalRoutingManager> self (this);
}

GlobalRoutingManager::~GlobalRoutingManager()
{
    // Comes first, so that a slot list call still waiting in the message queue finds no manager.
    // The OSC objects were given this manager, and are let go while its other members still exist.
    masterReference.clear();
    oscReceiver = nullptr;
    oscSender = nullptr;
    connectionData = nullptr;
}

// The search and the insertion share one hold of the lock, so two threads that ask for the same
// new id get the same slot.
GlobalRoutingManager::SlotBase::Ptr GlobalRoutingManager::findOrAddSlot (const juce::String& id, SlotBase::SlotType type)
{
    SlotBase::Ptr slot;

    {
        const std::scoped_lock guard (slotLock);
        auto& list = type == SlotType::Cable ? cableSlots : signalSlots;

        for (auto* existing : list)
        {
            if (existing->id == id)
            {
                // A cable found again gets back an OSC output that it lost since it was made.
                if (type == SlotType::Cable)
                    addOSCTargetToCable (existing);

                return existing;
            }
        }

        if (type == SlotType::Cable)
            slot = new Cable (id);
        else
            slot = new Signal (id);

        if (type == SlotType::Cable)
        {
            // Done with slotLock held, which addOSCTargetToCable needs for reading the sender.
            addOSCTargetToCable (slot.get());

            // Compiled networks reach the cable as a runtime source.
            if (auto* owner = controller.load())
                owner->addRuntimeSource (static_cast<Cable*> (slot.get()));
        }

        list.add (slot);
    }

    // Reached only for a new slot, and after the lock is released, since getIdList takes it again.
    sendSlotList (type);
    return slot;
}

juce::StringArray GlobalRoutingManager::getIdList (SlotBase::SlotType type) const
{
    const std::scoped_lock guard (slotLock);
    juce::StringArray ids;

    for (auto* slot : type == SlotType::Cable ? cableSlots : signalSlots)
        ids.addIfNotAlreadyThere (slot->id);

    return ids;
}

void GlobalRoutingManager::removeIdleSlots (SlotBase::SlotType type)
{
    // Outlives the locked block, so that the slots are destroyed once slotLock is free.
    juce::ReferenceCountedArray<SlotBase> removed;

    {
        const std::scoped_lock guard (slotLock);
        auto& list = type == SlotType::Cable ? cableSlots : signalSlots;

        // A slot that someone still holds, a script's cable reference for one, stays: removing it would leave that holder
        // on a slot that a later one of the same id is not.
        for (int i = list.size(); --i >= 0;)
            if (auto* slot = list.getObjectPointerUnchecked (i); slot->cleanup() && slot->getReferenceCount() == 1)
                removed.add (list.removeAndReturn (i));

        // Withdrawn while the removed list still keeps the cables alive, so that the controller is
        // not left with a pointer to a destroyed one.
        if (auto* owner = controller.load(); owner != nullptr && type == SlotType::Cable)
            for (auto* cable : removed)
                owner->removeRuntimeSource (static_cast<Cable*> (cable));

        if (removed.isEmpty())
            return;

        list.minimiseStorageOverheads();
    }

    sendSlotList (type);
}

void GlobalRoutingManager::sendSlotList (SlotBase::SlotType type)
{
    // Records the new list at once without calling listeners; they are called from the message
    // thread below.
    slotChangeBroadcaster.sendMessage (juce::dontSendNotification, type, getIdList (type));

    // The views look slots up again as they hear of them, which a sender that holds a node's lock must not wait for.
    if (slotListPending[(size_t) type].exchange (true))
        return;

    const auto posted = juce::MessageManager::callAsync (
        [weak = juce::WeakReference<GlobalRoutingManager> (this), type]
        {
            auto* manager = weak.get();

            if (manager == nullptr)
                return;

            // Reset before the list is read: a change that comes after this posts a new call,
            // whereas one reset later could be swallowed.
            manager->slotListPending[(size_t) type] = false;
            manager->slotChangeBroadcaster.removeDanglingListeners();
            manager->slotChangeBroadcaster.sendMessage (juce::sendNotificationSync, type, manager->getIdList (type));
        });

    // Nothing will run to reset the flag, and if it stayed set no later change would be announced.
    if (! posted)
        slotListPending[(size_t) type] = false;
}

juce::Colour GlobalRoutingManager::getSlotColour (const juce::String& id)
{
    juce::uint32 hash = 0;

    // Works like a string hash: "ab" gives 31 * 97 + 98 = 3105, and long ids wrap around at 32
    // bits. The same id therefore has the same colour in every session. Saturation, brightness and
    // alpha are fixed below, so ids differ in hue.
    for (auto p = id.getCharPointer(); ! p.isEmpty();)
        hash = 31u * hash + (juce::uint32) p.getAndAdvance();

    return juce::Colour (hash).withSaturation (0.6f).withAlpha ((juce::uint8) 255).withBrightness (0.7f);
}

void GlobalRoutingManager::setErrorHandler (vexa::WeakErrorHandler* handler)
{
    setOwnerReference (handler);
}

void GlobalRoutingManager::setOwnerReference (vexa::WeakErrorHandler* owner)
{
    const std::scoped_lock guard (slotLock);
    errorHandler = owner;
}

void GlobalRoutingManager::reportError (const juce::String& error) const
{
    // Copied under the lock and called outside it, so that the handler may call the manager back.
    juce::WeakReference<vexa::WeakErrorHandler> handler;

    {
        const std::scoped_lock guard (slotLock);
        handler = errorHandler;
    }

    if (auto* h = handler.get())
        h->handleErrorMessage (error);
}

// The list holds counted references, so the cables stay valid after the lock is released, and
// removeIdleSlots leaves them in place as long as it lives.
juce::ReferenceCountedArray<GlobalRoutingManager::Cable> GlobalRoutingManager::findCables (const juce::String& id) const
{
    const std::scoped_lock guard (slotLock);
    juce::ReferenceCountedArray<Cable> list;

    for (auto* slot : cableSlots)
        if (slot->id == id)
            list.add (static_cast<Cable*> (slot));

    return list;
}

//==============================================================================
bool GlobalRoutingManager::connectToOSC (OSCConnectionData::Ptr data)
{
    if (data == nullptr)
        return false;

    // A unique_lock, because it has to be opened and closed again halfway through.
    std::unique_lock guard (slotLock);

    // After a failed attempt the same data tries again, so that the answer is the sockets' real state.
    const auto isUp = [this]
    { return oscReceiver != nullptr && oscReceiver->isConnected && (oscSender == nullptr || oscSender->isConnected); };

    // Equal data on working sockets keeps them open; only cables that lack their OSC output are
    // given one.
    if (connectionData != nullptr && *connectionData == *data && isUp())
    {
        if (! data->receiveOnly)
            for (auto* cable : cableSlots)
                addOSCTargetToCable (cable);

        return true;
    }

    // The old receiver goes before the new one binds its port, and outside the lock: its thread, which is joined as it
    // goes, may be waiting for the lock.
    {
        // Moving them into locals takes them from the manager under the lock. They are released at
        // the end of this block, after the unlock, the receiver first as it was declared last.
        auto previousSender = std::exchange (oscSender, nullptr);
        auto previousReceiver = std::exchange (oscReceiver, nullptr);
        connectionData = nullptr;
        guard.unlock();
    }

    guard.lock();
    connectionData = data;
    oscReceiver = new VexaOSCReceiver (data->domain, data->sourceURL, data->sourcePort, *this);

    if (! data->receiveOnly)
    {
        oscSender = new VexaOSCSender (data->domain, data->targetURL, data->targetPort, *this);

        // Cables made before the sender existed get their output now; later ones get it in
        // findOrAddSlot.
        for (auto* cable : cableSlots)
            addOSCTargetToCable (cable);
    }

    // Kept as the last message too, for those who listen later.
    connectionBroadcaster.sendMessage (juce::sendNotificationAsync, connectionData);

    return isUp();
}

OSCConnectionData::Ptr GlobalRoutingManager::getOSCConnectionData() const
{
    const std::scoped_lock guard (slotLock);
    return connectionData;
}

VexaOSCReceiver* GlobalRoutingManager::getOSCReceiver() const
{
    const std::scoped_lock guard (slotLock);
    // A receiver whose socket did not connect is reported as none.
    auto* receiver = dynamic_cast<VexaOSCReceiver*> (oscReceiver.get());
    return receiver != nullptr && receiver->isConnected ? receiver : nullptr;
}

// Callers hold slotLock, as oscSender is read here without taking it. Only an id that starts with
// a slash can serve as an OSC address: "/volume" gets an output, "volume" does not.
void GlobalRoutingManager::addOSCTargetToCable (SlotBase* slot)
{
    auto* sender = dynamic_cast<VexaOSCSender*> (oscSender.get());
    auto* cable = dynamic_cast<Cable*> (slot);

    if (sender == nullptr || cable == nullptr || ! cable->id.startsWithChar ('/'))
        return;

    auto served = false;

    // getTargets returns a copy, so disconnecting inside the loop does not disturb it.
    for (const auto& entry : cable->getTargets())
    {
        if (auto* target = dynamic_cast<VexaOSCSender::OSCCableTarget*> (entry.get()))
        {
            // An output whose sender has gone belongs to an earlier connection; it is removed and
            // replaced below. One with a live sender is enough, and a second would send each value
            // twice.
            if (target->getSender() != nullptr)
            {
                served = true;
                break;
            }

            cable->disconnectTarget (target);
        }
    }

    if (! served)
        sender->addCableTarget (*cable);
}

bool GlobalRoutingManager::sendOSCMessage (const juce::String& subAddress, const juce::var& data)
{
    juce::ReferenceCountedObjectPtr<VexaOSCSender> sender;

    {
        const std::scoped_lock guard (slotLock);
        // The counted reference keeps the sender alive during the send even if connectToOSC
        // replaces it on another thread.
        sender = dynamic_cast<VexaOSCSender*> (oscSender.get());
    }

    if (sender == nullptr)
        return false;

    try
    {
        // A domain "/app" and a sub-address "/gain" give "/app/gain". The two are joined as they
        // are, and a malformed address throws the format error caught below.
        juce::OSCMessage message { juce::OSCAddressPattern (sender->getDomain() + subAddress) };

        // An array becomes one argument per element: [1, 0.5] sends an int32 and a float32, and an
        // empty array a message without arguments. Anything else is a single argument.
        if (const auto* list = data.getArray())
            for (const auto& element : *list)
                addOSCArgument (message, element);
        else
            addOSCArgument (message, data);

        return sender->send (message);
    }
    catch (const juce::OSCFormatError& error)
    {
        // Turned into a String, the type that addOSCArgument throws too, so that callers have one
        // type to catch.
        throw juce::String (error.description);
    }
}

// Doubles are narrowed to 32-bit floats and 64-bit integers to 32 bits; booleans travel as 0 or 1.
// Other types, nested arrays and objects among them, throw, and the message is then not sent at
// all.
void GlobalRoutingManager::addOSCArgument (juce::OSCMessage& message, const juce::var& value)
{
    if (value.isDouble())
        message.addFloat32 ((float) (double) value);
    else if (value.isInt() || value.isInt64() || value.isBool())
        message.addInt32 ((juce::int32) (int) value);
    else if (value.isString())
        message.addString (value.toString());
    else
        throw juce::String ("illegal var type for OSC data");
}
} // namespace nodalis::routing
