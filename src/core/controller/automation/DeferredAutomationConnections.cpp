/*
 * Keeps connection calls waiting until the first custom automation slot exists, then runs them
 * from the UI updater's timer. enqueue() and the timer share the list under a mutex.
 */
#include "core/controller/automation/DeferredAutomationConnections.h"

#include "core/controller/automation/UserPresetModel.h"

namespace vexa
{
DeferredAutomationConnections::DeferredAutomationConnections (MainController* owner)
    : SimpleTimer (owner->getGlobalUIUpdater(), false), controller (*owner)
{
    startOrStop (true);
}

DeferredAutomationConnections::~DeferredAutomationConnections() { startOrStop (false); }

void DeferredAutomationConnections::enqueue (Call call)
{
    const std::scoped_lock guard (lock);
    std::erase_if (calls, [] (const Call& waiting) { return ! waiting->isValid(); });
    calls.push_back (std::move (call));
}

void DeferredAutomationConnections::timerCallback()
{
    if (controller.getUserPresetModel().getNumCustomAutomationSlots() == 0)
        return;

    // Takes the list out and unlocks first: the mutex isn't recursive, so a call that adds another
    // control would otherwise deadlock.
    std::unique_lock guard (lock);
    const auto due = std::exchange (calls, {});
    guard.unlock();

    for (const auto& call : due)
        call->call();
}
} // namespace vexa
