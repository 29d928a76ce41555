#include "scripting/api/Engine.h"
#include "scripting/objects/ScriptErrorHandler.h"
#include "scripting/objects/ScriptUnorderedStack.h"

// The factories of the objects that realtime callbacks and the error display use.
namespace vexa::ScriptingApi
{
void Engine::addSoundObjectMethods()
{
    addMethod ("createUnorderedStack", [] (Engine& engine) { return new ScriptingObjects::ScriptUnorderedStack (engine.getScriptHost()); });

    addMethod ("createErrorHandler",
               [] (Engine& engine) { return new ScriptingObjects::ScriptErrorHandler (engine.getScriptHost(), engine.controller); });
}
} // namespace vexa::ScriptingApi
