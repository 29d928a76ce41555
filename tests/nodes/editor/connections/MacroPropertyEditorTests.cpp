/*
 * Checks the popup that edits the connections of a knob, a macro parameter or a modulation source.
 * For a knob it lists the sources that drive it and can add one; for a macro or modulation source
 * it is in list mode and lists the targets. The tests open it with a right click on a small nested
 * network, click inside it, and compare its row titles with the connections in the value tree. The
 * rows follow the tree with a delay, so most checks wait by pumping messages. The last test covers
 * the modulation strip itself and when it paints its second icon.
 */
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/MacroParameterSlider.h"
#include "nodes/editor/ModulationSourceBaseComponent.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/connections/MacroPropertyEditor.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Returns a tree without a parent, so it can be appended to any one list; make another for each
// further use.
juce::ValueTree connection (const juce::String& nodeId, const juce::String& parameterId)
{
    return juce::ValueTree ("Connection",
                            { { "NodeId", nodeId }, { "ParameterId", parameterId }, { "MinValue", -100.0 }, { "MaxValue", 0.0 } });
}

/** A container with macro parameters of these names, each with its connections. */
juce::ValueTree withMacros (juce::ValueTree container, std::initializer_list<std::pair<const char*, std::vector<juce::ValueTree>>> macros)
{
    // A ValueTree is a handle to shared data, so this changes the caller's tree too, although the
    // container is passed by value.
    container.setProperty ("ShowParameters", true, nullptr);
    juce::ValueTree parameters ("Parameters");

    for (const auto& [id, connections] : macros)
    {
        // A macro without connections still gets its empty list, which macroConnections() needs to
        // find for "Mix".
        juce::ValueTree list ("Connections");

        for (const auto& c : connections)
            list.appendChild (c, nullptr);

        parameters.appendChild (
            juce::ValueTree ("Parameter", { { "ID", id }, { "MinValue", -100.0 }, { "MaxValue", 0.0 }, { "Value", -20.0 } }, { list }),
            nullptr);
    }

    container.appendChild (parameters, nullptr);
    return container;
}

/** Answers each menu with the item of a text and keeps the menus. */
struct MenuPrompts final : TestPrompts
{
    // Stands in for the user's choice. It searches the menu and its submenus for the item whose
    // text equals the answer and replies with its ID, or with 0, the value JUCE uses for a
    // dismissed menu, if none matches.
    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        menus.push_back (menu);
        auto id = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == answer)
                id = it.getItem().itemID;

        // The reply is posted rather than called directly, so the code that opened the menu has
        // returned before the answer arrives, as with a real menu.
        juce::MessageManager::callAsync ([reply, id] { reply (id); });
    }

    // Has to be set before the click that opens the menu, because it is compared while the menu is
    // being opened.
    juce::String answer;
    std::vector<juce::PopupMenu> menus;
};

// Fixture with a root "net" around "chain1", which holds the gains "g" and "c". The editor is
// already showing when a test body starts, and menus are answered by the fixture's own prompts.
struct MacroEditors : EditorFixture
{
    MacroEditors()
    {
        controller.setPrompts (&prompts);

        // "g" is driven by chain1's "Gain" and by the root's "Other"; "c" by nothing.
        auto chain = withMacros (makeNode ("container.chain", "chain1", { makeNode ("core.gain", "g"), makeNode ("core.gain", "c") }),
                                 { { "Gain", { connection ("g", "Gain"), connection ("g", "Smoothing") } }, { "Mix", {} } });
        build (withMacros (makeNode ("container.chain", "net", { chain }), { { "Other", { connection ("g", "Gain") } } }));
        showEditor();
    }

    ~MacroEditors() override
    {
        // The order matters. The kept menus, the window and the host go first, then the pending
        // messages run while the prompts still exist. The controller gets its own prompts back
        // last, because this fixture's members are destroyed before the base class that holds the
        // controller.
        prompts.menus.clear();
        window.reset();
        host.reset();
        pumpPending();
        controller.setPrompts (&controller.testPrompts);
    }

    // Searches only the components now showing and returns nullptr if none belongs to that node
    // and parameter.
    ParameterSlider* knob (const juce::String& nodeId, const juce::String& parameterId) const
    {
        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *getGraph());

        for (auto* k : knobs)
            if (k->getNode() == node (nodeId) && k->getName() == parameterId)
                return k;

        return nullptr;
    }

    ZoomableViewport& viewport() const { return *getGraph()->findParentComponentOfClass<ZoomableViewport>(); }
    // Gives nullptr both when no popup is open and when the open one is of another type, so it can
    // be polled for opening and closing.
    MacroPropertyEditor* popup() const { return dynamic_cast<MacroPropertyEditor*> (viewport().getPopupContent()); }

    MacroPropertyEditor& rightClick (ParameterSlider& k)
    {
        WindowMouse (k, juce::ModifierKeys::rightButtonModifier).click (k.getLocalBounds().getCentre().toFloat());
        // A failed wait is only recorded here, since a gtest ASSERT cannot be used in a function
        // that returns a value. The reference returned is good only while the popup stays open.
        EXPECT_TRUE (pumpUntil ([&] { return popup() != nullptr; }));
        return *popup();
    }

    // Reads the rows as the user sees them. A title names the source for a knob's editor and the
    // target in list mode, so the connection from chain1's "Gain" to "g" reads "chain1.Gain" in
    // one and "g.Gain" in the other.
    static juce::StringArray titles (const MacroPropertyEditor& editor)
    {
        juce::StringArray t;

        for (auto* e : editor.getConnectionEditors())
            t.add (MacroPropertyEditor::ConnectionEditor::getTitle (! editor.isListMode(), e->getConnection()));

        return t;
    }

    // Returns a handle to the live list, so appending to it changes the network that the open
    // editor is showing.
    juce::ValueTree macroConnections (const juce::String& containerId, const juce::String& macroId) const
    {
        return node (containerId)->findParameterById (macroId)->getTreeWithValue().getChildWithName ("Connections");
    }

    MenuPrompts prompts;
};
} // namespace

TEST_F (MacroEditors, AKnobsEditorListsItsSourcesAndTheSearchKeepsTheMatchingOnes)
{
    auto* gain = knob ("g", "Gain");
    ASSERT_NE (gain, nullptr);
    auto& editor = rightClick (*gain);
    EXPECT_EQ (editor.getName(), "Edit Parameter");
    EXPECT_FALSE (editor.isListMode());
    // Sources run from the nearest container outwards: chain1 encloses the knob directly, and net
    // encloses chain1.
    EXPECT_EQ (titles (editor), juce::StringArray ({ "chain1.Gain", "net.Other" }));
    EXPECT_TRUE (editor.getAddButton().isVisible());
    savePicture (paintToImage (*host), "macro_property_editor");

    auto& search = editor.getContent().searchField;
    WindowMouse (search).click (search.getLocalBounds().getCentre().toFloat());
    // Typed keys go to the component with the focus, so the test waits for the field to have it
    // before typing.
    ASSERT_TRUE (pumpUntil ([&] { return search.hasKeyboardFocus (false); }));
    type ("GAIN");
    // The search ignores case and looks at the source's title. "net.Other" is dropped even though
    // the parameter it drives is called "Gain".
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "chain1.Gain" }); }));

    // One backspace for each of the four letters; with the field empty again, both sources return.
    for (int i = 0; i < 4; ++i)
        press (juce::KeyPress::backspaceKey);

    ASSERT_TRUE (pumpUntil ([&] { return titles (editor).size() == 2; }));
}

TEST_F (MacroEditors, AKnobsEditorFollowsADeletedSourceAndItsUndo)
{
    auto& editor = rightClick (*knob ("g", "Gain"));
    ASSERT_EQ (titles (editor), juce::StringArray ({ "chain1.Gain", "net.Other" }));

    // Separates the deletion from earlier changes, so one undo restores just that connection.
    undo().beginNewTransaction();
    auto& deleteButton = editor.getConnectionEditors()[0]->getDeleteButton();
    WindowMouse (deleteButton).click (deleteButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "net.Other" }); }));
    // chain1's "Gain" drives two parameters of "g". Deleting the row in the editor of the "Gain"
    // knob removes one connection and leaves the one to "Smoothing".
    EXPECT_EQ (macroConnections ("chain1", "Gain").getNumChildren(), 1);
    EXPECT_EQ (macroConnections ("chain1", "Gain").getChild (0)["ParameterId"].toString(), "Smoothing");

    ASSERT_TRUE (undo().undo());
    // The comparison includes the order, so the restored source has to return to the first row and
    // not to the end.
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "chain1.Gain", "net.Other" }); }));
}

TEST_F (MacroEditors, AMacrosEditorFollowsItsListThroughDeleteUndoAndAdditions)
{
    auto& macros = dynamic_cast<ContainerComponent&> (*componentOf ("chain1"));
    // The first knob belongs to "Gain", the first macro given to chain1 in the constructor.
    auto* macroKnob = dynamic_cast<MacroParameterSlider*> (macros.getParameterComponent().getKnobs().getFirst());
    ASSERT_NE (macroKnob, nullptr);

    auto& editor = rightClick (macroKnob->getSlider());
    EXPECT_TRUE (editor.isListMode());
    // Adding is offered for a knob that looks for a source; a macro's list of targets has no such
    // button.
    EXPECT_FALSE (editor.getAddButton().isVisible());
    EXPECT_EQ (titles (editor), juce::StringArray ({ "g.Gain", "g.Smoothing" }));

    undo().beginNewTransaction();
    auto& deleteButton = editor.getConnectionEditors()[0]->getDeleteButton();
    WindowMouse (deleteButton).click (deleteButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "g.Smoothing" }); }));
    EXPECT_EQ (macroConnections ("chain1", "Gain").getNumChildren(), 1);

    ASSERT_TRUE (undo().undo());
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "g.Gain", "g.Smoothing" }); }));

    // A connection made while it is open joins the list.
    macroConnections ("chain1", "Gain").appendChild (connection ("c", "Gain"), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor).size() == 3; }));
    EXPECT_EQ (titles (editor)[2], "c.Gain");
}

TEST_F (MacroEditors, GoToClosesThePopupAndSelectsOnlyTheTargetNodeWithTheKeysOnTheGraph)
{
    // Starts with nothing selected, so the selection checked below can only come from the click.
    network->getSelection().deselectAll();
    auto& macros = dynamic_cast<ContainerComponent&> (*componentOf ("chain1"));
    auto* macroKnob = dynamic_cast<MacroParameterSlider*> (macros.getParameterComponent().getKnobs().getFirst());
    ASSERT_NE (macroKnob, nullptr);
    auto& editor = rightClick (macroKnob->getSlider());
    ASSERT_FALSE (editor.getConnectionEditors().isEmpty());

    auto& go = editor.getConnectionEditors()[0]->getGotoButton();
    WindowMouse (go).click (go.getLocalBounds().getCentre().toFloat());
    // The button and the editor belong to the popup, so neither reference is used once it has
    // closed.
    ASSERT_TRUE (pumpUntil ([&] { return popup() == nullptr; }));
    EXPECT_TRUE (network->getSelection().isSelected (node ("g")));
    EXPECT_FALSE (network->getSelection().isSelected (node ("chain1")));

    // Node components take no focus of their own: the keys go to the graph, which acts on the selection.
    EXPECT_TRUE (getGraph()->hasKeyboardFocus (true));
}

TEST_F (MacroEditors, AddConnectionOffersTheEnclosingMacrosNearestFirstAndConnectsTheChosenOne)
{
    auto* free = knob ("c", "Gain");
    ASSERT_NE (free, nullptr);
    auto& editor = rightClick (*free);
    EXPECT_TRUE (editor.getConnections().isEmpty());
    // With no connections the list area is hidden but still counts 10 pixels towards the height.
    EXPECT_FALSE (editor.getViewport().isVisible());
    EXPECT_EQ (editor.getListHeight(), 10);
    // Taken while the list is empty, to compare with the height after the first connection.
    const auto heightWithout = editor.getHeight();

    prompts.answer = "chain1Mix";
    WindowMouse (editor.getAddButton()).click (editor.getAddButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpUntil ([&] { return macroConnections ("chain1", "Mix").getNumChildren() == 1; }));
    EXPECT_EQ (macroConnections ("chain1", "Mix").getChild (0)["NodeId"].toString(), "c");

    // The open list shows it, grown to the height of one connection.
    ASSERT_TRUE (pumpUntil ([&] { return titles (editor) == juce::StringArray ({ "chain1.Mix" }); }));
    // Only the list's share changes: its 10 pixels for an empty list are replaced by 210 for one
    // connection, and the rest of the popup keeps its height.
    EXPECT_EQ (editor.getHeight(), heightWithout - 10 + 210);
    EXPECT_TRUE (editor.getViewport().isVisible());

    ASSERT_EQ (prompts.menus.size(), 1u);
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (prompts.menus[0], true); it.next();)
        items.add (it.getItem().text);

    // The heading comes first, then chain1's macros in their own order, then those of the root.
    // Each item joins the container's name and the macro's, which is why the answer above is
    // "chain1Mix".
    EXPECT_EQ (items, juce::StringArray ({ "Connect to Macro Parameter", "chain1Gain", "chain1Mix", "netOther" }));
}

TEST_F (MacroEditors, TheListGrowsBy110AConnectionUpTo700AndShowsTheResizerFromThree)
{
    auto macro = node ("chain1")->findParameterById ("Mix")->getTreeWithValue();
    auto list = macro.getChildWithName ("Connections");
    // The first connection takes 210 and each further one 110, so five need 210 + 4 * 110 = 650.
    // Six would need 760 and are held at 700.
    const std::pair<int, int> heights[] { { 0, 10 }, { 1, 210 }, { 2, 320 }, { 5, 650 }, { 6, 700 } };
    // Six different targets, as many as the largest count above, so no connection in a round
    // repeats another.
    const char* targets[][2] { { "g", "Gain" }, { "g", "Smoothing" }, { "g", "ResetValue" },
                               { "c", "Gain" }, { "c", "Smoothing" }, { "c", "ResetValue" } };

    for (const auto& [count, height] : heights)
    {
        // Clears what the last round left, so the list holds exactly as many connections as this
        // round's count.
        list.removeAllChildren (nullptr);

        for (int i = 0; i < count; ++i)
            list.appendChild (connection (targets[i][0], targets[i][1]), nullptr);

        MacroPropertyEditor editor (node ("chain1"), macro, "Connections");
        EXPECT_EQ (editor.getListHeight(), height) << count;
        // The first child's height is added to the list's, so the total is checked without fixing
        // the size of that part here.
        EXPECT_EQ (editor.getHeight(), height + editor.getChildComponent (0)->getHeight()) << count;
        EXPECT_EQ (editor.getResizer().isVisible(), count > 2) << count;
        EXPECT_EQ (editor.getViewport().isVisible(), count > 0) << count;
    }
}

TEST_F (EditorFixture, AModulationSourcesRightClickListsItsTargets)
{
    auto pma = makeNode ("control.pma", "pma");
    // A modulation source keeps its targets in its own ModulationTargets list, not in the
    // Connections of a parameter as a macro does.
    pma.appendChild (juce::ValueTree ("ModulationTargets", {}, { connection ("g", "Gain") }), nullptr);
    build (makeNode ("container.chain", "net", { pma, makeNode ("core.gain", "g") }));
    showEditor();

    juce::Array<ModulationSourceBaseComponent*> strips;
    collectShowingComponents (strips, *getGraph());
    ASSERT_FALSE (strips.isEmpty());

    WindowMouse (*strips[0]).click (strips[0]->getLocalBounds().getCentre().toFloat());
    auto& viewport = *getGraph()->findParentComponentOfClass<ZoomableViewport>();
    // Runs the pending messages before checking, so a popup opened late by the left click would be
    // noticed too.
    pumpPending();
    EXPECT_EQ (viewport.getPopupContent(), nullptr);

    WindowMouse (*strips[0], juce::ModifierKeys::rightButtonModifier).click (strips[0]->getLocalBounds().getCentre().toFloat());
    auto* editor = dynamic_cast<MacroPropertyEditor*> (viewport.getPopupContent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "Edit Modulation Targets");
    EXPECT_TRUE (editor->isListMode());
    ASSERT_EQ (editor->getConnectionEditors().size(), 1);
    // Passing false asks for the target's name, as titles() does for an editor in list mode.
    EXPECT_EQ (MacroPropertyEditor::ConnectionEditor::getTitle (false, editor->getConnectionEditors()[0]->getConnection()), "g.Gain");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (EditorFixture, OnlyAnUnscaledModulationSourceShowsTheSecondIcon)
{
    build (makeNode ("container.chain", "net", { makeNode ("control.pma", "scaled"), makeNode ("control.pma_unscaled", "raw") }));
    showEditor();

    juce::Array<nodalis::NodeComponent*> nodeComponents;
    collectShowingComponents (nodeComponents, *getGraph());

    // The plain strip, placed in the node's component as a node's editor places it.
    const auto secondIconPixels = [&] (const char* id)
    {
        nodalis::ModulationSourceBaseComponent strip (nullptr);

        // Joining the node's component is what lets the strip find its source node. For "none"
        // nothing matches and the strip stays without a parent. It is a local, and a JUCE
        // component leaves its parent when it is destroyed, so each call starts clean.
        for (auto* nc : nodeComponents)
            if (nc->getNode() == node (id))
                nc->addChildComponent (strip);

        const auto image = paintToImage (strip);
        // The first icon has to be painted in every case, which also proves that the picture is
        // not blank.
        EXPECT_GT (countPixels (image, { 4, 4, 20, 20 }, juce::Colour (0xff717171), 40), 10) << id;
        return std::pair { strip.getSourceNode() != nullptr, countPixels (image, { 232, 4, 20, 20 }, juce::Colour (0xff717171), 40) };
    };

    const auto [scaledFound, scaled] = secondIconPixels ("scaled");
    const auto [rawFound, raw] = secondIconPixels ("raw");
    // The strip without a node gives the baseline: the pixels of that colour that the second
    // icon's area has without an icon.
    const auto [looseFound, loose] = secondIconPixels ("none");
    EXPECT_TRUE (scaledFound);
    EXPECT_TRUE (rawFound);
    EXPECT_FALSE (looseFound);
    EXPECT_EQ (scaled, loose) << "the frame only";
    // The margin of 10 pixels makes sure that a real icon was painted and not just a slightly
    // different edge.
    EXPECT_GT (raw, scaled + 10);

    // Outside a source node a right click shows nothing.
    nodalis::ModulationSourceBaseComponent strip (nullptr);
    showInWindow (strip);
    // No node and no graph surround this strip, so the click has no popup to open and only needs
    // to return normally.
    WindowMouse (strip, juce::ModifierKeys::rightButtonModifier).click (strip.getLocalBounds().getCentre().toFloat());
}
} // namespace vexa::test
