#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** Can be the subject of a job that is posted to the message thread. The job is dropped if the object dies first. */
class Dispatchable
{
public:
    enum class Status
    {
        OK = 0,
        pending = 1, ///< Not now: run the job from the queue.
        aborted = 2,
        cancelled = 3
    };

    using Function = std::function<Status (Dispatchable*)>;

    Dispatchable() = default;
    virtual ~Dispatchable() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Dispatchable)
    const juce::WeakReference<Dispatchable> firstReference { this }; // making the first one allocates
};
} // namespace vexa
