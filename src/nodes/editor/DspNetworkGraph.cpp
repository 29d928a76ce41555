/*
 * Shows a whole network as one canvas: the root node's component holds the others, and the cables
 * are painted over them. Changes to the network's tree arrive through listeners, which repaint,
 * resize or rebuild the components depending on what changed. paintOverChildren() keeps no list of
 * cables; at each paint it matches the connections in the tree with the components showing. Key
 * presses are passed to the actions, and a node drag goes through startNodeDrag(),
 * updateDragging() and finishDrag(), with the canvas owning the dragged component in between.
 */
#include "nodes/editor/DspNetworkGraph.h"

#include "base/async/SafeLambda.h"
#include "base/valuetree/Walks.h"
#include "core/controller/MainController.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ModulationCableRoute.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/MultiOutputDragSource.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace nodalis
{
namespace
{
constexpr juce::uint32 canvasColour = 0xff1d1d1d, plugGrey = 0xffaaaaaa;

bool isMouseOverOrDragging (juce::Component& c) { return c.isMouseOverOrDragging (true); }

// The hole of a plug turns red while the mouse is over the component it belongs to or one inside
// it.
juce::Colour holeColourOf (juce::Component& c) { return isMouseOverOrDragging (c) ? juce::Colours::red : juce::Colour (plugGrey); }

/** The first knob of the parameter with that id in the node with that id whose parameter and node still exist. */
ParameterSlider* findKnob (const juce::Array<ParameterSlider*>& knobs, const juce::String& nodeId, const juce::String& parameterId)
{
    for (auto* knob : knobs)
        if (knob->getParameter() != nullptr && knob->getNode() != nullptr && knob->getNode()->getId() == nodeId
            && knob->getParameter()->getId() == parameterId)
            return knob;

    return nullptr;
}

/** The node that really makes a value: a control node that passes values on stands for the source that drives it. */
NodeBase* findProducer (NodeBase* node, int depth = 0)
{
    auto* cable = dynamic_cast<InterpretedCableNode*> (node);

    // A node that is no cable is its own producer. The depth limit ends the search when cables
    // lead in a circle.
    if (cable == nullptr || depth > 32)
        return node;

    for (auto* parameter : cable->getParameters())
    {
        const auto connection = parameter->findConnectionSource();

        // Unconnected parameters are skipped, so the first connected one decides.
        if (! connection.isValid())
            continue;

        // The connection lies somewhere inside its source node's tree, so the walk goes up to the
        // nearest "Node" and looks that one up by id.
        for (auto tree = connection; tree.isValid(); tree = tree.getParent())
            if (tree.hasType ("Node"))
                if (auto* network = node->getRootNetwork())
                    return findProducer (network->getNodeWithId (tree["ID"].toString()), depth + 1);
    }

    // A cable node that nothing drives has no producer, and the caller then draws no label.
    return nullptr;
}
} // namespace

//==============================================================================
DspNetworkGraph::PeriodicRepainter::PeriodicRepainter (DspNetworkGraph& g, vexa::PooledUIUpdater* updater)
    : SimpleTimer (updater), graph (g)
{
}

void DspNetworkGraph::DragOverlay::setEnabled (bool shouldBeEnabled)
{
    // The timer starts on a real change, so repeated calls with the same state do not restart it.
    // A change in the middle of a fade turns it round from the present alpha.
    if (shouldBeEnabled != enabled)
    {
        enabled = shouldBeEnabled;
        startTimer (30);
    }

    graph.repaint();
}

void DspNetworkGraph::DragOverlay::timerCallback()
{
    // Ten steps of 0.1 at 30 milliseconds each make a fade of about 0.3 seconds. The timer stops
    // at either end, and the limit below removes any overshoot.
    alpha += enabled ? 0.1f : -0.1f;

    if (alpha >= 1.0f || alpha <= 0.0f)
        stopTimer();

    alpha = juce::jlimit (0.0f, 1.0f, alpha);
    graph.repaint();
}

//==============================================================================
DspNetworkGraph::DspNetworkGraph (DspNetwork* n) : networkTree (n->getValueTree()), network (n)
{
    // Help boxes resolve their links through the product's documentation, if the controller has it.
    auto* controller = findController (n);
    layout =
        std::make_unique<NodeLayout> (controller != nullptr ? controller->getServices().find<vexa::ProjectDocDatabaseHolder>() : nullptr);

    // Paired with the removal in the destructor.
    network->addSelectionListener (this);

    // The layout has to exist by now, as resizeNodes() asks it for the bounds of the root.
    createRootComponent();
    resizeNodes();

    setWantsKeyboardFocus (true);

    // Bypassing changes how nodes and cables are coloured but not their size, so a repaint is
    // enough.
    bypassListener.setCallback (networkTree, { "Bypassed" }, vexa::valuetree::AsyncMode::Asynchronous,
                                [this] (const juce::ValueTree&, const juce::Identifier&) { repaint(); });

    // Nodes come and go anywhere in the tree: in the "Nodes" of any container.
    nodeListener.setTypeToWatch ("Nodes");
    // Called during the change itself, it just triggers an update for later; several nodes added
    // or removed in one go are then handled together, once the tree has settled.
    nodeListener.setCallback (networkTree, vexa::valuetree::AsyncMode::Synchronous,
                              [this] (const juce::ValueTree& child, bool)
                              {
                                  if (child.hasType ("Node"))
                                      triggerAsyncUpdate();
                              });

    parameterListListener.setTypeToWatch ("Parameters");
    // A change in the number of parameters changes the knobs, so the components are built anew.
    parameterListListener.setCallback (networkTree, vexa::valuetree::AsyncMode::Asynchronous,
                                       [this] (const juce::ValueTree& child, bool)
                                       {
                                           if (child.hasType ("Parameter"))
                                               rebuildNodes();
                                       });

    displayListener.setCallback (networkTree, { "Folded", "ShowParameters", "ShowClones", "DisplayedClones" },
                                 vexa::valuetree::AsyncMode::Asynchronous,
                                 [this] (const juce::ValueTree&, const juce::Identifier& id)
                                 {
                                     // The clone settings decide which nodes have a component and
                                     // need a rebuild; folding and the parameter row change sizes
                                     // alone.
                                     if (id == juce::Identifier ("ShowClones") || id == juce::Identifier ("DisplayedClones"))
                                         rebuildNodes();
                                     else
                                         resizeNodes();
                                 });

    // The editor's error listener: a new or cleared error changes the size of its node.
    network->getErrorList().getBroadcaster().addListener (
        *this, [] (DspNetworkGraph& g, auto, auto) { g.resizeNodes(); }, false);

    // Holds because paint() fills the whole area with a solid colour; without that fill, old
    // pixels would remain.
    setOpaque (true);
}

DspNetworkGraph::~DspNetworkGraph()
{
    // The network may be gone before its editor, in which case there is nothing to leave.
    if (network != nullptr)
        network->removeSelectionListener (this);

    // The repainter and the node components hold a reference to this graph, so they go while its
    // members are still there. The weak references are cleared last.
    periodicRepainter.reset();
    rootComponent.reset();
    draggedComponent.reset();
    masterReference.clear();
}

void DspNetworkGraph::createRootComponent()
{
    auto* root = network->getRootNode();

    // Without a root node no component is made; resized() and updateDragging() test for that.
    if (root == nullptr)
        return;

    rootComponent = NodeComponentTable::createComponent (*this, *root);
    addAndMakeVisible (*rootComponent);
}

// Deletes every node component below the root and makes new ones, so pointers to them are dead
// afterwards. It must not run from inside a callback of one of these components; finishDrag()
// shows how the dragged one is kept alive.
void DspNetworkGraph::rebuildNodes()
{
    rootComponent.reset();
    createRootComponent();
    resizeNodes();
}

void DspNetworkGraph::resizeNodes()
{
    // Drops the stored sizes of the extra components of wrapper nodes before the layout is asked
    // again; otherwise a node could keep the size it had before the change.
    vexa::callRecursive (*this,
                         [this] (juce::Component& c)
                         {
                             if (auto* nc = dynamic_cast<NodeComponent*> (&c))
                                 if (auto* n = nc->getNode(); n != nullptr && dynamic_cast<WrapperNode*> (n) != nullptr)
                                     layout->invalidateExtraComponentBounds (*n);

                             return false;
                         });

    if (auto* root = network->getRootNode())
    {
        // The root starts at 10, 10, and 20 is added to both sizes, which leaves a margin of 10 on
        // each side.
        const auto b = layout->getBoundsAt (*root, { 10, 10 });
        setSize (b.getWidth() + 20, b.getHeight() + 20);
    }

    // setSize() calls resized() when the size really changes. Folding one node may leave the
    // canvas as large as it was, and the nodes inside still have to move.
    resized();
}

void DspNetworkGraph::resized()
{
    if (rootComponent == nullptr)
        return;

    rootComponent->setBounds (10, 10, std::max (0, getWidth() - 20), std::max (0, getHeight() - 20));
    rootComponent->setBounds (10, 10, rootComponent->getWidth(), rootComponent->getHeight());
    // Called directly for the same reason: unchanged bounds would not make the root place its
    // children again.
    rootComponent->resized();
}

void DspNetworkGraph::paint (juce::Graphics& g) { g.fillAll (juce::Colour (canvasColour)); }

//==============================================================================
juce::Rectangle<int> DspNetworkGraph::getCableDotArea (juce::Component* c, bool fromTop)
{
    // The result is in canvas coordinates, so a component outside any canvas, or null, gives an
    // empty area.
    auto* canvas = c != nullptr ? c->findParentComponentOfClass<DspNetworkGraph>() : nullptr;

    if (canvas == nullptr)
        return {};

    const auto offX = (double) c->getProperties().getWithDefault ("circleOffsetX", 0.0);
    const auto offY = (double) c->getProperties().getWithDefault ("circleOffsetY", 0.0);

    const auto x = juce::roundToInt ((double) c->getWidth() * 0.5 - 3.0 + offX);
    // The dot is 6 by 6 and centred across the component. From the top it lies at a fixed y of 66,
    // otherwise just under the bottom edge; a component 100 wide gets x 47. The two properties let
    // a component shift its own dot.
    const auto y = juce::roundToInt ((fromTop ? 66.0 : (double) c->getHeight()) + offY);

    return canvas->getLocalArea (c, juce::Rectangle<int> (x, y, 6, 6));
}

juce::Colour DspNetworkGraph::getParentNodeColour (juce::Component* c, juce::Colour defaultColour)
{
    if (auto* nc = c != nullptr ? vexa::findEnclosing<NodeComponent> (c) : nullptr)
    {
        const auto colour = nc->getHeader().getColour();

        // A grey has no saturation and counts as no colour, so the cable takes the default and
        // stays easy to tell apart.
        if (colour.getSaturation() != 0.0f)
            return colour;
    }

    return defaultColour;
}

void DspNetworkGraph::drawSampleCountLabel (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float alpha, NodeBase* a,
                                            NodeBase* b)
{
    if (a == nullptr || b == nullptr)
        return;

    // When both ends are the same node, its own block size is shown.
    NodeBase* node = a;

    if (a != b)
    {
        auto ta = a->getValueTree(), tb = b->getValueTree();
        juce::ValueTree common;

        // Climbs from the first node until a tree also contains the second. For two nodes in one
        // container that is its "Nodes" list, whose parent is the container, and the label then
        // shows the block size of that container.
        for (auto t = ta; t.isValid() && ! common.isValid(); t = t.getParent())
            if (t == tb || tb.isAChildOf (t))
                common = t;

        node = common.isValid() ? network->getNodeForValueTree (common.getParent()) : nullptr;
    }

    if (node == nullptr)
        return;

    const auto n = node->getLastBlockSize();
    const auto text = n == 1 ? juce::String ("1 sample") : juce::String (n) + " samples";
    const auto font = vexa::fonts::bold (14.0f);
    // The corners have half the height as their radius, which gives the label round ends.
    const auto box = juce::Rectangle<float> ((float) font.getStringWidth (text) + 15.0f, 24.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (alpha));
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (colour.withAlpha (alpha));
    g.drawRoundedRectangle (box, 12.0f, 1.0f);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}

// Draws in passes: the dimming, the cable being dragged, then macros, multiple outputs,
// modulation, bypass and sends. The knobs are collected once and used by most of these passes. As
// the search takes components that are showing, a connection with a hidden end has no cable. The
// order matters for highlighting, because a pass can add sources to the hovered lists that a later
// pass reads.
void DspNetworkGraph::paintOverChildren (juce::Graphics& g)
{
    using Laf = vexa::GlobalVexaLookAndFeel;

    // A network that runs its compiled node shows no cables at all.
    if (network->isFrozen())
        return;

    const auto highlightAlpha = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ? 0.5f : 0.4f;
    // Hidden cables are still drawn, but very faintly, and those under the mouse are raised to the
    // highlight alpha.
    const auto cableAlpha = showCables ? 1.0f : 0.1f;

    juce::Array<ParameterSlider*> knobs;
    vexa::collectShowingComponents (knobs, *this);

    if (dragOverlay.getAlpha() != 0.0f)
    {
        // The knobs are cut out of the dimming, so possible targets stay bright. The saved state
        // puts the clip back afterwards; without it the cables would be cut off at the knobs as
        // well.
        juce::Graphics::ScopedSaveState saved (g);

        for (auto* knob : knobs)
        {
            const auto r = getLocalArea (knob, knob->getLocalBounds());
            g.excludeClipRegion ({ r.getX() + 1, r.getY() + 1, std::max (0, r.getWidth() - 2), std::max (0, r.getHeight() - 2) });
        }

        // The power makes the fade start gently: halfway, 0.5 becomes about 0.35, and with a
        // highlight alpha of 0.4 the cover has about 0.14.
        g.setColour (juce::Colour (canvasColour).withAlpha (std::pow (dragOverlay.getAlpha(), 1.5f) * highlightAlpha));
        g.fillAll();
    }

    if (auto* source = getDragSource())
    {
        const auto mouse = getMouseXYRelative().toFloat();
        const auto start = getCableDotArea (source, false).toFloat();
        // The loose end follows the mouse until the cable is dropped on a target.
        Laf::drawPlugCable (g, start, start.withPosition (mouse), juce::Colours::white, 0.6f, juce::Colour (plugGrey), false);
    }

    juce::Array<ModulationSourceBaseComponent*> modSources;
    juce::Array<MultiOutputDragSource*> multiOutputs;
    vexa::collectShowingComponents (modSources, *this);
    vexa::collectShowingComponents (multiOutputs, *this);

    juce::Array<MacroParameterSlider*> hoveredMacros;
    juce::Array<ModulationSourceBaseComponent*> hoveredSources;
    juce::Array<MultiOutputDragSource*> hoveredOutputs;

    // Hovering matters while the cables are hidden. A macro knob is found from any component
    // inside it; a modulation source or an output has to be the component under the mouse itself.
    if (! showCables)
        if (auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            under != nullptr && isParentOf (under))
        {
            if (auto* macro = vexa::findEnclosing<MacroParameterSlider> (under))
                hoveredMacros.add (macro);

            if (auto* s = dynamic_cast<ModulationSourceBaseComponent*> (under))
                hoveredSources.add (s);

            if (auto* o = dynamic_cast<MultiOutputDragSource*> (under))
                hoveredOutputs.add (o);
        }

    const auto alphaFor = [&] (bool highlighted) { return highlighted ? highlightAlpha : cableAlpha; };

    // Carries a highlight on through nodes that pass a value along: the sources showing in the
    // target's node join the hovered lists, so the cables that leave it light up too. Targets of
    // other kinds end the chain.
    const auto propagate = [&] (ParameterSlider& target)
    {
        if (dynamic_cast<InterpretedCableNode*> (target.getNode()) == nullptr)
            return;

        if (auto* nc = vexa::findEnclosing<NodeComponent> (&target))
        {
            vexa::collectShowingComponents (hoveredSources, *nc);
            vexa::collectShowingComponents (hoveredOutputs, *nc);
        }
    };

    const auto profiling = network->isCpuProfilingEnabled();

    // Knobs: probe marks and macro cables.
    for (auto* knob : knobs)
    {
        auto* parameter = knob->getParameter();

        if (parameter == nullptr)
            continue;

        if (probeMode || parameter->isMarked)
        {
            const auto r = getLocalArea (knob, knob->getLocalBounds()).toFloat().reduced (1.0f);

            if (probeMode)
            {
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                g.fillRoundedRectangle (r, 5.0f);
            }

            // The icon's strength adds up: 0.05 in probe mode, 0.3 for a marked parameter, 0.35
            // for both.
            const auto iconAlpha = (probeMode ? 0.05f : 0.0f) + (parameter->isMarked ? 0.3f : 0.0f);
            const auto s = std::min (r.getWidth(), 17.0f);
            const juce::Rectangle<float> area (r.getRight() - s + 2.0f, r.getY() + 2.0f, std::max (0.0f, s - 4.0f),
                                               std::max (0.0f, std::min (r.getHeight(), 17.0f) - 4.0f));
            g.setColour (juce::Colours::white.withAlpha (iconAlpha));
            vexa::fillPathWithin (g, DspNetworkPathFactory().createPath ("probe"), area);
        }

        auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (parameter);

        // Other parameters may carry a probe mark, but their cables are drawn from the source's
        // side in the passes below.
        if (macro == nullptr)
            continue;

        auto* macroKnob = vexa::findEnclosing<MacroParameterSlider> (knob);
        const auto highlighted = ! showCables && macroKnob != nullptr && hoveredMacros.contains (macroKnob);
        const auto connections = parameter->getTreeWithValue().getChildWithName ("Connections");

        // Every showing knob is compared with the connections, so a parameter that appears on more
        // than one knob gets a cable to each.
        for (auto* target : knobs)
        {
            auto* targetParameter = target->getParameter();
            auto* targetNode = target->getNode();

            if (targetParameter == nullptr || targetNode == nullptr || target == knob)
                continue;

            auto isTarget = false;

            for (const auto& c : connections)
                if (c["NodeId"].toString() == targetNode->getId() && c["ParameterId"].toString() == targetParameter->getId())
                    isTarget = true;

            if (! isTarget)
                continue;

            juce::Colour colour = juce::Colours::white;

            if (auto* nc = vexa::findEnclosing<NodeComponent> (target))
            {
                const auto c = nc->getHeader().getColour();
                // A transparent header colour would hide the cable, so white takes its place.
                colour = c.getAlpha() != 0 ? c : juce::Colours::white;
            }
            else
                colour = getParentNodeColour (knob, juce::Colour (0xffc65638));

            Laf::drawPlugCable (g, getCableDotArea (knob, true).toFloat(), getCableDotArea (target, true).toFloat(), colour,
                                alphaFor (highlighted), holeColourOf (*target), false);

            if (highlighted)
                propagate (*target);
        }
    }

    // Outputs of nodes that have several.
    for (int i = 0; i < multiOutputs.size(); ++i)
    {
        auto* source = multiOutputs[i];

        if (source->getOwnerNode() == nullptr)
            continue;

        const auto highlighted = ! showCables && hoveredOutputs.contains (source);
        const auto colour = MultiOutputDragSource::getFadeColour (source->getOutputIndex(), source->getNumOutputs());

        for (auto* knob : knobs)
        {
            if (knob->getParameter() == nullptr || knob->getNode() == nullptr || ! source->matchesParameter (*knob->getParameter()))
                continue;

            const auto mid =
                Laf::drawPlugCable (g, getCableDotArea (&source->asComponent(), false).toFloat(), getCableDotArea (knob, true).toFloat(),
                                    colour, alphaFor (highlighted), holeColourOf (*knob), profiling);

            // A middle point at the origin is taken as "no label".
            if (! mid.isOrigin())
                drawSampleCountLabel (g, mid, colour, alphaFor (highlighted), source->getOwnerNode(), knob->getNode());

            if (highlighted)
                propagate (*knob);
        }
    }

    // Modulation cables.
    for (int i = 0; i < modSources.size(); ++i)
    {
        auto* source = modSources[i];
        auto* sourceNode = source->getSourceNode();

        if (sourceNode == nullptr)
            continue;

        const auto highlighted = ! showCables && hoveredSources.contains (source);
        const auto colour = getParentNodeColour (source, juce::Colour (0xffbe952c));
        // A source without this child gives an invalid tree, which has no children, so the loop
        // does not run.
        const auto targets = sourceNode->getValueTree().getChildWithName ("ModulationTargets");

        for (const auto& connection : targets)
        {
            auto* targetKnob = findKnob (knobs, connection["NodeId"].toString(), connection["ParameterId"].toString());

            if (targetKnob == nullptr)
                continue;

            if (highlighted)
                propagate (*targetKnob);

            // A knob of a node below the source's is reached around what lies between rather than across it.
            const auto start = getCableDotArea (source, false).toFloat();
            // Shared by the main cable and the fainter ones to the clones. The hole follows the
            // main target in each case, so they all turn red together when the mouse is over that
            // knob.
            const auto drawTo = [&] (ParameterSlider& knob, juce::Colour cableColour, float alpha, bool midPoint) {
                return Laf::drawPlugCable (g, start, getCableDotArea (&knob, true).toFloat(), ModulationCableRoute::getCable (*this, *source, knob),
                                           cableColour, alpha, holeColourOf (*targetKnob), midPoint);
            };

            const auto mid = drawTo (*targetKnob, colour, alphaFor (highlighted), profiling);

            if (! mid.isOrigin())
                if (auto* a = findProducer (sourceNode), *b = findProducer (targetKnob->getNode()); a != nullptr && b != nullptr)
                    drawSampleCountLabel (g, mid, colour, alphaFor (highlighted), a, b);

            // The same parameter in every other clone, fainter, and grey beyond the clones that run.
            auto* targetNode = targetKnob->getNode();
            auto* clone = targetNode->findParentCloneNode();

            // The twins are drawn for a source outside the clones, which feeds them all; one
            // inside a clone keeps its single cable.
            if (clone == nullptr || sourceNode->isInsideClone())
                continue;

            // The positions that lead from the clone container to the parameter; the first says
            // which clone it is.
            const auto path = clone->getIndexPath (targetKnob->getParameterTree());

            if (path.empty())
                continue;

            const auto numActive = clone->getNumParameters() > 0 ? clone->getParameterAt (0)->getValue() : 0.0;
            // Leaves out the clone's own number, so the rest can be followed in every clone: a
            // path of 2, 0, 1 becomes 0, 1. The span borrows from path, which must outlive it, and
            // the test for an empty path above keeps the size from going below zero.
            const std::span<const int> below (path.data() + 1, path.size() - 1);
            const auto nodesTree = clone->getValueTree().getChildWithName ("Nodes");
            int index = 0;

            for (int c = 0; c < nodesTree.getNumChildren(); ++c)
            {
                const auto twin = CloneNode::getTreeAtPath (nodesTree.getChild (c), below);

                // The index counts twins that are showing. With two active clones, indices 0 and 1
                // get the source's colour, and from 2 on the cables are grey.
                for (auto* knob : knobs)
                    if (knob->getParameterTree() == twin)
                    {
                        drawTo (*knob, numActive > (double) index ? colour : juce::Colour (0xff808080), alphaFor (highlighted) * 0.1f, false);
                        ++index;
                    }
            }
        }
    }

    // Bypass cables.
    juce::Array<NodeComponent::Header*> headers;
    vexa::collectShowingComponents (headers, *this);

    for (auto* header : headers)
    {
        auto* owner = vexa::findEnclosing<NodeComponent> (header);
        auto* node = owner != nullptr ? owner->getNode() : nullptr;

        if (node == nullptr)
            continue;

        // Names what switches this node's bypass, either as node and parameter joined by a dot or
        // as node and output index in brackets. Empty means that nothing does.
        const auto sourceText = node->getDynamicBypassSource (false);

        if (sourceText.isEmpty())
            continue;

        // The dot area from the top lies at 66, meant for a knob; moved up by 60 it ends 6 pixels
        // below the top of the small power button.
        const auto end = getCableDotArea (&header->getPowerButton(), true).toFloat().translated (0.0f, -60.0f);
        const auto colour = node->isBypassed() ? juce::Colour (0xff808080) : juce::Colour (0xcc90ffb1);

        if (! sourceText.containsChar ('['))
        {
            // For a text like "gain1.Value" the node is "gain1" and the parameter "Value".
            const auto nodeId = sourceText.upToFirstOccurrenceOf (".", false, false);
            const auto parameterId = sourceText.fromFirstOccurrenceOf (".", false, false);

            if (auto* knob = findKnob (knobs, nodeId, parameterId))
                Laf::drawPlugCable (g, getCableDotArea (knob, true).toFloat(), end, getParentNodeColour (knob, colour), cableAlpha,
                                    holeColourOf (*knob), false);
        }
        else
        {
            const auto nodeId = sourceText.upToFirstOccurrenceOf ("[", false, false);
            // The number is read up to the first character that is no digit, so the closing
            // bracket does no harm: "xf2[1]" gives index 1.
            const auto index = sourceText.fromFirstOccurrenceOf ("[", false, false).getIntValue();

            for (auto* output : multiOutputs)
                if (auto* outputNode = output->getOwnerNode();
                    outputNode != nullptr && outputNode->getId() == nodeId && output->getOutputIndex() == index)
                    Laf::drawPlugCable (g, getCableDotArea (&output->asComponent(), false).toFloat(), end, colour, cableAlpha,
                                        holeColourOf (*header), false);
        }
    }

    // Send and receive cables, from each send to the receives that read it.
    juce::Array<cable::dynamic::editor*> cableEditors;
    vexa::collectShowingComponents (cableEditors, *this);

    // An editor outside a node, or one whose node is gone, has no cable.
    const auto hasNode = [] (juce::Component* c)
    {
        auto* nc = vexa::findEnclosing<NodeComponent> (c);
        return nc != nullptr && nc->getNode() != nullptr;
    };

    for (auto* send : cableEditors)
    {
        // Starting from the sends means each pair is looked at once.
        if (! send->isSendEditor() || ! hasNode (send))
            continue;

        const auto colour = getParentNodeColour (send, juce::Colours::white);

        for (auto* receive : cableEditors)
            if (! receive->isSendEditor() && hasNode (receive) && send->feeds (*receive))
                Laf::drawPlugCable (g, getCableDotArea (send, false).toFloat(), getCableDotArea (receive, false).toFloat(), colour,
                                    cableAlpha, holeColourOf (*receive), false);
    }
}

//==============================================================================
bool DspNetworkGraph::keyPressed (const juce::KeyPress& k)
{
    using A = Actions;
    using Keys = vexa::TopLevelWindowWithKeyMappings;

    // These keys are looked up by id in the window's key mappings rather than fixed here. The
    // tests run from top to bottom and the first match wins, so a mapped key that equals a fixed
    // one is decided by the order.
    const auto matches = [this, &k] (const char* id) { return Keys::matchesKeyPress (this, k, id); };
    const auto mods = k.getModifiers();
    // Delete and the arrow keys must come without modifiers, so that combinations with them remain
    // free for others.
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    const auto ctrl = mods.isCommandDown() || mods.isCtrlDown();
    const auto code = k.getKeyCode();
    const auto character = k.getTextCharacter();

    if (matches ("nd_deselect_all"))
    {
        network->getSelection().deselectAll();
        return true;
    }

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plain)
        return A::removeSelectedNodes (*this);

    if (ctrl && (code == 'Z' || code == 'z'))
        return A::undoLastAction (*this);

    // The lower-case code and '=' too, as the keyboard gives them: Ctrl with the plus key unshifted is '='.
    if (ctrl && (code == 'Y' || code == 'y'))
        return A::redoLastAction (*this);

    if (matches ("nd_duplicate"))
        return A::duplicateSelectedNodes (*this);

    if (matches ("nd_new_node"))
        return A::showNodeSearchPopup (*this);

    if (matches ("nd_fold"))
        return A::foldSelectedNodes (*this);

    if (matches ("nd_add_bookmark"))
    {
        A::storeBookmark (network.get());
        return true;
    }

    if (matches ("nd_zoom_fit"))
        return A::zoomFit (*this);

    if (matches ("nd_zoom_reset"))
        return A::foldUnselectedNodes (*this);

    if (matches ("nd_edit_property"))
        return A::editNodeProperties (*this);

    if (ctrl && (code == '+' || character == '+' || code == '='))
        return A::zoomInStep (*this);

    // The typed character is tested as well as the key code, as the two can differ between keys
    // that give a minus.
    if (ctrl && (code == '-' || character == '-'))
        return A::zoomOutStep (*this);

    if (matches ("nd_toggle_bypass"))
        return A::flipSelectionBypass (*this);

    if (matches ("nd_toggle_cables"))
        return A::flipCableDisplay (*this);

    if (ctrl && (code == 'C' || code == 'c'))
        return A::copySelectedNode (*this);

    // The key itself is handed on, since it tells the action which way to step.
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && plain)
        return A::stepSelection (*this, k);

    // An unused key goes on to the parent component.
    return false;
}

//==============================================================================
bool DspNetworkGraph::startNodeDrag (NodeComponent* c)
{
    // A node can be dragged if its parent can take nodes; otherwise nothing has changed and the
    // caller gets false.
    auto* target = c != nullptr ? dynamic_cast<NodeDropTarget*> (c->getParentComponent()) : nullptr;

    if (target == nullptr)
        return false;

    // Buffering lets the node move as a picture instead of being painted again at every step.
    if (c->getCachedComponentImage() == nullptr)
        c->setBufferedToImage (true);

    // Has to be worked out before the node is taken out, while it still has the parent its bounds
    // refer to.
    const auto bounds = getLocalArea (c->getParentComponent(), c->getBounds());

    // The container gives up the component here and draggedComponent owns it from the next
    // statement on. In the other order two owners would delete it.
    target->takeOutDraggedNode (c);

    draggedComponent.reset (c);
    addAndMakeVisible (c);
    c->setBounds (bounds);
    return true;
}

void DspNetworkGraph::updateDragging (juce::Point<int> position, bool copyNode)
{
    copyDraggedNode = copyNode;

    if (auto* rootTarget = dynamic_cast<NodeDropTarget*> (rootComponent.get()))
        rootTarget->showDropMarker ({});

    if (rootComponent == nullptr)
        return;

    // The dragged component is a child of the canvas and not of the root, so this search does not
    // find it under the mouse. The loop below then climbs from the innermost component to the
    // nearest drop target.
    auto* under = rootComponent->getComponentAt (rootComponent->getLocalPoint (this, position));
    NodeDropTarget* target = nullptr;

    for (auto* c = under; c != nullptr && c != this; c = c->getParentComponent())
        if ((target = dynamic_cast<NodeDropTarget*> (c)) != nullptr)
            break;

    // Outside every target the last one stays current, and a release there still drops into it.
    if (target == nullptr)
        return;

    // The target just left gets a position outside itself, which no longer points at a place for
    // the node.
    if (auto* current = currentDropTarget.get(); current != nullptr && current != target)
        current->showDropMarker ({ -1, -1 });

    currentDropTarget = target;

    if (auto* component = dynamic_cast<juce::Component*> (target))
        target->showDropMarker (component->getLocalPoint (this, position));
}

void DspNetworkGraph::finishDrag()
{
    // The drop comes first, while both the target and the dragged component exist. Without a
    // target nothing is moved, and the rebuild makes the components again from the network.
    if (auto* target = currentDropTarget.get())
        target->dropNode (draggedComponent.get(), copyDraggedNode);

    // Forgotten before the rebuild, which deletes the component behind it.
    currentDropTarget = nullptr;
    copyDraggedNode = false;

    // The drag's own header is in the component that goes here; the rebuild deletes nothing that is running.
    auto finished = std::move (draggedComponent);
    rebuildNodes();
    // Deletes the old component once the present mouse callback has returned. The shared pointer
    // is needed because the stored function must be copyable, which a unique pointer would
    // prevent.
    juce::MessageManager::callAsync ([component = std::shared_ptr<NodeComponent> (std::move (finished))] {});
}

void DspNetworkGraph::flipParameterProbing()
{
    probeMode = ! probeMode;
    repaint();
}

//==============================================================================
int NodeTreeOrder::getTreeIndex (const juce::ValueTree& tree)
{
    // Climbs to the top of the tree, so that two nodes of one network are counted from the same
    // start.
    auto root = tree;

    while (root.getParent().isValid())
        root = root.getParent();

    int index = 0;

    // Counts the trees visited up to and including the one sought, so the first has index 1.
    vexa::valuetree::iterateTrees (root,
                                   [&] (juce::ValueTree& t)
                                   {
                                       ++index;
                                       return t == tree;
                                   });
    return index;
}

int NodeTreeOrder::compareElements (const NodeBase::WeakPtr& a, const NodeBase::WeakPtr& b)
{
    // Nodes that are gone compare as equal, which leaves their order open.
    if (a.get() == nullptr || b.get() == nullptr || a == b)
        return 0;

    const auto ia = getTreeIndex (a->getValueTree()), ib = getTreeIndex (b->getValueTree());

    // The order is reversed: indices 5 and 9 compare as 1, so sorting puts the node that comes
    // later in the tree first.
    if (ia < ib)
        return 1;

    return ia > ib ? -1 : 0;
}
} // namespace nodalis
