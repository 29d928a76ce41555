#pragma once

#include "core/controller/Dispatchable.h"
#include "core/controller/MainController.h"
#include "core/controller/automation/UserPresetModel.h"
#include "core/services/presets/CustomAutomationData.h"
#include "core/services/presets/ModuleStateManager.h"
#include "core/services/presets/PresetTagIndex.h"

namespace vexa
{
/** Turns a preset tree into the state of the running plug-in, and knows everything that stores a piece of one. */
class MainController::UserPresetHandler final : public UserPresetModel, public Dispatchable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** These three are called on the message thread. */
        virtual void presetLoaded (const juce::File& newPreset) = 0;
        virtual void presetSaved (const juce::File&) {}
        virtual void presetListRebuilt() = 0;

        /** May replace a preset before it is restored. */
        virtual juce::ValueTree preprocessPresetData (const juce::ValueTree& preset, const juce::File&) { return preset; }

        /** With the custom data model, a preset holds whatever object the first listener to give one gives. */
        virtual void restoreCustomState (const juce::var&) {}
        virtual juce::var createCustomState (const juce::String& /*presetName*/) { return {}; }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Marks what is restored in its scope as the plug-in's own state, and not a preset that the user has picked. */
    class ScopedInternalPresetLoadSetter
    {
    public:
        explicit ScopedInternalPresetLoadSetter (UserPresetHandler& h) noexcept : handler (h) { ++handler.numInternalLoads; }
        ~ScopedInternalPresetLoadSetter() { --handler.numInternalLoads; }

    private:
        UserPresetHandler& handler;

        JUCE_DECLARE_NON_COPYABLE (ScopedInternalPresetLoadSetter)
    };

    explicit UserPresetHandler (MainController*);
    ~UserPresetHandler() override;

    // Kept once, however often it is added: twice, it would hear each load and save twice, and a removal takes it out.
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==============================================================================
    /** The restore happens on the loading thread, in silence. False if it has yet to happen. */
    bool loadUserPresetFromValueTree (const juce::ValueTree& preset, const juce::File& oldFile, const juce::File& newFile,
                                      bool useUndoManager = true);

    /** A file that is missing, or holds no preset, is ignored. */
    void loadUserPresetFile (const juce::File&);

    /** Loads the next or the previous preset file, in order of their paths, and wraps round. */
    void stepUserPreset (bool next, bool stayInDirectory);

    /** Saves a moment later: over the current preset, or under that name beside it. */
    void savePreset (const juce::String& presetName = {});

    juce::File getCurrentlyLoadedFile() const;
    void setCurrentlyLoadedFile (const juce::File&);

    void setUseUndoForPresetLoad (bool shouldUse) noexcept { useUndoForPresetLoad = shouldUse; }
    bool isInternalPresetLoad() const noexcept override { return numInternalLoads > 0; }
    bool isCurrentThreadLoadingPreset() const noexcept { return loadingThread == juce::Thread::getCurrentThreadId(); }
    double getSecondsSinceLastPresetLoad() const noexcept;

    /** Offers the tree to each listener in turn. */
    juce::ValueTree preprocess (juce::ValueTree preset) const;

    /** These tell the listeners, on the message thread. */
    void postPresetLoad();
    void postPresetSave();
    void sendRebuildMessage();

    PresetTagIndex& getTagIndex() noexcept { return *tagIndex; }

    //==============================================================================
    void addStateManager (UserPresetStateManager* manager) { stateManagers.add (manager); }
    void removeStateManager (UserPresetStateManager* manager) { stateManagers.remove (manager); }

    /** The id picks the managers: "Modules", "MidiAutomation", "MPEData", "CustomJSON", or "AdditionalStates" for all others. */
    void saveStateManagers (juce::ValueTree& preset, const juce::Identifier& id) const;
    void restoreStateManagers (const juce::ValueTree& preset, const juce::Identifier& id) const;

    /** Gives each front interface its module states, and then its custom state or its child of the controls tree. */
    void restoreInterfaces (const juce::ValueTree& preset, const juce::ValueTree& controls) const;

    ModuleStateManager& getModuleStateManager() noexcept { return moduleStates; }

    //==============================================================================
    /** From now on, presets hold the listeners' object in place of the controls' values. */
    void setUseCustomDataModel (bool usePersistentObject);
    bool isUsingCustomDataModel() const noexcept override { return usesCustomDataModel; }
    bool isUsingPersistentCustomState() const noexcept { return usePersistentCustomState; }

    /** False without the custom data model. */
    bool setCustomAutomationData (CustomAutomationData::List);

    /** Null if there is no such slot. Any thread. */
    CustomAutomationData::Ptr getCustomAutomationData (int index) const;
    CustomAutomationData::Ptr getCustomAutomationData (const juce::String& id) const;
    juce::StringArray getCustomAutomationIds() const;

    int getNumCustomAutomationSlots() const override;
    juce::String getCustomAutomationId (int index) const override;
    int getCustomAutomationIndex (const juce::String& id) const override;
    void setCustomAutomationValue (int index, float value) override;

    LambdaBroadcaster<bool>& getAutomationRebuiltBroadcaster() noexcept { return automationRebuiltBroadcaster; }

    //==============================================================================
    /** Does nothing unless the project names a default preset. A valid tree replaces the stored one, which is then loaded. */
    void initDefaultPresetManager (const juce::ValueTree& defaultPreset) override;
    void resetToDefault();

    /** A control's value in the default preset; void if there is none. */
    juce::var getDefaultValue (const juce::String& componentId) const;
    juce::var getDefaultValue (int componentIndex) const;

    /** Nothing if there is no default preset. */
    std::optional<float> getDefaultControlValue (int componentIndex) const;
    std::optional<float> getDefaultControlValue (const juce::String& componentId) const;

private:
    class CustomStateManager;
    class UndoableUserPresetLoad;

    void performPresetLoad (const juce::ValueTree& preset);
    void post (std::function<void (Listener&)>);
    juce::ValueTree getDefaultPreset() const;

    MainController& controller;
    WeakListenerList<Listener> listeners;
    WeakListenerList<UserPresetStateManager> stateManagers;
    ModuleStateManager moduleStates;
    const std::unique_ptr<CustomStateManager> customStateManager;
    juce::SharedResourcePointer<PresetTagIndex> tagIndex;

    mutable std::mutex lock; // for the next two
    juce::File currentlyLoadedFile;
    juce::ValueTree defaultPreset;

    mutable SpinReadWriteLock automationLock;
    CustomAutomationData::List customAutomationData;
    LambdaBroadcaster<bool> automationRebuiltBroadcaster;

    std::atomic<bool> useUndoForPresetLoad { false }, usesCustomDataModel { false }, usePersistentCustomState { false };
    std::atomic<int> numInternalLoads { 0 };
    std::atomic<juce::Thread::ThreadID> loadingThread { nullptr };
    std::atomic<double> presetLoadStartTime { juce::Time::getMillisecondCounterHiRes() };
};

/** What the preset browser calls: a line in the debug log, then the load. */
void loadUserPresetWithLog (MainController&, const juce::File&);
} // namespace vexa
