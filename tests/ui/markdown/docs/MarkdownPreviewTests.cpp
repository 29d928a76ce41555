/*
 * Drives a documentation preview, made of a toolbar, a tree and a scrolled page, over a small
 * folder of markdown files. PreviewFixture builds the files, the database holder and the preview;
 * the tests then open links, press buttons and keys, or set text directly, and read the outcome
 * from the renderer's last link, the tree's selection, the clipboard or painted pixels. Tree
 * building, button clicks and the closing of the search popup take effect through the message
 * loop, so those steps are followed by pumpPending(). Searches are run at once by calling the
 * popup's timer callback by hand. Text positions are looked up after the renderer has laid the
 * text out for the page's width.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/markdown/MarkdownCodeComponent.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/docs/DocsFixture.h"
#include "ui/markdown/docs/MarkdownDatabaseTreeview.h"
#include "ui/markdown/docs/MarkdownPreview.h"
#include "ui/markdown/docs/MarkdownPreviewPage.h"
#include "ui/markdown/docs/MarkdownPreviewTopbar.h"

#include <array>
#include <gtest/gtest.h>

namespace vexa
{
namespace
{
struct PreviewFixture : testing::Test
{
    // The tree has no root item until messages have been pumped, so the constructor pumps once and
    // the tests start with a built tree.
    PreviewFixture()
    {
        preview.setSize (1200, 700);
        test::pumpPending();
    }

    // Goes through the renderer, so the tree's selection and the history that the back button uses
    // follow as part of the same call.
    void open (const juce::String& url) { preview.getRenderer().gotoLink (DocLink (docs.pages.get(), url)); }

    // With nothing selected the tree view returns null, the cast passes that on, and the result is
    // "(none)".
    juce::String selectedTitle()
    {
        auto* selected = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (
            preview.getTree().getTreeView().getSelectedItem (0));
        return selected != nullptr ? selected->getDatabaseItem().tocString : juce::String ("(none)");
    }

    // The order of these members matters: the holder takes pointers into docs and the preview
    // takes the holder, so they are built in this order and destroyed in reverse.
    test::DocsFolder docs;
    test::FolderHolder holder { docs.pages.get(), docs.cache.get() };
    MarkdownPreview preview { holder };
};

TEST_F (PreviewFixture, LaysOutToolbarTreeAndPage)
{
    EXPECT_EQ (preview.getToolbar().getBounds(), juce::Rectangle<int> (0, 0, 1200, 46));
    EXPECT_EQ (preview.getTree().getBounds(), juce::Rectangle<int> (0, 46, 300, 654));
    // The page area starts 32 right of the 300 wide tree and 16 below the 46 high toolbar, with 16
    // left free at the right and bottom. That makes it 852 by 622.
    EXPECT_EQ (preview.getViewport().getBounds(), juce::Rectangle<int> (332, 62, 1200 - 332 - 16, 700 - 62 - 16));
    EXPECT_EQ (preview.getPage().getWidth(), 800);

    // A fixed width of the tree is its preferred width, and the preview lays it out so.
    preview.getTree().setFixedWidth (180);
    // The test asks for the new layout itself after setting the width; the preferred width and the
    // laid out width are then checked separately.
    preview.resized();
    EXPECT_EQ (preview.getTree().getPreferredWidth(), 180);
    EXPECT_EQ (preview.getTree().getWidth(), 180);
    preview.getTree().setFixedWidth (-5);
    preview.resized();
    EXPECT_EQ (preview.getTree().getWidth(), 300) << "a negative width is none";

    preview.setVisibleParts (MarkdownPreview::All & ~MarkdownPreview::Toolbar);
    EXPECT_FALSE (preview.getToolbar().isVisible());
    // Without the toolbar's 46 pixels just the margin of 16 is left above the page.
    EXPECT_EQ (preview.getViewport().getY(), 16);

    // The parts are bits. With neither the tree, the search nor the back button among them, the
    // toolbar stays and shows the editing buttons.
    preview.setVisibleParts (MarkdownPreview::Toolbar | MarkdownPreview::EditButtons);
    EXPECT_FALSE (preview.getTree().isVisible());
    EXPECT_FALSE (preview.getToolbar().getSearchField().isVisible());
    EXPECT_FALSE (preview.getToolbar().backButton.isVisible());
    EXPECT_TRUE (preview.getToolbar().rebuildButton.isVisible());
}

TEST_F (PreviewFixture, TreeFollowsThePageAndOpensPages)
{
    auto* root = preview.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    // The root has a single child, the start page, and the pages and folders hang below that one.
    ASSERT_EQ (root->getNumSubItems(), 1);
    EXPECT_TRUE (root->getSubItem (0)->isOpen());

    open ("/guide/page-1");
    EXPECT_TRUE (preview.getPage().getErrorText().isEmpty());
    EXPECT_EQ (selectedTitle(), "Page 1");

    auto* start = root->getSubItem (0);
    // Child 3 of the start page is Alpha. The cast is needed because the tree view hands out plain
    // items that know nothing of links.
    auto* alpha = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (start->getSubItem (3));
    ASSERT_NE (alpha, nullptr);
    EXPECT_FALSE (alpha->isOpen());
    // Opening the link from the tree must reach the renderer and come back as the new selection,
    // which the two checks below cover.
    alpha->openLink();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");
    EXPECT_EQ (selectedTitle(), "Alpha");

    // Back and forward come from the toolbar.
    preview.getToolbar().backButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/guide/page-1");
    preview.getToolbar().forwardButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");

    // Lays the text out for the page's width before the picture is painted. No check reads this
    // picture.
    preview.getRenderer().getHeightForWidth ((float) preview.getPage().getWidth());
    test::savePicture (test::paintToImage (preview), "MarkdownPreview");
}

TEST_F (PreviewFixture, TreeOpensOnlyTheWayToADeepPage)
{
    // The new folder and its page enter the tree after the database has been rebuilt and the
    // messages pumped, so both steps come before a link to them is opened.
    docs.write ("guide/deep/Readme.md", "---\nkeywords: Deep\n---\n# Deep");
    docs.write ("guide/deep/leaf.md", "---\nkeywords: Leaf\n---\n# Leaf\n\ntext");
    holder.rebuildDatabase();
    test::pumpPending();

    // Visiting Alpha first makes the later check meaningful: moving on to a page in another branch
    // must not leave Alpha open.
    open ("/alpha");
    open ("/guide/deep/leaf");
    EXPECT_EQ (selectedTitle(), "Leaf");

    // Fetched after the rebuild, since items taken from the tree before it may no longer exist.
    auto* start = preview.getTree().getRootItem()->getSubItem (0);
    // Searches the direct children of an item by title and returns null if none matches. Children
    // of another item type are passed over.
    const auto findChild = [] (juce::TreeViewItem* parent, const juce::String& title) -> juce::TreeViewItem*
    {
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (parent->getSubItem (i));
                item != nullptr && item->getDatabaseItem().tocString == title)
                return item;

        return nullptr;
    };

    auto* guide = findChild (start, "Guide");
    ASSERT_NE (guide, nullptr);
    EXPECT_TRUE (guide->isOpen());
    ASSERT_NE (findChild (guide, "Deep"), nullptr);
    EXPECT_TRUE (findChild (guide, "Deep")->isOpen());
    EXPECT_FALSE (findChild (start, "Alpha")->isOpen());

    // An item that is always open stays open.
    holder.getDatabase().rootItem.children[0].children[3].isAlwaysOpen = true;
    preview.getTree().rebuildTree();
    auto* alpha = findChild (preview.getTree().getRootItem()->getSubItem (0), "Alpha");
    ASSERT_NE (alpha, nullptr);
    alpha->setOpen (true);
    // The request to close has to be ignored; opening the item first makes sure that there is
    // something to close.
    alpha->setOpen (false);
    EXPECT_TRUE (alpha->isOpen());
}

TEST_F (PreviewFixture, ScrollingASectionToTheTopSelectsItInTheTree)
{
    juce::String text ("---\nkeywords: Long\n---\n# Long\n\n");

    // Thirty lines in each part leave enough text below the second heading for it to be scrolled
    // right to the top. A shorter page would stop the viewport earlier.
    for (const auto* section : { "First part", "Second part", "Third part" })
    {
        text << "## " << section << "\n\n";

        for (int i = 0; i < 30; ++i)
            text << "Line " << i << "\n\n";
    }

    docs.write ("long.md", text);
    holder.rebuildDatabase();
    test::pumpPending();
    open ("/long");
    ASSERT_EQ (selectedTitle(), "Long");

    auto& renderer = preview.getRenderer();
    // The anchors get their positions from the layout, so the text is laid out before the search
    // by height.
    renderer.getHeightForWidth ((float) preview.getPage().getWidth());
    int secondY = -1;

    // Goes down pixel by pixel and stops at the first row that belongs to the second part. If none
    // does, secondY stays -1 and the assertion below fails.
    for (int y = 0; y < preview.getPage().getHeight() && secondY < 0; ++y)
        if (renderer.findAnchorAtY (y) == "#second-part")
            secondY = y;

    ASSERT_GT (secondY, 0);
    // Five pixels past the heading's first row, the top of the view lies clearly inside the
    // section and not on its border.
    preview.getViewport().setViewPosition (0, secondY + 5);
    EXPECT_EQ (selectedTitle(), "Second part");
    EXPECT_EQ (renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor), "/long") << "the page stays where it is";
}

TEST_F (PreviewFixture, ALinkSelectedBeforeTheTreeIsBuiltIsSelectedOnceItIs)
{
    // A second preview is needed because the fixture's constructor has already pumped and so built
    // the tree of its own.
    MarkdownPreview fresh { holder };
    fresh.setSize (1200, 700);
    fresh.getTree().selectLink (DocLink (docs.pages.get(), "/beta"));
    // Nothing has been pumped since construction, so the link above was given to a tree without
    // items and has to be remembered until they exist.
    ASSERT_EQ (fresh.getTree().getRootItem(), nullptr);

    test::pumpPending();
    ASSERT_NE (fresh.getTree().getRootItem(), nullptr);
    auto* selected = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (fresh.getTree().getTreeView().getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->getDatabaseItem().tocString, "Beta");
}

TEST_F (PreviewFixture, SelectsAndCopiesByDraggingInSelectMode)
{
    open ("/alpha");
    preview.setSelectMode (true);
    auto& page = preview.getPage();
    // The drag runs from the top left corner to the last row of the page, so it takes in both
    // texts checked below.
    test::Mouse (page).down ({ 5.0f, 1.0f }).drag ({ 300.0f, (float) page.getHeight() - 1.0f }).up();

    // Emptied first, so that text left by another test cannot satisfy the checks.
    juce::SystemClipboard::copyTextToClipboard ({});
    EXPECT_TRUE (test::pressKey (preview, 'C', juce::ModifierKeys::commandModifier, 'c'));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.contains ("Some text")) << copied;
    EXPECT_TRUE (copied.contains ("First step")) << copied;
}

TEST_F (PreviewFixture, SearchesTheDocumentationAndThePage)
{
    test::showInWindow (preview);
    open ("/alpha");
    preview.getToolbar().getSearchField().showEditor();
    auto* results = preview.getToolbar().getSearchResults();
    ASSERT_NE (results, nullptr);

    results->setSearchText ("");
    // Runs the search now, in place of waiting for the popup's timer. The same call follows the
    // other changes of the search text.
    results->timerCallback();
    EXPECT_EQ (results->getNumResults(), 0);
    EXPECT_EQ (results->getContent().getHeight(), 20);

    // Text in the form of a link finds the page it leads to, and gives that one result.
    results->setSearchText ("/beta");
    results->timerCallback();
    ASSERT_EQ (results->getNumResults(), 1);
    EXPECT_EQ (results->getResult (0)->getItem().tocString, "Beta");

    results->setSearchText ("step");
    results->timerCallback();
    ASSERT_EQ (results->getNumResults(), 1);
    EXPECT_EQ (results->getNumPageHits(), 1);
    // The label counts from the hit reached so far, so 0/1 means that one hit was found and none
    // has been stepped to yet.
    EXPECT_EQ (results->getInfoLabel().getText(), "Search in current page:0/1");
    results->forwardButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (results->getInfoLabel().getText(), "Search in current page:1/1");

    // Up from the first entry selects nothing; down from there the first again.
    results->selectNextResult (false);
    EXPECT_EQ (results->getResult (0)->getItem().tocString, "First step");
    results->selectNextResult (true);
    // The selection is back on the first entry, First step, whose link carries the anchor that the
    // renderer must now hold.
    results->gotoSelectedResult();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::AnchorOnly), "#first-step");
    // The popup goes away while messages are pumped, so the results pointer must not be used after
    // this line.
    test::pumpPending();
    EXPECT_EQ (preview.getSearchResults(), nullptr);
}

/** The label hands every colour set on it to the editor it makes, so that the selection and the focus show in the link colour. */
TEST_F (PreviewFixture, TheSearchFieldsEditorTakesItsColoursFromTheField)
{
    test::showInWindow (preview);
    auto& field = preview.getToolbar().getSearchField();
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    const struct
    {
        int id;
        juce::Colour colour;
    } colours[] = { { juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1) },
                    { juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1) },
                    { juce::TextEditor::highlightedTextColourId, juce::Colours::black },
                    { juce::TextEditor::textColourId, juce::Colours::white } };

    for (const auto& [id, colour] : colours)
        EXPECT_EQ (editor->findColour (id), colour) << juce::String::toHexString (id);

    // The false keeps the editor from sending a change message, as the text is here just to be
    // painted.
    editor->setText ("search words", false);
    // Selecting the whole text makes the highlight colour fill enough of the field to be counted.
    editor->selectAll();
    const auto picture = test::paintToImage (preview.getToolbar());
    test::savePicture (picture, "markdown-preview-search-field");
    // The picture is of the toolbar, so the field's bounds are converted to the toolbar's
    // coordinates before its pixels are counted.
    EXPECT_GT (test::countPixels (picture, preview.getToolbar().getLocalArea (&field, field.getLocalBounds()), juce::Colour (0xff90ffb1), 12),
               40);
}

TEST_F (PreviewFixture, MarksTheHitOfASearchInsideACodeBlock)
{
    docs.write ("code.md", "---\nkeywords: Code\nsummary: c\n---\n# Code\n\nSome words.\n\n```javascript\nvar gain = 0.5;\nConsole.print(gain);\n```\n");
    test::showInWindow (preview);
    open ("/code");
    preview.getToolbar().getSearchField().showEditor();
    auto* results = preview.getToolbar().getSearchResults();
    ASSERT_NE (results, nullptr);

    // The searched words stand in the code block alone, so the single hit must come from the block
    // and not from the text around it.
    results->setSearchText ("print(gain)");
    results->timerCallback();
    ASSERT_EQ (results->getNumPageHits(), 1);
    results->forwardButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (results->getInfoLabel().getText(), "Search in current page:1/1");

    MarkdownCodeComponentBase* block = nullptr;

    // The page has one fenced block, so it does not matter that the loop keeps the last match.
    for (auto* child : preview.getPage().getChildren())
        if (auto* code = dynamic_cast<MarkdownCodeComponentBase*> (child))
            block = code;

    ASSERT_NE (block, nullptr);
    ASSERT_EQ (block->getSearchHits().size(), 1u);

    // The hit's outline and its mark show over the editor, on the words that were searched for.
    const auto hit = block->getSearchHits()[0] + block->getPosition().toFloat();
    const auto picture = test::paintToImage (preview.getPage());
    test::savePicture (picture, "markdown-preview-code-search");
    // The area is widened by 2 pixels to take in an outline drawn around the hit, while the mark
    // below is counted inside the hit itself.
    EXPECT_GT (test::countPixels (picture, hit.expanded (2.0f).toNearestInt(), juce::Colour (0xffff0000), 30), 20);
    EXPECT_GT (test::countPixels (picture, hit.toNearestInt(), juce::Colour (0xff932d2d), 40), 20);
}

TEST_F (PreviewFixture, TocNightAndSelectButtonsAreBrighterThanTheOthers)
{
    // The brightest pixel of an icon drawn on black, when it rests, is hovered and is pressed.
    const auto brightness = [] (VexaShapeButton& button)
    {
        // One value per state: 0 at rest, 1 hovered, 2 pressed. Starting from zero works because
        // the background is black.
        std::array<int, 3> result {};

        for (int state = 0; state < 3; ++state)
        {
            juce::Image image (juce::Image::RGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            // The two flags are hovered and pressed; state 0 sets neither, and state 2 is pressed
            // without hovering.
            button.paintButton (g, state == 1, state == 2);

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    result[(size_t) state] = std::max (result[(size_t) state], (int) image.getPixelAt (x, y).getRed());
        }

        return result;
    };

    auto& toolbar = preview.getToolbar();
    // The values stand for rest, hover and pressed. A bright button at rest has 0xcc, as much as a
    // plain one reaches when the mouse is over it.
    const std::array<int, 3> bright { 0xcc, 0xff, 0xff }, plain { 0x80, 0xcc, 0xff };

    // Alphas round either way by one.
    const auto near = [] (const std::array<int, 3>& seen, const std::array<int, 3>& expected)
    {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs (seen[i] - expected[i]) > 1)
                return false;

        return true;
    };

    for (auto* button : { &toolbar.tocButton, &toolbar.nightButton, &toolbar.selectButton })
        EXPECT_TRUE (near (brightness (*button), bright)) << button->getName();

    EXPECT_TRUE (near (brightness (toolbar.backButton), plain));

    // Switched on and off again, a toggle comes back to its bright colours.
    toolbar.selectButton.triggerClick();
    test::pumpPending();
    ASSERT_TRUE (toolbar.selectButton.getToggleState());
    toolbar.selectButton.triggerClick();
    test::pumpPending();
    ASSERT_FALSE (toolbar.selectButton.getToggleState());
    EXPECT_TRUE (near (brightness (toolbar.selectButton), bright));

    // A toggle that is on keeps its own colours through a relayout.
    toolbar.selectButton.triggerClick();
    test::pumpPending();
    ASSERT_TRUE (toolbar.selectButton.getToggleState());
    const auto on = brightness (toolbar.selectButton);
    // The colours of the on state must differ from the bright ones, or the comparison after the
    // relayout could not tell whether they had been reset.
    EXPECT_FALSE (near (on, bright));
    toolbar.resized();
    EXPECT_EQ (brightness (toolbar.selectButton), on);
}

TEST_F (PreviewFixture, ZoomsWithinItsLimits)
{
    open ("/alpha");
    auto& page = preview.getPage();

    // Factors outside 0.5 to 3 are held at the nearer limit, and the font grows from 18 in step:
    // 54 at 3, 9 at 0.5. The factor 1.2 comes last because the width check after the loop relies
    // on it.
    for (const auto& [factor, expected] : { std::pair { 5.0f, 3.0f }, std::pair { 0.1f, 0.5f }, std::pair { 1.2f, 1.2f } })
    {
        page.applyZoom (factor);
        EXPECT_FLOAT_EQ (page.getZoomFactor(), expected);
        EXPECT_FLOAT_EQ (page.getStyleData().fontSize, 18.0f * expected);
    }

    // 960 wide at 1.2, but no wider than the viewport less its scroll bar.
    EXPECT_EQ (page.getWidth(), 852 - 13);
}

TEST_F (PreviewFixture, ControlAndTheWheelZoomAroundTheLineAtTheTop)
{
    juce::String text;

    for (int i = 0; i < 80; ++i)
        text << "Line " << i << "\n\n";

    preview.setText (text, true);
    auto& page = preview.getPage();
    auto& viewport = preview.getViewport();
    // Starting far down leaves room to scroll up, and the mouse position below, at 620 in the
    // page, then lies 20 pixels under the top of the view.
    viewport.setViewPosition (0, 600);

    test::Mouse (page).wheel ({ 20.0f, 620.0f }, 0.5f);
    EXPECT_FLOAT_EQ (page.getZoomFactor(), 1.0f);
    const auto scrolledTo = viewport.getViewPositionY();
    EXPECT_LT (scrolledTo, 600) << "without Ctrl the wheel scrolls";
    const auto topLine = preview.getRenderer().getLineForY ((float) scrolledTo);
    // Makes sure that the view is still well inside the text. At the very top the line would stay
    // the same without any correction.
    ASSERT_GT (topLine, 10);

    // The command modifier is Ctrl, or Cmd on a Mac. This turn of the wheel raises the zoom from
    // 1.0 to 1.1.
    test::Mouse (page, juce::ModifierKeys::commandModifier).wheel ({ 20.0f, 620.0f }, 0.5f);
    EXPECT_FLOAT_EQ (page.getZoomFactor(), 1.1f);
    EXPECT_FLOAT_EQ (page.getStyleData().fontSize, 18.0f * 1.1f);
    EXPECT_EQ (preview.getRenderer().getLineForY ((float) viewport.getViewPositionY()), topLine);
    EXPECT_GT (viewport.getViewPositionY(), scrolledTo) << "the same line lies lower in a larger font";

    // A turn this large ends at the lower limit of 0.5, and the line at the top has to hold there
    // as well.
    test::Mouse (page, juce::ModifierKeys::commandModifier).wheel ({ 20.0f, 620.0f }, -5.0f);
    EXPECT_FLOAT_EQ (page.getZoomFactor(), 0.5f);
    EXPECT_EQ (preview.getRenderer().getLineForY ((float) viewport.getViewPositionY()), topLine);
}

TEST_F (PreviewFixture, AResizeKeepsTheZoomedWidthAndFitsTheHeightToIt)
{
    preview.setText (juce::String::repeatedString ("A paragraph long enough to wrap at any width that a page is given here. ", 12), true);
    auto& page = preview.getPage();
    auto& renderer = preview.getRenderer();
    // Half of the normal 800 pixels gives a page 400 wide, which fits the viewport before and
    // after the resize.
    page.applyZoom (0.5f);
    ASSERT_EQ (page.getWidth(), 400);

    preview.setSize (1300, 700);
    EXPECT_EQ (page.getWidth(), 400);
    // The page's height is the text's height cut to a whole number, with nothing added.
    EXPECT_EQ (page.getHeight(), (int) renderer.getHeightForWidth (400.0f));

    // A preview too narrow for the page gives it the viewport's width, and the height of that width.
    page.applyZoom (1.0f);
    preview.setSize (600, 700);
    const auto width = preview.getViewport().getWidth() - 13;
    EXPECT_EQ (page.getWidth(), width);
    EXPECT_EQ (page.getHeight(), (int) renderer.getHeightForWidth ((float) width));
    // Narrower text wraps into more lines, so the page must be taller than it would be at its
    // normal 800 pixels. This shows that the height was worked out again for the new width.
    EXPECT_GT (page.getHeight(), (int) renderer.getHeightForWidth (800.0f));
}

TEST_F (PreviewFixture, AParseErrorShowsItsMessageInPlaceOfThePage)
{
    // A table of a single row is what makes the parser report an error here; the headline before
    // it is valid and must still not be drawn.
    preview.setText ("# Head\n\n| a |\n", true);
    auto& page = preview.getPage();
    EXPECT_EQ (page.getErrorText(), "Table lines needed");

    const auto picture = test::paintToImage (page);
    const auto background = page.getStyleData().bgColour;
    const juce::Rectangle<int> top (0, 0, page.getWidth(), 60);
    const auto visible = preview.getViewport().getViewArea();
    // The message is expected around the middle of the visible part, not of the whole page. The
    // band is 20 pixels high and clipped to the page, so no pixel outside the picture is counted.
    const auto middle = juce::Rectangle<int> (0, visible.getCentreY() - 10, page.getWidth(), 20).getIntersection (page.getLocalBounds());
    // Allowing no difference in colour, the count equals the area exactly when every pixel in the
    // top 60 rows is background.
    EXPECT_EQ (test::countPixels (picture, top, background, 0), top.getWidth() * top.getHeight()) << "no headline is drawn";
    EXPECT_GT (test::countPixels (picture, middle, juce::Colours::white, 40), 20);

    preview.setText ("# Head\n\nText", true);
    EXPECT_TRUE (page.getErrorText().isEmpty());
    // The reverse check: with valid text some pixels of the same area are no longer background, so
    // the headline is drawn again.
    EXPECT_LT (test::countPixels (test::paintToImage (page), top, background, 0), top.getWidth() * top.getHeight());
}

TEST_F (PreviewFixture, AClickOnALinkFollowsItButADragEndingThereDoesNot)
{
    preview.setText ("See [the beta page](/beta) first.\n\nMore text below.", true);
    auto& renderer = preview.getRenderer();
    auto& page = preview.getPage();
    // The link's area is filled in by the layout, and the mouse positions below are taken from it.
    renderer.getHeightForWidth ((float) page.getWidth());
    ASSERT_GT (renderer.getNumElements(), 0);
    ASSERT_EQ (renderer.getElement (0)->hyperLinks.size(), 1u);
    const auto onLink = renderer.getElement (0)->hyperLinks.front().area.getCentre();
    const auto before = renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor);

    // A drag that scrolls, or selects, and lets go over the link stays on the page.
    test::Mouse (page).down ({ onLink.x, onLink.y + 40.0f }).drag (onLink).up();
    preview.setSelectMode (true);
    test::Mouse (page).down ({ onLink.x, onLink.y + 40.0f }).drag (onLink).up();
    EXPECT_EQ (renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor), before);

    // Select mode is still on here, so this also shows that a click without a drag follows links
    // in that mode.
    test::Mouse (page).down (onLink).up();
    EXPECT_EQ (renderer.getLastLink().toString (DocLink::Format::UrlAndAnchor), "/beta");
}

TEST_F (PreviewFixture, AParseWhileScrollingIsSuspendedLeavesTheViewWhereItIs)
{
    juce::String text;

    for (int i = 0; i < 60; ++i)
        text << "Line " << i << "\n\n";

    preview.setText (text, true);
    auto& viewport = preview.getViewport();
    // The page has to be at least 300 pixels taller than the viewport, or the view could not be
    // moved to 300 and the later checks would compare something else.
    ASSERT_GT (preview.getPage().getHeight(), viewport.getHeight() + 300);
    viewport.setViewPosition (0, 300);

    // As an editor that keeps the preview in step pushes its text.
    preview.getRenderer().setScrollingSuspended (true);
    // The text really changes, so the page is parsed again; what must not happen is the jump to
    // the top.
    preview.setText (text + "More", false);
    EXPECT_EQ (viewport.getViewPositionY(), 300);

    preview.getRenderer().setScrollingSuspended (false);
    // With scrolling allowed again, the same kind of call does move the view, so it was the
    // suspension that held it at 300.
    preview.setText (text, false);
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "a new page starts at its top";
}

TEST_F (PreviewFixture, MenuOffersLinkToolsOnlyWhenEditing)
{
    // Each entry's id, or -1 for a section header, and its text.
    const auto entries = [] (const MarkdownPreview& from)
    {
        juce::PopupMenu menu;
        from.addContextMenuItems (menu);
        std::vector<std::pair<int, juce::String>> result;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.emplace_back (it.getItem().isSectionHeader ? -1 : it.getItem().itemID, it.getItem().text);

        return result;
    };

    using Entries = std::vector<std::pair<int, juce::String>>;
    // Without editing, copying the link is the one entry, and no header for the editing tools
    // appears.
    EXPECT_EQ (entries (preview), (Entries { { 1002, "Copy link" } }));

    preview.editingEnabled = true;
    EXPECT_EQ (entries (preview), (Entries { { 1002, "Copy link" },
                                            { -1, "Editing Tools" },
                                            { 1000, "Edit this page in new editor tab" },
                                            { 1001, "Create markdown formatted link" },
                                            { 1003, "Show file" },
                                            { 1004, "Debug current content" } }));

    const DocLink link (docs.pages.get(), "/alpha#first-step");
    EXPECT_TRUE (preview.performContextMenuAction (MarkdownPreview::CopyLink, link));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "/alpha#first-step");
    EXPECT_TRUE (preview.performContextMenuAction (MarkdownPreview::CopyMarkdownLink, link));
    // Compared with the link's own markdown form, and then with its fixed ending, so that a fault
    // shared by both sides of the first check would still show.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), link.toString (DocLink::Format::MarkdownReference));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().endsWith ("](/alpha#first-step)"))
        << juce::SystemClipboard::getTextFromClipboard();
    // False tells the caller that nothing was done: here the page has no file to show, and on the
    // next line the id 999 belongs to no entry.
    EXPECT_FALSE (preview.performContextMenuAction (MarkdownPreview::ShowFile, DocLink (docs.pages.get(), "/missing")));
    EXPECT_FALSE (preview.performContextMenuAction (999, link));

    // A host that edits pages is asked for the page, or for the raw content of the current one.
    struct Editing final : MarkdownPreview
    {
        using MarkdownPreview::MarkdownPreview;

        void editPageRequested (const DocLink& page, bool showRawContent) override
        {
            requests.emplace_back (page.toString (DocLink::Format::UrlAndAnchor), showRawContent);
        }

        std::vector<std::pair<juce::String, bool>> requests;
    };

    Editing editing { holder };
    EXPECT_TRUE (editing.performContextMenuAction (MarkdownPreview::EditPage, link));
    EXPECT_TRUE (editing.performContextMenuAction (MarkdownPreview::DebugContent, link));
    // Editing the page passes on the link that was given, with false for raw content. Debugging
    // ignores the link and reports the current page, which is empty because this preview has
    // opened none.
    EXPECT_EQ (editing.requests, (std::vector<std::pair<juce::String, bool>> { { "/alpha#first-step", false }, { "", true } }));
}

TEST_F (PreviewFixture, ATextItIsGivenKeepsItsLinks)
{
    preview.setText ("See [the beta page](/beta) first.", true);

    auto& renderer = preview.getRenderer();
    auto& page = preview.getPage();
    renderer.getHeightForWidth ((float) page.getWidth());

    ASSERT_GT (renderer.getNumElements(), 0);
    const auto& links = renderer.getElement (0)->hyperLinks;
    ASSERT_EQ (links.size(), 1u);

    // The lookup takes a point in whole pixels and the area that the page was laid out in; the
    // middle of the link's area stays on the link after rounding.
    const auto hit = renderer.getHyperLink (links.front().area.getCentre().toInt(), page.getLocalBounds().toFloat());
    EXPECT_TRUE (hit.valid);
    EXPECT_EQ (hit.displayString, "the beta page");
}

TEST_F (PreviewFixture, RightClicksOfferTheLinkUnderTheMouseAndTheHistory)
{
    // The window answers each menu opened below it with menuChoice, so no menu waits for a user.
    // The preview has to be its child for that.
    test::AnsweringWindow window;
    window.setSize (preview.getWidth(), preview.getHeight());
    window.addAndMakeVisible (preview);
    // Two pages are opened so that the menu has one to go back to: Beta comes before Alpha in the
    // history.
    open ("/beta");
    open ("/alpha");

    auto& page = preview.getPage();
    preview.getRenderer().getHeightForWidth ((float) page.getWidth());
    int sectionY = -1;

    // Finds the first row of the First step section, where the right click below has to land for
    // the link to carry that anchor.
    for (int y = 0; y < page.getHeight() && sectionY < 0; ++y)
        if (preview.getRenderer().findAnchorAtY (y) == "#first-step")
            sectionY = y;

    ASSERT_GE (sectionY, 0);
    const auto rightButton = juce::ModifierKeys::rightButtonModifier;

    // On the page, the link carries the section under the mouse; outside it, the page's own link.
    window.menuChoice = MarkdownPreview::CopyLink;
    juce::SystemClipboard::copyTextToClipboard ({});
    test::Mouse (page, rightButton).down ({ 20.0f, (float) sectionY }).up();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "/alpha#first-step");

    test::Mouse (preview, rightButton).down ({ 5.0f, (float) preview.getHeight() - 3.0f }).up();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "/alpha");

    // In the tree, the link of the item, without opening it.
    auto* beta = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (preview.getTree().getRootItem()->getSubItem (0)->getSubItem (2));
    ASSERT_NE (beta, nullptr);
    ASSERT_EQ (beta->getDatabaseItem().tocString, "Beta");
    // Calls the item's handler directly with a right button event. The last link is checked
    // afterwards, as a left click would have opened the page.
    beta->itemClicked (test::Mouse (preview.getTree(), rightButton).getEvent (true));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "/beta");
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");

    // The page's menu leads back and forward.
    window.menuChoice = 1;
    test::Mouse (page, rightButton).down ({ 20.0f, 5.0f }).up();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/beta");
    window.menuChoice = 2;
    test::Mouse (page, rightButton).down ({ 20.0f, 5.0f }).up();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");

    // A dismissed menu changes nothing.
    window.menuChoice = 0;
    test::Mouse (page, rightButton).down ({ 20.0f, 5.0f }).up();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");
    // The preview belongs to the fixture and outlives the window, so it is taken out before the
    // window is destroyed.
    window.removeChildComponent (&preview);
}

TEST_F (PreviewFixture, ToolbarButtonsCallTheHooksAndSwapTheStyle)
{
    // Overrides the two hooks to count rebuild requests and keep the editing states in the order
    // they arrive.
    struct Recording final : MarkdownPreview
    {
        using MarkdownPreview::MarkdownPreview;
        void rebuildRequested() override { ++rebuilds; }
        void editingModeChanged (bool isEditing) override { editing.add (isEditing); }

        int rebuilds = 0;
        juce::Array<bool> editing;
    };

    Recording recording { holder };
    recording.setSize (1200, 700);
    test::pumpPending();
    auto& toolbar = recording.getToolbar();

    toolbar.rebuildButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (recording.rebuilds, 1);

    toolbar.editButton.triggerClick();
    // The first click has to be delivered before the second is sent, so that the hook sees on and
    // then off.
    test::pumpPending();
    toolbar.editButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (recording.editing, juce::Array<bool> ({ true, false }));

    const auto light = MarkdownStyleData::makeLightStyle(), dark = MarkdownStyleData();
    // If both styles had the same background, the colour checks below could not tell them apart.
    ASSERT_NE (light.bgColour, dark.bgColour);
    // Switched on, this button brings the light style, and switched off it returns to the default
    // one, which is dark. The page and the renderer are both checked because each hands out style
    // data of its own.
    toolbar.nightButton.triggerClick();
    test::pumpPending();
    EXPECT_TRUE (toolbar.nightButton.getToggleState());
    EXPECT_EQ (recording.getPage().getStyleData().bgColour, light.bgColour);
    EXPECT_EQ (recording.getRenderer().getStyleData().bgColour, light.bgColour);
    toolbar.nightButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (recording.getPage().getStyleData().bgColour, dark.bgColour);
    EXPECT_EQ (recording.getRenderer().getStyleData().bgColour, dark.bgColour);
}

TEST_F (PreviewFixture, ASearchListsTheFirstFiftyMatchesInOrderAndStepsRoundThePageHits)
{
    // Sixty pages are more than the list takes. Their index gives the order by number, where file
    // names sorted as text would put page-10 before page-2.
    for (int i = 1; i <= 60; ++i)
        docs.write ("many/page-" + juce::String (i) + ".md",
                    "---\nkeywords: Many " + juce::String (i) + "\nindex: " + juce::String (i) + "\n---\n# Many " + juce::String (i));

    docs.write ("hits.md", "---\nkeywords: Hits\n---\n# Hits\n\nA needle.\n\nSecond needle.\n\nThird needle.");
    holder.rebuildDatabase();
    test::pumpPending();
    test::showInWindow (preview);
    open ("/hits");
    preview.getToolbar().getSearchField().showEditor();
    auto* results = preview.getToolbar().getSearchResults();
    ASSERT_NE (results, nullptr);

    results->setSearchText ("many");
    results->timerCallback();
    // The list stops at 50 of the 60 matches, and the loop checks that these are Many 1 to Many
    // 50.
    ASSERT_EQ (results->getNumResults(), 50);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (results->getResult (i)->getItem().tocString, "Many " + juce::String (i + 1));

    results->setSearchText ("needle");
    results->timerCallback();
    ASSERT_EQ (results->getNumPageHits(), 3);

    // Clicks a button, lets the click arrive and returns the part of the label after the colon,
    // such as "3/3".
    const auto step = [&] (VexaShapeButton& button)
    {
        button.triggerClick();
        test::pumpPending();
        return results->getInfoLabel().getText().fromFirstOccurrenceOf (":", false, false);
    };

    EXPECT_EQ (step (results->backButton), "3/3") << "back from no hit goes to the last";
    EXPECT_EQ (step (results->forwardButton), "1/3") << "forward after the last goes to the first";
    EXPECT_EQ (step (results->forwardButton), "2/3");
    EXPECT_EQ (step (results->backButton), "1/3");
    EXPECT_EQ (step (results->backButton), "3/3") << "back before the first goes to the last";

    // The same text is searched again while hit 3 is current, so the label must still show 3/3 and
    // not start over at 0/3.
    results->setSearchText ("needle");
    results->timerCallback();
    EXPECT_EQ (results->getInfoLabel().getText(), "Search in current page:3/3") << "a new search keeps the hit";

    results->setSearchText ("nothing of the sort");
    results->timerCallback();
    EXPECT_EQ (results->getInfoLabel().getText(), "No matches");
}

TEST_F (PreviewFixture, SearchEntriesStackWithGapsBetweenThemAndOpenOnALeftClickOnly)
{
    test::AnsweringWindow window;
    window.setSize (preview.getWidth(), preview.getHeight());
    window.addAndMakeVisible (preview);
    // The popup's editor needs a window on the desktop, so this one is put there and made visible
    // by hand.
    window.addToDesktop (0);
    window.setVisible (true);
    open ("/alpha");
    preview.getToolbar().getSearchField().showEditor();
    auto* results = preview.getToolbar().getSearchResults();
    ASSERT_NE (results, nullptr);

    results->setSearchText ("ge");
    results->timerCallback();
    ASSERT_EQ (results->getNumResults(), 4);
    int sum = 0;

    for (int i = 0; i < results->getNumResults(); ++i)
    {
        auto* entry = results->getResult (i);
        ASSERT_GT (entry->getHeight(), 0);
        // Entry i lies below the heights of the entries before it and i gaps of 2 pixels. The
        // third one, for example, starts at the sum of two heights plus 4.
        EXPECT_EQ (entry->getY(), sum + 2 * i);
        sum += entry->getHeight();
    }

    EXPECT_EQ (results->getContent().getHeight(), sum + 2 * 3) << "2 between the entries and none after the last";

    // A right click offers the entry's link and leaves the page and the popup as they are.
    auto* entry = results->getResult (0);
    // Kept as a string, because it is compared again after the left click, which closes the popup
    // and its entries.
    const auto link = entry->getItem().url.toString (DocLink::Format::UrlAndAnchor);
    window.menuChoice = MarkdownPreview::CopyLink;
    juce::SystemClipboard::copyTextToClipboard ({});
    test::Mouse (*entry, juce::ModifierKeys::rightButtonModifier).down ({ 20.0f, 5.0f }).up();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), link);
    test::pumpPending();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");
    // Getting the same pointer back shows that the popup stayed open and was not closed and built
    // anew.
    ASSERT_EQ (preview.getSearchResults(), results);

    // The same spot on the same entry, now with the left button: the page changes at once, and the
    // popup is gone after the messages have been pumped.
    test::Mouse (*results->getResult (0)).down ({ 20.0f, 5.0f }).up();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), link);
    test::pumpPending();
    EXPECT_EQ (preview.getSearchResults(), nullptr);
    window.removeChildComponent (&preview);
    window.removeFromDesktop();
}

TEST_F (PreviewFixture, SearchFieldKeysStepThroughResultsAndOpenThem)
{
    test::showInWindow (preview);
    open ("/alpha");
    auto& field = preview.getToolbar().getSearchField();
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    auto* results = preview.getToolbar().getSearchResults();
    ASSERT_NE (results, nullptr);

    // Keys take the route of a real key press: the toolbar listens to the editor before the editor acts.
    const auto press = [&editor] (int keyCode, juce::ModifierKeys mods = {})
    {
        return editor->getPeer() != nullptr && editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode, mods, 0));
    };
    // A window passes key presses to the component that has the focus, so without it the presses
    // below would miss the editor.
    ASSERT_TRUE (editor->hasKeyboardFocus (true));

    // Ctrl+F in the editor keeps the popup and the focus where they are, so typing goes on.
    EXPECT_TRUE (press ('F', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (preview.getToolbar().getSearchResults(), results);
    EXPECT_EQ (field.getCurrentTextEditor(), editor);
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    // The true sends the change message, so the new text travels from the editor to the popup as
    // typing would send it.
    editor->setText ("ge", true);
    test::pumpPending();
    results->timerCallback();
    ASSERT_EQ (results->getNumResults(), 4);
    // Writes one character per result, x for a highlighted one, so "-x--" means that the second of
    // four is selected. More than one x would show up as well.
    const auto hovered = [results]
    {
        juce::String flags;

        for (int i = 0; i < results->getNumResults(); ++i)
            flags << (results->getResult (i)->isHovered() ? "x" : "-");

        return flags;
    };

    // The first Down after typing selects the first entry; Up from the first selects nothing.
    const auto down = juce::KeyPress::downKey, up = juce::KeyPress::upKey;

    // After the first Down and the Up that clears it, four presses go through the entries one by
    // one, and a fifth wraps from the last to the first.
    for (const auto& [key, expected] : { std::pair { down, "x---" }, std::pair { up, "----" }, std::pair { down, "x---" },
                                         std::pair { down, "-x--" }, std::pair { down, "--x-" }, std::pair { down, "---x" },
                                         std::pair { down, "x---" } })
    {
        EXPECT_TRUE (press (key));
        EXPECT_EQ (hovered(), expected);
    }

    // Shift with Up is the editor's own.
    editor->setCaretPosition (editor->getTotalNumChars());
    // The return value is left unchecked; what counts is that the highlighted entry stays the
    // first.
    press (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (hovered(), "x---");

    // Tab steps to the next hit in the page.
    editor->setText ("step", true);
    test::pumpPending();
    results->timerCallback();
    ASSERT_EQ (results->getNumPageHits(), 1);
    EXPECT_TRUE (press (juce::KeyPress::tabKey));
    test::pumpPending();
    EXPECT_EQ (results->getInfoLabel().getText(), "Search in current page:1/1");

    // Return opens the selected result, once there is one, and closes the popup.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha");
    EXPECT_TRUE (press (down));
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha#first-step");
    test::pumpPending();
    EXPECT_EQ (preview.getSearchResults(), nullptr);

    // Return on a typed page link opens that page and empties the field.
    field.showEditor();
    // The editor made earlier went away with the popup, so the pointer is fetched again before it
    // is used.
    editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The timer callback is not run here: Return has to follow the typed link without any result
    // being selected.
    editor->setText ("/guide/page-1", true);
    test::pumpPending();
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    test::pumpPending();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/guide/page-1");
    EXPECT_EQ (field.getText(), "");
    EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (preview.getSearchResults(), nullptr);

    // The page was opened once: one step back leads to the page before it.
    preview.getToolbar().backButton.triggerClick();
    test::pumpPending();
    EXPECT_EQ (preview.getRenderer().getLastLink().toString (DocLink::Format::UrlAndAnchor), "/alpha#first-step");
}
} // namespace
} // namespace vexa
