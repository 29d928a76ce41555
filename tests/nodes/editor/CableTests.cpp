#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ParameterPopup.h"
#include "support/Painting.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Cables : EditorFixture
{
    Cables()
    {
        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }),
                      -1, nullptr);
        build (makeNode ("container.chain", "net", { pma, makeNode ("core.gain", "gain1") }));
    }

    int modulationPixels()
    {
        const auto image = paintToImage (*getGraph());
        return countPixels (image, image.getBounds(), juce::Colour (0xffbe952c), 16);
    }
};
} // namespace

TEST_F (Cables, HiddenCablesAreDrawnFaintAndACableWithoutItsTargetGoes)
{
    auto& graph = openEditor();
    const auto shown = modulationPixels();
    EXPECT_GT (shown, 50);

    EXPECT_TRUE (DspNetworkGraph::Actions::flipCableDisplay (graph));
    EXPECT_FALSE (graph.showCables);
    EXPECT_LT (modulationPixels(), shown / 4);

    EXPECT_TRUE (DspNetworkGraph::Actions::flipCableDisplay (graph));
    EXPECT_EQ (modulationPixels(), shown);

    // Without its target the cable goes.
    node ("pma")->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);
    pumpPending();
    EXPECT_EQ (node ("pma")->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 0);
    EXPECT_LT (modulationPixels(), shown / 2);
}

TEST_F (Cables, TheParametersButtonShowsTheRootsKnobsOverTheCanvasWithoutATile)
{
    showEditor();
    EXPECT_TRUE (DspNetworkGraph::Actions::openParameterPopup (*getGraph()));

    auto* popup = dynamic_cast<ParameterPopup*> (getWindow().getCanvas().getPopupContent());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getName(), "net Parameters");
    EXPECT_EQ (popup->getWidth(), 256);
}
} // namespace vexa::test
