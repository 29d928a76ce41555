#pragma once

#include <atomic>

namespace vexa
{
/** Paces a busy wait: a few tries back to back, then pauses that grow, and after 20 tries a yield of the thread before each
    further one, so that a holder that shares the core can finish. */
class SpinWait
{
public:
    void pause() noexcept;

private:
    int numTries = 0;
};

/** Guards a few instructions that the audio thread shares with other threads. Works with std::scoped_lock. */
class SpinLock
{
public:
    bool try_lock() noexcept { return ! taken.exchange (true, std::memory_order_acquire); }
    void unlock() noexcept { taken.store (false, std::memory_order_release); }

    void lock() noexcept
    {
        for (SpinWait wait; ! try_lock();)
            wait.pause();
    }

private:
    std::atomic<bool> taken { false };
};
} // namespace vexa
