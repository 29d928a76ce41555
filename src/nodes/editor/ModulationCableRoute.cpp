#include "nodes/editor/ModulationCableRoute.h"

#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterKnobLookAndFeel.h"
#include "nodes/editor/ParameterSlider.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
namespace
{
juce::Rectangle<float> areaOf (DspNetworkGraph& graph, juce::Component& c, juce::Rectangle<int> local)
{
    return graph.getLocalArea (&c, local).toFloat();
}

juce::Rectangle<float> areaOf (DspNetworkGraph& graph, juce::Component& c) { return areaOf (graph, c, c.getLocalBounds()); }

juce::Rectangle<float> knobSquareOf (DspNetworkGraph& graph, ParameterSlider& knob)
{
    return areaOf (graph, knob, ParameterKnobLookAndFeel::getKnobArea (knob.getWidth(), knob.getHeight()));
}

/** The lowest edge of what the node shows above a knob's square: its header and display, and the knobs of the rows
    above with their names.
*/
float findBottomAbove (DspNetworkGraph& graph, NodeComponent& node, ParameterSlider& target, float knobTop)
{
    auto bottom = areaOf (graph, node).getY();
    const auto take = [&] (juce::Rectangle<float> area) {
        if (area.getBottom() <= knobTop)
            bottom = std::max (bottom, area.getBottom());
    };

    juce::Array<ParameterSlider*> knobs;
    vexa::collectShowingComponents (knobs, node);

    for (auto* knob : knobs)
    {
        if (knob == &target)
            continue;

        take (knobSquareOf (graph, *knob));

        for (auto* part : knob->getChildren())
            if (part->isVisible())
                take (areaOf (graph, *part));
    }

    for (auto* child : node.getChildren())
        if (child->isVisible() && dynamic_cast<ParameterSlider*> (child) == nullptr && ! child->isParentOf (&target))
            take (areaOf (graph, *child));

    return bottom;
}
/** The height at which the cable turns to the side inside its source's node, below all that the node shows and above its
    frame: the audio lines between this node and the next begin at the frame, and a turn below it would cross them. None
    where the node leaves no room there, or another node lies on the way to the side.
*/
std::optional<float> findLeavingY (DspNetworkGraph& graph, NodeComponent& from, NodeComponent& to, juce::Point<float> start, float sideX)
{
    const auto area = areaOf (graph, from);
    auto contentBottom = start.y;

    for (auto* child : from.getChildren())
        if (child->isVisible())
            contentBottom = std::max (contentBottom, areaOf (graph, *child).getBottom());

    // The node draws its inner frame three pixels above its bottom.
    const auto frameY = area.getBottom() - 3.0f;
    constexpr auto width = vexa::GlobalVexaLookAndFeel::plugCableWidth;

    if (frameY - contentBottom < width + 2.0f)
        return std::nullopt;

    const auto y = (contentBottom + frameY) * 0.5f;
    const auto way = juce::Rectangle<float>::leftTopRightBottom (std::min (sideX, start.x), y - width, std::max (sideX, start.x), y + width);

    juce::Array<NodeComponent*> nodes;
    vexa::collectShowingComponents (nodes, graph);

    for (auto* n : nodes)
        if (n != &from && n != &to && ! n->isParentOf (&from) && ! from.isParentOf (n) && areaOf (graph, *n).intersects (way))
            return std::nullopt;

    return y;
}
} // namespace

std::optional<juce::Path> ModulationCableRoute::find (DspNetworkGraph& graph, juce::Component& source, ParameterSlider& target)
{
    auto* from = vexa::findEnclosing<NodeComponent> (&source);
    auto* to = vexa::findEnclosing<NodeComponent> (&target);

    if (from == nullptr || to == nullptr || from == to || from->isParentOf (to) || to->isParentOf (from) || ! graph.isParentOf (from)
        || ! graph.isParentOf (to))
        return std::nullopt;

    const auto fromArea = areaOf (graph, *from);
    const auto toArea = areaOf (graph, *to);

    if (fromArea.getBottom() >= toArea.getY())
        return std::nullopt;

    const auto start = DspNetworkGraph::getCableDotArea (&source, false).toFloat().getCentre();
    const auto end = DspNetworkGraph::getCableDotArea (&target, true).toFloat().getCentre();
    const auto knob = knobSquareOf (graph, target);
    const auto slider = areaOf (graph, target);

    // Across the knob's node just above the knob's row, then down between the knob and its neighbour on the nearer side.
    const auto laneY = (findBottomAbove (graph, *to, target, knob.getY()) + knob.getY()) * 0.5f;
    const auto fromLeft = end.x <= toArea.getCentreX();
    const auto gapX = fromLeft ? std::min (slider.getX(), knob.getX() - sideClearance)
                               : std::max (slider.getRight(), knob.getRight() + sideClearance);

    // Beside every node on the way down, and out of the source's node halfway to the first of them.
    auto sideX = fromLeft ? toArea.getX() - sideClearance : toArea.getRight() + sideClearance;
    auto nextTop = toArea.getY();

    juce::Array<NodeComponent*> nodes;
    vexa::collectShowingComponents (nodes, graph);

    for (auto* n : nodes)
    {
        if (n == from || n == to || n->isParentOf (from) || n->isParentOf (to) || from->isParentOf (n) || to->isParentOf (n))
            continue;

        const auto area = areaOf (graph, *n);

        if (area.getBottom() <= fromArea.getBottom() || area.getY() >= laneY)
            continue;

        sideX = fromLeft ? std::min (sideX, area.getX() - sideClearance) : std::max (sideX, area.getRight() + sideClearance);

        if (area.getY() >= fromArea.getBottom())
            nextTop = std::min (nextTop, area.getY());
    }

    const auto leaveY = findLeavingY (graph, *from, *to, start, sideX)
                            .value_or (fromArea.getBottom() + (nextTop - fromArea.getBottom()) * 0.5f);

    // Under the knob along the gap between its ring and the letters of its name, and up into the plug.
    const auto nameY = graph.getLocalPoint (&target, juce::Point<float> (0.0f, ParameterKnobLookAndFeel::getNameTop (target))).y;
    const auto underY = std::max (end.y, nameY - vexa::GlobalVexaLookAndFeel::plugCableWidth * 0.5f - 0.5f);

    juce::Path route;
    route.startNewSubPath (start);
    route.lineTo (start.x, leaveY);
    route.lineTo (sideX, leaveY);
    route.lineTo (sideX, laneY);
    route.lineTo (gapX, laneY);
    route.lineTo (gapX, underY);
    route.lineTo (end.x, underY);
    route.lineTo (end);
    return route.createPathWithRoundedCorners (bendRadius);
}

juce::Path ModulationCableRoute::getCable (DspNetworkGraph& graph, juce::Component& source, ParameterSlider& target)
{
    if (auto route = find (graph, source, target))
        return std::move (*route);

    return vexa::GlobalVexaLookAndFeel::createPlugCablePath (DspNetworkGraph::getCableDotArea (&source, false).toFloat(),
                                                             DspNetworkGraph::getCableDotArea (&target, true).toFloat());
}
} // namespace nodalis
