/*
 * Runs a job at once if the message thread posts it and nothing blocks it, and queues it
 * otherwise. A 30 ms timer drains the queue through the same run(), which turns an AbortSignal
 * into a status. Both paths ask isIdle() first, so jobs wait for background work to finish.
 */
#include "core/controller/LockFreeDispatcher.h"

#include "core/controller/KillStateHandler.h"

namespace vexa
{
MainController::LockFreeDispatcher::LockFreeDispatcher (MainController& owner) : controller (owner) { startTimer (30); }

MainController::LockFreeDispatcher::~LockFreeDispatcher() { stopTimer(); }

bool MainController::LockFreeDispatcher::isIdle() const noexcept
{
    // A host that has stopped calling leaves the state at Suspended after the work is done, so the tickets decide.
    const auto& killState = controller.getKillStateHandler();
    const auto state = killState.getState();

    return state == KillStateHandler::State::Suspended ? ! killState.hasPendingTickets()
                                                       : state != KillStateHandler::State::WaitingForVoices;
}

bool MainController::LockFreeDispatcher::postToMessageThread (Dispatchable* object, Dispatchable::Function function)
{
    const auto isMessageThread = controller.getKillStateHandler().getCurrentThread() == TargetThread::MessageThread;

    // A job that runs here overtakes those already queued. Any status but OK falls through to the
    // queue, so the function is then called again by a later timer pass.
    if (isMessageThread && isIdle() && run (object, function) == Dispatchable::Status::OK)
        return true;

    jobs.push ({ object, std::move (function) });
    return false;
}

void MainController::LockFreeDispatcher::sendPresetLoadMessage (bool loading)
{
    presetLoadListeners.call ([loading] (PresetLoadListener& listener) { listener.presetLoadStateChanged (loading); });
}

Dispatchable::Status MainController::LockFreeDispatcher::run (Dispatchable* object, const Dispatchable::Function& function)
{
    // The old value is put back afterwards, not false: a job may post another that runs nested,
    // and the outer one is still in the loop when that returns.
    const auto wasInLoop = inDispatchLoop.exchange (true);
    auto status = Dispatchable::Status::aborted;

    try
    {
        status = function (object);
    }
    catch (const AbortSignal&)
    {
    }

    inDispatchLoop = wasInLoop;
    return status;
}

void MainController::LockFreeDispatcher::timerCallback()
{
    // Timers run on the message thread, wherever the host has moved it.
    controller.getKillStateHandler().setCurrentThreadAsMessageThread();

    // What the jobs themselves queue waits for the next tick.
    for (auto remaining = jobs.size(); remaining > 0 && isIdle(); --remaining)
    {
        Job job;

        if (! jobs.pop (job))
            return;

        // A job posted with a null object passes this test, which is true only for a reference
        // that once had a target.
        if (job.object.wasObjectDeleted())
            continue;

        // An aborted job is dropped and the rest wait for the next tick. A pending one goes to the
        // back: of three jobs it becomes the fourth, which this pass no longer reaches.
        if (const auto status = run (job.object, job.function); status == Dispatchable::Status::aborted)
            return;
        else if (status == Dispatchable::Status::pending)
            jobs.push (std::move (job));
    }
}
} // namespace vexa
