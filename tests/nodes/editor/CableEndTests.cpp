#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/ModulationCableRoute.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterKnobLookAndFeel.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A multiply-add node that drives a filter's Frequency, Q and Gain, in a node with two rows of knobs, and the gain of a
    node below a crossfader.
*/
struct CableEnds : EditorFixture
{
    CableEnds()
    {
        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Frequency" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Q" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Gain" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }),
                      -1, nullptr);

        auto fader = makeNode ("control.xfader", "fader");

        build (makeNode ("container.chain", "net", { pma, makeNode ("filters.svf", "svf"), fader, makeNode ("core.gain", "gain1") }));
        node ("fader")->getValueTree().getChildWithName ("Parameters").getChild (0).setProperty ("Value", 0.35, nullptr);
    }

    ParameterSlider* knob (const juce::String& nodeId, const juce::String& parameterId) const
    {
        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *getGraph());

        for (auto* k : knobs)
            if (k->getNode() == node (nodeId) && k->getParameter() != nullptr && k->getParameter()->getId() == parameterId)
                return k;

        return nullptr;
    }

    juce::Rectangle<int> areaOf (juce::Component& c) const { return getGraph()->getLocalArea (&c, c.getLocalBounds()); }
};

/** Whether a cable's curve, stroked 3 pixels wide, touches the area. */
bool crosses (const juce::Path& cable, juce::Rectangle<float> area)
{
    const auto touched = area.expanded (1.5f);

    for (juce::PathFlatteningIterator i (cable); i.next();)
        if (touched.intersects (juce::Line<float> (i.x1, i.y1, i.x2, i.y2)))
            return true;

    return false;
}
} // namespace

TEST_F (CableEnds, ACableEndsOnTheRimOfItsOwnKnobAndNotOnTheRowBelow)
{
    showEditor();
    savePicture (paintToImage (*host), "CableEnds");

    for (const auto& [target, below] : { std::pair { "Frequency", "Smoothing" }, std::pair { "Q", "Mode" } })
    {
        auto* k = knob ("svf", target);
        auto* under = knob ("svf", below);
        ASSERT_NE (k, nullptr) << target;
        ASSERT_NE (under, nullptr) << below;
        ASSERT_LT (areaOf (*k).getBottom(), areaOf (*under).getBottom()) << "two rows of knobs";

        // On the bottom of the 48-pixel knob, above its label.
        const auto dot = DspNetworkGraph::getCableDotArea (k, true);
        EXPECT_TRUE (areaOf (*k).contains (dot)) << target;
        EXPECT_FALSE (dot.intersects (areaOf (*under))) << target;
        EXPECT_EQ (dot.getBottom(), areaOf (*k).getY() + 3 + 48) << target;
        EXPECT_EQ (dot.getCentreX(), areaOf (*k).getCentreX()) << target;
    }

    // A knob lower than its square keeps the end inside its own area.
    auto* frequency = knob ("svf", "Frequency");
    frequency->setSize (100, 30);
    const auto dot = DspNetworkGraph::getCableDotArea (frequency, true);
    EXPECT_EQ (dot.getBottom(), areaOf (*frequency).getBottom());
    EXPECT_TRUE (areaOf (*frequency).contains (dot));
}

TEST_F (CableEnds, ACrossfadersInputLineStaysWhereItsValueIsAfterZoomingToFit)
{
    showEditor();

    const auto faderGraph = [this]() -> faders::dynamic::editor::FaderGraph*
    {
        juce::Array<faders::dynamic::editor*> editors;
        collectShowingComponents (editors, *getGraph());
        return editors.isEmpty() ? nullptr : &editors[0]->getGraph();
    };

    ASSERT_TRUE (pumpUntil ([&] { return faderGraph() != nullptr && std::abs (faderGraph()->getInputPosition() - 0.35) < 1.0e-6; }));

    ASSERT_TRUE (DspNetworkGraph::Actions::zoomFit (*getGraph()));
    ASSERT_TRUE (pumpUntil ([this] { return ! getWindow().getCanvas().isShowingContentImage(); }));
    pumpPending();
    savePicture (paintToImage (*host), "CableEndsFitted");

    ASSERT_NE (faderGraph(), nullptr);
    EXPECT_NEAR (faderGraph()->getInputPosition(), 0.35, 1.0e-6);
    EXPECT_NEAR (node ("fader")->getParameterAt (0)->getValue(), 0.35, 1.0e-6);
}

/** The ring's cables start on the drag icon in its middle, where the output is dragged from, and leave the node below its
    knobs. On their way to the filter below they cross no knob, knob's name or label of the ring, and nothing of the
    filter but the knob that each one ends on: not its title, its display, its other knobs or their names.
*/
TEST_F (CableEnds, AMultiplyAddNodesCablesGoRoundWhatLiesBetweenItsRingAndTheKnobsTheyDrive)
{
    // Into the second row of the filter's knobs as well.
    auto targets = node ("pma")->getValueTree().getChildWithName ("ModulationTargets");

    for (const auto* parameter : { "Smoothing", "Mode", "Enabled" })
        targets.appendChild (juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", parameter } }), nullptr);

    showEditor();
    auto& graph = *getGraph();

    juce::Array<control::pma_editor<control::multilogic::pma>*> editors;
    collectShowingComponents (editors, graph);
    ASSERT_EQ (editors.size(), 1);
    auto& editor = *editors[0];

    const auto start = DspNetworkGraph::getCableDotArea (&editor, false).toFloat();
    const auto output = graph.getLocalArea (&editor, editor.getOutputArea());
    EXPECT_TRUE (output.contains (start.getCentre())) << start.toString() << " on " << output.toString();

    // Each obstacle with the knob it belongs to, if any.
    std::vector<std::pair<juce::Rectangle<float>, ParameterSlider*>> obstacles;

    const auto addKnob = [&] (ParameterSlider& k) {
        obstacles.emplace_back (graph.getLocalArea (&k, ParameterKnobLookAndFeel::getKnobArea (k.getWidth(), k.getHeight()).toFloat()), &k);

        for (auto* child : k.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible() && label->getText().isNotEmpty())
            {
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                const auto text = label->getLocalBounds().toFloat().withSizeKeepingCentre (font.getStringWidthFloat (label->getText()),
                                                                                           font.getHeight());
                obstacles.emplace_back (graph.getLocalArea (label, text), &k);
            }
    };

    for (const auto* parameter : { "Value", "Multiply", "Add" })
    {
        auto* k = knob ("pma", parameter);
        ASSERT_NE (k, nullptr) << parameter;
        addKnob (*k);
    }

    ASSERT_EQ (obstacles.size(), 6u) << "three knobs, each with its name";

    for (int i = 0; i < 3; ++i)
        obstacles.emplace_back (graph.getLocalArea (&editor, editor.getLabelArea (i)), nullptr);

    // The title, the display and the knobs of every node below.
    for (const auto* id : { "svf", "fader", "gain1" })
    {
        auto* below = componentOf (id);
        ASSERT_NE (below, nullptr) << id;
        obstacles.emplace_back (areaOf (below->getHeader()).toFloat(), nullptr);

        if (auto* withKnobs = dynamic_cast<DefaultParameterNodeComponent*> (below); withKnobs != nullptr && withKnobs->getExtraComponent() != nullptr)
            obstacles.emplace_back (areaOf (*withKnobs->getExtraComponent()).toFloat(), nullptr);

        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *below);

        for (auto* k : knobs)
            addKnob (*k);
    }

    ASSERT_NE (dynamic_cast<DefaultParameterNodeComponent&> (*componentOf ("svf")).getExtraComponent(), nullptr) << "the filter's display";

    for (const auto& [id, target] : { std::pair { "svf", "Frequency" }, { "svf", "Q" }, { "svf", "Gain" }, { "svf", "Smoothing" }, { "svf", "Mode" },
                                    { "svf", "Enabled" }, { "gain1", "Gain" } })
    {
        auto* k = knob (id, target);
        ASSERT_NE (k, nullptr) << id << "." << target;
        const auto cable = ModulationCableRoute::getCable (graph, editor, *k);
        const auto end = DspNetworkGraph::getCableDotArea (k, true).toFloat().getCentre();
        EXPECT_LT (cable.getCurrentPosition().getDistanceFrom (end), 0.5f) << "ends on the plug of " << target;

        for (const auto& [area, owner] : obstacles)
        {
            if (owner == k)
                continue;

            EXPECT_FALSE (crosses (cable, area)) << "to " << target << " across " << area.toString();
        }
    }

    // A knob of the source's own node has no route and takes the plain cable.
    auto* own = knob ("pma", "Value");
    EXPECT_FALSE (ModulationCableRoute::find (graph, editor, *own).has_value());
    EXPECT_EQ (ModulationCableRoute::getCable (graph, editor, *own).toString(),
               GlobalVexaLookAndFeel::createPlugCablePath (start, DspNetworkGraph::getCableDotArea (own, true).toFloat()).toString());

    const auto shown = areaOf (*componentOf ("pma")).getUnion (areaOf (*componentOf ("svf"))).getUnion (areaOf (*componentOf ("gain1")));
    savePicture (paintToImage (graph).getClippedImage (shown.expanded (20).getIntersection (graph.getLocalBounds())), "MultiplyAddCables");
}
} // namespace vexa::test
