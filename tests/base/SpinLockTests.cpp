/*
 * Defines sched_yield itself and counts the calls of threads that ask for it before passing them
 * on, which shows when a waiter stops spinning and gives up its thread.
 */
#include "base/threads/SpinLock.h"
#include "support/MessageLoop.h"
#include "support/NextDefinition.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace
{
// One flag per thread keeps the yields of other threads out of the count.
thread_local bool countsYields = false;
std::atomic<int> numYields { 0 };
std::atomic<int (*)() noexcept> realYield;
} // namespace

extern "C"
{
    VEXA_PASSES_THROUGH int sched_yield() noexcept
    {
        if (countsYields)
            numYields.fetch_add (1, std::memory_order_relaxed);

        return vexa::test::findNextDefinition (realYield, "sched_yield")();
    }
}

namespace vexa::test
{
TEST (SpinLock, AWaiterGivesUpItsThreadBetweenTriesOnceTwentyHaveFailed)
{
    SpinWait wait;
    countsYields = true;

    for (int i = 0; i < 20; ++i)
        wait.pause();

    EXPECT_EQ (numYields.load(), 0);
    wait.pause();
    wait.pause();
    // Pauses 21 and 22 each yielded. The exchange also sets the count back to 0 for the waiter
    // below.
    EXPECT_EQ (numYields.exchange (0), 2);
    countsYields = false;

    SpinLock lock;
    lock.lock();
    std::atomic<bool> entered { false };

    std::thread waiter (
        [&]
        {
            countsYields = true;
            const std::scoped_lock guard (lock);
            countsYields = false;
            entered = true;
        });

    EXPECT_TRUE (pumpUntil ([&] { return numYields.load() >= 2; }));
    EXPECT_FALSE (entered);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE (entered);
}
} // namespace vexa::test
