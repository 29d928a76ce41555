#include "base/async/UpdateDispatcher.h"

#include "base/threads/ThreadTokenQueue.h"

namespace vexa
{
void UpdateDispatcher::Listener::triggerAsyncUpdate()
{
    // Also when already queued: a trigger after a cancel, before the tick, would otherwise be lost.
    wanted = true;

    if (auto* owner = dispatcher.get(); owner != nullptr && ! queued.exchange (true))
        owner->pendingListeners->push (self);
}

UpdateDispatcher::UpdateDispatcher() : pendingListeners (std::make_unique<ThreadTokenQueue<juce::WeakReference<Listener>>> (8192))
{
    startTimer (30);
}

UpdateDispatcher::~UpdateDispatcher() { stopTimer(); }

void UpdateDispatcher::timerCallback()
{
    // Counted first, so that a listener that triggers itself waits for the next tick.
    juce::WeakReference<Listener> entry;

    for (auto remaining = pendingListeners->size(); remaining > 0 && pendingListeners->pop (entry); --remaining)
        if (auto* listener = entry.get())
        {
            listener->queued = false;

            if (listener->wanted.exchange (false))
                listener->handleDispatchedUpdate();
        }
}
} // namespace vexa
