/*
 * Runs a job for a module only while that module's gate is open, and makes closing the gate wait
 * for jobs on other threads. call() enters the gate, runs the function and leaves again through a
 * guard on its stack. The guards of one thread form a linked list, from which close() learns how
 * many of the calls inside are its own.
 */
#include "core/controller/SafeFunctionCall.h"

#include "core/processors/Processor.h"

namespace vexa
{
namespace
{
/** The gates that the calling thread is inside, innermost first, as the frames of the calls that entered them. */
struct Entered
{
    const SafeFunctionCall::Gate* gate;
    const Entered* outer;
};

thread_local const Entered* innermostEntered = nullptr;

int countEnteredByThisThread (const SafeFunctionCall::Gate* gate) noexcept
{
    auto count = 0;

    for (auto* entered = innermostEntered; entered != nullptr; entered = entered->outer)
        count += entered->gate == gate ? 1 : 0;

    return count;
}
} // namespace

Processor* SafeFunctionCall::Gate::enter()
{
    const std::scoped_lock guard (lock);

    // A refused call isn't counted, so it must not call leave() either.
    if (target != nullptr)
        ++numInside;

    return target;
}

void SafeFunctionCall::Gate::leave()
{
    {
        const std::scoped_lock guard (lock);
        --numInside;
    }

    hasLeft.notify_all();
}

void SafeFunctionCall::Gate::close()
{
    std::unique_lock guard (lock);
    target = nullptr;

    // A job that closes the gate it is inside can't leave before this returns. With one such call
    // here and one on another thread, numInside is 2 and ownCalls is 1, so the wait ends when the
    // other leaves.
    const auto ownCalls = countEnteredByThisThread (this);
    hasLeft.wait (guard, [&] { return numInside <= ownCalls; });
}

bool SafeFunctionCall::Gate::isClosed() const
{
    const std::scoped_lock guard (lock);
    return target == nullptr;
}

//==============================================================================
SafeFunctionCall::SafeFunctionCall (Processor* target, Function job)
    : gate (target != nullptr ? target->getJobGate() : nullptr), function (std::move (job))
{
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    if (gate == nullptr || function == nullptr)
        return Status::noProcessor;

    /** Holds the gate for the job, and marks it as entered by this thread. */
    struct Inside
    {
        explicit Inside (SafeFunctionCall::Gate& g) : gate (g), target (g.enter()), entered { &g, innermostEntered }
        {
            // Links to this object's own member, which stays valid because the guard lives on the
            // stack until the job is over.
            if (target != nullptr)
                innermostEntered = &entered;
        }

        ~Inside()
        {
            if (target != nullptr)
            {
                innermostEntered = entered.outer;
                gate.leave();
            }
        }

        SafeFunctionCall::Gate& gate;
        Processor* const target;
        const Entered entered;
    };

    const Inside inside (*gate);

    if (inside.target == nullptr)
        return Status::processorDeleted;

    return inside.target->isWaitingForDeletion() ? Status::noProcessor : function (inside.target);
}
} // namespace vexa
