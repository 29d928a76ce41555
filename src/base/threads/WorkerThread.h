#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Maps a priority from 0 (lowest) to 10 (highest) onto JUCE's. */
juce::Thread::Priority toThreadPriority (int priority) noexcept;

/** A thread that the audio thread can wake, and that stops by request: it is joined, never killed.

    A derived class calls stop() in its destructor, before the members that run() uses are gone.
*/
class WorkerThread : public juce::Thread
{
public:
    explicit WorkerThread (const juce::String& name);
    ~WorkerThread() override;

    void start (int priority);
    void stop();

    /** Any thread. Unlike notify(), it takes no lock. */
    void wake() noexcept;

protected:
    /** Returns at once if wake() was called since the last wait. */
    void waitForWork (int timeLimitMs) noexcept;

private:
    struct Semaphore;
    const std::unique_ptr<Semaphore> semaphore;
};
} // namespace vexa
