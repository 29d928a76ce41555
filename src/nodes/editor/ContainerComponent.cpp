/*
 * Keeps the view of a container node in step with its data: which child components exist, the
 * parameter row above them, and the markers and lasso that the mouse works with. Changes of the
 * node's own tree pass through Updater and end in a repaint or in rebuildChildComponents(), while
 * the subclasses supply drop indexes and marker rectangles. In a node drag, dropNode() relies on
 * the placeholder left by takeOutDraggedNode() and on the dropIndex set by showDropMarker(). A new
 * macro parameter goes from MacroToolbar to the node, and the change of the parameter tree then
 * makes ParameterComponent rebuild its knobs.
 */
#include "nodes/editor/ContainerComponent.h"

#include "base/async/SafeAsyncCall.h"
#include "base/async/SafeChangeBroadcaster.h"
#include "core/processors/Processor.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/CloneOptionComponent.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/graph/containers/CloneNode.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
/** Batches the changes of the container's own tree into one pooled message a tick. */
class ContainerComponent::Updater final : public vexa::SafeChangeBroadcaster,
                                          public vexa::SafeChangeListener,
                                          private juce::ValueTree::Listener
{
public:
    Updater (ContainerComponent& c, vexa::PooledUIUpdater* updater) : owner (c), tree (c.dataReference)
    {
        setHandler (updater);
        addChangeListener (this);
        // JUCE keeps a listener with the ValueTree object it was added to, hence the member
        // handle, from which the destructor removes it again.
        tree.addListener (this);
    }

    ~Updater() override
    {
        tree.removeListener (this);
        removeAllChangeListeners();
    }

    void changeListenerCallback (vexa::SafeChangeBroadcaster*) override
    {
        // The action is cleared before it runs, so a change made during the rebuild counts as a
        // new one.
        const auto action = std::exchange (pendingAction, 0);

        if (action == 2)
            owner.rebuildChildComponents();
        else if (action == 1)
            owner.repaint();
    }

private:
    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override
    {
        // A ValueTree listener also hears changes of descendants; without this test, folding a
        // child would rebuild this container too.
        if (t != tree)
            return;

        // The stronger action wins: "Folded" and then "Bypassed" within one tick leaves 2, and the
        // rebuild repaints as well.
        if (id == juce::Identifier ("Bypassed"))
            pendingAction = pendingAction == 2 ? 2 : 1;
        else if (id == juce::Identifier ("Folded") || id == juce::Identifier ("ShowParameters"))
            pendingAction = 2;
        else
            return;

        sendPooledChangeMessage();
    }

    ContainerComponent& owner;
    juce::ValueTree tree;
    // 0 is nothing to do, 1 a repaint, 2 a rebuild of the children.
    int pendingAction = 0;
};

//==============================================================================
ContainerComponent::ContainerComponent (DspNetworkGraph& g, NodeBase* n) : NodeComponent (g, n), SimpleTimer (findUpdater (n))
{
    updater = std::make_unique<Updater> (*this, findUpdater (n));
    // resized() uses the row without a null test, so the row must exist before
    // rebuildChildComponents() runs below.
    parameterRow = std::make_unique<ParameterComponent> (*this);

    if (dynamic_cast<SerialNode*> (n) != nullptr)
    {
        // "IsVertical" decides whether a serial container is shown as a column or side by side; a
        // change of it arrives in valueChanged().
        orientationValue.referTo (dataReference.getPropertyAsValue ("IsVertical", nullptr));
        orientationValue.addListener (this);
    }

    addAndMakeVisible (*parameterRow);
    setOpaque (true);
    // Inside this constructor virtual calls stop at ContainerComponent, so its own resized() runs
    // here; a subclass can place the children only at a later resize.
    rebuildChildComponents();
}

ContainerComponent::~ContainerComponent()
{
    // If the container goes in the middle of a lasso drag, the lasso is still a child of the
    // canvas.
    if (lasso.getParentComponent() != nullptr)
        lasso.getParentComponent()->removeChildComponent (&lasso);

    // The help managers come from the graph's layout, not from the child components, so they could
    // go on calling this listener after its end.
    for (auto* child : childComponents)
        if (auto* childNode = child->getNode())
            graph.getLayout().getHelpManager (*childNode).removeHelpListener (this);

    orientationValue.removeListener (this);
}

NodeContainer* ContainerComponent::getContainer() const { return dynamic_cast<NodeContainer*> (node.get()); }

// 86 is also the height that ParameterComponent gives itself; the two must change together.
int ContainerComponent::getBodyTop() const { return headerHeight + ((bool) dataReference["ShowParameters"] ? 86 : 0); }

// Deletes the child components and makes new ones from the node's present children, so a pointer
// to a child component does not survive this call.
void ContainerComponent::rebuildChildComponents()
{
    // This has to come before the clear, since the nodes are reached through the old components.
    for (auto* child : childComponents)
        if (auto* childNode = child->getNode())
            graph.getLayout().getHelpManager (*childNode).removeHelpListener (this);

    cloneOverlay.reset();
    childComponents.clear();

    auto* container = getContainer();
    auto hidden = 0;

    // A folded container shows its header alone: its children have no components until it opens, since components laid
    // out below its folded box, unseen, would still be caught by a lasso drawn there.
    if (container != nullptr && ! isFolded())
    {
        auto* clone = dynamic_cast<CloneNode*> (node.get());
        auto cloneIndex = 0;

        for (auto* child : container->getChildren())
        {
            // The index counts hidden clones too, because it is the clone's place among all
            // children. With five clones of which 0 and 1 are shown, hidden ends at 3.
            if (clone != nullptr && ! clone->isShowingClone (cloneIndex++))
            {
                ++hidden;
                continue;
            }

            if (auto component = NodeComponentTable::createComponent (graph, *child))
            {
                graph.getLayout().getHelpManager (*child).addHelpListener (this);
                addAndMakeVisible (*component);
                // The array owns the component; the JUCE parent only refers to it.
                childComponents.add (component.release());
            }
        }

        // With "ShowClones" off and a displayed range set, the overlay stays even when 0 clones
        // are hidden, so that a click can still ask for another range.
        if (clone != nullptr && (hidden > 0 || (! (bool) dataReference["ShowClones"] && dataReference.hasProperty ("DisplayedClones"))))
        {
            cloneOverlay = std::make_unique<DuplicateComponent> (*node, hidden);
            addAndMakeVisible (*cloneOverlay);
        }
    }

    // Called directly because JUCE calls resized() only when the size changes, and new children
    // need a layout at an unchanged size too.
    resized();
    repaint();
}

void ContainerComponent::resized()
{
    NodeComponent::resized();

    parameterRow->setVisible ((bool) dataReference["ShowParameters"]);
    // The limits hold for tiny boxes: a width of 12 gives the row 0 and not -8, and a box lower
    // than the header puts the row at its bottom edge.
    parameterRow->setBounds (10, std::min (getHeight(), headerHeight), std::max (0, getWidth() - 20), parameterRow->getHeight());
}

// Makes the same test as drawHelpPanels(): a renderer and a height above 20. If the two differed,
// room would be kept for a box that is not drawn, or a box drawn without room.
int ContainerComponent::getHelpPanelWidth (NodeBase& child) const
{
    auto& help = graph.getLayout().getHelpManager (child);
    const auto size = help.getHelpSize();
    return help.hasRenderer() && size.getHeight() > 20.0f ? juce::roundToInt (size.getWidth()) : 0;
}

void ContainerComponent::timerCallback()
{
    // Every view of the network follows its signal display, whichever view switched it; while it stays off there are no
    // dots to move, and the container is not repainted for nothing.
    auto* network = getNode() != nullptr ? getNode()->getRootNetwork() : nullptr;
    const auto showing = network != nullptr && network->isSignalDisplayEnabled();

    const auto wasShowing = std::exchange (showingSignal, showing);

    // The one extra repaint after the display goes off wipes the last dots.
    if (showing || wasShowing)
        repaint();
}

void ContainerComponent::valueChanged (juce::Value&)
{
    // Posted instead of called, since rebuilding the nodes may delete this component while its
    // listener is still running. The lambda holds the graph weakly and uses no member of this
    // component.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<DspNetworkGraph> (&graph)]
        {
            if (auto* g = weak.get())
                g->rebuildNodes();
        });
}

void ContainerComponent::helpChanged (float, float)
{
    // Help beside a child changes the room that the child needs, so the canvas sizes its nodes
    // again. Outside a canvas only the repaint is left.
    if (auto* g = vexa::findEnclosing<DspNetworkGraph> (this))
        g->resizeNodes();

    repaint();
}

//==============================================================================
void ContainerComponent::showDropMarker (juce::Point<int> position)
{
    // The origin stands for "no position" here, not for a place to drop at.
    if (position.isOrigin())
    {
        hideDropMarker();
        return;
    }

    const auto newIndex = getDropIndex (position);

    // Moving within the same gap costs no repaint.
    if (newIndex != dropIndex)
    {
        dropIndex = newIndex;
        repaint();
    }
}

void ContainerComponent::hideDropMarker()
{
    if (dropIndex != -1)
    {
        dropIndex = -1;
        repaint();
    }

    // The marker may stand in a nested container, so the call goes down through them.
    for (auto* child : childComponents)
        if (auto* container = dynamic_cast<ContainerComponent*> (child))
            container->hideDropMarker();
}

// Puts a placeholder with the same bounds at the same index, so the indexes of the other children
// hold during the drag. A component that is not a direct child is ignored.
void ContainerComponent::takeOutDraggedNode (NodeComponent* dragged)
{
    const auto index = childComponents.indexOf (dragged);

    if (index < 0)
        return;

    removeChildComponent (dragged);

    auto placeholder = std::make_unique<DeactivatedComponent> (graph, dragged->getNode());
    placeholder->setBounds (dragged->getBounds());
    addAndMakeVisible (*placeholder);

    // false takes the component out without deleting it: from here on this container no longer
    // owns it.
    childComponents.removeObject (dragged, false);
    childComponents.insert (index, placeholder.release());

    resized();
    repaint();
}

void ContainerComponent::dropNode (NodeComponent* dragged, bool copyNode)
{
    for (int i = 0; i < childComponents.size(); ++i)
        if (dynamic_cast<DeactivatedComponent*> (childComponents[i]) != nullptr)
        {
            // dropIndex still counts the placeholder's slot, which a move frees. Moving child 0 of
            // three to index 2 finds i = 0 and lowers dropIndex to 1, between the other two. A
            // copy leaves the original in place, so its index stands.
            if (! copyNode && i < dropIndex)
                --dropIndex;

            childComponents.remove (i);
            break;
        }

    auto* draggedNode = dragged != nullptr ? dragged->getNode() : nullptr;
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    // The placeholder is already gone at this point, even when the drop ends here without a change
    // of the tree.
    if (dropIndex == -1 || draggedNode == nullptr || network == nullptr || getContainer() == nullptr)
        return;

    if (copyNode)
    {
        juce::Array<DspNetwork::IdChange> changes;
        // The copy stands beside the original in one network and so needs IDs of its own. Its node
        // is created before its tree joins the container.
        auto copy = network->cloneValueTreeWithNewIds (draggedNode->getValueTree(), changes, true);
        network->createNodeFromTree (copy, network->isPolyphonic(), true);
        getContainer()->getNodeTree().addChild (copy, dropIndex, network->getUndoManager());
    }
    else
        draggedNode->setParent (juce::var (node.get()), dropIndex);
}

//==============================================================================
void ContainerComponent::mouseMove (const juce::MouseEvent& e)
{
    // The crosshair shows that a press with Shift held starts a lasso.
    setMouseCursor (e.mods.isShiftDown() ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    hoverIndex = getDropIndex (e.getPosition());
    repaint();
}

void ContainerComponent::mouseEnter (const juce::MouseEvent& e)
{
    hoverIndex = getDropIndex (e.getPosition());
    repaint();
}

void ContainerComponent::mouseExit (const juce::MouseEvent&)
{
    // -1 means no hover, and drawDropMarkers() then leaves out the hover marker.
    hoverIndex = -1;
    repaint();
}

void ContainerComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this);

    if (canvas == nullptr)
        return;

    if (e.mods.isShiftDown())
    {
        // Without Command the lasso begins with an empty selection; with it, the nodes already
        // selected are kept.
        if (! e.mods.isCommandDown())
            if (auto* network = node != nullptr ? node->getRootNetwork() : nullptr)
                network->getSelection().deselectAll();

        // As a child of the canvas the lasso can reach beyond this container, so its mouse events
        // are converted to canvas coordinates.
        canvas->addAndMakeVisible (lasso);
        lasso.beginLasso (e.getEventRelativeTo (canvas), this);
        return;
    }

    // Taken again from the click itself, so the marker is at the clicked place when the search
    // opens.
    hoverIndex = getDropIndex (e.getPosition());
    DspNetworkGraph::Actions::showNodeSearchPopup (*canvas);
}

void ContainerComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The lasso has a parent from the Shift press until mouseUp() takes it out, so an ordinary
    // drag does nothing here.
    if (lasso.isVisible() && lasso.getParentComponent() != nullptr)
        lasso.dragLasso (e.getEventRelativeTo (lasso.getParentComponent()));
}

void ContainerComponent::mouseUp (const juce::MouseEvent&)
{
    if (lasso.isVisible() && lasso.getParentComponent() != nullptr)
    {
        lasso.endLasso();
        lasso.getParentComponent()->removeChildComponent (&lasso);
    }
}

// Looks through the components below this container, not at the container itself. The area is in
// canvas coordinates, since the canvas is the lasso's parent, and the bounds are converted to
// match.
void ContainerComponent::findLassoItemsInArea (juce::Array<NodeBase::WeakPtr>& items, const juce::Rectangle<int>& area)
{
    auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this);

    if (canvas == nullptr)
        return;

    vexa::callRecursive (*this,
                         [&] (juce::Component& c)
                         {
                             auto* component = dynamic_cast<NodeComponent*> (&c);

                             if (component == nullptr || component == this || component->isRoot() || ! c.isShowing())
                                 return false;

                             auto* n = component->getNode();

                             if (n == nullptr)
                                 return false;

                             const auto bounds = canvas->getLocalArea (&c, c.getLocalBounds());

                             // Bounds that merely touch the area, with no surface in common, do
                             // not count.
                             if (! bounds.intersects (area) || bounds.getIntersection (area).isEmpty())
                                 return false;

                             // A node inside a container that is already picked is left out, as it
                             // belongs to that container. This works only if the container is
                             // reached before its contents.
                             for (auto* parent = n->findParentNode(); parent != nullptr; parent = parent->findParentNode())
                                 if (items.contains (NodeBase::WeakPtr (parent)))
                                     return false;

                             items.addIfNotAlreadyThere (NodeBase::WeakPtr (n));
                             return false;
                         });
}

juce::SelectedItemSet<NodeBase::WeakPtr>& ContainerComponent::getLassoSelection() { return node->getRootNetwork()->getSelection(); }

void ContainerComponent::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this))
        canvas->setDragSource (details.sourceComponent.get());
}

void ContainerComponent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this))
    {
        canvas->setDragSource (nullptr);
        canvas->repaint();
    }
}

//==============================================================================
void ContainerComponent::drawHelpPanels (juce::Graphics& g)
{
    for (auto* child : childComponents)
    {
        auto* childNode = child->getNode();

        if (childNode == nullptr)
            continue;

        auto& help = graph.getLayout().getHelpManager (*childNode);
        const auto size = help.getHelpSize();

        if (! help.hasRenderer() || size.getHeight() <= 20.0f)
            continue;

        const auto w = size.getWidth(), h = size.getHeight();
        // From a width of 10 up the two tens cancel out and the box starts at the child's right
        // edge; a width of 4 starts 6 pixels to the right of it.
        const auto x = (float) child->getRight() - std::min (w, 10.0f) + 10.0f;
        help.render (g, { x, (float) child->getY(), w, h });
    }
}

void ContainerComponent::drawDropMarkers (juce::Graphics& g)
{
    if (hoverIndex != -1)
    {
        // The cast chooses the overload with alpha from 0 to 255, where 3 is about one percent;
        // the float overload expects 0 to 1.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 3));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 20));
        g.fillRoundedRectangle (getInsertMarker (hoverIndex).toFloat(), 2.5f);
    }

    // Drawn after the hover marker, and so on top of it when both are set.
    if (dropIndex != -1)
    {
        g.setColour (juce::Colour (0x0d90ffb1));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
        g.setColour (juce::Colour (0xcc90ffb1));
        g.fillRoundedRectangle (getInsertMarker (dropIndex).toFloat(), 2.5f);
    }
}

//==============================================================================
ContainerComponent::ParameterComponent::ParameterComponent (ContainerComponent& p) : parent (p)
{
    if (auto* n = parent.getNode())
    {
        parameterTree = n->getParameterTree();
        parameterTree.addListener (this);

        // The tab is made before setSize(), whose resized() gives it its place.
        tabComponent = NodeComponentTable::createParameterTab (*n);

        if (tabComponent != nullptr)
            addAndMakeVisible (*tabComponent);
    }

    setSize (500, 86);
    rebuildKnobs();
}

ContainerComponent::ParameterComponent::~ParameterComponent()
{
    parameterTree.removeListener (this);
    // An update still waiting would call rebuildKnobs() on a row that is going away.
    cancelPendingUpdate();
}

// Makes the knobs anew in the order of the parameter index, which is also the order in which
// resized() places them from left to right. Without a node or container the row stays empty.
void ContainerComponent::ParameterComponent::rebuildKnobs()
{
    knobs.clear();

    auto* n = parent.getNode();
    auto* container = parent.getContainer();

    if (n == nullptr || container == nullptr)
        return;

    for (int i = 0; i < n->getNumParameters(); ++i)
    {
        juce::Component* knob = nullptr;

        // Fixed parameters get plain sliders. The drag mode of MacroToolbar reaches only the macro
        // sliders.
        if (container->parametersAreFixed())
            knob = new ParameterSlider (n, i);
        else
            knob = new MacroParameterSlider (n, i);

        addAndMakeVisible (knob);
        knobs.add (knob);
    }

    resized();
}

// Decides whether a change of the tree needs new knobs: not with fixed parameters, and not when
// the tree passed in is a "Connections" tree. The update is asynchronous, so several changes in a
// row lead to one rebuild on the message thread.
void ContainerComponent::ParameterComponent::structureChanged (const juce::ValueTree& child)
{
    auto* container = parent.getContainer();

    if (container == nullptr || container->parametersAreFixed() || child.hasType ("Connections"))
        return;

    triggerAsyncUpdate();
}

void ContainerComponent::ParameterComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) { structureChanged (child); }

void ContainerComponent::ParameterComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    structureChanged (child);
}

void ContainerComponent::ParameterComponent::valueTreeChildOrderChanged (juce::ValueTree& parentTree, int, int)
{
    // This callback has no single child to pass, so the parent is tested: a new order inside a
    // "Connections" tree is ignored, while a new order of the parameters rebuilds the knobs.
    structureChanged (parentTree);
}

void ContainerComponent::ParameterComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    const auto top = std::min (getHeight(), 10);
    g.fillRoundedRectangle (juce::Rectangle<int> (0, top, getWidth(), getHeight() - top).toFloat(), 10.0f);
}

void ContainerComponent::ParameterComponent::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // At a height of 86 this leaves 71 pixels for the tab and knobs. With a width of 330 and a tab
    // of 32, three knobs get 100, 100 and 98; a fourth would get 0.
    const auto top = std::min (getHeight(), 15);
    auto area = juce::Rectangle<int> (0, top, getWidth(), getHeight() - top);

    if (tabComponent != nullptr)
        tabComponent->setBounds (area.removeFromLeft (std::min (tabComponent->getWidth(), area.getWidth()))
                                     .withHeight (std::min (tabComponent->getHeight(), area.getHeight())));

    for (auto* knob : knobs)
        knob->setBounds (area.removeFromLeft (std::min (area.getWidth(), 100)));
}

//==============================================================================
ContainerComponent::MacroToolbar::MacroToolbar()
    : factory ("ParameterEditIcons", { { "add" }, { "drag" } }), dragButton ("drag", this, factory), addButton ("add", this, factory)
{
    // Drag is a mode that stays on until the next click, while add acts once for each click.
    dragButton.enableToggleMode();
    addAndMakeVisible (dragButton);
    addAndMakeVisible (addButton);
    setSize (32, 40);
}

void ContainerComponent::MacroToolbar::setParametersFixed (bool fixed)
{
    parametersFixed = fixed;
    addButton.setVisible (! fixed);
    dragButton.setVisible (! fixed);
}

void ContainerComponent::MacroToolbar::resized()
{
    // At 32 by 40, s is 13: both buttons are 7 by 7, add at y = 3 and drag at y = 16. The limits
    // keep the sizes from going below zero in a smaller toolbar.
    const auto s = std::min (getWidth(), getHeight() / 3);
    const auto first = std::min (getHeight(), s);
    addButton.setBounds (3, 3, std::max (0, s - 6), std::max (0, first - 6));
    dragButton.setBounds (3, first + 3, std::max (0, s - 6), std::max (0, std::min (getHeight() - first, s) - 6));
}

// Asks for a name and returns without waiting for an answer. The container may be rebuilt or
// deleted while the dialog is open, so the callback holds the toolbar, row and node weakly.
void ContainerComponent::MacroToolbar::askForName (ParameterComponent& row, const juce::String& message)
{
    auto* n = row.getOwner().getNode();
    auto* controller = findController (n);

    if (controller == nullptr)
        return;

    vexa::PresetHandler::getCustomName (
        *controller, "Parameter", message,
        [weakToolbar = juce::Component::SafePointer<MacroToolbar> (this), weakRow = juce::Component::SafePointer<ParameterComponent> (&row),
         weakNode = NodeBase::WeakPtr (n), controller] (const juce::String& name)
        {
            auto* target = weakNode.get();

            // A cancelled dialog makes nothing.
            if (name.isEmpty() || target == nullptr)
                return;

            // A name already taken is refused with a message, and then the question is asked again
            // if the toolbar and its row still exist.
            if (target->findParameterById (name) != nullptr)
            {
                vexa::PresetHandler::showMessageWindow (*controller, "Already there",
                                                        "The parameter " + name + " already exists. You need to be more creative.",
                                                        vexa::PresetHandler::IconType::Info);

                if (weakToolbar != nullptr && weakRow != nullptr)
                    weakToolbar->askForName (*weakRow, "Enter a new parameter name");

                return;
            }

            // The row is not updated here: its listener on the parameter tree asks for new knobs
            // when a child is added.
            target->getParameterFromScript (name);
        });
}

void ContainerComponent::MacroToolbar::buttonClicked (juce::Button* b)
{
    // The row is found through the parent components, so a click does nothing while the toolbar is
    // outside a ParameterComponent.
    auto* row = vexa::findEnclosing<ParameterComponent> (this);

    if (row == nullptr)
        return;

    // For the drag button, the new toggle state goes to the macro sliders in the row; knobs of
    // another kind fail the cast and are passed over.
    if (b == &addButton)
        askForName (*row, "Enter the parameter name");
    else if (b == &dragButton)
        for (auto* knob : row->getKnobs())
            if (auto* macro = dynamic_cast<MacroParameterSlider*> (knob))
                macro->setDragMode (dragButton.getToggleState());
}
} // namespace nodalis
