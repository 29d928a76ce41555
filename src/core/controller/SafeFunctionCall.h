#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vexa
{
class Processor;

/** A job for a module that may be deleted before the job's turn comes. */
class SafeFunctionCall
{
public:
    enum class Status
    {
        OK = 0,
        stopped = 1, ///< The job gave up, or found nothing to act on.
        processorDeleted = 2,
        noProcessor = 3 ///< There never was one, or it is on its way out.
    };

    using Function = std::function<Status (Processor*)>;

    /** What a module shares with the jobs made for it, so that no job meets it half destroyed.

        A job enters the gate for as long as it runs, and none enters once the gate is closed. A module closes its gate
        before any of its destructors runs, and closing waits for the jobs inside that run on other threads: a job that
        runs on the closing thread itself has called the deletion and goes on at its own risk. Any thread; a job may be
        made on the audio thread, which only copies the pointer to the gate.
    */
    class Gate
    {
    public:
        explicit Gate (Processor& owner) noexcept : target (&owner) {}

        /** Null once closed; otherwise the caller is inside until leave(). */
        Processor* enter();
        void leave();

        void close();
        bool isClosed() const;

    private:
        mutable std::mutex lock;
        std::condition_variable hasLeft;
        Processor* target;
        int numInside = 0;
    };

    SafeFunctionCall() = default;
    SafeFunctionCall (Processor*, Function);

    Status call() const;

private:
    std::shared_ptr<Gate> gate;
    Function function;
};
} // namespace vexa
