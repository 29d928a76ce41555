#pragma once

#include <juce_core/juce_core.h>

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

    SafeFunctionCall() = default;
    SafeFunctionCall (Processor*, Function);

    Status call() const;

private:
    juce::WeakReference<Processor> processor;
    Function function;
};
} // namespace vexa
