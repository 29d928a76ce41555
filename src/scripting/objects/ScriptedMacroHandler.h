#pragma once

#include "core/controller/ControlledObject.h"
#include "base/async/PooledUIUpdater.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa::ScriptingObjects
{
/** The connections of the master chain's eight macros, as an array of objects that a script reads and writes back.

    The script methods run on the thread of the calling script. Changes from any thread give one call of the update
    function, later, on the scripting thread.
*/
class ScriptedMacroHandler final : public ConstScriptingObject,
                                   public ControlledObject,
                                   private MacroControlBroadcaster::MacroConnectionListener
{
public:
    ScriptedMacroHandler (ScriptHost*, MainController*);
    ~ScriptedMacroHandler() override;

    juce::Identifier getObjectName() const override { return "MacroHandler"; }

    /** Macros 0 to 7 in order, and each one's connections in their order. */
    juce::var getMacroDataObject() const;

    /** Replaces every connection. An element whose macro, module or attribute is unknown is left out. */
    void setMacroDataFromObject (const juce::var& connections);

    /** Called at once with the connections, and then after each change. */
    void setUpdateCallback (const juce::var& function);

private:
    juce::var makeConnectionObject (int macroIndex, const MacroControlBroadcaster::MacroControlledParameterData&) const;
    void addConnectionFromObject (const juce::var& element);

    /** Any thread. The connections of one replacement arrive as several messages: a tick of the updater gathers them. */
    void macroConnectionChanged (int, Processor*, int, bool) override { changed = true; }

    struct UpdateTimer final : PooledUIUpdater::SimpleTimer
    {
        UpdateTimer (ScriptedMacroHandler& handler, PooledUIUpdater* updater) : SimpleTimer (updater, false), owner (handler) {}
        void timerCallback() override;

        ScriptedMacroHandler& owner;
    };

    MacroControlBroadcaster* getMacroChain() const;

    WeakCallbackHolder updateCallback;
    std::atomic<bool> changed { false };
    UpdateTimer updateTimer;
};
} // namespace vexa::ScriptingObjects
