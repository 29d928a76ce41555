/*
 * Registers the Engine methods that read and set macro names and find a controller's automation
 * connection. Names live in the macro chain, reached through the controller's macro manager, so
 * they are shared by all scripts of that controller.
 */
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "scripting/api/Engine.h"

namespace vexa::ScriptingApi
{
namespace
{
// Counts from 0, unlike the script side. The result is null if there is no macro chain, so callers
// must check it.
MacroControlBroadcaster::MacroControlData* findMacro (Engine& engine, int index)
{
    auto* macros = engine.controller.getMacroManager().getMacroChain();
    return macros != nullptr ? macros->getMacroControlData (index) : nullptr;
}

/** Scripts count the macros from 1. */
juce::String getMacroName (Engine& engine, int index)
{
    if (juce::isPositiveAndNotGreaterThan (index, MacroControlBroadcaster::numMacros))
        if (const auto* macro = findMacro (engine, index - 1))
            return macro->getMacroName();

    engine.reportSoftError ("Illegal Macro Index");
    return "Undefined";
}

/** Names all eight, the ones the list leaves out with an empty name; only the names change. */
void setFrontendMacros (Engine& engine, const juce::var& names)
{
    auto& manager = engine.controller.getMacroManager();

    if (! names.isArray())
    {
        // A value that isn't an array switches the macros off but leaves their names as they are.
        manager.setEnableMacrosOnFrontend (false);
        engine.reportSoftError ("Expected an Array of Strings");
        return;
    }

    // An empty array also switches them off, yet it goes on and clears every name.
    manager.setEnableMacrosOnFrontend (names.size() > 0);
    manager.setMacrosNamedByScript (true);

    for (int index = 0; index < MacroControlBroadcaster::numMacros; ++index)
        if (auto* macro = findMacro (engine, index))
            macro->setMacroName (index < names.size() ? names[index].toString() : juce::String());
}

/** The connections are counted by controller number, and then in the order of each controller's list. */
int isControllerUsedByAutomation (Engine& engine, int controllerNumber)
{
    const auto& automation = engine.controller.getMidiAutomationHandler();

    // Returns the position of the first match, and 0 is a valid one, so scripts must compare with
    // -1 and not test for truth.
    for (int index = 0; index < automation.getNumActiveConnections(); ++index)
        if (automation.getDataFromIndex (index).ccNumber == controllerNumber)
            return index;

    return -1;
}
} // namespace

void Engine::addMacroMethods()
{
    addMethod<&getMacroName> ("getMacroName");
    addMethod<&setFrontendMacros> ("setFrontendMacros");
    addMethod<&isControllerUsedByAutomation> ("isControllerUsedByAutomation");
    addMethod ("getExtraDefinitionsInBackend", [] { return juce::var(); });
}
} // namespace vexa::ScriptingApi
