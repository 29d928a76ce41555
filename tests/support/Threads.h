#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace vexa::test
{
/** Calls the function on that many new threads at once, each with its index, and waits for them all. */
template <typename Function>
void runOnThreads (int numThreads, Function&& function)
{
    std::vector<std::jthread> threads;

    for (int index = 0; index < numThreads; ++index)
        threads.emplace_back ([&function, index] { function (index); });
}

/** Calls a function over and over on a thread of its own until it is destroyed.

    Waiting for its calls orders nothing, so a race detector still sees whatever the calls race with on another thread.
*/
class Repeater
{
public:
    template <typename Function>
    explicit Repeater (Function function)
        : thread (
            [this, function = std::move (function)] (const std::stop_token& stop)
            {
                for (; ! stop.stop_requested(); calls.fetch_add (1, std::memory_order_relaxed))
                    function();
            })
    {
    }

    /** Returns once the function has been called that many more times. */
    void waitForCalls (int count) const
    {
        for (const auto end = calls.load (std::memory_order_relaxed) + count; calls.load (std::memory_order_relaxed) < end;)
            std::this_thread::yield();
    }

private:
    std::atomic<int> calls { 0 };
    std::jthread thread;
};
} // namespace vexa::test
