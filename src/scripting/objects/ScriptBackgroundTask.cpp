#include "scripting/objects/ScriptBackgroundTask.h"

#include "core/controller/SampleManager.h"
#include "core/processors/Processor.h"
#include "scripting/api/Threads.h"
#include "scripting/language/VexaJavascriptEngine.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace vexa::ScriptingObjects
{
namespace
{
#if JUCE_WINDOWS
using ChildProcessRunner = juce::ChildProcess;

/** A killed child's pipe reads what it still holds, and then nothing. */
int readWaitingOutput (ChildProcessRunner& process, void* destination, int numBytes)
{
    return process.readProcessOutput (destination, numBytes);
}
#else
/** A child whose output and errors come through one pipe, as juce::ChildProcess gives them, but started by posix_spawn:
    between its fork and its exec a copy of this threaded process runs no code that could take a lock, where JUCE's own
    builds the argument list there, which waits for ever on a heap lock that another thread held at the fork.
*/
class ChildProcessRunner
{
public:
    ChildProcessRunner() = default;
    ~ChildProcessRunner()
    {
        if (readEnd >= 0)
            close (readEnd);
    }

    bool start (const juce::StringArray& arguments)
    {
        std::vector<std::string> texts;

        for (const auto& argument : arguments)
            if (argument.isNotEmpty())
                texts.push_back ((texts.empty() ? argument.unquoted() : argument).toStdString());

        if (texts.empty())
            return false;

        std::vector<char*> argv;

        for (auto& text : texts)
            argv.push_back (text.data());

        argv.push_back (nullptr);

        int ends[2] = { -1, -1 };

        if (pipe2 (ends, O_CLOEXEC) != 0)
            return false;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, ends[1], STDERR_FILENO);

        pid_t id = 0;
        const auto result = posix_spawnp (&id, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        close (ends[1]);

        if (result != 0)
        {
            close (ends[0]);
            return false;
        }

        readEnd = ends[0];
        childId = id;
        return true;
    }

    int readProcessOutput (void* destination, int numBytes)
    {
        for (;;)
        {
            const auto numRead = read (readEnd, destination, (size_t) numBytes);

            if (numRead >= 0 || errno != EINTR)
                return (int) std::max<ssize_t> (0, numRead);
        }
    }

    /** What the pipe holds now, without waiting for more: a descendant of a killed child may still hold it open. */
    int readWaitingOutput (void* destination, int numBytes)
    {
        pollfd entry { readEnd, POLLIN, 0 };

        if (poll (&entry, 1, 0) <= 0 || (entry.revents & (POLLIN | POLLHUP)) == 0)
            return 0;

        return readProcessOutput (destination, numBytes);
    }

    bool isRunning()
    {
        const std::scoped_lock guard (statusLock);

        if (childId <= 0)
            return false;

        int status = 0;

        if (waitpid (childId, &status, WNOHANG) == 0)
            return true;

        exitStatus = status;
        childId = 0;
        return false;
    }

    bool waitForProcessToFinish (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (isRunning())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    void kill()
    {
        const std::scoped_lock guard (statusLock);

        if (childId > 0)
            ::kill (childId, SIGKILL);
    }

    juce::uint32 getExitCode()
    {
        isRunning();
        const std::scoped_lock guard (statusLock);
        return WIFEXITED (exitStatus) ? (juce::uint32) WEXITSTATUS (exitStatus) : 0;
    }

private:
    std::mutex statusLock;
    pid_t childId = 0;
    int readEnd = -1;
    int exitStatus = 0;
};

int readWaitingOutput (ChildProcessRunner& process, void* destination, int numBytes)
{
    return process.readWaitingOutput (destination, numBytes);
}
#endif
} // namespace

struct ScriptBackgroundTask::ChildProcessJob
{
    juce::StringArray arguments;
    WeakCallbackHolder logFunction;
    ChildProcessRunner process;
};

namespace
{
using Self = ScriptBackgroundTask;

/** An array, element by element, or a text cut at spaces, where quotes keep a part whole and stay in it. */
juce::StringArray toArguments (const juce::var& arguments)
{
    juce::StringArray list;

    if (const auto* elements = arguments.getArray())
        for (const auto& element : *elements)
            list.add (element.toString());
    else
        list.addTokens (arguments.toString(), " ", "\"'");

    list.trim();
    list.removeEmptyStrings();
    return list;
}
} // namespace

ScriptBackgroundTask::ScriptBackgroundTask (ScriptHost* owner, MainController* controller, const juce::String& name)
    : ConstScriptingObject (owner),
      ControlledObject (controller),
      WorkerThread (name),
      engine (owner != nullptr ? owner->getScriptEngine() : nullptr)
{
    addMethod<&Self::callOnBackgroundThread> ("callOnBackgroundThread");
    addMethod<&Self::runProcess> ("runProcess");
    addMethod<&Self::killVoicesAndCall> ("killVoicesAndCall");
    addMethod<&Self::sendAbortSignal> ("sendAbortSignal");
    addMethod<&Self::shouldAbort> ("shouldAbort");
    addMethod<&Self::setProperty> ("setProperty");
    addMethod<&Self::getProperty> ("getProperty");
    addMethod<&Self::setFinishCallback> ("setFinishCallback");
    addMethod<&Self::getProgress> ("getProgress");
    addMethod<&Self::setProgress> ("setProgress");
    addMethod ("setTimeOut", [] (Self& task, int milliseconds) { task.timeOut = milliseconds; });
    addMethod<&Self::setStatusMessage> ("setStatusMessage");
    addMethod<&Self::getStatusMessage> ("getStatusMessage");
    addMethod ("setForwardStatusToLoadingThread", [] (Self& task, bool shouldForward) { task.forwardsStatus = shouldForward; });

    // An abort tells the work to stop, and the destructor joins it. The work runs the engine's functions on this task's
    // thread, so when the engine goes it is joined at once, before the engine is torn down.
    if (auto* own = engine.get())
        own->getStateBroadcaster().addListener (
            *this,
            [own] (Self& task, bool isGone)
            {
                if (! isGone)
                    return;

                if (own->isEnding() && task.getThreadId() != juce::Thread::getCurrentThreadId())
                    task.stopWork();
                else
                    task.requestStop();
            },
            false);
}

ScriptBackgroundTask::~ScriptBackgroundTask()
{
    stopWork();
    masterReference.clear();
}

void ScriptBackgroundTask::requestStop()
{
    signalThreadShouldExit();
    const std::scoped_lock guard (jobLock);

    if (job != nullptr)
        job->process.kill();
}

void ScriptBackgroundTask::stopWork()
{
    requestStop();
    stop();
}

void ScriptBackgroundTask::setCurrentTask (const juce::var& function, int numArguments)
{
    currentTask = WeakCallbackHolder (getScriptHost(), this, function, numArguments);
    currentTask.holdCallableStrongly();
    currentTask.registerCallSource (this, "backgroundFunction");
}

void ScriptBackgroundTask::callOnBackgroundThread (const juce::var& function)
{
    if (! isCallableObject (function))
        return;

    callFinishCallback (false, false);
    stopWork();

    {
        const std::scoped_lock guard (jobLock);
        job.reset();
    }

    setCurrentTask (function, 1);
    keepAlive = juce::var (this);
    start (8);
}

void ScriptBackgroundTask::runProcess (const juce::var& command, const juce::var& arguments, const juce::var& logFunction)
{
    if (! isCallableObject (logFunction))
        return;

    callFinishCallback (false, false);
    stopWork();
    currentTask.clear();

    auto newJob = std::make_unique<ChildProcessJob>();
    newJob->arguments = toArguments (arguments);
    newJob->arguments.insert (0, command.toString().trim());
    newJob->arguments.removeEmptyStrings();
    newJob->logFunction = WeakCallbackHolder (getScriptHost(), this, logFunction, 3);
    newJob->logFunction.holdCallableStrongly();

    {
        const std::scoped_lock guard (jobLock);
        job = std::move (newJob);
    }

    keepAlive = juce::var (this);
    start (8);
}

bool ScriptBackgroundTask::killVoicesAndCall (const juce::var& function)
{
    if (! isCallableObject (function))
        return false;

    stopWork();
    setCurrentTask (function, 0);

    const juce::WeakReference<Self> task (this);

    return ScriptingApi::Threads::killVoicesAndCall (*getMainController(),
                                                     getScriptProcessor<Processor>(),
                                                     [task]
                                                     {
                                                         if (auto* existing = task.get(); existing != nullptr && existing->currentTask)
                                                             existing->currentTask.callSynchronously (nullptr, 0);
                                                     });
}

void ScriptBackgroundTask::extendTimeLimit()
{
    // The work's own engine: a new one that took its place may be made on another thread meanwhile.
    if (auto* own = engine.get())
        own->extendTimeLimit (timeOut + 10);
    else
        signalThreadShouldExit();
}

bool ScriptBackgroundTask::shouldAbort()
{
    extendTimeLimit();
    return threadShouldExit();
}

void ScriptBackgroundTask::sendAbortSignal (bool blockUntilStopped)
{
    if (! isThreadRunning())
        return;

    if (blockUntilStopped && getThreadId() == juce::Thread::getCurrentThreadId())
    {
        signalThreadShouldExit();
        reportSoftError ("Can't stop with blocking on the worker thread");
        return;
    }

    if (blockUntilStopped)
    {
        extendTimeLimit();
        stopWork();
        return;
    }

    requestStop();
}

void ScriptBackgroundTask::setProperty (const juce::String& id, const juce::var& value)
{
    const SpinReadWriteLock::ScopedWriteLock writing (lock);
    properties.set (id, value);
}

juce::var ScriptBackgroundTask::getProperty (const juce::String& id) const
{
    const SpinReadWriteLock::ScopedReadLock reading (lock);
    return properties[id];
}

void ScriptBackgroundTask::setFinishCallback (const juce::var& function)
{
    if (! isCallableObject (function))
        return;

    finishCallback = WeakCallbackHolder (getScriptHost(), this, function, 2);
    finishCallback.holdCallableStrongly();
    finishCallback.setSourceObject (this);
    finishCallback.registerCallSource (this, "onTaskFinished");
}

void ScriptBackgroundTask::callFinishCallback (bool isFinished, bool wasCancelled) const
{
    if (! finishCallback)
        return;

    const juce::var arguments[] = { isFinished, wasCancelled };
    finishCallback.callWithArgs (arguments, 2);
}

void ScriptBackgroundTask::setProgress (double newProgress)
{
    // A value that is not a number would pass the clamp, and a progress bar can't show it.
    progress = std::isnan (newProgress) ? 0.0 : std::clamp (newProgress, 0.0, 1.0);

    // The loading display gets the value as it was given.
    if (forwardsStatus)
        getMainController()->getSampleManager().setPreloadProgress (newProgress);
}

void ScriptBackgroundTask::setStatusMessage (const juce::String& message)
{
    {
        const SpinReadWriteLock::ScopedWriteLock writing (lock);
        statusMessage = message;
    }

    if (forwardsStatus)
        getMainController()->getSampleManager().setPreloadMessage (message);
}

juce::String ScriptBackgroundTask::getStatusMessage() const
{
    const SpinReadWriteLock::ScopedReadLock reading (lock);
    return statusMessage;
}

/** Each line goes to the log function as it comes, the line end with it; the exit code comes last. */
void ScriptBackgroundTask::runChildProcess (ChildProcessJob& childJob)
{
    if (childJob.arguments.isEmpty())
        return;

    juce::var arguments[] = { juce::var (this), false, juce::String() };
    const auto log = [&] (const juce::var& text)
    {
        arguments[2] = text;
        childJob.logFunction.callSynchronously (arguments, 3);
    };

    bool started = false;
    {
        // Started under the lock that a stop kills under, and not at all once a stop was asked for: a stop that
        // comes before the child exists would otherwise find nothing to kill, and the read below would wait for it.
        const std::scoped_lock guard (jobLock);
        started = ! threadShouldExit() && childJob.process.start (childJob.arguments);
    }

    if (started)
    {
        std::string line;

        // The read ends when the child closes its output, or is killed.
        for (char byte = 0;;)
        {
            if (shouldAbort())
            {
                childJob.process.kill();
                break;
            }

            if (childJob.process.readProcessOutput (&byte, 1) != 1)
                break;

            line += byte;

            if (byte == '\n' || byte == '\r')
            {
                if (juce::String::fromUTF8 (line.data(), (int) line.size()).trim().isNotEmpty())
                    log (juce::String::fromUTF8 (line.data(), (int) line.size()));

                line.clear();
            }
        }

        // What the child had still to say when it ended or was killed, which the pipe keeps until it is read.
        for (char byte = 0; readWaitingOutput (childJob.process, &byte, 1) == 1;)
            line += byte;

        if (! line.empty())
            log (juce::String::fromUTF8 (line.data(), (int) line.size()));

        while (childJob.process.isRunning() && ! childJob.process.waitForProcessToFinish (10))
            if (threadShouldExit())
                childJob.process.kill();
    }

    arguments[1] = true;
    log ((int) childJob.process.getExitCode());
}

void ScriptBackgroundTask::run()
{
    ChildProcessJob* childJob = nullptr;

    {
        const std::scoped_lock guard (jobLock);
        childJob = job.get();
    }

    if (currentTask || childJob != nullptr)
    {
        auto& samples = getMainController()->getSampleManager();
        const bool forwarding = forwardsStatus;

        if (forwarding && ! samples.isPreloading())
            samples.setPreloadFlag();

        if (childJob != nullptr)
        {
            runChildProcess (*childJob);
            const std::scoped_lock guard (jobLock);
            job.reset();
        }
        else
        {
            const juce::var self (this);
            currentTask.callSynchronously (&self, 1);
        }

        if (forwarding)
        {
            samples.setPreloadProgress (0.0);
            samples.clearPreloadFlag();
        }
    }

    callFinishCallback (true, threadShouldExit());

    // The last reference may be this one, and a task can't be destroyed on its own thread, which it joins.
    juce::MessageManager::callAsync ([last = std::move (keepAlive)] {});
}
} // namespace vexa::ScriptingObjects
