/*
 * Shows the table that watches script variables in a window and checks its rows, cells, menus,
 * tooltips and saved view settings. A test compiles a script, opens the table on it and finds rows
 * by name, where leading spaces stand for the depth. Menus and file choices go to queued prompts
 * that answer with ids set beforehand, so the answer has to be queued before the menu opens. Much
 * of the table's work is finished on a later turn of the message loop, which is why many checks
 * pump first. The table refers to the script and to the prompts and must be destroyed before them.
 */
#include "EditorTesting.h"
#include "base/async/Prompts.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "ui/debugging/ScriptWatchTable.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
namespace
{
/** The item of that id in a menu or its submenus. */
std::optional<juce::PopupMenu::Item> findItem (const juce::PopupMenu& menu, int id, const juce::String& text = {})
{
    // The iterator descends into submenus. The text is an extra condition for telling apart items
    // by more than their id. The item is returned as a copy, so it outlives a menu that was passed
    // as a temporary.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.itemID == id && (text.isEmpty() || item.text == text))
            return item;

    return std::nullopt;
}

// Tests reach rows by visible position. A row's index changes when others are expanded, pinned or
// filtered, so it has to be looked up again after such a step.
class WatchTableTest : public test::ScriptFixture
{
protected:
    void openTable (const juce::String& onInit)
    {
        compile (onInit);
        table = std::make_unique<ScriptWatchTable> (script, prompts);
        table->setSize (600, 400);
        test::showInWindow (*table);
    }

    void TearDown() override
    {
        if (table != nullptr)
            table->removeFromDesktop();

        // The recorded menus are dropped before the table that they were made by, and the table
        // goes while the prompts and the script still exist.
        prompts.menus.clear();
        table.reset();
    }

    int findRow (const juce::String& name) const
    {
        // Looks at visible rows alone, so a child of a collapsed row gives -1. The first match
        // wins: a pinned row, which stands at the top as well as in the tree, is found at the top.
        for (int i = 0; i < table->getNumVisibleRows(); ++i)
            if (table->getVisibleRow (i)->name == name)
                return i;

        return -1;
    }

    juce::StringArray rowNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < table->getNumVisibleRows(); ++i)
            names.add (table->getVisibleRow (i)->name);

        return names;
    }

    juce::Point<float> rowPosition (int row, float x) const
    {
        // The 24 pixels are the bar above the list, followed by the header and half a row. With
        // rows of 24 pixels, row 2 is hit at 24 + header + 2.5 * 24 = 60 below the header's end.
        // Scrolling is not taken into account, so the list has to be at its top.
        return { x, 24.0f + (float) table->getList().getHeaderHeight() + ((float) row + 0.5f) * (float) table->getList().getRowHeight() };
    }

    // An x below 30 hits the arrow, which expands or collapses a row that has children. Larger
    // values land in the other columns.
    void clickRow (int row, float x) { test::WindowMouse (*table).click (rowPosition (row, x)); }

    void chooseFromContextMenu (int row, int id)
    {
        // The row is selected first and the answer queued before the click, because opening the
        // menu already asks for its result. An id of 0 chooses nothing, which lets a test look at
        // the menu alone.
        table->getList().selectRow (row);
        prompts.answers.push_back (id);
        const auto menus = prompts.menus.size();
        test::WindowMouse (*table, juce::ModifierKeys::rightButtonModifier).click (rowPosition (row, 200.0f));
        // Exactly one more menu shows that the right click hit the table. The choice itself is
        // carried out by the pumping that follows.
        ASSERT_EQ (prompts.menus.size(), menus + 1);
        test::pumpPending();
    }

    void chooseFromSettingsMenu (int id)
    {
        prompts.answers.push_back (id);
        table->showSettingsMenu();
        test::pumpPending();
    }

    // Declared before the table, which keeps a reference to it: members are destroyed in reverse
    // order, so the prompts go last.
    test::QueuedMenuPrompts prompts;
    std::unique_ptr<ScriptWatchTable> table;
};

// The same search as the fixture's findRow, for a table that a test owns itself.
int findRowIn (ScriptWatchTable& table, const juce::String& name)
{
    for (int i = 0; i < table.getNumVisibleRows(); ++i)
        if (table.getVisibleRow (i)->name == name)
            return i;

    return -1;
}

// Gives a value at depth 1, one at depth 2, an array and a namespace, so that naming, expanding,
// searching and pinning can share one script.
constexpr auto objScript = "var obj = { x: 1, inner: { deep: 3 } };\nconst arr = [1, 2, 3];\nnamespace N { const c = 5; }";
} // namespace

// A row's name holds the whole path after its indent, while its cell drops what the parent already
// says: " obj.x" is shown as " x".
TEST_F (WatchTableTest, AChildRowIsNamedUnderItsParentAndShortenedInItsCell)
{
    openTable (objScript);
    const auto objRow = findRow ("obj");
    ASSERT_GE (objRow, 0);
    EXPECT_EQ (findRow (" obj.x"), -1) << "children of a collapsed row are hidden";

    // Ten pixels from the left lies on the arrow, so this click expands the row.
    clickRow (objRow, 10.0f);
    const auto child = findRow (" obj.x");
    ASSERT_GE (child, 0);
    auto* row = table->getVisibleRow (child);
    EXPECT_EQ (table->getCellText (ScriptWatchTable::NameColumn, row, false), " x");
    EXPECT_EQ (table->getCellText (ScriptWatchTable::ValueColumn, row, false), "1");
    // Expanding goes one level deep: inner has appeared, but it is itself collapsed and hides
    // deep.
    EXPECT_EQ (findRow ("  obj.inner.deep"), -1);

    chooseFromContextMenu (child, 1010);
    EXPECT_EQ (rowNames()[0], " obj.x") << "a pinned row comes first";
    // The search starts at index 1 to skip the pinned copy at the top, and finds the second one
    // directly below obj.
    EXPECT_EQ (rowNames().indexOf (" obj.x", false, 1), findRow ("obj") + 1) << "and stays at its place in the tree";
    // At the top there is no parent above the row to complete its name, so the cell shows the full
    // path and no indent.
    EXPECT_EQ (table->getCellText (ScriptWatchTable::NameColumn, table->getVisibleRow (0), false), "obj.x");

    // A second click in the first 30 pixels collapses the row again.
    clickRow (findRow ("obj"), 10.0f);
    // Collapsing takes the copy in the tree away. The pinned one at index 0 is not counted, since
    // the search begins after it.
    EXPECT_EQ (rowNames().indexOf (" obj.x", false, 1), -1);

    test::savePicture (test::paintToImage (*table), "WatchTablePinned");
}

TEST_F (WatchTableTest, APlaceholderTakesTheParentRowsName)
{
    struct Child final : DebugInformationBase
    {
        juce::String getNameText() const override { return "%PARENT%.member"; }
    };

    struct Parent final : DebugInformationBase
    {
        juce::String getNameText() const override { return "owner"; }
        int countChildElements() const override { return 3; }
        // Reports three children but gives null for the middle one, as a provider may for an
        // element that has gone.
        Ptr getChildElement (int index) override { return index == 1 ? nullptr : new Child(); }
    };

    // The children are built along with the row, down from depth 0. Their names get one space for
    // depth 1 and the parent's name in place of %PARENT%, which gives " owner.member".
    ScriptWatchTable::Info row (new Parent(), nullptr, 0);
    ASSERT_EQ (row.children.size(), 2) << "a null child makes no row";
    EXPECT_EQ (row.children[0]->name, " owner.member");
}

// A root is remembered by name. It has to survive the time in which the provider is missing, as
// there are then no rows to compare it with, but not a rebuild whose rows lack that name.
TEST_F (WatchTableTest, TheRootOutlivesARebuildWithoutAProvider)
{
    // Both roles in one object: the holder hands itself out as the provider while present is set
    // and null otherwise, which plays a script between two compilations.
    struct Holder final : ApiProviderBase::Holder, ApiProviderBase
    {
        ApiProviderBase* getProvider() override { return present ? this : nullptr; }
        int countDebugEntries() const override { return entries.size(); }
        DebugInformationBase::Ptr getDebugEntry (int index) override { return entries[index]; }

        bool present = true;
        juce::ReferenceCountedArray<DebugInformationBase> entries;
    };

    Holder holder;
    // The array counts a reference to the entry, so the plain pointer stays valid and can rename
    // it later.
    auto* entry = new SettableDebugInfo();
    entry->name = "obj";
    holder.entries.add (entry);

    ScriptWatchTable watch (&holder, prompts);
    ASSERT_EQ (watch.getNumVisibleRows(), 1);
    watch.getViewSettings().toggleRoot (*watch.getVisibleRow (0));

    // Until the provider is there again, the rows are gone; the root is not.
    holder.present = false;
    watch.rebuildAllRows();
    // No provider gives no rows, yet the next check finds the root's name still set.
    EXPECT_EQ (watch.getNumVisibleRows(), 0);
    EXPECT_EQ (watch.getViewSettings().root, "obj");

    holder.present = true;
    watch.rebuildAllRows();
    EXPECT_EQ (watch.getNumVisibleRows(), 1);
    EXPECT_EQ (watch.getViewSettings().root, "obj");

    // A rebuild that finds no row of that name forgets it.
    entry->name = "other";
    watch.rebuildAllRows();
    // This time a provider was there and offered only "other", so the name "obj" is known to be
    // gone and is cleared.
    EXPECT_EQ (watch.getViewSettings().root, "");
}

TEST_F (WatchTableTest, SearchFindsAChildOfACollapsedRow)
{
    openTable (objScript);
    // The search field is the table's first child. The cast makes the test stop here if the order
    // of the children changes.
    auto* search = dynamic_cast<juce::TextEditor*> (table->getChildComponent (0));
    ASSERT_NE (search, nullptr);
    search->grabKeyboardFocus();
    ASSERT_TRUE (test::pumpUntil ([&] { return search->hasKeyboardFocus (false); }));

    // The keys go through the window, so the field needs the focus first. Setting its text
    // directly would not test that typing reaches it.
    for (auto c : juce::String ("inner.de"))
        table->getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));

    EXPECT_EQ (search->getText(), "inner.de");
    // The filter is applied some time after the typing, not within the last key press, so the row
    // count is waited for.
    EXPECT_TRUE (test::pumpUntil ([&] { return table->getNumVisibleRows() == 1; }));
    // The text "inner.de" spans the dot between two names, so it matches the full path rather than
    // the shortened cell. The match is shown although neither obj nor inner is expanded.
    EXPECT_EQ (rowNames().joinIntoString ("|"), "  obj.inner.deep");
}

TEST_F (WatchTableTest, ALoggedRowReportsEachChangeOnceAndMarksItsCell)
{
    openTable (objScript);
    juce::StringArray log;
    table->logFunction = [&log] (const juce::String& text) { log.add (text); };
    clickRow (findRow ("obj"), 10.0f);
    const auto child = findRow (" obj.x");
    chooseFromContextMenu (child, 1000);

    // Without a change nothing is logged: the value at the time of switching logging on counts as
    // known.
    table->updateValues();
    EXPECT_TRUE (log.isEmpty());

    ASSERT_EQ (run ("obj.x = 2;"), "");
    // The table notices the change through its own refresh while the loop is pumped. The explicit
    // update after it must not report the same change a second time.
    ASSERT_TRUE (test::pumpUntil ([&] { return ! log.isEmpty(); }));
    table->updateValues();
    EXPECT_EQ (log, (juce::StringArray { " obj.x: 2" }));

    const auto row = findRow (" obj.x");
    // The star marks a logged value that has changed. Passing true as the last argument gives the
    // same text without the mark.
    EXPECT_EQ (table->getCellText (ScriptWatchTable::ValueColumn, table->getVisibleRow (row), false), "2*");
    EXPECT_EQ (table->getCellText (ScriptWatchTable::ValueColumn, table->getVisibleRow (row), true), "2");
}

// Settings are stored by row name and not by position or object, which is what lets them be
// applied again to rows that a load or a recompile has built anew.
TEST_F (WatchTableTest, ViewSettingsGoToAFileAndComeBackAndOutliveARecompile)
{
    openTable (objScript);
    clickRow (findRow ("obj"), 10.0f);
    chooseFromContextMenu (findRow (" obj.x"), 1010);
    // Row 0 is the pinned copy of obj.x, so logging is switched on for the same name that is
    // pinned. Both saved lists therefore hold one entry.
    chooseFromContextMenu (0, 1000);

    test::TemporaryFolder folder;
    prompts.file = folder.get().getChildFile ("view.json");
    chooseFromSettingsMenu (1);
    // The choice of the file and the writing take place on later turns, so the test waits until
    // the file exists before it reads it.
    ASSERT_TRUE (test::pumpUntil ([&] { return prompts.file->existsAsFile(); }));

    const auto saved = juce::JSON::parse (prompts.file->loadFileAsString());
    EXPECT_EQ (saved["Root"].toString(), "");
    EXPECT_EQ (juce::JSON::toString (saved["PinnedEntries"], true), "[\" obj.x\"]");
    EXPECT_EQ (juce::JSON::toString (saved["DebugEntries"], true), "[\" obj.x\"]");
    // The indent is part of a stored name: a child keeps its leading space, while obj at the top
    // has none.
    EXPECT_EQ (juce::JSON::toString (saved["ExpandedEntries"], true), "[\"obj\"]");
    EXPECT_EQ (saved["DataTypes"].size(), 9);
    // The file has plain line feeds on each platform, so the same settings give the same bytes.
    EXPECT_FALSE (prompts.file->loadFileAsString().contains ("\r"));

    chooseFromSettingsMenu (4);
    EXPECT_TRUE (table->getViewSettings().pinnedEntries.isEmpty());
    // The reset has dropped the pins and collapsed obj as well, so the row is gone from the top
    // and from the tree.
    EXPECT_EQ (findRow (" obj.x"), -1);

    chooseFromSettingsMenu (2);
    // The pins were empty before, so their return shows that the file was read and not that old
    // settings lingered.
    ASSERT_TRUE (test::pumpUntil ([&] { return ! table->getViewSettings().pinnedEntries.isEmpty(); }));
    EXPECT_EQ (rowNames()[0], " obj.x");

    // A file that holds no JSON object resets everything.
    prompts.file->replaceWithText ("[1, 2");
    chooseFromSettingsMenu (2);
    // The text "[1, 2" is not valid JSON. Loading it counts as loading empty settings and does not
    // leave the former ones in place.
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getViewSettings().pinnedEntries.isEmpty(); }));

    // Puts the settings saved above back into the file, so that the recompile below starts with a
    // pinned and an expanded row.
    prompts.file->replaceWithText (saved.isObject() ? juce::JSON::toString (saved) : juce::String());
    chooseFromSettingsMenu (2);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! table->getViewSettings().pinnedEntries.isEmpty(); }));

    compile (objScript);
    // The new rows appear on a later turn. They are other objects than before, matched to the pins
    // and the expanded state by their names.
    ASSERT_TRUE (test::pumpUntil ([&] { return findRow (" obj.x") >= 0; }));
    EXPECT_EQ (rowNames()[0], " obj.x");
    EXPECT_TRUE (table->getVisibleRow (findRow ("obj"))->expanded);
}

// An object may contain itself, so the rows built from it need a fixed depth. Without the limit
// building them would not end.
TEST_F (WatchTableTest, AnObjectThatHoldsItselfBuildsRowsToDepthTenOnly)
{
    openTable ("var loop = {}; loop.me = loop;");
    // With everything expanded, each built row is visible and the deepest one can be found among
    // the visible rows.
    table->getViewSettings().toggleExpandAll();

    int deepest = 0;

    for (int i = 0; i < table->getNumVisibleRows(); ++i)
        deepest = std::max (deepest, table->getVisibleRow (i)->depth);

    EXPECT_EQ (deepest, 10);
}

// The list is refreshed in whole ticks of the value refresh, so its interval is kept as a multiple
// of the value interval and cannot be shorter than it.
TEST_F (WatchTableTest, RefreshRateMenusFollowTheValueInterval)
{
    openTable (objScript);
    chooseFromSettingsMenu (100);
    EXPECT_EQ (table->valueRefreshInterval, 100);

    auto menu = table->createSettingsMenu();
    // In this submenu an id is the interval plus one: 51 stands for 50 ms, which is below the
    // value interval of 100 ms and therefore disabled, while 500 ms can be chosen.
    EXPECT_FALSE (findItem (menu, 51, "50 ms")->isEnabled);
    EXPECT_TRUE (findItem (menu, 501, "500 ms")->isEnabled);
    EXPECT_TRUE (findItem (menu, 49)->isTicked) << "only on compilation at first";

    chooseFromSettingsMenu (501);
    // 500 ms / 100 ms = 5 ticks. The choice of 10000 ms further down gives 100 in the same way.
    EXPECT_EQ (table->listRefreshTicks, 5);
    EXPECT_TRUE (findItem (table->createSettingsMenu(), 501)->isTicked);

    chooseFromSettingsMenu (10001);
    EXPECT_EQ (table->listRefreshTicks, 100);

    // Toggle all inverts each type on its own.
    chooseFromSettingsMenu (70001);
    chooseFromSettingsMenu (80000);
    // The first choice switched type 1 off. Toggling all then inverted each: type 1 is shown again
    // and type 0, which had been on, is hidden.
    const auto& types = table->getViewSettings().dataTypes;
    EXPECT_TRUE (types[1].shown);
    EXPECT_FALSE (types[0].shown);
}

TEST_F (WatchTableTest, CtrlAndTheWheelKeepTheRowHeightWithinBounds)
{
    openTable (objScript);
    auto& list = table->getList();

    // Fifty steps are more than it takes to get from one bound to the other, so both loops end
    // with the height held at its limit: 60 at the top, 24 at the bottom.
    for (int i = 0; i < 50; ++i)
        test::Mouse (*table, juce::ModifierKeys::ctrlModifier).wheel ({ 200.0f, 100.0f }, 1.0f);

    EXPECT_EQ (list.getRowHeight(), 60);

    for (int i = 0; i < 50; ++i)
        test::Mouse (*table, juce::ModifierKeys::ctrlModifier).wheel ({ 200.0f, 100.0f }, -1.0f);

    EXPECT_EQ (list.getRowHeight(), 24);

    // A double click with no row selected has no entry to hand it to.
    list.deselectAllRows();
    test::Mouse (*table).doubleClick ({ 200.0f, 300.0f });
    EXPECT_TRUE (list.getSelectedRows().isEmpty());
}

TEST_F (WatchTableTest, AnEmptyListSaysWhy)
{
    openTable (objScript);
    // Nothing has been pinned, so the restriction leaves no row although the script has values.
    table->getViewSettings().setPinnedOnly (true);
    EXPECT_EQ (table->getNumVisibleRows(), 0);
    const auto pinnedOnly = test::paintToImage (*table);
    test::savePicture (pinnedOnly, "WatchTableNoPinnedValues");

    // Without a holder there is no provider to ask. The table must still open, lay itself out and
    // paint.
    ScriptWatchTable empty (nullptr, prompts);
    empty.setSize (300, 200);
    test::savePicture (test::paintToImage (empty), "WatchTableNoDataValues");
    EXPECT_EQ (empty.getNumVisibleRows(), 0);
}

// An empty list has four possible texts. The test pins which condition chooses which one, and
// which speaks first when two conditions hold.
TEST_F (WatchTableTest, EachEmptyListSaysWhyInItsOwnWords)
{
    /** Whether the table shows exactly this text over the list's background, in the place of the rows. */
    const auto says = [] (ScriptWatchTable& shown, const juce::String& text)
    {
        const auto picture = test::paintToImage (shown);
        // The expected picture starts as a copy of the real one. Only the rows' area is painted
        // over with background and text, so the comparison concerns nothing but that area.
        auto expected = picture.createCopy();
        // The text is centred in the top 80 pixels of the list, or in its full height if that is
        // less, with the header counted in. The drawing is clipped to the part below the header,
        // where the comparison takes place.
        const auto textArea = shown.getList().getBounds().withHeight (std::min (80, shown.getList().getHeight()));
        const auto belowHeader = textArea.withTrimmedTop (shown.getList().getHeaderHeight());
        {
            // The block ends the drawing before the pixels are read, so that the image is complete
            // by then.
            juce::Graphics g (expected);
            g.setColour (shown.backgroundColour);
            g.fillRect (belowHeader);
            g.reduceClipRegion (belowHeader);
            g.setFont (fonts::regular (13.0f));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
            g.drawText (text, textArea, juce::Justification::centred, true);
        }

        // The match is exact, pixel for pixel. That works because both texts are drawn with the
        // same font, colour and renderer, and it makes a longer text with the same beginning fail.
        for (int y = belowHeader.getY(); y < belowHeader.getBottom(); ++y)
            for (int x = belowHeader.getX(); x < belowHeader.getRight(); ++x)
                if (picture.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return false;

        return true;
    };

    openTable (objScript);
    ASSERT_GT (table->getNumVisibleRows(), 0);
    EXPECT_FALSE (says (*table, "No data"));

    // Inverts the types while they are all shown, so all are hidden and the list is empty although
    // a provider with values is there.
    chooseFromSettingsMenu (80000);
    ASSERT_EQ (table->getNumVisibleRows(), 0);
    EXPECT_TRUE (says (*table, "No data"));
    // "No data values" is reserved for a table without a provider, as the last check of the test
    // shows.
    EXPECT_FALSE (says (*table, "No data values"));
    // The same choice again inverts the types back, so the search below starts from a full list.
    chooseFromSettingsMenu (80000);

    auto* search = dynamic_cast<juce::TextEditor*> (table->getChildComponent (0));
    ASSERT_NE (search, nullptr);
    search->setText ("nothing by this name");
    // The filter takes effect on a later turn. Asking for the text before that would still meet
    // the old rows.
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getNumVisibleRows() == 0; }));
    EXPECT_TRUE (says (*table, "No matching search results"));

    // Pinned only speaks first, even while a search finds nothing.
    table->getViewSettings().setPinnedOnly (true);
    EXPECT_TRUE (says (*table, "No pinned values"));

    ScriptWatchTable empty (nullptr, prompts);
    empty.setSize (300, 200);
    EXPECT_TRUE (says (empty, "No data values"));
}

TEST_F (WatchTableTest, EscapeDeselectsAndTheStandardTooltipIsTheCellsWholeText)
{
    openTable (objScript);
    clickRow (findRow ("obj"), 10.0f);
    const auto child = findRow (" obj.x");
    ASSERT_GE (child, 0);

    // The table draws its own boxes by default, so the standard tooltip stays empty until it is
    // asked for. It then gives the full path without the indent.
    EXPECT_EQ (table->getCellTooltip (child, 4), "");
    table->useStandardTooltips = true;
    EXPECT_EQ (table->getCellTooltip (child, 4), "obj.x");

    table->getList().selectRow (child);
    table->getList().grabKeyboardFocus();
    // The key presses are handed to the focused component, so the list must have the focus before
    // Escape can reach it.
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getList().hasKeyboardFocus (true); }));

    table->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    // Escape with Shift held is a different key press and leaves the selection alone.
    EXPECT_EQ (table->getList().getNumSelectedRows(), 1);
    table->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (table->getList().getNumSelectedRows(), 0);
}

TEST_F (WatchTableTest, ATableThatFitsItsContentTakesTheHeightOfItsRowsAndAClearedProviderEmptiesThemAtOnceAndItsListOnALaterTurn)
{
    openTable (objScript);
    table->fitHeightToContent = true;
    table->getViewSettings().setPinnedOnly (false);
    const auto rows = table->getNumVisibleRows();
    ASSERT_GT (rows, 1);
    // The 24 pixels are the bar at the top. With it, the header and the rows counted in, the
    // content fits without scrolling.
    EXPECT_EQ (table->getHeight(), table->getList().getHeaderHeight() + rows * table->getList().getRowHeight() + 24);

    // Selecting the last row gives the list something that becomes invalid once the rows are gone.
    table->getList().selectRow (rows - 1);
    table->providerWasCleared();
    EXPECT_EQ (table->getNumVisibleRows(), 0);
    // An index past the end gives null rather than an invalid row. This is needed because the list
    // still believes in its old rows until it is updated.
    EXPECT_EQ (table->getVisibleRow (rows - 1), nullptr);
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getList().getNumSelectedRows() == 0; }));

    // The list itself learns of it on a later turn of the message loop, and then shows no row.
    openTable (objScript);
    // The height of the viewport's content shows how many rows the list itself reckons with,
    // independently of the table's own count.
    auto& content = *table->getList().getViewport()->getViewedComponent();
    // Waits until list and table agree, as otherwise a height left over from the first half of the
    // test could be taken for the new one.
    ASSERT_TRUE (test::pumpUntil ([&] { return content.getHeight() == table->getNumVisibleRows() * table->getList().getRowHeight(); }));
    ASSERT_GT (content.getHeight(), 0);
    table->providerWasCleared();
    EXPECT_GT (content.getHeight(), 0) << "not at once";
    EXPECT_TRUE (test::pumpUntil ([&] { return content.getHeight() == 0; }));

    // A table gone before the list's turn comes is left alone.
    table->providerWasCleared();
    table->removeFromDesktop();
    // The table dies with an update of its list still pending. The pumping after it delivers that
    // message, which must find that its table is gone.
    table.reset();
    test::pumpPending();
}
} // namespace vexa

#include "ui/debugging/DebugViewerRegistration.h"
#include "ui/debugging/FixObjectStackViewer.h"
#include "ui/debugging/ScriptBroadcasterDisplay.h"

namespace vexa
{
// Goes the whole way from the context menu to the open viewer, then changes the stack from the
// script and checks which cells light up.
TEST_F (WatchTableTest, ViewInPopupOpensTheStackViewerWhichFlashesAChangedCell)
{
    registerDebugViewers();
    openTable ("const var f = Engine.createFixObjectFactory ({ key: 0, gain: 0.5 });\nconst var s = f.createStack (4);\n"
               "const var o = f.create();");

    std::unique_ptr<juce::Component> shown;
    // Stands in for the popup window: the viewer's ownership moves to shown, where the test can
    // reach it and which deletes it at the end.
    table->popupFunction = [&shown] (std::unique_ptr<juce::Component> viewer, juce::Component&, juce::Point<int>) { shown = std::move (viewer); };

    const auto row = findRow ("s");
    ASSERT_GE (row, 0);
    chooseFromContextMenu (row, 10000);
    ASSERT_TRUE (findItem (prompts.menus.back(), 10000, "View in popup")->isEnabled);

    auto* viewer = dynamic_cast<fixobj::Stack::Viewer*> (shown.get());
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (viewer->getName(), "FixObjectStack Viewer");
    // Two columns of 100 pixels, one for each member, and 32 for the column before them: 232.
    EXPECT_EQ (viewer->getWidth(), 2 * 100 + 32);
    EXPECT_EQ (viewer->getHeight(), 24 + 4 * 24) << "the header and every record";

    // One object is inserted three times with different keys, and the stack keeps copies, so the
    // first record still reads 3. Removing index 2 leaves two of the four records in use.
    ASSERT_EQ (run ("o.key = 3; s.insert (o); o.key = 7; s.insert (o); o.key = 9; s.insert (o); s.removeElement (2);"), "");
    viewer->timerCallback();
    EXPECT_EQ (viewer->getCellText (0, 0), "3");
    // The first record's key went from 0 to 3 and is at full level, while its gain has stayed the
    // same and shows no change.
    EXPECT_FLOAT_EQ (viewer->getChangeLevel (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (viewer->getChangeLevel (0, 1), 0.0f);

    // Over the dark popup it shows in: the records in use are bright and the spare ones faint.
    const auto painted = test::paintToImage (*viewer);
    juce::Image backdrop (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);
    {
        juce::Graphics g (backdrop);
        g.fillAll (juce::Colour (0xff202020));
        g.drawImageAt (painted, 0, 0);
    }
    test::savePicture (backdrop, "FixObjectStackViewer");

    // Looks at the key column alone: it starts at x = 32, after the first column, and rows lie 24
    // pixels apart below a header of 24.
    const auto textPixels = [&] (int row) { return test::countPixels (backdrop, { 32, 24 + row * 24, 100, 24 }, juce::Colours::white, 90); };
    // Row 1 is in use and has bright text. Row 2 was removed, so its text, if drawn, is too faint
    // to fall within the tolerance of 90.
    EXPECT_GT (textPixels (1), 0);
    EXPECT_EQ (textPixels (2), 0);

    viewer->timerCallback();
    // Nothing changed between the two ticks, so the level has begun to fall.
    EXPECT_FLOAT_EQ (viewer->getChangeLevel (0, 0), 0.95f);

    // A row whose object has no viewer offers none.
    chooseFromContextMenu (findRow ("o"), 0);
    EXPECT_FALSE (findItem (prompts.menus.back(), 10000)->isEnabled);
}

TEST_F (WatchTableTest, ViewInPopupShowsAnObjectOrAnArrayWithoutAViewerAsJson)
{
    openTable (juce::String (objScript) + "\nvar n = 4;");

    std::unique_ptr<juce::Component> shown;
    table->popupFunction = [&shown] (std::unique_ptr<juce::Component> viewer, juce::Component&, juce::Point<int>) { shown = std::move (viewer); };

    // The title tells an object from an array, and both open in the same editor.
    for (const auto& [name, title] : { std::pair { "obj", "Show Object: obj" }, { "arr", "Show Array: arr" } })
    {
        // Drops the viewer of the previous round, so a popup that fails to open is noticed instead
        // of the old one being checked again.
        shown.reset();
        ASSERT_GE (findRow (name), 0) << name;
        chooseFromContextMenu (findRow (name), 10000);

        auto* viewer = dynamic_cast<JSONEditor*> (shown.get());
        ASSERT_NE (viewer, nullptr) << name;
        EXPECT_EQ (viewer->getName(), title);
        EXPECT_EQ (viewer->getBounds().getWidth(), 500);
        EXPECT_EQ (viewer->getBounds().getHeight(), 500);
    }

    // A plain value has nothing to show.
    chooseFromContextMenu (findRow ("n"), 0);
    EXPECT_FALSE (findItem (prompts.menus.back(), 10000)->isEnabled);
}

// The same double click has two meanings, depending on where the table sits: free standing it
// selects the component for editing, inside a panel connected to a processor it does not.
TEST_F (WatchTableTest, ADoubleClickSelectsAComponentForEditingButNotInAModulesPanel)
{
    // The least that makes a usable panel: the overrides are there because the base class asks for
    // them, and the test needs just its connection to a processor.
    struct Connected final : PanelWithProcessorConnection
    {
        using PanelWithProcessorConnection::PanelWithProcessorConnection;
        std::unique_ptr<juce::Component> createContentComponent (int) override { return nullptr; }
        void fillModuleList (juce::StringArray&) override {}
        juce::Identifier getPanelTypeId() const override { return "Connected"; }
    };

    auto& editing = controller.getService<ScriptComponentEditBroadcaster>();
    openTable ("const var b = Content.addButton (\"b\", 0, 0);");
    const auto row = findRow ("b");
    ASSERT_GE (row, 0);

    // A double click acts on the selected row, so the row is selected before it.
    table->getList().selectRow (row);
    test::Mouse (*table).doubleClick (rowPosition (row, 200.0f));
    ASSERT_EQ (editing.getSelection().size(), 1u);
    EXPECT_EQ (editing.getSelection().front()->getName().toString(), "b");

    // Starts the second half with an empty selection, so that whatever is found there afterwards
    // can only come from the second double click.
    editing.clearSelection();
    FloatingTile tile (&controller, nullptr);
    Connected panel (&tile);
    panel.setContentWithUndo (script, 0);
    // Makes sure that the panel is connected, as otherwise the missing selection below would prove
    // nothing.
    ASSERT_EQ (panel.getCurrentProcessor(), script);
    // The table gives up its own window before it becomes a child of the panel.
    table->removeFromDesktop();
    panel.addAndMakeVisible (*table);

    table->getList().selectRow (row);
    test::Mouse (*table).doubleClick (rowPosition (row, 200.0f));
    EXPECT_TRUE (editing.getSelection().empty());
    // The fixture owns the table and the panel is a local that dies first, so the table is taken
    // out of it before that.
    panel.removeChildComponent (table.get());
}

TEST_F (WatchTableTest, ViewInPopupOnABroadcasterOpensItsDisplay)
{
    registerDebugViewers();
    openTable ("const var bc = Engine.createBroadcaster({ id: \"b\", args: [\"x\"] });\n"
               "bc.addListener(\"t\", \"l\", function(x) {});");

    std::unique_ptr<juce::Component> shown;
    table->popupFunction = [&shown] (std::unique_ptr<juce::Component> viewer, juce::Component&, juce::Point<int>) { shown = std::move (viewer); };

    const auto row = findRow ("bc");
    ASSERT_GE (row, 0);
    chooseFromContextMenu (row, 10000);
    ASSERT_TRUE (findItem (prompts.menus.back(), 10000, "View in popup")->isEnabled);

    auto* display = dynamic_cast<ScriptingObjects::ScriptBroadcaster::Display*> (shown.get());
    ASSERT_NE (display, nullptr);
    // The title uses the name of the variable and not the id "b" that the script gave the
    // broadcaster.
    EXPECT_EQ (display->getName(), "Broadcaster: bc");
    EXPECT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (display->getHeight(), 28 + 60);

    // After a recompile the display finds the new broadcaster by its expression, and its rows follow.
    compile ("const var bc = Engine.createBroadcaster({ id: \"b\", args: [\"x\"] });");
    // The script compiled before this tick adds no listener. Once the display has found the new
    // broadcaster, no rows are left and the height falls from 28 + 60 to 60.
    display->timerCallback();
    EXPECT_EQ (display->getNumRows(), 0);
    EXPECT_EQ (display->getHeight(), 60);
}
} // namespace vexa

#include "ui/debugging/JavascriptCodeEditor.h"
#include "ui/widgets/JavascriptTokeniser.h"

namespace vexa
{
// Puts table and editor side by side on one script, to check that both work in the same window
// with the completion list open over them.
TEST_F (WatchTableTest, AWatchTableBesideACodeEditorWithItsCompletionOpen)
{
    compile (objScript);

    // The window is declared before its children, so they are destroyed first and leave a parent
    // that still exists. The document and the tokeniser likewise precede the editor that refers to
    // them.
    test::EditingWindow window;
    window.setSize (1000, 500);
    ScriptWatchTable watch (script, prompts);
    juce::CodeDocument document;
    document.setNewLineCharacters ("\n");
    document.replaceAllContent ("var obj = { x: 1 };\nConsole.print (ob");
    JavascriptTokeniser tokeniser;
    JavascriptCodeEditor editor (document, &tokeniser, script);
    window.addAndMakeVisible (watch);
    window.addAndMakeVisible (editor);
    watch.setBounds (0, 0, 480, 500);
    editor.setBounds (480, 0, 520, 500);
    test::showInWindow (window);

    // The same calculation as in rowPosition, written out because this table is not the fixture's
    // and with the row height of 24 that it starts with.
    test::WindowMouse (watch).click ({ 10.0f, 24.0f + (float) watch.getList().getHeaderHeight() + ((float) findRowIn (watch, "obj") + 0.5f) * 24.0f });
    ASSERT_GE (findRowIn (watch, " obj.x"), 0);

    editor.grabKeyboardFocus();
    ASSERT_TRUE (test::pumpUntil ([&] { return editor.hasKeyboardFocus (true); }));
    editor.moveCaretTo (juce::CodeDocument::Position (document, 1, 17), false);
    // Escape opens the completion list here, since none is open yet.
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    auto* popup = editor.getCompletionPopup();
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (popup->isVisible());
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_EQ (popup->getSelectedIndex(), 0);
    EXPECT_TRUE (popup->getVisibleRow (0)->label.containsIgnoreCase ("ob"));

    // The placeholder for the parent's name must be filled in before a suggestion is offered, or
    // it would be inserted into the script as text.
    for (int i = 0; i < popup->getNumRows(); ++i)
        EXPECT_FALSE (popup->getVisibleRow (i)->codeToInsert.contains ("%PARENT%")) << popup->getVisibleRow (i)->label;

    test::savePicture (test::paintToImage (window), "WatchTableAndCodeEditor");
    EXPECT_EQ (editor.getFont().getHeight(), script->getEditorFontSize());
    EXPECT_EQ (script->getEditorFontSize(), 17.0f);
}
} // namespace vexa

namespace vexa
{
TEST_F (WatchTableTest, ACellTooNarrowForItsTextShowsItInABoxOnceTheMouseRests)
{
    // Forty characters do not fit the value column at this width, while the name of the variable
    // fits its own.
    openTable ("var longText = \"" + juce::String::repeatedString ("abcdefghij", 4) + "\";\nvar s = 1;");
    const auto row = findRow ("longText");
    ASSERT_GE (row, 0);

    // The columns fill the table's width.
    EXPECT_GE (table->getList().getHeader().getColumnPosition (4).getRight(), table->getWidth() - 2);

    // The list gives the cell in its own coordinates. The mouse and the tooltip work in those of
    // the table, so the area is converted once and used for both.
    const auto valueCell = table->getLocalArea (&table->getList(), table->getList().getCellPosition (ScriptWatchTable::ValueColumn, row, true));
    test::WindowMouse (*table).move (valueCell.getCentre().toFloat());
    auto* tooltip = table->getHoverTooltip();
    ASSERT_NE (tooltip, nullptr);
    EXPECT_EQ (tooltip->text, juce::String::repeatedString ("abcdefghij", 4));
    EXPECT_EQ (tooltip->area, valueCell);
    // The tooltip exists as soon as the mouse enters the cell, but it is not shown until the mouse
    // has rested there.
    EXPECT_FALSE (tooltip->shown);

    // The lambda fetches the tooltip anew each time and checks it for null, because it may be
    // replaced or dropped while messages are pumped.
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getHoverTooltip() != nullptr && table->getHoverTooltip()->shown; }));
    const auto box = table->getHoverTooltip()->getBoxArea();
    // The box lies 3 pixels below its cell, so it leaves the cut text visible, and it is kept
    // inside the table on both sides.
    EXPECT_EQ (box.getY(), valueCell.getBottom() + 3);
    EXPECT_GE (box.getX(), 2);
    EXPECT_LE (box.getRight(), table->getWidth());

    const auto picture = test::paintToImage (*table);
    test::savePicture (picture, "WatchTableTooltip");
    // Looks for text in a strip 20 pixels wide at the left of the box, 4 pixels in from its edge
    // so that the border does not count.
    EXPECT_GT (test::countPixels (picture, box.reduced (4).withWidth (20), juce::Colours::white.withAlpha ((juce::uint8) 0xe6), 30), 40);

    // A cell whose text fits shows none, and the box goes as the mouse reaches it.
    const auto nameCell = table->getLocalArea (&table->getList(), table->getList().getCellPosition (ScriptWatchTable::NameColumn, row, true));
    test::WindowMouse (*table).move (nameCell.getCentre().toFloat());
    EXPECT_EQ (table->getHoverTooltip(), nullptr);

    // With the standard tooltips the cell offers its full text and the table draws no box.
    table->useStandardTooltips = true;
    test::WindowMouse (*table).move (valueCell.getCentre().toFloat());
    EXPECT_EQ (table->getHoverTooltip(), nullptr);
    EXPECT_EQ (table->getCellTooltip (row, ScriptWatchTable::ValueColumn), juce::String::repeatedString ("abcdefghij", 4));
}
/** The arrow and the badge show no text, so the mouse resting on them offers no box, and a click on a row's arrow that
    expands it leaves none to come up over the rows it brought.
*/
TEST_F (WatchTableTest, TheArrowAndTheBadgeOfARowOfferNoBoxAndAClickThatExpandsItLeavesNone)
{
    // The long string in obj makes the text of its value too wide for the cell, which the test
    // needs for a box that can disappear.
    openTable ("var obj = { x: 1, inner: { deep: 3 }, text: \"" + juce::String::repeatedString ("abcdefghij", 4) + "\" };\nvar s = 1;");
    const auto row = findRow ("obj");
    ASSERT_GE (row, 0);
    // Makes the test meaningful: the arrow's cell does have a text that could be offered, so a
    // missing box is a decision and not a lack of content.
    ASSERT_TRUE (table->getCellText (ScriptWatchTable::IconColumn, table->getVisibleRow (row), true).isNotEmpty()) << "a value to offer";

    const auto cellCentre = [this] (int column, int r)
    { return table->getLocalArea (&table->getList(), table->getList().getCellPosition (column, r, true)).getCentre().toFloat(); };

    for (const auto column : { ScriptWatchTable::IconColumn, ScriptWatchTable::TypeColumn })
    {
        test::WindowMouse (*table).move (cellCentre (column, row));
        EXPECT_EQ (table->getHoverTooltip(), nullptr) << "column " << column;
    }

    // From a cut text to the arrow, the box goes.
    test::WindowMouse (*table).move (cellCentre (ScriptWatchTable::ValueColumn, row));
    // A box must be there first, as otherwise its absence over the arrow would say nothing about
    // it being taken away.
    ASSERT_NE (table->getHoverTooltip(), nullptr) << "the object's value is cut";
    test::WindowMouse (*table).move (cellCentre (ScriptWatchTable::IconColumn, row));
    EXPECT_EQ (table->getHoverTooltip(), nullptr);

    const auto rows = table->getNumVisibleRows();
    test::WindowMouse (*table).click (cellCentre (ScriptWatchTable::IconColumn, row));
    ASSERT_GT (table->getNumVisibleRows(), rows) << "the click expands the row";
    EXPECT_EQ (table->getHoverTooltip(), nullptr);

    // A box started before the click could still come up on a later turn, so the check is repeated
    // after pending messages have been handled.
    test::pumpPending();
    test::savePicture (test::paintToImage (*table), "WatchTableExpandedUnderTheArrow");
    EXPECT_EQ (table->getHoverTooltip(), nullptr);
}

/** A box completes the text of the cell under it. When the rows move under it, as a click on the expand-all button moves
    them, it goes; a rebuild that leaves the row where it was keeps it.
*/
TEST_F (WatchTableTest, ABoxGoesOnceItsCellShowsAnotherRow)
{
    // obj is declared before longText, so expanding it pushes the row under the mouse further
    // down.
    openTable ("var obj = { x: 1, inner: { deep: 3 } };\nvar longText = \"" + juce::String::repeatedString ("abcdefghij", 4) + "\";");
    const auto row = findRow ("longText");
    ASSERT_GE (row, 0);

    const auto valueCell = table->getLocalArea (&table->getList(), table->getList().getCellPosition (ScriptWatchTable::ValueColumn, row, true));
    test::WindowMouse (*table).move (valueCell.getCentre().toFloat());
    ASSERT_TRUE (test::pumpUntil ([&] { return table->getHoverTooltip() != nullptr && table->getHoverTooltip()->shown; }));

    table->rebuildAllRows();
    // The rebuild has left the row at its index, so the cell below the box still shows the same
    // variable and the box may stay.
    ASSERT_EQ (findRow ("longText"), row);
    EXPECT_NE (table->getHoverTooltip(), nullptr) << "the same row in the same place";

    // The expand-all button is the second cell of the bar from the right.
    test::WindowMouse (*table).click ({ (float) table->getWidth() - 36.0f, 11.5f });
    ASSERT_GT (findRow ("longText"), row) << "the rows moved";
    EXPECT_EQ (table->getHoverTooltip(), nullptr);

    test::pumpPending();
    test::savePicture (test::paintToImage (*table), "WatchTableExpandedAll");
}

TEST_F (WatchTableTest, MenusAreDrawnByThePopupLookWhichOutlivesATableThatDiesUnderAnOpenMenu)
{
    // Uses real menu windows instead of the queued answers. It is a local that the table refers
    // to, so the table must be gone before the test ends, which the last part sees to.
    WindowPrompts shown;
    compile (objScript);
    table = std::make_unique<ScriptWatchTable> (script, shown);
    table->setSize (600, 400);
    test::showInWindow (*table);

    // Covers both ways to open a menu, since each has to hand over the look on its own.
    for (const auto& open : std::initializer_list<std::function<void()>> {
             [this] { table->showSettingsMenu(); },
             [this] { test::WindowMouse (*table, juce::ModifierKeys::rightButtonModifier).click (rowPosition (0, 200.0f)); } })
    {
        open();
        ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() != nullptr; }));
        EXPECT_NE (dynamic_cast<PopupLookAndFeel*> (&test::findMenuWindow()->getLookAndFeel()), nullptr);
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits for the window to go, so that the next round cannot mistake the old menu for its
        // own.
        ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() == nullptr; }));
    }

    // The table goes while its menu is still shown; the menu closes later, and its answer reaches nobody.
    table->showSettingsMenu();
    ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() != nullptr; }));
    table->removeFromDesktop();
    // After this line the open menu still needs its look to paint and to close. The look therefore
    // must not belong to the table.
    table.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() == nullptr; }));
}
} // namespace vexa

namespace vexa
{
// Declares one variable of each kind in the script and compares names and badge letters in the
// order of the rows.
TEST_F (WatchTableTest, EachDeclarationIsARowWithTheBadgeOfItsKind)
{
    openTable ("var level = 0.5;\nconst limit = 4;\nreg count = 2;\nfunction scale (x) { return x * 2; }\n"
               "inline function dbToGain (db) { return db; }\nnamespace N { const c = 5; }");
    test::savePicture (test::paintToImage (*table), "WatchTableRows");

    juce::StringArray rows;

    for (int i = 0; i < table->getNumVisibleRows(); ++i)
    {
        auto* row = table->getVisibleRow (i);
        rows.add (row->name + ":" + juce::String::charToString (script->getProvider()->getTypeBadge (row->entryType).letter));
    }

    // Rows do not follow the order of declaration: level comes first in the script but stands
    // after limit and count. Names that the script does not declare, such as AsyncNotification and
    // event, have rows too, and an inline function is listed with its parameters.
    EXPECT_EQ (rows.joinIntoString (" "), "limit:C count:R AsyncNotification:V AsyncHiPriorityNotification:V SyncNotification:V "
                                          "level:V scale:F N:N dbToGain(db):I g:R event:C");
}

TEST_F (WatchTableTest, ABroadcasterShowsItsCurrentValues)
{
    // The array itself contains itself, so printing the value of loop has to stop at some point by
    // its own means.
    openTable ("const var bc = Engine.createBroadcaster({ id: \"b\", args: [\"a\", \"b\"] });\n"
               "const var one = Engine.createBroadcaster(0);\n"
               "const var loop = Engine.createBroadcaster(0);\nconst var itself = [1];\nitself.push(itself);\n"
               "bc.sendSyncMessage([1, \"two\"]);\none.sendSyncMessage(0.5);\nloop.sendSyncMessage([itself]);");
    table->setSize (420, 400);
    clickRow (findRow ("bc"), 10.0f);

    // A missing row gives "(none)", which tells it apart in a failure from a row whose value is
    // empty.
    const auto valueOf = [this] (const juce::String& name)
    {
        const auto row = findRow (name);
        return row >= 0 ? table->getCellText (ScriptWatchTable::ValueColumn, table->getVisibleRow (row), false) : juce::String ("(none)");
    };

    // Several values are written as a list with quoted strings. The row of a single argument shows
    // its string without quotes.
    EXPECT_EQ (valueOf ("bc"), "1, \"two\"");
    EXPECT_EQ (valueOf (" bc.a"), "1");
    EXPECT_EQ (valueOf (" bc.b"), "two");
    EXPECT_EQ (valueOf ("one"), "0.5");
    // The inner array is shortened to [...], which ends the recursion at the first nested level.
    EXPECT_EQ (valueOf ("loop"), "[1, [...]]");
    test::savePicture (test::paintToImage (*table), "WatchTableBroadcaster");
}
} // namespace vexa

namespace vexa
{
namespace
{
// obj has five members and list twelve elements, more than the four that a description spells out,
// so both get shortened.
constexpr auto valuesScript = "var obj = { x: 1, name: \"left\", inner: { deep: 3 }, more: [1, 2], rest: 5 };\n"
                              "const buf = Buffer.create (16);\nconst list = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];\nvar last = 0.25;";
} // namespace

TEST_F (WatchTableTest, ObjectsArraysAndBuffersAreDescribedRatherThanGivenByTheirAddress)
{
    openTable (valuesScript);
    table->setSize (420, 400);
    clickRow (findRow ("obj"), 10.0f);

    const auto valueOf = [this] (const juce::String& name)
    {
        const auto row = findRow (name);
        return row >= 0 ? table->getCellText (ScriptWatchTable::ValueColumn, table->getVisibleRow (row), false) : juce::String ("(none)");
    };

    // The first four members are listed, nested ones among them as {...} or [...], and the fifth
    // is covered by (...). Rows for the nested values then describe them in full.
    EXPECT_EQ (valueOf ("obj"), "{x: 1, name: left, inner: {...}, more: [...], (...)}");
    EXPECT_EQ (valueOf (" obj.inner"), "{deep: 3}");
    EXPECT_EQ (valueOf (" obj.more"), "[1, 2]");
    EXPECT_EQ (valueOf ("buf"), "Buffer (size: 16), Max: 0.000, RMS: 0.000");
    // Arrays follow the same rule: four elements, then (...) for the other eight.
    EXPECT_EQ (valueOf ("list"), "[1, 2, 3, 4, (...)]");
    EXPECT_EQ (valueOf ("last"), "0.25");
    test::savePicture (test::paintToImage (*table), "WatchTableDescribedValues");
}

/** Expanding rows brings in the vertical scroll bar; the columns then fit beside it, so that no horizontal bar comes to lie
    over the last row.
*/
TEST_F (WatchTableTest, TheLastRowStaysAboveTheScrollBarOnceRowsAreExpanded)
{
    openTable (valuesScript);
    // The narrow table makes it easy for the columns to end up wider than the space left beside
    // the vertical bar.
    table->setSize (420, 400);

    // The row is looked up anew for each click, because expanding obj has moved list down by then.
    for (const auto* name : { "obj", "list" })
        clickRow (findRow (name), 10.0f);

    auto& list = table->getList();
    const auto last = table->getNumVisibleRows() - 1;
    // Without enough rows there would be no vertical bar, and the rest of the test would pass
    // without having tested anything.
    ASSERT_GT ((last + 1) * list.getRowHeight(), list.getHeight()) << "the rows need the vertical bar";
    list.scrollToEnsureRowIsOnscreen (last);
    test::pumpPending();
    test::savePicture (test::paintToImage (*table), "WatchTableExpanded");

    // The last row lies whole inside what the list shows, and no bar is over it.
    const auto lastRow = table->getLocalArea (&list, list.getRowPosition (last, true));
    // The view area is moved to the origin, since its position is the scroll offset and only its
    // size is wanted: the part of the viewport that the bars leave free.
    const auto shown = table->getLocalArea (list.getViewport(), list.getViewport()->getViewArea().withZeroOrigin());
    EXPECT_TRUE (shown.contains (lastRow)) << lastRow.toString() << " in " << shown.toString();

    // Hidden bars keep their bounds, so they are skipped rather than compared with the row.
    for (auto* bar : { &list.getHorizontalScrollBar(), &list.getVerticalScrollBar() })
        if (bar->isVisible())
        {
            EXPECT_FALSE (table->getLocalArea (bar, bar->getLocalBounds()).intersects (lastRow)) << lastRow.toString();
        }

    EXPECT_FALSE (list.getHorizontalScrollBar().isVisible());
    // The columns together are no wider than the content area, which is the condition for the
    // horizontal bar to stay away.
    EXPECT_LE (list.getHeader().getTotalWidth(), list.getVisibleContentWidth());

    // Collapsed again, the rows fit, the vertical bar goes and the columns take the whole width once more.
    for (const auto* name : { "obj", "list" })
    {
        // Clicks are aimed without regard to scrolling, so the list goes back to its top before
        // each one.
        list.getViewport()->setViewPosition (0, 0);
        clickRow (findRow (name), 10.0f);
    }

    // Checks that the collapsed rows really fit below the header, as the vertical bar could not be
    // expected to go otherwise.
    ASSERT_LT (table->getNumVisibleRows() * list.getRowHeight(), list.getHeight() - list.getHeaderHeight());
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());
    EXPECT_EQ (list.getVisibleContentWidth(), table->getWidth());
    EXPECT_NEAR (list.getHeader().getTotalWidth(), table->getWidth(), 1) << "the header rounds its columns' widths";
}
} // namespace vexa
