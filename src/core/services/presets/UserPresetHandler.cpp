/*
 * Restores preset trees into the running plug-in and keeps track of the current file, the default
 * preset and the custom automation slots. A load can first become an undoable action; it then sets
 * the current file, lets the listeners preprocess the tree and hands it to the sample loading
 * thread, where performPresetLoad restores the parts in a fixed order and posts the news to the
 * message thread. State managers each own one child of the tree, found by its type. One mutex
 * guards the current file and the default preset, and a separate read-write lock guards the
 * automation slots.
 */
#include "core/services/presets/UserPresetHandler.h"

#include "base/async/DelayedFunctionCaller.h"
#include "base/valuetree/Conversions.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/log/DebugLogger.h"
#include "core/services/presets/UserPresetFiles.h"

namespace vexa
{
using Handler = MainController::UserPresetHandler;

Handler& MainController::getUserPresetHandler() { return getService<Handler>(); }

namespace
{
// "AdditionalStates" is no manager's id but stands for those outside the list. A manager added to
// the list drops out of that pass, so both createUserPreset and the load then need a pass with its
// id, or its state is neither saved nor restored.
bool isSelected (const UserPresetStateManager& manager, const juce::Identifier& id)
{
    using namespace PresetStateIds;
    static const juce::Array<juce::Identifier> withOwnPass { midiAutomation, mpeData, customJson, modules };
    return id == additionalStates ? ! withOwnPass.contains (manager.getPresetStateId())
                                                      : manager.getPresetStateId() == id;
}
} // namespace

// Lets the listeners' object travel through a preset like any other managed state. It is
// registered by setUseCustomDataModel; until then the custom pass finds no manager.
class Handler::CustomStateManager final : public UserPresetStateManager
{
public:
    explicit CustomStateManager (Handler& owner) : handler (owner) {}

    juce::Identifier getPresetStateId() const override { return PresetStateIds::customJson; }
    // A preset without custom state leaves the listeners as they are.
    void resetPresetState() override {}

    juce::ValueTree exportAsValueTree() const override
    {
        juce::var state;

        handler.listeners.call (
            [&] (Listener& listener)
            {
                // Once one listener has returned an object, the others are no longer asked.
                if (! state.isObject())
                    state = listener.createCustomState ("Unused");
            });

        return ValueTreeConversions::valueTreeFromVar (state, getPresetStateId());
    }

    void restoreFromValueTree (const juce::ValueTree& tree) override
    {
        const auto state = ValueTreeConversions::makeObjectVarFromValueTree (tree);
        handler.listeners.call ([&] (Listener& listener) { listener.restoreCustomState (state); });
    }

private:
    Handler& handler;
};

// Holds both ends of a load, so that perform and undo are the same operation with the sides
// swapped. The earlier side is a snapshot of the live state and not the content of its file, so
// undo also brings back edits that were never saved.
class Handler::UndoableUserPresetLoad final : public juce::UndoableAction
{
public:
    struct Side
    {
        juce::File file;
        juce::ValueTree preset;
    };

    UndoableUserPresetLoad (Handler& owner, Side from, Side to) : handler (owner), before (std::move (from)), after (std::move (to)) {}

    bool perform() override { return load (before, after); }
    bool undo() override { return load (after, before); }

    /** Loads in one transaction become one step, from the first state to the last. */
    UndoableAction* createCoalescedAction (UndoableAction* nextAction) override
    {
        // Loads A to B and B to C merge into A to C. Null, for an action of another kind, tells
        // the undo manager to keep the two apart.
        const auto* next = dynamic_cast<UndoableUserPresetLoad*> (nextAction);
        return next != nullptr ? new UndoableUserPresetLoad (handler, before, next->after) : nullptr;
    }

private:
    bool load (const Side& from, const Side& to)
    {
        // The last argument must be false: with true, the load would create another action, which
        // would load again, without end.
        handler.loadUserPresetFromValueTree (to.preset, from.file, to.file, false);
        // The load's own result is not passed on, because its false means "not yet". The undo
        // manager would take that for a failure, dropping the action on perform and clearing its
        // history on undo.
        return true;
    }

    Handler& handler;
    const Side before, after;
};

//==============================================================================
Handler::UserPresetHandler (MainController* owner)
    : controller (*owner), moduleStates (owner), customStateManager (std::make_unique<CustomStateManager> (*this))
{
    // These managers are registered from the start; the custom one exists already but waits for
    // setUseCustomDataModel.
    auto& midiAutomation = controller.getMidiAutomationHandler();
    addStateManager (&moduleStates);
    addStateManager (&midiAutomation);
    addStateManager (&midiAutomation.getMPEData());
    controller.setUserPresetModel (this);
}

// Takes back the pointer that the constructor gave to the controller, which would otherwise refer
// to a destroyed handler.
Handler::~UserPresetHandler() { controller.setUserPresetModel (nullptr); }

bool Handler::loadUserPresetFromValueTree (const juce::ValueTree& preset, const juce::File& oldFile, const juce::File& newFile,
                                           bool useUndoManager)
{
    // Both the caller and the setting must ask for undo. The action then calls this method again
    // with undo off, so the code below does the real work either way; oldFile matters to the undo
    // step alone.
    if (useUndoManager && useUndoForPresetLoad)
    {
        auto* undoManager = controller.getControlUndoManager();
        undoManager->beginNewTransaction();
        // The snapshot has to be taken here, before anything of the new preset is restored.
        return undoManager->perform (new UndoableUserPresetLoad (*this, { oldFile, createUserPreset (controller) }, { newFile, preset }));
    }

    // Comes before preprocess, which passes the current file to the listeners and should give them
    // the new one.
    setCurrentlyLoadedFile (newFile);
    controller.setChanged();

    // The capture runs preprocess at once, on the calling thread; only the restore is left to the
    // loading thread.
    const auto load = [this, tree = preprocess (preset)] (Processor*)
    {
        performPresetLoad (tree);
        return SafeFunctionCall::Status::OK;
    };

    return controller.getKillStateHandler().deferToThread (controller.getMainSynthChain(), load, TargetThread::SampleLoadingThread);
}

void Handler::performPresetLoad (const juce::ValueTree& preset)
{
    // Makes isCurrentThreadLoadingPreset true for this thread. The earlier id is kept and put back
    // at the end, so that a nested load doesn't end the mark of the outer one.
    const auto previousThread = loadingThread.exchange (juce::Thread::getCurrentThreadId());
    presetLoadStartTime = juce::Time::getMillisecondCounterHiRes();

    // A load inside a whole-preset load leaves the refreshes to the pass at the end of that load.
    auto& samples = controller.getSampleManager();
    const auto wasDeferred = samples.isPreloadDeferred();
    samples.setPreloadDeferred (true);

    // Null means that macros are off, and skips both macro steps below.
    auto* macros = controller.getMacroManager().areMacrosEnabledOnFrontend() ? controller.getMainSynthChain() : nullptr;

    if (macros != nullptr)
        macros->loadMacrosFromValueTree (preset, false);

    restoreInterfaces (preset, preset);
    restoreStateManagers (preset, PresetStateIds::midiAutomation);
    restoreStateManagers (preset, PresetStateIds::mpeData);

    // Follows the interface, MIDI and MPE passes, so what it sets lands on top of what they
    // restored.
    if (macros != nullptr)
        macros->loadMacroValuesFromValueTree (preset);

    restoreStateManagers (preset, PresetStateIds::additionalStates);
    // Only posts a message, so listeners may hear of the load while the samples below are still
    // being preloaded.
    postPresetLoad();

    if (! wasDeferred)
        samples.preloadEverything();

    loadingThread = previousThread;
}

void Handler::restoreInterfaces (const juce::ValueTree& preset, const juce::ValueTree& controls) const
{
    static const juce::Identifier processorId ("Processor");

    // A script error thrown as a string is logged and ends the loop: interfaces after the failing
    // one are not restored, but the caller goes on with its remaining passes.
    try
    {
        for (auto* processor : ProcessorIterator<> (controller.getMainSynthChain()))
        {
            if (! processor->isFrontInterface())
                continue;

            // Runs before the controls, so that module states can't overwrite what restoring the
            // controls sets. It sits inside the loop, so without a front interface no module state
            // is restored.
            restoreStateManagers (preset, PresetStateIds::modules);

            // The custom model replaces the control values altogether. Otherwise an interface
            // whose id matches no "Processor" property keeps its present values.
            if (usesCustomDataModel)
                restoreStateManagers (preset, PresetStateIds::customJson);
            else if (const auto values = controls.getChildWithProperty (processorId, processor->getId()); values.isValid())
                processor->restoreScriptContent (values);
        }
    }
    catch (const juce::String& scriptError)
    {
        controller.getDebugLogger().logMessage (scriptError);
    }
}

void Handler::loadUserPresetFile (const juce::File& file)
{
    // Any other XML would pass for a preset that has nothing in it, and reset the MIDI automation.
    if (const auto preset = readPresetFile (file); preset.hasType ("Preset"))
        loadUserPresetFromValueTree (preset, getCurrentlyLoadedFile(), file);
}

void Handler::stepUserPreset (bool next, bool stayInDirectory)
{
    const auto current = getCurrentlyLoadedFile();
    const auto hasCurrent = current != juce::File() && ! current.isDirectory();
    // Without a current file, stepping starts at the product's own first preset, never at an expansion's.
    const auto files =
        hasCurrent && stayInDirectory ? findPresetFiles (current.getParentDirectory(), false) : findAllUserPresets (controller, hasCurrent);

    // With a current file, a list of one leaves nowhere to go; without one, a single preset is
    // enough to start with.
    if (files.isEmpty() || (hasCurrent && files.size() == 1))
        return;

    const auto position = files.indexOf (current);
    // With three files, next from 2 gives (2 + 1) % 3 = 0, previous from 0 gives 3 - 1 = 2, and
    // previous from 2 gives 1. Without a current file it is 0 in either direction.
    const auto target = files[! hasCurrent ? 0 : next ? (position + 1) % files.size() : (position == 0 ? files.size() : position) - 1];
    followPresetToExpansion (controller, current, target);

    // Even onto a file that can't be read, or stepping would never get past it. Undo goes back to the one before.
    setCurrentlyLoadedFile (target);

    if (const auto preset = readPresetFile (target); preset.hasType ("Preset"))
        loadUserPresetFromValueTree (preset, current, target);
}

void Handler::savePreset (const juce::String& presetName)
{
    // Runs after the delay, when the handler may be gone, hence the weak reference. The current
    // file is also read only then, so a preset loaded in between decides the folder: beside
    // Bank/Pad.preset, the name "Lead" gives Bank/Lead.preset.
    const auto save = [this, alive = juce::WeakReference<Dispatchable> (this), presetName]
    {
        if (alive == nullptr)
            return;

        const auto current = getCurrentlyLoadedFile();
        const auto folder =
            current != juce::File() ? current.getParentDirectory() : ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());

        // The name comes from a script or the user: joined below the folder, so that one with "../" writes nowhere else.
        if (const auto target = presetName.isEmpty() ? current : getPathBelow (folder, presetName + ".preset").value_or (juce::File());
            target != juce::File())
            PresetHandler::saveUserPresetFile (controller, target);
    };

    new DelayedFunctionCaller (save, 300);
}

juce::File Handler::getCurrentlyLoadedFile() const
{
    // The caller gets a copy made under the lock, which stays valid when another thread sets a new
    // file.
    const std::scoped_lock guard (lock);
    return currentlyLoadedFile;
}

void Handler::setCurrentlyLoadedFile (const juce::File& file)
{
    const std::scoped_lock guard (lock);
    currentlyLoadedFile = file;
}

double Handler::getSecondsSinceLastPresetLoad() const noexcept
{
    // Counts from the start of the last load, not its end, and from the handler's construction if
    // there was none. 2500 ms give 2.5.
    return (juce::Time::getMillisecondCounterHiRes() - presetLoadStartTime) / 1000.0;
}

juce::ValueTree Handler::preprocess (juce::ValueTree preset) const
{
    // A chain: each listener receives what the one before it returned.
    listeners.call ([&] (Listener& listener) { preset = listener.preprocessPresetData (preset, getCurrentlyLoadedFile()); });
    return preset;
}

void Handler::post (std::function<void (Listener&)> notify)
{
    controller.getLockFreeDispatcher().postToMessageThread (this,
                                                            [this, notify = std::move (notify)] (Dispatchable*)
                                                            {
                                                                listeners.call (notify);
                                                                return Status::OK;
                                                            });
}

void Handler::postPresetLoad()
{
    // The file is looked up on delivery, not when posting, so after two quick loads both messages
    // can name the second file.
    post ([this] (Listener& listener) { listener.presetLoaded (getCurrentlyLoadedFile()); });
}

void Handler::postPresetSave()
{
    post ([this] (Listener& listener) { listener.presetSaved (getCurrentlyLoadedFile()); });
}

void Handler::sendRebuildMessage()
{
    post ([] (Listener& listener) { listener.presetListRebuilt(); });
}

//==============================================================================
void Handler::saveStateManagers (juce::ValueTree& preset, const juce::Identifier& id) const
{
    stateManagers.call (
        [&] (UserPresetStateManager& manager)
        {
            // The exported tree's type must equal the manager's id, because restoreStateManagers
            // finds the child by that name.
            if (isSelected (manager, id))
                preset.appendChild (manager.exportAsValueTree(), nullptr);
        });
}

void Handler::restoreStateManagers (const juce::ValueTree& preset, const juce::Identifier& id) const
{
    stateManagers.call (
        [&] (UserPresetStateManager& manager)
        {
            if (! isSelected (manager, id))
                return;

            // A missing child resets the manager, so that nothing of the previous preset lingers
            // in it.
            if (const auto state = preset.getChildWithName (manager.getPresetStateId()); state.isValid())
                manager.restoreFromValueTree (state);
            else
                manager.resetPresetState();
        });
}

//==============================================================================
void Handler::setUseCustomDataModel (bool usePersistentObject)
{
    // The manager is added before the flag is set, so a save or load on another thread that sees
    // the flag also finds the manager.
    addStateManager (customStateManager.get());
    usePersistentCustomState = usePersistentObject;
    usesCustomDataModel = true;
}

bool Handler::setCustomAutomationData (CustomAutomationData::List slots)
{
    if (! usesCustomDataModel)
        return false;

    {
        const SpinReadWriteLock::ScopedWriteLock guard (automationLock);
        // The old slots end up in the parameter, so they are released when the method returns,
        // after the lock has been given up.
        customAutomationData.swapWith (slots);
    }

    // Sent outside the lock, because a receiver that asks for the new slots takes the read lock
    // itself. It is synchronous, so receivers have run before this returns.
    automationRebuiltBroadcaster.sendMessage (juce::sendNotificationSync, true);
    return true;
}

CustomAutomationData::Ptr Handler::getCustomAutomationData (int index) const
{
    const SpinReadWriteLock::ScopedReadLock guard (automationLock);
    // An index out of range gives null. The counted pointer keeps the slot alive for the caller
    // even if the list is replaced.
    return customAutomationData[index];
}

CustomAutomationData::Ptr Handler::getCustomAutomationData (const juce::String& id) const
{
    // An unknown id becomes index -1, which gives null.
    return getCustomAutomationData (getCustomAutomationIndex (id));
}

juce::StringArray Handler::getCustomAutomationIds() const
{
    const SpinReadWriteLock::ScopedReadLock guard (automationLock);
    juce::StringArray ids;

    for (const auto* slot : customAutomationData)
        ids.add (slot->getId());

    return ids;
}

int Handler::getNumCustomAutomationSlots() const
{
    const SpinReadWriteLock::ScopedReadLock guard (automationLock);
    return customAutomationData.size();
}

juce::String Handler::getCustomAutomationId (int index) const
{
    const auto slot = getCustomAutomationData (index);
    return slot != nullptr ? slot->getId() : juce::String();
}

int Handler::getCustomAutomationIndex (const juce::String& id) const
{
    const SpinReadWriteLock::ScopedReadLock guard (automationLock);

    // With duplicate ids, the first slot wins.
    for (int index = 0; index < customAutomationData.size(); ++index)
        if (customAutomationData[index]->getId() == id)
            return index;

    return -1;
}

void Handler::setCustomAutomationValue (int index, float value)
{
    // Under the lock, so that the audio thread is never left with the last reference to a slot that has been replaced.
    const SpinReadWriteLock::ScopedReadLock guard (automationLock);

    // An index out of range gives null here too, and the value is dropped.
    if (auto* slot = customAutomationData.getObjectPointer (index))
        slot->setValue (value, dispatch::DispatchType::sync);
}

//==============================================================================
void Handler::initDefaultPresetManager (const juce::ValueTree& newDefault)
{
    if (controller.getProjectInfo().defaultUserPreset.isEmpty())
        return;

    // The inner scope ends before resetToDefault, which locks the same non-recursive mutex and
    // would otherwise hang. An invalid tree keeps the stored default, which is then loaded again.
    if (newDefault.isValid())
    {
        const std::scoped_lock guard (lock);
        defaultPreset = newDefault;
    }

    resetToDefault();
}

juce::ValueTree Handler::getDefaultPreset() const
{
    const std::scoped_lock guard (lock);
    return defaultPreset;
}

void Handler::resetToDefault()
{
    // Bypasses undo and clears the current file, so the next step through the presets starts at
    // the first one.
    if (const auto preset = getDefaultPreset(); preset.isValid())
        loadUserPresetFromValueTree (preset, getCurrentlyLoadedFile(), {}, false);
}

juce::var Handler::getDefaultValue (const juce::String& componentId) const
{
    // Child 0 is where createUserPreset puts the controls. Invalid trees pass through the chain,
    // so a missing preset, child or control ends as a void value.
    return getDefaultPreset().getChild (0).getChildWithProperty ("id", componentId)["value"];
}

juce::var Handler::getDefaultValue (int componentIndex) const
{
    const auto* interface = findInterfaceScriptProcessor (controller);
    const auto id = interface != nullptr ? interface->getScriptComponentId (componentIndex) : juce::Identifier();
    return id.isValid() ? getDefaultValue (id.toString()) : juce::var();
}

std::optional<float> Handler::getDefaultControlValue (int componentIndex) const
{
    // A control that the default preset doesn't mention gives 0, since a void value converts to 0;
    // nullopt means that there is no default preset at all.
    return getDefaultPreset().isValid() ? std::optional ((float) getDefaultValue (componentIndex)) : std::nullopt;
}

std::optional<float> Handler::getDefaultControlValue (const juce::String& componentId) const
{
    return getDefaultPreset().isValid() ? std::optional ((float) getDefaultValue (componentId)) : std::nullopt;
}

void loadUserPresetWithLog (MainController& controller, const juce::File& file)
{
    // Logged before the load, so the line appears even for a file that is then ignored.
    controller.getDebugLogger().logMessage ("### Loading user preset " + file.getFileNameWithoutExtension() + "\n");
    controller.getUserPresetHandler().loadUserPresetFile (file);
}
} // namespace vexa
