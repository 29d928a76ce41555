#pragma once

#include "base/containers/CallbackList.h"
#include "core/controller/ControlledObject.h"
#include "core/controller/automation/UserPresetModel.h"

namespace vexa
{
class Processor;

/** Lets the whole state of chosen modules travel with user presets, as their child "Modules". */
class ModuleStateManager final : public UserPresetStateManager, public ControlledObject
{
public:
    /** A module, and what of it stays out of presets. That keeps the values that it had when this was made. */
    class StoredModuleData
    {
    public:
        /** The description is the module's id, or an object with "ID", "RemovedProperties" and "RemovedChildElements". */
        StoredModuleData (const juce::var& description, const Processor&);

        const juce::String& getId() const noexcept { return id; }

        void stripValueTree (juce::ValueTree& moduleState) const;
        void restoreValueTree (juce::ValueTree& moduleState) const;

    private:
        /** Stands for that property of every tree of that type, at that depth below the module's. */
        struct RemovedProperty
        {
            int depth;
            juce::Identifier treeType, name;
            juce::var value;
        };

        void record (const juce::ValueTree&, const juce::Identifier& name, int depth);

        juce::String id;
        std::vector<RemovedProperty> removedProperties;
        juce::Array<juce::ValueTree> removedChildElements;
    };

    using ControlledObject::ControlledObject;

    /** Replaces an earlier entry for the same module. */
    void addModule (StoredModuleData);
    void clear() { modules.clear(); }

    juce::Identifier getPresetStateId() const override { return PresetStateIds::modules; }
    void resetPresetState() override {}

    /** Invalid if no module has been added. */
    juce::ValueTree exportAsValueTree() const override;

    /** Each module's state as it is now, without what stays out of presets, under "Module State for " and its id. */
    juce::String createTestReport() const;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    Processor* findProcessor (const StoredModuleData&) const;

    CallbackList<StoredModuleData> modules;
};
} // namespace vexa
