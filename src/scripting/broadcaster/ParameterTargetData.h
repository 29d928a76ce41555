#pragma once

#include "base/containers/SnapshotList.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "scripting/broadcaster/ScriptModulationMatrix.h"

namespace vexa::ScriptingObjects
{
/** A parameter of a module as a target. Each connection hangs on its source's global cable; every value that a source
    sends, and every change of a connection, combines the component's base value with all connections in the order they
    were made, and writes the result to the parameter.

    The cables deliver on the thread that renders the global modulator container, the audio thread, which reads the
    connections without waiting while scripts change them. Without a module or a parameter the target is inert.
*/
class ScriptModulationMatrix::ParameterTargetData final : public TargetDataBase
{
public:
    using Cable = nodalis::routing::GlobalRoutingManager::Cable;

    /** One connection: the last value of its source, and how it acts on the target. */
    class ParameterTargetCable final : public nodalis::routing::GlobalRoutingManager::CableTargetBase, public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ParameterTargetCable>;

        ParameterTargetCable (ParameterTargetData&, const juce::String& sourceId, Cable::Ptr sourceCable);

        /** Leaves the source's cable, so that no value reaches it once it has gone. */
        ~ParameterTargetCable() override;

        void selectCallback (juce::Component*) override {}
        juce::String getTargetId() const override { return "Modulation Matrix Parameter Target"; }
        juce::Path getTargetIcon() const override { return {}; }

        /** From the source's cable. */
        void sendValue (double value) override;

        void disconnect();

        const ParameterTargetData& getTarget() const noexcept { return target; }

        const juce::String sourceId;
        const Cable::Ptr cable;
        std::atomic<double> value { 1.0 }, intensity { 1.0 };
        std::atomic<bool> inverted { false };
        std::atomic<bool> isConnecting { false }; ///< The value on connection is not taken: a new connection counts as 1.
        std::atomic<ValueMode> mode { ValueMode::Default };

    private:
        ParameterTargetData& target;
    };

    using TargetDataBase::TargetDataBase;
    ~ParameterTargetData() override;

    float getDisplayValue() const override;
    void initFromJson (const juce::var& declaration) override;
    PopupData::Ptr getModulationData() override;
    bool canConnect (const juce::String& sourceId) const override;
    bool connect (const juce::String& sourceId, bool add) override;
    bool updateIntensity (const juce::String& sourceId, float) override;
    juce::var getIntensitySliderData (const juce::String& sourceId) const override;
    juce::var getValueModeData (const juce::String& sourceId) const override;
    bool updateValueMode (const juce::String& sourceId, ValueMode) override;
    void clear() override;
    bool queryFunction (int sourceIndex, bool connectedQuery) const override;
    bool checkActiveConnections (const juce::String& sourceId) override;
    bool updateConnectionData (const juce::var& connection) override;
    juce::Array<juce::var> getConnectionData() const override;

    /** Combines the base value with every connection and writes the parameter if that changed it. Any thread. */
    void updateModulatedValue() noexcept;

    ValueMode getValueMode() const noexcept { return valueMode; }

private:
    /** The connection of that source, or null. */
    ParameterTargetCable::Ptr findCable (const juce::String& sourceId) const;

    /** Its own mode, or the target's for "Default" and "Undefined". */
    ValueMode getEffectiveMode (const ParameterTargetCable&) const noexcept;

    ValueMode valueMode = ValueMode::Scale;
    SnapshotList<ParameterTargetCable::Ptr> cables;
    std::atomic<float> lastWrittenValue { 0.0f };
};
} // namespace vexa::ScriptingObjects
