/*
 * Checks what the canvas shows for a small network and which script processors a component can
 * name. The first test opens the editor on a chain and looks at the root component and the
 * window's bar. The second needs no network: it fills a controller's MIDI chain and asks for ids
 * from a component within a tile and from one without.
 */
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestModules.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/DspNetworkGraphActions.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeLayout.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/tiles/FloatingTile.h"

namespace vexa::test
{
using namespace nodalis;

using CanvasTest = EditorFixture;

TEST_F (CanvasTest, ShowsTheRootContainerWithItsChildren)
{
    build (makeNode ("container.chain", "net", { makeNode ("core.gain", "gain1"), makeNode ("core.gain", "gain2") }));
    auto& graph = openEditor();

    auto* root = dynamic_cast<ContainerComponent*> (graph.getRootComponent());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildComponents().size(), 2);
    EXPECT_EQ (window->getActionButtons().size(), 24);
}

TEST (ScriptProcessorIds, AreThoseOfTheTilesControllerInTreeOrderAndNoneOutsideATile)
{
    TestController controller;
    registerScriptProcessors (controller);
    auto& midi = controller.getMainSynthChain()->getMidiProcessorChain();
    midi.getHandler()->add (std::make_unique<JavascriptMidiProcessor> (&controller, "First"));
    midi.getHandler()->add (std::make_unique<LambdaMidiProcessor> (&controller, "NotAScript"));
    midi.getHandler()->add (std::make_unique<JavascriptMidiProcessor> (&controller, "Second"));

    FloatingTile root { &controller, nullptr };
    juce::Component inside, outside;
    root.addAndMakeVisible (inside);

    juce::StringArray ids { "kept" };
    // The ids are appended, so the entry already in the array stays in front. The lambda processor
    // between the two scripts is passed over.
    collectScriptProcessorIds (inside, ids);
    EXPECT_EQ (ids, juce::StringArray ({ "kept", "First", "Second" }));

    juce::StringArray none;
    // The controller is found through the enclosing tile. A component without one adds nothing and
    // the array stays empty.
    collectScriptProcessorIds (outside, none);
    EXPECT_TRUE (none.isEmpty());
    root.removeChildComponent (&inside);
}
} // namespace vexa::test
