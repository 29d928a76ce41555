#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A multiply-add node that drives a filter's Frequency and Q, in a node with two rows of knobs, and a crossfader. */
struct CableEnds : EditorFixture
{
    CableEnds()
    {
        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Frequency" } }),
                                         juce::ValueTree ("Connection", { { "NodeId", "svf" }, { "ParameterId", "Q" } }) }),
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
} // namespace vexa::test
