/*
 * Carries out the commands of a network canvas: editing nodes, folding, zooming, moving the
 * selection, probing and bookmarks. Edits go to the value trees and node properties, not to the
 * components, and a command that changes several nodes mostly opens one undo transaction and works
 * on a copy of the selection. Commands that refold the whole tree freeze the viewport's picture
 * first, write the folds, and leave the fitting to a timer, when the new layout can be measured.
 * Timer, menu and name dialog callbacks hold the canvas or the network weakly and check it before
 * use.
 */
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/DspNetworkGraphWindow.h"

#include "base/valuetree/Conversions.h"
#include "core/controller/MainController.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/KeyboardPopup.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ParameterPopup.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace nodalis
{
namespace
{
using Selection = juce::Array<NodeBase::WeakPtr>;

// Callers loop over this copy because their edits can change the live selection under the loop.
// The entries are weak, so a node that goes away during the loop reads as null and has to be
// tested before use.
Selection copySelection (DspNetworkGraph& graph)
{
    Selection list;

    for (const auto& node : graph.getNetwork()->getSelection())
        list.add (node);

    return list;
}

// Null when nothing is selected, and also when the first entry's node no longer exists. Where a
// command needs one state for a mixed selection, this node supplies it.
NodeBase* firstSelected (DspNetworkGraph& graph)
{
    const auto& selection = graph.getNetwork()->getSelection();
    return selection.getNumSelected() > 0 ? selection.getSelectedItem (0).get() : nullptr;
}

// What is written through the returned manager, up to the next transaction, becomes one undo step.
// The result may be null; the value tree calls accept that and then change the tree without undo,
// so callers pass it on untested.
juce::UndoManager* beginEdit (DspNetwork& network)
{
    auto* um = network.getUndoManager (false);

    if (um != nullptr)
        um->beginNewTransaction();

    return um;
}

/** The root and every node whose tree lies under the root's, in the network's order. */
juce::Array<NodeBase*> getNodesInTree (DspNetwork& network)
{
    juce::Array<NodeBase*> list;
    auto* root = network.getRootNode();

    if (root == nullptr)
        return list;

    // The network's list can hold nodes whose trees are detached from the root. The ancestry test
    // leaves them out, so a fold or an error search doesn't touch nodes that are not on the
    // canvas.
    for (auto* node : network.getNodeList())
        if (node == root || node->getValueTree().isAChildOf (root->getValueTree()))
            list.add (node);

    return list;
}

// Tests the node itself as well as its parents: a folded container in an open parent gives false.
// A tree without the "Folded" property counts as open, and a null node gives true since the loop
// doesn't run.
bool isUnfoldedPath (NodeBase* node)
{
    for (auto* n = node; n != nullptr; n = n->findParentNode())
        if ((bool) n->getValueTree()["Folded"])
            return false;

    return true;
}

/** Zooms so that the area fits, at least 0.25 and at most the maximum, into what the scroll bars leave free: fitted to
    the whole view, the bottom of the area, where a container has its output, would lie under the horizontal bar.
*/
void fitArea (vexa::ZoomableViewport& viewport, juce::Rectangle<int> area)
{
    viewport.showArea (area, viewport.getMaximumZoom());
}

// Unites the bounds of the showing components in canvas coordinates. Two selected nodes at (0, 0)
// and (200, 0), both 100 by 50, give (0, 0, 300, 50). A selected node without a showing component
// adds nothing, so the result is empty when none of them shows. With the flag set, macro sliders
// in edit mode count too, wherever they are.
juce::Rectangle<int> getSelectionArea (DspNetworkGraph& graph, bool withEditedMacros)
{
    juce::Rectangle<int> area;
    auto& selection = graph.getNetwork()->getSelection();

    juce::Array<NodeComponent*> components;
    vexa::collectShowingComponents (components, graph);

    for (auto* c : components)
        if (selection.isSelected (c->getNode()))
            if (const auto b = graph.getLocalArea (c, c->getLocalBounds()); ! b.isEmpty())
                area = area.isEmpty() ? b : area.getUnion (b);

    if (withEditedMacros)
    {
        juce::Array<MacroParameterSlider*> macros;
        vexa::collectShowingComponents (macros, graph);

        for (auto* m : macros)
            if (m->isInEditMode())
                if (const auto b = graph.getLocalArea (m, m->getLocalBounds()); ! b.isEmpty())
                    area = area.isEmpty() ? b : area.getUnion (b);
    }

    return area;
}

/** After the delay, if the canvas is still there: shows its content again, zooms to the area and takes the keys. */
void releaseAndFitLater (DspNetworkGraph& graph, int milliseconds, std::function<juce::Rectangle<int> (DspNetworkGraph&)> getArea)
{
    // The area comes as a function and is worked out in the callback, because the components still
    // have their old bounds when the folds have just been written. The weak reference covers a
    // canvas that is deleted during the delay.
    juce::Timer::callAfterDelay (milliseconds,
                                 [weak = juce::WeakReference<DspNetworkGraph> (&graph), getArea]
                                 {
                                     auto* g = weak.get();
                                     auto* v = g != nullptr ? vexa::findEnclosing<vexa::ZoomableViewport> (g) : nullptr;

                                     if (v == nullptr)
                                         return;

                                     v->releaseContentImage();
                                     fitArea (*v, getArea (*g));
                                     g->repaint();

                                     // A component can take the keyboard focus only while it is on
                                     // screen, and the canvas may have been hidden during the
                                     // delay.
                                     if (g->isShowing())
                                         g->grabKeyboardFocus();
                                 });
}

void setFolded (NodeBase& node, bool folded, juce::UndoManager* um) { node.getValueTree().setProperty ("Folded", folded, um); }
} // namespace

//==============================================================================
bool DspNetworkGraph::Actions::selectionIsNotEmpty (DspNetworkGraph& graph)
{
    return graph.getNetwork()->getSelection().getNumSelected() > 0;
}

// A linear search through the showing components; null for a node that has none. Don't keep the
// pointer across an edit: rebuildNodes() makes the components anew.
NodeComponent* DspNetworkGraph::Actions::findNodeComponent (DspNetworkGraph& graph, NodeBase* node)
{
    juce::Array<NodeComponent*> components;
    vexa::collectShowingComponents (components, graph);

    for (auto* c : components)
        if (c->getNode() == node)
            return c;

    return nullptr;
}

bool DspNetworkGraph::Actions::deselectAllNodes (DspNetworkGraph& graph)
{
    graph.getNetwork()->getSelection().deselectAll();
    return true;
}

// False when there is no undo manager or nothing to undo, so the result tells whether something
// changed. The redo below works the same way.
bool DspNetworkGraph::Actions::undoLastAction (DspNetworkGraph& graph)
{
    auto* um = graph.getNetwork()->getUndoManager();
    return um != nullptr && um->undo();
}

bool DspNetworkGraph::Actions::redoLastAction (DspNetworkGraph& graph)
{
    auto* um = graph.getNetwork()->getUndoManager();
    return um != nullptr && um->redo();
}

bool DspNetworkGraph::Actions::removeSelectedNodes (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();
    auto* um = beginEdit (network);

    // When a container and a node inside it are both selected, the inner node may already be in a
    // detached tree by its turn. It still has a valid parent there and is taken out of it in the
    // same transaction, and undo puts both back in reverse order.
    for (const auto& weak : copySelection (graph))
        if (auto* node = weak.get())
            if (auto parent = node->getValueTree().getParent(); parent.isValid())
                parent.removeChild (node->getValueTree(), um);

    network.getSelection().deselectAll();
    return true;
}

// Works in three passes: find the insert place for each container, clone the nodes, then rename
// and insert the clones. With the nodes at 0 and 2 of one container selected, the place is 3; the
// clone of node 2 goes to 3 and the clone of node 0 to 4.
bool DspNetworkGraph::Actions::duplicateSelectedNodes (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();
    auto selection = copySelection (graph);

    if (selection.isEmpty())
        return true;

    auto* um = beginEdit (network);

    // The copies go after the last selected node of their container. Each container keeps an index of its own, so
    // that a copy never lands at a place worked out in another container.
    std::vector<std::pair<juce::ValueTree, int>> insertIndex;

    // Returns a reference into the vector, which a later call may move when it adds a container.
    // Use the reference before the next call, as the insert loop does by fetching it again for
    // each copy.
    auto indexIn = [&insertIndex] (const juce::ValueTree& parent) -> int&
    {
        for (auto& [tree, index] : insertIndex)
            if (tree == parent)
                return index;

        return insertIndex.emplace_back (parent, 0).second;
    };

    // The place is one past the highest selected index, so 0 from a new entry is replaced by at
    // least 1. This has to be known before the first insert, since inserting shifts the indices.
    for (const auto& weak : selection)
        if (auto* node = weak.get())
            if (auto parent = node->getValueTree().getParent(); parent.isValid())
                indexIn (parent) = std::max (indexIn (parent), parent.indexOf (node->getValueTree()) + 1);

    // The node that comes last in the tree is copied first, and each copy follows the one before it.
    NodeTreeOrder order;
    selection.sort (order);

    juce::Array<DspNetwork::IdChange> changes;
    std::vector<std::pair<juce::ValueTree, juce::ValueTree>> copies;

    // All clones are made before any is inserted. The list of id changes is complete only after
    // this loop, so the next one can apply to a copy also the changes that came from cloning
    // another node.
    for (const auto& weak : selection)
        if (auto* node = weak.get())
            copies.emplace_back (node->getValueTree(), network.cloneValueTreeWithNewIds (node->getValueTree(), changes, false));

    for (auto& [source, copy] : copies)
    {
        for (const auto& change : changes)
            DspNetwork::changeNodeId (copy, change.oldId, change.newId, nullptr);

        // The node is made from the tree after the renaming, so that it starts with its final ids,
        // and before the tree is added to its container.
        network.createNodeFromTree (copy);

        auto parent = source.getParent();

        if (! parent.isValid())
            continue;

        auto& index = indexIn (parent);
        parent.addChild (copy, index, um);
        // Read back from the tree instead of counted up, so the next copy lands directly behind
        // this one wherever addChild() really put it.
        index = parent.indexOf (copy) + 1;
    }

    network.runPendingCallbacks();
    return true;
}

bool DspNetworkGraph::Actions::copySelectedNode (DspNetworkGraph& graph)
{
    auto* node = firstSelected (graph);

    if (node == nullptr)
        return false;

    // Inside a folded container the node has no component.
    auto* component = findNodeComponent (graph, node);

    if (component == nullptr)
        return false;

    // The component's own menu handler does the work, so the shortcut and the node's menu share
    // one path. That is why a node without a component makes the command fail.
    component->handlePopupMenuResult (3);
    return true;
}

// The first selected node decides for the whole selection: if it is bypassed and the second is
// not, both end up active. A mixed selection thus becomes uniform after one call.
bool DspNetworkGraph::Actions::flipSelectionBypass (DspNetworkGraph& graph)
{
    auto* first = firstSelected (graph);

    if (first == nullptr)
        return false;

    beginEdit (*graph.getNetwork());
    // Read once before the loop, which changes this very node. Asking again for each node would
    // make the outcome depend on the order.
    const auto bypassed = first->isBypassed();

    for (const auto& weak : copySelection (graph))
        if (auto* node = weak.get())
            node->setNodeProperty ("Bypassed", ! bypassed);

    return true;
}

bool DspNetworkGraph::Actions::randomizeSelectionColours (DspNetworkGraph& graph)
{
    auto* um = beginEdit (*graph.getNetwork());
    // Drawn once, outside the loop, so the selected nodes get the same colour as a group. Only the
    // hue is random; saturation and brightness are fixed at 0.5 and 0.7.
    const auto colour = juce::Colour::fromHSV (juce::Random::getSystemRandom().nextFloat(), 0.5f, 0.7f, 1.0f);

    for (const auto& weak : copySelection (graph))
        if (auto* node = weak.get())
            node->getValueTree().setProperty ("NodeColour", (juce::int64) colour.getARGB(), um);

    return true;
}

// Flips each serial container by its own state, unlike the bypass and fold commands, which follow
// the first node. A missing "IsVertical" counts as true, so the first flip writes false. Other
// nodes in the selection are passed over.
bool DspNetworkGraph::Actions::swapContainerOrientation (DspNetworkGraph& graph)
{
    auto* um = beginEdit (*graph.getNetwork());

    for (const auto& weak : copySelection (graph))
        if (auto* serial = dynamic_cast<SerialNode*> (weak.get()))
            serial->getValueTree().setProperty ("IsVertical", ! (bool) serial->getValueTree().getProperty ("IsVertical", true), um);

    // The turned containers give the canvas a different shape, so its old transform is dropped and
    // the viewport starts again from its default zoom.
    graph.setTransform ({});

    if (auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph))
        viewport->resetZoomAndCentre();

    return true;
}

// With a selection the answer is the network embedded in the first node, and null if it embeds
// none; it does not fall back to the canvas's own network. That one is meant only when nothing is
// selected.
DspNetwork* DspNetworkGraph::Actions::getNetworkToFreeze (DspNetworkGraph& graph)
{
    if (auto* first = firstSelected (graph))
        return first->getEmbeddedNetwork();

    return graph.getNetwork();
}

// Makes the same choice as getNetworkToFreeze(). With a selection, the state of the first node's
// embedded network is inverted and written to all selected nodes; if that network has no compiled
// node, nothing changes. Without a selection, the canvas's own network is switched, again only if
// it has a compiled node.
bool DspNetworkGraph::Actions::flipFrozenState (DspNetworkGraph& graph)
{
    if (auto* first = firstSelected (graph))
    {
        if (auto* embedded = first->getEmbeddedNetwork(); embedded != nullptr && embedded->hasCompiledNode())
        {
            beginEdit (*graph.getNetwork());
            const auto frozen = embedded->isFrozen();

            for (const auto& weak : copySelection (graph))
                if (auto* node = weak.get())
                    node->setNodeProperty ("Frozen", ! frozen);
        }
    }
    else if (auto* network = graph.getNetwork(); network->hasCompiledNode())
        network->setUseFrozenNode (! network->isFrozen());

    graph.repaint();
    return true;
}

// The item ids are the codes that showWrapMenu() hands to NodeComponent::handlePopupMenuResult(),
// so they must agree with that method, while the order of the lines is free. An id must not be 0,
// which stands for a dismissed menu.
juce::PopupMenu DspNetworkGraph::Actions::createWrapMenu (DspNetworkGraph& graph)
{
    auto* first = firstSelected (graph);

    // A code node: a chain, a node of a type that may run compiled code while its "Mode" is "Custom", or a node
    // named after such code.
    const auto isCodeNode = [first]
    {
        if (first == nullptr)
            return false;

        const auto path = first->getValueTree()["FactoryPath"].toString();

        if (path == "container.chain")
            return true;

        // The type is what follows the first dot: "container.chain" gives "chain". A path without
        // a dot gives an empty string, which is tested below before an Identifier is built, since
        // an Identifier may not be empty.
        const auto typeId = path.fromFirstOccurrenceOf (".", false, false);
        const auto optional = NodePropertyRegistry::Handle()->getNodeIds (PropertyIds::IsOptionalPlyxNode);

        if (typeId.isNotEmpty() && optional.contains (juce::Identifier (typeId)) && first->hasProperty ("Mode")
            && first->getPropertyValue ("Mode").toString() == "Custom")
            return true;

        // This looks at the node's id, not at its type, so renaming a node can enable or disable
        // the item.
        const auto id = first->getId();
        return id.contains ("plyx") || id.endsWith ("expr");
    }();

    juce::PopupMenu menu;
    menu.addItem (8, "Wrap into DSP Network", isCodeNode);
    menu.addItem (9, "Wrap into chain");
    menu.addItem (12, "Wrap into frame processing container");
    menu.addItem (11, "Wrap into multichannel container");
    menu.addItem (10, "Wrap into split container");
    menu.addItem (13, "Wrap into fix32 container");
    menu.addItem (16, "Wrap into clone container");
    menu.addItem (14, "Wrap into midichain container");
    menu.addItem (15, "Wrap into nomidi container");
    menu.addItem (17, "Wrap into soft bypass container");
    menu.addItem (18, "Wrap into 4x oversample container");
    menu.addItem (6, "Explode DSP Network", first != nullptr && first->getEmbeddedNetwork() != nullptr);
    return menu;
}

// Returns while the menu is still open; the choice arrives in the callback. The selection is
// looked up again there, so the result applies to what is selected at that moment.
bool DspNetworkGraph::Actions::showWrapMenu (DspNetworkGraph& graph)
{
    auto* controller = findController (graph.getNetwork());

    if (controller == nullptr)
        return true;

    const auto menu = createWrapMenu (graph);

    controller->getPrompts().chooseFromMenu (menu, nullptr,
                                             [weak = juce::WeakReference<DspNetworkGraph> (&graph)] (int result)
                                             {
                                                 auto* g = weak.get();

                                                 if (g == nullptr || result == 0)
                                                     return;

                                                 juce::Array<NodeComponent*> components;
                                                 vexa::collectShowingComponents (components, *g);

                                                 // The first showing component whose node is selected
                                                 // gets the result, and the search ends there: one
                                                 // choice leads to one call, even with several nodes
                                                 // selected.
                                                 for (auto* c : components)
                                                     if (g->getNetwork()->getSelection().isSelected (c->getNode()))
                                                     {
                                                         c->handlePopupMenuResult (result);
                                                         break;
                                                     }
                                             });
    return true;
}

// Replaces the old selection, so it ends up empty when no node under the root has an error
// message.
bool DspNetworkGraph::Actions::selectNodesWithError (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();
    network.getSelection().deselectAll();

    for (auto* node : getNodesInTree (network))
        if (network.getErrorList().getErrorMessage (node).isNotEmpty())
            network.selectNodeWithModifiers (node, juce::ModifierKeys::ctrlModifier);

    return true;
}

// Finds the container and the place for a new node, then opens the popup there. A mouse position
// between nodes wins over the selection. A selected container below the root is the target itself;
// for another node it is the parent, one place further on: index 2 gives 3. With no selection and
// no hover, no popup opens.
bool DspNetworkGraph::Actions::showNodeSearchPopup (DspNetworkGraph& graph)
{
    NodeBase* target = nullptr;
    auto index = -1;

    if (auto* first = firstSelected (graph))
    {
        if (dynamic_cast<NodeContainer*> (first) != nullptr && first->findParentNode() != nullptr)
            target = first;
        else if ((target = first->findParentNode()) != nullptr)
            index = first->getIndexInParent() + 1;
    }

    juce::Array<ContainerComponent*> containers;
    vexa::collectShowingComponents (containers, graph);

    // The root goes to the front so that it is examined first. Should the search have found it
    // too, the second entry does no harm, as the loop below stops at the first match.
    if (auto* root = dynamic_cast<ContainerComponent*> (graph.getRootComponent()))
        containers.insert (0, root);

    if (graph.isMouseOverOrDragging (true))
        for (auto* c : containers)
            if (c->getHoverIndex() != -1)
            {
                // Clearing both values makes the loop below match by hover index instead of by
                // node.
                target = nullptr;
                index = -1;
                break;
            }

    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph);

    for (auto* c : containers)
    {
        const auto hover = c->getHoverIndex();

        if (! ((target != nullptr && c->getNode() == target) || (target == nullptr && hover != -1)))
            continue;

        // A fixed index exists only for a place after a selected sibling. For a selected container
        // and for the mouse, the container's own hover index is used, which may be -1.
        const auto e = index != -1 ? index : hover;
        auto popup = std::make_unique<KeyboardPopup> (graph, c->getNode(), e);

        if (viewport != nullptr)
            viewport->showPopup (std::move (popup), viewport->getLocalArea (c, c->getInsertMarker (e)));

        index = e;
        break;
    }

    return true;
}

// With a selection, the first node's component opens its own editor. Without one, the editor shows
// the properties of the network and hangs on the whole canvas.
bool DspNetworkGraph::Actions::editNodeProperties (DspNetworkGraph& graph)
{
    if (auto* first = firstSelected (graph))
    {
        auto* component = findNodeComponent (graph, first);

        if (component == nullptr)
            return false;

        component->handlePopupMenuResult (5);
        return true;
    }

    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph);
    auto* root = graph.getNetwork()->getRootNode();

    if (viewport != nullptr && root != nullptr)
    {
        auto editor =
            std::make_unique<PropertyEditor> (root, false, graph.getNetwork()->getValueTree(), juce::Array<juce::Identifier>(), false);
        editor->setName ("Edit Network Properties");
        viewport->showPopup (std::move (editor), viewport->getLocalArea (&graph, graph.getLocalBounds()));
    }

    return false;
}

bool DspNetworkGraph::Actions::openParameterPopup (DspNetworkGraph& graph)
{
    auto popup = std::make_unique<ParameterPopup> (graph.getNetwork());

    // The canvas is the fallback anchor. The search replaces it with the button named "parameters"
    // if a window with a menu bar surrounds the canvas, so that name has to match the one the bar
    // gives its button.
    juce::Component* anchor = &graph;

    if (auto* window = vexa::findEnclosing<WrapperWithMenuBar> (&graph))
        vexa::searchComponentTree<ActionButton> (*window,
                                                 [&anchor] (ActionButton& b)
                                                 {
                                                     if (b.getName() != "parameters")
                                                         return false;

                                                     anchor = &b;
                                                     return true;
                                                 });

    // The tile's root popup is preferred, and the viewport serves when no tile surrounds the
    // canvas. With neither, the popup is destroyed on return.
    if (auto* tile = vexa::findParentFloatingTile (&graph))
        tile->showComponentInRootPopup (std::move (popup), anchor, { 12, 24 });
    else if (auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph))
        viewport->showPopup (std::move (popup), viewport->getLocalArea (anchor, anchor->getLocalBounds()));

    return true;
}

//==============================================================================
bool DspNetworkGraph::Actions::foldSelectedNodes (DspNetworkGraph& graph)
{
    auto* first = firstSelected (graph);

    if (first == nullptr)
        return false;

    auto* um = beginEdit (*graph.getNetwork());
    // The first node's state is read before the loop changes it and then applied inverted to the
    // whole selection, so open and folded nodes become alike.
    const auto folded = (bool) first->getValueTree()["Folded"];

    for (const auto& weak : copySelection (graph))
        if (auto* node = weak.get())
            setFolded (*node, ! folded, um);

    return true;
}

bool DspNetworkGraph::Actions::zoomFit (DspNetworkGraph& graph)
{
    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph);

    // The still picture has to be in place before the folds are written, or the user would see the
    // canvas jump through its new layout. releaseAndFitLater() takes it away again.
    if (viewport != nullptr)
        viewport->freezeContentImage (0.998f);

    auto* um = beginEdit (*graph.getNetwork());

    for (auto* node : getNodesInTree (*graph.getNetwork()))
        setFolded (*node, false, um);

    releaseAndFitLater (graph, 400,
                        [] (DspNetworkGraph& g)
                        {
                            auto* root = g.getRootComponent();
                            return root != nullptr ? root->getBounds() : juce::Rectangle<int>();
                        });
    return true;
}

// Leaves open what belongs to the selection and folds the rest. In a root with A (a1, a2) and B
// (b1), selecting a1 opens A and a1 and folds a2, B and b1; selecting A opens A, a1 and a2.
// Without a selection it would fold everything, so it unfolds and fits instead.
bool DspNetworkGraph::Actions::foldUnselectedNodes (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();

    if (network.getSelection().getNumSelected() == 0)
        return zoomFit (graph);

    if (auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph))
        viewport->freezeContentImage (1.005f);

    const auto selection = copySelection (graph);

    const auto isRelated = [&selection] (NodeBase* n)
    {
        for (const auto& weak : selection)
        {
            auto* s = weak.get();

            if (s == nullptr)
                continue;

            // The first walk finds the containers around a selected node, which must be open for
            // it to show; the second finds the nodes inside a selected container. Both start at
            // the node itself, so a selected node is related to itself.
            for (auto* p = s; p != nullptr; p = p->findParentNode())
                if (p == n)
                    return true;

            for (auto* p = n; p != nullptr; p = p->findParentNode())
                if (p == s)
                    return true;
        }

        return false;
    };

    auto* um = beginEdit (network);

    // The root is left as it is, since folding it would hide the whole network.
    for (auto* node : getNodesInTree (network))
        if (node != network.getRootNode())
            setFolded (*node, ! isRelated (node), um);

    releaseAndFitLater (graph, 300, [] (DspNetworkGraph& g) { return getSelectionArea (g, true).expanded (10); });
    return true;
}

bool DspNetworkGraph::Actions::zoomInStep (DspNetworkGraph& graph)
{
    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph);
    return viewport != nullptr && viewport->stepZoom (true);
}

bool DspNetworkGraph::Actions::zoomOutStep (DspNetworkGraph& graph)
{
    auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph);
    return viewport != nullptr && viewport->stepZoom (false);
}

// Walks the tree with the cursor keys, from exactly one selected node. For a root with A (a1, a2)
// and B, going down from an open A visits a1, a2 and B; going up from B visits a2, a1, A and the
// root. A key other than up counts as down. False when there is nowhere to go, and the selection
// then stays.
bool DspNetworkGraph::Actions::stepSelection (DspNetworkGraph& graph, const juce::KeyPress& k)
{
    auto& selection = graph.getNetwork()->getSelection();

    if (selection.getNumSelected() != 1)
        return false;

    auto* s = selection.getSelectedItem (0).get();

    if (s == nullptr)
        return false;

    auto* parent = dynamic_cast<NodeContainer*> (s->findParentNode());
    NodeBase* target = nullptr;

    if (k.getKeyCode() == juce::KeyPress::upKey)
    {
        if (parent == nullptr)
            return false;

        const auto g = s->getIndexInParent();

        if (g > 0)
        {
            auto* previous = parent->getChildren()[(size_t) g - 1];
            auto* previousContainer = dynamic_cast<NodeContainer*> (previous);
            // Going up enters the container above at its end, one level deep. It needs no test for
            // folding, because focusOnNode() opens the path to the target.
            target = previousContainer != nullptr && ! previousContainer->getChildren().empty() ? previousContainer->getChildren().back()
                                                                                                : previous;
        }
        else
            target = &parent->asNode();
    }
    else
    {
        auto* container = dynamic_cast<NodeContainer*> (s);

        // An open container is entered at its first child. A folded or empty one is treated like a
        // plain node and stepped over.
        if (container != nullptr && isUnfoldedPath (s) && ! container->getChildren().empty())
            target = container->getChildren().front();
        else
        {
            if (parent == nullptr)
                return false;

            const auto g = (size_t) s->getIndexInParent();

            if (g + 1 < parent->getChildren().size())
                target = parent->getChildren()[g + 1];
            else
            {
                // After the last child the walk leaves the container and takes the node behind it.
                // It climbs one level only: if the container is itself the last child, the step
                // fails.
                auto* q = s->findParentNode();
                auto* grandParent = q != nullptr ? dynamic_cast<NodeContainer*> (q->findParentNode()) : nullptr;

                if (grandParent == nullptr)
                    return false;

                const auto qi = (size_t) q->getIndexInParent();

                if (qi + 1 >= grandParent->getChildren().size())
                    return false;

                target = grandParent->getChildren()[qi + 1];
            }
        }
    }

    focusOnNode (graph, target);
    return true;
}

// Opens the node and its parents, makes it the sole selection and zooms to it. It begins no
// transaction, so the unfolding joins the step that is already under way; a caller that wants its
// own undo step begins it beforehand, as goToSelectedNode() does.
void DspNetworkGraph::Actions::focusOnNode (DspNetworkGraph& graph, NodeBase* node)
{
    if (node == nullptr)
        return;

    auto* um = graph.getNetwork()->getUndoManager (false);

    // Walks the value trees up to the network's own tree. Trees of other types can lie between a
    // node and its container, and the type test keeps the property off them.
    for (auto tree = node->getValueTree(); tree.isValid() && ! tree.hasType ("Network"); tree = tree.getParent())
        if (tree.hasType ("Node"))
            tree.setProperty ("Folded", false, um);

    // Selecting the only selected node would deselect it.
    graph.getNetwork()->getSelection().deselectAll();
    graph.getNetwork()->selectNodeWithModifiers (node, 0);

    if (auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (&graph))
        fitArea (*viewport, getSelectionArea (graph, false).expanded (310));

    graph.repaint();

    if (graph.isShowing())
        graph.grabKeyboardFocus();
}

bool DspNetworkGraph::Actions::goToSelectedNode (DspNetworkGraph& graph)
{
    if (auto* node = firstSelected (graph))
    {
        // The transaction begins only if something is folded, so going to a visible node leaves no
        // empty undo step. After the loop, focusOnNode() finds the path already open.
        if (! isUnfoldedPath (node))
        {
            auto* um = beginEdit (*graph.getNetwork());

            for (auto* n = node; n != nullptr; n = n->findParentNode())
                setFolded (*n, false, um);
        }

        focusOnNode (graph, node);
    }

    return true;
}

bool DspNetworkGraph::Actions::flipCableDisplay (DspNetworkGraph& graph)
{
    graph.showCables = ! graph.showCables;
    graph.repaint();
    return true;
}

bool DspNetworkGraph::Actions::flipSignalDisplay (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();
    const auto on = ! network.isSignalDisplayEnabled();
    network.setSignalDisplayEnabled (on);

    graph.repaint();
    return true;
}

// The switch belongs to the network, the repainter to the canvas. The repainter exists only while
// profiling is on, so an idle canvas isn't redrawn on every tick.
bool DspNetworkGraph::Actions::flipCpuProfiling (DspNetworkGraph& graph)
{
    auto& network = *graph.getNetwork();
    const auto wasOn = network.isCpuProfilingEnabled();
    network.setCpuProfilingEnabled (! wasOn);

    if (wasOn)
        graph.periodicRepainter.reset();
    else
        graph.periodicRepainter = std::make_unique<PeriodicRepainter> (graph, findUpdater (network.getRootNode()));

    graph.repaint();
    return true;
}

// Switching probing on ends here. Switching it off opens an editor with the parameters that were
// marked meanwhile, as a script whose object has entries such as "node1.Gain": 0.5.
bool DspNetworkGraph::Actions::flipProbeMode (DspNetworkGraph& graph)
{
    graph.flipParameterProbing();

    if (graph.probeMode)
        return true;

    auto* tile = vexa::findParentFloatingTile (&graph);

    // A popup that is up already stays.
    if (tile == nullptr || tile->getRootFloatingTile()->isShowingPopup())
        return true;

    auto data = new juce::DynamicObject();

    for (const auto& weak : graph.getNetwork()->getListOfMarkedParameters())
        if (auto* parameter = weak.get())
            if (auto* node = parameter->getParentNode())
                data->setProperty (node->getId() + "." + parameter->getId(), parameter->getValue());

    // The temporary var takes over the reference-counted object and frees it at the end of this
    // statement, so data must not be used below. The variable in the text has to be called "data",
    // because evaluateParameterListScript() reads it by that name.
    const auto text = "// Set the properties of this object to the parameter values\nvar data = "
                      + juce::JSON::toString (juce::var (data), false, 15) + ";";

    auto editor = std::make_unique<vexa::JSONEditor> (text, std::make_unique<vexa::JavascriptTokeniser>());
    editor->setCompileCallback (&Actions::evaluateParameterListScript);
    // Captures the network instead of the canvas, so applying the values doesn't depend on the
    // canvas still being there.
    editor->setApplyCallback ([weak = DspNetwork::Ptr (graph.getNetwork())] (const juce::var& value)
                              { weak->setParameterDataFromJSON (value); });
    editor->setEditable (true);
    editor->setName ("Edit Parameter List");
    editor->setSize (600, 400);

    // The list hangs from the corner of the bar's fourth item.
    juce::Component* anchor = &graph;
    juce::Point<int> position;

    // The size test guards the access to index 3. Without a menu bar, or with fewer than four
    // buttons, the popup hangs from the top left corner of the canvas.
    if (auto* window = vexa::findEnclosing<WrapperWithMenuBar> (&graph); window != nullptr && window->getActionButtons().size() > 3)
    {
        anchor = window->getActionButtons()[3];
        position = { anchor->getWidth(), anchor->getHeight() };
    }

    tile->showComponentInRootPopup (std::move (editor), anchor, position);
    return true;
}

// Runs the text in a fresh engine, so nothing remains from an earlier run. If the script fails
// before it defines "data", the result is a void value and the returned Result carries the error.
juce::Result DspNetworkGraph::Actions::evaluateParameterListScript (const juce::String& text, juce::var& result)
{
    juce::JavascriptEngine engine;
    const auto r = engine.execute (text);
    result = engine.getRootObjectProperties()["data"];
    return r;
}

//==============================================================================
void DspNetworkGraph::Actions::storeBookmark (DspNetwork* network, std::function<void (int)> onStored)
{
    auto* controller = findController (network);

    if (controller == nullptr)
    {
        if (onStored)
            onStored (-1);

        return;
    }

    vexa::PresetHandler::getCustomName (*controller, "Bookmark", "Enter the name for the bookmark",
                                        [weak = juce::WeakReference<DspNetwork> (network), onStored] (const juce::String& name)
                                        {
                                            auto* n = weak.get();
                                            auto index = -1;

                                            if (n != nullptr && name.isNotEmpty())
                                            {
                                                // The transaction starts here and not before the
                                                // dialog, since other edits can happen while the
                                                // dialog is open.
                                                auto* um = n->getUndoManager (false);

                                                if (um != nullptr)
                                                    um->beginNewTransaction();

                                                auto bookmarks = n->getValueTree().getOrCreateChildWithName ("Bookmarks", um);

                                                juce::StringArray ids;

                                                for (const auto& selected : n->getSelection())
                                                    if (auto* node = selected.get())
                                                        ids.add (node->getId());

                                                // Two nodes give a text like "a;b", and an empty
                                                // selection gives an empty text. The order is that
                                                // of the selection.
                                                const auto value = ids.joinIntoString (";");

                                                // Names are compared exactly, including case. The
                                                // first match has its value replaced and keeps its
                                                // place, which ends the loop, so storing under a
                                                // known name adds no second entry.
                                                for (int i = 0; i < bookmarks.getNumChildren() && index == -1; ++i)
                                                    if (bookmarks.getChild (i)["ID"].toString() == name)
                                                    {
                                                        bookmarks.getChild (i).setProperty ("Value", value, um);
                                                        index = i;
                                                    }

                                                if (index == -1)
                                                {
                                                    juce::ValueTree bookmark ("Bookmark");
                                                    bookmark.setProperty ("ID", name, nullptr);
                                                    bookmark.setProperty ("Value", value, nullptr);
                                                    bookmarks.addChild (bookmark, -1, nullptr);
                                                    index = bookmarks.getNumChildren() - 1;
                                                }
                                            }

                                            if (onStored)
                                                onStored (index);
                                        });
}

// Ids of nodes that no longer exist are skipped. If none is left, the selection stays empty, and
// foldUnselectedNodes() then shows the whole network unfolded.
void DspNetworkGraph::Actions::showBookmarkNodes (DspNetworkGraph& graph, const juce::StringArray& nodeIds)
{
    auto& network = *graph.getNetwork();
    network.getSelection().deselectAll();

    for (const auto& id : nodeIds)
        if (auto* node = network.getNodeWithId (id))
            network.selectNodeWithModifiers (node, juce::ModifierKeys::shiftModifier);

    foldUnselectedNodes (graph);
}

//==============================================================================
void addNetworkEditorShortcuts (vexa::TopLevelWindowWithKeyMappings& window)
{
    struct Shortcut
    {
        const char* id;
        juce::KeyPress key;
    };

    // The command modifier is Cmd on macOS and Ctrl elsewhere. The plain letters work without a
    // modifier, so they suit a focused canvas and not a text field.
    const Shortcut shortcuts[] = {
        { "nd_new_node", juce::KeyPress ('n') },
        { "nd_fold", juce::KeyPress ('f') },
        { "nd_toggle_cables", juce::KeyPress ('c') },
        { "nd_deselect_all", juce::KeyPress (juce::KeyPress::escapeKey) },
        { "nd_edit_property", juce::KeyPress ('p') },
        { "nd_duplicate", juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 0) },
        { "nd_zoom_fit", juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::commandModifier, 0) },
    };

    for (const auto& s : shortcuts)
        window.addShortcut (s.id, s.key);
}
} // namespace nodalis
