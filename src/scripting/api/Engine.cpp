#include "scripting/api/Engine.h"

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
    addSoundObjectMethods();
    addLookAndFeelMethods();
}

Engine::~Engine() = default;
} // namespace vexa::ScriptingApi
