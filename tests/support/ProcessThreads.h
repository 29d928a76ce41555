#pragma once

#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace vexa::test
{
/** The threads of this process, but JUCE's timer thread, which the test program's JUCE keeps until it shuts down. */
inline int countThreads()
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        count += task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer";

    return count;
}

/** Counts the threads when it is made, and then tells whether the process has come back to that count. */
class ThreadCount
{
public:
    /** JUCE detaches its threads, so one that was stopped may take a moment to leave the process. A thread that an
        earlier test left ending may leave meanwhile too, so fewer than before counts as back: what this looks for is
        a thread that stayed. */
    testing::AssertionResult isBack() const
    {
        if (pumpUntil ([this] { return countThreads() <= before; }, 20000))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << countThreads() << " threads, where there were " << before;
    }

private:
    // A sanitizer starts a thread of its own when the first one is made.
    const int before = (std::thread ([] {}).join(), countThreads());
};
} // namespace vexa::test
