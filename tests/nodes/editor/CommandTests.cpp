/*
 * Runs the editor's commands on a selection, by key press or by calling the action, and checks the
 * value tree, the selection, the zoom and the undo steps that result. One fixture supplies a
 * network with nested containers, and its helpers select nodes by id and read the tree back. Many
 * tests undo at the end to show that a command on several nodes forms one step; where a test
 * prepares state through the undo manager, it begins a new transaction first, so that the undo
 * stops at the command. The last test builds its own network and looks at which entries of the
 * wrap menu are enabled.
 */
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/NodeLayout.h"
#include "nodes/editor/PropertyEditor.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A chain of five, whose third (A) stores a connection that names the fifth (B), and a nested container. */
struct Commands : EditorFixture
{
    // The tests address the root's seven children by position: gain1 0, filter2 1, A 2, x 3, B 4,
    // outer 5, side 6. Adding or moving a node here shifts the indices and counts they expect.
    Commands()
    {
        // The stored connection gives "A" a reference to "B", so that duplicating both shows
        // whether the copy's reference is renamed along with the copies.
        auto a = makeNode ("core.gain", "A");
        a.addChild (
            juce::ValueTree ("Bookkeeping", {}, { juce::ValueTree ("Connection", { { "NodeId", "B" }, { "ParameterId", "Gain" } }) }), -1,
            nullptr);

        build (makeNode (
            "container.chain", "net",
            { makeNode ("core.gain", "gain1"), makeNode ("core.gain", "filter2"), a, makeNode ("core.gain", "x"),
              makeNode ("core.gain", "B"),
              makeNode ("container.chain", "outer", { makeNode ("container.split", "inner", { makeNode ("core.gain", "deep") }) }),
              makeNode ("container.chain", "side", { makeNode ("core.gain", "sideGain") }) }));
    }

    // A value tree is a handle to shared data, so the returned list is live and its child order is
    // the order of the nodes in the chain.
    juce::ValueTree rootNodes() const { return network->getRootNode()->getValueTree().getChildWithName ("Nodes"); }

    // Replaces the selection instead of adding to it. The nodes are added in the order given,
    // which the bookmark test relies on for its stored text.
    void select (std::initializer_list<const char*> ids)
    {
        network->getSelection().deselectAll();

        for (const auto* id : ids)
            network->getSelection().addToSelection (node (id));
    }

    // A node that was never folded may lack the property; the missing value converts to false and
    // the node reads as open.
    bool isFolded (const char* id) const { return (bool) node (id)->getValueTree()["Folded"]; }

    ZoomableViewport& viewport() const { return getWindow().getCanvas(); }
};
} // namespace

// Two selected nodes lie in the root and one in "side", so the root grows from 7 to 9 children and
// "side" from 1 to 2. "B" at index 4 is the last selected node of the root; the copies go to 5 and
// 6, with that of "B" ahead of that of "A".
TEST_F (Commands, DuplicatesFollowTheLastSelectedNodeLaterNodeFirstAndNameEachOther)
{
    showEditor();
    select ({ "A", "B", "sideGain" });

    EXPECT_TRUE (press ('d', juce::ModifierKeys::ctrlModifier));

    // A copy in another container follows its own source there.
    const auto sideNodes = node ("side")->getValueTree().getChildWithName ("Nodes");
    ASSERT_EQ (sideNodes.getNumChildren(), 2);
    EXPECT_TRUE (sideNodes.getChild (1)["ID"].toString().startsWith ("sideGain"));
    EXPECT_EQ (rootNodes().getNumChildren(), 9);

    auto copyOfB = rootNodes().getChild (5), copyOfA = rootNodes().getChild (6);
    EXPECT_EQ (rootNodes().getChild (4)["ID"].toString(), "B");
    EXPECT_EQ (copyOfA["FactoryPath"].toString(), "core.gain");
    EXPECT_NE (copyOfA["ID"].toString(), "A");
    EXPECT_NE (copyOfB["ID"].toString(), "B");
    EXPECT_TRUE (copyOfA["ID"].toString().startsWith ("A"));
    EXPECT_TRUE (copyOfB["ID"].toString().startsWith ("B"));
    // The copy of "A" points at the copy of "B", whatever id that got, while the next check shows
    // that the original "A" still points at the original "B".
    EXPECT_EQ (copyOfA.getChildWithName ("Bookkeeping").getChild (0)["NodeId"].toString(), copyOfB["ID"].toString());
    EXPECT_EQ (rootNodes().getChild (2).getChildWithName ("Bookkeeping").getChild (0)["NodeId"].toString(), "B");

    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (rootNodes().getNumChildren(), 7);
}

TEST_F (Commands, BypassColourAndFoldActOnTheWholeSelectionInOneStepEach)
{
    auto& graph = showEditor();
    // The selection starts mixed: one node bypassed, the other not. A flip of each node on its own
    // would leave "filter2" bypassed, whereas the command brings both to the same state.
    node ("gain1")->setNodeProperty ("Bypassed", true);
    // Ends the step that the preparation belongs to. Without it the undo below could take back the
    // bypass set here together with the command.
    undo().beginNewTransaction();
    select ({ "gain1", "filter2" });

    EXPECT_TRUE (DspNetworkGraph::Actions::flipSelectionBypass (graph));
    EXPECT_FALSE (node ("gain1")->isBypassed());
    EXPECT_FALSE (node ("filter2")->isBypassed());
    EXPECT_TRUE (undo().undo());
    EXPECT_TRUE (node ("gain1")->isBypassed());

    const auto colourBefore = node ("filter2")->getValueTree()["NodeColour"];
    EXPECT_TRUE (DspNetworkGraph::Actions::randomizeSelectionColours (graph));
    const auto first = node ("gain1")->getValueTree()["NodeColour"];
    // An opaque colour has its top bit set and does not fit a signed 32-bit integer, so it is
    // stored as a 64-bit one and narrowed to the unsigned type for reading.
    EXPECT_TRUE (first.isInt64());
    EXPECT_EQ (first, node ("filter2")->getValueTree()["NodeColour"]);
    const auto colour = juce::Colour ((juce::uint32) (juce::int64) first);
    // The hue is random, but saturation and brightness are fixed. The tolerance covers the
    // rounding to 8 bits per channel, where one step is about 0.004.
    EXPECT_NEAR (colour.getSaturation(), 0.5f, 0.01f);
    EXPECT_NEAR (colour.getBrightness(), 0.7f, 0.01f);
    EXPECT_EQ (colour.getAlpha(), 255);
    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (node ("filter2")->getValueTree()["NodeColour"], colourBefore);

    // The folding is triggered by key, so the graph needs the keyboard focus for the press to
    // reach it.
    graph.grabKeyboardFocus();
    EXPECT_TRUE (press ('f', {}, 'f'));
    EXPECT_TRUE (isFolded ("gain1"));
    EXPECT_TRUE (isFolded ("filter2"));
    EXPECT_TRUE (press ('f', {}, 'f'));
    EXPECT_FALSE (isFolded ("gain1"));
    // Each press is a step of its own: this undo takes back the second one only, which leaves the
    // nodes folded again.
    EXPECT_TRUE (undo().undo());
    EXPECT_TRUE (isFolded ("gain1"));
}

TEST_F (Commands, SwappingOrientationTurnsOnlySerialContainersAndResetsTheZoom)
{
    auto& graph = showEditor();
    // Gives the two serial containers opposite directions, "outer" being vertical by default.
    // Passing no undo manager keeps this out of the history, so the undo at the end returns "side"
    // to false and not to its earlier state.
    node ("side")->getValueTree().setProperty ("IsVertical", false, nullptr);
    select ({ "outer", "inner", "side", "gain1" });
    viewport().applyZoom (0.5f);

    EXPECT_TRUE (DspNetworkGraph::Actions::swapContainerOrientation (graph));
    // The fallback of true matters: a container without the property counts as vertical, so a
    // missing value here would fail the check.
    EXPECT_FALSE ((bool) node ("outer")->getValueTree().getProperty ("IsVertical", true));
    EXPECT_TRUE ((bool) node ("side")->getValueTree()["IsVertical"]);
    // The split container and the plain node are selected too, but they must not even receive the
    // property.
    EXPECT_FALSE (node ("inner")->getValueTree().hasProperty ("IsVertical"));
    EXPECT_FALSE (node ("gain1")->getValueTree().hasProperty ("IsVertical"));
    EXPECT_TRUE (graph.getTransform().isIdentity());
    EXPECT_FLOAT_EQ (viewport().getZoom(), 1.0f);

    EXPECT_TRUE (undo().undo());
    EXPECT_TRUE ((bool) node ("outer")->getValueTree().getProperty ("IsVertical", true));
    EXPECT_FALSE ((bool) node ("side")->getValueTree()["IsVertical"]);
}

TEST_F (Commands, SelectingTheNodesWithErrorsReplacesTheSelectionButLeavesOutChildrenOfSelectedOnes)
{
    auto& graph = showEditor();
    select ({ "gain1" });

    // "deep" lies inside "inner", and both have an error. Selecting the two would make a later
    // command act on "deep" twice, once by itself and once with its parent, so the parent stands
    // for both.
    for (const auto* id : { "A", "inner", "deep" })
        network->getErrorList().recordError (*node (id), { Error::ErrorCode::InitialisationError }, "broken");

    EXPECT_TRUE (DspNetworkGraph::Actions::selectNodesWithError (graph));

    auto& selection = network->getSelection();
    EXPECT_EQ (selection.getNumSelected(), 2);
    EXPECT_TRUE (selection.isSelected (node ("A")));
    EXPECT_TRUE (selection.isSelected (node ("inner")));
    EXPECT_FALSE (selection.isSelected (node ("deep")));

    network->getErrorList().clearErrors (nullptr);
    // With no errors left the command still reports success and leaves an empty selection, not the
    // old one.
    EXPECT_TRUE (DspNetworkGraph::Actions::selectNodesWithError (graph));
    EXPECT_EQ (selection.getNumSelected(), 0);
}

TEST_F (Commands, ZoomKeysStepByATenthDownToAQuarter)
{
    auto& graph = showEditor();

    viewport().applyZoom (0.3f);
    EXPECT_TRUE (press ('+', juce::ModifierKeys::ctrlModifier, '+'));
    // The step is relative to the current zoom: 0.3 times 1.1 is 0.33, where a fixed step of 0.1
    // would give 0.4.
    EXPECT_NEAR (viewport().getZoom(), 0.33f, 1.0e-5f);

    viewport().applyZoom (0.26f);
    EXPECT_TRUE (press ('-', juce::ModifierKeys::ctrlModifier, '-'));
    // A tenth less than 0.26 would be about 0.234, so the result is held at the lower limit of
    // 0.25.
    EXPECT_FLOAT_EQ (viewport().getZoom(), 0.25f);
    // At the limit nothing changes and the key is reported as not handled.
    EXPECT_FALSE (press ('-', juce::ModifierKeys::ctrlModifier, '-'));
    EXPECT_FLOAT_EQ (viewport().getZoom(), 0.25f);
    juce::ignoreUnused (graph);
}

TEST_F (Commands, FoldingTheUnselectedKeepsADeepNodeItsContainersAndItsContentOpenAndFitsThemLater)
{
    auto& graph = showEditor();
    select ({ "inner" });

    EXPECT_TRUE (DspNetworkGraph::Actions::foldUnselectedNodes (graph));
    // The viewport shows a picture of its content while the folding takes effect, and the zoom is
    // fitted afterwards. Measuring before the picture is gone would use the old layout.
    EXPECT_TRUE (viewport().isShowingContentImage());

    for (const auto* open : { "outer", "inner", "deep" })
        EXPECT_FALSE (isFolded (open)) << open;

    for (const auto* folded : { "gain1", "A", "side", "sideGain" })
        EXPECT_TRUE (isFolded (folded)) << folded;

    EXPECT_FALSE (isFolded ("net"));

    ASSERT_TRUE (pumpUntil ([this] { return ! viewport().isShowingContentImage(); }));
    auto* inner = componentOf ("inner");
    ASSERT_NE (inner, nullptr);
    // The bounds are taken in the graph's own coordinates, so the graph's zoom does not enter
    // them. The margin is 10 pixels on each side, which adds 20 to both width and height.
    const auto area = graph.getLocalArea (inner, inner->getLocalBounds()).expanded (10);
    // The tighter of the two ratios wins, held between 0.25 and 1.5. A view of 800 by 600 and an
    // area of 400 by 1000 give 2 and 0.6, so 0.6 is used; an area of 200 by 100 would stop at 1.5,
    // and one 4000 high, with 0.15, at 0.25.
    const auto expected = std::max (0.25f, std::min ({ 1.5f, (float) viewport().getWidth() / (float) area.getWidth(),
                                                       (float) viewport().getHeight() / (float) area.getHeight() }));
    EXPECT_FLOAT_EQ (viewport().getZoom(), expected);

    // One step brings every fold back.
    EXPECT_TRUE (undo().undo());
    EXPECT_FALSE (isFolded ("gain1"));
}

TEST_F (Commands, UpOnAFirstChildSelectsItsContainerButNotWithShift)
{
    auto& graph = showEditor();
    select ({ "deep" });
    graph.grabKeyboardFocus();

    // With shift the move to the container is turned down: the key is not handled and the
    // selection stays.
    EXPECT_FALSE (press (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (network->getSelection().isSelected (node ("deep")));

    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_TRUE (network->getSelection().isSelected (node ("inner")));
    EXPECT_EQ (network->getSelection().getNumSelected(), 1);

    // Down goes into an open container; from a last child to the next sibling of its parent, which "inner" lacks.
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_TRUE (network->getSelection().isSelected (node ("deep")));
    // "deep" is the last child of "inner", and "inner" is the only child of "outer", so there is
    // nowhere to go.
    EXPECT_FALSE (press (juce::KeyPress::downKey));

    select ({ "sideGain" });
    // The same holds one level up: "side" is the last child of the root.
    EXPECT_FALSE (press (juce::KeyPress::downKey));

    // Going to the one selected node keeps it selected, and opens what folds it.
    node ("inner")->getValueTree().setProperty ("Folded", true, nullptr);
    select ({ "deep" });
    EXPECT_TRUE (DspNetworkGraph::Actions::goToSelectedNode (graph));
    EXPECT_TRUE (network->getSelection().isSelected (node ("deep")));
    EXPECT_EQ (network->getSelection().getNumSelected(), 1);
    EXPECT_FALSE ((bool) node ("inner")->getValueTree()["Folded"]);
}

TEST_F (Commands, PropertiesWithoutASelectionEditTheNetworkAndPassTheKeyOn)
{
    auto& graph = showEditor();
    graph.grabKeyboardFocus();

    // The popup opens although the press is reported as not handled, so a test of the return value
    // alone would miss it.
    EXPECT_FALSE (press ('p', {}, 'p'));
    auto* editor = dynamic_cast<PropertyEditor*> (viewport().getPopupContent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getName(), "Edit Network Properties");
    EXPECT_EQ (editor->getWidth(), 400);
}

TEST_F (Commands, BookmarksStoreTheSelectionByNameAndRecallItFoldingTheRest)
{
    auto& graph = showEditor();
    auto& prompts = controller.testPrompts;

    select ({ "gain1", "filter2" });
    prompts.textAnswers.add ("Mix");
    // Marks that the callback has not come yet. It cannot be -1, which is the answer for a
    // cancelled prompt, or 0 and above, which are bookmark indices.
    auto stored = -2;
    // The prompt answers later, so the result arrives through the callback. It writes to a local
    // variable by reference, and the test therefore waits for it before going on.
    DspNetworkGraph::Actions::storeBookmark (network.get(), [&] (int index) { stored = index; });
    ASSERT_TRUE (pumpUntil ([&] { return stored != -2; }));

    // This handle stays valid across the next two calls and shows their changes without being
    // fetched again.
    auto bookmarks = network->getValueTree().getChildWithName ("Bookmarks");
    EXPECT_EQ (stored, 0);
    ASSERT_EQ (bookmarks.getNumChildren(), 1);
    EXPECT_EQ (bookmarks.getChild (0)["ID"].toString(), "Mix");
    // The node ids are joined by semicolons in the order of the selection.
    EXPECT_EQ (bookmarks.getChild (0)["Value"].toString(), "gain1;filter2");

    undo().beginNewTransaction();
    select ({ "gain1" });
    prompts.textAnswers.add ("Mix");
    stored = -2;
    DspNetworkGraph::Actions::storeBookmark (network.get(), [&] (int index) { stored = index; });
    ASSERT_TRUE (pumpUntil ([&] { return stored != -2; }));

    // A name that exists already is overwritten in place: the index stays 0 and no second entry
    // appears.
    EXPECT_EQ (stored, 0);
    EXPECT_EQ (bookmarks.getNumChildren(), 1);
    EXPECT_EQ (bookmarks.getChild (0)["Value"].toString(), "gain1");
    // The transaction begun above separates the two stores, so this takes back the overwriting and
    // leaves the bookmark itself.
    EXPECT_TRUE (undo().undo());
    EXPECT_EQ (bookmarks.getChild (0)["Value"].toString(), "gain1;filter2");

    // A cancelled name stores nothing.
    stored = -2;
    DspNetworkGraph::Actions::storeBookmark (network.get(), [&] (int index) { stored = index; });
    ASSERT_TRUE (pumpUntil ([&] { return stored != -2; }));
    EXPECT_EQ (stored, -1);

    // Choosing it in the bar's box selects its nodes and folds the unrelated ones.
    network->getSelection().deselectAll();
    juce::ComboBox* box = nullptr;

    for (auto* item : getWindow().getActionButtons())
        if (auto* b = dynamic_cast<juce::ComboBox*> (item))
            box = b;

    ASSERT_NE (box, nullptr);
    // The box is filled after the change of the tree, so its two entries have to be waited for.
    // Entry id 1 is the bookmark at index 0.
    ASSERT_TRUE (pumpUntil ([&] { return box->getNumItems() == 2; }));
    // The synchronous notification makes the box's listeners run before the call returns.
    box->setSelectedId (1, juce::sendNotificationSync);

    EXPECT_TRUE (network->getSelection().isSelected (node ("gain1")));
    EXPECT_TRUE (network->getSelection().isSelected (node ("filter2")));
    EXPECT_EQ (network->getSelection().getNumSelected(), 2);
    EXPECT_TRUE (isFolded ("A"));
    EXPECT_TRUE (isFolded ("outer"));
    EXPECT_FALSE (isFolded ("gain1"));
    juce::ignoreUnused (graph);
}
} // namespace vexa::test

namespace vexa::test
{
using namespace nodalis;

using WrapMenu = EditorFixture;

// "gain1", "my_plyx1" and "mathexpr" are of the same type, core.gain, and differ in their ids
// alone. That item 8 is enabled for the last two shows that the menu goes by the id there.
TEST_F (WrapMenu, OffersTheDspNetworkForChainsAndCodeNodesOnly)
{
    // The registry keeps what node types record while somebody holds it, as the plug-in's controller does.
    const NodePropertyRegistry::Handle registry;

    build (makeNode ("container.chain", "net",
                     { makeNode ("core.gain", "gain1"), makeNode ("container.chain", "inner"), makeNode ("core.gain", "my_plyx1"),
                       makeNode ("control.timer", "timer1"), makeNode ("core.gain", "mathexpr") }));
    auto& graph = openEditor();

    // Selects the one node and builds a new menu each time, as the enabled state is worked out
    // from the selection when the menu is made.
    const auto isEnabled = [&] (const juce::String& id, int itemId)
    {
        network->getSelection().deselectAll();
        network->selectNodeWithModifiers (node (id), 0);
        const auto menu = DspNetworkGraph::Actions::createWrapMenu (graph);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == itemId)
                return it.getItem().isEnabled;

        // A missing item is a failure in its own right. Returning false alone would let the checks
        // that expect a disabled item pass without it.
        ADD_FAILURE() << "no item " << itemId;
        return false;
    };

    EXPECT_FALSE (isEnabled ("gain1", 8));
    EXPECT_TRUE (isEnabled ("gain1", 9));
    EXPECT_TRUE (isEnabled ("inner", 8));
    EXPECT_TRUE (isEnabled ("my_plyx1", 8));
    EXPECT_TRUE (isEnabled ("mathexpr", 8));

    // A type that may run code does so only in its "Custom" mode.
    ASSERT_TRUE (node ("timer1")->hasProperty ("Mode"));
    // The check for the property above keeps this from passing merely because the node type did
    // not record its modes.
    EXPECT_FALSE (isEnabled ("timer1", 8));
    node ("timer1")->setPropertyValue ("Mode", "Custom");
    EXPECT_TRUE (isEnabled ("timer1", 8));

    // Only a node that wraps a network can be exploded.
    EXPECT_FALSE (isEnabled ("inner", 6));
}
} // namespace vexa::test
