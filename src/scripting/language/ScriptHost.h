#pragma once

#include "base/dispatch/HashedPath.h"

#include <functional>
#include <optional>

namespace vexa
{
class VexaJavascriptEngine;

/** What the interpreter and the script objects need of whoever owns a script. It outlives its engines. */
class ScriptHost
{
public:
    /** The locks that a script's ".lock" can take. */
    enum class LockKind
    {
        MessageLock = 0,
        ScriptLock = 1,
        SampleLock = 2,
        IteratorLock = 3,
        AudioLock = 4
    };

    enum class Priority
    {
        Low,
        High
    };

    using Task = std::function<juce::Result()>;

    /** Makes the shared part of the weak references now, so that no two threads race to do it. */
    ScriptHost() { masterReference.getSharedPointer (this); }
    virtual ~ScriptHost() = default;

    /** The engine of the current compilation, or null. */
    virtual VexaJavascriptEngine* getScriptEngine() = 0;

    /** Runs the task where script callbacks run, and reports its failure. Any thread. */
    virtual void enqueueCallback (Task, Priority) = 0;

    /** The text of an included script that is not named by an absolute path. Nothing if there is no such script. */
    virtual std::optional<juce::String> findExternalScript (const juce::String& /*referenceName*/) { return {}; }

    virtual void writeToConsole (const juce::String&) {}

    /** Misuse that does not stop the script. */
    virtual void handleSoftError (const juce::String&) {}

    /** Whether anything takes soft errors: if not, their texts need not be formed (which allocates). Any thread. */
    virtual bool listensForSoftErrors() const noexcept { return false; }

    /** False if nothing was taken because the calling thread has the lock already. Throws the reason, as a String, to refuse. */
    virtual bool acquireScriptedLock (LockKind) { return false; }
    virtual void releaseScriptedLock (LockKind) {}

    /** Holds back the notifications of the sources that the path matches, or lets them go again. */
    virtual void setDispatchDeferred (const dispatch::HashedPath&, bool /*deferred*/) {}

    virtual void setOptimisationReport (const juce::String&) {}

    /** An engine is being destroyed, and its variables are still there: the moment to let go of script values. */
    virtual void engineWillBeCleared (VexaJavascriptEngine&) {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptHost)
    JUCE_DECLARE_NON_COPYABLE (ScriptHost)
};
} // namespace vexa
