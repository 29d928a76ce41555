#pragma once

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace vexa::test
{
/** A script object whose `kind()` names the kind of thread that calls it, as the controller knows it: "scripting",
    "message" or "other". A script callback can note where it runs.
*/
class ThreadProbe final : public ConstScriptingObject
{
public:
    ThreadProbe (ScriptHost* owner, MainController& mainController) : ConstScriptingObject (owner), controller (mainController)
    {
        addMethod ("kind",
                   [] (ThreadProbe& probe) -> juce::String
                   {
                       switch (probe.controller.getKillStateHandler().getCurrentThread())
                       {
                           case TargetThread::ScriptingThread: return "scripting";
                           case TargetThread::MessageThread: return "message";
                           default: return "other";
                       }
                   });
    }

    juce::Identifier getObjectName() const override { return "ThreadProbe"; }

    /** Gives the script the probe under that name. */
    static void addTo (JavascriptMidiProcessor& script, MainController& controller, const juce::String& name = "thread")
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        script.getScriptEngine()->addNativeObject (name, new ThreadProbe (&script, controller));
    }

private:
    MainController& controller;
};
} // namespace vexa::test
