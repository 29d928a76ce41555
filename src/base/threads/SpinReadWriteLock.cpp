#include "base/threads/SpinReadWriteLock.h"

#include "base/threads/SpinLock.h"

namespace vexa
{
bool SpinReadWriteLock::addReader() noexcept
{
    // Only a writer makes this fail. Losing the race to another reader just means trying again.
    for (auto count = numReaders.load(); count != writing;)
        if (numReaders.compare_exchange_weak (count, count + 1))
            return true;

    return false;
}

bool SpinReadWriteLock::enterRead() noexcept
{
    if (needsNoLocking())
        return false;

    for (SpinWait wait; ! addReader();)
        wait.pause();

    return true;
}

bool SpinReadWriteLock::tryEnterRead() noexcept { return ! needsNoLocking() && addReader(); }

void SpinReadWriteLock::exitRead() noexcept { --numReaders; }

bool SpinReadWriteLock::enterWrite() noexcept
{
    if (needsNoLocking())
        return false;

    // A waiting writer holds nobody up, so the audio thread is turned away only during the write itself. A second writer
    // waits here for the first: going on beside it would have both write at once.
    SpinWait wait;

    for (int expected = 0; ! numReaders.compare_exchange_weak (expected, writing); expected = 0)
        wait.pause();

    writerThread = juce::Thread::getCurrentThreadId();
    return true;
}

bool SpinReadWriteLock::tryEnterWrite() noexcept
{
    if (needsNoLocking())
        return false;

    if (int expected = 0; ! numReaders.compare_exchange_strong (expected, writing))
        return false;

    writerThread = juce::Thread::getCurrentThreadId();
    return true;
}

void SpinReadWriteLock::exitWrite() noexcept
{
    writerThread = nullptr;
    numReaders = 0;
}
} // namespace vexa
