/*
 * Checks the preset browser against real preset files in the project's user preset folder. The
 * fixture adds an interface processor whose single number is saved into a preset and restored from
 * it, so a test can tell from that number which preset was loaded. It saves two presets under one
 * bank and category, and the tests open the browser from JSON, select rows and then search, tag,
 * save, rename or delete. Other tests measure the layout by the children's bounds and by the
 * pixels of the painted browser. Changes are confirmed in the files as well as in the columns.
 */
#include "core/controller/files/ProjectHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/services/presets/PresetTagIndex.h"
#include "core/services/presets/UserPresetFiles.h"
#include "base/values/Json.h"
#include "support/Painting.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/presets/PresetBrowserPanel.h"
#include "ui/tiles/TileFixture.h"

#include <gmock/gmock.h>

namespace vexa::test
{
namespace
{
using namespace ::testing;
using Kind = PresetBrowser::ColumnKind;

/** An interface with one control. */
struct Interface final : Plain<MidiProcessor>
{
    explicit Interface (MainController* controller) : Plain ("ScriptProcessor", controller, "Interface") { addParameterIds ({ "Knob" }); }

    void processVexaEvent (VexaEvent&) override {}
    bool isFrontInterface() const override { return true; }
    // The value sits in the first child, where restoreScriptContent() reads it, so the two must
    // change together. Restoring from a tree without children gives 0.
    juce::ValueTree exportScriptContent() const override
    {
        return { "Content", {}, { { "Control", { { "id", "Knob" }, { "value", knob.load() } } } } };
    }
    void restoreScriptContent (const juce::ValueTree& content) override { knob = content.getChild (0)["value"]; }

    // The tests poll this to see a preset arrive. It is atomic so that a restore on another thread
    // can be read meanwhile.
    std::atomic<int> knob { 0 };
};

struct Presets : TileFixture
{
    Presets()
    {
        // The chain takes ownership here of the processor that the member initialiser below
        // created. Member initialisers run before this body, so the reference is already bound.
        controller.getMainSynthChain()->getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (&interface), nullptr);
        controller.getUserPresetHandler().getTagIndex().setTagNames ({ "Dark", "Bright" });
        save ("Bank/Category/A", 3, "Dark");
        save ("Bank/Category/B", 5, "Bright");
        registerPanels (controller);
        root.setSize (810, 500);
    }

    void save (const juce::String& path, int knob, const juce::String& tag)
    {
        // The path is relative to the preset folder and has no extension, as in "Bank/Category/A".
        const auto file = folder.getChildFile (path + ".preset");
        interface.knob = knob;
        PresetHandler::saveUserPresetFile (controller, file, false);
        // Lets the save finish first, because the tags are written into the file that it creates.
        pumpPending();
        ASSERT_TRUE (writePresetTags (file, { tag }).wasOk());
    }

    PresetBrowser& open (const juce::String& properties = {})
    {
        // The properties are the inside of a JSON object, without its braces, and are appended
        // after the type. The new content replaces the old, so a browser from an earlier call must
        // not be used any more.
        root.setContent (json (R"({ "Type": "PresetBrowser")" + (properties.isEmpty() ? juce::String() : ", " + properties) + " }"));
        return dynamic_cast<PresetBrowserPanel&> (*root.getCurrentFloatingPanel()).getBrowser();
    }

    /** Opens the bank and the category. */
    PresetBrowser& openCategory (const juce::String& properties = {})
    {
        auto& browser = open (properties);
        // The bank comes first, since the categories listed are those of the selected bank.
        browser.selectRow (Kind::Banks, 0);
        browser.selectRow (Kind::Categories, 0);
        return browser;
    }

    // Needs a browser that has a presets column, as the pointer is not checked.
    static juce::StringArray presets (PresetBrowser& browser) { return browser.findColumn (Kind::Presets)->getNames(); }

    static void answer (PresetBrowser& browser, bool ok, const juce::String& name = {})
    {
        // A dialog must already be open. If none is, this returns early, and the checks that
        // follow in the test fail by themselves.
        ASSERT_NE (browser.getModalWindow(), nullptr);
        browser.getModalWindow()->getNameEditor().setText (name);
        (ok ? browser.getModalWindow()->getOkButton() : browser.getModalWindow()->getCancelButton()).triggerClick();
        // A triggered click is delivered through the message loop, so the dialog closes later. The
        // pump after it lets the work that the answer started run to its end.
        ASSERT_TRUE (pumpUntil ([&] { return browser.getModalWindow() == nullptr; }));
        pumpPending();
    }

    // Not owned through this reference: the processor chain deletes it, so it must not be deleted
    // here.
    Interface& interface = *new Interface (&controller);
    const juce::File folder = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
};

TEST_F (Presets, ABoldNameKeepsTheDotOfItsIApartFromTheStem)
{
    save ("Bank/Category/Big", 1, "Dark");
    auto& browser = openCategory();
    showInWindow (root);
    savePicture (paintToImage (root), "preset-browser-big");

    // The panels' default font is the interface's bold face, whose "Big" must not read "Blg".
    const auto font = browser.getOptions().font;
    EXPECT_TRUE (font.isBold());
    juce::Image image (juce::Image::ARGB, 20, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText ("i", 5, 30);
    }

    juce::String rows;

    // Writes one character for each row of pixels, "#" where there is ink. With the blank rows
    // trimmed at both ends, "..##.#####.." becomes "##.#####", and the dot that is left is the gap
    // between the letter's dot and its stem. A tolerance of 191 lets faint ink count, so a gap
    // must be nearly black.
    for (int y = 0; y < image.getHeight(); ++y)
        rows << (countPixels (image, { 0, y, image.getWidth(), 1 }, juce::Colours::white, 191) > 0 ? "#" : ".");

    EXPECT_TRUE (rows.trimCharactersAtStart (".").trimCharactersAtEnd (".").containsChar ('.')) << rows;
}

TEST_F (Presets, ShowsThreeColumnsAndAClickLoadsAPreset)
{
    auto& browser = openCategory();
    ASSERT_EQ (browser.getNumColumns(), 3);
    EXPECT_EQ (browser.getColumn (0).getNames().joinIntoString (","), "Bank");
    EXPECT_EQ (browser.getColumn (1).getNames().joinIntoString (","), "Category");
    EXPECT_EQ (presets (browser).joinIntoString (","), "A,B");
    EXPECT_EQ (browser.getColumn (1).getName(), "Categories") << "what an empty column names";

    // Saving the presets left the knob at 5. From 0, a value of 3 can only come from loading A.
    interface.knob = 0;
    showInWindow (root);
    auto& list = browser.findColumn (Kind::Presets)->getList();
    const auto row = list.getRowPosition (0, true).getCentre().toFloat().translated (40.0f, 0.0f);
    WindowMouse (list).click (row);
    ASSERT_TRUE (pumpUntil ([&] { return interface.knob == 3; }));
    EXPECT_EQ (browser.getSelectedPreset(), folder.getChildFile ("Bank/Category/A.preset"));

    savePicture (paintToImage (root), "preset-browser");

    EXPECT_EQ (open (R"("NumColumns": 1)").getNumColumns(), 1);
    // The browser is fetched from the panel again, because opening it with one column has replaced
    // the one used above.
    EXPECT_EQ (presets (dynamic_cast<PresetBrowserPanel&> (*root.getCurrentFloatingPanel()).getBrowser()).joinIntoString (","), "A,B")
        << "one column lists every preset below the folder";
}

TEST_F (Presets, ThePanelsLayoutOptionsPlaceAndHideTheBarAndTheColumns)
{
    root.setSize (810, 500);
    auto& browser = open (R"("ShowSaveButton": false, "ShowFolderButton": false, "ShowNotes": false, "ShowFavoriteIcon": false,
                             "SearchBarBounds": [20, 30, 100, 25], "MoreButtonBounds": [700, 5, 50, 20],
                             "ColumnWidthRatio": [0.5, 0.25, 0.25])");

    // Finds a button by its text and other components by their name. A name that matches nothing
    // throws, so a misspelt one cannot pass for a hidden component.
    const auto child = [&] (const juce::String& text) -> juce::Component& {
        for (auto* c : browser.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && button->getButtonText() == text)
                return *c;
            else if (c->getName() == text)
                return *c;

        throw std::out_of_range (text.toStdString());
    };

    for (const auto* hidden : { "Save Preset", "Folder", "Notes", "Favorites" })
        EXPECT_FALSE (child (hidden).isVisible()) << hidden;

    EXPECT_EQ (child ("Search").getBounds(), juce::Rectangle<int> (20, 30, 100, 25));
    EXPECT_EQ (child ("More").getBounds(), juce::Rectangle<int> (700, 5, 50, 20));

    ASSERT_EQ (browser.getNumColumns(), 3);
    // Shares of 0.5 and 0.25 make the first column twice as wide as the second. The tolerance
    // takes up the rounding to whole pixels.
    EXPECT_NEAR ((double) browser.getColumn (0).getWidth() / browser.getColumn (1).getWidth(), 2.0, 0.05) << "half and a quarter";
    EXPECT_NEAR (browser.getColumn (1).getWidth(), browser.getColumn (2).getWidth(), 2);
}

// The bounds of a child of the browser, found by button text or by name. They are empty for a
// child that the layout left without room, while a name that does not exist throws.
juce::Rectangle<int> boundsOf (PresetBrowser& browser, const juce::String& name)
{
    for (auto* c : browser.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (c); (button != nullptr && button->getButtonText() == name) || c->getName() == name)
            return c->getBounds();

    throw std::out_of_range (name.toStdString());
}

TEST_F (Presets, TheBarsButtonsStandApartByTheGapBeforeTheSearchBar)
{
    auto& browser = open();
    savePicture (paintToImage (browser).getClippedImage ({ 0, 0, browser.getWidth(), 50 }), "preset-browser-bar");

    // The distance is measured once, between the folder button and the search bar, and the other
    // neighbours are held to it.
    const auto gap = boundsOf (browser, "Search").getX() - boundsOf (browser, "Folder").getRight();
    EXPECT_GT (gap, 0);
    const juce::StringArray order { "Search", "Favorites", "Save Preset", "More" };

    for (int i = 1; i < order.size(); ++i)
        EXPECT_EQ (boundsOf (browser, order[i]).getX() - boundsOf (browser, order[i - 1]).getRight(), gap) << order[i - 1] << " | " << order[i];

    EXPECT_EQ (boundsOf (browser, "More").getRight(), browser.getWidth() - 10) << "the bar keeps its margin";

    // A hidden button leaves no gap of its own.
    auto& fewer = open (R"("ShowSaveButton": false)");
    // Without the save button, the favourites and the menu button become neighbours and stand one
    // gap apart, not two.
    EXPECT_EQ (boundsOf (fewer, "More").getX() - boundsOf (fewer, "Favorites").getRight(), gap);
}

/** Whatever the browser's width, each of the bar's buttons keeps the gap of 4 pixels from the next, with or without the
    search bar between them, and all of them stay in the bar.
*/
TEST_F (Presets, TheBarsButtonsNeverTouchAtAnyWidth)
{
    constexpr int gap = 4;
    const juce::StringArray order { "Folder", "Search", "Favorites", "Save Preset", "More" };

    for (const auto* properties : { "", R"("ShowFolderButton": false)", R"("ShowSaveButton": false)" })
    {
        SCOPED_TRACE (properties);
        auto& browser = open (properties);

        // Done once, with the full set of buttons, at a width where the search bar has no room
        // left.
        if (juce::String (properties).isEmpty())
        {
            browser.setSize (330, 500);
            const auto picture = paintToImage (browser);
            savePicture (picture.getClippedImage ({ 0, 0, 330, 50 }), "preset-browser-bar-narrow");

            // A search bar with no room draws nothing between its neighbours.
            const auto between = boundsOf (browser, "Folder").withLeft (boundsOf (browser, "Folder").getRight()).withRight (boundsOf (browser, "Favorites").getX());
            ASSERT_FALSE (between.isEmpty());
            // With a tolerance of 0 the strip passes only if it has the colour of its first pixel
            // throughout, so a leftover frame or icon would show.
            EXPECT_EQ (countPixels (picture, between, picture.getPixelAt (between.getX(), between.getY()), 0), between.getWidth() * between.getHeight());
        }

        // Goes down one pixel at a time, so the widths at which a button drops out are met
        // exactly.
        for (int width = 900; width >= 0; --width)
        {
            browser.setSize (width, 500);

            // Children with empty bounds are left out, so the gap is checked between those that
            // are neighbours on screen.
            std::vector<std::pair<juce::String, juce::Rectangle<int>>> shown;

            for (const auto& name : order)
                if (const auto bounds = boundsOf (browser, name); ! bounds.isEmpty())
                    shown.emplace_back (name, bounds);

            // An assertion stops at the first width that fails instead of repeating the failure
            // for hundreds of others.
            for (size_t i = 1; i < shown.size(); ++i)
                ASSERT_EQ (shown[i].second.getX() - shown[i - 1].second.getRight(), gap)
                    << "at a width of " << width << ": " << shown[i - 1].first << " " << shown[i - 1].second.toString() << " | "
                    << shown[i].first << " " << shown[i].second.toString();

            if (! shown.empty())
            {
                // What is shown stays 10 pixels from both edges. At a width of 15 the right limit
                // would be 5, so it is held at 10. As nothing may start left of 10 either, no
                // button can be shown at widths up to 20.
                ASSERT_GE (shown.front().second.getX(), 10) << width;
                ASSERT_LE (shown.back().second.getRight(), std::max (10, width - 10)) << width;
            }

            // The other buttons may give way when space runs out, but these two must be there from
            // a width of 120 up.
            if (width >= 120)
            {
                for (const auto* button : { "Favorites", "More" })
                    ASSERT_FALSE (boundsOf (browser, button).isEmpty()) << button << " lost at a width of " << width;
            }
        }
    }
}

/** From the top to the bottom of the ink of the first glyph in an area: the columns of ink up to the first column without.
    Ink is what stands out by more than half of the brightest pixel of the area. */
juce::Range<int> inkOfFirstGlyph (const juce::Image& picture, juce::Rectangle<int> area)
{
    // The threshold follows the brightest pixel, so the same function measures bright button text
    // and a dimmer hint.
    auto brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = std::max (brightest, picture.getPixelAt (x, y).getBrightness());

    // With a brightest pixel of 0.9, ink starts above 0.54. In an area that is black throughout,
    // nothing is ink.
    const auto isInk = [&] (int x, int y) { return picture.getPixelAt (x, y).getBrightness() > brightest * 0.6f; };
    // Stays empty if the area has no ink, which the callers check before they compare rows.
    auto rows = juce::Range<int>::emptyRange (area.getBottom());
    auto inGlyph = false;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        auto inkInColumn = false;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (isInk (x, y))
            {
                inkInColumn = true;
                // The first row of ink replaces the range instead of joining it, as a union with
                // the empty range at the area's bottom would stretch down to there.
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith (juce::Range<int> (y, y + 1));
            }

        // The first column without ink after the glyph ends it. Letters that touch would be
        // measured as one.
        if (inGlyph && ! inkInColumn)
            break;

        inGlyph = inGlyph || inkInColumn;
    }

    return rows;
}

/** The search bar's hint, and the text typed into it, stand on the line of the buttons' texts beside it. */
TEST_F (Presets, TheSearchTextSitsOnTheLineOfTheButtonsTexts)
{
    auto& browser = open();
    showInWindow (root);

    const auto search = boundsOf (browser, "Search"), favorites = boundsOf (browser, "Favorites");
    // The rows of the two texts can be compared only because both boxes start at the same height
    // and are equally tall.
    ASSERT_EQ (search.getY(), favorites.getY());
    ASSERT_EQ (search.getHeight(), favorites.getHeight());

    // Inside the frames: the search icon ends 24 pixels in, a button's edge takes 3.
    const auto textOf = [] (juce::Rectangle<int> area, int left) { return area.withTrimmedLeft (left).reduced (3); };
    const auto button = inkOfFirstGlyph (paintToImage (browser), textOf (favorites, 0));
    ASSERT_FALSE (button.isEmpty());

    // Starting 28 pixels in skips the icon, so that the first glyph is the S of the hint.
    const auto hint = inkOfFirstGlyph (paintToImage (browser), textOf (search, 28));
    savePicture (paintToImage (browser).getClippedImage ({ 0, 0, browser.getWidth(), 50 }), "preset-browser-bar-hint");
    ASSERT_FALSE (hint.isEmpty());
    EXPECT_NEAR (hint.getStart(), button.getStart(), 1) << "the tops of S and F";
    EXPECT_NEAR (hint.getEnd(), button.getEnd(), 1) << "the feet of S and F";

    auto& editor = find<juce::TextEditor> (browser, "Search");
    WindowMouse (editor).click (editor.getLocalBounds().getCentre().toFloat());
    // The word begins with an F, like the text of the favourites button, so the same letter is
    // compared on both sides.
    typeText (editor, "Folder");
    ASSERT_TRUE (pumpUntil ([&] { return editor.getText() == "Folder"; }));

    const auto typed = inkOfFirstGlyph (paintToImage (browser), textOf (search, 28));
    savePicture (paintToImage (browser).getClippedImage ({ 0, 0, browser.getWidth(), 50 }), "preset-browser-bar-typed");
    EXPECT_NEAR (typed.getStart(), button.getStart(), 1) << "the tops of F and F";
    EXPECT_NEAR (typed.getEnd(), button.getEnd(), 1) << "the feet of F and F";
}

TEST_F (Presets, TheEditButtonOptionsChooseTheButtonsUnderEachColumnAndTheirGap)
{
    root.setSize (810, 500);
    // Joins the names of the text buttons that are visible, in the order in which the column holds
    // them as children.
    const auto buttonsOf = [] (PresetBrowserColumn& column) {
        juce::StringArray names;

        for (auto* c : column.getChildren())
            if (dynamic_cast<juce::TextButton*> (c) != nullptr && c->isVisible())
                names.add (c->getName());

        return names.joinIntoString (",");
    };

    auto& browser = open (R"("ShowRenameButton": false, "EditButtonOffset": 20)");
    auto& column = browser.getColumn (2);
    EXPECT_EQ (buttonsOf (column), "Add,Delete");
    const auto addButtonOf = [] (PresetBrowserColumn& c) { return &find (c, "Add"); };
    EXPECT_EQ (addButtonOf (column)->getY() - column.getList().getBottom(), 20) << "the offset is the gap above the buttons";

    auto& inside = open (R"("ShowRenameButton": false, "EditButtonOffset": 20, "ButtonsInsideBorder": true)").getColumn (2);
    // With the buttons inside the border they follow the list directly, and the offset of 20 adds
    // no gap above them.
    EXPECT_EQ (addButtonOf (inside)->getY(), inside.getList().getBottom());

    EXPECT_EQ (buttonsOf (open (R"("ShowEditButtons": false)").getColumn (2)), "");
}

TEST_F (Presets, SearchTextAndTagsNarrowTheList)
{
    auto& browser = openCategory();
    // Both presets lie in "Bank", yet A is not found: the names of the folders are not searched.
    browser.setSearchText ("b");
    EXPECT_EQ (presets (browser).joinIntoString (","), "B");
    // The tag is "Dark", so the search ignores case as well.
    browser.setSearchText ("dark");
    EXPECT_EQ (presets (browser).joinIntoString (","), "A") << "tags are searched too";
    browser.setSearchText ({});

    browser.setTagActive ("Bright", true);
    EXPECT_EQ (presets (browser).joinIntoString (","), "B");
    browser.setTagActive ("Dark", true);
    EXPECT_TRUE (presets (browser).isEmpty()) << "a preset must have every active tag";
    browser.setTagActive ("Bright", false);
    browser.setTagActive ("Dark", false);

    // With the filters off again, row 0 is A, which already has the tag "Dark".
    browser.selectRow (Kind::Presets, 0);
    browser.setEditingTags (true);
    browser.toggleTagOfSelectedPreset ("Bright");
    // Toggling adds the tag behind the one that was there and writes it to the preset file at
    // once.
    EXPECT_EQ (readPresetTags (folder.getChildFile ("Bank/Category/A.preset")).joinIntoString (","), "Dark,Bright");
}

TEST_F (Presets, SavingAsksANameAndListsTheNewPreset)
{
    auto& browser = openCategory();
    browser.askToSavePreset();
    answer (browser, true, "C");
    EXPECT_TRUE (folder.getChildFile ("Bank/Category/C.preset").existsAsFile());
    EXPECT_EQ (presets (browser).joinIntoString (","), "A,B,C");

    browser.askToSavePreset();
    // From "Bank/Category" three steps up lead to the parent of the preset folder, which is where
    // the check below looks. A name of this kind must leave no file there and no new row in the
    // list.
    answer (browser, true, "../../../Outside");
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Outside.preset").existsAsFile());
    EXPECT_EQ (presets (browser).joinIntoString (","), "A,B,C");
}

TEST_F (Presets, NotesTypedInTheBrowserAreWrittenToTheFile)
{
    auto& browser = openCategory();
    browser.selectRow (Kind::Presets, 1);
    auto& notes = find<juce::TextEditor> (browser, "Notes");
    showInWindow (root);
    // Typing goes to the component with the focus, which is why the browser is shown in a window
    // first.
    notes.grabKeyboardFocus();
    typeText (notes, "Warm and wide");
    // Moving the focus to the list ends the editing of the notes, and after the pump the text is
    // expected in the file.
    browser.findColumn (Kind::Presets)->getList().grabKeyboardFocus();
    pumpPending();
    EXPECT_EQ (readPresetNotes (folder.getChildFile ("Bank/Category/B.preset")), "Warm and wide");
}

TEST_F (Presets, TheNotesShowTheDescendersOfTheirText)
{
    const auto preset = folder.getChildFile ("Bank/Category/B.preset");
    // The notes are in the file before the browser opens, so selecting the preset must read them
    // from there.
    ASSERT_TRUE (writePresetNotes (preset, "A very long, dark tail").wasOk());
    root.setSize (1200, 800);
    auto& browser = openCategory();
    browser.selectRow (Kind::Presets, 1);
    auto& notes = find<juce::TextEditor> (browser, "Notes");
    ASSERT_EQ (notes.getText(), "A very long, dark tail");
    savePicture (paintToImage (root), "preset-browser-notes");

    // The lowest row that the text reaches, inside the outline.
    const auto lowestRow = [&notes] (const juce::String& text) {
        // Set without a change message, so the editor's listeners are not told of the trial text.
        notes.setText (text, false);
        const auto image = paintToImage (notes);

        // Searches upwards from the bottom, leaving out three pixels at the edges so that the
        // outline is not taken for text. Returns -1 if there is no text at all.
        for (int y = image.getHeight() - 3; y > 2; --y)
            if (countPixels (image, { 3, y, image.getWidth() - 6, 1 }, juce::Colours::white, 120) > 0)
                return y;

        return -1;
    };

    const auto plain = lowestRow ("xxxxx");
    ASSERT_GT (plain, 0);
    // If the editor cut its text off at the baseline, both texts would end on the same row.
    EXPECT_GE (lowestRow ("gjpqy"), plain + 2) << "descenders reach below the baseline";
}

TEST_F (Presets, FavouritesAreKeptInTheDatabaseAndACorruptOneLosesNothingElse)
{
    const auto a = folder.getChildFile ("Bank/Category/A.preset");
    openCategory().setFavorite (a, true);
    // The database is keyed by the path of the preset relative to the preset folder, with its
    // extension.
    EXPECT_EQ (parseJson (folder.getChildFile ("db.json").loadFileAsString())["Bank/Category/A.preset"]["Favorite"], juce::var (true));

    // Opens a new browser, so the favourite must come from the database and not from what the
    // first one remembered.
    auto& again = openCategory();
    EXPECT_TRUE (again.isFavorite (a));
    again.setShowFavoritesOnly (true);
    EXPECT_EQ (presets (again).joinIntoString (","), "A");

    // A renamed folder keeps the favourites of its presets.
    again.selectRow (Kind::Categories, 0);
    pumpPending();
    // Renames the selected category, "Category", through the dialog that the button opens.
    click (find (*again.findColumn (Kind::Categories), "Rename"));
    answer (again, true, "Moods");
    const auto moved = folder.getChildFile ("Bank/Moods/A.preset");
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_TRUE (again.isFavorite (moved));
    EXPECT_TRUE (openCategory().isFavorite (moved)) << "in the database too";
    // Moves the folder back on disk, past the browser, so that the original path of A exists again
    // for the last part.
    ASSERT_TRUE (folder.getChildFile ("Bank/Moods").moveFileTo (folder.getChildFile ("Bank/Category")));

    // The text breaks off in the middle of the JSON and cannot be parsed. The favourites are then
    // gone, but the presets must still be listed.
    ASSERT_TRUE (folder.getChildFile ("db.json").replaceWithText ("{ \"Bank/Category/A.preset\": [[[[ "));
    auto& corrupt = openCategory();
    EXPECT_FALSE (corrupt.isFavorite (a));
    EXPECT_EQ (presets (corrupt).joinIntoString (","), "A,B");
}

TEST_F (Presets, ADeleteAsksFirstInTheBrowsersOwnDialog)
{
    auto& browser = openCategory();
    browser.selectRow (Kind::Presets, 1);
    pumpPending();
    click (find (*browser.findColumn (Kind::Presets), "Delete"));
    ASSERT_NE (browser.getModalWindow(), nullptr);
    EXPECT_EQ (browser.getModalWindow()->getTitle(), "Delete Preset");
    savePicture (paintToImage (browser), "preset-browser-dialog");

    // Cancelling must leave the file in place. The selection stays on B, so the second click on
    // the button asks about the same preset.
    answer (browser, false);
    EXPECT_TRUE (folder.getChildFile ("Bank/Category/B.preset").existsAsFile());

    click (find (*browser.findColumn (Kind::Presets), "Delete"));
    answer (browser, true);
    EXPECT_FALSE (folder.getChildFile ("Bank/Category/B.preset").existsAsFile());
    // The column drops the row of the deleted preset without the browser being opened again.
    EXPECT_EQ (presets (browser).joinIntoString (","), "A");
}
} // namespace
} // namespace vexa::test
