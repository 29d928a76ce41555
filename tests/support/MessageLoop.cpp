/*
 * Runs JUCE's message loop in slices of 1 ms until a condition holds or the time is up. To deliver
 * what is pending, it posts a marker message and pumps until that has arrived.
 */
#include "support/MessageLoop.h"

#include "support/TimeLimits.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace vexa::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeLimitMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + scaleTimeLimit (timeLimitMs);

    while (! condition())
    {
        // Checked after the condition, so one that already holds succeeds even with no time left.
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    return true;
}

void pumpPending()
{
    // Shared with the callback, which may still run after a timeout has ended this function.
    const auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    EXPECT_TRUE (pumpUntil ([&] { return *reached; }));
}
} // namespace vexa::test
