/*
 * Gives a script the MIDI-learn table as an array of objects and hands its changes and menu
 * options to the automation handler. No table is kept here: reading exports the handler's state as
 * a value tree and turns the children into objects, and writing converts the array to a tree for
 * the handler to restore. When the handler reports a change, the table is exported anew and sent
 * to the update function. The handler must outlive this object, whose destructor still uses it.
 */
#include "scripting/objects/ScriptedMidiAutomationHandler.h"

#include "base/valuetree/Conversions.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"

namespace vexa::ScriptingObjects
{
using Self = ScriptedMidiAutomationHandler;

ScriptedMidiAutomationHandler::ScriptedMidiAutomationHandler (ScriptHost* owner, MidiControllerAutomationHandler& automation)
    : ConstScriptingObject (owner), handler (automation)
{
    addMethod<&Self::getAutomationDataObject> ("getAutomationDataObject");
    addMethod<&Self::setAutomationDataFromObject> ("setAutomationDataFromObject");
    addMethod<&Self::setControllerNumbersInPopup> ("setControllerNumbersInPopup");
    addMethod ("setExclusiveMode", [] (Self& self, bool shouldBeExclusive) { self.handler.setExclusiveMode (shouldBeExclusive); });
    addMethod<&Self::setUpdateCallback> ("setUpdateCallback");
    addMethod ("setConsumeAutomatedControllers",
               [] (Self& self, bool shouldBeConsumed) { self.handler.setConsumeAutomatedControllers (shouldBeConsumed); });
    addMethod<&Self::setControllerNumberNames> ("setControllerNumberNames");

    // Registered last, when the object is ready to receive a change message.
    handler.addChangeListener (this);
}

ScriptedMidiAutomationHandler::~ScriptedMidiAutomationHandler() { handler.removeChangeListener (this); }

juce::var ScriptedMidiAutomationHandler::getAutomationDataObject() const { return ValueTreeConversions::objectArrayFromTreeChildren (handler.exportAsValueTree()); }

void ScriptedMidiAutomationHandler::setAutomationDataFromObject (const juce::var& assignments)
{
    // The reverse of getAutomationDataObject: the array becomes a tree, which the handler restores
    // as it would a stored state.
    handler.restoreFromValueTree (ValueTreeConversions::valueTreeFromDynamicObject (assignments, "MidiAutomation", "Controller"));
}

void ScriptedMidiAutomationHandler::setControllerNumbersInPopup (const juce::var& numbers)
{
    juce::BigInteger shown;

    // Each number becomes one bit, so order and repetition don't matter: [7, 1, 7, -3] sets the
    // bits 1 and 7, and -3 fails the range check.
    if (const auto* list = numbers.getArray())
        for (const auto& number : *list)
            if (const auto value = (int) number; juce::isPositiveAndBelow (value, MidiControllerAutomationHandler::numControllers))
                shown.setBit (value);

    handler.setControllerNumbersInPopup (shown);
}

void ScriptedMidiAutomationHandler::setControllerNumberNames (const juce::String& kindName, const juce::var& names)
{
    juce::StringArray texts;

    // No element is skipped, so each name keeps its position in the list. Anything but an array
    // hands over an empty list.
    if (const auto* list = names.getArray())
        for (const auto& name : *list)
            texts.add (name.toString());

    handler.setControllerNumberNames (kindName, texts);
}

void ScriptedMidiAutomationHandler::setUpdateCallback (const juce::var& function)
{
    updateCallback.set (*this, function, "onMidiAutomationUpdate", [this] { return getAutomationDataObject(); });
}

// The table is exported here and not when the queued call runs, so the function gets the state at
// the time of the message. Without a function the export is spared.
void ScriptedMidiAutomationHandler::changeListenerCallback (SafeChangeBroadcaster*)
{
    // The queued call finds out whether the function still lives: its engine may be going on the scripting thread now.
    if (updateCallback.isSet())
        updateCallback.get().callWithOneArg (getAutomationDataObject());
}
} // namespace vexa::ScriptingObjects
