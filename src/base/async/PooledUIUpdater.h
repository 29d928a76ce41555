#pragma once

#include "base/async/SuspendableTimer.h"
#include "base/containers/WeakListenerList.h"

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

    class Broadcaster
    {
    public:
        Broadcaster() = default;
        virtual ~Broadcaster() = default;

        /** Set this before other threads send. */
        void setHandler (PooledUIUpdater* updater) { handler = updater; }

        /** Any thread, without locking or allocating. However often it is sent, the next tick delivers it once. */
        void sendPooledChangeMessage();

        void addPooledListener (Listener* listener) { pooledListeners.add (listener); }
        void removePooledListener (Listener* listener) { pooledListeners.remove (listener); }

    private:
        friend class PooledUIUpdater;

        std::atomic<bool> pending { false };
        WeakListenerList<Listener> pooledListeners;
        juce::WeakReference<PooledUIUpdater> handler;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
        const juce::WeakReference<Broadcaster> self { this }; // the first weak reference allocates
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
    const std::unique_ptr<ThreadTokenQueue<juce::WeakReference<Broadcaster>>> pendingBroadcasters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PooledUIUpdater)
    const juce::WeakReference<PooledUIUpdater> self { this }; // two threads must not race to make the first one
};
} // namespace vexa
