/*
 * Runs a controller's scripts on one worker thread, with the script lock held around each task.
 * enqueueTask() either calls a function at once on the calling thread or queues it for run(),
 * which serves compilations before callbacks. A compilation drops the callbacks that wait, and a
 * newly queued one ends both a callback pass and a debugger's pause. The stopped flag is set once
 * and not taken back; from then on tasks are refused and the queues are emptied.
 */
#include "scripting/processors/JavascriptThreadPool.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa
{
namespace
{
using Type = JavascriptThreadPool::Task::Type;

constexpr int threadPriority = 8, idleWaitMs = 500, pausePollMs = 20, patienceMs = 100;
} // namespace

JavascriptThreadPool::JavascriptThreadPool (MainController* owner) : WorkerThread ("Javascript Thread"), controller (*owner)
{
    start (threadPriority);
    scriptingThreadId = getThreadId();
    controller.setScriptTaskQueue (this);
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    stopScriptingThread();
    controller.setScriptTaskQueue (nullptr);
}

void JavascriptThreadPool::stopScriptingThread()
{
    // No lock may be held while waiting here, since the running task may be waiting for it.
    stopped = true;
    // The flag set above refuses new tasks, the exit signal ends the loop in run() and a pause on
    // this thread, and wake() cuts an idle wait short.
    signalThreadShouldExit();
    wake();

    // The loading thread runs scripts too.
    const auto& scriptLock = controller.getLocks().getUnchecked (LockHelpers::Type::ScriptLock);

    // The lock is tried only once the thread has ended, and let go at once: getting it shows that
    // no other thread is inside a script. Each failed round aborts the scripts again and waits 20
    // ms.
    while (! waitForThreadToExit (patienceMs) || ! juce::ScopedTryLock (scriptLock).isLocked())
    {
        for (auto* script : ProcessorIterator<JavascriptProcessor> (controller.getMainSynthChain()))
            script->abortScript();

        sleep (pausePollMs);
    }

    scriptingThreadId = nullptr;

    // Clearing the queues releases the suspension tickets and script values that their entries
    // hold.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    compilations.clear();
    paintJobs.clear();
    dropCallbacks();
}

//==============================================================================
bool JavascriptThreadPool::mayRunNow (Type type, TargetThread caller) const noexcept
{
    // A low priority callback runs at once only when the scripting thread is already in one; from
    // a high priority callback it is queued. The message thread runs tasks itself only while the
    // kill state handler isn't alive.
    switch (caller)
    {
        case TargetThread::MessageThread: return ! controller.getKillStateHandler().isAlive();
        case TargetThread::SampleLoadingThread: return type != Type::LowPriorityCallback;
        case TargetThread::ScriptingThread: return type != Type::LowPriorityCallback || type == currentType;
        default: return false;
    }
}

void JavascriptThreadPool::enqueueTask (Type type, JavascriptProcessor* processor, Task::Function function)
{
    const auto caller = controller.getKillStateHandler().getCurrentThread();

    // During a pause only a compilation gets through, since it is what ends the pause.
    if (stopped || caller == TargetThread::AudioThread || (sleeping && type != Type::Compilation))
        return;

    Task task { type, processor, std::move (function) };

    if (mayRunNow (type, caller))
    {
        // Nobody else learns how a task that the loading thread ran for itself went.
        if (const auto result = callWithResult (task); result.failed() && caller == TargetThread::SampleLoadingThread)
            controller.getConsoleHandler().writeToConsole (result.getErrorMessage(), MainController::CodeHandler::Level::Error,
                                                           dynamic_cast<Processor*> (task.processor.get()));
    }
    else if (type == Type::Compilation)
        queueCompilation ([this, compilation = std::move (task)] { return callWithResult (compilation, "Invalid function call"); });
    else if (type == Type::HighPriorityCallback || type == Type::LowPriorityCallback)
        (type == Type::HighPriorityCallback ? highPriorityTasks : lowPriorityTasks).push (std::move (task));

    wake();
}

void JavascriptThreadPool::addDeferredPaintJob (JavascriptProcessor* processor, std::function<void()> paint)
{
    const auto routine = [job = std::move (paint)]
    {
        job();
        return juce::Result::ok();
    };

    if (! stopped)
        paintJobs.push ({ Type::DeferredPaintRoutine, processor, routine });
}

void JavascriptThreadPool::enqueueCompilation (Processor* processor, SafeFunctionCall::Function function)
{
    queueCompilation (
        [job = SafeFunctionCall (processor, std::move (function))]
        {
            job.call();
            return juce::Result::ok();
        });
}

void JavascriptThreadPool::queueCompilation (Task::Function function)
{
    if (stopped)
        return;

    // The ticket is made when the compilation is queued and lasts until its entry is destroyed, so
    // it covers the waiting time as well.
    compilations.push ({ std::move (function), SuspendHelpers::ScopedTicket (&controller) });
    wake();
}

//==============================================================================
void JavascriptThreadPool::run()
{
    while (! threadShouldExit())
    {
        serveCompilations();
        serveCallbacks();

        // The low priority and paint queues don't prevent the wait. A paint job wakes nobody, so
        // it can lie there for up to 500 ms if nothing else wakes the thread.
        if (compilations.size() == 0 && highPriorityTasks.size() == 0)
            waitForWork (idleWaitMs);
    }
}

void JavascriptThreadPool::serveCompilations()
{
    for (Compilation next; ! stopped && compilations.pop (next); next = {})
    {
        // What was queued for the old script must not meet the new one.
        dropCallbacks();
        controller.getKillStateHandler().suspendAudio();
        allowSleep = true;

        // This lock comes before the script lock, so a thread that needs both must take them in
        // the same order.
        const SpinReadWriteLock::ScopedWriteLock lookup (lookupLock);
        callAs (Type::Compilation, next.function, "Invalid function call");
    }

    allowSleep = true;
}

void JavascriptThreadPool::serveCallbacks()
{
    // A script that has failed loses the rest of this pass, but for its urgent callbacks. The other scripts go on: one
    // module's error would else throw away every other module's callbacks.
    juce::Array<JavascriptProcessor*> failed;

    // The queues are asked anew for each task, so a high priority callback that another thread
    // pushes during a low one comes before the next low one. A waiting compilation ends the pass.
    const auto takeNext = [this] (Task& task) {
        return ! stopped && compilations.size() == 0
               && (highPriorityTasks.pop (task) || lowPriorityTasks.pop (task) || paintJobs.pop (task));
    };

    for (Task task; takeNext (task);)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        // A deleted processor gives null here. Its first task fails and null joins the list, so
        // later low priority tasks of deleted processors are skipped.
        auto* processor = task.processor.get();

        if ((task.type == Type::HighPriorityCallback || ! failed.contains (processor))
            && callWithResult (task, "Invalid function call").failed())
            failed.addIfNotAlreadyThere (processor);

        // It may hold the last reference to a script value.
        task = {};
    }
}

void JavascriptThreadPool::dropCallbacks()
{
    // Held because destroying a task may release script values. Paint jobs stay queued.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    highPriorityTasks.clear();
    lowPriorityTasks.clear();
}

juce::Result JavascriptThreadPool::callWithResult (const Task& task, const char* noFunctionText)
{
    // A processor leaves under this lock, so one that is there now stays until the task is done.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    return task.processor != nullptr ? callAs (task.type, task.function, noFunctionText) : juce::Result::fail ("Processor deleted");
}

juce::Result JavascriptThreadPool::callAs (Type type, const Task::Function& function, const char* noFunctionText)
{
    if (stopped)
        return juce::Result::fail ("Aborted");

    if (function == nullptr)
        return juce::Result::fail (noFunctionText);

    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    // Calls can nest: a high priority task run inside a low one sets 2 and then puts 3 back, and
    // the outermost call returns to Empty, which ends isBusy().
    const auto outerType = currentType.exchange (type);
    const auto result = function();
    currentType = outerType;
    return result;
}

//==============================================================================
JavascriptThreadPool::ScopedSleeper::ScopedSleeper (JavascriptThreadPool& owner, const juce::Identifier& point, int line)
    : pool (owner),
      pausePoint (point),
      lineNumber (line),
      wasSleeping (pool.sleeping),
      pauses (pool.allowSleep && ! pool.sleepListeners.isEmpty() && pool.controller.getKillStateHandler().isSampleOrScriptingThread())
{
    if (! pauses)
        return;

    // Cleared before the pause is announced, so an earlier resume() doesn't end this one.
    pool.resumeRequested = false;
    pool.sleeping = true;
    sendMessage (true);

    // A compilation ends the pause, and runs after it: it would replace the engine that the paused script stands in.
    while (pool.allowSleep && ! pool.resumeRequested && ! pool.sleepListeners.isEmpty() && pool.compilations.size() == 0
           && ! juce::Thread::currentThreadShouldExit())
        juce::Thread::sleep (pausePollMs);
}

JavascriptThreadPool::ScopedSleeper::~ScopedSleeper()
{
    if (! pauses)
        return;

    // Done while sleeping is still set, so that enqueueTask() goes on refusing callbacks
    // meanwhile. wasSleeping then keeps an outer pause in force.
    pool.dropCallbacks();
    pool.sleeping = wasSleeping;
    sendMessage (false);
}

void JavascriptThreadPool::ScopedSleeper::sendMessage (bool isSleeping)
{
    // The controller's dispatcher holds its jobs back while a compilation runs, and that may be what is paused.
    juce::MessageManager::callAsync (
        [&owner = pool, alive = juce::WeakReference<Dispatchable> (&pool), point = pausePoint, line = lineNumber, isSleeping]
        {
            // This may run after the pool has gone, so the weak reference is checked before owner
            // is touched.
            if (alive != nullptr)
                owner.sleepListeners.call ([&] (auto& listener) { listener.sleepStateChanged (point, line, isSleeping); });
        });
}
} // namespace vexa
