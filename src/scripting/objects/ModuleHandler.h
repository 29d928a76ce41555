#pragma once

#include "core/processors/Chain.h"

#include <functional>

namespace vexa
{
class ScriptHost;
}

namespace vexa::ApiHelpers
{
/** Adds and removes the modules that scripts ask for.

    A change runs while no audio is rendered and no script is halfway through it: at once on a thread that runs scripts under
    the script lock, unless it rebuilds a script processor, which may be the one that is running (also by way of another
    script's callback); otherwise on the scripting thread after its current task.
*/
class ModuleHandler
{
public:
    /** True if the change has been made already. The calling script's time limit, if a caller is given and has one, is
        extended by the time spent waiting for silence; by a whole suspension's time limit when the change is left to another
        thread.
    */
    static bool changeInSilence (Processor& target, std::function<void (Processor&)> change, ScriptHost* caller = nullptr);

    /** How a new module is set up: as the factory makes it, or as a module new to the tree, where a sound generator outside
        a group gets its default envelope and the modules inside it get ids that no other module has.
    */
    enum class Setup
    {
        asMade,
        asNewInTree
    };

    /** The chain's module of that id, whatever its type, or else a new one inserted before the index (at the end if there is
        none). The script stops with "Module with type ... could not be generated." if the chain can't make the type.

        The calling script's time limit, if there is one, is extended by the time spent waiting for silence; by a whole
        suspension's time limit when the insertion is left to another thread.
    */
    static Processor* addModule (Chain& chain, const juce::String& type, const juce::String& id, int index, ScriptHost* caller = nullptr,
                                 Setup setup = Setup::asMade);

    /** A receiver of the global modulator in the chain, connected to it: voice-start, time-variant, or static time-variant
        if asked. Stops the script when the modulator lies in no global modulator container or is neither kind.
    */
    static Processor* addConnectedGlobalModulator (Chain& chain, Processor* globalModulator, const juce::String& id, bool isStatic,
                                                   ScriptHost* caller = nullptr);

    /** Takes the module out of its chain; it dies on the message thread once no script holds the script lock. */
    static void removeModule (Processor& module);
};
} // namespace vexa::ApiHelpers
