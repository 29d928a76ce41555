/*
 * Checks the editor of a crossfader's dynamic outputs, from the row of drag handles with its add,
 * delete and edit buttons to the popups that list each output's connections. Each test builds a
 * network as a value tree, shows or constructs an editor on the fader's parameter list, and drives
 * it with simulated mouse input. Results are read from two sides: the value tree, which holds the
 * output count and connections, and the components that mirror it. The components may catch up
 * later than the tree, so tests pump messages before they look at them again.
 */
#include "nodes/editor/DefaultParameterNodeComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/connections/DynamicListEditor.h"
#include "nodes/editor/connections/MultiConnectionEditor.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;
using Editor = parameter::ui::dynamic_list_editor;
using Connections = Editor::MultiConnectionEditor;

namespace
{
// Builds a new tree on each call, because a ValueTree can have only one parent and the same
// connection could not be appended to two lists.
juce::ValueTree gainConnection (const juce::String& gainId)
{
    return juce::ValueTree (
        "Connection",
        { { "NodeId", gainId }, { "ParameterId", "Gain" }, { "Enabled", true }, { "MinValue", -100.0 }, { "MaxValue", 0.0 } });
}

/** A crossfader of some outputs, the first of which drives gain "a" and gain "b", beside gains "a", "b" and "c". */
juce::ValueTree makeFaderNetwork (int numOutputs)
{
    auto fader = makeNode ("control.xfader", "fader");
    // The stored count and the number of SwitchTarget children below both come from numOutputs, so
    // the parameter list and the connection tree start out in agreement.
    fader.appendChild (
        juce::ValueTree ("Properties", {}, { juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", numOutputs } }) }),
        nullptr);
    juce::ValueTree outputs ("SwitchTargets");

    for (int i = 0; i < numOutputs; ++i)
    {
        juce::ValueTree connections ("Connections");

        // Outputs after the first still get a Connections child, only an empty one, so a test can
        // append to connectionsOf (2) directly.
        if (i == 0)
            for (const auto* id : { "a", "b" })
                connections.appendChild (gainConnection (id), nullptr);

        outputs.appendChild (juce::ValueTree ("SwitchTarget", {}, { connections }), nullptr);
    }

    fader.appendChild (outputs, nullptr);
    return makeNode ("container.chain", "net",
                     { fader, makeNode ("core.gain", "a"), makeNode ("core.gain", "b"), makeNode ("core.gain", "c") });
}

// Fixture for networks made by makeFaderNetwork. Its helpers look up the node "fader" on every
// call, so build() has to come first.
struct OutputLists : EditorFixture
{
    parameter::dynamic_list& list() const
    {
        // The cast has no runtime check: the type must be exactly the one that the
        // "control.xfader" node holds, or the reference to its holder is meaningless.
        return static_cast<control::xfader<parameter::dynamic_list, faders::dynamic>*> (node ("fader")->getObjectPtr())->holder;
    }

    // Reads the count from the node's tree rather than from the list object, so a test can tell
    // that a button click was really written to the network.
    int storedCount() const
    {
        return (int) node ("fader")->getValueTree().getChildWithName ("Properties").getChildWithProperty ("ID", "NumParameters")["Value"];
    }

    juce::ValueTree connectionsOf (int output) const
    {
        return node ("fader")->getValueTree().getChildWithName ("SwitchTargets").getChild (output).getChildWithName ("Connections");
    }

    // Finds the "Gain" knob of a node among the components now showing. It returns nullptr if the
    // editor is not shown yet, so call showEditor() or showListEditor() before it.
    ParameterSlider* knob (const juce::String& nodeId) const
    {
        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *getGraph());

        for (auto* k : knobs)
            if (k->getNode() == node (nodeId) && k->getName() == "Gain")
                return k;

        return nullptr;
    }

    /** The fader's node component shows the list editor under its knobs. */
    Editor& showListEditor()
    {
        showEditor();
        auto* component = dynamic_cast<DefaultParameterNodeComponent*> (componentOf ("fader"));
        EXPECT_NE (component, nullptr);
        auto editor = std::make_unique<Editor> (&list(), findUpdater (node ("fader")));
        // The reference is taken before ownership moves to the node component. It stays usable
        // only as long as that component keeps the editor.
        auto& e = *editor;
        e.setSize (256, 80);
        component->setExtraComponent (std::move (editor));
        component->resized();
        pumpPending();
        return e;
    }

    static juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
};
} // namespace

TEST_F (OutputLists, HandlesShareTheWidthBelowTheButtonsAndReadTheirNumbers)
{
    build (makeFaderNetwork (3));
    // This test never clicks a button that changes the count, so it passes no updater.
    Editor editor (&list(), nullptr);
    editor.setSize (150, 100);

    EXPECT_EQ (editor.getAddButton().getBounds(), juce::Rectangle<int> (2, 7, 18, 18));
    EXPECT_EQ (editor.getDeleteButton().getBounds(), juce::Rectangle<int> (24, 7, 18, 18));
    EXPECT_EQ (editor.getEditButton().getBounds(), juce::Rectangle<int> (46, 7, 18, 18));
    EXPECT_EQ (editor.getAddButton().getTooltip(), "Add a connection output");
    EXPECT_EQ (editor.getDeleteButton().getTooltip(), "Remove the last connection output");
    EXPECT_EQ (editor.getEditButton().getTooltip(), "");

    ASSERT_EQ (editor.getDragComponents().size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        auto& handle = *editor.getDragComponents()[(size_t) i];
        // Three handles split the width of 150 into 50 each, at x 0, 50 and 100. They start at y
        // 32, below the buttons, which end at 7 + 18 = 25.
        EXPECT_EQ (handle.getBounds(), juce::Rectangle<int> (i * 50, 32, 50, 58));
        EXPECT_EQ (handle.getText(), juce::String (i + 1));
        EXPECT_EQ (handle.getOwnerNode(), node ("fader"));
        EXPECT_EQ (handle.getNumOutputs(), 3);
    }

    // Taller than wide: the text sits under the icon; the cable leaves 3 pixels above the icon's centre.
    auto& tall = *editor.getDragComponents()[0];
    EXPECT_EQ (tall.getIconArea(), juce::Rectangle<int> (10, 19, 20, 20));
    EXPECT_EQ (tall.getTextArea(), juce::Rectangle<int> (10, 45, 20, 20));
    // Both offsets fit an origin in the middle of the handle's bottom edge. The icon's centre is
    // at (20, 29) in a handle of 50 by 58, so x is 20 - 25 = -5 and y is 29 - 58 - 3 = -32.
    EXPECT_EQ ((int) tall.getProperties()["circleOffsetX"], -5);
    EXPECT_EQ ((int) tall.getProperties()["circleOffsetY"], -32);

    // Wider than tall: the text sits right of it.
    tall.setSize (100, 30);
    // The icon is centred in the height, (30 - 20) / 2 = 5. The text starts 10 pixels after the
    // icon and ends 10 before the right edge, which leaves 50 of the 100.
    EXPECT_EQ (tall.getIconArea(), juce::Rectangle<int> (10, 5, 20, 20));
    EXPECT_EQ (tall.getTextArea(), juce::Rectangle<int> (40, 5, 50, 20));

    // A node family may name its outputs.
    editor.textFunctions = { {}, [] (int) { return juce::String ("Y"); } };
    // Calling the timer by hand applies the new names at once. The first function is empty, so
    // output 0 falls back to its number, while output 1 takes the "Y" its function returns.
    editor.timerCallback();
    EXPECT_EQ (editor.getDragComponents()[0]->getText(), "1");
    EXPECT_EQ (editor.getDragComponents()[1]->getText(), "Y");

    const auto description = tall.createDragDescription();
    EXPECT_EQ (description["ID"].toString(), "fader");
    // The drag description carries the index from zero, although the same handle is labelled "1".
    EXPECT_EQ ((int) description["ParameterId"], 0);
    EXPECT_TRUE ((bool) description["SwitchTarget"]);
}

TEST_F (OutputLists, AddAndDeleteWriteTheCountInOneUndoStepWithinZeroToEight)
{
    build (makeFaderNetwork (3));
    Editor editor (&list(), findUpdater (node ("fader")));
    editor.setSize (256, 80);
    showInWindow (editor);

    const auto click = [&] (juce::Button& b) { WindowMouse (b).click (centreOf (b)); };

    // Starts a fresh transaction so that the single undo below takes back the click and nothing
    // before it.
    undo().beginNewTransaction();
    click (editor.getAddButton());
    EXPECT_EQ (storedCount(), 4);
    EXPECT_EQ (list().getNumOutputs(), 4);
    // The tree and the list have the new count as soon as the click returns, but the handles are
    // rebuilt later and have to be waited for.
    ASSERT_TRUE (pumpUntil ([&] { return editor.getDragComponents().size() == 4u; }));
    // Four handles share 256 pixels at 64 each, so the fourth begins at 3 * 64 = 192.
    EXPECT_EQ (editor.getDragComponents()[3]->getX(), 192);

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (storedCount(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return editor.getDragComponents().size() == 3u; }));

    // Puts the list at its upper limit first, so the click on add has to leave 8 and not write 9.
    list().setNumOutputs (8, false);
    click (editor.getAddButton());
    EXPECT_EQ (storedCount(), 8);

    // The same at the lower end: with no outputs left, delete has to keep 0 and not go to -1.
    list().setNumOutputs (0, false);
    click (editor.getDeleteButton());
    EXPECT_EQ (storedCount(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return editor.getDragComponents().empty(); }));
}

TEST_F (OutputLists, AHandleDraggedOntoAKnobConnectsItsOutputAndARightDragConnectsNothing)
{
    build (makeFaderNetwork (2));
    auto& editor = showListEditor();
    auto* target = knob ("c");
    ASSERT_NE (target, nullptr);
    ASSERT_EQ (editor.getDragComponents().size(), 2u);
    // Drags from a handle to the target knob with the given buttons. One mouse presses and moves
    // on the handle, a second one moves and releases over the knob, since each WindowMouse is tied
    // to one component.
    const auto dragTo = [&] (juce::Component& handle, juce::ModifierKeys mods)
    {
        WindowMouse from (handle, mods);
        const auto start = centreOf (handle);
        from.down (start);

        // Moves 30 pixels in steps of 3 before going to the target, far enough for the gesture to
        // count as a drag and not as a click.
        for (int i = 1; i <= 10; ++i)
            from.drag (start + juce::Point<float> ((float) i * 3.0f, 0.0f));

        WindowMouse to (*target, mods);

        // Several small moves with the messages pumped in between let the running drag notice the
        // knob under the pointer before the button is released.
        for (int i = 0; i < 5; ++i)
        {
            to.drag (centreOf (*target) + juce::Point<float> ((float) i, 0.0f));
            pumpPending();
        }

        to.up();
        pumpPending();
    };

    auto& first = *editor.getDragComponents()[0];
    // Both handles are used again after the connection is made, so a new connection must not
    // replace them.
    auto& second = *editor.getDragComponents()[1];

    dragTo (second, {});
    // Output 1 starts with no connections, so one child can only come from this drag.
    ASSERT_TRUE (pumpUntil ([&] { return connectionsOf (1).getNumChildren() == 1; }));
    EXPECT_EQ (connectionsOf (1).getChild (0)["NodeId"].toString(), "c");
    EXPECT_TRUE (second.matchesParameter (*node ("c")->findParameterById ("Gain")));
    EXPECT_FALSE (first.matchesParameter (*node ("c")->findParameterById ("Gain")));
    EXPECT_TRUE (first.matchesParameter (*node ("a")->findParameterById ("Gain")));
    savePicture (paintToImage (*getGraph()), "dynamic_list_editor_connected");

    // The right button opens the output's connections instead.
    dragTo (first, juce::ModifierKeys::rightButtonModifier);
    // Still the two connections to "a" and "b" that the network was built with; a third would mean
    // that the right drag had connected to "c".
    EXPECT_EQ (connectionsOf (0).getNumChildren(), 2);
    auto* viewport = getGraph()->findParentComponentOfClass<ZoomableViewport>();
    ASSERT_NE (viewport, nullptr);
    EXPECT_NE (dynamic_cast<Connections::WrappedOutputEditor*> (viewport->getPopupContent()), nullptr);
}

TEST_F (OutputLists, AnOutputsPopupListsItsConnectionsInItsHueAndFollowsDeleteAndUndo)
{
    build (makeFaderNetwork (4));
    auto& editor = showListEditor();
    auto& first = *editor.getDragComponents()[0];
    WindowMouse (first, juce::ModifierKeys::rightButtonModifier).click (centreOf (first));

    auto* viewport = getGraph()->findParentComponentOfClass<ZoomableViewport>();
    auto* popup = dynamic_cast<Connections::WrappedOutputEditor*> (viewport->getPopupContent());
    ASSERT_NE (popup, nullptr);
    // The name counts from one, so the output with index 0 is "Output 1".
    EXPECT_EQ (popup->getName(), "Output 1");
    EXPECT_TRUE (popup->hasConnections());

    const auto& rows = popup->getOutputEditor().getConnectionEditors();
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (rows[0]->getTitle(), "a.Gain");
    EXPECT_EQ (rows[1]->getY(), rows[0]->getBottom());
    EXPECT_EQ (popup->getWidth(), 416);
    EXPECT_EQ (popup->getHeight(), popup->getOutputEditor().getHeight());
    savePicture (paintToImage (*host), "output_connections");

    undo().beginNewTransaction();
    auto& deleteButton = rows[0]->getDeleteButton();
    WindowMouse (deleteButton).click (deleteButton.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (connectionsOf (0).getNumChildren(), 1);
    // The rows are fetched again from the popup after each change, because the row that was
    // clicked is gone by then.
    ASSERT_TRUE (pumpUntil ([&] { return popup->getOutputEditor().getConnectionEditors().size() == 1; }));
    EXPECT_EQ (popup->getOutputEditor().getConnectionEditors()[0]->getTitle(), "b.Gain");

    ASSERT_TRUE (undo().undo());
    ASSERT_TRUE (pumpUntil ([&] { return popup->getOutputEditor().getConnectionEditors().size() == 2; }));

    // "edit" shows every output that has connections.
    viewport->showPopup (nullptr);
    WindowMouse (editor.getEditButton()).click (editor.getEditButton().getLocalBounds().getCentre().toFloat());
    // Four outputs exist, but only the first has connections, so the popup for all of them holds
    // one editor.
    auto* all = dynamic_cast<Connections*> (viewport->getPopupContent());
    ASSERT_NE (all, nullptr);
    EXPECT_EQ (all->getOutputEditors().size(), 1);

    // The outputs of a node tell themselves apart by hue.
    for (int i = 0; i < 4; ++i)
    {
        // The same connection is shown under four indices, so only the index can change the hue:
        // 0.2, 0.35, 0.5 and 0.65.
        Connections::ConnectionEditor row (node ("fader"), connectionsOf (0).getChild (0), i, 4);
        EXPECT_NEAR (row.getSwatchColour().getHue(), 0.2f + 0.15f * (float) i, 1e-3f) << i;
        EXPECT_EQ (row.getSwatchColour().getAlpha(), 0x66);
    }
}

TEST_F (OutputLists, TheConnectionsPopupKeepsOnlyOutputsWithConnectionsAndCapsItsHeight)
{
    build (makeFaderNetwork (3));

    // An output in no list is "Output 0", empty and transparent.
    juce::ValueTree loose ("SwitchTarget");
    Connections::WrappedOutputEditor alone (node ("fader"), loose);
    // The name is the index plus one, and a tree without a parent has the index -1.
    EXPECT_EQ (alone.getName(), "Output 0");
    EXPECT_EQ (alone.getOutputIndex(), -1);
    EXPECT_FALSE (alone.hasConnections());
    EXPECT_EQ (alone.getHeight(), 0);
    EXPECT_EQ (Connections::ConnectionEditor (node ("fader"), gainConnection ("a"), -1, 0).getSwatchColour().getAlpha(), 0);

    Connections all (&list());
    ASSERT_EQ (all.getOutputEditors().size(), 1);
    EXPECT_EQ (all.getName(), "Edit Connections");
    EXPECT_EQ (all.getWidth(), 416);

    // Fills the third output and leaves the second empty, so the next popup has to skip one in the
    // middle.
    for (int i = 0; i < 30; ++i)
        connectionsOf (2).appendChild (gainConnection ("c"), nullptr);

    Connections many (&list());
    ASSERT_EQ (many.getOutputEditors().size(), 2);
    // One column of 416 for each of the two outputs shown. The height stops at 500 although the 30
    // rows need more, as the last check shows.
    EXPECT_EQ (many.getWidth(), 832);
    EXPECT_EQ (many.getHeight(), 500);
    many.resized();
    // The third output takes the second column: positions count the outputs shown, not the output
    // indices.
    EXPECT_EQ (many.getOutputEditors()[1]->getBounds(), juce::Rectangle<int> (416, 0, 416, 500));
    EXPECT_GT (many.getOutputEditors()[1]->getOutputEditor().getHeight(), 500);
}
} // namespace vexa::test
