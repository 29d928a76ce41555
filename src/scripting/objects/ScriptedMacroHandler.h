#pragma once

#include "core/controller/ControlledObject.h"
#include "base/async/PooledUIUpdater.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "scripting/objects/UpdateCallback.h"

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

    /** How an update reaches the update function. */
    enum class UpdateMode
    {
        dontSend = 0,
        sendAsync = 1, // later, on the scripting thread
        sendSync = 2   // at once, on the calling thread
    };

    /** Calls the update function with the connections, if it is still there. */
    void sendUpdate (UpdateMode);

    /** Any thread; acted on at the updater's next tick, on the message thread. While suspended, changes send nothing;
        the end of a suspension sends one update in the mode given with it, which stands for the changes meanwhile.
    */
    void setSuspended (bool shouldBeSuspended, UpdateMode modeOnResume);
    bool isSuspended() const noexcept { return suspended; }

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

    void applyPendingSuspension();

    UpdateCallback updateCallback;
    std::atomic<bool> changed { false }, suspended { false };

    static constexpr int noPendingSuspension = -1, suspendingBit = 4;
    std::atomic<int> pendingSuspension { noPendingSuspension }; // the flag as suspendingBit, with the mode
    UpdateTimer updateTimer;
};
} // namespace vexa::ScriptingObjects
