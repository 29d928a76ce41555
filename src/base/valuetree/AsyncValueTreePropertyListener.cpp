/*
 * Collects a tree's property changes under a lock and hands them to the derived class one by one
 * when the dispatcher calls back. The list is emptied only once its last entry has been taken, so
 * changes made during a callback join the same pass.
 */
#include "base/valuetree/AsyncValueTreePropertyListener.h"

namespace vexa
{
AsyncValueTreePropertyListener::AsyncValueTreePropertyListener (const juce::ValueTree& tree, UpdateDispatcher* updateDispatcher)
    : UpdateDispatcher::Listener (updateDispatcher), state (tree)
{
    pendingChanges.reserve (1024);
    state.addListener (this);
}

AsyncValueTreePropertyListener::~AsyncValueTreePropertyListener() { state.removeListener (this); }

void AsyncValueTreePropertyListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    const std::scoped_lock guard (lock);

    const auto waiting = pendingChanges.begin() + (std::ptrdiff_t) nextChange;

    // Only undelivered entries are compared, so a property set again from its own callback is
    // queued anew.
    if (const Change change (tree, id); std::find (waiting, pendingChanges.end(), change) == pendingChanges.end())
        pendingChanges.push_back (change);

    triggerAsyncUpdate();
}

void AsyncValueTreePropertyListener::handleDispatchedUpdate()
{
    // A change can make the derived class's owner rebuild, and delete this.
    for (const juce::WeakReference<UpdateDispatcher::Listener> alive (this); alive != nullptr;)
    {
        std::unique_lock guard (lock);

        if (nextChange == pendingChanges.size())
        {
            pendingChanges.clear();
            nextChange = 0;
            return;
        }

        auto change = std::move (pendingChanges[nextChange++]);
        // The callback may set properties and so enter valueTreePropertyChanged(), which takes
        // this same lock.
        guard.unlock();

        asyncValueTreePropertyChanged (change.first, change.second);
    }
}
} // namespace vexa
