/*
 * Registers the Engine method that gives a script a new MidiList per call.
 */
#include "scripting/api/Engine.h"
#include "scripting/objects/MidiList.h"

namespace vexa::ScriptingApi
{
void Engine::addListMethods()
{
    addMethod ("createMidiList", [] (Engine& engine) { return new ScriptingObjects::MidiList (engine.getScriptHost()); });
}
} // namespace vexa::ScriptingApi
