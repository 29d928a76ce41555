/*
 * Registers editors for the routing nodes in the node editor table, and a viewer for the routing
 * manager in the debug viewer table. Both tables keep functions that build a component on demand,
 * and the functions for the global nodes and for the viewer check the real type of what they get
 * and return nothing for a type they do not expect.
 */
#include "nodes/editor/routing/RoutingEditorRows.h"

#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/editor/routing/GlobalRoutingDebugComponent.h"
#include "nodes/editor/routing/SlotBaseEditor.h"
#include "scripting/objects/GlobalRoutingManagerReference.h"
#include "ui/widgets/controls/DebugViewerTable.h"

namespace nodalis::routing
{
namespace
{
template <typename NodeType>
NodeComponentTable::ExtraComponentMaker makeSlotEditor()
{
    return [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
    {
        if (auto* typed = dynamic_cast<NodeType*> (&node))
            return std::make_unique<typename NodeType::Editor> (typed, updater);

        return nullptr;
    };
}

std::unique_ptr<juce::Component> makeCableEditor (NodeBase& node, vexa::PooledUIUpdater* updater)
{
    return std::make_unique<cable::dynamic::editor> (&node, updater);
}
} // namespace

void registerRoutingEditors()
{
    // The global nodes keep boxes of their own size, narrower than their editor and a margin would make them.
    NodeComponentTable::addRow ({ "routing.global_cable", {}, makeSlotEditor<GlobalCableNode>(), {}, true, { 256, 234 } });

    // One instantiation serves both paths, as send and receive nodes share GlobalRoutingNodeBase
    // and its editor.
    for (const auto* path : { "routing.global_send", "routing.global_receive" })
        NodeComponentTable::addRow ({ path, {}, makeSlotEditor<GlobalRoutingNodeBase>(), {}, true, { 256, 250 } });

    for (const auto* path : { "routing.send", "routing.receive" })
        NodeComponentTable::addRow ({ path, {}, makeCableEditor, {} });

    vexa::DebugViewerTable::getInstance().registerViewer (
        "GlobalRoutingManager",
        [] (vexa::DebugableObjectBase& object, const juce::String&, vexa::ApiProviderBase::Holder*) -> std::unique_ptr<juce::Component>
        {
            // Only the main controller is taken from the reference; the viewer obtains the shared
            // manager through it and so does not keep the script's object.
            if (auto* reference = dynamic_cast<vexa::ScriptingObjects::GlobalRoutingManagerReference*> (&object))
                return std::make_unique<GlobalRoutingManager::DebugComponent> (reference->getMainController());

            return nullptr;
        });
}
} // namespace nodalis::routing
