#include "ui/code_editor/LanguageManager.h"
#include "ui/code_editor/TextDocument.h"
#include "ui/style/Fonts.h"

#include "support/Painting.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
struct Folded
{
    explicit Folded (const juce::String& text, bool hashComments = false)
    {
        code.replaceAllContent (text);
        language.hashStartsLineComment = hashComments;
        doc.getFoldManager().setRanges (language.createFoldRanges (code));
    }

    const FoldManager& folds() const { return doc.getFoldManager(); }

    juce::CodeDocument code;
    TextDocument doc { code };
    VexaScriptLanguageManager language;
};

TEST (FoldRanges, BracesAndCommentsMakeRanges)
{
    Folded braceOnItsOwnLine ("if (x)\n{\n  a;\n}\n");
    ASSERT_EQ (braceOnItsOwnLine.folds().getRoots().size(), 1);
    EXPECT_EQ (braceOnItsOwnLine.folds().getRoots()[0]->getLineRange(), juce::Range<int> (0, 4));

    Folded nestedComment ("function f() {\n  /* one\n  two\n  three */\n  x;\n}\n");
    ASSERT_EQ (nestedComment.folds().getRoots().size(), 1);
    ASSERT_EQ (nestedComment.folds().getRoots()[0]->getChildren().size(), 1);
    EXPECT_EQ (nestedComment.folds().getRoots()[0]->getChildren()[0]->getLineRange(), juce::Range<int> (1, 4));

    Folded oneLineComment ("f() {\n /* x */\n}\n");
    EXPECT_EQ (oneLineComment.folds().getAllRanges().size(), 1);

    Folded dot ("x = {\n /* c */ .a = 1\n};\n");
    EXPECT_TRUE (dot.folds().getRoots()[0]->getOpensWithDot());
    Folded noDot ("x = {\n a.b = 1\n};\n");
    EXPECT_FALSE (noDot.folds().getRoots()[0]->getOpensWithDot());

    Folded hash ("# {\nx\n}\n", true);
    EXPECT_EQ (hash.folds().getAllRanges().size(), 0);

    // The brace alone after a line comment opens its range on its own line, not on the comment's.
    for (const auto& [text, hashComments] : { std::pair ("a; // c\n{\n  x;\n}\n", false), std::pair ("a; # c\n{\n  x;\n}\n", true),
                                              std::pair ("a; /* c */ // d\r\n{\r\n  x;\r\n}\r\n", false) })
    {
        Folded afterComment (text, hashComments);
        ASSERT_EQ (afterComment.folds().getRoots().size(), 1) << text;
        EXPECT_EQ (afterComment.folds().getRoots()[0]->getLineRange(), juce::Range<int> (1, 4)) << text;
    }

    Folded unclosed ("f() {\n  g() {\n  }\n");
    EXPECT_EQ (unclosed.folds().getAllRanges().size(), 0);
}

TEST (FoldManager, LineStatesAndHiddenLines)
{
    juce::String text;

    for (int i = 0; i < 20; ++i)
        text << (i == 10 ? "f() {" : i == 14 ? "}" : i == 12 ? "  g() {" : i == 13 ? "  }" : "x") << "\n";

    Folded f (text);
    auto& folds = f.doc.getFoldManager();
    using S = FoldManager::LineState;

    EXPECT_EQ (folds.getLineState (10), S::rangeStart);
    EXPECT_EQ (folds.getLineState (11), S::insideRange);
    EXPECT_EQ (folds.getLineState (14), S::rangeEnd);
    EXPECT_EQ (folds.getLineState (9), S::none);
    EXPECT_EQ (folds.getLineRangeAt (11), juce::Range<int> (10, 15));
    EXPECT_EQ (folds.getLineRangeAt (3), juce::Range<int>());
    EXPECT_EQ (folds.getNearestFoldStart (13), 12);

    folds.toggleFold (10);
    EXPECT_EQ (folds.getLineState (10), S::foldedRangeStart);
    EXPECT_EQ (folds.getLineState (12), S::insideFoldedRange);

    for (int line = 11; line <= 14; ++line)
        EXPECT_TRUE (folds.isHidden (line));

    EXPECT_FALSE (folds.isHidden (10));
    EXPECT_FALSE (folds.isHidden (15));

    // Positions: hidden lines take no height, and there is one entry more than lines.
    EXPECT_FLOAT_EQ (f.doc.getLineY (11, TextDocument::LinePart::slotTop), f.doc.getLineY (15, TextDocument::LinePart::slotTop));

    folds.toggleFold (3); // starts no range
    EXPECT_TRUE (folds.isHidden (11));

    folds.unfoldAt (12);
    EXPECT_FALSE (folds.isHidden (12));
}

TEST (FoldManager, FoldIsKeptByStartAcrossRebuilds)
{
    Folded f ("a\nf() {\n x\n}\ng() {\n y\n}\n");
    auto& folds = f.doc.getFoldManager();
    folds.toggleFold (1);
    folds.toggleFold (4);

    // Text above the first range moves it; a rebuild keeps both folds, because their starts moved with the text.
    f.code.insertText (0, "zz\n");
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (folds.getLineState (2), FoldManager::LineState::foldedRangeStart);
    EXPECT_EQ (folds.getLineState (5), FoldManager::LineState::foldedRangeStart);

    // A range whose start moved to another character opens.
    folds.toggleFold (2);
    folds.toggleFold (2);
    f.code.insertText (juce::CodeDocument::Position (f.code, 2, 0).getPosition(), "\n");
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (folds.getLineState (3), FoldManager::LineState::foldedRangeStart);

    f.code.insertText (juce::CodeDocument::Position (f.code, 3, 3).getPosition(), ";\nk()");
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (folds.getLineState (4), FoldManager::LineState::rangeStart);
}

TEST (TextDocument, BookmarksAndGoToLine)
{
    juce::CodeDocument code;
    code.replaceAllContent ("    //! Setup\n//!\n//! \nx = 1; //! note\n//!//! twice\n## Setup  \n");
    TextDocument doc (code);

    auto marks = doc.getCustomBookmarks();
    ASSERT_EQ (marks.size(), 3);
    EXPECT_EQ (marks[0].text, "Setup");
    EXPECT_EQ (marks[1].text, "");
    EXPECT_EQ (marks[1].line, 2);
    EXPECT_EQ (marks[2].text, "//! twice");

    FoldableLineRange range (code, { 5, 7 });
    EXPECT_EQ (range.getBookmark().text, "Setup");
    EXPECT_EQ (range.getBookmark().line, 5);

    EXPECT_FALSE (doc.goToLine (-1, false));
}

TEST (GlyphArrangementArray, WidthsWrappingAndTokens)
{
    GlyphArrangementArray lines;
    lines.characterRectangle = { 0.0f, 0.0f, 8.0f, 15.0f };
    lines.insertLine (0, "\t\r\n");
    EXPECT_EQ (lines.getLineText (0), "\t");
    EXPECT_EQ (lines.getEntry (0)->rowLengths, juce::Array<int> (4));

    lines.insertLine (1, "");
    EXPECT_EQ (lines.getEntry (1)->rowLengths, juce::Array<int> (0));

    lines.maxLineWidth = 80; // ten columns
    lines.setLine (2, "0123456789");
    EXPECT_FALSE (lines.getEntry (2)->wrapped);
    lines.setLine (2, "0123456789a");
    EXPECT_TRUE (lines.getEntry (2)->wrapped);
    EXPECT_EQ (lines.getEntry (2)->rowLengths.size(), 2);

    lines.setLine (3, "abc def ghi jkl");
    EXPECT_EQ (lines.getEntry (3)->getPosition (8, GlyphArrangementArray::EndMode::lastCharacter), juce::Point<int> (1, 0));

    EXPECT_EQ (lines.getTokenType (0, 7, 5), 0);
    EXPECT_EQ (lines.getTokenType (40, 0, 5), 5);
}

TEST (GlyphArrangementArray, BoldTokensAreDrawnInTheBoldCodeFace)
{
    GlyphArrangementArray lines;
    lines.font = vexa::fonts::monospace (14.0f);
    lines.characterRectangle = { 0.0f, 0.0f, lines.font.getStringWidthFloat ("M"), 14.0f };

    // The same word as a keyword (bold) and as an identifier.
    for (int line : { 0, 1 })
    {
        lines.insertLine (line, "return value;");
        lines.applyTokens (line, Selection (line, 0, line, 6).withToken (line == 0 ? 2 : 1));
    }

    auto ink = [&lines] (int line, int tokenType)
    {
        lines.getEntry (line)->ensureGlyphs (lines.font);
        auto glyphs = lines.getGlyphs (line, 14.0f, tokenType, {}, false);
        EXPECT_EQ (glyphs.getNumGlyphs(), 6);
        EXPECT_FLOAT_EQ (glyphs.getGlyph (5).getLeft(), GlyphArrangementArray::textMargin + 5.0f * lines.characterRectangle.getWidth());

        juce::Image image (juce::Image::ARGB, 120, 20, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        glyphs.draw (g);
        return vexa::test::countPixels (image, image.getBounds(), juce::Colours::white, 60);
    };

    auto bold = ink (0, 2), plain = ink (1, 1);
    EXPECT_GT (bold, plain + plain / 5) << "bold " << bold << ", plain " << plain;

    // A visible range keeps the glyphs whose right edge lies in it, bold or not.
    auto cell = lines.characterRectangle.getWidth();
    juce::Range<float> visible (GlyphArrangementArray::textMargin + 2.0f * cell, GlyphArrangementArray::textMargin + 4.0f * cell);

    for (int line : { 0, 1 })
    {
        auto glyphs = lines.getGlyphs (line, 14.0f, line == 0 ? 2 : 1, visible, false);
        ASSERT_EQ (glyphs.getNumGlyphs(), 4) << line;
        EXPECT_EQ (glyphs.getGlyph (0).getCharacter(), 'r') << line;
        EXPECT_EQ (glyphs.getGlyph (3).getCharacter(), 'u') << line;
    }
}

TEST (TextDocument, GeometryRoundTrips)
{
    juce::CodeDocument code;
    code.replaceAllContent ("abc\n\tdef\nlast line");
    TextDocument doc (code);

    for (auto p : { juce::Point<int> (0, 2), juce::Point<int> (1, 2), juce::Point<int> (2, 5) })
    {
        auto r = doc.getCharacterBounds (p, TextDocument::EndMode::afterLastCharacter);
        EXPECT_EQ (doc.positionFromPoint (r.getCentre().translated (-r.getWidth() * 0.3f, 0)), p);
    }

    EXPECT_EQ (doc.positionFromPoint ({ -40.0f, 1.0f }), juce::Point<int> (0, 0));
    EXPECT_EQ (doc.positionFromPoint ({ 40.0f, -1.0f }), juce::Point<int> (0, 0)); // above the text: its start
    EXPECT_EQ (doc.positionFromPoint ({ 10.0f, 1.0e5f }), juce::Point<int> (2, 9));

    auto area = doc.getSelectionArea ({ juce::Point<int> (0, 1), juce::Point<int> (2, 0) }, {});
    EXPECT_FALSE (area.intersectsRectangle (doc.getCharacterBounds ({ 2, 0 }, TextDocument::EndMode::afterLastCharacter).reduced (1.0f)));
}
} // namespace
} // namespace vxed
