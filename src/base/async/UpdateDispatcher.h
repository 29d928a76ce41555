#pragma once

#include "base/async/SuspendableTimer.h"

namespace vexa
{
template <typename>
class ThreadTokenQueue;

/** Batches the updates of many interface objects, and delivers them on the message thread every 30 ms. */
class UpdateDispatcher final : public SuspendableTimer
{
public:
    class Listener
    {
    public:
        explicit Listener (UpdateDispatcher* owner) : dispatcher (owner) {}
        virtual ~Listener() = default;

        virtual void handleDispatchedUpdate() = 0;

        /** Any thread, the audio thread included. Triggers between two ticks make one call. */
        void triggerAsyncUpdate();

        /** Drops a request still waiting for its tick; true when it had been cancelled already. */
        bool cancelPendingUpdate() noexcept { return queued.load() && ! wanted.exchange (false); }

    private:
        friend class UpdateDispatcher;

        const juce::WeakReference<UpdateDispatcher> dispatcher;
        std::atomic<bool> wanted { false }, queued { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        const juce::WeakReference<Listener> self { this }; // the first weak reference allocates
    };

    UpdateDispatcher();
    ~UpdateDispatcher() override;

    /** While suspended, requests are kept. */
    void setSuspended (bool shouldBeSuspended) { suspendTimer (shouldBeSuspended); }

    void timerCallback() override;

private:
    const std::unique_ptr<ThreadTokenQueue<juce::WeakReference<Listener>>> pendingListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDispatcher)
    const juce::WeakReference<UpdateDispatcher> self { this }; // two threads must not race to make the first one
};
} // namespace vexa
