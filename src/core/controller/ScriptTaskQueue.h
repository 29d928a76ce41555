#pragma once

#include "core/controller/SafeFunctionCall.h"

namespace vexa
{
/** What the controller needs of the thread on which scripts run. */
class ScriptTaskQueue
{
public:
    virtual ~ScriptTaskQueue() = default;

    /** Null until the thread runs. Any thread. */
    virtual juce::Thread::ThreadID getScriptingThreadId() const noexcept = 0;
    virtual bool isBusy() const noexcept = 0;

    /** Runs the function as a compilation: on the scripting thread, with the audio suspended. */
    virtual void enqueueCompilation (Processor*, SafeFunctionCall::Function) = 0;

    /** Wakes a script that waits at a breakpoint. Called on the audio thread. */
    virtual void deactivateSleepUntilCompilation() noexcept = 0;

    /** Joins the thread. The queue itself stays until the tree is gone. */
    virtual void stopScriptingThread() = 0;
};
} // namespace vexa
