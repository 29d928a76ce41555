#include "base/async/PooledUIUpdater.h"

#include "base/threads/ThreadTokenQueue.h"

namespace vexa
{
void PooledUIUpdater::Broadcaster::sendPooledChangeMessage()
{
    auto* updater = handler.get();

    if (updater != nullptr && ! pending.exchange (true) && ! updater->pendingBroadcasters->tryPush (juce::WeakReference (self)))
        pending = false;
}

PooledUIUpdater::SimpleTimer::SimpleTimer (PooledUIUpdater* updater, bool shouldStart)
    : timers (updater != nullptr ? updater->timers : nullptr)
{
    startOrStop (shouldStart);
}

PooledUIUpdater::SimpleTimer::~SimpleTimer() { startOrStop (false); }

void PooledUIUpdater::SimpleTimer::startOrStop (bool shouldRun)
{
    const auto list = timers.lock();

    if (list == nullptr || running.exchange (shouldRun) == shouldRun)
        return;

    // Another thread may ask for the opposite meanwhile. Whoever finishes last leaves the list as the flag says.
    do
    {
        shouldRun = running;

        if (shouldRun)
            list->addIfAbsent (this);
        else
            list->remove (this);
    } while (running != shouldRun);
}

PooledUIUpdater::PooledUIUpdater()
    : timers (std::make_shared<CallbackList<SimpleTimer*>>()),
      pendingBroadcasters (std::make_unique<ThreadTokenQueue<juce::WeakReference<Broadcaster>>> (8192))
{
    startTimer (30);
}

PooledUIUpdater::~PooledUIUpdater() { stopTimer(); }

void PooledUIUpdater::timerCallback()
{
    timers->forEach ([] (SimpleTimer* timer) { timer->timerCallback(); });

    // Counted first, so that a listener that sends again is heard on the next tick and can't keep this one going.
    juce::WeakReference<Broadcaster> entry;

    for (auto remaining = pendingBroadcasters->size(); remaining > 0 && pendingBroadcasters->pop (entry); --remaining)
        if (auto* broadcaster = entry.get())
        {
            broadcaster->pending = false;
            broadcaster->pooledListeners.call ([broadcaster] (Listener& listener) { listener.handlePooledMessage (broadcaster); });
        }
}
} // namespace vexa
