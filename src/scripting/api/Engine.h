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
    Engine (ScriptHost* owner, MainController& mainController);

    /** The preview goes before the renderer. */
    ~Engine() override;

    juce::Identifier getObjectName() const override { return "Engine"; }

    MainController& controller;

    /** "getUptime": seconds since the controller started, counting the current event's place in its block. */
    double getUptime() const;

    class PreviewHandler;

private:
    void addPoolMethods();
    void addDataMethods();
    void addListMethods();
    void addTextMethods();
    void addDialogMethods();
    void addPresetMethods();
    void addBroadcasterMethods();
    void addTimingMethods();
    void addInfoMethods();
    void addMacroMethods();
    void addFactoryMethods();
    void addUndoMethods();
    void addRenderingMethods();
    void addSoundObjectMethods();
    void addLookAndFeelMethods();

    /** A name that is not a full path is below the current user-presets folder. */
    juce::File getJsonFile (const juce::String& fileName) const;

    // The preview goes first.
    std::unique_ptr<class AudioRenderer> renderer;
    std::unique_ptr<PreviewHandler> previewHandler;
};
} // namespace vexa::ScriptingApi
