#pragma once

#include "base/containers/WeakListenerList.h"
#include "base/threads/SpinReadWriteLock.h"
#include "base/threads/ThreadTokenQueue.h"
#include "base/threads/WorkerThread.h"
#include "core/controller/Dispatchable.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/ScriptTaskQueue.h"

namespace vexa
{
class JavascriptProcessor;

/** A debugger. A script pauses only while there is one to resume it. */
class JavascriptSleepListener
{
public:
    virtual ~JavascriptSleepListener() = default;

    /** Called on the message thread. */
    virtual void sleepStateChanged (const juce::Identifier& pausePoint, int lineNumber, bool isSleeping) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptSleepListener)
};

/** The one thread on which a controller's scripts are compiled and their callbacks run. It is a service of the controller.

    Each pass serves compilations first, then callbacks of high and of low priority, then paint routines. Every task runs
    under the script lock.
*/
class JavascriptThreadPool final : public ScriptTaskQueue, private Dispatchable, private WorkerThread
{
public:
    struct Task
    {
        enum class Type
        {
            Compilation = 0,
            HighPriorityCallback = 2,
            LowPriorityCallback = 3,
            DeferredPaintRoutine = 4,
            Empty = 5
        };

        using Function = std::function<juce::Result()>;

        Type type = Type::Empty;
        juce::WeakReference<JavascriptProcessor> processor;
        Function function;
    };

    /** Pauses the scripting or the loading thread while it is constructed, until a debugger resumes it or a script is compiled. */
    class ScopedSleeper
    {
    public:
        ScopedSleeper (JavascriptThreadPool&, const juce::Identifier& pausePoint, int lineNumber);
        ~ScopedSleeper();

    private:
        void sendMessage (bool isSleeping);

        JavascriptThreadPool& pool;
        const juce::Identifier pausePoint;
        const int lineNumber;
        const bool wasSleeping, pauses;

        JUCE_DECLARE_NON_COPYABLE (ScopedSleeper)
    };

    explicit JavascriptThreadPool (MainController*);
    ~JavascriptThreadPool() override;

    /** Runs the function now where the calling thread may, and else queues it. The audio thread's tasks are dropped. */
    void enqueueTask (Task::Type, JavascriptProcessor*, Task::Function);

    /** Waits for the next pass, and doesn't ask for one. */
    void addDeferredPaintJob (JavascriptProcessor*, std::function<void()> paint);

    void addSleepListener (JavascriptSleepListener* listener) { sleepListeners.add (listener); }
    void removeSleepListener (JavascriptSleepListener* listener) { sleepListeners.remove (listener); }
    bool isSleeping() const noexcept { return sleeping; }
    void resume() noexcept { resumeRequested = true; }

    Task::Type getCurrentTaskType() const noexcept { return currentType; }

    /** Held for writing by each queued compilation, so that a reader may look into an engine without the script lock. */
    SpinReadWriteLock& getLookupLock() noexcept { return lookupLock; }

    juce::Thread::ThreadID getScriptingThreadId() const noexcept override { return scriptingThreadId; }
    bool isBusy() const noexcept override { return currentType != Task::Type::Empty; }
    void enqueueCompilation (Processor*, SafeFunctionCall::Function) override;
    void deactivateSleepUntilCompilation() noexcept override { allowSleep = false; }
    void stopScriptingThread() override;

private:
    struct Compilation
    {
        Task::Function function;
        SuspendHelpers::ScopedTicket ticket;
    };

    void run() override;
    void serveCompilations();
    void serveCallbacks();
    void dropCallbacks();

    bool mayRunNow (Task::Type, TargetThread caller) const noexcept;
    void queueCompilation (Task::Function);
    /** The text is the failure of a task without a function: one run at once is told apart from one that was queued. */
    juce::Result callWithResult (const Task&, const char* noFunctionText = "invalid function");
    juce::Result callAs (Task::Type, const Task::Function&, const char* noFunctionText);

    MainController& controller;
    ThreadTokenQueue<Compilation> compilations { 128 };
    ThreadTokenQueue<Task> highPriorityTasks { 2048 }, lowPriorityTasks { 8192 }, paintJobs { 1024 };

    WeakListenerList<JavascriptSleepListener> sleepListeners;
    SpinReadWriteLock lookupLock;
    std::atomic<bool> sleeping { false }, resumeRequested { false }, allowSleep { true }, stopped { false };
    std::atomic<Task::Type> currentType { Task::Type::Empty };
    std::atomic<juce::Thread::ThreadID> scriptingThreadId { nullptr };
};
} // namespace vexa
