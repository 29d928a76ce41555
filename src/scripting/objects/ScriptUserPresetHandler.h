#pragma once

#include "core/services/presets/UserPresetHandler.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa
{
class Content;
}

namespace vexa::ScriptingObjects
{
/** How an interface script takes part in user presets: callbacks around loading and saving, a data model of its own,
    and the custom automation slots. Thread of the calling script; the callbacks come on the scripting thread, but for
    the data model's, which are called where the preset is saved or restored.
*/
class ScriptUserPresetHandler final : public ConstScriptingObject, private MainController::UserPresetHandler::Listener
{
public:
    class AttachedCallback;

    ScriptUserPresetHandler (ScriptHost*, MainController&);
    ~ScriptUserPresetHandler() override;

    juce::Identifier getObjectName() const override { return "UserPresetHandler"; }

    /** Lower than the project's version, read as major.minor.patch. */
    bool isOldVersion (const juce::String& version) const;

    bool setAutomationValue (int index, double value);
    void setCustomAutomation (const juce::var& slots);

    /** A number goes to every slot; else an array of objects with "id" and "value". With undo, one step of the control
        undo manager.
    */
    void updateAutomationValues (const juce::var& values, const juce::var& notification, bool useUndo);

    /** One member a slot: its id and its value. */
    juce::var createObjectForAutomationValues() const;

private:
    void addCallbackMethods();
    void addAutomationMethods();

    void setCallback (WeakCallbackHolder&, const juce::var& function, const juce::Identifier& name);
    void setUseCustomUserPresetModel (const juce::var& load, const juce::var& save, bool usePersistentObject);
    void attachAutomationCallback (const juce::String& id, const juce::var& function, const juce::var& notification);
    void updateConnectedComponentsFromModuleState();
    Content* getContent() const;

    void presetLoaded (const juce::File&) override;
    void presetSaved (const juce::File&) override;
    void presetListRebuilt() override {}
    juce::ValueTree preprocessPresetData (const juce::ValueTree&, const juce::File&) override;
    void restoreCustomState (const juce::var&) override;
    juce::var createCustomState (const juce::String& presetName) override;

    MainController& controller;
    MainController::UserPresetHandler& presets;

    std::mutex callbackLock;
    WeakCallbackHolder preCallback, postCallback, postSaveCallback, customLoad, customSave;
    bool hasCustomModel = false;
    bool preprocessing = false, convertsComponentData = false;
    juce::ReferenceCountedArray<AttachedCallback> attachedCallbacks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptUserPresetHandler)
};
} // namespace vexa::ScriptingObjects
