/*
 * Draws a dynamic_list as buttons above one draggable handle per output. The add and delete
 * buttons change the number of outputs in the list; the handles follow on the next timer tick,
 * when rebuildDragComponents compares the two counts. A drag packs the node's id and the output's
 * index into a description and starts from the container of the network's root node, while a
 * right-click opens that output's connections. Handles reach the list and the node through weak
 * references and test them on use.
 */
#include "nodes/editor/connections/DynamicListEditor.h"

#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/editor/connections/MultiConnectionEditor.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis::parameter::ui
{
namespace
{
// A context that is null or not a NodeBase gives null, so callers can pass a weak reference's
// pointer straight in.
NodeBase* asNode (NodeContext* context) { return dynamic_cast<NodeBase*> (context); }

/** The "SwitchTarget" tree of one output of the node, or none. */
juce::ValueTree getSwitchTarget (NodeBase* node, int index)
{
    // A missing child or an index out of range gives an invalid tree at each step of the chain, so
    // only the node needs a test.
    return node != nullptr ? node->getValueTree().getChildWithName ("SwitchTargets").getChild (index) : juce::ValueTree();
}
} // namespace

Factory::Factory()
    : vexa::IconPathFactory ("dynamic_list_editor",
                             { { "add", "add" }, { "delete", "node-delete" }, { "drag", "drag" }, { "edit", "edit" } })
{
}

//==============================================================================
dynamic_list_editor::DragComponent::DragComponent (dynamic_list* l, int outputIndex)
    : index (outputIndex),
      textFunction ([] (int i) { return juce::String (i + 1); }),
      dragPath (Factory().createPath ("drag")),
      list (l),
      node (l != nullptr ? l->getParentNode() : nullptr)
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (ModulationSourceBaseComponent::createMouseCursor());
    setWantsKeyboardFocus (true);
}

dynamic_list_editor::DragComponent::~DragComponent() = default;

NodeBase* dynamic_list_editor::DragComponent::getOwnerNode() const { return asNode (node.get()); }

int dynamic_list_editor::DragComponent::getNumOutputs() const
{
    auto* l = list.get();
    return l != nullptr ? l->getNumOutputs() : 0;
}

// Looks at the connections stored in the node's tree, not at the live list. With the node gone or
// no such output, the loop runs over an invalid tree without children and the answer is false.
bool dynamic_list_editor::DragComponent::matchesParameter (const Parameter& parameter) const
{
    for (const auto& connection : getSwitchTarget (getOwnerNode(), index).getChildWithName ("Connections"))
        if (parameter.matchesConnection (connection))
            return true;

    return false;
}

void dynamic_list_editor::DragComponent::setTextFunction (TextFunction f)
{
    // getText calls the function untested, so an empty one must not replace the default.
    if (f == nullptr)
        return;

    textFunction = std::move (f);
    repaint();
}

juce::String dynamic_list_editor::DragComponent::getText() const { return textFunction (index); }

juce::Colour dynamic_list_editor::DragComponent::getDrawColour() const
{
    // Idle gives 0.5, hover 0.6 and a press under the mouse 0.8; a press dragged off the handle
    // gives 0.7.
    auto alpha = isMouseOver (true) ? 0.6f : 0.5f;

    if (isMouseButtonDown (true))
        alpha += 0.2f;

    return getFadeColour (index, getNumOutputs()).withAlpha (alpha);
}

juce::var dynamic_list_editor::DragComponent::createDragDescription() const
{
    auto* description = new juce::DynamicObject();

    if (auto* n = getOwnerNode())
        description->setProperty ("ID", n->getId());

    description->setProperty ("ParameterId", index);
    description->setProperty ("SwitchTarget", true);
    return juce::var (description);
}

void dynamic_list_editor::DragComponent::resized()
{
    // A wide handle of 100 by 40 gives c = 10 and d = 10: the icon sits at (10, 10) and the text
    // starts at 40, 50 wide, which leaves 10 free on the right. Up to a width of 40, d centres the
    // icon instead and text beside it gets no width.
    constexpr int iconSize = 20;
    const auto w = getWidth(), h = getHeight();
    const auto c = (h - iconSize) / 2;
    const auto d = (w - std::max (w - iconSize, iconSize)) / 2;

    iconArea = { d, c, iconSize, iconSize };
    dragPath.scaleToFit ((float) iconArea.getX(), (float) iconArea.getY(), (float) iconSize, (float) iconSize, true);

    if (h > w)
        textArea = { d, c + 26, iconSize, iconSize };
    else
    {
        const auto a = w - iconSize > iconSize ? w - 40 : 0;
        const auto m = std::min (a, 10);
        textArea = { m + d + iconSize, c, a - m, iconSize };
    }

    // The icon's centre, measured from the middle of the width and from 3 below the bottom edge:
    // for 100 by 40 that is -30 and -23.
    getProperties().set ("circleOffsetX", 10 + d - w / 2);
    getProperties().set ("circleOffsetY", c + 10 - h - 3);
}

void dynamic_list_editor::DragComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
    g.fillRoundedRectangle (area, std::min (area.getWidth(), area.getHeight()) / 2.0f);

    const auto colour = getDrawColour();
    g.setColour (colour);
    g.fillPath (dragPath);

    g.setFont (vexa::fonts::bold (14.0f));
    // The test must agree with the one in resized, which puts the text below the icon only when
    // the height exceeds the width.
    g.drawText (getText(), textArea, getHeight() > getWidth() ? juce::Justification::centredTop : juce::Justification::left, true);
}

void dynamic_list_editor::DragComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    auto* l = list.get();
    const auto output = getSwitchTarget (getOwnerNode(), index);

    if (l == nullptr || l->getOutput (index) == nullptr || ! output.isValid())
        return;

    showInZoomableViewport (this, std::make_unique<MultiConnectionEditor::WrappedOutputEditor> (getOwnerNode(), output));
}

void dynamic_list_editor::DragComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    auto* n = getOwnerNode();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    // The drag goes through the container that shows the root node, which every knob of the network lies in.
    auto* container = vexa::findEnclosing<ContainerComponent> (this);

    // Containers nest, so the search climbs from the nearest one, restarting at its parent
    // component to get past it.
    while (container != nullptr && container->getNode() != network->getRootNode())
        container = vexa::findEnclosing<ContainerComponent> (container->getParentComponent());

    // mouseDrag keeps arriving while the mouse moves; once the drag is running, the later calls
    // stop here.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    container->startDragging (createDragDescription(), this,
                              juce::ScaledImage (ModulationSourceBaseComponent::createDragImage (false), 1.0), false);

    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
    {
        graph->dragOverlay.setEnabled (true);
        graph->repaint();
    }
}

void dynamic_list_editor::DragComponent::mouseUp (const juce::MouseEvent&)
{
    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
    {
        graph->dragOverlay.setEnabled (false);
        graph->repaint();
    }
}

//==============================================================================
dynamic_list_editor::dynamic_list_editor (dynamic_list* l, vexa::PooledUIUpdater* updater)
    : NodalisExtraComponent (l, updater),
      addButton ("add", this, factory),
      deleteButton ("delete", this, factory),
      editButton ("edit", this, factory)
{
    addButton.setTooltip ("Add a connection output");
    deleteButton.setTooltip ("Remove the last connection output");

    for (auto* b : { &addButton, &deleteButton, &editButton })
        addAndMakeVisible (b);

    // The handles are there from the start; the timer keeps them in step with the list.
    rebuildDragComponents();
}

dynamic_list_editor::~dynamic_list_editor() = default;

NodeBase* dynamic_list_editor::getNode() const
{
    auto* l = getObject();
    return l != nullptr ? asNode (l->getParentNode()) : nullptr;
}

void dynamic_list_editor::buttonClicked (juce::Button* b)
{
    auto* l = getObject();

    if (l == nullptr)
        return;

    if (b == &editButton)
    {
        showInZoomableViewport (this, std::make_unique<MultiConnectionEditor> (l));
        return;
    }

    // Keeps the count within 0 to 8: adding at 8 gives 8 again, and deleting at 0 gives 0.
    const auto n = b == &addButton ? std::min (l->getNumOutputs() + 1, 8) : std::max (l->getNumOutputs() - 1, 0);

    if (auto* node = getNode(); node != nullptr && node->getUndoManager() != nullptr)
        node->getUndoManager()->beginNewTransaction();

    l->setNumOutputs (n, true);
}

void dynamic_list_editor::rebuildDragComponents()
{
    auto* l = getObject();
    const auto numOutputs = l != nullptr ? l->getNumOutputs() : 0;

    // Replaces the handles only when the count differs, since clearing them on a plain tick would
    // destroy the one the user is dragging. A list that has gone counts as 0 and removes them all.
    if ((int) dragComponents.size() != numOutputs)
    {
        dragComponents.clear();

        for (int i = 0; i < numOutputs; ++i)
            addAndMakeVisible (*dragComponents.emplace_back (std::make_unique<DragComponent> (l, i)));

        resized();
    }

    // Runs on ticks without a rebuild too, so a text function set later still reaches existing
    // handles. Outputs past the end of textFunctions, or with an empty entry, keep the text they
    // have.
    for (auto& d : dragComponents)
        if (const auto i = (size_t) d->getOutputIndex(); i < textFunctions.size() && textFunctions[i] != nullptr)
            d->setTextFunction (textFunctions[i]);
}

void dynamic_list_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    rebuildDragComponents();
}

void dynamic_list_editor::resized()
{
    const auto w = getWidth(), h = getHeight();
    auto y = std::min (h, 5);

    if (addButton.isVisible())
    {
        auto x = 0;

        for (auto* b : { &addButton, &deleteButton, &editButton })
        {
            b->setBounds (juce::Rectangle<int> (x, 5, 22, 22).getIntersection ({ 0, 0, w, h }).reduced (2));
            x += 22;
        }

        y = 32;
    }

    // With the buttons shown, the handles start at 32 and leave 10 free below: a height of 100
    // gives 58.
    const auto rowHeight = std::max (0, h - (addButton.isVisible() ? 42 : y));
    const auto n = (int) dragComponents.size();
    auto x = 0;

    for (auto& d : dragComponents)
    {
        // Whole-number division can leave a few pixels over at the right: 100 wide with 3 handles
        // gives 33 each and 1 unused.
        const auto width = std::max (0, std::min (w / std::max (n, 1), w - x));
        d->setBounds (x, y, width, rowHeight);
        x += width;
    }
}
} // namespace nodalis::parameter::ui
