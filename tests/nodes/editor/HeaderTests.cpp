/*
 * Clicks the headers and knobs of nodes in the graph editor and checks what reaches the network:
 * value trees, selection, marks and undo history. Each test starts from the same small network and
 * opens the editor itself, because some must change a node before its component is built. JUCE's
 * triggerClick only posts a message, so the effect of a button is awaited with pumpUntil, while
 * simulated mouse clicks are checked straight away.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct Headers : EditorFixture
{
    Headers()
    {
        // Order matters here: gain1 is child 0 of the root and box is child 1, with inner one
        // level further down.
        build (makeNode ("container.chain", "net",
                         { makeNode ("core.gain", "gain1"), makeNode ("container.chain", "box", { makeNode ("core.gain", "inner") }) }));
    }
};
} // namespace

TEST_F (Headers, ItsButtonsBypassAndDeleteTheNodeUndoablyAndShowAContainersParameters)
{
    showEditor();
    // Starts a transaction so that the undo below takes back the bypass and nothing recorded
    // earlier.
    undo().beginNewTransaction();

    componentOf ("gain1")->getHeader().getPowerButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return node ("gain1")->isBypassed(); }));
    EXPECT_TRUE (undo().undo());
    EXPECT_FALSE (node ("gain1")->isBypassed());

    EXPECT_FALSE (componentOf ("gain1")->getHeader().getParameterButton().isVisible());
    auto& parameters = componentOf ("box")->getHeader().getParameterButton();
    EXPECT_TRUE (parameters.isVisible());
    parameters.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) node ("box")->getValueTree()["ShowParameters"]; }));

    // Keeps the deletion apart from whatever the clicks above recorded.
    undo().beginNewTransaction();
    componentOf ("gain1")->getHeader().getDeleteButton().triggerClick();
    // A deleted node is still found by its name; what changes is that its tree no longer hangs
    // under the root's Nodes child.
    ASSERT_TRUE (pumpUntil (
        [&] { return node ("gain1")->getValueTree().getParent() != network->getRootNode()->getValueTree().getChildWithName ("Nodes"); }));
    EXPECT_TRUE (undo().undo());
    // Undo has to restore the position as well: back at index 0 before box, not appended at 1.
    EXPECT_EQ (node ("gain1")->getIndexInParent(), 0);

    // The root has neither power nor delete button.
    auto& root = dynamic_cast<NodeComponent&> (*getGraph()->getRootComponent()).getHeader();
    EXPECT_FALSE (root.getPowerButton().isVisible());
    EXPECT_FALSE (root.getDeleteButton().isVisible());
}

TEST_F (Headers, AClickSelectsADoubleClickFoldsAndTheTitleShowsTheLoadWhileProfiling)
{
    auto& graph = showEditor();
    auto& header = componentOf ("gain1")->getHeader();

    WindowMouse (header).click ({ 60.0f, 12.0f });
    EXPECT_TRUE (network->getSelection().isSelected (node ("gain1")));

    // Folding by a double-click on the title leaves no undo step.
    undo().clearUndoHistory();
    Mouse (header).doubleClick ({ 60.0f, 12.0f });
    EXPECT_TRUE ((bool) node ("gain1")->getValueTree()["Folded"]);
    // As the history was emptied just before, canUndo could only be true if the double-click had
    // recorded something.
    EXPECT_FALSE (undo().canUndo());

    EXPECT_EQ (header.getTitle(), "gain1");
    EXPECT_TRUE (DspNetworkGraph::Actions::flipCpuProfiling (graph));
    EXPECT_NE (graph.periodicRepainter, nullptr);
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512);
    // The figure in between depends on measured time, so only the fixed text around it is
    // compared.
    EXPECT_TRUE (header.getTitle().startsWith ("gain1 - "));
    EXPECT_TRUE (header.getTitle().endsWith ("%"));
    // The same call switches profiling off again and also returns true, so the result does not
    // tell the new state.
    EXPECT_TRUE (DspNetworkGraph::Actions::flipCpuProfiling (graph));
    EXPECT_EQ (graph.periodicRepainter, nullptr);
}

TEST_F (Headers, CopyAndPropertiesOfANodeWithoutAComponentDoNothing)
{
    // Folding box before the editor opens leaves inner without a component, although the node
    // itself can still be selected.
    node ("box")->getValueTree().setProperty ("Folded", true, nullptr);
    auto& graph = showEditor();
    network->getSelection().selectOnly (node ("inner"));

    EXPECT_EQ (DspNetworkGraph::Actions::findNodeComponent (graph, node ("inner")), nullptr);
    EXPECT_FALSE (DspNetworkGraph::Actions::copySelectedNode (graph));
    EXPECT_FALSE (DspNetworkGraph::Actions::editNodeProperties (graph));
}

TEST_F (Headers, InProbeModeAClickOnAKnobMarksItsParameter)
{
    auto& graph = showEditor();
    EXPECT_TRUE (DspNetworkGraph::Actions::flipProbeMode (graph));
    EXPECT_TRUE (graph.probeMode);

    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, graph);
    // getFirst gives a null pointer for an empty array, so the test has to stop here in that case.
    ASSERT_FALSE (knobs.isEmpty());
    auto* knob = knobs.getFirst();
    // Read before the click to show that probing marks the parameter without moving the knob.
    const auto value = knob->getValue();

    WindowMouse (*knob).click (knob->getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (knob->getParameter()->isMarked);
    EXPECT_EQ (knob->getValue(), value);
    ASSERT_EQ (network->getListOfMarkedParameters().size(), 1);

    // Probe mode is still on, so a second click on the same knob takes the mark away.
    WindowMouse (*knob).click (knob->getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (knob->getParameter()->isMarked);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (Headers, TheBarOfAWrappedNetworkSitsBelowTheHeader)
{
    DspNetwork::Ptr wrapped (new DspNetwork (holder, makeNetwork ("inner", makeNode ("container.chain", "inner")), false));
    node ("gain1")->setEmbeddedNetwork (wrapped.get());
    showEditor();

    auto* component = componentOf ("gain1");
    ASSERT_NE (component, nullptr);
    auto* bar = component->getEmbeddedNetworkBar();
    ASSERT_NE (bar, nullptr);
    // The bar covers y 24 to 48 over the full width; a header ending at exactly 24 touches it but
    // does not count as intersecting.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 24, component->getWidth(), 24));
    EXPECT_FALSE (bar->getBounds().intersects (component->getHeader().getBounds()));
    savePicture (paintToImage (*component), "WrappedNetworkBar");
    // Detaches the wrapped network while the local pointer still keeps it alive.
    node ("gain1")->setEmbeddedNetwork (nullptr);
}

TEST_F (Headers, TheBarsGotoButtonOpensTheWrappedNetworkAndItsFreezeIsOffWithoutACompiledNode)
{
    DspNetwork::Ptr wrapped (new DspNetwork (holder, makeNetwork ("inner", makeNode ("container.chain", "inner")), false));
    node ("gain1")->setEmbeddedNetwork (wrapped.get());
    auto& graph = showEditor();
    // Looked up before the click, since the button replaces the content that the viewport shows.
    auto* viewport = vexa::findEnclosing<ZoomableViewport> (&graph);
    ASSERT_NE (viewport, nullptr);

    auto* bar = componentOf ("gain1")->getEmbeddedNetworkBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_FALSE (bar->getFreezeButton().isEnabled());
    // JUCE stores alpha in 8 bits, so 0.1 reads back as 25/255 or 26/255, about 0.098 or 0.102.
    EXPECT_NEAR (bar->getFreezeButton().getAlpha(), 0.1f, 0.01f);

    bar->getGotoButton().triggerClick();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // The content is fetched anew on each poll, and the cast gives null while there is no
            // graph to compare.
            auto* shown = dynamic_cast<DspNetworkGraph*> (viewport->getContent());
            return shown != nullptr && shown->getNetwork() == wrapped.get();
        }));

    node ("gain1")->setEmbeddedNetwork (nullptr);
}
} // namespace vexa::test
