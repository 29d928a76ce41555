#include "scripting/objects/ScriptUserPresetHandler.h"

#include "base/text/SemanticVersion.h"
#include "core/controller/LockHelpers.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Self = ScriptUserPresetHandler;
}

ScriptUserPresetHandler::ScriptUserPresetHandler (ScriptHost* owner, MainController& mainController)
    : ConstScriptingObject (owner), controller (mainController), presets (mainController.getUserPresetHandler())
{
    addMethod<&Self::isOldVersion> ("isOldVersion");
    addMethod ("isInternalPresetLoad", [] (Self& h) { return h.presets.isInternalPresetLoad(); });
    addMethod ("isCurrentlyLoadingPreset", [] (Self& h) { return h.presets.isCurrentThreadLoadingPreset(); });
    addCallbackMethods();
    addAutomationMethods();
    presets.addListener (this);
}

ScriptUserPresetHandler::~ScriptUserPresetHandler() { presets.removeListener (this); }

bool ScriptUserPresetHandler::isOldVersion (const juce::String& version) const
{
    return SemanticVersion (version) < SemanticVersion (controller.getProjectInfo().version);
}

void ScriptUserPresetHandler::addCallbackMethods()
{
    addMethod ("setPreCallback", [] (Self& h, const juce::var& f) { h.setCallback (h.preCallback, f, "preCallback"); });
    addMethod ("setPostCallback", [] (Self& h, const juce::var& f) { h.setCallback (h.postCallback, f, "postCallback"); });
    addMethod ("setPostSaveCallback", [] (Self& h, const juce::var& f) { h.setCallback (h.postSaveCallback, f, "postCallback"); });
    addMethod<&Self::setUseCustomUserPresetModel> ("setUseCustomUserPresetModel");
    addMethod ("setUseUndoForPresetLoading", [] (Self& h, bool useUndo) { h.presets.setUseUndoForPresetLoad (useUndo); });
    addMethod ("getSecondsSinceLastPresetLoad", [] (Self& h) { return h.presets.getSecondsSinceLastPresetLoad(); });
    addMethod ("resetToDefaultUserPreset", [] (Self& h) { h.presets.resetToDefault(); });
}

void ScriptUserPresetHandler::addAutomationMethods()
{
    addMethod<&Self::setCustomAutomation> ("setCustomAutomation");

    addMethod ("getAutomationIndex", [] (Self& h, const juce::String& id)
               { return h.presets.isUsingCustomDataModel() ? h.presets.getCustomAutomationIndex (id) : -1; });

    addMethod<&Self::setAutomationValue> ("setAutomationValue");
}

void ScriptUserPresetHandler::setCallback (WeakCallbackHolder& holder, const juce::var& function, const juce::Identifier& name)
{
    WeakCallbackHolder made (getScriptHost(), this, function, 1);
    made.holdCallableStrongly();
    made.registerCallSource (this, name);
    made.setSourceObject (this);

    const std::scoped_lock guard (callbackLock);
    holder = made;
}

void ScriptUserPresetHandler::setUseCustomUserPresetModel (const juce::var& load, const juce::var& save, bool usePersistentObject)
{
    WeakCallbackHolder loadHolder (getScriptHost(), this, load, 1), saveHolder (getScriptHost(), this, save, 1);

    if (! loadHolder || ! saveHolder)
        return;

    setCallback (customLoad, load, "customLoadCallback");
    setCallback (customSave, save, "customSaveCallback");

    {
        const std::scoped_lock guard (callbackLock);
        hasCustomModel = true;
    }

    presets.setUseCustomDataModel (usePersistentObject);
}

void ScriptUserPresetHandler::setCustomAutomation (const juce::var& slots)
{
    const auto* descriptions = slots.getArray();

    if (descriptions == nullptr)
        return;

    CustomAutomationData::List list;

    for (int i = 0; i < descriptions->size(); ++i)
        list.add (new CustomAutomationData (list, controller, i, descriptions->getReference (i)));

    presets.setCustomAutomationData (list);
}

bool ScriptUserPresetHandler::setAutomationValue (int index, double value)
{
    if (! presets.isUsingCustomDataModel() || ! juce::isPositiveAndBelow (index, presets.getNumCustomAutomationSlots()))
        return false;

    if (auto slot = presets.getCustomAutomationData (index))
    {
        slot->setValue ((float) value, dispatch::DispatchType::sync);
        return true;
    }

    return false;
}

void ScriptUserPresetHandler::presetLoaded (const juce::File& file)
{
    const std::scoped_lock guard (callbackLock);

    if (postCallback)
        postCallback.callWithOneArg (new ScriptFile (getScriptHost(), file));
}

void ScriptUserPresetHandler::presetSaved (const juce::File& file)
{
    const std::scoped_lock guard (callbackLock);

    if (postSaveCallback)
        postSaveCallback.callWithOneArg (new ScriptFile (getScriptHost(), file));
}

juce::ValueTree ScriptUserPresetHandler::preprocessPresetData (const juce::ValueTree& preset, const juce::File& file)
{
    const std::scoped_lock guard (callbackLock);

    if (preCallback)
        preCallback.callWithOneArg (new ScriptFile (getScriptHost(), file));

    return preset;
}

void ScriptUserPresetHandler::restoreCustomState (const juce::var& state)
{
    WeakCallbackHolder load;

    {
        const std::scoped_lock guard (callbackLock);
        load = customLoad;
    }

    if (load)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        (void) load.callSynchronously (&state, 1);
    }
}

juce::var ScriptUserPresetHandler::createCustomState (const juce::String& presetName)
{
    WeakCallbackHolder save;

    {
        const std::scoped_lock guard (callbackLock);

        if (! hasCustomModel)
            return {};

        save = customSave;
    }

    juce::var result;

    if (save)
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const juce::var name (presetName);
        (void) save.callSynchronously (&name, 1, &result);
    }

    return result;
}
} // namespace vexa::ScriptingObjects
