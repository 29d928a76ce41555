#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/async/SafeLambda.h"

namespace vexa
{
/** Hands typed values to functions that are bound weakly to their owners, and remembers the last ones.

    Any thread may send. The audio thread's asynchronous sends need enableLockFreeUpdate(), since posting a message locks.
*/
template <typename... Values>
class LambdaBroadcaster final : private juce::AsyncUpdater
{
public:
    /** Cancels a posted delivery before anything else goes: left to the base, it could arrive while the list is freed. */
    ~LambdaBroadcaster() override
    {
        cancelPendingUpdate();
        lockFreeUpdater.reset();
        removeAllListeners();
    }

    /** The function takes the owner and then the values. With sendWithInitialValue it is called at once. */
    template <typename Owner, typename Function>
    void addListener (Owner& owner, Function&& function, bool sendWithInitialValue)
    {
        removeDanglingListeners();

        const auto listener = std::make_shared<SafeLambda<Owner, Values...>> (owner, std::forward<Function> (function));
        listeners.add (listener);
        updateTimer();

        if (sendWithInitialValue)
            std::apply ([&] (const Values&... values) { listener->call (values...); }, getLastValues());
    }

    /** Removes every function of that owner, and those whose owners are gone. */
    bool removeListener (const void* owner)
    {
        listeners.removeIf ([owner] (const auto& listener) { return listener->isOwner (owner) || ! listener->isValid(); });
        updateTimer();
        return true;
    }

    void removeDanglingListeners() { removeListener (nullptr); }

    void removeAllListeners()
    {
        listeners.clear();
        updateTimer();
    }

    bool hasListeners() const noexcept { return ! listeners.isEmpty(); }

    /** Lets the pooled tick deliver the asynchronous sends. Call this before other threads send; only the first call counts. */
    void enableLockFreeUpdate (PooledUIUpdater* updater)
    {
        if (updater == nullptr || lockFreeUpdater != nullptr)
            return;

        lockFreeUpdater = std::make_unique<LockFreeUpdater> (*this, updater);
        updateTimer();
    }

    /** Asynchronous sends coalesce: the listeners get the last values, once, on the message thread. */
    void sendMessage (juce::NotificationType notification, Values... values)
    {
        store ({ values... });

        if (notification == juce::dontSendNotification || ! hasListeners())
            return;

        if (notification != juce::sendNotificationAsync)
            deliverAndTidy (values...);
        else if (lockFreeUpdater != nullptr)
            lockFreeUpdater->dirty = true;
        else
            triggerAsyncUpdate();
    }

    /** Delivers the last values on the calling thread, and drops the functions whose owners have gone. */
    void sendPendingMessage()
    {
        std::apply ([this] (const Values&... values) { deliverAndTidy (values...); }, getLastValues());
    }

    std::tuple<Values...> getLastValues() const
    {
        const std::scoped_lock guard (valueLock);
        return lastValues;
    }

private:
    struct LockFreeUpdater final : PooledUIUpdater::SimpleTimer
    {
        LockFreeUpdater (LambdaBroadcaster& broadcaster, PooledUIUpdater* updater) : SimpleTimer (updater, false), owner (broadcaster) {}
        ~LockFreeUpdater() override { startOrStop (false); }

        void timerCallback() override
        {
            if (dirty.exchange (false))
                owner.handleAsyncUpdate();
        }

        LambdaBroadcaster& owner;
        std::atomic<bool> dirty { false };
    };

    void handleAsyncUpdate() override
    {
        removeDanglingListeners();
        sendPendingMessage();
    }

    /** Changes the list only where a function was found without its owner, so that a send otherwise allocates nothing. */
    void deliverAndTidy (const Values&... values)
    {
        if (! deliver (values...))
            removeDanglingListeners();
    }

    /** Swaps, so that the old values are released outside the lock. */
    void store (std::tuple<Values...> values)
    {
        const std::scoped_lock guard (valueLock);
        lastValues.swap (values);
    }

    /** Returns false where a function's owner had gone. */
    bool deliver (const Values&... values) const
    {
        auto allValid = true;

        listeners.forEach (
            [&] (const auto& listener)
            {
                if (listener->isValid())
                    listener->call (values...);
                else
                    allValid = false;
            });

        return allValid;
    }

    void updateTimer()
    {
        if (lockFreeUpdater == nullptr)
            return;

        // Looks again, because another thread may change the list before the timer has obeyed.
        for (auto settled = false; ! settled;)
        {
            const auto isWanted = hasListeners();
            lockFreeUpdater->startOrStop (isWanted);
            settled = hasListeners() == isWanted;
        }
    }

    mutable SpinLock valueLock;
    std::tuple<Values...> lastValues {};
    CallbackList<std::shared_ptr<SafeLambdaBase<Values...>>> listeners;
    std::unique_ptr<LockFreeUpdater> lockFreeUpdater;
};
} // namespace vexa
