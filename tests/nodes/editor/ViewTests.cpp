#include "nodes/editor/CloneOptionComponent.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/PropertyEditor.h"

namespace vexa::test
{
using namespace nodalis;

using Views = EditorFixture;

TEST_F (Views, TheSelectionPanelStacksAnEditorForEachSelectedNode)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") }));
    NodePropertyContent panel (network.get());
    panel.setSize (420, 300);

    network->getSelection().addToSelection (node ("a"));
    network->getSelection().addToSelection (node ("b"));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getNumEditors() == 2; }));

    auto& content = panel.getContent();
    ASSERT_EQ (content.getNumChildComponents(), 2);
    EXPECT_EQ (content.getChildComponent (1)->getY(), content.getChildComponent (0)->getBottom());
    EXPECT_EQ (content.getHeight(), content.getChildComponent (1)->getBottom());

    network->getSelection().deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getNumEditors() == 0; }));
}

TEST_F (Views, TheCloneTabStacksItsButtonsInSquares)
{
    build (makeNode ("container.chain", "net", { makeNode ("container.clone", "clones", { makeNode ("container.chain", "c1") }) }));
    CloneOptionComponent tab (*node ("clones"));
    tab.setSize (24, 90);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tab.getButton (i).getBounds(), juce::Rectangle<int> (2, 2 + 24 * i, 20, 20));

    // "hide" switches the clones on and off.
    tab.getButton (1).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) node ("clones")->getValueTree()["ShowClones"] == tab.getButton (1).getToggleState(); }));
}

TEST_F (Views, TheModulationDragFadesTheCanvasInAndOutInTenthsEvery30Ms)
{
    build (makeNode ("container.chain", "net"));
    auto& graph = openEditor();

    graph.dragOverlay.setEnabled (true);
    EXPECT_EQ (graph.dragOverlay.getAlpha(), 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return graph.dragOverlay.getAlpha() == 1.0f; }));

    graph.dragOverlay.setEnabled (false);
    ASSERT_TRUE (pumpUntil ([&] { return graph.dragOverlay.getAlpha() == 0.0f; }));
}

TEST_F (Views, TheParameterListRunsInJucesScriptEngine)
{
    juce::var result;
    EXPECT_TRUE (DspNetworkGraph::Actions::evaluateParameterListScript ("var data = { \"gain1.Gain\": 0.5 };", result).wasOk());
    EXPECT_EQ ((double) result["gain1.Gain"], 0.5);

    EXPECT_TRUE (DspNetworkGraph::Actions::evaluateParameterListScript ("var data = {", result).failed());
}

TEST_F (Views, AShiftDragLassoesTheTopmostNodesUnderIt)
{
    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "before"), makeNode ("container.chain", "box", { makeNode ("core.gain", "inside") }),
                       makeNode ("core.gain", "after") }));
    auto& graph = showEditor();
    network->getSelection().addToSelection (node ("after"));

    auto* box = componentOf ("box");
    auto& root = dynamic_cast<ContainerComponent&> (*graph.getRootComponent());
    const auto start = root.getLocalArea (box, box->getLocalBounds()).getTopLeft().toFloat() - juce::Point<float> (5.0f, 5.0f);
    const auto end = root.getLocalArea (box, box->getLocalBounds()).getBottomRight().toFloat() + juce::Point<float> (2.0f, 2.0f);

    WindowMouse mouse (root, juce::ModifierKeys::shiftModifier);
    mouse.down (start);

    for (int i = 1; i <= 5; ++i)
        mouse.drag (start + (end - start) * ((float) i / 5.0f));

    mouse.up();
    pumpPending();

    auto& selection = network->getSelection();
    EXPECT_TRUE (selection.isSelected (node ("box")));
    EXPECT_FALSE (selection.isSelected (node ("inside")));
    EXPECT_FALSE (selection.isSelected (node ("after")));
}
} // namespace vexa::test
