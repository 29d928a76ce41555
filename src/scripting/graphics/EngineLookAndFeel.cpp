/*
 * Registers the engine method through which scripts get the global look and feel. The controller
 * is asked for its current one first, so scripts that call it in turn share one object.
 */
#include "core/controller/MainController.h"
#include "scripting/api/Engine.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"

namespace vexa::ScriptingApi
{
void Engine::addLookAndFeelMethods()
{
    // The same object on every call, until the controller drops it.
    addMethod ("createGlobalScriptLookAndFeel",
               [] (Engine& engine) -> juce::var
               {
                   using ScriptingObjects::ScriptedLookAndFeel;

                   // Null as well when the current object is of another type, and then a new one
                   // is made.
                   if (auto* current = dynamic_cast<ScriptedLookAndFeel*> (engine.controller.getCurrentScriptLookAndFeel().get()))
                       return juce::var (current);

                   return juce::var (new ScriptedLookAndFeel (engine.getScriptHost(), &engine.controller, true));
               });
}
} // namespace vexa::ScriptingApi
