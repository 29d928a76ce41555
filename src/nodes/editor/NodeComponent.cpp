/*
 * Draws a node's frame on the canvas, with its header, body and overlays for selection, errors and
 * freezing, and turns clicks and drags on it into changes of the network. Bypass and colour live
 * in the node's value tree: asynchronous listeners bring changes back into the header, so an edit
 * made elsewhere shows in the same way as a click. The canvas owns the state of a node drag; the
 * header reports the mouse to it and asks it who is being dragged. A component may have no node,
 * so the painting and the mouse handling test for one first.
 */
#include "nodes/editor/NodeComponent.h"

#include "core/processors/Processor.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/containers/EventContainers.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace nodalis
{
namespace
{
constexpr juce::uint32 accent = 0xff90ffb1;

// Cuts the sides off in the order left, right, top, bottom, each limited to what remains, so the
// size never goes negative: a width of 3 trimmed by 2 and 2 loses 2 on the left, 1 on the right
// and ends at 0.
juce::Rectangle<int> trimmed (juce::Rectangle<int> r, int left, int top, int right, int bottom)
{
    left = std::min (left, r.getWidth());
    r.removeFromLeft (left);
    right = std::min (right, r.getWidth());
    r.removeFromRight (right);
    top = std::min (top, r.getHeight());
    r.removeFromTop (top);
    bottom = std::min (bottom, r.getHeight());
    r.removeFromBottom (bottom);
    return r;
}

// Climbs through all the parents before it answers. A NoMidiChainNode at any level wins, even over
// a nearer MidiChainNode and over a polyphonic network; without either container, a polyphonic
// network is enough.
bool receivesMidi (NodeBase& node)
{
    auto hasMidiChain = false;

    for (auto* parent = node.findParentNode(); parent != nullptr; parent = parent->findParentNode())
    {
        if (dynamic_cast<NoMidiChainNode*> (parent) != nullptr)
            return false;

        hasMidiChain = hasMidiChain || dynamic_cast<MidiChainNode*> (parent) != nullptr;
    }

    auto* network = node.getRootNetwork();
    return hasMidiChain || (network != nullptr && network->isPolyphonic());
}
} // namespace

//==============================================================================
std::pair<juce::String, juce::String> NodeComponent::Header::getPowerButtonIcons (const juce::String& factoryPath)
{
    // The pair holds the icon for the on state first and for the off state second. Nodes outside
    // the container factory show the same icon for both.
    if (! factoryPath.startsWith ("container."))
        return { "on", "on" };

    // A container shows its own kind while it is off: "container.split" gives { "on", "split" }, a
    // kind that contains "frame" gives "chain" and its own name, and "container.soft_bypass" gives
    // { "on", "on" }.
    const auto k = factoryPath.fromFirstOccurrenceOf ("container.", false, false);
    const auto off = (k == "soft_bypass" || k == "offline") ? juce::String ("on") : k;
    const auto on = (k.contains ("frame") || k.contains ("oversample") || k.contains ("midi") || k.startsWith ("fix")) ? "chain" : "on";
    return { on, off };
}

// Reads the parent's dataReference and node while the parent is itself under construction, so
// NodeComponent has to declare both before its header member.
NodeComponent::Header::Header (NodeComponent& p)
    : parent (p),
      powerButton (getPowerButtonIcons (p.dataReference["FactoryPath"].toString()).first, this, factory,
                   getPowerButtonIcons (p.dataReference["FactoryPath"].toString()).second),
      deleteButton ("delete", this, factory),
      parameterButton ("parameter", this, factory),
      freezeButton ("freeze", this, factory)
{
    powerButton.enableToggleMode();
    parameterButton.enableToggleMode();

    // The button is lit while the node runs, so its state is the inverse of "Bypassed" here, in
    // the constructor below and in buttonClicked().
    bypassListener.setCallback (parent.dataReference, { "Bypassed" }, vexa::valuetree::AsyncMode::Asynchronous,
                                [this] (const juce::Identifier&, const juce::var& value)
                                {
                                    powerButton.setToggleStateAndUpdateIcon (! (bool) value, true);
                                    powerButton.refreshButtonColours();
                                    repaint();
                                });

    colourListener.setCallback (parent.dataReference, { "NodeColour" }, vexa::valuetree::AsyncMode::Asynchronous,
                                [this] (const juce::Identifier&, const juce::var& value)
                                {
                                    // A colour with zero alpha counts as no colour of its own;
                                    // getHeaderColour() and getOutlineColour() then fall back to
                                    // others.
                                    colour = juce::Colour ((juce::uint32) NodeBase::parseIntFromVar (value));
                                    repaint();
                                });

    if (auto* network = parent.node != nullptr ? parent.node->getRootNetwork() : nullptr)
    {
        // Any connection anywhere may drive this node's bypass, and the removal of a node may end one.
        const juce::Identifier types[] = { "Nodes", "Connections", "ModulationTargets" };

        // The index also runs over types, so structureListeners must not have more entries than
        // that array.
        for (size_t i = 0; i < structureListeners.size(); ++i)
        {
            structureListeners[i].setTypeToWatch (types[i]);
            structureListeners[i].setCallback (network->getValueTree(), vexa::valuetree::AsyncMode::Coalesced,
                                               [this] (const juce::ValueTree&, bool) { updateBypassSource(); });
        }
    }

    // The listener reports asynchronously, so the button gets its first state directly.
    powerButton.setToggleStateAndUpdateIcon (! (bool) parent.dataReference["Bypassed"], true);
    powerButton.refreshButtonColours();

    for (auto* b : { &powerButton, &deleteButton, &parameterButton, &freezeButton })
        addAndMakeVisible (b);

    freezeButton.enableToggleMode();
    updateFreezeButton();

    parameterButton.setToggleStateAndUpdateIcon ((bool) parent.dataReference["ShowParameters"], true);
    // Only containers can show parameters through this button. paint() asks for its visibility
    // when it works out the margin of the title.
    parameterButton.setVisible (dynamic_cast<NodeContainer*> (parent.node.get()) != nullptr);
}

NodeComponent::Header::~Header() = default;

void NodeComponent::Header::updateBypassSource()
{
    // A connection that drives the bypass takes the button away, since the value is then not the
    // user's to set. The root never has the button.
    if (auto* n = parent.getNode())
        powerButton.setVisible (! parent.isRoot() && n->getDynamicBypassSource (true).isEmpty());

    if (auto* g = vexa::findEnclosing<DspNetworkGraph> (this))
        g->repaint();
}

void NodeComponent::Header::updateFreezeButton()
{
    auto* network = parent.node != nullptr ? parent.node->getRootNetwork() : nullptr;
    const auto canFreeze = network != nullptr && network->hasCompiledNode();

    // Without a compiled node there is nothing to switch to, so the button stays in place but
    // faded and disabled.
    freezeButton.setEnabled (canFreeze);
    freezeButton.setAlpha (canFreeze ? 1.0f : 0.1f);
    freezeButton.setToggleStateAndUpdateIcon (network != nullptr && network->isFrozen(), true);
    freezeButton.refreshButtonColours();
}

void NodeComponent::Header::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Squares are cut from the left for power and parameters and from the right for delete, each
    // limited to the width still free. At 200 by 24 the buttons start at x = 3, 27 and 179, each
    // 18 wide; at 30 by 24 only 6 pixels are left after the first square, and the other two shrink
    // to zero width.
    const auto s = std::min (w, h);

    powerButton.setBounds (3, 3, std::max (0, s - 6), std::max (0, h - 6));

    const auto c = std::min (w - s, h);
    parameterButton.setBounds (s + 3, 3, std::max (0, c - 6), std::max (0, h - 6));

    const auto d = std::min (w - s - c, h);
    deleteButton.setBounds (w - d + 3, 3, std::max (0, d - 6), std::max (0, h - 6));

    const auto root = parent.isRoot();
    const auto bypassDriven = parent.node != nullptr && parent.node->getDynamicBypassSource (false).isNotEmpty();
    powerButton.setVisible (! root && ! bypassDriven);
    deleteButton.setVisible (! root);
    // Delete and freeze share one place, because exactly one of them is visible: the root cannot
    // be deleted, and only the root can be frozen from here.
    freezeButton.setBounds (deleteButton.getBounds());
    freezeButton.setVisible (root);
}

juce::String NodeComponent::Header::getTitle() const
{
    auto* node = parent.getNode();

    if (node == nullptr)
        return {};

    auto title = parent.dataReference["ID"].toString();

    if (node->isPolyphonic())
        title << " [poly]";

    if (auto* network = node->getRootNetwork(); network != nullptr && network->isCpuProfilingEnabled())
        title << node->getCpuUsageText();

    return title;
}

void NodeComponent::Header::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    auto* node = parent.getNode();

    g.fillAll (parent.getHeaderColour());
    // Darkens all but a rim of one pixel at the left, top and right, where the plain header colour
    // stays visible.
    g.setColour (juce::Colour (0x2b000000));
    g.fillRect (trimmed (getLocalBounds(), 1, 1, 1, 0));

    if (node == nullptr)
        return;

    g.setFont (vexa::fonts::bold (14.0f));

    // left and right add up the width that buttons and icons take at each end, for the title's
    // margin; free is the right edge of the space in which the next icon goes.
    const auto left = h + (parameterButton.isVisible() ? h : 0);
    auto right = h + (freezeButton.isVisible() ? h : 0);
    auto free = w - std::min (w, h);
    const auto bypassed = node->isBypassed();

    // The icons line up leftwards from the button at the right end. At 200 by 24, free starts at
    // 176, the clone icon covers x = 157 to 171 and free drops to 152; the MIDI icon then covers
    // 132 to 148.
    if (node->isInsideClone())
    {
        const auto m = std::min (free, h);
        g.setColour (juce::Colours::white.withAlpha (bypassed ? 0.05f : 0.2f));
        vexa::fillPathWithin (g, factory.createPath ("clone"),
                              juce::Rectangle<int> (free - m + 5, 5, std::max (0, m - 10), std::max (0, h - 10)).toFloat());
        free -= m;
        right += h;
    }

    if (node->isProcessingVexaEvent())
    {
        const auto m = std::min (free, h);
        // The icon is brighter where MIDI really reaches the node and faint where the node handles
        // events but gets none.
        g.setColour (juce::Colours::white.withAlpha (receivesMidi (*node) ? 0.5f : 0.1f));
        vexa::fillPathWithin (g, factory.createPath ("midichain"),
                              juce::Rectangle<int> (free - m + 4, 4, std::max (0, m - 8), std::max (0, h - 8)).toFloat());
        right += h;
    }

    // Frames the power button while a modulation source hovers, as a drop here connects to the
    // bypass.
    if (dragHover)
    {
        g.setColour (juce::Colour (accent));
        g.drawRect (powerButton.getBounds().expanded (3), 1);
    }

    g.setColour (juce::Colours::white.withAlpha (bypassed ? (juce::uint8) 0x80 : (juce::uint8) 0xff));
    // The wider margin is used on both sides, which keeps the title centred on the whole header.
    // With left = 24 and right = 72 in a header 200 wide, the text gets x = 72 to 128.
    const auto m = std::max (left, right);
    g.drawText (getTitle(), juce::Rectangle<int> (m, 0, std::max (0, w - 2 * m), h), juce::Justification::centred, true);
}

void NodeComponent::Header::mouseDown (const juce::MouseEvent& e)
{
    // 5 is the ID of "Edit Properties" in fillContextMenu().
    if (e.mods.isRightButtonDown())
        parent.handlePopupMenuResult (5);
}

void NodeComponent::Header::mouseDrag (const juce::MouseEvent& e)
{
    auto* graph = vexa::findEnclosing<DspNetworkGraph> (this);

    if (graph == nullptr)
        return;

    if (! dragging)
    {
        // Until the mouse has moved 26 pixels the press still counts as a click, and mouseUp()
        // selects the node.
        if (parent.isRoot() || juce::roundToInt (e.getDistanceFromDragStart()) < 26)
            return;

        // Set before the canvas is asked, so startNodeDrag() is called once for a drag, whatever
        // it answers.
        dragging = true;

        if (graph->startNodeDrag (&parent))
            dragger.startDraggingComponent (&parent, e.getEventRelativeTo (&parent));

        return;
    }

    dragger.dragComponent (&parent, e.getEventRelativeTo (&parent), nullptr);

    if (auto* p = parent.getParentComponent())
        p->repaint();

    // Compares the Alt key with the copy state that the canvas still holds, so this has to come
    // before updateDragging(), which hands over the new one.
    if (e.mods.isAltDown() != parent.isCopyDragged())
        repaint();

    graph->updateDragging (e.getEventRelativeTo (graph).getPosition(), e.mods.isAltDown());
}

void NodeComponent::Header::mouseUp (const juce::MouseEvent& e)
{
    // The right press has already opened the properties and must not change the selection as well.
    if (e.mods.isRightButtonDown())
        return;

    // No drag began, so this is a click; the modifier keys go along for the network to decide how
    // the selection changes.
    if (! dragging)
    {
        if (auto* node = parent.getNode())
            if (auto* network = node->getRootNetwork())
                network->selectNodeWithModifiers (node, e.mods.getRawFlags());

        return;
    }

    // The drop rebuilds the components, this header among them.
    dragging = false;

    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
        graph->finishDrag();
}

void NodeComponent::Header::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* node = parent.getNode();

    if (node == nullptr)
        return;

    // A double click on the power button, with a margin of 2 pixels, goes to the bypass
    // connection; anywhere else on the header it folds or unfolds the node.
    if (! powerButton.getBounds().expanded (2).contains (e.getPosition()))
    {
        auto tree = parent.dataReference;
        // With no undo manager given, folding never becomes an undo step. The same holds for
        // "ShowParameters" in buttonClicked().
        tree.setProperty ("Folded", ! (bool) tree["Folded"], nullptr);

        if (auto* p = parent.getParentComponent())
            p->repaint();
    }
    else
    {
        // Hands over an empty description, where itemDropped() passes that of the dragged source.
        node->connectBypassFromDescription ({});

        if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
            graph->repaint();
    }
}

void NodeComponent::Header::buttonClicked (juce::Button* b)
{
    auto* node = parent.getNode();

    if (node == nullptr)
        return;

    if (b == &powerButton)
        node->setNodeProperty ("Bypassed", ! powerButton.getToggleState());
    else if (b == &deleteButton)
    {
        auto* network = node->getRootNetwork();

        // The node leaves the selection before its tree is removed, while the pointer to it is
        // certainly still good. The network was fetched earlier for the same reason.
        if (network != nullptr)
            network->deselect (node);

        if (auto parentTree = parent.dataReference.getParent(); parentTree.isValid())
            parentTree.removeChild (parent.dataReference, network != nullptr ? network->getUndoManager() : nullptr);
    }
    else if (b == &parameterButton)
        parent.dataReference.setProperty ("ShowParameters", parameterButton.getToggleState(), nullptr);
    else if (b == &freezeButton)
    {
        if (auto* network = node->getRootNetwork())
            network->setUseFrozenNode (freezeButton.getToggleState());

        // Reads the state back from the network, so the button shows what the network settled on
        // and not merely what was clicked.
        updateFreezeButton();
        parent.repaint();

        if (auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this))
            canvas->repaint();
    }
}

bool NodeComponent::Header::isInterestedInDragSource (const SourceDetails& details)
{
    // A local cable's strip connects send and receive nodes, and is no source of a value.
    if (dynamic_cast<cable::dynamic::editor*> (details.sourceComponent.get()) != nullptr)
        return false;

    // Other nodes refuse the drag altogether; a soft bypass node accepts it on its header.
    return dynamic_cast<SoftBypassNode*> (parent.getNode()) != nullptr;
}

void NodeComponent::Header::updateDragHover (const SourceDetails& details)
{
    const auto hover = getLocalBounds().contains (details.localPosition);

    if (hover != dragHover)
    {
        dragHover = hover;
        repaint();
    }
}

void NodeComponent::Header::itemDragEnter (const SourceDetails& details) { updateDragHover (details); }
void NodeComponent::Header::itemDragMove (const SourceDetails& details) { updateDragHover (details); }

void NodeComponent::Header::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void NodeComponent::Header::itemDropped (const SourceDetails& details)
{
    // Relies on the last hover update, so a drop counts only if the mouse was inside the header
    // then.
    if (dragHover)
        if (auto* node = parent.getNode())
            node->connectBypassFromDescription (details.description);

    dragHover = false;
    repaint();
}

//==============================================================================
NodeComponent::NodeComponent (DspNetworkGraph& g, NodeBase* n)
    : graph (g), dataReference (n != nullptr ? n->getValueTree() : juce::ValueTree()), node (n), header (*this)
{
    // Registered here and removed in the destructor; the network would otherwise keep a pointer to
    // a deleted component.
    if (auto* network = node != nullptr ? node->getRootNetwork() : nullptr)
        network->addSelectionListener (this);

    if (node != nullptr && node->getEmbeddedNetwork() != nullptr)
    {
        embeddedNetworkBar = std::make_unique<EmbeddedNetworkBar> (node.get());
        addAndMakeVisible (*embeddedNetworkBar);
    }

    setName (dataReference["ID"].toString());
    addAndMakeVisible (header);
    setOpaque (false);

    propertyListener.setCallback (dataReference, { "ID", "NodeColour" }, vexa::valuetree::AsyncMode::Asynchronous,
                                  [this] (const juce::Identifier& id, const juce::var&)
                                  {
                                      if (id == juce::Identifier ("NodeColour"))
                                          if (auto* canvas = vexa::findEnclosing<DspNetworkGraph> (this))
                                              canvas->repaint();

                                      repaint();
                                  });

    // The listener reports later changes only, so a component built for an already selected node
    // has to ask once.
    if (node != nullptr)
        selected = isSelected();
}

NodeComponent::~NodeComponent()
{
    if (auto* network = node != nullptr ? node->getRootNetwork() : nullptr)
        network->removeSelectionListener (this);
}

void NodeComponent::resized()
{
    // The header never gets taller than the component, and the bar of an embedded network takes up
    // to 24 pixels of what is left below it.
    const auto h = std::min (getHeight(), headerHeight);
    header.setBounds (0, 0, getWidth(), h);

    if (embeddedNetworkBar != nullptr)
        embeddedNetworkBar->setBounds (0, h, getWidth(), std::min (getHeight() - h, 24));
}

void NodeComponent::selectionChanged (const juce::Array<NodeBase::WeakPtr>& selection)
{
    const auto nowSelected = node != nullptr && selection.contains (NodeBase::WeakPtr (node.get()));

    // Each component hears of each change of the selection, but repaints only if its own state
    // flips.
    if (nowSelected != selected)
    {
        selected = nowSelected;
        repaint();
    }
}

bool NodeComponent::isSelected() const
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr && network->getSelection().isSelected (node.get());
}

bool NodeComponent::isFolded() const { return (bool) dataReference["Folded"]; }

bool NodeComponent::isRoot() const
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    // Without a node there is no network either, so the answer is false. Callers may therefore use
    // node and its network once this has returned true.
    return network != nullptr && network->getRootNode() == node.get();
}

bool NodeComponent::isBeingDragged() const { return graph.getDraggedComponent() == this; }

// The canvas has a single copy flag for its drag, so it says something about this component only
// while this is the one dragged.
bool NodeComponent::isCopyDragged() const { return isBeingDragged() && graph.isCopyDragged(); }

juce::Colour NodeComponent::getOutlineColour() const
{
    return header.getColour().getAlpha() != 0 ? header.getColour() : juce::Colours::white;
}

juce::String NodeComponent::getErrorMessage() const
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return {};

    const auto text = network->getErrorList().getErrorMessage (node.get());
    // Keeps what follows the first " - ": "gain - no input" becomes "no input". JUCE returns an
    // empty string where the separator is missing, and the callers take that as no error.
    return text.fromFirstOccurrenceOf (" - ", false, false);
}

juce::Colour NodeComponent::getHeaderColour() const
{
    // The order sets the priority: the root takes its owner's colour even with an error, an error
    // hides the node's own colour, and grey comes last, translucent while the header is dragged.
    if (isRoot())
    {
        auto* owner = node->getRootNetwork()->getOwner();
        return owner != nullptr ? owner->getColour() : juce::Colour (0xff555555);
    }

    if (getErrorMessage().isNotEmpty())
        return juce::Colour (0xffff0000);

    if (header.getColour().getAlpha() != 0)
        return header.getColour();

    return header.isDragging() ? juce::Colour (0x88444444) : juce::Colour (0xff555555);
}

vexa::DocLink NodeComponent::getDocumentationLink() const
{
    if (node == nullptr)
        return {};

    // The factory path becomes a folder path: "container.chain" gives
    // "nodalis/list/container/chain/".
    return vexa::DocLink::createWithoutRoot ("nodalis/list/" + dataReference["FactoryPath"].toString().replaceCharacter ('.', '/') + "/");
}

void NodeComponent::fillContextMenu (juce::PopupMenu& m)
{
    // These numbers are the results that handlePopupMenuResult() receives. The header also passes
    // 5 to it directly, so an ID cannot be changed here alone.
    m.addItem (3, "Export as snippet");
    m.addItem (5, "Edit Properties");
    m.addSectionHeader ("Wrap into container");
    m.addItem (9, "Chain");
    m.addItem (10, "Split");
    m.addItem (11, "Multi");
    m.addItem (12, "Frame");
    m.addItem (18, "Oversample(4x)", true, false);
    m.addSectionHeader ("Surround with nodes");
    m.addItem (19, "send / receive");
    m.addItem (20, "ms_encode / ms_decode");
}

void NodeComponent::drawTopShadow (juce::Graphics& g, juce::Rectangle<int> area, float alpha, int maxHeight)
{
    // The fade is squeezed into a lower area, not cut off: with a maximum of 15, an area 10 high
    // goes from full alpha to nothing within 10 pixels.
    const auto band = area.withHeight (std::min (area.getHeight(), maxHeight)).toFloat();

    if (band.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (alpha), 0.0f, band.getY(), juce::Colours::transparentBlack,
                                             0.0f, band.getBottom(), false));
    g.fillRect (band);
}

void NodeComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff353535));

    const auto h = std::min (getHeight(), headerHeight);
    drawTopShadow (g, { 0, h, getWidth(), getHeight() - h }, 0.15f, 15);

    g.setColour (getHeaderColour());
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (0x69181818));
    g.drawRect (trimmed ({ 0, h, getWidth(), getHeight() - h }, 2, 1, 2, 2), 1);
}

// Runs after the children have painted, so the overlays cover the nodes and controls inside. The
// later blocks draw over the earlier ones, with the error on top.
void NodeComponent::paintOverChildren (juce::Graphics& g)
{
    if (node == nullptr)
        return;

    const auto h = std::min (getHeight(), headerHeight);

    if (auto* network = node->getRootNetwork(); network != nullptr && isRoot() && network->isFrozen())
    {
        const auto w2 = std::max (0, getWidth() - 2), h2 = std::max (0, getHeight() - 2);
        const auto e = std::min (h2, headerHeight);
        juce::Rectangle<int> r (1, e + 1, w2, h2 - e);

        // The strip of parameters, 86 pixels high, stays uncovered while it is shown, so the knobs
        // can still be seen on a frozen network.
        if (header.getParameterButton().getToggleState())
            r.removeFromTop (std::min (r.getHeight(), 86));

        // The network does not say whether its compiled node still matches the graph; it is taken to.
        g.setColour (juce::Colour (0xee171717));
        g.fillRect (r);

        // The icon's square is at most 200 a side and shrinks with the component. At a width of
        // 302, w2 is 300 and the square starts at x = (300 - 200) / 2 + 1 = 51.
        const auto a = std::min (getHeight(), std::min (getWidth(), 200));
        const juce::Rectangle<int> square ((w2 - a) / 2 + 1, r.getY() + (r.getHeight() - a) / 2, a, a);
        auto icon = NodeComponentFactory().createPath ("freeze");
        vexa::PathFactory::scalePath (icon, square.toFloat());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.strokePath (icon, juce::PathStrokeType (4.0f));
        g.fillPath (icon);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.setFont (vexa::fonts::bold (14.0f));
        // The label starts 40 - 24 = 16 pixels below the square once that is at least 24 high.
        g.drawText ("Using the project DLL node",
                    juce::Rectangle<int> (square.getX(), square.getY() + a - std::min (a, 24) + 40, a, std::min (a, 24)),
                    juce::Justification::centred, true);
    }

    if (selected || isSelected())
    {
        g.setColour (juce::Colour (accent));
        // Divides by the zoom to keep the line about one pixel wide on screen: at half size it is
        // drawn 2 units thick. The lower limit prevents a division by zero.
        const auto scale = std::max (0.001f, juce::Component::getApproximateScaleFactorForComponent (this));
        g.drawRect (getLocalBounds().toFloat(), 1.0f / scale);
    }

    if (isCopyDragged())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        vexa::fillPathWithin (g, NodeComponentFactory().createPath ("newnode"),
                              juce::Rectangle<int> ((getWidth() - 32) / 2, (getHeight() - 32) / 2, 32, 32).toFloat());
    }

    if (const auto message = getErrorMessage(); message.isNotEmpty())
    {
        // An alpha of 0xaa, two thirds, lets the node show through behind the message.
        const juce::Colour errorColour (0xaa683333);
        g.setColour (errorColour);
        g.drawRect (juce::Rectangle<int> (1, 1, std::max (0, getWidth() - 2), std::max (0, getHeight() - 2)), 1);
        g.fillRect (1, h + 1, std::max (0, getWidth() - 2), std::max (0, getHeight() - h - 2));

        vexa::MarkdownRenderer renderer (message);
        renderer.setDefaultTextSize (13.0f);
        renderer.parse();
        renderer.getHeightForWidth ((float) (getWidth() - 20));
        renderer.draw (g, juce::Rectangle<int> (20, h + 20, std::max (0, getWidth() - 40), std::max (0, getHeight() - h - 40)).toFloat());
    }
}

//==============================================================================
NodeComponent::EmbeddedNetworkBar::EmbeddedNetworkBar (NodeBase* n)
    : gotoButton ("goto", this, factory),
      freezeButton ("freeze", this, factory),
      warningButton ("warning", this, factory),
      node (n),
      network (n != nullptr ? n->getEmbeddedNetwork() : nullptr)
{
    // Nothing says whether the compiled node matches the wrapped graph, so the warning stays hidden.
    addChildComponent (warningButton);
    addAndMakeVisible (gotoButton);
    addAndMakeVisible (freezeButton);
    freezeButton.enableToggleMode();

    // The listener is attached only where a compiled node exists. Otherwise the button is disabled
    // and keeps the state that is read once below.
    if (auto* wrapped = network.get(); wrapped != nullptr && wrapped->hasCompiledNode())
        propertyListener.setCallback (n->getValueTree(), { "Frozen" }, vexa::valuetree::AsyncMode::Asynchronous,
                                      [this] (const juce::Identifier&, const juce::var& value)
                                      {
                                          freezeButton.setToggleStateAndUpdateIcon ((bool) value, true);
                                          freezeButton.refreshButtonColours();
                                      });
    else
    {
        freezeButton.setEnabled (false);
        freezeButton.setAlpha (0.1f);
    }

    // Reads the node without a test for null, so the bar needs a real one; NodeComponent creates
    // it only for a node with an embedded network.
    freezeButton.setToggleStateAndUpdateIcon ((bool) n->getValueTree()["Frozen"], true);
    setSize (100, 24);
}

void NodeComponent::EmbeddedNetworkBar::resized()
{
    const auto s = std::min (getWidth(), getHeight());
    freezeButton.setBounds (getWidth() - s + 2, 2, std::max (0, s - 4), std::max (0, getHeight() - 4));
    // x is the right edge of the space still free. At 100 by 24 the freeze button starts at 78 and
    // x becomes 76; a visible warning would start at 54, and the goto button keeps its 16 pixels
    // at the left.
    auto x = getWidth() - s;

    if (warningButton.isVisible())
    {
        const auto t = std::min (x, getHeight());
        x -= t;
        warningButton.setBounds (x + 2, 2, std::max (0, t - 4), std::max (0, getHeight() - 4));
    }

    gotoButton.setBounds (4, 4, std::max (0, std::min (x, getHeight()) - 8), std::max (0, getHeight() - 8));
}

void NodeComponent::EmbeddedNetworkBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1e));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void NodeComponent::EmbeddedNetworkBar::buttonClicked (juce::Button* b)
{
    auto* n = node.get();

    if (n == nullptr)
        return;

    if (b == &freezeButton)
    {
        // Opens a new transaction, so that undoing the freeze does not also undo the edit before
        // it.
        if (auto* um = n->getUndoManager())
            um->beginNewTransaction();

        n->setNodeProperty ("Frozen", freezeButton.getToggleState());
    }
    else if (b == &gotoButton)
    {
        // The new canvas takes the place of the viewport's content, which may include this bar, so
        // nothing here touches a member after the call.
        if (auto* viewport = vexa::findEnclosing<vexa::ZoomableViewport> (this); viewport != nullptr && network != nullptr)
            viewport->setNewContent (std::make_unique<DspNetworkGraph> (network.get()), this);
    }
}

//==============================================================================
DeactivatedComponent::DeactivatedComponent (DspNetworkGraph& g, NodeBase* n) : NodeComponent (g, n)
{
    // JUCE passes the disabled state on to child components, so the header's buttons are disabled
    // with it.
    header.setEnabled (false);
    // Reverses the base class's setting. JUCE then skips painting what lies behind, so paint() has
    // to keep filling the whole area with a solid colour.
    setOpaque (true);
}

void DeactivatedComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (juce::Colour (0xff888888));
    g.drawRect (getLocalBounds(), 1);
}
} // namespace nodalis
