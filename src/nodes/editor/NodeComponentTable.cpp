/*
 * Decides which components stand for a node on the canvas, from rows looked up by the node's
 * "FactoryPath" and from the node's class where no row decides. The rows live in one process-wide
 * table behind a reader-writer lock: addRow takes it exclusively, the lookups share it.
 * registerNodeComponents has to run before the first container is shown, or the clone and
 * oversampling containers would get the plain macro toolbar. The default component in turn asks
 * createExtraComponent for the part above its knobs.
 */
#include "nodes/editor/NodeComponentTable.h"

#include "core/processors/Processor.h"
#include "nodes/editor/CloneOptionComponent.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/editor/data/DataEditorRows.h"
#include "nodes/editor/data/DataSlotEditor.h"
#include "nodes/editor/data/OpaqueNodeDataEditor.h"
#include "nodes/editor/routing/RoutingEditorRows.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"

#include <shared_mutex>

namespace nodalis
{
namespace
{
struct Table
{
    std::shared_mutex lock;
    std::vector<NodeComponentTable::Row> rows;
};

// The static is built on first use, which the language makes thread-safe, so rows can be added
// even while other static objects are still being initialised.
Table& getTable()
{
    static Table table;
    return table;
}

std::unique_ptr<NodeComponent> createDefaultComponent (DspNetworkGraph& graph, NodeBase& node)
{
    if (dynamic_cast<NodeContainer*> (&node) != nullptr)
    {
        // The layout decides here, not the class alone: a serial container whose "IsVertical" is
        // false is drawn by ParallelNodeComponent.
        if (NodeLayout::isVertical (node))
            return std::make_unique<SerialNodeComponent> (graph, &node);

        return std::make_unique<ParallelNodeComponent> (graph, &node);
    }

    auto component = std::make_unique<DefaultParameterNodeComponent> (graph, &node);
    component->setExtraComponent (NodeComponentTable::createExtraComponent (node));
    return component;
}
} // namespace

void NodeComponentTable::addRow (Row row)
{
    auto& table = getTable();
    std::unique_lock guard (table.lock);

    // A new row replaces the old one whole and is not merged with it: a row that names only a tab
    // clears an earlier row's component maker. Paths stay unique this way, which lets findRow stop
    // at the first match.
    for (auto& existing : table.rows)
        if (existing.factoryPath == row.factoryPath)
        {
            existing = std::move (row);
            return;
        }

    table.rows.push_back (std::move (row));
}

// Returns a copy, so the lock is released before a caller runs one of the row's makers. A maker
// can then look up or add rows itself without blocking on this lock.
std::optional<NodeComponentTable::Row> NodeComponentTable::findRow (const juce::String& factoryPath)
{
    auto& table = getTable();
    std::shared_lock guard (table.lock);

    for (const auto& row : table.rows)
        if (row.factoryPath == factoryPath)
            return row;

    return std::nullopt;
}

juce::StringArray NodeComponentTable::getRegisteredPaths()
{
    auto& table = getTable();
    std::shared_lock guard (table.lock);

    juce::StringArray paths;

    for (const auto& row : table.rows)
        paths.add (row.factoryPath);

    return paths;
}

std::unique_ptr<NodeComponent> NodeComponentTable::createComponent (DspNetworkGraph& graph, NodeBase& node)
{
    if (const auto row = findRow (node.getValueTree()["FactoryPath"].toString()); row.has_value() && row->component != nullptr)
        return row->component (graph, node);

    return createDefaultComponent (graph, node);
}

std::unique_ptr<juce::Component> NodeComponentTable::createExtraComponent (NodeBase& node)
{
    if (dynamic_cast<NodeContainer*> (&node) != nullptr)
        return nullptr;

    // A row's maker has the last word, even when it returns null. A null from the hosted node
    // below falls through to the next case instead.
    if (const auto row = findRow (node.getValueTree()["FactoryPath"].toString()); row.has_value() && row->extraComponent != nullptr)
        return row->extraComponent (node, findUpdater (&node));

    if (auto hosted = createHostedNodeExtraComponent (node, findUpdater (&node)))
        return hosted;

    auto* source = dynamic_cast<ModulationSourceNode*> (&node);

    // A node with a data slot shows the slot's editor, a source with the strip that its output is dragged from below.
    if (auto* wrapper = dynamic_cast<WrapperNode*> (&node); wrapper != nullptr && wrapper->getDataSlot() != nullptr)
        return data::ui::pimpl::createDefaultSlotEditor (*wrapper->getDataSlot(), findUpdater (&node), source != nullptr);

    // A source without one shows the strip alone.
    if (source != nullptr)
    {
        // Sized here because NodeLayout reads the size of a freshly made component: 256 by 32
        // becomes an area of 256 by 42 with its gap of 10.
        auto strip = std::make_unique<ModulationSourceBaseComponent> (findUpdater (&node));
        strip->setSize (256, 32);
        return strip;
    }

    return nullptr;
}

// Gives null where the row rules a tab out, the row's own tab where it has a maker, and the macro
// toolbar otherwise. A row added only for its other makers keeps the toolbar, since
// hasParameterTab starts as true.
std::unique_ptr<juce::Component> NodeComponentTable::createParameterTab (NodeBase& container)
{
    if (const auto row = findRow (container.getValueTree()["FactoryPath"].toString()); row.has_value())
    {
        if (! row->hasParameterTab)
            return nullptr;

        if (row->parameterTab != nullptr)
            return row->parameterTab (container);
    }

    auto toolbar = std::make_unique<ContainerComponent::MacroToolbar>();

    if (auto* c = dynamic_cast<NodeContainer*> (&container))
        toolbar->setParametersFixed (c->parametersAreFixed());

    return toolbar;
}

void registerNodeComponents()
{
    registerDataEditors();

    static std::once_flag once;

    // addRow overwrites, so a second run would undo rows that had been replaced in the meantime.
    // Threads that arrive during the first run wait until it is done.
    std::call_once (
        once,
        []
        {
            routing::registerRoutingEditors();

            NodeComponentTable::addRow (
                { "container.clone", {}, {}, [] (NodeBase& node) { return std::make_unique<CloneOptionComponent> (node); } });

            NodeComponentTable::addRow (
                { "container.fix_blockx", {}, {}, [] (NodeBase& node) { return std::make_unique<FixBlockXComponent> (node); } });

            // The oversampler of a chosen factor has a tab of nothing; those of a fixed one have none.
            NodeComponentTable::addRow ({ "container.oversample", {}, {}, [] (NodeBase&) { return std::make_unique<juce::Component>(); } });

            // The false is what counts: with empty makers alone, createParameterTab would give
            // these containers the macro toolbar.
            for (const auto* path :
                 { "container.oversample2x", "container.oversample4x", "container.oversample8x", "container.oversample16x" })
                NodeComponentTable::addRow ({ path, {}, {}, {}, false });
        });
}
} // namespace nodalis
