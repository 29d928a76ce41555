/*
 * Passes states and flushes down the tree, from the root through managers and sources to the
 * senders. Managers and sources enter themselves in their parent's list when constructed and leave
 * it when destroyed. The manager's timer drives asynchronous delivery, while synchronous messages
 * go straight through a sender.
 */
#include "base/dispatch/Source.h"

namespace vexa::dispatch
{
void RootObject::setState (const HashedPath& path, State newState)
{
    if (newState == State::shutdown)
        state = newState;

    managers.forEach ([&] (SourceManager* manager) { manager->setState (path, newState); });
}

// A nested suspender finds the state already paused and so does nothing, here or in its
// destructor. The member root must be declared before previous, whose initialiser uses it.
ScopedGlobalSuspender::ScopedGlobalSuspender (RootObject& rootObject) : root (rootObject), previous (root.state.exchange (State::paused))
{
    if (previous != State::paused)
        root.setState (HashedPath::everything(), State::paused);
}

ScopedGlobalSuspender::~ScopedGlobalSuspender()
{
    if (previous == State::paused)
        return;

    root.setState (HashedPath::everything(), previous);
    // The root counts as paused until everything has resumed, so a suspender created by a
    // synchronous delivery on the way is treated as nested.
    root.state = previous;
}

SourceManager::SourceManager (RootObject& rootObject, HashedName name)
    : SimpleTimer (rootObject.updater, false), root (rootObject), id (name)
{
    root.managers.add (this);
    startOrStop (true);
}

SourceManager::~SourceManager()
{
    startOrStop (false);
    root.managers.remove (this);
    jassert (sources.isEmpty());
}

void SourceManager::setState (const HashedPath& path, State state)
{
    if (matchesPath (path))
        sources.forEach ([&] (Source* source) { source->setState (path, state); });
}

void SourceManager::flush (DispatchType type)
{
    sources.forEach ([type] (Source* source) { source->flush (type); });
}

void SourceManager::timerCallback()
{
    // Two rounds let the urgent changes of all sources go before the asynchronous ones of any; the
    // second alone would finish each source in turn.
    flush (DispatchType::asyncHiPriority);
    flush (DispatchType::async);
}

Source::Source (SourceManager& sourceManager, SourceOwner* sourceOwner, HashedName name)
    : manager (sourceManager), owner (sourceOwner), id (name)
{
    manager.sources.add (this);
}

// Removal comes before the senders are destroyed with the other members, so a flush can't meet
// them half gone.
Source::~Source() { manager.sources.remove (this); }

SlotSender* Source::getSlotSender (int index) const noexcept
{
    if (everyIndexIsTheFirst)
        index = 0;

    return index >= 0 && index < numSenders ? senders[(size_t) index].get() : nullptr;
}

void Source::addSlotSender (HashedName senderId, int numSlots)
{
    const int index = numSenders;
    senders.at ((size_t) index) = std::make_unique<SlotSender> (*this, index, senderId, numSlots);
    // The count is raised only once the sender is in place, since other threads read the array up
    // to that count.
    numSenders = index + 1;
}

void Source::setState (const HashedPath& path, State newState)
{
    if (! matchesPath (path))
        return;

    state = newState;

    for (int i = 0; i < numSenders; ++i)
        senders[(size_t) i]->setState (path, newState);
}

void Source::flush (DispatchType type)
{
    // This holds back flushes from the manager only; a synchronous send skips it and is stopped by
    // the queue's own state.
    if (state == State::running)
        for (int i = 0; i < numSenders; ++i)
            senders[(size_t) i]->flush (type);
}
} // namespace vexa::dispatch
