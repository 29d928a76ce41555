#pragma once

#include <juce_events/juce_events.h>

namespace vexa
{
/** A member that runs one function of its owner on the message thread, whichever thread asks. Posted calls coalesce. */
class MessageThreadCall final : private juce::AsyncUpdater
{
public:
    explicit MessageThreadCall (std::function<void()> functionToCall) : function (std::move (functionToCall)) {}

    /** At once on the message thread, and posted from any other. */
    void call()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            function();
        else
            post();
    }

    void post() { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override { function(); }

    const std::function<void()> function;
};
} // namespace vexa
