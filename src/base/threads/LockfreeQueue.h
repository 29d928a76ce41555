#pragma once

#include <readerwriterqueue/readerwriterqueue.h>

namespace vexa
{
/** A queue of fixed size from one producing thread to one consuming thread. Neither side locks or allocates. */
template <typename ElementType>
class LockfreeQueue
{
public:
    explicit LockfreeQueue (int capacity) : queue ((size_t) capacity) {}

    /** False if the queue is full; the element is then left as it was. */
    template <typename Source>
    bool push (Source&& element)
    {
        return queue.try_enqueue (std::forward<Source> (element));
    }

    bool pop (ElementType& element) { return queue.try_dequeue (element); }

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
    moodycamel::ReaderWriterQueue<ElementType> queue;
};
} // namespace vexa
