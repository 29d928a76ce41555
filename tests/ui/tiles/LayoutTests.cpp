/*
 * Checks a tree of tiles built from JSON: how it shares its room, folds, resizes, hides tiles,
 * exports itself, shows popups and is edited as text. The Layout fixture loads one nested
 * description into the root before a test starts. The tests then look tiles up by layout ID, send
 * mouse, button or key input, and compare bounds, type IDs or exported JSON. New content in the
 * root replaces the tiles below it, so tiles are looked up again by ID afterwards. Expected bounds
 * are relative to a tile's parent and follow from a root of 600 by 400.
 */
#include "support/Painting.h"
#include "ui/tiles/FloatingTileList.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/tiles/PanelRegistry.h"
#include "ui/tiles/TileFixture.h"
#include "ui/tiles/containers/FloatingTabComponent.h"
#include "ui/tiles/panels/EmptyComponent.h"

namespace vexa::test
{
namespace
{
using Area = juce::Rectangle<int>;
using PanelColour = FloatingTileContent::PanelColour;

// The smallest panel that can fill a tile: it paints nothing of its own, so what a test sees
// around it comes from the tile. The walk test also recognises it by its class.
struct NotePanel : FloatingTileContent, juce::Component
{
    using FloatingTileContent::FloatingTileContent;
    juce::Identifier getPanelTypeId() const override { return "Note"; }
};

// Reports whatever type ID it is given, so that a lookup by ID can be tested without building the
// real panel of that type.
struct PanelOfType : NotePanel
{
    PanelOfType (FloatingTile& parent, const juce::Identifier& typeToShow) : NotePanel (&parent), type (typeToShow) {}
    juce::Identifier getPanelTypeId() const override { return type; }
    const juce::Identifier type;
};

// A positive Size is in pixels, and a negative one is a weight that shares what the pixel sizes
// leave. CurrentTab counts from 0, so 1 shows the blue Spacer "B" at first and hides "A".
constexpr auto nestedLayout = R"({ "Type": "VerticalTile", "Content": [
    { "Type": "VisibilityToggleBar", "IconIds": [ "Left", "Tabs" ], "LayoutData": { "ID": "Bar" } },
    { "Type": "HorizontalTile", "LayoutData": { "ID": "Row" }, "Content": [
        { "Type": "Note", "Title": "First", "LayoutData": { "ID": "Left", "Size": 150 } },
        { "Type": "Note", "Title": "Second", "LayoutData": { "ID": "Middle", "Size": -1 } },
        { "Type": "Tabs", "CurrentTab": 1, "LayoutData": { "ID": "Tabs", "Size": -2 }, "Content": [
            { "Type": "Note", "Title": "Third", "LayoutData": { "ID": "A" } },
            { "Type": "Spacer", "ColourData": { "bgColour": "ff0000ff" }, "LayoutData": { "ID": "B" } } ] } ] } ] })";

struct Layout : TileFixture
{
    Layout()
    {
        // Has to come before the content is loaded: a type that the factory does not know becomes
        // a Spacer, and the tests would find no Note.
        root.getPanelFactory().add<NotePanel> ("Note");
        root.setContent (json (nestedLayout));
    }

    // Goes through the panel's own object, so that the text can be fed back to setContent and
    // compared with a second export.
    static juce::String exportLayout (FloatingTile& t) { return juce::JSON::toString (t.getCurrentFloatingPanel()->toDynamicObject()); }
    static juce::String typeOf (FloatingTile& t) { return t.getCurrentFloatingPanel()->getPanelTypeId().toString(); }
};

TEST_F (Layout, SharesTheRoomByFixedSizesPixelsAndWeights)
{
    // The bar takes 26 of the 400 pixels in height, which leaves 374 for the row.
    EXPECT_EQ (tile ("Bar").getBounds(), Area (0, 0, 600, 26));
    EXPECT_EQ (tile ("Left").getBounds(), Area (0, 0, 150, 374));
    // Left takes 150 of the 600 pixels. The other 450 are shared by the weights 1 and 2, so Middle
    // gets 150 and Tabs gets 300.
    EXPECT_EQ (tile ("Middle").getBounds(), Area (150, 0, 150, 374));
    EXPECT_EQ (tile ("Tabs").getBounds(), Area (300, 0, 300, 374));
    // The title bar takes the top 18 pixels: 374 - 18 = 356 remain for the content.
    EXPECT_EQ (tile ("Left").getContentBounds(), Area (0, 18, 150, 356));
    // The row has no title of its own in the description and shows that of its first tile.
    EXPECT_EQ (tile ("Row").getDisplayTitle(), "First");
    EXPECT_EQ (tile ("B").getRootFloatingTile(), &root);
    EXPECT_EQ (tile ("B").findEnclosingContainer(), tile ("Tabs").getContainer());

    const auto picture = paintToImage (root);
    savePicture (picture, "tiles");
    // This point lies in Tabs, which starts at x = 300, so the blue proves that the second page is
    // the one drawn and that its bgColour was read.
    EXPECT_EQ (picture.getPixelAt (450, 200), juce::Colours::blue);

    // The point is in the tab strip, over the button of the first page.
    Mouse (*tile ("Tabs").getContainer()).click ({ 10, 10 });
    EXPECT_TRUE (tile ("A").isVisible());
    EXPECT_FALSE (tile ("B").isVisible());
}

TEST_F (Layout, FoldsAndComesBackFromItsExport)
{
    click (find (tile ("Left"), "Fold"));

    EXPECT_EQ (tile ("Left").getWidth(), 18);
    EXPECT_TRUE (tile ("Left").getContentBounds().isEmpty());
    // Folded, Left keeps 18 pixels. The remaining 582 are again split 1 to 2, into 194 and 388, so
    // Tabs starts at 18 + 194 = 212.
    EXPECT_EQ (tile ("Tabs").getBounds(), Area (212, 0, 388, 374));
    savePicture (paintToImage (root), "tiles_folded");

    const auto exported = exportLayout (root);
    root.setContent (json (exported));
    // A second export equal to the first shows that loading loses nothing that is written, the
    // folded state and the current tab included.
    EXPECT_EQ (exportLayout (root), exported);
    EXPECT_EQ (tile ("Left").getWidth(), 18);
    EXPECT_TRUE (tile ("B").isVisible());

    // Unfolding after the reload gives 150 again, so the export has to keep the full size beside
    // the folded state.
    click (find (tile ("Left"), "Fold"));
    EXPECT_EQ (tile ("Left").getWidth(), 150);
}

TEST_F (Layout, ADraggedBorderMovesOnlyItsNeighboursAndAPinnedTileKeepsItsSize)
{
    auto& row = *tile ("Row").getContainer();
    root.setVisible (true);
    // The component at x = 150 is the border between Left and Middle. The mouse positions are
    // relative to it, so going from 2 to 52 moves it 50 pixels to the right: Left grows from 150
    // to 200, and Middle shrinks from 150 to 100.
    Mouse (*row.getComponentAt (150, 100)).down ({ 2, 100 }).drag ({ 52, 100 }).up();

    EXPECT_EQ (tile ("Left").getWidth(), 200);
    EXPECT_EQ (tile ("Middle").getWidth(), 100);
    EXPECT_EQ (tile ("Tabs").getWidth(), 300);

    // Pins Middle at its present 100 pixels. In a root of 900, Left keeps 200 and Middle 100, and
    // Tabs, the one tile still weighted, takes the other 600.
    click (find (tile ("Middle"), "Resize"));
    root.setSize (900, 400);
    EXPECT_EQ (tile ("Middle").getWidth(), 100);
    EXPECT_EQ (tile ("Tabs").getWidth(), 600);
}

TEST_F (Layout, TheToggleBarHidesTheTilesThatItNames)
{
    auto& bar = tile ("Bar").getCurrentFloatingPanel()->getPanelComponent();
    ASSERT_EQ (bar.getNumChildComponents(), 2);
    // Icons are squares as high as the bar, with 5 pixels between them: the first ends at 274 + 26
    // = 300 and the second starts at 305.
    EXPECT_EQ (bar.getChildComponent (0)->getBounds(), Area (274, 0, 26, 26));
    EXPECT_EQ (bar.getChildComponent (1)->getX(), 305);

    // Both icons are named "button", and find returns the first, which belongs to Left.
    click (find (bar, "button"));
    EXPECT_EQ (find (bar, "button").getTooltip(), "Show First");
    EXPECT_FALSE (tile ("Left").isVisible());
    // A hidden tile gives up its room: the whole 600 is split 1 to 2, so Middle gets 200 and moves
    // to the left edge.
    EXPECT_EQ (tile ("Middle").getBounds(), Area (0, 0, 200, 374));

    // The bar has to drop the icon of a tile that goes away, even one that was hidden at the time.
    tile ("Row").getContainer()->removeFloatingTile (&tile ("Left"));
    EXPECT_EQ (bar.getNumChildComponents(), 1);

    // With an id that no tile has, it falls back to the siblings that have something to show.
    root.setContent (json (R"({ "Type": "HorizontalTile", "Content": [ { "Type": "Note" }, { "Type": "Spacer" }, {}, { "Type": "Note" },
        { "Type": "VisibilityToggleBar", "IconIds": [ "Missing" ], "LayoutData": { "ID": "Bar" } } ] })"));
    // Only the two Notes count: the Spacer, the empty tile and the bar itself get no icon.
    EXPECT_EQ (tile ("Bar").getCurrentFloatingPanel()->getPanelComponent().getNumChildComponents(), 2);
}

TEST_F (Layout, TheToggleBarTriesItsIdsAgainDimsTheIconOfAHiddenTileAndWritesOnlyTilesThatLive)
{
    // The icon of a visible tile is drawn in opaque white, that of a hidden one at most at 0x99.
    const auto opaqueWhite = [] (juce::Component& button) { return countPixels (paintToImage (button), button.getLocalBounds(), juce::Colours::white, 8); };
    auto& bar = tile ("Bar").getCurrentFloatingPanel()->getPanelComponent();
    EXPECT_GT (opaqueWhite (find (bar, "button")), 0);
    click (find (bar, "button"));
    EXPECT_EQ (opaqueWhite (find (bar, "button")), 0);

    // Looks the bar up at each call, so it also works after the root has been given new content.
    const auto writtenIds = [this] { return tile ("Bar").getCurrentFloatingPanel()->toDynamicObject()["IconIds"]; };
    EXPECT_EQ (juce::JSON::toString (writtenIds(), true), R"(["Left", "Tabs"])");
    auto& row = *tile ("Row").getContainer();
    row.removeFloatingTile (&tile ("Left"));
    row.removeFloatingTile (&tile ("Tabs"));
    // A value that is no array also has size 0, so the size alone would not show that an empty
    // list is written.
    ASSERT_TRUE (writtenIds().isArray());
    EXPECT_EQ (writtenIds().size(), 0);

    // An id that no tile has yet: all siblings until a tile with it comes.
    root.setContent (json (R"({ "Type": "HorizontalTile", "Content": [ { "Type": "Note" }, { "Type": "Note" },
        { "Type": "VisibilityToggleBar", "IconIds": [ "Later" ], "LayoutData": { "ID": "Bar" } } ] })"));
    auto& fallback = tile ("Bar").getCurrentFloatingPanel()->getPanelComponent();
    EXPECT_EQ (fallback.getNumChildComponents(), 2);

    // The new tile becomes a sibling of the bar. The same bar component has to notice it and swap
    // its two fallback icons for the one that was asked for.
    tile ("Bar").getParentContainer()->addFloatingTile (
        std::make_unique<FloatingTile> (&controller, tile ("Bar").getParentContainer(),
                                        json (R"({ "Type": "Note", "Title": "Late", "LayoutData": { "ID": "Later" } })")));
    ASSERT_EQ (fallback.getNumChildComponents(), 1);
    EXPECT_EQ (find (fallback, "button").getTooltip(), "Hide Late");
    EXPECT_EQ (juce::JSON::toString (writtenIds(), true), R"(["Later"])");

    // An empty tile: its tooltip, and a faint colour.
    root.setContent (json ("{}"));
    auto& empty = dynamic_cast<EmptyComponent&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (empty.getTooltip(), "Right click to create a Panel");
    empty.setSize (4, 4);
    // 0x1a is 26 of 255, about a tenth of full opacity.
    EXPECT_EQ (paintToImage (empty).getPixelAt (1, 1).getAlpha(), 0x1a);
}

TEST_F (Layout, AWalkGoesDepthFirstAndStopsAtTheFirstPanelThatSaysSo)
{
    juce::StringArray visited;
    auto numNotes = 0;

    const auto stoppedEarly = root.forEachContentUntil (
        [&] (FloatingTileContent* panel)
        {
            visited.add (panel->getPanelTypeId().toString());
            // The count goes up only when the cast succeeds, so the walk ends at the second Note,
            // which is "Second" in the row.
            return dynamic_cast<NotePanel*> (panel) != nullptr && ++numNotes == 2;
        });

    EXPECT_TRUE (stoppedEarly);
    EXPECT_EQ (visited.joinIntoString (" "), "VerticalTile VisibilityToggleBar HorizontalTile Note Note");

    visited.clear();
    // The comma operator discards what add returns and hands back false, so nothing ends this
    // walk. It therefore also reaches "A", the page that is not shown.
    EXPECT_FALSE (root.forEachContentUntil ([&] (FloatingTileContent* panel) { return visited.add (panel->getPanelTypeId().toString()), false; }));
    EXPECT_EQ (visited.joinIntoString (" "), "VerticalTile VisibilityToggleBar HorizontalTile Note Note Tabs Note Spacer");
}

TEST_F (Layout, AComponentFindsTheNearestTileAboveItself)
{
    auto& panel = dynamic_cast<juce::Component&> (*tile ("Left").getCurrentFloatingPanel());
    juce::Component inner;
    panel.addChildComponent (inner);

    EXPECT_EQ (findParentFloatingTile (&inner), &tile ("Left"));
    EXPECT_EQ (findParentFloatingTile (&panel), &tile ("Left"));
    EXPECT_EQ (findParentFloatingTile (&tile ("Left")), &tile ("Row")) << "a tile finds the one around it, not itself";
    EXPECT_EQ (findParentFloatingTile (&root), nullptr);
    EXPECT_EQ (findParentFloatingTile (nullptr), nullptr);
    // The panel does not own inner, which lives on the stack, so it is taken out before it goes
    // out of scope.
    panel.removeChildComponent (&inner);
}

TEST_F (Layout, ShowsOnePopupAtATimeInsideTheRoot)
{
    // Notes the name of each content that is announced, or "none" when the popup has closed.
    struct Listener : FloatingTile::PopupListener
    {
        void popupChanged (juce::Component* content) override { names.add (content != nullptr ? content->getName() : "none"); }
        juce::StringArray names;
    } listener;

    const auto show = [&] (const char* name, juce::Point<int> position)
    {
        auto content = std::make_unique<juce::Component> (name);
        content->setSize (200, 100);
        return tile ("B").showComponentInRootPopup (std::move (content), &tile ("B"), position);
    };

    showInWindow (root);
    root.addPopupListener (&listener);

    // A SafePointer turns null when its component is deleted, which shows below that the second
    // popup replaced the first instead of covering it.
    const juce::Component::SafePointer<FloatingTilePopup> first (show ("one", { 10, 10 }));
    EXPECT_EQ (first->getPosition(), juce::Point (204, 56));

    // Asks for a place near the bottom right corner of the tile, where a popup of 200 by 100 would
    // stick out of the root if it were not moved.
    auto* second = show ("two", { 295, 350 });
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (second->getParentComponent(), &root);
    EXPECT_TRUE (root.getLocalBounds().contains (second->getBounds()));
    // The popup fades in, so the picture waits until it is opaque.
    EXPECT_TRUE (pumpUntil ([&] { return second->getAlpha() == 1.0f; }));
    savePicture (paintToImage (root), "tiles_popup");

    click (find (*second, "Close"));
    EXPECT_FALSE (root.isShowingPopup());
    // Replacing a popup announces only the new content: there is no "none" between "one" and
    // "two".
    EXPECT_EQ (listener.names.joinIntoString (" "), "one two none");
}

TEST_F (Layout, ChoosesThePanelByType)
{
    // A description that names no type gives an empty tile, whereas a name that the factory does
    // not know gives a Spacer.
    const std::pair<const char*, const char*> cases[] = {
        { "", "Empty" }, { "[ 1 ]", "Empty" }, { R"({ "Type": "" })", "Empty" }, { R"({ "Type": "No such thing" })", "Spacer" }
    };

    for (const auto& [description, type] : cases)
    {
        root.setContent (json (description));
        EXPECT_EQ (typeOf (root), type) << description;
    }

    // The group limits what the factory may create: a Spacer asked for as an Interface panel comes
    // out as Empty.
    EXPECT_EQ (root.getPanelFactory().create ("Spacer", &root, PanelRegistry::Group::Interface)->getPanelTypeId(),
               juce::Identifier ("Empty"));

    for (const auto& type : PanelRegistry::getTypes())
        EXPECT_EQ (PanelRegistry::getIcon (type.menuNumber).isEmpty(), type.menuNumber == 1) << type.id;

    const PanelOfType keyboard (root, "Keyboard"), unregistered (root, "NoSuchPanel");
    // The number is found by type ID and not by class, since both panels here are of the same
    // class. No panel at all counts as the empty one, 1, and an ID that is not in the table gives
    // 0.
    EXPECT_EQ (PanelRegistry::getMenuNumber (&keyboard), 12);
    EXPECT_EQ (PanelRegistry::getMenuNumber (nullptr), 1);
    EXPECT_EQ (PanelRegistry::getMenuNumber (&unregistered), 0);
}

TEST_F (Layout, ARightClickOffersPanelsOnlyOnAnEmptyTileOrATitleBar)
{
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // At y = 100 the click is below the 18 pixels of title bar and lands on a Note, so no menu may
    // open. At y = 5 it hits the title bar.
    Mouse (tile ("Left"), right).click ({ 50, 100 });
    EXPECT_EQ (prompts.numMenus, 0);

    prompts.choice = 1;
    Mouse (tile ("Left"), right).click ({ 50, 5 });
    // The menu's answer is posted to the message loop, so the tile changes only once that has run.
    pumpPending();
    ASSERT_TRUE (tile ("Left").isEmpty());

    prompts.choice = 7;
    Mouse (tile ("Left").getCurrentFloatingPanel()->getPanelComponent(), right).click ({ 50, 100 });
    pumpPending();
    EXPECT_EQ (typeOf (tile ("Left")), "Tabs");
    // The tile is still found by its ID and keeps its width: choosing a panel changes the content
    // and leaves the layout data alone.
    EXPECT_EQ (tile ("Left").getWidth(), 150);
}

TEST_F (Layout, ColoursAreReadInEveryFormAndSurviveBeingWritten)
{
    auto& panel = *tile ("Left").getCurrentFloatingPanel();

    // Text may be hexadecimal, with or without 0x and in either case, or decimal: 4278190335 is
    // 0xff0000ff. A plain number works too, and text that is no number gives 0. The last entry
    // matters to the check after the loop, which expects its colour to be kept.
    const std::pair<const char*, juce::uint32> cases[] = {
        { R"("0xff00ff00")", 0xff00ff00 }, { R"("FF00FF01")", 0xff00ff01 }, { R"("4278190335")", 0xff0000ff },
        { "4278190334", 0xff0000fe },      { R"("abc")", 0xabc },           { R"("zz")", 0 },
        { R"("0x80112233")", 0x80112233 }
    };

    for (const auto& [text, argb] : cases)
    {
        panel.fromDynamicObject (json (R"({ "ColourData": { "bgColour": )" + juce::String (text) + " } }"));
        // Feeds the panel its own export, so the colour that is compared has been read, written
        // and read again.
        panel.fromDynamicObject (json (juce::JSON::toString (panel.toDynamicObject())));
        EXPECT_EQ (panel.findPanelColour (PanelColour::bgColour).getARGB(), argb) << text;
    }

    // Without ColourData the colours stay as they are, whereas the empty object further down
    // clears them.
    panel.fromDynamicObject (json ("{}"));
    EXPECT_EQ (panel.findPanelColour (PanelColour::bgColour).getARGB(), 0x80112233);

    panel.fromDynamicObject (json (R"({ "ColourData": {} })"));
    EXPECT_EQ (juce::JSON::toString (panel.toDynamicObject(), true),
               R"({"Type": "Note", "StyleData": {}, "Font": "Oxygen Bold", "FontSize": 14.0, "LayoutData": {}, "ColourData": {}})");
}

TEST_F (Layout, TheListOpensTilesBesideItsAnchor)
{
    // Left holds a Note and not a container, so there is nothing to put a tile into, and -1 says
    // so.
    EXPECT_EQ (FloatingTileList (&tile ("Left")).addTile (json (R"({ "Type": "Note" })")), -1);

    FloatingTileList list (&tile ("Row"));
    // The first tile that the list adds gets index 1 in the list, but it is the fourth in the
    // row's container, at index 3.
    ASSERT_EQ (list.addTile (json (R"({ "Type": "Tabs" })")), 1);
    EXPECT_EQ (list.getTile (1), tile ("Row").getContainer()->getTile (3));
    EXPECT_EQ (list.getTile (1)->getContainer()->getNumTiles(), 0);

    // Deletes the anchor and the added tile while the list still exists. The list has to answer
    // with null and -1 instead of reaching for them.
    root.setContent ({});
    EXPECT_EQ (list.getPanel (1), nullptr);
    EXPECT_EQ (list.addTile ({}), -1);
}

TEST_F (Layout, TheJsonEditorAppliesOnlyWhatParses)
{
    JSONEditor editor (*tile ("Left").getCurrentFloatingPanel());
    auto& document = editor.getDocument();
    const auto text = document.getAllContent().replace ("150", "90");

    // Cutting off the last three characters leaves the object unclosed. F5 counts as handled all
    // the same, and the user is shown the error.
    document.replaceAllContent (text.dropLastCharacters (3));
    EXPECT_TRUE (pressKey (editor, juce::KeyPress::F5Key));
    EXPECT_EQ (prompts.titles, juce::StringArray ("JSON Parser Error"));

    document.replaceAllContent (text);
    // With shift the key is not taken, so the valid text is not applied yet.
    EXPECT_FALSE (pressKey (editor, juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (tile ("Left").getWidth(), 150);

    click (find (editor, "Apply"));
    EXPECT_EQ (tile ("Left").getWidth(), 90);

    // The edited panel is deleted while its editor is open, and F5 is then no longer handled.
    root.setContent ({});
    EXPECT_FALSE (pressKey (editor, juce::KeyPress::F5Key));
}

TEST_F (Layout, TheJsonEditorAsksForF5OnlyForEditsAfterItsFirstSecond)
{
    const auto before = juce::Time::getMillisecondCounter();
    JSONEditor editor (json ("[ 1 ]"));
    auto& status = *dynamic_cast<juce::Label*> (editor.getChildComponent (1));
    auto& document = editor.getDocument();
    const juce::String hint ("Press F5 or Apply to apply the changes");

    document.insertText (0, " ");

    // On a slow machine the first second may already be over, and then the missing hint proves
    // nothing, so the check is skipped.
    if (juce::Time::getMillisecondCounter() - before < 1000)
    {
        EXPECT_EQ (status.getText(), "");
    }

    // Each round edits again, because an edit made in the first second does not bring up the hint
    // later.
    EXPECT_TRUE (pumpUntil ([&] {
        document.insertText (0, " ");
        return status.getText() == hint;
    }));
    EXPECT_EQ (status.findColour (juce::Label::backgroundColourId), juce::Colour (0x22ff0000));
}

TEST_F (Layout, TheJsonEditorHandsAValueToItsCallbackAndClosesItsPopup)
{
    juce::var applied;
    auto editor = std::make_unique<JSONEditor> (json ("[ 1, 2 ]"));
    editor->setApplyCallback ([&] (const juce::var& value) { applied = value; }, true);

    // The popup takes over the editor, which is then reached as its content. The callback has run
    // when the key press returns, but the popup goes away later, hence the wait.
    pressKey (root.showComponentInRootPopup (std::move (editor), nullptr, {})->getContent(), juce::KeyPress::F5Key);
    EXPECT_EQ (applied.size(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return ! root.isShowingPopup(); }));
}
} // namespace
} // namespace vexa::test
