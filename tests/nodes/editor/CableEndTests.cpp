#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ContainerComponent.h"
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

    /** The ink of the letters that the label under a knob shows, laid out as the label draws them, in the canvas. */
    juce::Rectangle<float> nameInkOf (ParameterSlider& k) const
    {
        for (auto* child : k.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible() && label->getText().isNotEmpty())
            {
                const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds()).toFloat();
                juce::GlyphArrangement glyphs;
                glyphs.addFittedText (label->getLookAndFeel().getLabelFont (*label), label->getText(), area.getX(), area.getY(),
                                      area.getWidth(), area.getHeight(), label->getJustificationType(), 1);
                juce::Path ink;
                glyphs.createPath (ink);
                return getGraph()->getLocalArea (label, ink.getBounds());
            }

        return {};
    }

    /** The multiply-add node's editor, whose ring is the node's modulation output. */
    control::pma_editor<control::multilogic::pma>& ring() const
    {
        juce::Array<control::pma_editor<control::multilogic::pma>*> editors;
        collectShowingComponents (editors, *getGraph());
        EXPECT_EQ (editors.size(), 1);
        return *editors.getFirst();
    }

    /** Adds the filter's second row of knobs to the multiply-add node's targets. */
    void driveTheSecondRow()
    {
        auto targets = node ("pma")->getValueTree().getChildWithName ("ModulationTargets");

        for (const auto* parameter : { "Smoothing", "Mode", "Enabled" })
            targets.appendChild (juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", parameter } }), nullptr);
    }

    /** Each knob that the multiply-add node drives. */
    static constexpr std::array<std::pair<const char*, const char*>, 7> targets { { { "svf", "Frequency" }, { "svf", "Q" }, { "svf", "Gain" },
                                                                                   { "svf", "Smoothing" }, { "svf", "Mode" }, { "svf", "Enabled" },
                                                                                   { "gain1", "Gain" } } };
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

        // On the bottom of the 48-pixel knob, with the plug drawn round it above the letters of its label.
        const auto dot = DspNetworkGraph::getCableDotArea (k, true);
        EXPECT_TRUE (areaOf (*k).contains (dot)) << target;
        EXPECT_FALSE (dot.intersects (areaOf (*under))) << target;
        EXPECT_LE (dot.getBottom(), areaOf (*k).getY() + 3 + 48) << target;
        EXPECT_GE (dot.getBottom(), areaOf (*k).getY() + 3 + 48 - 8) << target;
        EXPECT_LT (dot.toFloat().expanded (GlobalVexaLookAndFeel::plugOverhang).getBottom(), nameInkOf (*k).getY()) << target;
        EXPECT_EQ (dot.getCentreX(), areaOf (*k).getCentreX()) << target;
    }

    // A knob lower than its square keeps the end inside its own area, and above its name.
    auto* frequency = knob ("svf", "Frequency");
    frequency->setSize (100, 30);
    const auto dot = DspNetworkGraph::getCableDotArea (frequency, true);
    EXPECT_TRUE (areaOf (*frequency).contains (dot));
    EXPECT_LT (dot.toFloat().expanded (GlobalVexaLookAndFeel::plugOverhang).getBottom(), nameInkOf (*frequency).getY());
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
    driveTheSecondRow();
    showEditor();
    auto& graph = *getGraph();
    auto& editor = ring();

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

    for (const auto& [id, target] : targets)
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

/** The last leg of each cable runs under its knob to the plug, between the knob's ring and its name, and neither the leg
    nor the plug covers the top of a letter of that name.
*/
TEST_F (CableEnds, AMultiplyAddNodesCablesReachTheirKnobsAboveTheLettersOfTheirNames)
{
    driveTheSecondRow();
    showEditor();
    auto& graph = *getGraph();
    auto& editor = ring();

    for (const auto& [id, target] : targets)
    {
        auto* k = knob (id, target);
        ASSERT_NE (k, nullptr) << id << "." << target;
        const auto ink = nameInkOf (*k);
        ASSERT_FALSE (ink.isEmpty()) << target;

        const auto cable = ModulationCableRoute::getCable (graph, editor, *k);
        EXPECT_FALSE (crosses (cable, ink)) << "along the name of " << target << " at " << ink.toString();

        const auto plug = DspNetworkGraph::getCableDotArea (k, true).toFloat().expanded (GlobalVexaLookAndFeel::plugOverhang);
        EXPECT_FALSE (plug.intersects (ink)) << "the plug of " << target << " on its name";

        // Under the knob, not through its ring: below the middle of its square.
        const auto square = graph.getLocalArea (k, ParameterKnobLookAndFeel::getKnobArea (k->getWidth(), k->getHeight()).toFloat());
        EXPECT_GT (cable.getCurrentPosition().y, square.getCentreY()) << target;
    }

    const auto rows = areaOf (*knob ("svf", "Frequency")).getUnion (areaOf (*knob ("svf", "Enabled")));
    savePicture (paintToImage (graph, 4.0f).getClippedImage (rows.expanded (12) * 4), "MultiplyAddCablesIntoKnobs");
}

/** In a stereo network the two audio lines run from the bottom of the multiply-add node to the top of the filter. The
    cables turn to the side inside the node, under its ring and above its frame, and cross neither line.
*/
TEST_F (CableEnds, AMultiplyAddNodesCablesLeaveItsNodeAboveTheAudioLinesBelowIt)
{
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512);
    driveTheSecondRow();
    showEditor();
    auto& graph = *getGraph();
    auto& editor = ring();

    const auto pma = areaOf (*componentOf ("pma")).toFloat();
    const auto svf = areaOf (*componentOf ("svf")).toFloat();
    ASSERT_LT (pma.getBottom(), svf.getY());
    ASSERT_EQ (node ("net")->getNumChannelsToProcess(), 2);

    for (int channel = 0; channel < 2; ++channel)
    {
        // The line is stroked 4 pixels wide with round ends.
        const auto x = pma.getCentreX() + (float) getChannelOffset (channel, 2);
        const auto line = juce::Rectangle<float>::leftTopRightBottom (x - 2.0f, pma.getBottom() - 2.0f, x + 2.0f, svf.getY() + 2.0f);

        for (const auto& [id, target] : targets)
        {
            auto* k = knob (id, target);
            ASSERT_NE (k, nullptr) << id << "." << target;
            const auto cable = ModulationCableRoute::getCable (graph, editor, *k);
            EXPECT_FALSE (crosses (cable, line)) << "to " << target << " across the audio line of channel " << channel;

            // Nor across the ring's labels on its way out.
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE (crosses (cable, graph.getLocalArea (&editor, editor.getLabelArea (i)))) << target << " label " << i;
        }
    }

    savePicture (paintToImage (graph, 4.0f).getClippedImage (pma.withTop (pma.getBottom() - 80).withBottom (svf.getY() + 30).toNearestInt() * 4),
                 "MultiplyAddCablesLeavingTheNode");
}
} // namespace vexa::test
