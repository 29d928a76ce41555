#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/async/PooledUIUpdater.h"
#include "base/values/ParameterRange.h"
#include "core/controller/automation/UserPresetModel.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "ui/controls/MacroControlledComponent.h"

namespace vexa
{
class GlobalModulatorContainer;
class MainController;
class Modulator;
class Processor;
} // namespace vexa

namespace vexa::ScriptingObjects
{
/** Lets the user connect the modulators of one GlobalModulatorContainer to targets that the interface script declares.

    A modulator target puts global modulators into a modulation chain, one slot for each connection; the connections are
    those of the slots. Edits may go through the controller's undo manager, and the connections are saved with user presets
    as "ModulationMatrix". The script methods run where the script runs; a matrix whose container doesn't exist is inert.
*/
class ScriptModulationMatrix final : public ConstScriptingObject, public UserPresetStateManager
{
public:
    enum class ConnectionEvent
    {
        Add = 0,
        Delete,
        Update,
        Intensity,
        ValueMode,
        Rebuild
    };

    enum class ValueMode
    {
        Default = 0,
        Scale,
        Unipolar,
        Bipolar,
        Undefined
    };

    static juce::String getEventName (ConnectionEvent);
    static juce::String getValueModeName (ValueMode);

    /** An exact match of one of the first four names, or Undefined. */
    static ValueMode getValueMode (const juce::String&);

    /** "Intensity", or its "Value" if it is an object; 0 for what is not a normal finite number. */
    static float readIntensity (const juce::var& connectionData);

    /** The value itself if it is a normal finite number, and else 0. */
    static float toIntensity (float) noexcept;

    using PopupData = MacroControlledComponent::ModulationPopupData;

    /** A modulator of the container, and the global cable of its id, into which the container sends its values. */
    struct SourceData
    {
        juce::WeakReference<Processor> modulator;
        juce::String id;
        nodalis::routing::GlobalRoutingManager::Cable::Ptr cable;
        juce::var receiver; ///< The container's link to the cable.
    };

    /** What every kind of target shares: its id, module, component and popup, and a display timer. */
    class TargetDataBase : public PooledUIUpdater::SimpleTimer
    {
    public:
        TargetDataBase (ScriptModulationMatrix&);
        ~TargetDataBase() override;

        void timerCallback() override;

        virtual float getDisplayValue() const = 0;
        virtual void initFromJson (const juce::var& declaration);
        virtual PopupData::Ptr getModulationData();
        virtual bool canConnect (const juce::String& sourceId) const = 0;
        virtual bool connect (const juce::String& sourceId, bool add) = 0;
        virtual bool updateIntensity (const juce::String& sourceId, float) = 0;
        virtual juce::var getIntensitySliderData (const juce::String& sourceId) const = 0;
        virtual juce::var getValueModeData (const juce::String& sourceId) const = 0;
        virtual bool updateValueMode (const juce::String& sourceId, ValueMode) = 0;
        virtual void clear() = 0;
        virtual bool queryFunction (int sourceIndex, bool connectedQuery) const = 0;
        virtual bool checkActiveConnections (const juce::String& sourceId) = 0;
        virtual bool updateConnectionData (const juce::var& connection) = 0;
        virtual juce::Array<juce::var> getConnectionData() const = 0;

        void repaintComponent() const;

        juce::WeakReference<Processor> module;
        int index = -1;
        juce::String id, componentId;
        juce::var component;
        juce::WeakReference<ScriptModulationMatrix> matrix;
        ParameterRange range;
        std::atomic<float> baseValue { 0.0f };

    private:
        float lastDisplayValue = 0.0f;

        JUCE_DECLARE_WEAK_REFERENCEABLE (TargetDataBase)
    };

    class ModulatorTargetData;
    class ParameterTargetData;
    class MatrixUndoAction;

    ScriptModulationMatrix (ScriptHost*, MainController&, const juce::String& containerId);
    ~ScriptModulationMatrix() override;

    juce::Identifier getObjectName() const override { return "ScriptModulationMatrix"; }
    bool objectExists() const override { return container != nullptr; }
    bool objectDeleted() const override { return container == nullptr; }

    //==============================================================================
    void addModulatorTarget (const juce::var& targetData);
    void addParameterTarget (const juce::var& targetData);
    void setNumModulationSlots (const juce::var& numSlotArray);
    bool connect (const juce::String& sourceId, const juce::String& targetId, bool addConnection);
    double getModValue (const juce::var& component) const;
    juce::var getConnectionData (const juce::String& componentId) const;
    void fromBase64 (const juce::String&);
    juce::String toBase64() const;
    void setConnectionCallback (const juce::var& updateFunction);
    void updateConnectionData (const juce::var& connectionList);
    void setEditCallback (const juce::var& editFunction);
    juce::var getSourceList() const;
    juce::var getTargetList() const;
    juce::var getIntensitySliderData (const juce::String& sourceId, const juce::String& targetId) const;
    bool updateIntensity (const juce::String& sourceId, const juce::String& targetId, float intensity);
    juce::var getValueModeData (const juce::String& sourceId, const juce::String& targetId) const;
    bool updateValueMode (const juce::String& sourceId, const juce::String& targetId, const juce::String& mode);
    juce::String getTargetId (const juce::String& componentId) const;
    juce::String getComponentId (const juce::String& targetId) const;
    bool canConnect (const juce::String& sourceId, const juce::String& targetId) const;
    void clearAllConnections();
    void setUseUndoManager (bool shouldUseUndoManager);

    //==============================================================================
    // UserPresetStateManager
    juce::Identifier getPresetStateId() const override { return PresetStateIds::modulationMatrix; }
    void resetPresetState() override { clearAllConnections(); }
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

    //==============================================================================
    // For the targets.
    const std::vector<SourceData>& getSources() const noexcept { return sources; }
    int getSourceIndex (const juce::String& sourceId) const;
    Modulator* getSourceModulator (const juce::String& sourceId) const;
    GlobalModulatorContainer* getContainer() const;
    void sendConnectionEvent (const juce::String& source, const juce::String& target, ConnectionEvent);
    const WeakCallbackHolder& getEditCallback() const noexcept { return editCallback; }
    bool isRestoring() const noexcept { return restoring; }
    const std::array<int, 3>& getSlotCounts() const noexcept { return slotCounts; }
    MainController& getController() const noexcept { return controller; }

private:
    void addMethods();
    bool connectDirectly (const juce::String& sourceId, const juce::String& targetId, bool add);
    bool updateIntensityDirectly (const juce::String& sourceId, const juce::String& targetId, float);
    bool updateValueModeDirectly (const juce::String& sourceId, const juce::String& targetId, const juce::String& mode);
    void updateConnectionDataDirectly (const juce::Array<juce::var>& connections);
    void clearAllDirectly();
    void restore (const juce::ValueTree&);

    /** The state that a Base64 text holds, or an invalid tree when it holds none. */
    static juce::ValueTree readBase64 (const juce::String&);
    void updateActiveConnections();
    juce::UndoManager* getUndoManager() const { return undoManager; }
    bool perform (std::unique_ptr<juce::UndoableAction>);

    /** Whether one of the targets of that id answers true; those after it are not asked. */
    template <typename Function>
    bool anyTargetWithId (const juce::String& targetId, Function&& function) const
    {
        for (const auto& target : targets)
            if (target->id == targetId && function (*target))
                return true;

        return false;
    }

    MainController& controller;
    juce::WeakReference<Processor> container;
    std::vector<SourceData> sources;
    std::vector<std::unique_ptr<TargetDataBase>> targets;
    std::array<int, 3> slotCounts { 0, 0, 0 };
    WeakCallbackHolder connectionCallback, editCallback;
    LambdaBroadcaster<juce::String, juce::String, int> eventBroadcaster;
    juce::UndoManager* undoManager = nullptr;
    bool restoring = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptModulationMatrix)
};
} // namespace vexa::ScriptingObjects
