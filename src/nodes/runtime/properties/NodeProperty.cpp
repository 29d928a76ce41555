/*
 * Ties a property to its entry in the node's tree. initialise() finds or creates the entry, starts
 * listening and passes the value to update(); later changes take the same path, except those that
 * store() makes itself. Before initialise() there is no tree, so store() writes nothing.
 */
#include "nodes/runtime/properties/NodeProperty.h"

#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
void NodeProperty::initialise (NodeContext& node)
{
    undoManager = node.getUndoManager();

    auto properties = node.getValueTree().getOrCreateChildWithName (PropertyIds::Properties, undoManager);
    auto entry = properties.getChildWithProperty (PropertyIds::ID, baseId.toString());

    if (! entry.isValid())
    {
        entry = { PropertyIds::Property, { { PropertyIds::ID, baseId.toString() }, { PropertyIds::Value, defaultValue } } };
        properties.appendChild (entry, undoManager);
    }

    // Listening starts after the entry is complete, so creating it causes no callback. The
    // explicit update then delivers the starting value once, whether found or new.
    tree = entry;
    tree.addListener (this);
    update (PropertyIds::Value, tree[PropertyIds::Value]);
}

juce::Value NodeProperty::asValue() { return tree.getPropertyAsValue (PropertyIds::Value, undoManager, true); }

void NodeProperty::store (const juce::var& newValue, juce::UndoManager* manager)
{
    // Not setPropertyExcludingListener(), which would hide a later redo from this listener too.
    const juce::ScopedValueSetter storing (isStoring, true);

    if (tree.isValid())
        tree.setProperty (PropertyIds::Value, newValue, manager);
}

void NodeProperty::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id)
{
    if (! isStoring && changed == tree && id == PropertyIds::Value)
        update (id, tree[id]);
}
} // namespace nodalis
