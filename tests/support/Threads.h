#pragma once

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
} // namespace vexa::test
