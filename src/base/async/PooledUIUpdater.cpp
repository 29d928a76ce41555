#include "base/async/PooledUIUpdater.h"

#include "base/threads/ThreadTokenQueue.h"

namespace vexa
{
PooledUIUpdater::Broadcaster::Broadcaster() : gate (std::make_shared<Gate>()) { gate->target = this; }

PooledUIUpdater::Broadcaster::~Broadcaster() { stopDeliveries(); }

void PooledUIUpdater::Broadcaster::stopDeliveries() noexcept
{
    const std::scoped_lock guard (gate->lock);
    gate->target = nullptr;
}

void PooledUIUpdater::Broadcaster::sendPooledChangeMessage()
{
    auto* updater = handler.get();

    // Copying the gate only counts up, and the broadcaster's own copy keeps it from being freed here.
    if (updater != nullptr && ! pending.exchange (true) && ! updater->pendingBroadcasters->tryPush (std::shared_ptr (gate)))
        pending = false;
}

bool PooledUIUpdater::Broadcaster::postToMessageThread (std::function<void (Broadcaster&)> function)
{
    return juce::MessageManager::callAsync (
        [target = gate, function = std::move (function)]
        {
            const std::scoped_lock guard (target->lock);

            if (target->target != nullptr)
                function (*target->target);
        });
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
      pendingBroadcasters (std::make_unique<ThreadTokenQueue<std::shared_ptr<Broadcaster::Gate>>> (8192))
{
    startTimer (30);
}

PooledUIUpdater::~PooledUIUpdater() { stopTimer(); }

void PooledUIUpdater::timerCallback()
{
    timers->forEach ([] (SimpleTimer* timer) { timer->timerCallback(); });

    // Counted first, so that a listener that sends again is heard on the next tick and can't keep this one going.
    std::shared_ptr<Broadcaster::Gate> entry;

    for (auto remaining = pendingBroadcasters->size(); remaining > 0 && pendingBroadcasters->pop (entry); --remaining)
    {
        // Held through the calls: a thread that destroys the broadcaster meanwhile waits for them.
        const std::scoped_lock guard (entry->lock);

        if (auto* broadcaster = entry->target)
        {
            broadcaster->pending = false;
            broadcaster->pooledListeners.call ([broadcaster] (Listener& listener) { listener.handlePooledMessage (broadcaster); });
        }
    }
}
} // namespace vexa
