/*
 * Answers a script's questions about threads and locks by translating the kill state handler's
 * TargetThread and the holders of the locks into the numbers of Id. The constructor registers the
 * constants and the methods. The methods that ask about state read the controller anew at each
 * call, so what they say of other threads may have changed by the time a script acts on it. A
 * function to be run with the voices killed is wrapped in a weak holder, made into a job and
 * handed to the kill state handler for the loading thread.
 */
#include "scripting/api/Threads.h"

#include "core/controller/KillStateHandler.h"
#include "core/processors/Processor.h"

namespace vexa::ScriptingApi
{
namespace
{
using Id = Threads::Id;

// The export thread counts as Audio here, so a script can't tell an offline render from live
// playback by the thread; isCurrentlyExporting() is there for that. Iterator is never a result.
Id toScriptId (TargetThread thread) noexcept
{
    switch (thread)
    {
        case TargetThread::MessageThread: return Id::UI;
        case TargetThread::SampleLoadingThread: return Id::Loading;
        case TargetThread::AudioThread:
        case TargetThread::AudioExportThread: return Id::Audio;
        case TargetThread::ScriptingThread: return Id::Scripting;
        case TargetThread::Free: return Id::Free;
        case TargetThread::UnknownThread: break;
    }

    return Id::Unknown;
}

/** The holder of a lock kind, 0 to 4; no thread for any other id. */
TargetThread getHolder (const Threads& threads, int id) noexcept
{
    // The id is a script's plain number, so it is checked before the cast. With 5, isLocked()
    // gives false and getLockerThread() gives 6, the number of Free.
    if (! juce::isPositiveAndBelow (id, LockHelpers::numLockTypes))
        return TargetThread::Free;

    return threads.controller.getLocks().getHolder ((LockHelpers::Type) id);
}

int getCurrentThread (Threads& threads) { return (int) toScriptId (threads.controller.getKillStateHandler().getCurrentThread()); }

bool isLockedByCurrentThread (Threads& threads, int id)
{
    // The range is checked here as well as in getHolder(), which gives Free for an illegal id. The
    // answer is thus false for such an id, whatever the current thread is reported as.
    return juce::isPositiveAndBelow (id, LockHelpers::numLockTypes)
           && getHolder (threads, id) == threads.controller.getKillStateHandler().getCurrentThread();
}

bool killVoicesAndCall (Threads& threads, const juce::var& function)
{
    // Both lambdas capture the holder by value, since the job may run after this function has
    // returned.
    const WeakCallbackHolder callback (threads.getScriptHost(), nullptr, function, 0);

    return Threads::killVoicesAndCall (threads.controller,
                                       threads.getScriptProcessor<Processor>(),
                                       [callback] { callback.callSynchronously (nullptr, 0); },
                                       [callback] { return (bool) callback; });
}
} // namespace

Threads::Threads (ScriptHost* owner, MainController& mainController) : ScriptingObject (owner), controller (mainController)
{
    // These are the numbers that getCurrentThread() and getLockerThread() give, so scripts can
    // compare them directly. Iterator gets no constant, though toString() has a text for it.
    for (const auto& [name, id] : { std::pair { "Audio", Id::Audio },
                                    std::pair { "Scripting", Id::Scripting },
                                    std::pair { "Loading", Id::Loading },
                                    std::pair { "UI", Id::UI },
                                    std::pair { "Unknown", Id::Unknown },
                                    std::pair { "Free", Id::Free } })
        addConstant (name, (int) id);

    addMethod<&getCurrentThread> ("getCurrentThread");
    addMethod ("isAudioRunning", [] (Threads& t) { return t.controller.getKillStateHandler().isAudioRunning(); });
    addMethod ("isCurrentlyExporting", [] (Threads& t) { return t.controller.getKillStateHandler().isRenderingOffline(); });
    addMethod<&isLockedByCurrentThread> ("isLockedByCurrentThread");

    // Both read the holders of the locks, as isLockedByCurrentThread does.
    addMethod ("getLockerThread", [] (Threads& t, int id) { return (int) toScriptId (getHolder (t, id)); });
    addMethod ("isLocked", [] (Threads& t, int id) { return getHolder (t, id) != TargetThread::Free; });

    addMethod<&ScriptingApi::killVoicesAndCall> ("killVoicesAndCall");
    // Its text depends on the argument alone, unlike the other methods, whose answers may change
    // from one call to the next.
    addMethod<&Threads::toString> ("toString", Purity::Pure);
    addMethod ("getCurrentThreadName", [] (Threads& t) { return toString (getCurrentThread (t)); });
}

juce::String Threads::toString (int id)
{
    // The default covers the number of Unknown, 5, and any number outside the enum, such as -1.
    switch (id)
    {
        case (int) Id::Audio: return "Audio Thread";
        case (int) Id::Scripting: return "Scripting Thread";
        case (int) Id::Loading: return "Sample Thread";
        case (int) Id::UI: return "Message Thread";
        case (int) Id::Iterator: return "Iterator Thread (never used)";
        case (int) Id::Free: return "Free (unlocked)";
        default: return "Unknown Thread";
    }
}

bool Threads::killVoicesAndCall (MainController& controller, Processor* processor, std::function<void()> function,
                                 std::function<bool()> isStillThere)
{
    // The job owns both functions but refers to the controller, which must therefore outlive it.
    const auto job = [&controller, function = std::move (function), isStillThere = std::move (isStillThere)] (Processor*)
    {
        // A function whose script has gone meanwhile is not called, and takes no lock.
        if (isStillThere != nullptr && ! isStillThere())
            return SafeFunctionCall::Status::noProcessor;

        // The script lock comes first, before anything in the function takes a later one.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        function();
        return SafeFunctionCall::Status::OK;
    };

    return controller.getKillStateHandler().deferToThread (processor, job, TargetThread::SampleLoadingThread);
}
} // namespace vexa::ScriptingApi
