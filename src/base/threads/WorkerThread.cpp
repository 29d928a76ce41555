/*
 * Pairs a JUCE thread with a counting semaphore, which wake() signals and waitForWork() drains.
 */
#include "base/threads/WorkerThread.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

namespace vexa
{
juce::Thread::Priority toThreadPriority (int priority) noexcept
{
    using enum juce::Thread::Priority;
    return priority >= 9 ? highest : priority >= 7 ? high : priority >= 4 ? normal : priority >= 2 ? low : background;
}

struct WorkerThread::Semaphore : moodycamel::LightweightSemaphore
{
    Semaphore() : LightweightSemaphore (0, 0) {}
};

WorkerThread::WorkerThread (const juce::String& name) : Thread (name), semaphore (std::make_unique<Semaphore>()) {}

WorkerThread::~WorkerThread() { jassert (! isThreadRunning()); }

void WorkerThread::start (int priority) { startThread (toThreadPriority (priority)); }

void WorkerThread::stop()
{
    // The flag goes up before the signal, so a thread that wakes finds the exit request. The -1
    // waits without a time limit.
    signalThreadShouldExit();
    wake();
    stopThread (-1);
}

void WorkerThread::wake() noexcept { semaphore->signal(); }

void WorkerThread::waitForWork (int timeLimitMs) noexcept
{
    // Takes every pending signal at once: three wakes end one wait, not three.
    semaphore->waitMany (std::numeric_limits<int>::max(), (std::int64_t) timeLimitMs * 1000);
}
} // namespace vexa
