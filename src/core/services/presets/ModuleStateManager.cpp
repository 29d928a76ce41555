/*
 * Saves the state of chosen modules with a user preset and puts it back, except for the parts that
 * a module's description names. Those parts are noted with their values when the description is
 * read; stripping takes them out of an exported state, and restoring fills them in again before
 * the module gets the state. Modules are looked up by id at each use, and one that no longer
 * exists is passed over.
 */
#include "core/services/presets/ModuleStateManager.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/UserPresetHandler.h"

namespace vexa
{
namespace
{
using Module = ModuleStateManager::StoredModuleData;

juce::StringArray getNames (const juce::var& list)
{
    juce::StringArray names;

    // A juce::var that is no array has size 0, so a missing property gives an empty list.
    for (int i = 0; i < list.size(); ++i)
        names.add (list[i].toString());

    names.removeEmptyStrings();
    return names;
}

// Depth 0 is the tree itself, 1 its children. A juce::ValueTree is a handle to shared data, so
// what the function changes through its copy changes the caller's tree.
void forEachTreeAt (juce::ValueTree tree, int depth, const juce::Identifier& type, const std::function<void (juce::ValueTree&)>& function)
{
    if (depth > 0)
        for (const auto& child : tree)
            forEachTreeAt (child, depth - 1, type, function);
    else if (tree.hasType (type))
        function (tree);
}
} // namespace

Module::StoredModuleData (const juce::var& description, const Processor& processor)
    : id (description.isString() ? description.toString() : description["ID"].toString())
{
    const auto propertyNames = getNames (description["RemovedProperties"]), childTypes = getNames (description["RemovedChildElements"]);

    // A description that is just an id has nothing to remove and ends here, which saves the
    // export.
    if (propertyNames.isEmpty() && childTypes.isEmpty())
        return;

    // The properties are noted and left in the export: taken out of it, the copies of the child elements taken from it
    // below would lose them for good.
    const auto state = processor.exportAsValueTree();

    for (const auto& name : propertyNames)
        record (state, name, 0);

    for (const auto& type : childTypes)
        if (const auto child = state.getChildWithName (type); child.isValid())
            removedChildElements.add (child.createCopy());
}

// Walks the whole tree and notes each occurrence of the property; one found in a grandchild gets
// depth 2.
void Module::record (const juce::ValueTree& tree, const juce::Identifier& name, int depth)
{
    // A preset's entry is found by the module's own id.
    if (tree.hasProperty (name) && ! (depth == 0 && name == juce::StringRef ("ID")))
        removedProperties.push_back ({ depth, tree.getType(), name, tree[name] });

    for (const auto& child : tree)
        record (child, name, depth + 1);
}

void Module::stripValueTree (juce::ValueTree& state) const
{
    for (const auto& property : removedProperties)
        forEachTreeAt (state, property.depth, property.treeType,
                       [&] (juce::ValueTree& tree) { tree.removeProperty (property.name, nullptr); });

    // Takes the first direct child of the type, as the constructor did. If there is none, nothing
    // is removed.
    for (const auto& child : removedChildElements)
        state.removeChild (state.getChildWithName (child.getType()), nullptr);
}

void Module::restoreValueTree (juce::ValueTree& state) const
{
    // Without this, a preset that still holds one of the removed children would have two of them
    // after the append below.
    stripValueTree (state);

    for (const auto& property : removedProperties)
        forEachTreeAt (state, property.depth, property.treeType,
                       [&] (juce::ValueTree& tree) { tree.setProperty (property.name, property.value, nullptr); });

    // A ValueTree can have only one parent, and the stored child is needed again for the next
    // restore, so a copy goes in.
    for (const auto& child : removedChildElements)
        state.appendChild (child.createCopy(), nullptr);
}

//==============================================================================
void ModuleStateManager::addModule (StoredModuleData module)
{
    modules.removeIf ([&] (const Module& other) { return other.getId() == module.getId(); });
    modules.add (std::move (module));
}

Processor* ModuleStateManager::findProcessor (const Module& module) const
{
    return ProcessorHelpers::findProcessorWithId (getMainController()->getMainSynthChain(), module.getId());
}

juce::String ModuleStateManager::createTestReport() const
{
    juce::String report;

    modules.forEach (
        [&] (const Module& module)
        {
            if (const auto* processor = findProcessor (module))
            {
                // Unlike in a preset, the "EditorStates" child stays in the report.
                auto state = processor->exportAsValueTree();
                module.stripValueTree (state);
                report << "Module State for " << module.getId() << "\n" << state.toXmlString();
            }
        });

    return report;
}

juce::ValueTree ModuleStateManager::exportAsValueTree() const
{
    if (modules.isEmpty())
        return {};

    juce::ValueTree states (getPresetStateId());

    modules.forEach (
        [&] (const Module& module)
        {
            if (const auto* processor = findProcessor (module))
            {
                auto state = processor->exportAsValueTree();
                state.removeChild (state.getChildWithName ("EditorStates"), nullptr);
                module.stripValueTree (state);
                states.appendChild (state, nullptr);
            }
        });

    return states;
}

void ModuleStateManager::restoreFromValueTree (const juce::ValueTree& states)
{
    auto metStoredModule = false;

    for (const auto& stored : states)
        modules.forEach (
            [&] (const Module& module)
            {
                if (module.getId() != stored["ID"].toString())
                    return;

                metStoredModule = true;
                // Working on the handle itself would write the noted values into the caller's
                // preset.
                auto state = stored.createCopy();
                module.restoreValueTree (state);

                // A module of another type that now has the same id keeps its state. The type is
                // compared after the noted values are back, as "Type" itself may be among the
                // removed properties.
                if (auto* processor = findProcessor (module);
                    processor != nullptr && state["Type"].toString() == processor->getType().toString())
                {
                    processor->restoreFromValueTree (state);
                    processor->sendOtherChangeMessage (0);
                }
            });

    const auto& handler = getMainController()->getUserPresetHandler();

    // The modules were changed without the slots, so each slot reads its first connection again,
    // once all modules are done. Without a stored module in the preset this is skipped.
    for (int index = 0; metStoredModule && index < handler.getNumCustomAutomationSlots(); ++index)
        if (const auto slot = handler.getCustomAutomationData (index))
            slot->updateFromConnectionValue (0);
}
} // namespace vexa
