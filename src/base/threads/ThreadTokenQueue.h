#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <bit>
#include <memory>
#include <vector>

namespace vexa
{
namespace MultithreadedQueueHelpers
{
enum class ReturnStatus
{
    Continue = 0,
    SkipRemaining = 1, ///< Drop what is left without calling the function.
    Abort = 2          ///< Stop, and leave the rest queued.
};
} // namespace MultithreadedQueueHelpers

/** Carries work between any threads, oldest first, without locks.

    The elements lie in a ring that is allocated up front, so even a thread's first push allocates nothing; a
    moodycamel::ConcurrentQueue alone would allocate a producer then. That queue takes what the ring has no room for.
*/
template <typename ElementType>
class ThreadTokenQueue
{
public:
    explicit ThreadTokenQueue (int capacity) : cells (std::bit_ceil ((size_t) std::max (capacity, 2)))
    {
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].turn = i;
    }

    /** Never allocates. False if the preallocated slots are used up; the element is then left as it was. */
    bool tryPush (ElementType&& element)
    {
        if (numOverflowed > 0)
            return false;

        size_t position = 0;
        auto* cell = claim (tail, 0, position);

        if (cell == nullptr)
            return false;

        cell->element = std::move (element);
        cell->turn.store (position + 1, std::memory_order_release);
        return true;
    }

    /** Allocates only once the preallocated slots are used up. */
    void push (ElementType element)
    {
        if (tryPush (std::move (element)))
            return;

        ++numOverflowed;

        if (! overflow.enqueue (std::move (element)))
            --numOverflowed;
    }

    bool pop (ElementType& element)
    {
        const bool hasOverflowed = numOverflowed > 0;
        size_t position = 0;

        if (auto* cell = claim (head, 1, position))
        {
            element = std::exchange (cell->element, {});
            cell->turn.store (position + cells.size(), std::memory_order_release);
            return true;
        }

        // What overflowed is younger than everything in the ring, including an element that is still being written.
        if (! hasOverflowed || head != tail || ! overflow.try_dequeue (element))
            return false;

        --numOverflowed;
        return true;
    }

    /** Only a hint while other threads are at work. */
    size_t size() const noexcept
    {
        const auto oldest = head.load();
        return tail - oldest + numOverflowed;
    }

    /** An empty std::function makes this a plain clear. */
    template <typename Function>
    void callForEveryElementInQueue (Function&& function)
    {
        using enum MultithreadedQueueHelpers::ReturnStatus;

        if constexpr (requires { function.operator bool(); })
            if (! function)
                return clear();

        for (ElementType element {}; pop (element);)
        {
            const auto status = function (element);

            if (status == SkipRemaining)
                clear();

            if (status != Continue)
                return;
        }
    }

    void clear()
    {
        for (ElementType element {}; pop (element);)
            element = ElementType();
    }

private:
    /** At ring position p, `turn` is p while the cell waits for its producer and p + 1 while it waits for its consumer. */
    struct Cell
    {
        std::atomic<size_t> turn { 0 };
        ElementType element {};
    };

    Cell* claim (std::atomic<size_t>& end, size_t turnOffset, size_t& position)
    {
        for (position = end.load();;)
        {
            auto& cell = cells[position & (cells.size() - 1)];
            const auto lead = (std::ptrdiff_t) (cell.turn.load (std::memory_order_acquire) - (position + turnOffset));

            if (lead < 0)
                return nullptr;

            if (lead > 0)
                position = end.load();
            else if (end.compare_exchange_weak (position, position + 1))
                return &cell;
        }
    }

    std::vector<Cell> cells;
    std::atomic<size_t> head { 0 }, tail { 0 }, numOverflowed { 0 };
    moodycamel::ConcurrentQueue<ElementType> overflow { 0 };
};
} // namespace vexa
