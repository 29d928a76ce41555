/*
 * Lays out short MarkdownText values and checks where glyphs, code boxes and link areas land, how
 * lines wrap and which colours reach the image. A test appends runs with a font, colour and flags,
 * builds a MarkdownLayout for a width and reads the geometry back. Expected positions come from
 * neighbouring glyphs, from the fonts' own metrics or from a measure of ten per character, so
 * little is tied to a particular typeface. The closing test follows a rebuild notification from a
 * documentation source to a content processor, including the time after the processor is gone.
 */
#include "support/Painting.h"
#include "ui/markdown/MarkdownContentProcessor.h"
#include "ui/markdown/MarkdownLayout.h"
#include "ui/style/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa
{
namespace
{
juce::Font getFont() { return fonts::regular (18.0f); }

/** Every character is 10 wide, so that positions can be counted. */
float tenEach (const juce::Font&, const juce::String& text) { return 10.0f * (float) text.length(); }

std::vector<juce::PositionedGlyph> glyphsOf (const juce::GlyphArrangement& arrangement)
{
    return { arrangement.begin(), arrangement.end() };
}

// Text is present but the width is 0, so nothing is placed: no glyph, and a height of exactly 0
// rather than that of an empty line.
TEST (MarkdownLayout, IsEmptyWithoutAWidth)
{
    const auto font = getFont();
    MarkdownText text;
    text.append ("abc", font, juce::Colours::white, MarkdownText::plain);

    const MarkdownLayout layout (text, 0.0f);
    EXPECT_EQ (layout.getNormalText().getNumGlyphs(), 0);
    EXPECT_EQ (layout.getHeight(), 0.0f);
}

/** Every run starts 2 further on than the last one ended, the first at 2, where a wrapped line starts too: each change
    of font or colour leaves a gap of 2, bold, italic and links as well as code. */
TEST (MarkdownLayout, StartsEveryRunTwoFurtherOnTheBaseline)
{
    const auto regular = getFont();
    const auto bold = fonts::bold (18.0f);
    const auto code = fonts::monospace (18.0f);

    struct Run
    {
        const char* text;
        juce::Font font;
        int flags;
    };

    const std::vector<std::vector<Run>> cases = {
        { { "abc", regular, MarkdownText::plain } },
        { { "ab", regular, MarkdownText::plain }, { "cd", bold, MarkdownText::bold } },
        { { "ab", regular, MarkdownText::plain },
          { "cd", bold, MarkdownText::bold },
          { "e", regular.italicised(), MarkdownText::italic },
          { ".", regular, MarkdownText::plain } },
        { { "see ", regular, MarkdownText::plain }, { "the guide", regular, MarkdownText::link }, { ".", regular, MarkdownText::plain } },
        { { "a ", regular, MarkdownText::plain }, { "f", code, MarkdownText::code }, { "g", regular, MarkdownText::plain } },
        { { "see ", regular, MarkdownText::plain },
          { "f", code, MarkdownText::code | MarkdownText::link },
          { ".", regular, MarkdownText::plain } },
    };

    for (const auto& runs : cases)
    {
        MarkdownText text;
        std::vector<size_t> starts;
        std::string description;
        auto ascent = 0.0f, descent = 0.0f;

        // The length before an append is the index of the run's first character: "ab" and "cd"
        // give starts 0 and 2. Ascent and descent are maximised separately, because runs on a
        // shared baseline may get their highest and lowest points from different fonts.
        for (const auto& run : runs)
        {
            starts.push_back ((size_t) text.length());
            text.append (run.text, run.font, juce::Colours::white, run.flags);
            description += std::string ("[") + run.text + "]";
            ascent = std::max (ascent, run.font.getAscent());
            descent = std::max (descent, run.font.getDescent());
        }

        ASSERT_EQ (text.runs.size(), runs.size()) << description;

        // With every glyph in the normal text, the runs of code and links can be read beside the others.
        const MarkdownLayout layout (text, 1000.0f, {}, true);
        const auto glyphs = glyphsOf (layout.getNormalText());
        // One glyph for each character, blanks included, is what lets an index from starts serve
        // as a glyph index.
        ASSERT_EQ ((int) glyphs.size(), text.length()) << description;

        auto end = 0.0f;

        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            // For "ab" and "cd", glyphs 0 and 2 stand 2 beyond the previous right edge, while 1
            // and 3 touch it.
            const auto gap = std::find (starts.begin(), starts.end(), i) != starts.end() ? 2.0f : 0.0f;
            EXPECT_FLOAT_EQ (glyphs[i].getLeft(), end + gap) << description << ", glyph " << i;
            EXPECT_EQ (glyphs[i].getBaselineY(), 0.0f) << description << ", glyph " << i;
            end = glyphs[i].getRight();
        }

        EXPECT_NEAR (layout.getHeight(), ascent + descent, 0.01f) << description;
    }
}

/** The box of code or of a link reaches 2 beyond its glyphs on each side, over the gaps that part it from its neighbours,
    and covers its font from the ascent down. */
TEST (MarkdownLayout, FillsTheGapsBesideARunWithItsBox)
{
    const auto font = getFont();
    const auto code = fonts::monospace (18.0f);
    MarkdownText text;
    text.append ("see ", font, juce::Colours::white, MarkdownText::plain);
    text.append ("the guide", font, juce::Colours::white, MarkdownText::link);
    text.append (" or ", font, juce::Colours::white, MarkdownText::plain);
    text.append ("f", code, juce::Colours::white, MarkdownText::code);
    text.append (".", font, juce::Colours::white, MarkdownText::plain);

    const MarkdownLayout layout (text, 1000.0f);
    // Without the fourth argument, code and links form groups of their own and the plain runs
    // remain: 4 glyphs of "see ", 4 of " or " and 1 full stop make 9.
    const auto glyphs = glyphsOf (layout.getNormalText());
    const auto& areas = layout.getLinkAreas();
    ASSERT_EQ (glyphs.size(), 9u) << "the link and the code are no normal text";
    ASSERT_EQ (areas.size(), 1u);

    const auto link = areas[0].area;
    // Ranges count characters of the whole text with the end excluded: "see " takes 4, and the 9
    // of "the guide" lead to 13.
    EXPECT_EQ (areas[0].range, juce::Range<int> (4, 13));
    // Glyph 3 is the blank before the link and glyph 4 the blank after it, adjacent in this list
    // though the link stands between them.
    EXPECT_FLOAT_EQ (link.getX(), glyphs[3].getRight());
    EXPECT_FLOAT_EQ (link.getRight(), glyphs[4].getLeft());
    EXPECT_FLOAT_EQ (link.getY(), -font.getAscent());
    EXPECT_FLOAT_EQ (link.getHeight(), font.getHeight());

    const auto codeBox = layout.getCodeBoxes().getBounds();
    EXPECT_FLOAT_EQ (codeBox.getX(), glyphs[7].getRight());
    EXPECT_FLOAT_EQ (codeBox.getRight(), glyphs[8].getLeft());
    EXPECT_FLOAT_EQ (codeBox.getY(), -code.getAscent());
    EXPECT_FLOAT_EQ (codeBox.getHeight(), code.getHeight());
}

TEST (MarkdownLayout, WrapsBeforeAWordThatDoesNotFit)
{
    const auto font = getFont();
    MarkdownText text;
    // By tenEach "aaa bbb" measures 70, and the 15 letters of the long word 150, twice the width,
    // so it would not fit on a line of its own either.
    text.append ("aaa bbb ccccccccccccccc\nd", font, juce::Colours::white, MarkdownText::plain);

    const MarkdownLayout layout (text, 75.0f, tenEach);
    const auto glyphs = glyphsOf (layout.getNormalText());

    // Baselines lie 1.5 font heights apart, so the quotient is close to a whole number and
    // rounding removes the float error. The index counts glyphs, not characters.
    const auto lineOf = [&] (int index) { return juce::roundToInt (glyphs[(size_t) index].getBaselineY() / (font.getHeight() * 1.5f)); };

    // "aaa bbb" fits, the long word goes below whole, and the newline starts a line but leaves no glyph.
    ASSERT_EQ (glyphs.size(), 24u);
    EXPECT_EQ (lineOf (6), 0);
    EXPECT_EQ (lineOf (8), 1);
    EXPECT_FLOAT_EQ (glyphs[8].getLeft(), 2.0f);
    EXPECT_GT (glyphs[22].getRight(), 75.0f);
    EXPECT_EQ (lineOf (22), 1);
    // Glyph 23 is the d: 8 glyphs up to the second blank and 15 letters come before it.
    EXPECT_EQ (lineOf (23), 2);
    EXPECT_FLOAT_EQ (glyphs[23].getLeft(), 2.0f);
}

TEST (MarkdownLayout, GivesALinkOneAreaAcrossItsLines)
{
    const auto font = getFont();
    MarkdownText text;
    text.append ("see ", font, juce::Colours::white, MarkdownText::plain);
    text.append ("a long link", font, juce::Colours::white, MarkdownText::link);
    text.append (" `x`", font, juce::Colours::white, MarkdownText::code);

    const MarkdownLayout layout (text, 80.0f, tenEach);
    ASSERT_EQ (layout.getLinkAreas().size(), 1u);

    const auto& link = layout.getLinkAreas().front();
    EXPECT_EQ (link.range, juce::Range<int> (4, 15));
    // Two lines already span 2.5 font heights, 1.5 from one baseline to the next and 1 for the box
    // itself, so more than 2 means that the one area encloses several lines.
    EXPECT_GT (link.area.getHeight(), font.getHeight() * 2.0f);
    EXPECT_FALSE (layout.getCodeBoxes().isEmpty());

    std::vector<HyperLink> links (1);
    // The range ties a HyperLink to its area, so it has to equal the one the layout holds. The
    // offset of 10 lowers the area handed out and leaves the layout's own where it was.
    links[0].urlRange = { 4, 15 };
    layout.updateLinkAreas (links, 10.0f);
    EXPECT_EQ (links[0].area, link.area.translated (0.0f, 10.0f));
}

TEST (MarkdownLayout, DrawsEachGroupInItsStyleColoursWhereItWasMoved)
{
    // Strokes this thick have pixels that the glyph covers entirely and that keep the exact
    // colour, while its edges blend with the ground.
    const auto font = fonts::bold (40.0f);
    MarkdownText text;
    text.append ("WWW", font, juce::Colours::white, MarkdownText::plain);
    text.append ("MMM", font, juce::Colours::white, MarkdownText::code);
    text.append ("HHH", font, juce::Colours::white, MarkdownText::link);

    MarkdownLayout layout (text, 1000.0f);
    // The runs were appended in white, yet the image is searched for these colours: in drawing,
    // the style decides. Five distinct values tell glyphs and boxes apart.
    layout.styleData.textColour = juce::Colour (0xffff0000);
    layout.styleData.codeColour = juce::Colour (0xff00ff00);
    layout.styleData.linkColour = juce::Colour (0xff0000ff);
    layout.styleData.codeBgColour = juce::Colour (0xff404040);
    layout.styleData.linkBgColour = juce::Colour (0xff808000);

    const auto codeBefore = layout.getCodeBoxes().getBounds();
    const auto linkBefore = layout.getLinkAreas().front().area;
    const auto textBefore = layout.getNormalText().getBoundingBox (0, -1, true);
    layout.addXOffset (10.0f);
    // Letters rise from a baseline at 0 into negative y, so without the 60 they would lie above
    // the image.
    layout.addYOffset (60.0f);

    const auto movedBy = [] (juce::Rectangle<float> now, juce::Rectangle<float> before)
    {
        const auto expected = before.translated (10.0f, 60.0f);
        return std::abs (now.getX() - expected.getX()) < 0.01f && std::abs (now.getY() - expected.getY()) < 0.01f
               && std::abs (now.getRight() - expected.getRight()) < 0.01f && std::abs (now.getBottom() - expected.getBottom()) < 0.01f;
    };

    EXPECT_TRUE (movedBy (layout.getCodeBoxes().getBounds(), codeBefore));
    EXPECT_TRUE (movedBy (layout.getLinkAreas().front().area, linkBefore));
    EXPECT_TRUE (movedBy (layout.getNormalText().getBoundingBox (0, -1, true), textBefore));

    juce::Image image (juce::Image::ARGB, 600, 100, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        layout.draw (g);
    }

    const auto codeArea = layout.getCodeBoxes().getBounds().toNearestInt();
    const auto linkArea = layout.getLinkAreas().front().area.toNearestInt();
    const auto textArea = layout.getNormalText().getBoundingBox (0, -1, true).toNearestInt();

    EXPECT_GT (test::countPixels (image, codeArea, layout.styleData.codeBgColour), 0);
    EXPECT_GT (test::countPixels (image, codeArea, layout.styleData.codeColour), 0);
    EXPECT_EQ (test::countPixels (image, codeArea, layout.styleData.textColour), 0);
    EXPECT_GT (test::countPixels (image, linkArea, layout.styleData.linkBgColour), 0);
    EXPECT_GT (test::countPixels (image, linkArea, layout.styleData.linkColour), 0);
    EXPECT_GT (test::countPixels (image, textArea, layout.styleData.textColour), 0);
    EXPECT_EQ (test::countPixels (image, textArea, layout.styleData.codeBgColour), 0) << "plain text has no box";
}

TEST (MarkdownContentProcessor, FollowsItsDocumentation)
{
    struct Documentation final : MarkdownDatabaseSource
    {
        juce::File getPagesRootFolder() const override { return {}; }
        DocLink getLink (const juce::String& text) const override { return DocLink::createWithoutRoot (text); }
        void rebuild() { notifyDatabaseRebuilt(); }
    } documentation;

    struct Processor final : MarkdownContentProcessor
    {
        using MarkdownContentProcessor::MarkdownContentProcessor;
        void databaseWasRebuild() override { ++rebuilds; }
        int rebuilds = 0;
    };

    {
        Processor processor (documentation);
        processor.linkResolvers.push_back (std::make_unique<MarkdownParser::FileLinkResolver> (juce::File ("/pages")));

        MarkdownParser parser ({});
        processor.addResolversTo (parser);
        // A parser has a DefaultLinkResolver from the start, so finding the processor's resolver
        // at the front shows its rank as well as its arrival.
        EXPECT_EQ (parser.getLinkResolvers().front()->getTypeId().toString(), "FileLinkResolver");

        documentation.rebuild();
        EXPECT_EQ (processor.rebuilds, 1);

        processor.clearResolvers();
        EXPECT_TRUE (processor.linkResolvers.empty());
    }

    // The processor is already destroyed here. The call must return without reaching it, which no
    // expectation states but a registration left behind would break.
    documentation.rebuild();
}
} // namespace
} // namespace vexa
