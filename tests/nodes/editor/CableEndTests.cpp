#include "nodes/editor/EditorFixture.h"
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
/** A multiply-add node that drives a filter's Frequency, Q and Gain, in a node with two rows of knobs, and a crossfader. */
struct CableEnds : EditorFixture
{
    CableEnds()
    {
        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Frequency" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Q" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Gain" } }) }),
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
    knobs, towards targets on either side, without crossing a knob, a knob's name or a label of the ring.
*/
TEST_F (CableEnds, AMultiplyAddNodesCablesLeaveItsRingsIconAndMissItsOwnKnobsAndLabels)
{
    showEditor();
    auto& graph = *getGraph();

    juce::Array<control::pma_editor<control::multilogic::pma>*> editors;
    collectShowingComponents (editors, graph);
    ASSERT_EQ (editors.size(), 1);
    auto& editor = *editors[0];

    const auto start = DspNetworkGraph::getCableDotArea (&editor, false).toFloat();
    const auto output = graph.getLocalArea (&editor, editor.getOutputArea());
    EXPECT_TRUE (output.contains (start.getCentre())) << start.toString() << " on " << output.toString();

    juce::Array<juce::Rectangle<float>> obstacles;

    for (const auto* parameter : { "Value", "Multiply", "Add" })
    {
        auto* k = knob ("pma", parameter);
        ASSERT_NE (k, nullptr) << parameter;
        obstacles.add (graph.getLocalArea (k, ParameterKnobLookAndFeel::getKnobArea (k->getWidth(), k->getHeight()).toFloat()));

        for (auto* child : k->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
            {
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                const auto text = label->getLocalBounds().toFloat().withSizeKeepingCentre (font.getStringWidthFloat (label->getText()),
                                                                                           font.getHeight());
                obstacles.add (graph.getLocalArea (label, text));
            }
    }

    ASSERT_EQ (obstacles.size(), 6) << "three knobs, each with its name";

    for (int i = 0; i < 3; ++i)
        obstacles.add (graph.getLocalArea (&editor, editor.getLabelArea (i)));

    for (const auto* target : { "Frequency", "Q", "Gain" })
    {
        auto* k = knob ("svf", target);
        ASSERT_NE (k, nullptr) << target;
        const auto cable = GlobalVexaLookAndFeel::createPlugCablePath (start, DspNetworkGraph::getCableDotArea (k, true).toFloat());

        for (const auto& area : obstacles)
            EXPECT_FALSE (crosses (cable, area)) << "to " << target << " across " << area.toString();
    }

    const auto node = areaOf (*componentOf ("pma"));
    const auto svf = areaOf (*componentOf ("svf"));
    savePicture (paintToImage (graph).getClippedImage (node.getUnion (svf).expanded (20).getIntersection (graph.getLocalBounds())),
                 "MultiplyAddCables");
}
} // namespace vexa::test
