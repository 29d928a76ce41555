#pragma once

#include "base/async/SuspendableTimer.h"

namespace vexa
{
/** An AsyncUpdater for the audio thread: a trigger only sets a flag, which the message thread looks at every 30 ms. */
class LockfreeAsyncUpdater : private SuspendableTimer
{
public:
    LockfreeAsyncUpdater() { startTimer (30); }

    virtual void handleAsyncUpdate() = 0;

    void triggerAsyncUpdate() noexcept { pending = true; }
    void cancelPendingUpdate() noexcept { pending = false; }

    using SuspendableTimer::suspendTimer;

private:
    void timerCallback() final
    {
        if (pending.exchange (false))
            handleAsyncUpdate();
    }

    std::atomic<bool> pending { false };
};
} // namespace vexa
