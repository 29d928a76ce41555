/*
 * Keeps one pending change under a lock, where a newer one replaces it, and hands it to the
 * listeners either at once on the message thread or through the async updater.
 */
#include "core/controller/ProcessorChangeHandler.h"

namespace vexa
{
void MainController::ProcessorChangeHandler::sendChangeMessage (Processor* processor, EventType type, juce::NotificationType notification)
{
    {
        const std::scoped_lock guard (lock);
        pending = { processor, type };
    }

    if (notification == juce::sendNotificationSync && juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MainController::ProcessorChangeHandler::handleAsyncUpdate()
{
    std::unique_lock guard (lock);
    const auto change = std::exchange (pending, {});
    guard.unlock();

    // Null too if the module was deleted while the change waited, as the reference is weak.
    if (change.processor == nullptr)
        return;

    const dispatch::ScopedGlobalSuspender suspender (controller.getRootDispatcher());
    listeners.call ([&] (Listener& listener) { listener.moduleListChanged (change.processor, change.type); });
}
} // namespace vexa
