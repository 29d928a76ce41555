/*
 * Tests the popup that searches for a node and inserts it into the graph: how it opens, filters,
 * previews, takes keys and closes. The fixture builds a chain of two gains and clears the
 * clipboard; a click between them opens the popup with the insert position, and keys go to its
 * focused search field. Choosing an entry inserts the node later through the message loop, so the
 * tests pump before they look at the tree. Some tests make a KeyboardPopup directly when the
 * window and the mouse don't matter.
 */
#include "base/valuetree/Conversions.h"
#include "nodes/editor/ContainerComponent.h"
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/KeyboardPopup.h"
#include "ui/widgets/layout/ZoomableViewport.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
struct NodeSearch : EditorFixture
{
    NodeSearch()
    {
        build (makeNode ("container.chain", "net", { makeNode ("core.gain", "first"), makeNode ("core.gain", "second") }));
        // A node on the clipboard would become the first entry of the list, so leftovers from
        // elsewhere must not shift the entries that the tests count on.
        juce::SystemClipboard::copyTextToClipboard ({});
    }

    ZoomableViewport& viewport() const { return getWindow().getCanvas(); }
    // Gives null while no popup is open, which the tests use to wait for its opening and closing.
    KeyboardPopup* popup() const { return dynamic_cast<KeyboardPopup*> (viewport().getPopupContent()); }
    ContainerComponent& root() const { return dynamic_cast<ContainerComponent&> (*getGraph()->getRootComponent()); }

    /** Clicks into the root chain between its two children. */
    void clickBetweenTheNodes()
    {
        auto* a = componentOf ("first");
        auto* b = componentOf ("second");
        // The point lies 4 pixels inside the left edge and halfway down the gap: with a bottom of
        // 100 and a top of 120 it is at 110. Both nodes are measured in the coordinates of their
        // parent, to which the mouse is sent.
        const auto between = juce::Point<int> (a->getX() + 4, (a->getBottom() + b->getY()) / 2);
        WindowMouse (root()).move (between.toFloat()).click (between.toFloat());
        // An open popup is not enough: keys typed before the search field has the focus would go
        // elsewhere.
        ASSERT_TRUE (pumpUntil ([this] { return popup() != nullptr && popup()->getSearchField().hasKeyboardFocus (false); }));
    }

    // Gives -1 for a node that doesn't exist, so one check covers both presence and position.
    int indexOf (const juce::String& id) const { return node (id) != nullptr ? node (id)->getIndexInParent() : -1; }
};
} // namespace

TEST_F (NodeSearch, AClickBetweenTwoNodesOpensTheSearchWhoseReturnInsertsThereAndTheKeysUndoIt)
{
    showEditor();
    clickBetweenTheNodes();

    auto* search = popup();
    EXPECT_EQ (search->getName(), "Create Node");
    EXPECT_EQ (search->getContainer(), network->getRootNode());
    // The gap between the children 0 and 1 is index 1, the place that the new node takes while the
    // second one moves on.
    EXPECT_EQ (search->getInsertIndex(), 1);

    type ("gain");
    ASSERT_TRUE (pumpUntil ([&] { return search->getList().filterText == "gain"; }));
    auto& list = search->getList();
    ASSERT_GT (list.getNumItems(), 0);

    juce::StringArray shown;

    for (int i = 0; i < list.getNumItems(); ++i)
        shown.add (list.getItem (i)->getEntry().label);

    juce::StringArray expected;

    for (const auto& entry : list.getEntries())
        if (entry.label.contains ("gain"))
            expected.add (entry.label);

    // The filter has to keep the order of the entries, so the expected list is made by walking
    // them in that order.
    EXPECT_EQ (shown, expected);
    EXPECT_EQ (list.getCurrentIndex(), 0);
    EXPECT_TRUE (list.getItem (0)->isSelected());

    // Down past the last empties the search, Up comes back to the last.
    for (int i = 0; i < list.getNumItems(); ++i)
        press (juce::KeyPress::downKey);

    // With three items the selection goes from 0 to 1 and 2, and the third Down leaves the list.
    EXPECT_EQ (search->getSearchText(), "");
    EXPECT_EQ (list.getSelectedValue(), "");

    // As many Ups as there are items lead from no selection through the last item to the first.
    for (int i = 0; i < list.getNumItems(); ++i)
        press (juce::KeyPress::upKey);

    ASSERT_EQ (list.getSelectedValue(), "core.gain");
    const auto before = network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren();

    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return popup() == nullptr; }));

    auto inserted = network->getRootNode()->getValueTree().getChildWithName ("Nodes").getChild (1);
    ASSERT_EQ (inserted["FactoryPath"].toString(), "core.gain");
    const auto id = inserted["ID"].toString();
    EXPECT_EQ (network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren(), before + 1);
    EXPECT_TRUE (network->getSelection().isSelected (node (id)));

    ASSERT_TRUE (pumpUntil ([&] { return componentOf (id) != nullptr; }));
    // The popup that had the keyboard is gone, so the graph has to take the focus for the
    // shortcuts below to reach it.
    getGraph()->grabKeyboardFocus();

    EXPECT_TRUE (press (juce::KeyPress::deleteKey));
    EXPECT_EQ (indexOf (id), -1);

    EXPECT_TRUE (press ('z', juce::ModifierKeys::ctrlModifier, 'z'));
    EXPECT_EQ (indexOf (id), 1);

    EXPECT_TRUE (press ('y', juce::ModifierKeys::ctrlModifier, 'y'));
    EXPECT_EQ (indexOf (id), -1);

    // The whole insertion was one step.
    EXPECT_TRUE (press ('z', juce::ModifierKeys::ctrlModifier, 'z'));
    // The first undo takes back the deletion and the second the insertion. If inserting took
    // several steps, the node would still be at index 1.
    EXPECT_TRUE (press ('z', juce::ModifierKeys::ctrlModifier, 'z'));
    EXPECT_FALSE (network->getRootNode()->getValueTree().getChildWithName ("Nodes").getChild (1)["ID"].toString() == id);
}

TEST_F (NodeSearch, ANodeOnTheClipboardIsTheFirstEntryAndPastesAtTheIndex)
{
    auto copied = makeNode ("core.gain", "copied");
    // The clipboard text is a fixed prefix followed by the node's tree in Base64.
    juce::SystemClipboard::copyTextToClipboard ("Nodalis" + ValueTreeConversions::valueTreeToBase64 (copied));

    showEditor();
    clickBetweenTheNodes();

    auto& first = popup()->getList().getEntries().getReference (0);
    EXPECT_EQ (first.type, KeyboardPopup::ListEntry::clipboard);
    EXPECT_EQ (first.label, "copied");

    // Nothing was typed, so Return takes the entry that is selected from the start, the one from
    // the clipboard.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return popup() == nullptr; }));

    ASSERT_NE (node ("copied"), nullptr);
    EXPECT_EQ (indexOf ("copied"), 1);
    EXPECT_TRUE (network->getSelection().isSelected (node ("copied")));
}

TEST_F (NodeSearch, TagsFilterByTheirFactoryAndATypedTextKeepsTheEntryOrder)
{
    openEditor();
    KeyboardPopup search (*getGraph(), network->getRootNode(), 0);

    // No preview is built for the first entry until the selection changes.
    EXPECT_FALSE (search.hasPreview());

    search.getTags().selectTag ("core");
    EXPECT_EQ (search.getSearchText(), "core");

    for (int i = 0; i < search.getList().getNumItems(); ++i)
        EXPECT_TRUE (search.getList().getItem (i)->getEntry().label.contains ("core"));

    // Selecting the same tag again clears the search, and the list then shows each entry once
    // more.
    search.getTags().selectTag ("core");
    EXPECT_EQ (search.getSearchText(), "");
    EXPECT_EQ (search.getList().getNumItems(), search.getList().getEntries().size());

    // The preview's node and its random values leave the network's history alone.
    undo().clearUndoHistory();
    search.setSearchText ("core.gain");
    EXPECT_TRUE (pumpUntil ([&] { return search.hasPreview(); }));
    EXPECT_FALSE (undo().canUndo());
    // Actions can also sit in the open transaction, so that is checked too.
    EXPECT_EQ (undo().getNumActionsInCurrentTransaction(), 0);

    // Without a documentation address the help opens nothing.
    EXPECT_EQ (search.getHelpLink(), "");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (NodeSearch, AChoiceThatArrivesAfterTheEditorClosedInsertsNothing)
{
    showEditor();
    clickBetweenTheNodes();
    const auto before = network->getNodeList().size();

    popup()->addNodeAndClose ("core.gain");
    // The choice has been posted but not carried out when the editor goes away. The pumping
    // delivers it to a popup that no longer exists, and the network must stay at its two nodes.
    host.reset();
    pumpPending();

    EXPECT_EQ (network->getNodeList().size(), before);
    EXPECT_EQ (network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren(), 2);
}

TEST_F (NodeSearch, EscapeClosesTheSearchButLeavesTheKeyUnused)
{
    showEditor();
    clickBetweenTheNodes();
    const auto before = network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren();

    // False means that the key was not consumed, so others can still react to Escape even though
    // the popup closes.
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return popup() == nullptr; }));
    EXPECT_EQ (network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren(), before);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (NodeSearch, UnplacedNodesAreOfferedAfterTheClipboardAndTheirDeleteButtonRemovesThem)
{
    openEditor();
    // The node is created in the network without being put into a container, which makes it an
    // unplaced one.
    ASSERT_NE (dynamic_cast<NodeBase*> (network->create ("core.gain", "loose").getObject()), nullptr);

    KeyboardPopup search (*getGraph(), network->getRootNode(), 0);
    auto& list = search.getList();
    const auto& first = list.getEntries().getReference (0);
    EXPECT_EQ (first.type, KeyboardPopup::ListEntry::unplacedNode);
    EXPECT_EQ (first.label, "loose");
    EXPECT_EQ (list.getEntries().getReference (1).type, KeyboardPopup::ListEntry::nodeType);

    auto* item = list.getItem (0);
    ASSERT_NE (item, nullptr);
    // The delete button is found by its position as the first child of the row. Rows of node types
    // have it too, but hidden.
    auto* deleteButton = dynamic_cast<juce::Button*> (item->getChildComponent (0));
    ASSERT_NE (deleteButton, nullptr);
    EXPECT_TRUE (deleteButton->isVisible());
    EXPECT_FALSE (dynamic_cast<juce::Button*> (list.getItem (1)->getChildComponent (0))->isVisible());

    deleteButton->triggerClick();
    // The list is read anew on each poll, because deleting rebuilds the entries and makes the
    // earlier references stale.
    ASSERT_TRUE (pumpUntil ([&] { return list.getEntries().getReference (0).type == KeyboardPopup::ListEntry::nodeType; }));
    EXPECT_EQ (node ("loose"), nullptr);
}
} // namespace vexa::test
