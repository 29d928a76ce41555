/*
 * Checks how the cables between nodes are painted, hidden and highlighted, and two pieces of the
 * canvas around them. A fixture builds a small network as a value tree, the editor is opened on
 * it, and the graph is painted into an image whose pixels of the cable's colour are counted. The
 * tests compare such counts before and after an action, so they depend on ratios and differences
 * more than on exact drawing. Changes to the tree or the mouse reach the picture after pending
 * messages have run, hence the pumping before a new count.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/ParameterPopup.h"
#include "nodes/editor/connections/DynamicListEditor.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "ui/widgets/ComponentTree.h"
#include "support/Painting.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Cables : EditorFixture
{
    // The connection sits in the tree before the network is built, so the cable from "pma" to the
    // knob "Gain" is there when the editor opens and no drag is needed.
    Cables()
    {
        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }),
                      -1, nullptr);
        build (makeNode ("container.chain", "net", { pma, makeNode ("core.gain", "gain1") }));
    }

    // Paints the graph anew on each call, so two results can be compared across a change. The
    // whole image is searched, which means that other things painted in a similar colour count
    // too.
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
    // This count is the yardstick for the later ones. It must be well above zero, or the bounds of
    // a quarter and a half below would say nothing; with 51 pixels the quarter is 12 by integer
    // division.
    const auto shown = modulationPixels();
    EXPECT_GT (shown, 50);

    EXPECT_TRUE (DspNetworkGraph::Actions::flipCableDisplay (graph));
    EXPECT_FALSE (graph.showCables);
    EXPECT_LT (modulationPixels(), shown / 4);

    EXPECT_TRUE (DspNetworkGraph::Actions::flipCableDisplay (graph));
    // Exact equality holds because the second flip restores the state and nothing else has changed
    // between the two paintings.
    EXPECT_EQ (modulationPixels(), shown);

    // Without its target the cable goes.
    node ("pma")->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);
    pumpPending();
    EXPECT_EQ (node ("pma")->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 0);
    EXPECT_LT (modulationPixels(), shown / 2);
}

TEST_F (Cables, ASampleCountLabelNamesTheBlockOfTheContainerThatHoldsBothEnds)
{
    auto& graph = openEditor();
    // The two block sizes differ so that the label reveals which node it read: 64 comes from the
    // root, 1 from "pma" itself.
    network->getRootNode()->setLastProcessedBlock (0.0, 64);
    node ("pma")->setLastProcessedBlock (0.0, 1);

    /** The width of what the label leaves on its middle row. */
    const auto drawnWidth = [&] (NodeBase* a, NodeBase* b)
    {
        juce::Image image (juce::Image::ARGB, 300, 60, true);
        juce::Graphics g (image);
        graph.drawSampleCountLabel (g, { 150.0f, 30.0f }, juce::Colours::white, 1.0f, a, b);
        auto n = 0;

        // Counts the solid pixels of one row. This equals the label's width only while the label
        // is centred on y = 30, the point passed to it.
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, 30).getAlpha() > 128 ? 1 : 0;

        // Only 24 pixels high.
        EXPECT_EQ (image.getPixelAt (150, 30 - 14).getAlpha(), 0);
        // A label 24 pixels high around y = 30 covers rows 18 to 41, so row 16, which was checked
        // above, must stay empty. That check runs for each call, also for the one that draws
        // nothing.
        return n;
    };

    // Must be the font the label is drawn with, as the expected width is the text's width plus 15
    // pixels of margin, give or take 2 for rounding.
    const auto font = vexa::fonts::bold (14.0f);
    EXPECT_NEAR (drawnWidth (node ("pma"), node ("gain1")), font.getStringWidth ("64 samples") + 15, 2);
    // With the same node at both ends the label takes that node's own block, and a count of one
    // drops the plural.
    EXPECT_NEAR (drawnWidth (node ("pma"), node ("pma")), font.getStringWidth ("1 sample") + 15, 2);
    // Without a second end there is no common container, so no label is drawn.
    EXPECT_EQ (drawnWidth (node ("pma"), nullptr), 0);
}

TEST_F (Cables, TheParametersButtonShowsTheRootsKnobsOverTheCanvasWithoutATile)
{
    showEditor();
    EXPECT_TRUE (DspNetworkGraph::Actions::openParameterPopup (*getGraph()));

    auto* popup = dynamic_cast<ParameterPopup*> (getWindow().getCanvas().getPopupContent());
    // The cast gives null both for no popup and for one of another type, so this has to stop the
    // test before the pointer is used.
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getName(), "net Parameters");
    EXPECT_EQ (popup->getWidth(), 256);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
/** A crossfader whose first output drives the value of a control node that modulates a gain. */
struct HoveredCables : EditorFixture
{
    // Two links in a row: the fader's one output drives "Value" of "pma", and "pma" drives "Gain"
    // of "gain1". The fader keeps its targets one level deeper, in a list per output, and the
    // property of value 1 matches the single entry there.
    HoveredCables()
    {
        auto fader = makeNode ("control.xfader", "fader");
        fader.appendChild (
            juce::ValueTree ("Properties", {}, { juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 1 } }) }), nullptr);
        juce::ValueTree connections ("Connections");
        connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "pma" }, { "ParameterId", "Value" }, { "Enabled", true } }),
                                 nullptr);
        fader.appendChild (juce::ValueTree ("SwitchTargets", {}, { juce::ValueTree ("SwitchTarget", {}, { connections }) }), nullptr);

        auto pma = makeNode ("control.pma", "pma");
        pma.addChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }),
                      -1, nullptr);
        build (makeNode ("container.chain", "net", { fader, pma, makeNode ("core.gain", "gain1") }));
    }

    /** Pixels of the control node's orange cable that are drawn brighter than a hidden cable is. */
    int brightModulationPixels()
    {
        const auto image = paintToImage (*getGraph());
        auto count = 0;

        // Tests the hue and not an exact colour, since a highlighted cable is blended with what
        // lies below. The cable colour 190, 149, 44 passes with a red to blue distance of 146.
        // Mixed at a fifth over a grey of 40 it would be about 70, 62, 41, whose distance of 29
        // fails.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() - c.getBlue() > 40 && c.getRed() > c.getGreen() + 8)
                    ++count;

        return count;
    }
};
} // namespace

TEST_F (HoveredCables, AHoveredOutputLightsItsCablesAndTheChainOfControlNodesBehindThem)
{
    auto& graph = showEditor();
    // Parks the mouse in a corner first, so that no output is hovered when the baseline of the
    // hidden cables is taken.
    WindowMouse (graph).move ({ 1.0f, 1.0f });
    EXPECT_TRUE (DspNetworkGraph::Actions::flipCableDisplay (graph));
    pumpPending();
    const auto hidden = brightModulationPixels();

    juce::Array<ModulationSourceBaseComponent*> sources;
    collectShowingComponents (sources, graph);
    auto* pmaOutput = *std::find_if (sources.begin(), sources.end(), [this] (auto* s) { return s->getSourceNode() == dynamic_cast<ModulationSourceNode*> (node ("pma")); });
    WindowMouse (*pmaOutput).move (pmaOutput->getLocalBounds().getCentre().toFloat());
    pumpPending();
    const auto own = brightModulationPixels();
    EXPECT_GT (own, hidden + 40) << "the hovered output's cable is drawn at the highlight's alpha";

    juce::Array<parameter::ui::dynamic_list_editor::DragComponent*> outputs;
    collectShowingComponents (outputs, graph);
    ASSERT_EQ (outputs.size(), 1);
    WindowMouse (*outputs[0]).move (outputs[0]->getLocalBounds().getCentre().toFloat());
    pumpPending();
    // The mouse has left the output of "pma" by now, so its orange cable can be bright only
    // because the highlight was handed along from the fader.
    EXPECT_GT (brightModulationPixels(), hidden + 40) << "the control node that the output drives passes the highlight on";
    savePicture (paintToImage (graph), "HoveredFaderOutput");
}
} // namespace vexa::test
