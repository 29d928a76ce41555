/*
 * Builds the command bar above a network's canvas and connects its buttons to the functions that
 * do the work. The wrapper takes over the graph, holds a reference to that graph's network and
 * fills the bar in rebuildAfterContentChange(). The ids named there go through
 * createActionButton(), which finds them in a table and copies the row's state, enabled and action
 * functions into the button. Buttons listen to the network's selection from construction to
 * destruction. Bookmarks are kept in a child of the network's value tree.
 */
#include "nodes/editor/DspNetworkGraphWindow.h"

#include "core/processors/Processor.h"
#include "nodes/editor/DspNetworkGraphActions.h"

namespace nodalis
{
DspNetworkGraph::ActionButton::ActionButton (DspNetworkGraph* graph, const juce::String& id)
    : ActionButtonBase (graph, id), network (graph != nullptr ? graph->getNetwork() : nullptr)
{
    // Without a graph or a network the button registers nowhere, and selection changes do not
    // reach it.
    if (auto* n = network.get())
        n->addSelectionListener (this);
}

DspNetworkGraph::ActionButton::~ActionButton()
{
    // The network is held weakly and can be gone before the button is; then there is no listener
    // list left to leave.
    if (auto* n = network.get())
        n->removeSelectionListener (this);
}

//==============================================================================
DspNetworkGraph::WrapperWithMenuBar::WrapperWithMenuBar (std::unique_ptr<DspNetworkGraph> graph)
    : WrapperWithMenuBarBase (std::move (graph)), network (getGraph()->getNetwork())
{
    // Opened in the middle of a network larger than the view, it would show neither end of the root: it shrinks the
    // network to fit instead, but never enlarges it.
    getCanvas().firstLayout = [] (vexa::ZoomableViewport& viewport)
    {
        // The content arrives as a plain component. If it is no graph, or the graph has no root
        // yet, the fallback below sets the zoom, because there are no bounds to fit.
        auto* canvas = dynamic_cast<DspNetworkGraph*> (viewport.getContent());
        auto* root = canvas != nullptr ? canvas->getRootComponent() : nullptr;

        if (root != nullptr && ! root->getBounds().isEmpty())
            viewport.showArea (root->getBounds(), 1.0f);
        else
            viewport.resetZoomAndCentre();
    };

    // Needs the canvas and the network in place, as it reads both; the initialiser list has set
    // them by now.
    rebuildAfterContentChange();
}

DspNetworkGraph::WrapperWithMenuBar::~WrapperWithMenuBar() = default;

DspNetworkGraph* DspNetworkGraph::WrapperWithMenuBar::getGraph() const
{
    // The const_cast lets a const caller reach getCanvas(). The result is null when the canvas
    // holds anything but a graph, so callers that run after construction test it.
    return dynamic_cast<DspNetworkGraph*> (const_cast<WrapperWithMenuBar*> (this)->getCanvas().getContent());
}

void DspNetworkGraph::WrapperWithMenuBar::rebuildAfterContentChange()
{
    // The held network changes only if the graph now shows a different one. When the content is no
    // graph, the earlier network stays referenced.
    if (auto* graph = getGraph(); graph != nullptr && graph->getNetwork() != network.get())
        network = graph->getNetwork();

    // The buttons are appended, so the order of these calls is the order of the bar.
    createActionButton ("debug");

    // This is asked while the bar is being built, not later: a network that gains its first
    // compiled node afterwards gets the button at the next rebuild.
    if (network != nullptr && network->hasCompiledNode())
        createActionButton ("export");

    createActionButton ("zoom");
    addBookmarkComboBox();
    addSpacer();
    createActionButton ("foldunselected");
    createActionButton ("swap-orientation");
    addSpacer();
    createActionButton ("error");
    createActionButton ("cable");
    createActionButton ("probe");
    createActionButton ("signal");
    createActionButton ("parameters");
    addSpacer();
    createActionButton ("wrap");
    createActionButton ("colour");
    createActionButton ("profile");
    addSpacer();
    createActionButton ("undo");
    createActionButton ("redo");
    addSpacer();
    createActionButton ("save");
    createActionButton ("eject");
    addSpacer();
    createActionButton ("properties");
    resized();
}

juce::ValueTree DspNetworkGraph::WrapperWithMenuBar::getBookmarkValueTree()
{
    if (network == nullptr)
        return {};

    // The child is created on first use, with the network's undo manager passed along for that
    // change.
    return network->getValueTree().getOrCreateChildWithName ("Bookmarks", network->getUndoManager (false));
}

void DspNetworkGraph::WrapperWithMenuBar::bookmarkUpdated (const juce::StringArray& nodeIds)
{
    if (auto* graph = getGraph())
        Actions::showBookmarkNodes (*graph, nodeIds);
}

int DspNetworkGraph::WrapperWithMenuBar::createNewBookmark()
{
    // The index of the new bookmark comes through the callback instead of the return value. The
    // window may be closed by then, hence the SafePointer; an index of -1 leaves the selection of
    // the box as it is.
    Actions::storeBookmark (network.get(),
                            [weak = juce::Component::SafePointer<WrapperWithMenuBar> (this)] (int index)
                            {
                                if (weak != nullptr && index != -1)
                                    weak->setSelectedBookmark (index);
                            });
    return -1;
}

void DspNetworkGraph::WrapperWithMenuBar::createActionButton (const juce::String& id)
{
    using A = Actions;
    using Function = ActionButton::Function;

    // A null graph is acceptable here, since the button's constructor tests for it.
    auto button = std::make_unique<ActionButton> (getGraph(), id);
    auto& b = *button;

    const auto doNothing = [] (DspNetworkGraph&) { return true; };
    const Function selectionNotEmpty = &A::selectionIsNotEmpty;

    // Speaks for the whole selection where a button shows one state for many nodes: "fold" and
    // "bypass" light up according to the first selected node. It gives null for an empty
    // selection, which both rows treat as off.
    const auto firstSelected = [] (DspNetworkGraph& g) -> NodeBase*
    {
        auto& s = g.getNetwork()->getSelection();
        return s.getNumSelected() > 0 ? s.getSelectedItem (0).get() : nullptr;
    };

    // The rows below fill these fields by position. The three functions share one type, so
    // swapping two of them in a row still compiles but mixes up state, enabled and action.
    struct Row
    {
        const char* id;
        const char* tooltip;
        Function state, enabled, action;
    };

    // The table knows more ids than the bar uses: "add", "fold", "deselect", "copy", "delete",
    // "duplicate", "bypass" and "goto" have rows, but rebuildAfterContentChange() does not ask for
    // them.
    const Row rows[] = {
        { "probe", "Enable parameter list selection", [] (DspNetworkGraph& g) { return g.probeMode; }, {}, &A::flipProbeMode },
        { "save", "", {}, {}, doNothing },
        { "signal", "Display the signal flow in the cables", [] (DspNetworkGraph& g) { return g.getNetwork()->isSignalDisplayEnabled(); },
          {}, &A::flipSignalDisplay },
        { "export", "Export the node and all references PLYX files as snippet", {}, {}, doNothing },
        { "parameters", "Show all parameters in a popup", {}, {}, &A::openParameterPopup },
        { "eject", "Unload this Network", {}, {}, doNothing },
        { "colour", "Randomize colours for selection", {}, selectionNotEmpty, &A::randomizeSelectionColours },
        { "cable", "Show / Hide cables [C]", [] (DspNetworkGraph& g) { return g.showCables; }, {}, &A::flipCableDisplay },
        { "export", "",
          [] (DspNetworkGraph& g)
          {
              // The network to freeze is looked up at each query and can be null, which counts as
              // not frozen.
              auto* n = A::getNetworkToFreeze (g);
              return n != nullptr && n->isFrozen();
          },
          [] (DspNetworkGraph& g)
          {
              auto* n = A::getNetworkToFreeze (g);
              return n != nullptr && n->hasCompiledNode();
          },
          &A::flipFrozenState },
        { "swap-orientation", "Swap the orientation of the selected containers", {}, selectionNotEmpty, &A::swapContainerOrientation },
        { "profile",
          "Activate CPU profiling",
          [] (DspNetworkGraph& g) { return g.getNetwork()->isCpuProfilingEnabled(); },
          {},
          &A::flipCpuProfiling },
        { "debug", "Debug this network",
          [] (DspNetworkGraph& g)
          {
              // Lit while the network is the active one of its holder. An owner that is no Holder,
              // or no owner at all, reads as off.
              auto* n = g.getNetwork();
              auto* holder = n != nullptr ? dynamic_cast<DspNetwork::Holder*> (n->getOwner()) : nullptr;
              return holder != nullptr && holder->getActiveNetwork() == n;
          },
          {}, doNothing },
        { "add", "Create node after selection [N]", {}, selectionNotEmpty, &A::showNodeSearchPopup },
        { "wrap", "", {}, selectionNotEmpty, &A::showWrapMenu },
        { "error", "Select nodes with error", [] (DspNetworkGraph& g) { return g.getNetwork()->getErrorList().getNumErrors() > 0; },
          [] (DspNetworkGraph& g) { return g.getNetwork()->getErrorList().getNumErrors() > 0; }, &A::selectNodesWithError },
        { "zoom", "Reset Zoom (Ctrl+Backspace)", {}, {}, &A::zoomFit },
        { "fold", "Fold the selected nodes [F]",
          [firstSelected] (DspNetworkGraph& g)
          {
              auto* n = firstSelected (g);
              // A node without a "Folded" property yields a void value, which converts to false.
              return n != nullptr && (bool) n->getValueTree()["Folded"];
          },
          selectionNotEmpty, &A::foldSelectedNodes },
        { "foldunselected", "Folds all unselected nodes", {}, selectionNotEmpty, &A::foldUnselectedNodes },
        { "deselect", "Deselect all nodes [Esc]", {}, selectionNotEmpty, &A::deselectAllNodes },
        { "undo", "Undo the last action [Ctrl+Z]", {}, {}, &A::undoLastAction },
        { "redo", "Redo the last action [Ctrl+Y]", {}, {}, &A::redoLastAction },
        { "copy", "Copy nodes to clipboard [Ctrl+C]", {}, selectionNotEmpty, &A::copySelectedNode },
        { "delete", "Delete selected nodes [Del]", {}, selectionNotEmpty, &A::removeSelectedNodes },
        { "duplicate", "Duplicate node [Ctrl+D]", {}, selectionNotEmpty, &A::duplicateSelectedNodes },
        { "bypass", "Bypass the selected nodes",
          [firstSelected] (DspNetworkGraph& g)
          {
              auto* n = firstSelected (g);
              // The logic is inverted on purpose of display: the button is lit while the first
              // selected node is running, and dark once it is bypassed.
              return n != nullptr && ! n->isBypassed();
          },
          selectionNotEmpty, &A::flipSelectionBypass },
        { "properties", "Show node properties [P]", {}, {}, &A::editNodeProperties },
        { "goto", "", {}, selectionNotEmpty, &A::goToSelectedNode },
    };

    // The search goes on after a hit, so with two rows of one id the later row sets the functions.
    // "export" thus ends with the functions of its second row and the tooltip of its first,
    // because an empty tooltip overwrites nothing.
    for (const auto& row : rows)
        if (id == row.id)
        {
            b.stateQuery = row.state;
            b.enabledQuery = row.enabled;
            b.action = row.action;

            if (juce::String (row.tooltip).isNotEmpty())
                b.setTooltip (row.tooltip);

            if (id == "error")
                b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffaa4444));
        }

    // Ownership passes to the bar, so the button must be fully set up before this.
    addActionButton (std::move (button));
}
} // namespace nodalis
