#pragma once

#include "scripting/objects/ScriptFile.h"

#include <juce_events/juce_events.h>

namespace vexa::ScriptingObjects
{
/** Calls a function on the message thread every 200 ms, for the progress of a long piece of work on another thread.
    The function runs under the updater's lock, and the destructor takes that lock to stop the timer, so no call starts
    during or after the destruction. Made and destroyed on any thread.
*/
class ScriptFile::PartUpdater final : private juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 200;

    explicit PartUpdater (std::function<void()>);
    ~PartUpdater() override;

private:
    void timerCallback() override;

    juce::CriticalSection lock;
    std::function<void()> update;
};
} // namespace vexa::ScriptingObjects
