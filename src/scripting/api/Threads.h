#pragma once

#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa
{
class MainController;
class Processor;
} // namespace vexa

namespace vexa::ScriptingApi
{
/** The script object "Threads": which thread a script runs on, which of the controller's locks are held, and a way to run
    a function with the audio suspended. It keeps nothing of its own. Any thread.
*/
class Threads final : public ScriptingObject, public ApiClass
{
public:
    /** What scripts call the threads: the lock kinds, and two more. */
    enum class Id
    {
        UI = 0,
        Scripting = 1,
        Loading = 2,
        Iterator = 3,
        Audio = 4,
        Unknown = 5,
        Free = 6
    };

    Threads (ScriptHost*, MainController&);

    juce::Identifier getObjectName() const override { return "Threads"; }

    static juce::String toString (int id);

    /** Runs the function on the loading thread with the audio suspended, holding the script lock while it runs; at once if
        it may. True if it has run. A job whose function has gone by then, as isStillThere tells, ends as noProcessor
        without the lock.
    */
    static bool killVoicesAndCall (MainController&, Processor*, std::function<void()>, std::function<bool()> isStillThere = {});

    MainController& controller;
};
} // namespace vexa::ScriptingApi
