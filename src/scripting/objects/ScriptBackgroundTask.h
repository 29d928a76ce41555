#pragma once

#include "base/threads/SpinReadWriteLock.h"
#include "base/threads/WorkerThread.h"
#include "core/controller/ControlledObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** Runs a script function, or a child program whose output comes back line by line, on a thread of its own; or a function
    on the loading thread with the audio suspended.

    The work ends early only by polling shouldAbort(): the thread is asked to stop and joined, never killed. A child that
    is to stop is killed, which also ends a read that waits for its output. The finish function runs on the scripting
    thread. Progress, status and properties may be touched from either side.
*/
class ScriptBackgroundTask final : public ConstScriptingObject, public ControlledObject, private WorkerThread
{
public:
    /** The debugger's view of one task; the views' room defines it. */
    class TaskViewer;

    ScriptBackgroundTask (ScriptHost*, MainController*, const juce::String& name);
    ~ScriptBackgroundTask() override;

    juce::Identifier getObjectName() const override { return "BackgroundTask"; }

    /** What a viewer of the task shows. */
    juce::String getTaskName() const { return getThreadName(); }
    bool isWorking() const { return isThreadRunning(); }
    double getProgress() const noexcept { return progress; }
    juce::String getStatusMessage() const;

    void callOnBackgroundThread (const juce::var& function);
    void runProcess (const juce::var& command, const juce::var& arguments, const juce::var& logFunction);
    bool killVoicesAndCall (const juce::var& function);

    void sendAbortSignal (bool blockUntilStopped);
    bool shouldAbort();

    void setProperty (const juce::String& id, const juce::var& value);
    juce::var getProperty (const juce::String& id) const;

    void setFinishCallback (const juce::var& function);
    void setProgress (double);
    void setStatusMessage (const juce::String&);

private:
    struct ChildProcessJob;

    void run() override;
    void runChildProcess (ChildProcessJob&);

    /** Asks the thread to stop, and ends a child, whose read would otherwise wait for output that may never come. */
    void requestStop();

    /** requestStop(), then joins. */
    void stopWork();
    void extendTimeLimit();
    void callFinishCallback (bool isFinished, bool wasCancelled) const;
    void setCurrentTask (const juce::var& function, int numArguments);

    mutable SpinReadWriteLock lock; // the status message and the properties
    juce::String statusMessage;
    juce::NamedValueSet properties;

    std::atomic<double> progress { 0.0 };
    std::atomic<int> timeOut { 500 };
    std::atomic<bool> forwardsStatus { false };

    WeakCallbackHolder currentTask, finishCallback;

    /** The engine whose functions the work runs, which joins the thread before it goes. */
    const juce::WeakReference<VexaJavascriptEngine> engine;

    /** Set by whoever starts the thread, and let go of at its end: a task that works is not destroyed. */
    juce::var keepAlive;

    std::mutex jobLock; // the job, which the thread that aborts kills
    std::unique_ptr<ChildProcessJob> job;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBackgroundTask)
};
} // namespace vexa::ScriptingObjects
