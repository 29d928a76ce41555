/*
 * Carries console lines through a queue to the message thread, which moves them into the history
 * and tells the listeners. A clear request travels in the same queue, so it removes the lines
 * written before it and spares later ones.
 */
#include "core/controller/CodeHandler.h"

namespace vexa
{
void MainController::CodeHandler::writeToConsole (const juce::String& text, Level level, const Processor* processor)
{
    // The weak reference in the message needs a non-const pointer.
    queue.tryPush (ConsoleMessage { level, const_cast<Processor*> (processor), text });
    triggerAsyncUpdate();
}

void MainController::CodeHandler::requestClear()
{
    queue.push (std::nullopt);
    triggerAsyncUpdate();
}

auto MainController::CodeHandler::getHistory() -> const std::deque<ConsoleMessage>&
{
    drainQueue();
    return history;
}

void MainController::CodeHandler::handleAsyncUpdate()
{
    drainQueue();
    sendSynchronousChangeMessage();
}

void MainController::CodeHandler::drainQueue()
{
    // Bounded, so that a script which prints in a loop can't hold the message thread here.
    std::optional<ConsoleMessage> message;

    for (auto remaining = queue.size(); remaining > 0 && queue.pop (message); --remaining)
    {
        if (message)
            history.push_back (std::move (*message));
        else
            history.clear();

        // A pass adds at most one line, so dropping one is enough to keep the limit.
        if (history.size() > maxNumMessages)
            history.pop_front();
    }
}
} // namespace vexa
