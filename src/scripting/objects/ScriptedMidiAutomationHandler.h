#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "scripting/objects/UpdateCallback.h"

namespace vexa
{
class MidiControllerAutomationHandler;
}

namespace vexa::ScriptingObjects
{
/** The controller's MIDI-learn table as an array of objects, one an assignment, with the options of its menus.

    The script methods run on the thread of the calling script; each change of the table gives a call of the update
    function on the scripting thread.
*/
class ScriptedMidiAutomationHandler final : public ConstScriptingObject, private SafeChangeListener
{
public:
    ScriptedMidiAutomationHandler (ScriptHost*, MidiControllerAutomationHandler&);
    ~ScriptedMidiAutomationHandler() override;

    juce::Identifier getObjectName() const override { return "MidiAutomationHandler"; }

    juce::var getAutomationDataObject() const;
    void setAutomationDataFromObject (const juce::var& assignments);

    /** Numbers that name no controller are left out. Anything but an array leaves the set empty, and an empty set
        offers every controller, as the handler reads it. */
    void setControllerNumbersInPopup (const juce::var& numbers);
    void setControllerNumberNames (const juce::String& kindName, const juce::var& names);

    /** Called at once with the table, and then after each change. */
    void setUpdateCallback (const juce::var& function);

private:
    void changeListenerCallback (SafeChangeBroadcaster*) override;

    MidiControllerAutomationHandler& handler;
    UpdateCallback updateCallback;
};
} // namespace vexa::ScriptingObjects
