/*
 * Feeds short Markdown texts to MarkdownParser and checks what comes out: elements with their runs
 * and links, error messages, spacing, the order of link resolvers and the link found at a point.
 * Many tests go through Parsed, which parses while it is constructed and hands out elements by
 * index and expected kind; others drive the parser directly. Heights matter beyond size: an
 * element is asked for its height before its link areas or the positions of later lines are read.
 * A few tests also draw, to count pixels or to save a picture.
 */
#include "support/Painting.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownLayout.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/markdown/MarkdownMediaElements.h"
#include "ui/markdown/MarkdownTable.h"
#include "ui/markdown/MarkdownTextElements.h"
#include "ui/style/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace vexa
{
namespace
{
// Owns the parser, so a reference from get lasts as long as this object. On a temporary that is
// the end of the full expression, enough for a getText() in an expectation.
struct Parsed
{
    explicit Parsed (const juce::String& text) : parser (text) { parser.parse(); }

    // Throws when the cast gives null, be it for another kind or for no element, so a test stops
    // there instead of going on with a wrong reference.
    template <typename Kind>
    Kind& get (int index)
    {
        auto* element = dynamic_cast<Kind*> (parser.getElement (index));

        if (element == nullptr)
            throw std::runtime_error ("element " + std::to_string (index) + " is of another kind");

        return *element;
    }

    juce::String error() const { return parser.getParseResult().getErrorMessage(); }

    MarkdownParser parser;
};

TEST (MarkdownParser, ReadsFrontMatterIntoATitle)
{
    // One line of body gives two elements: the keywords of the header become a headline of level 1
    // placed before it.
    Parsed page ("---\nkeywords: Intro\nicon: /images/icon_x\n---\nHello");

    ASSERT_TRUE (page.parser.getParseResult().wasOk()) << page.error();
    ASSERT_EQ (page.parser.getNumElements(), 2);
    EXPECT_EQ (page.get<MarkdownParser::Headline> (0).content.getText(), "Intro");
    EXPECT_EQ (page.get<MarkdownParser::Headline> (0).getLevel(), 1);
    EXPECT_EQ (page.get<MarkdownParser::TextBlock> (1).content.getText(), "Hello");
    EXPECT_EQ (page.parser.getFrontMatter().entries.size(), 2);

    juce::Array<DocLink> images;
    page.get<MarkdownParser::Headline> (0).addImageLinks (images);
    ASSERT_EQ (images.size(), 1);
    EXPECT_EQ (images[0].toString (DocLink::Format::UrlOnly), "/images/icon_x");
    EXPECT_EQ (images[0].getExtraString(), "256px") << "an icon is collected at its largest size";
}

TEST (MarkdownParser, FailsWithAMessage)
{
    struct Case
    {
        const char* text;
        const char* error;
    };

    // Messages are compared whole, down to the blanks: the last one quotes its cell with the
    // blanks around it, which is why two stand before -x-. The table cases get further one by one:
    // a header alone, then a divider line without a row, then a row below a divider whose text is
    // refused.
    for (const auto& c :
         { Case { "---\nHello\n---\n", "Error at YAML Header parsing: no value" },
           Case { "---\n- x\n---\n", "Error at YAML Header parsing: no item for list" },
           Case { "$[x]y", "Line 1 - Error at '': Expected: (, Actual: y" }, Case { "```javascript\nvar a;\n", "end tag ``` missing" },
           Case { "| a |\n", "Table lines needed" }, Case { "| a |\n| - |\n", "No table rows defined" },
           Case { "| a |\n| -x- |\n| 1 |\n", "Table lines illegal text:  -x- " } })
    {
        Parsed page (c.text);
        EXPECT_EQ (page.error(), c.error) << c.text;
    }

    Parsed partial ("Before\n\n```javascript\nvar a;\n");
    // An error keeps what was finished before it: the paragraph stays, the unclosed block adds
    // nothing.
    EXPECT_EQ (partial.parser.getNumElements(), 1);
}

TEST (MarkdownParser, JoinsLinesAndBreaksAtTwoBlanks)
{
    // Two blanks become a newline, while a newline in the source adds nothing of its own: "a \nb"
    // is joined by its blank, and "a\nb" closes up to "ab".
    EXPECT_EQ (Parsed ("a  b").get<MarkdownParser::TextBlock> (0).content.getText(), "a\nb");
    EXPECT_EQ (Parsed ("a \nb").get<MarkdownParser::TextBlock> (0).content.getText(), "a b");
    EXPECT_EQ (Parsed ("a\nb").get<MarkdownParser::TextBlock> (0).content.getText(), "ab");
    EXPECT_EQ (Parsed ("a | b").get<MarkdownParser::TextBlock> (0).content.getText(), "a  b");
}

TEST (MarkdownParser, FormatsRunsByTheirMarkers)
{
    Parsed page ("**a** *b* `c` d");
    const auto& runs = page.get<MarkdownParser::TextBlock> (0).content.runs;
    // Matches the exact text, blanks included, hence " d" further down. It throws when nothing
    // matches, as there is no run to refer to.
    const auto find = [&] (const char* text) -> const MarkdownText::Run&
    {
        for (const auto& run : runs)
            if (run.text == text)
                return run;

        throw std::runtime_error (text);
    };

    EXPECT_TRUE (find ("a").flags & MarkdownText::bold);
    EXPECT_TRUE (find ("a").font.isBold());
    EXPECT_TRUE (find ("b").flags & MarkdownText::italic);
    EXPECT_TRUE (find ("c").flags & MarkdownText::code);
    EXPECT_TRUE (fonts::isMonospace (find ("c").font));
    EXPECT_EQ (find ("c").colour, juce::Colours::white);
    EXPECT_EQ (find (" d").colour, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    EXPECT_EQ (find (" d").flags, MarkdownText::plain);
}

/** The text keeps its own spaces around bold and italic words, links and code, and every run starts 2 further on than
    the one before it ended. */
TEST (MarkdownParser, KeepsTheSpacesOfTheTextAndAGapOfTwoBetweenRuns)
{
    Parsed page ("a space from the menu at the **top right**, or *here*: see [the guide](guide) and `run()`.");
    const auto& content = page.get<MarkdownParser::TextBlock> (0).content;
    EXPECT_EQ (content.getText(), "a space from the menu at the top right, or here: see the guide and run().");

    std::vector<int> starts;

    for (int start = 0; const auto& run : content.runs)
        starts.push_back (std::exchange (start, start + run.text.length()));

    const MarkdownLayout layout (content, 1000.0f, {}, true);
    const std::vector<juce::PositionedGlyph> glyphs (layout.getNormalText().begin(), layout.getNormalText().end());
    ASSERT_EQ ((int) glyphs.size(), content.getText().length());
    ASSERT_GE (starts.size(), 9u) << "bold, italic, the link and the code are runs of their own";

    for (int i = 0; i < (int) glyphs.size(); ++i)
    {
        // Counting rather than finding: if an empty run shared its start with the next one, the
        // expected gap would be 4, 2 for each.
        const auto gap = 2.0f * (float) std::count (starts.begin(), starts.end(), i);
        const auto end = i == 0 ? 0.0f : glyphs[(size_t) i - 1].getRight();
        EXPECT_NEAR (glyphs[(size_t) i].getLeft(), end + gap, 0.01f) << "before character " << i;
    }

    struct Paragraph final : juce::Component
    {
        explicit Paragraph (const MarkdownText& text) : layout (text, 1000.0f) { setSize (1400, 80); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (layout.styleData.bgColour);
            // The shift comes before the doubling, so the first baseline starts at (16, 52) in
            // pixels, low enough to leave room for the letters that rise above it.
            g.addTransform (juce::AffineTransform::translation (8.0f, 26.0f).scaled (2.0f));
            layout.draw (g);
        }

        MarkdownLayout layout;
    } paragraph (content);

    test::savePicture (paragraph.createComponentSnapshot (paragraph.getLocalBounds()), "markdown-run-spacing");
}

TEST (MarkdownParser, KeepsTheWeightOfTheTextAroundACodeSpan)
{
    // Gives the font of the first run with the given text, by value, because page and the runs in
    // it end with the call.
    const auto runFont = [] (const juce::String& text, const juce::String& runText) -> juce::Font
    {
        Parsed page (text);
        const auto& runs = dynamic_cast<const MarkdownParser::Element&> (*page.parser.getElement (0));
        const MarkdownText* content = nullptr;

        // Headline and TextBlock each have a content of their own, so the kind is found out first.
        // The pointer cast gives null for another kind, whereas the reference cast below throws,
        // so a third kind ends the test.
        if (auto* headline = dynamic_cast<const MarkdownParser::Headline*> (&runs))
            content = &headline->content;
        else
            content = &dynamic_cast<const MarkdownParser::TextBlock&> (runs).content;

        for (const auto& run : content->runs)
            if (run.text == runText)
                return run.font;

        throw std::runtime_error ("no run \"" + runText.toStdString() + "\" in " + text.toStdString());
    };

    // A headline is bold without markers; after a link, "**" is still open but the text is regular.
    EXPECT_TRUE (runFont ("## a `c` d", " d").isBold());
    EXPECT_FALSE (runFont ("**a [l](x) `c` d**", " d").isBold());
    EXPECT_TRUE (runFont ("**a `c` d**", " d").isBold());
    EXPECT_TRUE (runFont ("*a `c` d*", " d").isItalic());
    EXPECT_TRUE (runFont ("x ***a `c` d***", " d").isItalic());
    EXPECT_TRUE (runFont ("x ***a `c` d***", " d").isBold());

    // The span itself is set in the code face, in its bold cut where the text around it is bold.
    const struct
    {
        const char* text;
        bool bold;
    } spans[] = { { "**a `c` d**", true }, { "## a `c` d", true }, { "a `c` d", false }, { "*a `c` d*", false },
                  { "x ***a `c` d***", true } };

    for (const auto& span : spans)
    {
        const auto font = runFont (span.text, "c");
        EXPECT_TRUE (fonts::isMonospace (makePlainFont (font))) << span.text;
        EXPECT_EQ (font.isBold(), span.bold) << span.text;
        // isBold alone would not show which cut of the typeface is used, so its style name is
        // compared with that of the matching monospace font.
        EXPECT_EQ (font.getTypefaceStyle(), (span.bold ? fonts::monospaceBold() : fonts::monospace()).getTypefaceStyle()) << span.text;
    }

    Parsed page ("**bold `code` text** and plain `code` text");
    const MarkdownLayout layout (page.get<MarkdownParser::TextBlock> (0).content, 1000.0f);
    juce::Image picture (juce::Image::ARGB, 760, 60, true);
    juce::Graphics g (picture);
    g.fillAll (layout.styleData.bgColour);
    g.addTransform (juce::AffineTransform::translation (8.0f, 20.0f).scaled (2.0f));
    layout.draw (g);
    test::savePicture (picture, "markdown-code-in-bold-text");
}

TEST (MarkdownParser, LetsALinkInAHeadlineBeHit)
{
    Parsed page ("text\n\n## See [the list](list)\n");
    auto& headline = page.get<MarkdownParser::Headline> (1);
    const juce::Rectangle<float> area (0.0f, 0.0f, 500.0f, 1000.0f);
    const auto top = page.parser.getElement (0)->getTopMargin() + page.parser.getElement (0)->getHeightForWidthCached (500.0f);
    // The returned value is not needed; laying the headline out for this width is what gives its
    // link the area read below.
    headline.getHeightForWidthCached (500.0f);

    ASSERT_EQ (headline.hyperLinks.size(), 1u);
    const auto linkArea = headline.hyperLinks[0].area;
    ASSERT_FALSE (linkArea.isEmpty());

    const auto hit = page.parser.getHyperLink (linkArea.getCentre().translated (0.0f, top).toInt(), area);
    ASSERT_TRUE (hit.valid);
    EXPECT_EQ (hit.displayString, "the list");
}

TEST (MarkdownParser, SpacesHeadlinesByLevelAndPlace)
{
    Parsed page ("# One two three\n\n---\n\n# Second\n\n#### Fourth\n");
    const auto& first = page.get<MarkdownParser::Headline> (0);
    auto& ruler = page.get<MarkdownParser::HorizontalRuler> (1);

    // Level 1 at the head of the page: 15 * 18 / 17 + 15 is about 30.88. A headline further down
    // adds 20, about 50.88, and level 4 starts from 15, giving 35.
    EXPECT_FLOAT_EQ (first.getTopMargin(), 15.0f * 18.0f / 17.0f + 15.0f);
    EXPECT_FLOAT_EQ (page.get<MarkdownParser::Headline> (2).getTopMargin(), first.getTopMargin() + 20.0f);
    EXPECT_FLOAT_EQ (page.get<MarkdownParser::Headline> (3).getTopMargin(), 15.0f + 20.0f);
    EXPECT_EQ (first.getAnchorURL(), "#one-two-three");
    EXPECT_FLOAT_EQ (ruler.getHeightForWidthCached (123.0f), 22.0f);
    EXPECT_FLOAT_EQ (ruler.getTopMargin(), 10.0f);

    // A style's margin table overrides the computed margins of its level.
    auto style = MarkdownStyleData();
    // Slot 3 takes effect for "# Second", a headline of level 1: its 4 replaces the computed
    // 30.88, and the 20 for not coming first is still added, hence 24.
    style.marginTable[3] = { 13, 4.0f, 6.0f };
    page.parser.setStyleData (style);
    EXPECT_FLOAT_EQ (page.get<MarkdownParser::Headline> (2).getTopMargin(), 24.0f);
}

TEST (MarkdownParser, StartsEveryParseWithPlainText)
{
    MarkdownParser parser ("**open bold");
    parser.parse();
    // Parses a second time while bold is still open from the first. Were that state carried over,
    // the leading ** would close bold instead of opening it, and the run would come out plain.
    parser.setStyleData (MarkdownStyleData());

    const auto& runs = dynamic_cast<MarkdownParser::TextBlock&> (*parser.getElement (0)).content.runs;
    ASSERT_FALSE (runs.empty());
    EXPECT_TRUE (runs.front().flags & MarkdownText::bold);
}

TEST (MarkdownParser, RecordsLinks)
{
    // Three forms in one line: a button, code as link text, and a link whose round bracket is not
    // closed, which stays as the text [x] and gives no HyperLink.
    Parsed page ("see [Button: Go](page) and [`f`](code) and [x](y");
    const auto& block = page.get<MarkdownParser::TextBlock> (0);

    EXPECT_EQ (block.content.getText(), "see Go and f and [x]");
    ASSERT_EQ (block.hyperLinks.size(), 2u);
    EXPECT_EQ (block.hyperLinks[0].displayString, "Go");
    EXPECT_EQ (block.hyperLinks[0].url.toString (DocLink::Format::UrlOnly), "/page");
    EXPECT_EQ (block.hyperLinks[0].urlRange, juce::Range<int> (4, 6));
    EXPECT_EQ (block.hyperLinks[1].displayString, "f");

    for (const auto& run : block.content.runs)
        if (run.text == "f")
        {
            // The mask leaves other flags out of account. Both of these have to be set, where a
            // bare & would be satisfied by one.
            EXPECT_EQ (run.flags & (MarkdownText::code | MarkdownText::link), MarkdownText::code | MarkdownText::link);
        }

    // A block that starts with no link is written in the paragraph's own font and colour, as the text after it.
    Parsed plain ("[x] z");
    const auto& runs = plain.get<MarkdownParser::TextBlock> (0).content.runs;
    EXPECT_EQ (plain.get<MarkdownParser::TextBlock> (0).content.getText(), "[x] z");
    ASSERT_FALSE (runs.empty());
    EXPECT_EQ (runs.front().colour, plain.parser.getStyleData().textColour.withAlpha ((juce::uint8) 0xcc));
    EXPECT_EQ (runs.front().font, runs.back().font);
    EXPECT_EQ (runs.front().colour, runs.back().colour);
}

TEST (MarkdownParser, ReadsListsAndKeepsANumberThatIsNoItem)
{
    // The line c has no dash and follows an item directly; it ends the list and becomes a
    // paragraph instead of continuing b.
    Parsed lists ("- a\n- b\nc\n\n1. one\n2. two\n\ntext");
    EXPECT_EQ (lists.get<MarkdownParser::BulletPointList> (0).getNumRows(), 2);
    EXPECT_EQ (lists.get<MarkdownParser::TextBlock> (1).content.getText(), "c");
    EXPECT_EQ (lists.get<MarkdownParser::EnumerationList> (2).getTextToCopy(), "1. one\n2. two\n");
    EXPECT_EQ (lists.get<MarkdownParser::TextBlock> (3).content.getText(), "text");

    // After an item, a line that begins with digits might be the next one. Without a full stop
    // behind them it is not, and the digits read so far have to appear in the paragraph.
    Parsed year ("1. first\n2024 was a good year\n");
    ASSERT_EQ (year.parser.getNumElements(), 2) << year.error();
    EXPECT_EQ (year.get<MarkdownParser::EnumerationList> (0).getNumRows(), 1);
    EXPECT_EQ (year.get<MarkdownParser::TextBlock> (1).content.getText(), "2024 was a good year");
}

TEST (MarkdownParser, TellsImagesFromExclamationMarks)
{
    Parsed image ("![x](y.png)");
    EXPECT_EQ (image.get<MarkdownParser::ImageElement> (0).getImageURL().getType(), DocLink::Type::Image);

    Parsed afterLink ("[a](b)\n\n![x](y.png)\n\n---\n```\ncode\n```\n");

    // Element 0 is the paragraph with the link, followed by image, ruler and code block. The image
    // is expected to hold one link and the two after it none, so links must not be carried on from
    // element to element.
    for (int i = 1; i < afterLink.parser.getNumElements(); ++i)
        EXPECT_EQ (afterLink.parser.getElement (i)->hyperLinks.size(), i == 1 ? 1u : 0u) << i;

    Parsed inline_ ("Hey![x](y.png)");
    // Inside running text the mark stays a character and the brackets are read as a link, of which
    // the text x remains.
    EXPECT_EQ (inline_.get<MarkdownParser::TextBlock> (0).content.getText(), "Hey!x");
}

TEST (MarkdownParser, ReadsCodeBlocksWithTheirLanguage)
{
    Parsed page ("```javascript\nvar a;\n```\nafter");
    const auto& block = page.get<MarkdownParser::CodeBlock> (0);
    EXPECT_EQ (block.getSyntaxType(), MarkdownParser::SyntaxType::javascript);
    EXPECT_EQ (block.code, "var a;");
    EXPECT_EQ (page.get<MarkdownParser::TextBlock> (1).content.getText(), "after");
}

TEST (MarkdownParser, ReadsTablesWithEveryCell)
{
    Parsed page ("| a | b |\n| --- | :200 |\n| 1 | 2 |\n|x|y|\n");
    ASSERT_TRUE (page.parser.getParseResult().wasOk()) << page.error();

    const auto& table = page.get<MarkdownParser::MarkdownTable> (0);
    const auto& header = table.getHeaderRow().cells;
    ASSERT_EQ (header.size(), 2u);
    // The blank after the opening bar is skipped and the one before the closing bar stays; the
    // cells of |x|y| have none to keep.
    EXPECT_EQ (header[0].content.getText(), "a ");
    EXPECT_EQ (header[1].content.getText(), "b ");
    EXPECT_TRUE (header[0].content.runs.front().flags & MarkdownText::bold);
    // The length comes from the divider line: three dashes give 3, while :200 gives 200 with
    // 100000 added.
    EXPECT_EQ (header[0].length, 3);
    EXPECT_EQ (header[1].length, 100200);

    ASSERT_EQ (table.getRows().size(), 2u);
    ASSERT_EQ (table.getRows()[1].cells.size(), 2u);
    EXPECT_EQ (table.getRows()[1].cells[0].content.getText(), "x");
    EXPECT_EQ (table.getRows()[1].cells[1].content.getText(), "y");
}

TEST (MarkdownParser, PrefersPriorityAndDropsASecondOfAKind)
{
    MarkdownParser parser ({});
    const juce::File a ("/a"), b ("/b");

    parser.setLinkResolver (std::make_unique<MarkdownParser::FolderTocCreator> (a));
    parser.setLinkResolver (std::make_unique<MarkdownParser::FileLinkResolver> (a));
    // Another folder but the same type id, and it is the id that makes this a second of its kind.
    parser.setLinkResolver (std::make_unique<MarkdownParser::FileLinkResolver> (b));

    const auto& resolvers = parser.getLinkResolvers();
    ASSERT_EQ (resolvers.size(), 3u);
    EXPECT_EQ (resolvers[0]->getTypeId().toString(), "FolderTocCreator");
    EXPECT_EQ (resolvers[1]->getTypeId().toString(), "FileLinkResolver");
    EXPECT_EQ (resolvers[2]->getTypeId().toString(), "DefaultLinkResolver");

    for (const auto& resolver : resolvers)
        EXPECT_TRUE (resolver->getAdditionalText().isEmpty()) << resolver->getTypeId().toString();
}

TEST (MarkdownParser, PutsANewEntryBehindEveryEntryOfEqualPriority)
{
    struct Resolver final : MarkdownParser::LinkResolver
    {
        Resolver (const char* name, int resolverPriority) : id (name), priority (resolverPriority) {}

        juce::String getMarkdownFor (const DocLink&) override { return {}; }
        std::unique_ptr<LinkResolver> createCopyFor (MarkdownParser&) const override { return {}; }
        juce::Identifier getTypeId() const override { return id; }
        int getResolverPriority() const override { return priority; }

        const juce::Identifier id;
        const int priority;
    };

    MarkdownParser parser ({});

    // The explicit std::pair lets the compiler deduce the type of the list, so the other entries
    // can be bare braces.
    for (const auto& [name, priority] : { std::pair ("A", 2), { "B", 2 }, { "C", 2 }, { "Low", 1 }, { "D", 2 }, { "High", 3 }, { "E", 2 } })
        parser.setLinkResolver (std::make_unique<Resolver> (name, priority));

    juce::StringArray order;

    for (const auto& resolver : parser.getLinkResolvers())
        order.add (resolver->getTypeId().toString());

    // D arrives after Low and still goes before it, behind C; E then goes behind D. The default
    // resolver stays last, behind even priority 1.
    EXPECT_EQ (order.joinIntoString (" "), "High A B C D E Low DefaultLinkResolver");
}

TEST (MarkdownParser, MakesEachQuotedLineACommentInsetByItsFontSize)
{
    MarkdownParser parser ("> one two three four five six seven eight nine ten\n> second\n");
    auto style = parser.getStyleData();
    style.fontSize = 17.0f;
    // No call of parse() is needed here: setting the style also produces the elements.
    parser.setStyleData (style);
    ASSERT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();
    ASSERT_EQ (parser.getNumElements(), 2);

    auto* comment = dynamic_cast<MarkdownParser::Comment*> (parser.getElement (0));
    ASSERT_NE (comment, nullptr);
    EXPECT_EQ (comment->content.getText(), "one two three four five six seven eight nine ten");
    EXPECT_EQ (dynamic_cast<MarkdownParser::Comment&> (*parser.getElement (1)).content.getText(), "second");

    // A unit of 12 at size 17: the text is laid out 3 units narrower than the element, two units down and one in,
    // and the element is 3 units taller than that layout, which reaches up to its origin.
    EXPECT_FLOAT_EQ (comment->getTopMargin(), 12.0f);
    // 64 is the 100 asked for below less three units of 12. The parser's own width function is
    // passed so that both layouts break at the same words.
    MarkdownLayout expected (comment->content, 64.0f, parser.getStringWidthFunction());
    expected.addYOffset (24.0f);
    expected.addXOffset (12.0f);
    // Guards the last expectation: if 64 and 76 gave the same height, it could not tell an inset
    // of three units from one of two. Fresh layouts are measured because expected has been moved.
    ASSERT_NE (MarkdownLayout (comment->content, 64.0f, parser.getStringWidthFunction()).getHeight(),
               MarkdownLayout (comment->content, 76.0f, parser.getStringWidthFunction()).getHeight())
        << "the text wraps differently one unit wider";
    EXPECT_FLOAT_EQ (comment->getHeightForWidth (100.0f), expected.getHeight() + 36.0f);
}

TEST (MarkdownParser, DrawsAHeadlineInItsColourAndUnderlinesAllButTheFourthLevel)
{
    for (const auto& [text, underlined] : { std::pair ("## Part `one`", true), { "#### Part `one`", false } })
    {
        MarkdownParser parser (text);
        auto style = parser.getStyleData();
        style.headlineColour = juce::Colour (0xffff8000);
        style.textColour = juce::Colour (0xff0000ff);
        parser.setStyleData (style);

        auto& headline = dynamic_cast<MarkdownParser::Headline&> (*parser.getElement (0));
        const auto height = headline.getHeightForWidth (300.0f);
        // The cast cuts off a fraction of the height; the 10 spare rows keep the lower edge inside
        // the image.
        juce::Image image (juce::Image::RGB, 300, (int) height + 10, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff000080));
            headline.draw (g, { 0.0f, 0.0f, 300.0f, height });
        }

        EXPECT_GT (test::countPixels (image, image.getBounds(), style.headlineColour), 20) << text << ": text and code alike";
        EXPECT_EQ (test::countPixels (image, image.getBounds(), style.textColour), 0) << text;

        // The line is 0x33808080 over the navy ground, apart from the code's box of 0x1affffff.
        const auto lines = test::countPixels (image, image.getBounds(), juce::Colour (0xff1a1a80), 2);
        // 0x33 is a fifth of 0xff: 0.2 * 0x80 over 0 gives 0x1a in red and green, and blue stays
        // 0x80 as both layers have it. An underline has to fill at least 200 pixels of an image
        // 300 wide.
        EXPECT_EQ (lines >= 200, underlined) << text << ": " << lines;
        // Closes the range in between: at level 4, 100 such pixels would pass the line above but
        // fail here.
        EXPECT_TRUE (underlined || lines < 20) << text << ": " << lines;
    }
}

TEST (MarkdownParser, HitsTheSmallestOfTheLinksUnderAPoint)
{
    // An element whose link areas are set by hand, so that the hit test is checked without text
    // being laid out. Its height of 100 and margin of 10 are fixed.
    struct Links final : MarkdownParser::Element
    {
        explicit Links (MarkdownParser& p) : Element (p, 0) {}

        void draw (juce::Graphics&, juce::Rectangle<float>) override {}
        float getHeightForWidth (float) override { return 100.0f; }
        float getTopMargin() const override { return 10.0f; }
        juce::String getTextToCopy() const override { return {}; }

        void add (const char* name, juce::Rectangle<float> area)
        {
            HyperLink link;
            link.valid = true;
            link.displayString = name;
            link.area = area;
            hyperLinks.push_back (link);
        }
    };

    struct Page final : MarkdownParser
    {
        // The parsed paragraph is thrown out and replaced, so the areas added here are the only
        // ones to hit. Deriving from the parser gives access to elements.
        Page() : MarkdownParser ("[a](b)")
        {
            parse();
            elements.clear();
            auto links = std::make_unique<Links> (*this);
            links->add ("big", { 0.0f, 0.0f, 200.0f, 80.0f });
            links->add ("small", { 20.0f, 20.0f, 30.0f, 20.0f });
            links->add ("same", { 20.0f, 20.0f, 30.0f, 20.0f });
            elements.push_back (std::move (links));
        }
    } page;

    // The area begins at x 5, which is taken off the point: 35 becomes 30, inside both small (20
    // to 50) and big (0 to 200).
    const juce::Rectangle<float> area (5.0f, 0.0f, 300.0f, 200.0f);
    // small covers 600 against the 16000 of big. same has an identical rectangle, so an equal size
    // must not displace the link found earlier.
    EXPECT_EQ (page.getHyperLink ({ 35, 30 }, area).displayString, "small") << "the first of two of one size";
    EXPECT_EQ (page.getHyperLink ({ 100, 60 }, area).displayString, "big");
    EXPECT_FALSE (page.getHyperLink ({ 100, 150 }, area).valid);
    EXPECT_FALSE (page.getHyperLink ({ 2, 30 }, area).valid) << "left of the area";
}

TEST (MarkdownParser, MapsLinesToPositions)
{
    // Lines count from 0 and blank ones take part: first is on 0, second on 2, third on 4.
    Parsed page ("first\n\nsecond\n\nthird");
    EXPECT_EQ (page.parser.getYForLine (0), 0.0f);

    for (int i = 0; i < page.parser.getNumElements(); ++i)
        page.parser.getElement (i)->getHeightForWidthCached (300.0f);

    EXPECT_GT (page.parser.getYForLine (2), 0.0f);
    // The way back: 1 below its start lies inside the second paragraph, away from the border it
    // shares with the first.
    EXPECT_EQ (page.parser.getLineForY (page.parser.getYForLine (2) + 1.0f), 2);
}
} // namespace
} // namespace vexa
