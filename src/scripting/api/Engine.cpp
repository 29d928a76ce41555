/*
 * Sets up the script's engine object by having each subject register its own methods; these reach
 * the services through the controller reference, so the controller must outlive the object.
 */
#include "scripting/api/Engine.h"

#include "scripting/api/EngineRendering.h"

namespace vexa::ScriptingApi
{
Engine::Engine (ScriptHost* owner, MainController& mainController) : ScriptingObject (owner), controller (mainController)
{
    addPoolMethods();
    addDataMethods();
    addListMethods();
    addTextMethods();
    addDialogMethods();
    addPresetMethods();
    addBroadcasterMethods();
    addTimingMethods();
    addInfoMethods();
    addMacroMethods();
    addFactoryMethods();
    addUndoMethods();
    addRenderingMethods();
    addSoundObjectMethods();
    addLookAndFeelMethods();
}

// Defined here because the header only declares the classes its unique_ptrs hold, and deleting
// them needs their full definitions.
Engine::~Engine() = default;
} // namespace vexa::ScriptingApi
