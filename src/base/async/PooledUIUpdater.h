#pragma once

#include "base/async/SuspendableTimer.h"
#include "base/containers/WeakListenerList.h"

#include <functional>
#include <mutex>

namespace vexa
{
template <typename>
class ThreadTokenQueue;

/** One 30 ms tick on the message thread, shared by all of a plug-in instance's timers and broadcasters.

    The updater and those that use it may be destroyed in any order.
*/
class PooledUIUpdater : public SuspendableTimer
{
public:
    class Broadcaster;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handlePooledMessage (Broadcaster*) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Sends to the message thread from any thread. It may be destroyed on any thread: that waits for a delivery in
        progress on the message thread, and no later one reaches it.
    */
    class Broadcaster
    {
    public:
        Broadcaster();
        virtual ~Broadcaster();

        /** Set this before other threads send. */
        void setHandler (PooledUIUpdater* updater) { handler = updater; }

        /** Any thread, without locking or allocating. However often it is sent, the next tick delivers it once. */
        void sendPooledChangeMessage();

        void addPooledListener (Listener* listener) { pooledListeners.add (listener); }
        void removePooledListener (Listener* listener) { pooledListeners.remove (listener); }

    protected:
        /** Runs the function on the message thread unless the broadcaster has gone by then. Not for the audio thread.
            False if there is no message thread to post to.
        */
        bool postToMessageThread (std::function<void (Broadcaster&)>);

        /** Waits for a delivery in progress, and lets none through afterwards. A subclass whose members its listeners
            read calls this first in its destructor; the base calls it anyway.
        */
        void stopDeliveries() noexcept;

    private:
        friend class PooledUIUpdater;

        /** Shared with the messages on their way, which may outlive the broadcaster. */
        struct Gate
        {
            std::recursive_mutex lock;
            Broadcaster* target = nullptr; // under the lock
        };

        std::atomic<bool> pending { false };
        WeakListenerList<Listener> pooledListeners;
        juce::WeakReference<PooledUIUpdater> handler;
        const std::shared_ptr<Gate> gate;
    };

    /** Called on every tick while it runs. */
    class SimpleTimer
    {
    public:
        explicit SimpleTimer (PooledUIUpdater*, bool shouldStart = true);
        virtual ~SimpleTimer();

        virtual void timerCallback() = 0;

        /** Any thread but the audio thread. Stopping waits for a callback in progress on another thread, so a timer that
            lives off the message thread starts at the end of its constructor and stops at the start of its destructor.
        */
        void startOrStop (bool shouldRun);
        bool isTimerRunning() const noexcept { return running; }

    private:
        const std::weak_ptr<CallbackList<SimpleTimer*>> timers;
        std::atomic<bool> running { false };

        JUCE_DECLARE_NON_COPYABLE (SimpleTimer)
    };

    PooledUIUpdater();
    ~PooledUIUpdater() override;

    /** Runs the timers, then delivers the messages that were sent before this tick. */
    void timerCallback() override;

private:
    const std::shared_ptr<CallbackList<SimpleTimer*>> timers;
    const std::unique_ptr<ThreadTokenQueue<std::shared_ptr<Broadcaster::Gate>>> pendingBroadcasters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PooledUIUpdater)
    const juce::WeakReference<PooledUIUpdater> self { this }; // two threads must not race to make the first one
};
} // namespace vexa
