#pragma once

#include <juce_events/juce_events.h>

namespace vexa
{
/** Runs a function once, later, on the message thread. Make it with `new` and forget it: it deletes itself.

    One that is still waiting when the plug-in is unloaded goes without running.
*/
class DelayedFunctionCaller final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    DelayedFunctionCaller (std::function<void()> f, int delayMs) : function (std::move (f)) { startTimer (delayMs); }

private:
    ~DelayedFunctionCaller() override = default;

    void timerCallback() override
    {
        const auto f = std::move (function);
        delete this;

        if (f)
            f();
    }

    std::function<void()> function;
};
} // namespace vexa
