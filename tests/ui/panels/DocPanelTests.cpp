/*
 * Drives the markdown documentation panel through whole tiles: a test loads a JSON layout into the
 * root tile, takes the MarkdownPreview out of the resulting panel and checks its style, size,
 * links, stored properties or editing mode. The ProjectDocDatabaseHolder is a service of the
 * controller, so the database, the repository folder and the update state outlive a single panel
 * and are shared by those a test loads in turn. Prompts, updates and mouse clicks are answered
 * later, so the tests pump messages until the expected state is reached. The panels must be
 * registered before a layout names them.
 */
#include "support/LoopbackServer.h"
#include "support/Painting.h"
#include "support/TemporaryFolder.h"
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"
#include "support/ProcessThreads.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/MarkdownTextElements.h"
#include "ui/markdown/docs/ContentFooter.h"
#include "ui/markdown/docs/DocUpdater.h"
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/tiles/containers/FloatingTileContainer.h"
#include "ui/panels/PanelRegistration.h"
#include "ui/panels/docs/MarkdownPreviewPanel.h"
#include "ui/tiles/ProjectDocDatabaseHolder.h"
#include "ui/tiles/TileFixture.h"

namespace vexa::test
{
namespace
{
struct DocPanels : TileFixture
{
    // Registers the panels itself, so a test that starts here does not call registerPanels. The
    // custom text gives a preview that shows no page of the documentation.
    VexaMarkdownPreview& openPreview()
    {
        registerPanels (controller);
        root.setContent (json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Page" })"));
        return *dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel()).getPreview();
    }

    bool editButtonIsOn (VexaMarkdownPreview& preview) { return preview.getToolbar().editButton.getToggleState(); }
};

// Loading the same layout twice builds the panel twice, yet the address is new to the holder only
// the first time, so one request for the hash file is expected.
TEST_F (DocPanels, TheMarkdownPanelStartsOneUpdateForEachNewServerAddress)
{
    registerPanels (controller);
    LoopbackServer server;
    const ThreadCount threads;
    // The raw string ends with the opening quote of the address, and the last piece closes it.
    const auto description = json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Hello", "ServerUpdateURL": ")" + server.getBaseText() + "\" }");

    root.setContent (description);
    root.setContent (description);
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    // The requests are counted only after the update has ended; counted earlier, a second update
    // could still be on its way and go unnoticed.
    ASSERT_TRUE (pumpUntil ([&] { return ! holder.isUpdating(); }));
    ASSERT_TRUE (threads.isBack());

    auto requests = 0;

    // Only requests for the hash file count, since one update may ask the server for other things
    // too.
    for (const auto& request : server.getRequests())
        requests += request.contains ("hash.json") ? 1 : 0;

    EXPECT_EQ (requests, 1) << server.getRequests().joinIntoString ("\n");
    EXPECT_EQ (holder.getProjectURL().toString (false), server.getBaseText());
}
TEST_F (DocPanels, TheBoldFontTheTocWidthAndTheStartPageAreApplied)
{
    registerPanels (controller);
    root.setSize (600, 400);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "Font": "Sans", "FontSize": 15, "BoldFontName": "Serif Bold",
                                "FixTocWidth": 123, "StartURL": "/getting-started", "ColourData": { "textColour": "0xffeeeeee" } })"));
    auto* panel = dynamic_cast<MarkdownPreviewPanel*> (root.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    auto& preview = *panel->getPreview();

    const auto& style = preview.getRenderer().getStyleData();
    // "Serif Bold" is split into the typeface "Serif" and the bold style, and the special bold
    // font takes its height from FontSize, 15 here.
    EXPECT_TRUE (style.useSpecialBoldFont);
    EXPECT_EQ (style.boldFont.getTypefaceName(), "Serif");
    EXPECT_TRUE (style.boldFont.isBold());
    EXPECT_FLOAT_EQ (style.fontSize, 15.0f);
    EXPECT_FLOAT_EQ (style.boldFont.getHeight(), 15.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xffeeeeee));

    EXPECT_EQ (preview.getTree().getFixedWidth(), 123);
    EXPECT_EQ (preview.getTree().getWidth(), 123);
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlOnly), "/getting-started");

    // Loading a new layout replaces the panel, so nothing below may use panel or preview from
    // above. The fixed width of -1 stands for a contents pane without a width of its own.
    root.setContent (json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Hello" })"));
    auto& plain = *dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel()).getPreview();
    EXPECT_FALSE (plain.getRenderer().getStyleData().useSpecialBoldFont) << "no bold font name, no special bold font";
    EXPECT_EQ (plain.getTree().getFixedWidth(), -1);
    EXPECT_TRUE (plain.getRenderer().getLastLink().toString (DocLink::Format::UrlOnly).isEmpty()) << "the text is shown, no page";
}
// The two colours end up in different places: the text colour in the renderer's style, the
// background in that of the page around it.
TEST_F (DocPanels, ACustomTextTakesThePanelsColours)
{
    registerPanels (controller);
    root.setSize (600, 400);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Hello",
                                "ColourData": { "textColour": "0xffeeeeee", "bgColour": "0xff102030" } })"));
    auto& preview = *dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel()).getPreview();

    EXPECT_EQ (preview.getRenderer().getStyleData().textColour, juce::Colour (0xffeeeeee));
    EXPECT_EQ (preview.getPage().getStyleData().bgColour, juce::Colour (0xff102030));
    savePicture (paintToImage (root), "markdown_panel");
}

TEST_F (DocPanels, ACustomTextListsItsHeadingsAndReadsInRegularItalicAndBoldWithoutAFooter)
{
    registerPanels (controller);
    root.setSize (900, 420);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "ColourData": { "bgColour": "0xff202020" },
                                "CustomContent": "# Big heading\n\nPlain body, *slanted words* and **bold words**.\n\n## Second part\n\nMore text.\n" })"));
    auto& preview = *dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel()).getPreview();
    pumpPending();

    // The contents pane lists the text's own headings, a click on one scrolls to it.
    juce::StringArray titles;
    // A std::function, because a lambda held by auto could not call itself by name. Each title is
    // added before those below it, so the list follows the order of the text however deep the
    // headings are nested.
    std::function<void (juce::TreeViewItem&)> collect = [&] (juce::TreeViewItem& item) {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = static_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (item.getSubItem (i));
            titles.add (sub->getDatabaseItem().tocString);
            collect (*sub);
        }
    };

    auto* contents = preview.getTree().getRootItem();
    ASSERT_NE (contents, nullptr);
    collect (*contents);
    EXPECT_EQ (titles, juce::StringArray ({ "Big heading", "Second part" }));

    // The click needs a tree that is laid out inside a real window.
    showInWindow (root);
    auto& tree = preview.getTree().getTreeView();
    // "Second part" is a level two heading and so sits below "Big heading", the first item under
    // the root. The outer item must be checked before it is used; a missing inner one comes back
    // as null and is caught by the assertion.
    auto* second = contents->getNumSubItems() > 0 ? contents->getSubItem (0)->getSubItem (0) : nullptr;
    ASSERT_NE (second, nullptr);
    // With true, the item's position is relative to the tree view's top left corner, the same
    // component the mouse works on.
    WindowMouse (tree).click (second->getItemPosition (true).getCentre().toFloat());
    // The anchor is made from the heading in lower case with a hyphen for the space, so "Second
    // part" becomes "#second-part".
    ASSERT_TRUE (pumpUntil ([&] { return preview.getRenderer().getLastLink().toString (DocLink::Format::AnchorOnly) == "#second-part"; }))
        << preview.getRenderer().getLastLink().toString (DocLink::Format::Full);
    EXPECT_TRUE (second->isSelected());

    // Body text is regular, "*" slants it and "**" makes it bold.
    const MarkdownParser::TextBlock* paragraph = nullptr;

    // Stops at the first element that is a text block and leaves paragraph null if there is none.
    for (int i = 0; i < preview.getRenderer().getNumElements() && paragraph == nullptr; ++i)
        paragraph = dynamic_cast<const MarkdownParser::TextBlock*> (preview.getRenderer().getElement (i));

    ASSERT_NE (paragraph, nullptr);
    auto fontOf = [&] (const juce::String& text) {
        for (const auto& run : paragraph->content.runs)
            if (run.text.contains (text))
                return run.font;

        // An assertion cannot leave a lambda that returns a value, so a missing run is recorded as
        // a failure and a default font lets the test go on.
        ADD_FAILURE() << "no run holds " << text;
        return juce::Font();
    };

    // Indexing a map with an unknown key silently adds a default font, so the keys used below must
    // match the texts of this loop to the letter.
    std::map<juce::String, juce::Font> fonts;

    for (const auto* text : { "Plain body,", "slanted words", "bold words" })
        fonts[text] = fontOf (text);

    EXPECT_FALSE (fonts["Plain body,"].isBold());
    EXPECT_TRUE (fonts["bold words"].isBold());

    // The bar of an "I" leans right: the ink of its top rows lies right of that of its bottom rows.
    auto lean = [] (const juce::Font& font) {
        juce::Image image (juce::Image::ARGB, 60, 90, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font.withHeight (60.0f));
            g.drawSingleLineText ("I", 20, 70);
        }

        // The mean x weighted by alpha, so soft edges count in part. A row with alpha 255 at x 20
        // and 85 at x 21 gives 6885 / 340, or 20.25. Rows without ink give 0 instead of a division
        // by zero.
        auto inkX = [&] (int y0, int y1) {
            double sum = 0, weight = 0;

            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto a = image.getPixelAt (x, y).getAlpha(); a > 0)
                        sum += x * (double) a, weight += a;

            return weight > 0 ? sum / weight : 0.0;
        };

        const auto area = image.getBounds();
        // Both start at the wrong end, so the first inked row sets them both. The bottom is
        // exclusive: ink in rows 28 to 69 gives 28 and 70, thirds of 14 rows, and a comparison of
        // rows 28 to 41 with rows 56 to 69. Without any ink both ranges are empty and the lean is
        // 0, which fails the italic check.
        int top = area.getBottom(), bottom = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            if (countPixels (image, { 0, y, image.getWidth(), 1 }, juce::Colours::white, 128) > 0)
                top = std::min (top, y), bottom = std::max (bottom, y + 1);

        const auto third = (bottom - top) / 3;
        return inkX (top, top + third) - inkX (bottom - third, bottom);
    };

    EXPECT_GT (lean (fonts["slanted words"]), 2.0) << "italic leans";
    EXPECT_NEAR (lean (fonts["Plain body,"]), 0.0, 0.5) << "regular stands upright";

    // A text that is no page of the documentation has no footer to lead to a next page.
    for (int i = 0; i < preview.getRenderer().getNumElements(); ++i)
        EXPECT_EQ (dynamic_cast<const ContentFooter*> (preview.getRenderer().getElement (i)), nullptr) << "element " << i;

    savePicture (paintToImage (root), "markdown_panel_custom_content");
}

// Covers the life of one preview: the layout decides its parts when the panel is first read, a
// second reading leaves them alone, and its bounds follow the tile and its folding.
TEST_F (DocPanels, ThePreviewIsSetUpOnceAndTakesTheTilesSize)
{
    registerPanels (controller);
    root.setSize (500, 300);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "ShowSearch": false, "ShowBack": false, "CustomContent": "# One" })"));
    auto& panel = dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel());
    auto* preview = panel.getPreview();
    ASSERT_NE (preview, nullptr);
    // A layout without these properties gives 0xce, as checked below; switching off the search and
    // the back button takes away 0x86 and leaves 0x48.
    EXPECT_EQ (preview->getVisibleParts(), 0x48) << "no top bar, the table of contents";
    EXPECT_EQ (controller.getService<ProjectDocDatabaseHolder>().getCurrentPreview(), preview);
    EXPECT_EQ (panel.findPanelColour (FloatingTileContent::PanelColour::itemColour2), juce::Colour (0xff708090));
    EXPECT_EQ (preview->getRenderer().getStyleData().headlineColour, juce::Colour (0xff90ffb1));

    // A layout that sets none of the panel's own properties writes none back.
    root.setContent (json (R"({ "Type": "MarkdownPanel" })"));
    auto& plain = dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (plain.getPreview()->getVisibleParts(), 0xce);
    // Properties that were never set must stay out of the stored layout, or saving would turn
    // today's defaults into fixed values.
    const auto written = plain.toDynamicObject();

    for (const auto* id : { "ShowToc", "ShowSearch", "ShowBack", "BoldFontName", "FixTocWidth", "StartURL", "ServerUpdateURL", "CustomContent" })
        EXPECT_FALSE (written.hasProperty (id)) << id;

    // A second reading changes the properties, not the preview, its parts or its page.
    auto* first = plain.getPreview();
    const auto page = first->getRenderer().getLastLink().toString (DocLink::Format::UrlOnly);
    plain.fromDynamicObject (json (R"({ "Type": "MarkdownPanel", "ShowToc": false, "StartURL": "/elsewhere", "CustomContent": "# Two" })"));
    EXPECT_EQ (plain.getPreview(), first);
    EXPECT_EQ (first->getVisibleParts(), 0xce);
    EXPECT_EQ (first->getRenderer().getLastLink().toString (DocLink::Format::UrlOnly), page);
    // The new value is stored even though the visible parts did not change, so it is written back
    // with the layout.
    EXPECT_FALSE ((bool) plain.toDynamicObject()["ShowToc"]);

    // The preview has the tile's size below its title bar, and none while the tile is folded.
    root.resized();
    // With the title bar shown the preview is 282 high, 300 less 18; without it, it has the full
    // 300.
    const auto top = root.isTitleBarShown() ? 18 : 0;
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 500, 300 - top));
    root.setFolded (true);
    plain.resized();
    EXPECT_TRUE (first->getBounds().isEmpty());
}

TEST_F (DocPanels, ThePreviewEndsWithItsTileBelowTheTitleBar)
{
    registerPanels (controller);
    root.setSize (500, 300);
    root.setContent (json (R"({ "Type": "VerticalTile", "Content": [ { "Type": "MarkdownPanel", "CustomContent": "# One" },
                                                                      { "Type": "Spacer" } ] })"));
    auto& tile = *dynamic_cast<FloatingTileContainer&> (*root.getCurrentFloatingPanel()).getTile (0);
    ASSERT_TRUE (tile.isTitleBarShown());
    auto& preview = *dynamic_cast<MarkdownPreviewPanel&> (*tile.getCurrentFloatingPanel()).getPreview();

    // The preview's bounds are converted to the tile's coordinates, so the comparison holds
    // whatever components lie between the two. A preview that took the whole tile's height would
    // reach 18 pixels beyond its bottom edge.
    EXPECT_EQ (tile.getLocalArea (&preview, preview.getLocalBounds()), tile.getLocalBounds().withTrimmedTop (18));
}

// Custom text wins over the StartURL given with it, so the holder keeps the database it had. A
// layout without custom text makes the holder take a different one.
TEST_F (DocPanels, ACustomTextLeavesTheDatabaseAsItWasAndThePanelPaintsItsBackground)
{
    registerPanels (controller);
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    const auto before = holder.getDatabasePointer();

    root.setSize (200, 100);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "CustomContent": "# Page", "StartURL": "/elsewhere",
                                "ColourData": { "bgColour": "0xff102030" } })"));
    auto& custom = dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel());
    EXPECT_EQ (holder.getDatabasePointer(), before);

    juce::Image image (juce::Image::ARGB, custom.getWidth(), custom.getHeight(), true);
    juce::Graphics g (image);
    // Calling paint directly draws the panel alone, without its child components, so every pixel
    // has to be the background colour, here with no tolerance.
    custom.paint (g);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colour (0xff102030), 0), image.getWidth() * image.getHeight());

    // This replaces the first panel, so custom may not be used from here on. The new layout names
    // no colours, which makes the loop below a check of the defaults.
    root.setContent (json (R"({ "Type": "MarkdownPanel" })"));
    auto& documentation = dynamic_cast<MarkdownPreviewPanel&> (*root.getCurrentFloatingPanel());
    EXPECT_NE (holder.getDatabasePointer(), before);

    using Colour = FloatingTileContent::PanelColour;

    for (const auto& [id, colour] : { std::pair (Colour::bgColour, 0x00000000u), std::pair (Colour::textColour, 0xffffffffu),
                                      std::pair (Colour::itemColour1, 0xff90ffb1u), std::pair (Colour::itemColour3, 0xff222222u) })
        EXPECT_EQ (documentation.findPanelColour (id).getARGB(), colour) << (int) id;
}

TEST_F (DocPanels, ThePanelsOwnPropertiesAreStoredWithTheButtonsInReverse)
{
    registerPanels (controller);
    root.setContent (json (R"({ "Type": "MarkdownPanel", "ShowToc": false, "ShowSearch": false, "ShowBack": false, "BoldFontName": "Bold",
                                "FixTocWidth": 100, "StartURL": "/a", "ServerUpdateURL": "no address", "CustomContent": "# A" })"));
    // Kept in a variable because the loop below walks over properties that live inside this
    // object; a temporary would be gone before the first step.
    const auto written = root.getCurrentFloatingPanel()->toDynamicObject();
    juce::StringArray ids;

    for (const auto& property : written.getDynamicObject()->getProperties())
        ids.add (property.name.toString());

    // The layout above names ShowToc, ShowSearch and ShowBack in this order and they come back the
    // other way round, while the other five keep their order.
    const juce::StringArray own { "ShowBack",    "ShowSearch", "ShowToc",         "BoldFontName",
                                  "FixTocWidth", "StartURL",   "ServerUpdateURL", "CustomContent" };
    // The properties common to tile contents are written first. Only the last eight names are
    // kept, so with twelve written the first four would be dropped.
    ids.removeRange (0, ids.size() - own.size());
    EXPECT_EQ (ids, own);
}

// Walks through the answers a user can give, in an order that matters: the folder found in the
// third step is remembered and changes what the fourth one asks.
TEST_F (DocPanels, EditingNeedsARepositoryFolderThatHoldsTheModulesFolder)
{
    auto& preview = openPreview();
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    TemporaryFolder folder;

    // Declined: the button goes off again and the mode stays off.
    preview.getToolbar().editButton.setToggleState (true, juce::dontSendNotification);
    preview.enableEditing (true);
    ASSERT_TRUE (pumpUntil ([&] { return ! editButtonIsOn (preview); }));
    EXPECT_FALSE (preview.editingEnabled);
    EXPECT_EQ (prompts.titles, juce::StringArray ({ "Setup documentation repository for editing" }));

    // A folder without "vexa-modules" is refused.
    prompts.agrees = true;
    prompts.file = folder.get();
    preview.getToolbar().editButton.setToggleState (true, juce::dontSendNotification);
    preview.enableEditing (true);
    // The refusal shows up as a prompt of its own, and the state is checked only once that has
    // appeared.
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("Invalid folder"); }));
    EXPECT_FALSE (editButtonIsOn (preview));
    EXPECT_FALSE (preview.editingEnabled);
    EXPECT_EQ (holder.getLocalRepositoryFolder(), juce::File());

    // The repository's root is taken, and editing starts without asking about the cache.
    ASSERT_TRUE (folder.get().getChildFile ("vexa-modules").createDirectory());
    // The prompts pile up in one list, so it is emptied before each step that compares the whole
    // list.
    prompts.titles.clear();
    preview.enableEditing (true);
    ASSERT_TRUE (pumpUntil ([&] { return preview.editingEnabled; }));
    EXPECT_EQ (prompts.titles, juce::StringArray ({ "Setup documentation repository for editing", "Select vexa_documentation repository folder", "Success" }));
    EXPECT_EQ (holder.getLocalRepositoryFolder(), folder.get());
    EXPECT_TRUE (editButtonIsOn (preview));

    // Switching off asks about the cache; on again, with the folder known, asks nothing.
    prompts.titles.clear();
    prompts.agrees = false;
    // Editing ends within the call, while the question about the cache comes later and has to be
    // waited for.
    preview.enableEditing (false);
    EXPECT_FALSE (preview.editingEnabled);
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("Update local cached documentation"); }));
    // No pumping is needed here: with the folder known nothing has to be asked, so editing is on
    // when the call returns.
    preview.enableEditing (true);
    EXPECT_TRUE (preview.editingEnabled);
    EXPECT_EQ (prompts.titles, juce::StringArray ({ "Update local cached documentation" }));
}

// Agreeing to set up a folder and then cancelling the chooser edits without one.
TEST_F (DocPanels, EditingGoesOnWithoutAFolderWhenTheChooserIsCancelled)
{
    auto& preview = openPreview();
    prompts.agrees = true;
    preview.enableEditing (true);
    ASSERT_TRUE (pumpUntil ([&] { return preview.editingEnabled; }));
    // The list ends with the chooser: no folder was taken, so there is no "Success".
    EXPECT_EQ (prompts.titles, juce::StringArray ({ "Setup documentation repository for editing", "Select vexa_documentation repository folder" }));
    EXPECT_EQ (controller.getService<ProjectDocDatabaseHolder>().getLocalRepositoryFolder(), juce::File());
    EXPECT_TRUE (editButtonIsOn (preview));
}

TEST_F (DocPanels, EditingShowsTheTilesInFrontAndRenamesItsTile)
{
    registerPanels (controller);
    TemporaryFolder folder;
    ASSERT_TRUE (folder.get().getChildFile ("vexa-modules").createDirectory());
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    // The folder is set in advance so that enableEditing has nothing to ask and takes effect at
    // once, which the assertion right after the call relies on.
    holder.setLocalRepositoryFolder (folder.get());

    root.setContent (json (R"({ "Type": "HorizontalTile", "Content": [ { "Type": "Spacer" }, { "Type": "Spacer" },
                                { "Type": "MarkdownPanel", "CustomContent": "# Page" } ] })"));
    auto& container = dynamic_cast<FloatingTileContainer&> (*root.getCurrentFloatingPanel());
    auto& docTile = *container.getTile (2);
    auto& preview = *dynamic_cast<MarkdownPreviewPanel&> (*docTile.getCurrentFloatingPanel()).getPreview();

    preview.enableEditing (true);
    ASSERT_TRUE (preview.editingEnabled);
    EXPECT_EQ (docTile.getDisplayTitle(), "Preview");
    EXPECT_TRUE (container.getTile (0)->getLayoutData().isVisible());
    EXPECT_TRUE (container.getTile (1)->getLayoutData().isVisible());
    ASSERT_NE (dynamic_cast<DocUpdater*> (preview.getUpdater()), nullptr);
    EXPECT_TRUE (dynamic_cast<DocUpdater*> (preview.getUpdater())->isQuiet()) << "switching on never updates from the edits";

    // The answer must be in place before editing is switched off, because agreeing to the question
    // about the cache is what brings up the updater with its actions.
    prompts.agrees = true;
    preview.enableEditing (false);
    ASSERT_TRUE (pumpUntil ([&] { return docTile.getDisplayTitle() == "VEXA Documentation"; }));
    // Switching off hides the two tiles in front again and leaves the documentation's own tile
    // visible.
    EXPECT_FALSE (container.getTile (0)->getLayoutData().isVisible());
    EXPECT_FALSE (container.getTile (1)->getLayoutData().isVisible());
    EXPECT_TRUE (docTile.getLayoutData().isVisible());
    ASSERT_NE (dynamic_cast<DocUpdater*> (preview.getUpdater()), nullptr);
    EXPECT_FALSE (dynamic_cast<DocUpdater*> (preview.getUpdater())->isQuiet()) << "from the edits it offers its actions";
    savePicture (paintToImage (root), "markdown-editing-updater");
    // Waits for the update to end, so that none is still running when the temporary folder and the
    // fixture are destroyed.
    ASSERT_TRUE (pumpUntil ([&] { return ! holder.isUpdating(); }));
}

// The update dialog takes the look of the controller's script, as every other dialog of the controller does.
TEST_F (DocPanels, TheUpdateDialogTakesTheScriptedLook)
{
    // Adds nothing to its base class; its type alone lets the dynamic_cast below tell whether the
    // dialog got the look made here.
    struct MarkedLook final : juce::LookAndFeel_V4
    {
    };

    struct HeldObject final : juce::ReferenceCountedObject
    {
    };

    // The maker is replaced before a script look is set, so the look comes from this function. It
    // ignores its controller, and the held object only has to exist.
    controller.getService<ScriptLookAndFeelMaker>().create = [] (MainController&) { return std::make_unique<MarkedLook>(); };
    controller.setCurrentScriptLookAndFeel (new HeldObject());

    TemporaryFolder folder;
    ASSERT_TRUE (folder.get().getChildFile ("vexa-modules").createDirectory());
    auto& holder = controller.getService<ProjectDocDatabaseHolder>();
    holder.setLocalRepositoryFolder (folder.get());

    auto& preview = openPreview();
    preview.enableEditing (true);
    ASSERT_NE (preview.getUpdater(), nullptr);
    EXPECT_NE (dynamic_cast<MarkedLook*> (&preview.getUpdater()->getLookAndFeel()), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! holder.isUpdating(); }));
    // Lets go of the held object once the update has ended, while the controller is still alive.
    controller.setCurrentScriptLookAndFeel (nullptr);
}

// Takes the three outcomes for a page without a file, declined, created and impossible, and then a
// resolver that supplies the file itself.
TEST_F (DocPanels, EditingAMissingPageAsksAndCreatesItsFile)
{
    auto& preview = openPreview();
    const DocLink link (preview.getRootFolder(), "/guide/new-page");
    const auto file = link.getMarkdownFile (preview.getRootFolder());
    // A file left behind by an earlier run would make the later check for its creation pass
    // without any work being done.
    ASSERT_FALSE (file.existsAsFile());

    preview.editCurrentPage (link, false);
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("No file found"); }));
    // Gives the declined answer time to be handled; checked right away, the missing file would
    // prove nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_FALSE (file.existsAsFile()) << "declined";

    prompts.agrees = true;
    controller.getService<ProjectDocDatabaseHolder>().setDefaultPageAuthor ("Page Writer");
    preview.editCurrentPage (link, false);
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));
    EXPECT_TRUE (file.loadFileAsString().contains ("Please enter a brief description."));
    EXPECT_TRUE (file.loadFileAsString().contains ("\nauthor:   Page Writer\n")) << "the author comes from the documentation's setting";
    EXPECT_FALSE (prompts.titles.contains ("File not found"));
    // Removes the page's folder again, so that the last step can show that no file was made for
    // the same link.
    file.getParentDirectory().deleteRecursively();

    // A page whose folder cannot be made, as a file stands in its place, is reported.
    const DocLink blocked (preview.getRootFolder(), "/blocked/page");
    const auto blockedFile = blocked.getMarkdownFile (preview.getRootFolder());
    // Writes a plain file at the path where the page's folder should be, so creating the folder
    // must fail.
    ASSERT_TRUE (blockedFile.getParentDirectory().replaceWithText ("not a folder"));
    prompts.titles.clear();
    preview.editCurrentPage (blocked, false);
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("File not found"); }));
    EXPECT_EQ (prompts.texts.strings.getLast(), "The file for the URL " + blocked.toString (DocLink::Format::Full) + " + wasn't found.");
    EXPECT_EQ (prompts.severities.back(), Prompts::Severity::Info);
    EXPECT_FALSE (blockedFile.existsAsFile());
    blockedFile.getParentDirectory().deleteFile();

    // A resolver that knows the page's file answers first: nothing is asked.
    struct FileResolver final : MarkdownParser::LinkResolver
    {
        explicit FileResolver (juce::File f) : known (std::move (f)) {}
        juce::String getMarkdownFor (const DocLink&) override { return {}; }
        std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override { return std::make_unique<FileResolver> (known); }
        juce::Identifier getTypeId() const override { return "FileResolver"; }
        int getResolverPriority() const override { return 1; }
        juce::File getFileToEdit (const DocLink&) override { return known; }
        juce::File known;
    };

    TemporaryFolder folder;
    const auto known = folder / "known.md";
    ASSERT_TRUE (known.replaceWithText ("# Known"));
    preview.getRenderer().setLinkResolver (std::make_unique<FileResolver> (known));
    prompts.titles.clear();
    preview.editCurrentPage (link, false);
    // Lets any prompt that is on its way appear first, since the empty list below means something
    // only after that.
    pumpPending();
    EXPECT_TRUE (prompts.titles.isEmpty()) << prompts.titles.joinIntoString (", ");
    EXPECT_FALSE (file.existsAsFile());
}
} // namespace
} // namespace vexa::test
