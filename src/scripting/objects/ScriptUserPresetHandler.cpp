/*
 * Gives scripts hooks into the loading and saving of user presets, and control over the custom
 * automation slots. The object listens to the controller's preset handler. The calls made on a
 * load or save copy the wanted callback under callbackLock, drop that lock and only then run the
 * function, either queued or synchronously under the script lock. Scripts replace these callbacks
 * through setCallback(), which takes the same lock. Automation values come in as one number, an
 * object keyed by id or an array of entries, and a slot's changes reach the attached callbacks
 * through its value source.
 */
#include "scripting/objects/ScriptUserPresetHandler.h"

#include "base/text/SemanticVersion.h"
#include "base/values/Json.h"
#include "base/valuetree/Conversions.h"
#include "core/controller/LockHelpers.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/objects/ScriptFile.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Self = ScriptUserPresetHandler;

/** Sets the slots named in an object, and back again: the old values are those of the slots when it was made. */
class AutomationValueUndoAction final : public juce::UndoableAction
{
public:
    AutomationValueUndoAction (ScriptUserPresetHandler& owner, MainController::UserPresetHandler& presets, const juce::var& values,
                               const juce::var& type)
        : handler (&owner), newValues (values), notification (type)
    {
        if (auto* object = values.getDynamicObject(); object != nullptr && ! values.isArray())
        {
            auto* old = new juce::DynamicObject();

            // Ids without a slot are left out, so an undo touches only slots that existed when the
            // action was made.
            for (const auto& property : object->getProperties())
                if (auto slot = presets.getCustomAutomationData (property.name.toString()))
                    old->setProperty (property.name, (double) slot->getValue());

            oldValues = old;
        }
    }

    bool perform() override { return apply (newValues); }
    bool undo() override { return apply (oldValues); }

private:
    bool apply (const juce::var& values)
    {
        // The undo manager owns the action and can outlive the handler, so the handler is held
        // weakly and the step fails once it is gone.
        if (handler == nullptr)
            return false;

        // The undo manager is already running this action, so useUndo must be false: true would
        // start another action from inside this one.
        handler->updateAutomationValues (values, notification, false);
        return true;
    }

    juce::WeakReference<ScriptUserPresetHandler> handler;
    juce::var newValues, oldValues, notification;
};
} // namespace

/** Calls a script function when one slot changes. It lets go of the slot only after it has stopped listening. */
class ScriptUserPresetHandler::AttachedCallback final : public juce::ReferenceCountedObject
{
public:
    using Listener = dispatch::SingleValueSource<float>::Listener;

    AttachedCallback (ScriptUserPresetHandler& owner, CustomAutomationData::Ptr target, const juce::var& function,
                      dispatch::DispatchType type)
        : slot (std::move (target)), callback (owner.getScriptHost(), &owner, function, 2)
    {
        callback.holdCallableStrongly();
        callback.setSourceObject (&owner);

        // The listener captures this, which holds because it is a member and the destructor drops
        // it before the slot and the callback.
        listener = std::make_unique<Listener> (
            [this] (int index, float value)
            {
                const juce::var arguments[] = { index, (double) value };
                callback.callWithArgs (arguments, 2);
            });

        // Connected last, so that the first change finds a complete callback. A callback attached
        // with the type none still gets its calls, as async ones.
        listener->listenToSingleValue (slot->getValueSource(), type == dispatch::DispatchType::none ? dispatch::DispatchType::async : type);
    }

    ~AttachedCallback() override { listener.reset(); }

    const juce::String& getId() const noexcept { return slot->getId(); }

private:
    CustomAutomationData::Ptr slot;
    WeakCallbackHolder callback;
    std::unique_ptr<Listener> listener;
};

ScriptUserPresetHandler::ScriptUserPresetHandler (ScriptHost* owner, MainController& mainController)
    : ConstScriptingObject (owner), controller (mainController), presets (mainController.getUserPresetHandler())
{
    addMethod<&Self::isOldVersion> ("isOldVersion");
    addMethod ("isInternalPresetLoad", [] (Self& h) { return h.presets.isInternalPresetLoad(); });
    addMethod ("isCurrentlyLoadingPreset", [] (Self& h) { return h.presets.isCurrentThreadLoadingPreset(); });
    addCallbackMethods();
    addAutomationMethods();
    // Comes last, because from here on a preset load can call into this object.
    presets.addListener (this);
}

ScriptUserPresetHandler::~ScriptUserPresetHandler() { presets.removeListener (this); }

bool ScriptUserPresetHandler::isOldVersion (const juce::String& version) const
{
    // The versions are compared as SemanticVersion values rather than as text. The comparison is
    // strict, so a preset of the project's own version is not old.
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
    addMethod ("runTest",
               [] (Self& h)
               {
                   if (auto* host = h.getScriptHost())
                       host->writeToConsole (h.presets.getModuleStateManager().createTestReport());
               });
}

void ScriptUserPresetHandler::addAutomationMethods()
{
    addMethod<&Self::setCustomAutomation> ("setCustomAutomation");

    // Without the custom data model the index is -1, which setAutomationValue() refuses.
    addMethod ("getAutomationIndex", [] (Self& h, const juce::String& id)
               { return h.presets.isUsingCustomDataModel() ? h.presets.getCustomAutomationIndex (id) : -1; });

    addMethod<&Self::setAutomationValue> ("setAutomationValue");
    addMethod<&Self::updateAutomationValues> ("updateAutomationValues");
    addMethod<&Self::createObjectForAutomationValues> ("createObjectForAutomationValues");
    addMethod<&Self::attachAutomationCallback> ("attachAutomationCallback");
    addMethod ("clearAttachedCallbacks", [] (Self& h) { h.attachedCallbacks.clear(); });
    addMethod<&Self::updateConnectedComponentsFromModuleState> ("updateConnectedComponentsFromModuleState");

    // The saved controls as objects with "id", "type" and "value", and the way back.
    addMethod ("createObjectForSaveInPresetComponents",
               [] (Self& h)
               {
                   auto* content = h.getContent();
                   return content != nullptr ? ValueTreeConversions::objectArrayFromTreeChildren (content->exportAsValueTree())
                                             : juce::var();
               });

    addMethod ("updateSaveInPresetComponents",
               [] (Self& h, const juce::var& controls)
               {
                   if (auto* content = h.getContent())
                       content->restoreControlValuesFromPreset (
                           ValueTreeConversions::valueTreeFromDynamicObject (controls, "Content", "Control"));
               });

    addMethod ("setEnableUserPresetPreprocessing",
               [] (Self& h, bool shouldProcess, bool convertData)
               {
                   // convertData matters only while shouldProcess is true: without preprocessing,
                   // preprocessPresetData() returns before it converts anything.
                   h.preprocessing = shouldProcess;
                   h.convertsComponentData = convertData;
               });
}

// Keeps one callback for each id: a new function replaces the one attached before, and a value
// that is no function just detaches it. An unknown id changes nothing.
void ScriptUserPresetHandler::attachAutomationCallback (const juce::String& id, const juce::var& function, const juce::var& notification)
{
    auto slot = presets.getCustomAutomationData (id);

    if (slot == nullptr)
        return;

    // Runs backwards, because a removal shifts the later entries down.
    for (int i = attachedCallbacks.size(); --i >= 0;)
        if (attachedCallbacks[i]->getId() == id)
            attachedCallbacks.remove (i);

    // The probe is a throwaway holder that tests whether the value can be called with two
    // arguments, before a callback is made and connected to the slot.
    if (function.isMethod() || isCallableObject (function) || function.getObject() != nullptr)
        if (WeakCallbackHolder probe (getScriptHost(), nullptr, function, 2); probe)
            attachedCallbacks.add (new AttachedCallback (*this, slot, function, ApiHelpers::getDispatchTypeFromVar (notification, true)));
}

// Takes three shapes of values. The number 0.5 sets every slot to 0.5, an object such as { "a":
// 0.5 } sets the slot with the id a, and an array such as [{ "id": "a", "value": 0.5 }] does the
// same entry by entry. Ids without a slot are skipped.
void ScriptUserPresetHandler::updateAutomationValues (const juce::var& values, const juce::var& notification, bool useUndo)
{
    const auto type = ApiHelpers::getDispatchTypeFromVar (notification, false);

    // Handled ahead of the undo branch, so setting all slots to one number makes no undo step.
    if (isNumber (values))
    {
        for (int i = 0; i < presets.getNumCustomAutomationSlots(); ++i)
            if (auto slot = presets.getCustomAutomationData (i))
                slot->setValue ((float) (double) values, type);

        return;
    }

    if (useUndo)
    {
        // Without an undo manager the values are set directly below.
        if (auto* undo = controller.getControlUndoManager())
        {
            // The undo manager takes ownership and performs the action at once, which comes back
            // into this method with useUndo false and sets the slots there.
            undo->perform (new AutomationValueUndoAction (*this, presets, values, notification));
            return;
        }
    }

    // An object is what an undo step keeps: its members are ids.
    if (auto* object = values.getDynamicObject(); object != nullptr && ! values.isArray())
    {
        for (const auto& property : object->getProperties())
            if (auto slot = presets.getCustomAutomationData (property.name.toString()))
                slot->setValue ((float) (double) property.value, type);

        return;
    }

    // An entry without a value sets its slot to 0.
    if (const auto* entries = values.getArray())
        for (const auto& entry : *entries)
            if (auto slot = presets.getCustomAutomationData (entry.getProperty ("id", "").toString()))
                slot->setValue ((float) (double) entry.getProperty ("value", 0.0), type);
}

// Gives the array form that updateAutomationValues() accepts, so a script can keep the result and
// pass it back later to restore the slots.
juce::var ScriptUserPresetHandler::createObjectForAutomationValues() const
{
    juce::Array<juce::var> entries;

    for (int i = 0; i < presets.getNumCustomAutomationSlots(); ++i)
    {
        if (auto slot = presets.getCustomAutomationData (i))
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", slot->getId());
            entry->setProperty ("value", (double) slot->getValue());
            entries.add (entry);
        }
    }

    return entries;
}

Content* ScriptUserPresetHandler::getContent() const
{
    // Null when the script's processor has no scripting content, so callers must check.
    auto* processor = getScriptProcessor<ProcessorWithScriptingContent>();
    return processor != nullptr ? processor->getScriptingContent() : nullptr;
}

void ScriptUserPresetHandler::updateConnectedComponentsFromModuleState()
{
    if (auto* content = getContent())
        for (int i = 0; i < content->getNumComponents(); ++i)
            if (auto component = content->getComponentAt (i))
                component->updateValueFromProcessorConnection();
}

// Does not check whether the function can be called: any value replaces the callback before it,
// and wasMadeWithFunction() is asked when a call is due.
void ScriptUserPresetHandler::setCallback (WeakCallbackHolder& holder, const juce::var& function, const juce::Identifier& name)
{
    // Built and set up before the lock is taken, so other threads see either the old callback or
    // the finished new one.
    WeakCallbackHolder made (getScriptHost(), this, function, 1);
    made.holdCallableStrongly();
    made.registerCallSource (this, name);
    made.setSourceObject (this);

    // The old function goes when this returns, outside the lock: releasing it may take the script's locks.
    const std::scoped_lock guard (callbackLock);
    std::swap (holder, made);
}

void ScriptUserPresetHandler::setUseCustomUserPresetModel (const juce::var& load, const juce::var& save, bool usePersistentObject)
{
    // Both functions are tested before either is installed, so a bad one leaves the earlier pair
    // in place and no load function is paired with a foreign save function.
    WeakCallbackHolder loadHolder (getScriptHost(), this, load, 1), saveHolder (getScriptHost(), this, save, 1);

    if (! loadHolder || ! saveHolder)
        return;

    // setCallback() takes callbackLock itself, so it must not be held here.
    setCallback (customLoad, load, "customLoadCallback");
    setCallback (customSave, save, "customSaveCallback");

    {
        const std::scoped_lock guard (callbackLock);
        hasCustomModel = true;
    }

    // Switched on last: by the time the preset handler uses the custom model, both functions and
    // the flag are in place.
    presets.setUseCustomDataModel (usePersistentObject);
}

void ScriptUserPresetHandler::setCustomAutomation (const juce::var& slots)
{
    const auto* descriptions = slots.getArray();

    if (descriptions == nullptr)
        return;

    CustomAutomationData::List list;

    // The position in the script's array becomes the slot's index. While slot i is being made, the
    // list holds the i slots before it.
    for (int i = 0; i < descriptions->size(); ++i)
        list.add (new CustomAutomationData (list, controller, i, descriptions->getReference (i)));

    juce::String firstError;

    // A slot without connections is one the script drives and hears through its callbacks, so only a slot that names no
    // ID or a target that can't be found is a mistake to show.
    for (const auto* slot : list)
        if (const auto& result = slot->getResult(); result.failed() && result.getErrorMessage() != "No connections")
        {
            firstError = result.getErrorMessage();
            break;
        }

    // Handed over before the error is raised, so one faulty description does not keep the other
    // slots out. Only the first error is shown.
    presets.setCustomAutomationData (list);

    if (firstError.isNotEmpty())
        raiseScriptError (firstError);
}

bool ScriptUserPresetHandler::setAutomationValue (int index, double value)
{
    // Refuses a negative index as well as one past the last slot.
    if (! presets.isUsingCustomDataModel() || ! juce::isPositiveAndBelow (index, presets.getNumCustomAutomationSlots()))
        return false;

    if (auto slot = presets.getCustomAutomationData (index))
    {
        // Dispatched synchronously, whereas updateAutomationValues() lets the script choose.
        slot->setValue ((float) value, dispatch::DispatchType::sync);
        return true;
    }

    return false;
}

void ScriptUserPresetHandler::presetLoaded (const juce::File& file)
{
    WeakCallbackHolder callback;

    {
        // The copy stays valid if a script swaps the callback meanwhile, and the call below is
        // made without the lock.
        const std::scoped_lock guard (callbackLock);
        callback = postCallback;
    }

    // The queued call finds out whether the function still lives: a compilation may be ending its engine meanwhile.
    if (callback.wasMadeWithFunction())
        callback.callWithOneArg (new ScriptFile (getScriptHost(), file));
}

void ScriptUserPresetHandler::presetSaved (const juce::File& file)
{
    WeakCallbackHolder callback;

    {
        // Copied under the lock for the same reason as in presetLoaded().
        const std::scoped_lock guard (callbackLock);
        callback = postSaveCallback;
    }

    // The queued call finds out whether the function still lives: a compilation may be ending its engine meanwhile.
    if (callback.wasMadeWithFunction())
        callback.callWithOneArg (new ScriptFile (getScriptHost(), file));
}

// Returns the tree that is to be restored. Each early exit hands back the preset as it came in, so
// a missing or failing callback never leaves it half changed.
juce::ValueTree ScriptUserPresetHandler::preprocessPresetData (const juce::ValueTree& preset, const juce::File& file)
{
    WeakCallbackHolder pre;

    {
        const std::scoped_lock guard (callbackLock);
        pre = preCallback;
    }

    // Whether the function still lives is asked where it is called: by the queued call, or under the script lock, which a
    // compilation holds while it ends the engine.
    if (! pre.wasMadeWithFunction())
        return preset;

    if (! preprocessing)
    {
        // Without preprocessing the function gets only the file, in a queued call, so the load
        // does not wait for it and nothing it does alters the preset data.
        pre.callWithOneArg (new ScriptFile (getScriptHost(), file));
        return preset;
    }

    // The pre callback sees the saved controls as objects, and what it changes is what is restored.
    auto changed = preset.createCopy();
    auto controls = changed.getChildWithName ("Content");

    // Without a Content child there are no controls to show, and the function is not called at
    // all.
    if (! controls.isValid())
        return preset;

    auto objects = ValueTreeConversions::objectArrayFromTreeChildren (controls);

    // The tree keeps a control's data as JSON text. Parsing it lets the function edit members
    // directly: the text {"x": 1} becomes an object whose x it can set.
    if (convertsComponentData)
        for (auto& object : *objects.getArray())
            if (const auto data = object.getProperty ("data", {}); data.isString())
                object.getDynamicObject()->setProperty ("data", parseJson (data.toString()));

    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);

        // The function edits the array it is given, and its return value is not used. If it fails,
        // edits made so far are dropped with the copy.
        if (! pre || pre.callSynchronously (&objects, 1).failed())
            return preset;
    }

    // Turns the parsed data back into the text form the tree had before.
    if (convertsComponentData)
        for (auto& object : *objects.getArray())
            if (const auto data = object.getProperty ("data", {}); data.isObject())
                object.getDynamicObject()->setProperty ("data", toJson (data, true));

    // Rebuilt from the array rather than patched, so controls that the function added or took out
    // are carried over too.
    auto replaced = ValueTreeConversions::valueTreeFromDynamicObject (objects, "Content", "Control");
    // The objects came from the children only, so the Content node's own properties must be copied
    // before the old node is removed.
    replaced.copyPropertiesFrom (controls, nullptr);
    changed.removeChild (controls, nullptr);
    // Content becomes the first child, wherever it stood before.
    changed.addChild (replaced, 0, nullptr);
    return changed;
}

void ScriptUserPresetHandler::restoreCustomState (const juce::var& state)
{
    WeakCallbackHolder load;

    {
        // Held just for the copy. The function may set callbacks itself, and setCallback() would
        // then take this lock again on the same thread.
        const std::scoped_lock guard (callbackLock);
        load = customLoad;
    }

    // The call asks under the script lock whether the function still lives, as a compilation ends the engine under it.
    if (load.wasMadeWithFunction())
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        (void) load.callSynchronously (&state, 1);
    }
}

// Returns whatever the save function returns for the preset name. The result stays undefined if no
// custom model was set or the function fails.
juce::var ScriptUserPresetHandler::createCustomState (const juce::String& presetName)
{
    WeakCallbackHolder save;

    {
        const std::scoped_lock guard (callbackLock);

        // Read under the same lock as customSave. setUseCustomUserPresetModel() raises the flag
        // only after installing the functions, so a true flag means there is a save function to
        // copy.
        if (! hasCustomModel)
            return {};

        save = customSave;
    }

    juce::var result;

    if (save.wasMadeWithFunction())
    {
        // Held while the function runs and fills the result, and taken only after callbackLock has
        // been released.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        const juce::var name (presetName);
        (void) save.callSynchronously (&name, 1, &result);
    }

    return result;
}
} // namespace vexa::ScriptingObjects
