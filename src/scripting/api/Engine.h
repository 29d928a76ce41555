#pragma once

#include "scripting/language/objects/ScriptingObject.h"

namespace vexa
{
class MainController;
}

namespace vexa::ScriptingApi
{
/** The script object "Engine": the controller's services. Each subject adds its methods from a source file of its own. */
class Engine final : public ScriptingObject, public ApiClass
{
public:
    Engine (ScriptHost* owner, MainController& mainController) : ScriptingObject (owner), controller (mainController)
    {
        addPoolMethods();
        addDataMethods();
        addListMethods();
    }

    juce::Identifier getObjectName() const override { return "Engine"; }

    MainController& controller;

private:
    void addPoolMethods();
    void addDataMethods();
    void addListMethods();
};
} // namespace vexa::ScriptingApi
