#pragma once

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace vexa
{
/** A queue of fixed size from one producing thread to one consuming thread. Neither side locks or allocates.

    A ring of slots made up front, with one index that only the producer moves and one that only the consumer moves.
*/
template <typename ElementType>
class LockfreeQueue
{
public:
    explicit LockfreeQueue (int capacity) : slots ((size_t) std::max (capacity, 1) + 1) {}

    /** Producer only. False if the queue is full; the element is then left as it was. */
    template <typename Source>
    bool push (Source&& element)
    {
        const auto tail = writeIndex.load (std::memory_order_relaxed), next = following (tail);

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[tail] = std::forward<Source> (element);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer only. */
    bool pop (ElementType& element)
    {
        const auto head = readIndex.load (std::memory_order_relaxed);

        if (head == writeIndex.load (std::memory_order_acquire))
            return false;

        element = std::move (slots[head]);
        readIndex.store (following (head), std::memory_order_release);
        return true;
    }

    /** Takes elements out, oldest first, for as long as the function returns true. True if none is left. */
    template <typename Function>
    bool callForEveryElementInQueue (Function&& function)
    {
        for (ElementType element {}; pop (element);)
            if (! function (element))
                return false;

        return true;
    }

private:
    size_t following (size_t index) const noexcept { return index + 1 == slots.size() ? 0 : index + 1; }

    std::vector<ElementType> slots;
    std::atomic<size_t> readIndex { 0 }, writeIndex { 0 };
};
} // namespace vexa
