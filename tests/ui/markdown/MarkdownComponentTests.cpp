/*
 * Checks how markdown elements become live components: code blocks, tile snapshots, animated
 * picture players, link buttons and alert messages. A page is usually parsed, laid out at a width
 * and only then asked for its components, because their sizes come from that layout. Clicks are
 * posted as messages, so the tests pump the message loop before they look at the result. Colours
 * and shapes are judged by painting a component into an image and counting or reading its pixels.
 * Several tests replace or destroy an object while a message or a registration still refers to it.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/markdown/MarkdownCodeComponent.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownMediaElements.h"
#include "ui/markdown/MarkdownMessageRenderer.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/ViewportWithScrollCallback.h"
#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/widgets/JavascriptTokeniser.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa
{
namespace
{
// The lines are joined without a newline after the last, so the document has exactly count lines:
// makeLines (2) gives "var x0 = 0;" and "var x1 = 1;". The tests around the limit of 20 lines
// depend on that.
juce::String makeLines (int count)
{
    juce::StringArray lines;

    for (int i = 0; i < count; ++i)
        lines.add ("var x" + juce::String (i) + " = " + juce::String (i) + ";");

    return lines.joinIntoString ("\n");
}

/** Equal but for the rounding of blending. */
::testing::AssertionResult nearlyEqual (juce::Colour actual, juce::Colour expected)
{
    // Up to 2 steps of 255 are allowed for each channel, alpha included. The difference is taken
    // as int, so it cannot wrap around below zero.
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

/** A page laid out 500 pixels wide in a host that holds its components. */
struct HostedPage
{
    // The order matters: the text is parsed first, the host is known before the layout, and the
    // layout at 500 pixels comes before placing, which needs its positions. The host's height of
    // 10 plays no part in the width that is laid out.
    explicit HostedPage (const juce::String& text) : renderer (text)
    {
        renderer.parse();
        host.setSize (500, 10);
        renderer.setHostComponent (&host);
        renderer.getHeightForWidth (500.0f);
        renderer.placeChildComponents();
    }

    // The index counts the host's children, not the page's elements, and must be in range. A child
    // of another type makes the reference cast throw, which ends the test instead of reading a
    // wrong object.
    MarkdownCodeComponentBase& getCode (int index) { return dynamic_cast<MarkdownCodeComponentBase&> (*host.getChildComponent (index)); }

    MarkdownRenderer renderer;
    juce::Component host;
};

TEST (MarkdownCodeComponent, HoldsACopyIconOutline)
{
    const MarkdownCodeComponentBase block (MarkdownParser::SyntaxType::javascript, "var x;", 18.0f, nullptr);
    // The block doubles as the source of its copy icon. An id that the factory does not know gives
    // an empty path, so callers can test for that instead of handling an error.
    const auto& factory = block.getFactory();

    EXPECT_EQ (factory.getId(), "Copy Icon");
    EXPECT_EQ (factory.getIds(), juce::StringArray ("copy"));
    ASSERT_EQ (factory.getDescriptions().size(), 1);
    EXPECT_EQ (factory.getDescriptions().getReference (0).id, "copy");
    EXPECT_TRUE (factory.createPath ("paste").isEmpty());

    // An outline: the middle of the sheet in front is left open.
    auto path = factory.createPath ("copy");
    ASSERT_FALSE (path.isEmpty());
    // Scaling to 46 x 46 fixes the coordinates used below: (14, 32) lies within the front sheet,
    // away from its outline, and would be filled if the sheet were drawn solid.
    PathFactory::scalePath (path, { 0.0f, 0.0f, 46.0f, 46.0f });
    EXPECT_FALSE (path.contains (14.0f, 32.0f));
    EXPECT_TRUE (path.getBounds().getWidth() > 40.0f);

    juce::Image picture (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    // Moving the 46 pixel icon by one leaves a margin of one pixel all round in the 48 pixel
    // picture, so no edge is cut off.
    g.fillPath (path, juce::AffineTransform::translation (1.0f, 1.0f));
    test::savePicture (picture, "markdown-code-copy-icon");
    EXPECT_GT (test::countPixels (picture, picture.getBounds(), juce::Colours::white), 100);
}

// Pins the limit from both sides: 20 lines are shown in full, 21 collapse to the height of two
// lines. The static height and the component's own must agree, since the page is laid out with
// heights that the component then has to fill.
TEST (MarkdownCodeComponent, CollapsesLongBlocksUntilExpanded)
{
    MarkdownCodeComponentBase shortBlock (MarkdownParser::SyntaxType::javascript, makeLines (20), 18.0f, nullptr);
    EXPECT_FALSE (shortBlock.isCollapsed());
    EXPECT_EQ (MarkdownCodeComponentBase::getPreferredHeightFor (makeLines (20), 18.0f), shortBlock.getPreferredHeight());
    EXPECT_EQ (MarkdownCodeComponentBase::getPreferredHeightFor (makeLines (21), 18.0f), 2 * shortBlock.getEditor().getLineHeight());

    HostedPage page ("```javascript\n" + makeLines (21) + "\n```\n");
    auto& renderer = page.renderer;

    auto& block = page.getCode (0);
    const auto lineHeight = block.getEditor().getLineHeight();

    ASSERT_TRUE (block.isCollapsed());
    EXPECT_EQ (block.getHeight(), 2 * lineHeight);
    // The element adds 20 to the height of its block, and the other 30 are the page's own. The
    // same two amounts appear again after expanding, so only the block's part of the sum changes.
    EXPECT_EQ (renderer.getLastHeight(), 30.0f + 2.0f * (float) lineHeight + 20.0f);
    EXPECT_TRUE (block.getExpandButton().isVisible());
    EXPECT_EQ (block.getExpandButton().getButtonText(), "Expand this code");
    // The code area starts 35 pixels in, and the button is centred in the 465 that remain: 35 +
    // 232 = 267, with the half pixel dropped by the integer division.
    EXPECT_EQ (block.getExpandButton().getBounds().getCentreX(), 35 + (500 - 35) / 2);
    EXPECT_EQ (block.getOverlay().getX(), 35);
    EXPECT_TRUE (block.getEditor().isReadOnly());

    // triggerClick only posts the click. Without pumping the loop the block would still be
    // collapsed in the checks below.
    block.getExpandButton().triggerClick();
    test::pumpPending();

    EXPECT_FALSE (block.isCollapsed());
    // Expanded, 21 lines of code take 23 line heights, two more than the text itself has.
    EXPECT_EQ (block.getHeight(), 23 * lineHeight);
    EXPECT_FALSE (block.getExpandButton().isVisible());
    EXPECT_FALSE (block.getOverlay().isVisible());
    // Nothing here lays the page out again, so the expanding block itself has to make the renderer
    // update its height.
    EXPECT_EQ (renderer.getLastHeight(), 30.0f + 23.0f * (float) lineHeight + 20.0f);
}

// Layout may run on a background thread, where components must not be created. The height
// therefore has to come from the text and the font size alone, and must match what the static
// function gives, plus the element's 20.
TEST (MarkdownCodeComponent, IsMeasuredWithoutOneOffTheMessageThread)
{
    MarkdownParser parser ("```\n" + makeLines (3) + "\n```\n");
    parser.parse();

    auto height = 0.0f;
    // Joining at once keeps the captured references valid and makes the written height visible to
    // this thread.
    std::thread ([&] { height = parser.getElement (0)->getHeightForWidthCached (300.0f); }).join();
    EXPECT_EQ (height, (float) MarkdownCodeComponentBase::getPreferredHeightFor (makeLines (3), 18.0f) + 20.0f);

    EXPECT_EQ (parser.getElement (0)->getHeightForWidthCached (300.0f, true), height);
}

// With no language there is no tokeniser to colour the text, and the block must still paint its
// own background and a readable default text colour.
TEST (MarkdownCodeComponent, ColoursPlainTextWithoutATokeniser)
{
    MarkdownCodeComponentBase block (MarkdownParser::SyntaxType::none, "plain words", 18.0f, nullptr);
    block.setSize (300, block.getPreferredHeight());
    block.resized();

    const auto image = test::paintToImage (block);
    // The left 40 pixels are cut off so that the strip beside the code does not count. The
    // background has to match exactly, while the blended edges of the letters need some leeway in
    // the next check.
    EXPECT_GT (test::countPixels (image, image.getBounds().withTrimmedLeft (40), juce::Colour (0xff262626), 0), 1000);
    EXPECT_GT (test::countPixels (image, image.getBounds().withTrimmedLeft (40), juce::Colour (0xffcccccc), 40), 5);
}

// Colour schemes are compared as text, name and colour of each entry in order. The order counts as
// well as the colours, because a tokeniser's token numbers are positions in this list.
TEST (MarkdownCodeComponent, TakesTheColoursOfItsLanguage)
{
    using Type = MarkdownParser::SyntaxType;

    const auto entries = [] (const juce::CodeEditorComponent::ColourScheme& scheme)
    {
        juce::StringArray list;

        for (const auto& type : scheme.types)
            list.add (type.name + "=" + type.colour.toDisplayString (true));

        return list.joinIntoString (",");
    };

    JavascriptTokeniser javascript;
    juce::XmlTokeniser xml;
    MarkdownParser::SnippetTokeniser snippet;
    const auto javascriptScheme = entries (javascript.getDefaultColourScheme());
    // A guard for the comparison below: if the tokeniser returned an empty scheme, blocks with an
    // empty scheme would match it and the test would prove nothing.
    ASSERT_EQ (javascript.getDefaultColourScheme().types.size(), 13);

    struct Case
    {
        Type type;
        juce::String scheme;
    };

    // The C++ colours are spelled out, while the other rows are compared with what a tokeniser
    // reports as its default. Five of the types share the scheme of the Javascript tokeniser.
    const Case cases[] = {
        { Type::cpp, "Error=FFBB3333,Comment=FF77CC77,Keyword=FFBBBBFF,Operator=FFCCCCCC,Identifier=FFDDDDFF,Integer=FFDDAADD,"
                     "Float=FFEEAA00,String=FFDDAAAA,Bracket=FFFFFFFF,Punctuation=FFCCCCCC,Preprocessor Text=FFCC7777" },
        { Type::javascript, javascriptScheme },
        { Type::scriptNoRun, javascriptScheme },
        { Type::scriptSilent, javascriptScheme },
        { Type::floatingTile, javascriptScheme },
        { Type::scriptContent, javascriptScheme },
        { Type::xml, entries (xml.getDefaultColourScheme()) },
        { Type::snippet, entries (snippet.getDefaultColourScheme()) },
    };

    for (const auto& c : cases)
    {
        MarkdownCodeComponentBase block (c.type, "int a = 1; // <b/>", 18.0f, nullptr);
        EXPECT_EQ (entries (block.getEditor().getColourScheme()), c.scheme) << (int) c.type;
    }
}

// The HTML is made from the editor's document at the time of the call and not from the text given
// to the constructor, so an edit shows up in the next export. The xml class keeps its name,
// whereas C++ is written as "clike".
TEST (MarkdownCodeComponent, WritesTheHtmlOfItsCurrentText)
{
    MarkdownCodeComponentBase block (MarkdownParser::SyntaxType::xml, "<a/>", 18.0f, nullptr);
    EXPECT_EQ (block.generateHtml(), "<pre><code class=\"language-xml line-numbers\">&lt;a/&gt;</code></pre>\n");

    block.getEditor().getDocument().replaceAllContent ("<b/>");
    EXPECT_EQ (block.generateHtml(), "<pre><code class=\"language-xml line-numbers\">&lt;b/&gt;</code></pre>\n");

    MarkdownCodeComponentBase cpp (MarkdownParser::SyntaxType::cpp, "int a;", 18.0f, nullptr);
    EXPECT_EQ (cpp.generateHtml(), "<pre><code class=\"language-clike line-numbers\">int a;</code></pre>\n");
}

TEST (MarkdownCodeComponent, FindsWhatASearchNamesAndNothingOnceItNamesSomethingElse)
{
    HostedPage page ("```javascript\nvar gain = 0.5;\nConsole.print(gain);\n```\n");
    auto& renderer = page.renderer;
    auto& component = page.getCode (0);

    auto& block = *renderer.getElement (0);
    auto& editor = component.getEditor();
    const auto boundsOf = [&editor] (int first, int last)
    {
        juce::Rectangle<int> box;

        // Both ends are included, so "gain" at index 4 is boundsOf (4, 7). The empty rectangle at
        // the start does not pull the box towards the origin, as a union leaves out an empty side.
        for (auto i = first; i <= last; ++i)
            box = box.getUnion (editor.getCharacterBounds ({ editor.getDocument(), i }));

        return box.toFloat();
    };

    // Each search in turn: what a search names is found, case and all, and one that names nothing that is there
    // finds nothing, whatever the one before it found.
    struct Case
    {
        const char* search;
        size_t hits;
    };

    // "gain" returns between the others so that results left over from an earlier search would
    // show up as a wrong count. A single letter finds nothing although "g" is in the text, and a
    // search may span a line end.
    for (auto [search, hits] : { Case { "gain", 2 }, Case { "gainx", 0 }, Case { "gain", 2 }, Case { "Gain", 0 }, Case { "gain", 2 },
                                 Case { "", 0 }, Case { "gain", 2 }, Case { "g", 0 }, Case { "0.5;\nConsole", 1 } })
    {
        block.searchInContent (search);
        // The same search goes through the element directly and through the whole page, which has
        // no other element, so both must count the same hits.
        EXPECT_EQ (block.searchResults.size(), hits) << search;
        EXPECT_EQ (renderer.findSearchMatches (search).getNumRectangles(), (int) hits) << search;
    }

    // The hits lie on their text in the editor, and the editor marks them over its code.
    block.searchInContent ("gain");
    ASSERT_EQ (block.searchResults.size(), 2u);
    EXPECT_EQ (block.searchResults[0], boundsOf (4, 7));
    // Counting the newline as one character, "Console" starts at 16 and the second "gain" at 30.
    EXPECT_EQ (block.searchResults[1], boundsOf (30, 33));
    EXPECT_EQ (component.getSearchHits(), block.searchResults);

    // Each call paints the component anew, so the count reflects the hits set by the latest search
    // and not an earlier picture.
    const auto red = [&component] (juce::Rectangle<float> area)
    {
        const auto picture = test::paintToImage (component);
        return test::countPixels (picture, area.toNearestInt(), juce::Colour (0xff932d2d), 40);
    };
    test::savePicture (test::paintToImage (component), "markdown-code-search");
    EXPECT_GT (red (block.searchResults[0]), 20);
    EXPECT_GT (red (block.searchResults[1]), 20);

    block.searchInContent ("gainx");
    EXPECT_TRUE (component.getSearchHits().empty());
    EXPECT_EQ (red (boundsOf (4, 7)), 0);

    // A hit across a line end encloses both of its lines.
    block.searchInContent ("0.5;\nConsole");
    ASSERT_EQ (block.searchResults.size(), 1u);
    EXPECT_EQ (block.searchResults[0], boundsOf (11, 22));
    // The first line's part begins at index 11, further right than the "C" at 16 that opens the
    // second line. The hit is one box around both, so its left edge is that of the "C" and its
    // height is two lines.
    EXPECT_EQ (block.searchResults[0].getX(), (float) editor.getCharacterBounds ({ editor.getDocument(), 16 }).getX());
    EXPECT_EQ (block.searchResults[0].getHeight(), 2.0f * (float) editor.getLineHeight());

    // On the page, a hit lies where the placed editor shows its text.
    const auto matches = renderer.findSearchMatches ("gain");
    ASSERT_EQ (matches.getNumRectangles(), 2);
    // Adding the block's offset in the host is enough: the editor's coordinates are used as those
    // of the block throughout this test.
    EXPECT_EQ (matches.getRectangle (0), boundsOf (4, 7).translated ((float) component.getX(), (float) component.getY()));
}

// A collapsed block still holds its whole text, so a search has to be limited to the part in view.
// Expanding lifts that limit, and the search that found nothing before then gives its hit.
TEST (MarkdownCodeComponent, FindsOnlyWhatACollapsedBlockShows)
{
    HostedPage page ("```javascript\n" + makeLines (25) + "\n```\n\nText below.\n");

    auto& component = page.getCode (0);
    ASSERT_TRUE (component.isCollapsed());

    // Line 1 is shown, line 22 is not: its hit would mark the text below the block.
    auto& block = *page.renderer.getElement (0);

    // The " =" after the name keeps "x1" from also naming x10 to x19. Numbering starts at 0, so x1
    // stands on the second line and is still within the two line heights shown.
    for (auto [search, hits] : { std::pair { "x1 =", 1u }, std::pair { "x22 =", 0u } })
    {
        block.searchInContent (search);
        ASSERT_EQ (block.searchResults.size(), hits) << search;

        for (const auto& hit : block.searchResults)
            EXPECT_TRUE (component.getLocalBounds().toFloat().contains (hit)) << search;
    }

    component.getExpandButton().triggerClick();
    test::pumpPending();
    block.searchInContent ("x22 =");
    EXPECT_EQ (block.searchResults.size(), 1u);
}

// Code that reads tokens until the end of the document would hang on a token of no length. The
// sample has a closed pair of braces, two that are left open at a line end, and a last line
// without a newline.
TEST (SnippetTokeniser, AlwaysMovesOn)
{
    juce::CodeDocument document;
    document.replaceAllContent ("a {b} c\n{{x\nlast");
    MarkdownParser::SnippetTokeniser tokeniser;

    juce::CodeDocument::Iterator source (document);
    auto tokens = 0, braces = 0;

    // The text has 16 characters, so a tokeniser that moves on stays well below 100 tokens. The
    // bound ends the loop if one does not.
    while (! source.isEOF() && tokens < 100)
    {
        const auto before = source.getPosition();
        braces += tokeniser.readNextToken (source) == 1 ? 1 : 0;
        ASSERT_GT (source.getPosition(), before);
        ++tokens;
    }

    EXPECT_TRUE (source.isEOF());
    EXPECT_EQ (braces, 3);
}

TEST (SnapshotMarkdownCodeComponent, ShowsThePictureOfTheTileItDescribes)
{
    /** Serves one picture of a keyboard tile, and counts the questions. */
    struct TilePictures final : MarkdownParser::ImageProvider
    {
        // The list is held by reference because the parser owns the provider while the test reads
        // the questions. It is declared before the parser and so outlives it.
        TilePictures (MarkdownParser* p, juce::StringArray& asked) : ImageProvider (p), questions (asked) {}

        juce::Image createImageFor (const DocLink& link, float width) override
        {
            // Noted before the link is checked, so a question that gets no picture counts too.
            questions.add (link.toString (DocLink::Format::UrlOnly) + " at " + juce::String (width));

            if (link.toString (DocLink::Format::UrlOnly) != "/images/floating-tile_keyboard.png")
                return {};

            juce::Image image (juce::Image::ARGB, 300, 120, true);
            image.clear (image.getBounds(), juce::Colour (0xff00ff00));
            return image;
        }

        juce::StringArray& questions;
    };

    juce::StringArray asked;
    MarkdownParser parser ({});
    parser.clearResolvers();
    parser.setImageProvider (std::make_unique<TilePictures> (&parser, asked));

    using Type = MarkdownParser::SyntaxType;
    const juce::String json = "{\"Type\": \"Keyboard\", \"Height\": 80}";
    // The file name comes from the "Type" of the JSON in lower case: "Keyboard" gives
    // "floating-tile_keyboard.png". The whole JSON travels along as the link's tag.
    SnapshotMarkdownCodeComponent keyboard (Type::floatingTile, json, parser);

    EXPECT_EQ (keyboard.getSnapshotLink().toString (DocLink::Format::UrlOnly), "/images/floating-tile_keyboard.png");
    EXPECT_EQ (keyboard.getSnapshotLink().getTag(), json);

    juce::Array<DocLink> links;
    keyboard.addImageLinks (links);
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].toString (DocLink::Format::UrlOnly), "/images/floating-tile_keyboard.png");

    // The height is that of the picture, 120, and not the 80 that the JSON names.
    EXPECT_EQ (keyboard.getPreferredHeight(), 120);
    EXPECT_EQ (keyboard.getPreferredHeight(), 120);
    EXPECT_EQ (asked, juce::StringArray ("/images/floating-tile_keyboard.png at 800")) << "a held picture is not asked for again";
    EXPECT_EQ (keyboard.generateHtml(), "<p><img src=\"\"></img>\n</p>\n");

    keyboard.setSize (300, keyboard.getPreferredHeight());
    EXPECT_FALSE (keyboard.getEditor().isVisible());
    const auto picture = test::paintToImage (keyboard);
    // At 300 x 120 the block is exactly as large as the picture, so no pixel is blended by scaling
    // and the exact colour can be counted.
    EXPECT_EQ (test::countPixels (picture, picture.getBounds(), juce::Colour (0xff00ff00), 0), 300 * 120);

    // Text that is no object names no tile; without a picture the block is 50 high and keeps asking.
    asked.clear();
    SnapshotMarkdownCodeComponent unnamed (Type::floatingTile, "not json", parser);
    EXPECT_EQ (unnamed.getSnapshotLink().toString (DocLink::Format::UrlOnly), "/images/floating-tile_.png");
    EXPECT_EQ (unnamed.getPreferredHeight(), 50);
    EXPECT_EQ (unnamed.getPreferredHeight(), 50);
    // Neither the constructor nor getSnapshotLink asks for a picture; the two questions come from
    // the two calls for the height. A failed question is not remembered, so a picture that turns
    // up later can still be shown.
    EXPECT_EQ (asked.size(), 2);

    unnamed.setSize (300, 50);
    const auto empty = test::paintToImage (unnamed);
    // Without a picture the block paints nothing at all, and it does not fall back to showing the
    // code.
    EXPECT_EQ (test::countPixels (empty, empty.getBounds(), juce::Colours::transparentBlack, 0), 300 * 50);

    // Another language has no snapshot at all.
    asked.clear();
    // The JSON is the one that worked above, so the language alone decides whether there is a
    // snapshot.
    SnapshotMarkdownCodeComponent script (Type::javascript, json, parser);
    links.clear();
    script.addImageLinks (links);
    EXPECT_TRUE (links.isEmpty());
    EXPECT_EQ (script.getPreferredHeight(), 50);
    EXPECT_TRUE (asked.isEmpty());
}

TEST (ViewportWithScrollCallback, TellsEachLiveListenerOnceUntilItUnregisters)
{
    struct Recording final : ViewportWithScrollCallback::Listener
    {
        void visibleAreaMoved (juce::Rectangle<int> area) override { tops.add (area.getY()); }
        juce::Array<int> tops;
    };

    ViewportWithScrollCallback viewport;
    juce::Component content;
    content.setSize (100, 1000);
    // With false the viewport does not take ownership, which it must not do for a component on the
    // stack.
    viewport.setViewedComponent (&content, false);
    viewport.setSize (100, 100);

    Recording first, last;
    // Kept on the heap so that it can be destroyed in mid-test while still registered.
    auto gone = std::make_unique<Recording>();

    viewport.addListener (&first);
    // Registered twice on purpose: the tops below must hold one entry for each move and not two.
    viewport.addListener (&first);
    viewport.addListener (gone.get());
    viewport.addListener (&last);

    viewport.setViewPosition (0, 10);
    EXPECT_EQ (gone->tops, juce::Array<int> ({ 10 }));
    // Destroyed without unregistering. The next move has to pass over it and still reach the
    // listener added after it.
    gone = nullptr;
    viewport.setViewPosition (0, 20);

    EXPECT_EQ (first.tops, juce::Array<int> ({ 10, 20 }));
    EXPECT_EQ (last.tops, juce::Array<int> ({ 10, 20 }));
    EXPECT_EQ (viewport.getLastVisibleArea().getY(), 20);

    viewport.removeListener (&first);
    viewport.setViewPosition (0, 30);
    EXPECT_EQ (first.tops, juce::Array<int> ({ 10, 20 }));
    EXPECT_EQ (last.tops, juce::Array<int> ({ 10, 20, 30 }));
}

TEST (ImageElement, PlayerShowsAPlayMarkAndPointsAtIt)
{
    MarkdownParser parser ("![a](anim.gif)");
    parser.parse();
    auto& element = *parser.getElement (0);

    // No picture at no width: the player is still 50 x 50.
    EXPECT_EQ (element.getHeightForWidth (0.0f), 0.0f);
    auto* player = element.createComponent (300);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getBounds(), juce::Rectangle<int> (0, 0, 50, 50));

    element.getHeightForWidth (200.0f);
    // The player made above is used again and takes the new size, which is why the old pointer is
    // checked here.
    element.createComponent (200);
    ASSERT_EQ (player->getBounds(), juce::Rectangle<int> (0, 0, 200, 90));

    // Grey all over, a darker disc of 100 in the middle, and a lighter triangle in the disc.
    const auto picture = test::paintToImage (*player);
    const auto brightness = [&picture] (int x, int y) { return picture.getPixelAt (x, y).getPerceivedBrightness(); };
    // The grey is half transparent, and the image stores colours multiplied by their alpha, so
    // reading one back may be off by a step.
    EXPECT_TRUE (nearlyEqual (picture.getPixelAt (2, 2), juce::Colour (0x80808080)));
    EXPECT_TRUE (nearlyEqual (picture.getPixelAt (197, 87), juce::Colour (0x80808080)));
    EXPECT_LT (brightness (60, 45), brightness (2, 2)) << "the disc, left of the triangle";
    // The disc has its centre at (100, 45) and a radius of 50. (60, 45) is 40 away and (140, 20)
    // about 47, so both are inside it, while (155, 45) is 55 away and shows the plain grey again.
    EXPECT_EQ (picture.getPixelAt (60, 45), picture.getPixelAt (140, 20)) << "the disc above the triangle";
    EXPECT_GT (brightness (100, 45), brightness (60, 45)) << "the triangle";
    EXPECT_EQ (picture.getPixelAt (155, 45), picture.getPixelAt (2, 2)) << "right of the disc";

    test::Mouse mouse (*player);
    mouse.enter ({ 10.0f, 10.0f });
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    mouse.exit();
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // A click registers the player with the viewport it is shown in, which forgets it when it goes.
    ViewportWithScrollCallback viewport;
    juce::Component content;
    content.setSize (200, 1000);
    content.addAndMakeVisible (player);
    viewport.setViewedComponent (&content, false);
    viewport.setSize (200, 100);

    mouse.enter ({ 10.0f, 10.0f }).down ({ 10.0f, 10.0f });
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // A second click must not upset the registration made by the first.
    mouse.up().down ({ 10.0f, 10.0f }).up();

    // New text does away with the old elements, and the player goes with them, so neither may be
    // touched from here on. The scroll that follows would reach a dead listener if the viewport
    // still held it.
    parser.setNewText ("plain");
    viewport.setViewPosition (0, 40);
    EXPECT_EQ (viewport.getLastVisibleArea().getY(), 40);
}

TEST (ActionButton, DrawsItsTextOnTheLinkBackgroundDarkerUnderTheMouse)
{
    MarkdownStyleData style;
    style.linkBgColour = juce::Colour (0xff4060a0);
    style.textColour = juce::Colour (0xffffff00);

    MarkdownParser parser ({});
    parser.setStyleData (style);
    parser.setNewText ("$[Open](#settings)");

    auto& button = dynamic_cast<juce::TextButton&> (*parser.getElement (0)->createComponent (500));
    ASSERT_EQ (button.getWidth(), 200);

    // Paints the button for every reading, so a change of state is seen at once.
    const auto cornerOf = [&button]
    {
        const auto picture = test::paintToImage (button);
        return picture.getPixelAt (2, 2);
    };

    // 0x1a is about a tenth of full black. The cast selects the overload that takes a byte and not
    // the one that takes a fraction. Red goes from 64 to about 57 under the mouse and about 52
    // when pressed, steps that the tolerance of 2 still tells apart.
    const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x1a);
    EXPECT_TRUE (nearlyEqual (cornerOf(), style.linkBgColour));

    button.setState (juce::Button::buttonOver);
    EXPECT_TRUE (nearlyEqual (cornerOf(), style.linkBgColour.overlaidWith (shade)));

    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (nearlyEqual (cornerOf(), style.linkBgColour.overlaidWith (shade).overlaidWith (shade)));

    // The text stands in the middle, in the text colour.
    button.setState (juce::Button::buttonNormal);
    const auto picture = test::paintToImage (button);
    // The middle strip covers 70 to 130 of the 200 pixels. The 60 at either end must hold no text
    // colour, which shows that the text is centred and not merely present.
    const auto middle = button.getLocalBounds().withSizeKeepingCentre (60, button.getHeight());
    EXPECT_GT (test::countPixels (picture, middle, style.textColour, 40), 20);
    EXPECT_EQ (test::countPixels (picture, button.getLocalBounds().removeFromLeft (60), style.textColour, 40), 0);
    EXPECT_EQ (test::countPixels (picture, button.getLocalBounds().removeFromRight (60), style.textColour, 40), 0);
}

TEST (ActionButton, FollowsItsLinkOnlyWhileItsPageStands)
{
    MarkdownParser parser ("$[Open the settings](#settings)");
    parser.parse();

    auto& element = dynamic_cast<MarkdownParser::ActionButton&> (*parser.getElement (0));
    auto* button = dynamic_cast<juce::TextButton*> (element.createComponent (500));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getWidth(), 200);
    EXPECT_EQ (element.getHeightForWidth (500.0f), 38.0f);
    // The button is 200 wide whatever width is offered, even when that is less.
    EXPECT_EQ (element.createComponent (100)->getWidth(), 200);

    button->triggerClick();
    test::pumpPending();
    EXPECT_EQ (parser.getLastLink().toString (DocLink::Format::AnchorOnly), "#settings");

    auto* second = dynamic_cast<juce::TextButton*> (element.createComponent (500));
    second->triggerClick();
    // The page is replaced between posting the click and delivering it. The button and its element
    // are gone by then, so the late click must find nothing to act on and leave the new text in
    // place.
    parser.setNewText ("other");
    test::pumpPending();
    EXPECT_EQ (parser.getCurrentText(), "other");
}

TEST (ImageElement, CoversAnimatedPicturesWithAPlayer)
{
    MarkdownParser parser ("![a](anim.gif)\n\n![b](still.png)");
    parser.parse();

    auto* gif = parser.getElement (0);
    auto* still = parser.getElement (1);
    const auto gifHeight = gif->getHeightForWidthCached (120.0f);

    // The animated picture gets 50 on top of the 40 that the still one takes at the same width,
    // and the player is as high as both together, 90.
    EXPECT_EQ (gifHeight, 40.0f + 50.0f);
    EXPECT_EQ (still->getHeightForWidthCached (120.0f), 40.0f);

    auto* player = gif->createComponent (120);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getWidth(), 120);
    EXPECT_EQ (player->getHeight(), 90);
    EXPECT_EQ (&dynamic_cast<MarkdownParser::ImageElement::GifPlayer&> (*player).getImageElement(), gif);
    // An element without a component returns null, so callers have to check before they place one.
    EXPECT_EQ (still->createComponent (120), nullptr);
}

TEST (MarkdownCodeComponent, IsAskedForPicturesWithoutAWaitOrAResize)
{
    MarkdownParser parser ("```javascript\nvar x = 1;\n```\n\n![a](picture.png)\n");
    parser.parse();
    const auto names = [] (const juce::Array<DocLink>& links)
    {
        juce::StringArray texts;

        for (const auto& link : links)
            texts.add (link.toString (DocLink::Format::UrlOnly));

        return texts.joinIntoString (" ");
    };

    // The message thread waits here, as it does for a crawler that it stops: the walk must not wait for it in turn.
    juce::Array<DocLink> found;
    // A walk that needed the message thread, for a lock or for an answer, would never finish, as
    // that thread is blocked in join.
    std::thread ([&] { found = parser.getImageLinks(); }).join();
    EXPECT_EQ (names (found), "/picture.png");

    auto* block = parser.getElement (0)->createComponent (300);
    // The walk is repeated with the block's component in existence, since it may now go through
    // that component, which must neither add links nor be resized.
    EXPECT_EQ (names (parser.getImageLinks()), "/picture.png");
    EXPECT_EQ (block->getWidth(), 300) << "the block keeps the width that it was laid out at";
}

TEST (MarkdownMessageRenderer, SetsAnAlertMessageAsMarkdown)
{
    AlertWindowLookAndFeel lookAndFeel;
    // The look and feel is declared first because the message refers to it and must be destroyed
    // before it. The renderer is handed over and belongs to the message from here on.
    MessageWithIcon message (MessageWithIcon::Kind::Warning, lookAndFeel, "Could not load **the file**",
                             std::make_unique<MarkdownMessageRenderer>());

    EXPECT_GT (message.getWidth(), 74);
    EXPECT_GE (message.getHeight(), 82);

    const auto image = test::paintToImage (message);
    test::savePicture (image, "markdown-message");
    // The left 74 pixels are cut off so that what is drawn there cannot pass for message text.
    EXPECT_GT (test::countPixels (image, image.getBounds().withTrimmedLeft (74), juce::Colours::white.withAlpha ((juce::uint8) 0xcc), 60),
               20);
}
} // namespace
} // namespace vexa
