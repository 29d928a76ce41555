#pragma once

#include "base/async/SuspendableTimer.h"

namespace vexa
{
/** An AsyncUpdater for the audio thread: a trigger only sets a flag, which the message thread looks at every 30 ms.

    It may be made on any thread: the message thread reaches the subclass only after a trigger. One that is destroyed off
    the message thread must not be triggered any more by then.
*/
class LockfreeAsyncUpdater
{
public:
    LockfreeAsyncUpdater() { poller.startTimer (30); }
    virtual ~LockfreeAsyncUpdater() { poller.stopTimer(); }

    virtual void handleAsyncUpdate() = 0;

    void triggerAsyncUpdate() noexcept { pending = true; }
    void cancelPendingUpdate() noexcept { pending = false; }

    void suspendTimer (bool shouldBeSuspended) { poller.suspendTimer (shouldBeSuspended); }

private:
    /** Whole before the timer starts, so that a tick during the subclass's constructor finds nothing half made. */
    struct Poller final : SuspendableTimer
    {
        explicit Poller (LockfreeAsyncUpdater& updater) : owner (updater) {}

        void timerCallback() override
        {
            if (owner.pending.exchange (false))
                owner.handleAsyncUpdate();
        }

        LockfreeAsyncUpdater& owner;
    };

    std::atomic<bool> pending { false };
    Poller poller { *this };
};
} // namespace vexa
