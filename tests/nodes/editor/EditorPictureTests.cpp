/*
 * Paints whole editors to pictures and checks the components behind them. Each test hands a node
 * tree to the fixture's build(), which must come before openEditor() or showEditor(), since both
 * wrap the network it stores. Part of the layout waits for the message thread, so the tests pump
 * until a condition holds before they measure or paint. The checks then walk the component tree by
 * type instead of comparing pixels; the saved images are for the eye.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/KeyboardPopup.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** The network that the editor's picture shows: a gain, a split of two, a container whose macro drives two knobs, a
    modulation source driving a knob, a comment and an error.
*/
juce::ValueTree makeShowcase()
{
    // Both connections name children of the container below by id, so the one macro accounts for
    // the single macro slider that the test expects.
    auto macro =
        juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } },
                         { juce::ValueTree ("Connections", {},
                                            { juce::ValueTree ("Connection", { { "NodeId", "gain2" }, { "ParameterId", "Gain" } }),
                                              juce::ValueTree ("Connection", { { "NodeId", "gain3" }, { "ParameterId", "Gain" } }) }) });

    auto macroChain = makeNode ("container.chain", "macros", { makeNode ("core.gain", "gain2"), makeNode ("core.gain", "gain3") });
    // Puts the container's own parameters on show; the test collects only components that are
    // showing.
    macroChain.setProperty ("ShowParameters", true, nullptr);
    macroChain.addChild (juce::ValueTree ("Parameters", {}, { macro }), -1, nullptr);

    auto commented = makeNode ("core.gain", "commented");
    commented.setProperty ("Comment", "A node with a comment, shown in a help box beside it.", nullptr);

    auto pma = makeNode ("control.pma", "pma");
    pma.addChild (
        juce::ValueTree ("ModulationTargets", {}, { juce::ValueTree ("Connection", { { "NodeId", "gain1" }, { "ParameterId", "Gain" } }) }),
        -1, nullptr);

    return makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "gain1"),
                       makeNode ("container.split", "split", { makeNode ("core.gain", "left"), makeNode ("core.gain", "right") }),
                       macroChain, commented, pma, makeNode ("core.gain", "broken") });
}
} // namespace

struct EditorPicture : EditorFixture
{
};

TEST_F (EditorPicture, ShowsHeadersKnobsCablesHelpAndErrors)
{
    build (makeShowcase());
    // The error is there before any canvas exists; the geometry tests cover an error that arrives
    // while the editor is open.
    network->getErrorList().recordError (*node ("broken"), { Error::ErrorCode::InitialisationError }, "Something is wrong with this node");

    openEditor();
    showInWindow (*window);
    window->setSize (1400, 1000);

    // The help box is laid out once its manager has read the comment.
    ASSERT_TRUE (pumpUntil ([this] { return getGraph()->getLayout().getBoundsAt (*node ("commented"), {}).getWidth() > 400; }));
    // The help's width came in after the canvas was opened, so the nodes are sized once more, and
    // deferred work is pumped out before the paint.
    getGraph()->resizeNodes();
    pumpPending();

    const auto image = paintToImage (*window);
    savePicture (image, "NetworkEditor");

    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, *getGraph());
    // A loose lower bound: the tree holds seven core.gain nodes (gain1, left, right, gain2, gain3,
    // commented, broken), so one knob for each would do.
    EXPECT_GE (knobs.size(), 7);

    juce::Array<MacroParameterSlider*> macros;
    collectShowingComponents (macros, *getGraph());
    EXPECT_EQ (macros.size(), 1);

    juce::Array<ModulationSourceBaseComponent*> strips;
    collectShowingComponents (strips, *getGraph());
    // An assertion that stops the test, as strips[0] is read right after it.
    ASSERT_EQ (strips.size(), 1);
    EXPECT_NE (dynamic_cast<control::pma_editor<control::multilogic::pma>*> (strips[0]), nullptr) << "the multiply-add node's own";
    EXPECT_EQ (strips[0]->getHeight(), 120);

    // The broken node's header is red.
    juce::Array<NodeComponent*> components;
    collectShowingComponents (components, *getGraph());
    auto* broken = *std::find_if (components.begin(), components.end(), [] (NodeComponent* c) { return c->getName() == "broken"; });
    EXPECT_EQ (broken->getHeaderColour(), juce::Colour (0xffff0000));
    EXPECT_GE (broken->getHeight(), 150);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (EditorPicture, ShowsTheNodeSearchOverTheCanvas)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1"), makeNode ("core.gain", "gain2") }));
    // showEditor() moves the window into the host, so from here the canvas is reached through
    // getWindow(), not through the emptied window pointer.
    showEditor();
    network->getSelection().selectOnly (node ("gain1"));

    ASSERT_TRUE (nodalis::DspNetworkGraph::Actions::showNodeSearchPopup (*getGraph()));
    auto* search = dynamic_cast<nodalis::KeyboardPopup*> (getWindow().getCanvas().getPopupContent());
    ASSERT_NE (search, nullptr);
    // The popup inserts behind the selected node: gain1 is child 0, so the index is 1.
    EXPECT_EQ (search->getInsertIndex(), 1);

    search->setSearchText ("core.gain");
    // The preview is not there at once after the text is set, so the picture waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return search->hasPreview(); }));
    savePicture (paintToImage (*host), "NodeSearch");
}
} // namespace vexa::test
