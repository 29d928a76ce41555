/*
 * Checks code folding and text layout in a code editor: fold ranges found in a text, the manager
 * that folds lines and carries folds across rebuilds, the glyph arrangement that wraps lines into
 * rows of cells, and the document that maps positions to pixels and back. The folding tests share
 * a fixture that finds the ranges once, so after an edit a test has to create and set them again.
 * The layout tests mostly set the font and cell themselves, which lets expected positions be
 * counted in cells.
 */
#include "ui/code_editor/LanguageManager.h"
#include "ui/code_editor/TextDocument.h"
#include "ui/style/Fonts.h"

#include "support/Painting.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
/** Cells of the code font, ten of them to a row once wrapping is on: the glyphs are laid out in the font, and their
    cells read back from them. */
void useCodeFont (GlyphArrangementArray& lines, bool wraps)
{
    lines.font = vexa::fonts::monospace (15.0f);
    lines.characterRectangle = { 0.0f, 0.0f, lines.font.getStringWidthFloat ("M"), lines.font.getHeight() };
    // The extra half cell keeps rounding to whole pixels from costing the tenth character, while
    // an eleventh still doesn't fit. -1 turns wrapping off. Lines laid out earlier keep their
    // layout until they are set again or invalidated.
    lines.maxLineWidth = wraps ? juce::roundToInt (10.5f * lines.characterRectangle.getWidth()) : -1;
}

struct Folded
{
    explicit Folded (const juce::String& text, bool hashComments = false)
    {
        code.replaceAllContent (text);
        // Has to be set before the ranges are created, as it decides whether a brace after #
        // counts.
        language.hashStartsLineComment = hashComments;
        doc.getFoldManager().setRanges (language.createFoldRanges (code));
    }

    const FoldManager& folds() const { return doc.getFoldManager(); }

    // Declared ahead of the document, which is constructed from it and must be destroyed first.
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
    // Only the braces count; a comment that ends on its own line has nothing to fold.
    EXPECT_EQ (oneLineComment.folds().getAllRanges().size(), 1);

    Folded dot ("x = {\n /* c */ .a = 1\n};\n");
    // The comment before .a is skipped when looking for the dot. In the next text a dot comes
    // later, after a name, and doesn't count.
    EXPECT_TRUE (dot.folds().getRoots()[0]->getOpensWithDot());
    Folded noDot ("x = {\n a.b = 1\n};\n");
    EXPECT_FALSE (noDot.folds().getRoots()[0]->getOpensWithDot());

    Folded hash ("# {\nx\n}\n", true);
    // The opening brace is inside the comment, and the closing brace left over makes no range.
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
    // The outer brace is never closed, and then even the complete g() inside it gives no range.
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

    // The line with the closing brace is hidden too; only the first line of the range stays
    // visible.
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
    // The first toggle opened the range and this one folds it again, so it goes into the next
    // edits folded.
    folds.toggleFold (2);
    f.code.insertText (juce::CodeDocument::Position (f.code, 2, 0).getPosition(), "\n");
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (folds.getLineState (3), FoldManager::LineState::foldedRangeStart);

    f.code.insertText (juce::CodeDocument::Position (f.code, 3, 3).getPosition(), ";\nk()");
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (folds.getLineState (4), FoldManager::LineState::rangeStart);
}

TEST (FoldManager, ARebuildIsAnnouncedAndALineThatStartsNoRangeTogglesNothing)
{
    Folded f ("a\nf() {\n x\n}\n");
    auto& folds = f.doc.getFoldManager();

    struct Counter : FoldableLineRange::Listener
    {
        void foldingChanged (FoldableLineRange::WeakPtr) override { ++changes; }
        void rangesRebuilt (FoldableLineRange::WeakPtr) override { ++rebuilds; }
        int changes = 0, rebuilds = 0;
    } counter;

    folds.addListener (&counter);
    folds.setRanges (f.language.createFoldRanges (f.code));
    EXPECT_EQ (counter.rebuilds, 1);

    // Cleared so that only the toggles below are counted, whatever the rebuild announced.
    counter.changes = 0;
    folds.toggleFold (0);
    folds.toggleFold (2);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FALSE (folds.hasHiddenLines());

    folds.toggleFold (1);
    EXPECT_EQ (counter.changes, 1);
    // The counter is destroyed before the fixture, so it must be off the list by then.
    folds.removeListener (&counter);
}

TEST (TextDocument, ASelectionEndingInAFoldCoversNothingOfTheLineAfterIt)
{
    Folded f ("a\nf() {\n x\n}\nlast line");
    f.doc.getFoldManager().toggleFold (1);
    ASSERT_TRUE (f.doc.getFoldManager().isHidden (2));

    auto area = f.doc.getSelectionArea ({ juce::Point<int> (0, 1), juce::Point<int> (2, 1) }, {});
    ASSERT_FALSE (area.isEmpty());
    auto lastLine = f.doc.getRangeRectangles (4, { 0, 9 }, TextDocument::EndMode::afterLastCharacter).getBounds();
    // Shrunk by a pixel so that rectangles which merely touch don't count as overlapping.
    EXPECT_FALSE (area.intersectsRectangle (lastLine.reduced (1.0f)));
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
    // A range takes its bookmark from its first line, with the ## and the blanks around the text
    // removed.
    EXPECT_EQ (range.getBookmark().text, "Setup");
    EXPECT_EQ (range.getBookmark().line, 5);

    EXPECT_FALSE (doc.goToLine (-1, false));
}

TEST (GlyphArrangementArray, WidthsWrappingAndTokens)
{
    GlyphArrangementArray lines;
    useCodeFont (lines, false);
    lines.insertLine (0, "\t\r\n");
    EXPECT_EQ (lines.getLineText (0), "\t");
    // The line ending is dropped, and the tab counts as four cells, not as one character.
    EXPECT_EQ (lines.getEntry (0)->rowLengths, juce::Array<int> (4));

    lines.insertLine (1, "");
    // An empty line still has one row, of length 0.
    EXPECT_EQ (lines.getEntry (1)->rowLengths, juce::Array<int> (0));

    useCodeFont (lines, true);
    lines.setLine (2, "0123456789");
    EXPECT_FALSE (lines.getEntry (2)->wrapped);
    lines.setLine (2, "0123456789a");
    EXPECT_TRUE (lines.getEntry (2)->wrapped);
    EXPECT_EQ (lines.getEntry (2)->rowLengths.size(), 2);

    lines.setLine (3, "abc def ghi jkl");
    // "abc def " takes eight cells and "ghi" would end at eleven, so character 8 starts the second
    // row. Points here hold the row in x and the column in y.
    EXPECT_EQ (lines.getEntry (3)->getPosition (8, GlyphArrangementArray::EndMode::lastCharacter), juce::Point<int> (1, 0));

    // The last argument is the fallback for a line that doesn't exist. A column past the end of an
    // existing line gives 0 instead.
    EXPECT_EQ (lines.getTokenType (0, 7, 5), 0);
    EXPECT_EQ (lines.getTokenType (40, 0, 5), 5);
}

TEST (GlyphArrangementArray, AWrappedLineBreaksAsTheFontLaysItOutAndKeepsItsTrailingBlanksOnTheirRow)
{
    GlyphArrangementArray lines;
    useCodeFont (lines, true);
    const auto cell = lines.characterRectangle;

    // The blank after ten letters hangs past the row's end, rather than starting the next row.
    lines.insertLine (0, "abcdefghij klm");
    auto& entry = *lines.getEntry (0);
    ASSERT_TRUE (entry.wrapped);
    // The first row counts its hanging blank, 10 + 1 = 11, so the rows add up to the line's 14
    // characters.
    EXPECT_EQ (entry.rowLengths, juce::Array<int> ({ 11, 3 }));
    EXPECT_EQ (entry.positions[10], juce::Point<int> (0, 10));
    EXPECT_EQ (entry.positions[11], juce::Point<int> (1, 0));

    // The arrangement with a trailing blank is the line with one laid out after it, on its last row.
    ASSERT_EQ (entry.glyphs.getNumGlyphs(), 14);
    ASSERT_EQ (entry.glyphsWithTrailingSpace.getNumGlyphs(), 15);
    const auto& blank = entry.glyphsWithTrailingSpace.getGlyph (14);
    EXPECT_TRUE (blank.isWhitespace());
    // The last row holds "klm" in cells 0 to 2, so the added blank is in cell 3.
    EXPECT_NEAR (blank.getLeft(), 3.0f * cell.getWidth(), 0.01f);
    EXPECT_EQ (blank.getBaselineY(), entry.glyphs.getGlyph (13).getBaselineY());
    EXPECT_GT (blank.getBaselineY(), entry.glyphs.getGlyph (0).getBaselineY());

    // A tab takes the cells to its next stop, as on an unwrapped line.
    lines.insertLine (1, "ab\tcd efgh ijkl");
    // The tab at cell 2 reaches cell 4, so character 3 is in cell 4. "cd " then ends at cell 7,
    // and "efgh" would need eleven cells, so character 6 starts a new row.
    EXPECT_EQ (lines.getEntry (1)->positions[3], juce::Point<int> (0, 4));
    EXPECT_EQ (lines.getEntry (1)->positions[6], juce::Point<int> (1, 0));
    EXPECT_NEAR (lines.getEntry (1)->glyphs.getGlyph (3).getLeft(), 4.0f * cell.getWidth(), 0.01f);
}

TEST (GlyphArrangementArray, InvalidatingLaysOutTheLinesOfTheRangeBothEndsIncluded)
{
    GlyphArrangementArray lines;
    lines.characterRectangle = { 0.0f, 0.0f, 8.0f, 15.0f };

    for (int i = 0; i < 6; ++i)
        lines.insertLine (i, "line");

    // The rectangle of each line is one cell wide here, so its width tells which cell size the
    // line was last laid out with.
    auto widths = [&lines] {
        juce::String w;

        for (int i = 0; i < lines.size(); ++i)
            w << lines.getEntry (i)->rectangle.getWidth() << " ";

        return w.trimEnd();
    };

    ASSERT_EQ (widths(), "8 8 8 8 8 8");
    lines.characterRectangle = { 0.0f, 0.0f, 9.0f, 15.0f };
    lines.invalidate ({ 2, 4 });
    EXPECT_EQ (widths(), "8 8 9 9 9 8");

    // An empty range stands for all lines.
    lines.invalidate ({});
    EXPECT_EQ (widths(), "9 9 9 9 9 9");
}

TEST (GlyphArrangementArray, RowSegmentsSpanTheSelectedCellsOfEachRow)
{
    GlyphArrangementArray lines;
    useCodeFont (lines, true);
    lines.insertLine (0, "abc def ghi jkl");
    lines.insertLine (1, "\tab");
    lines.insertLine (2, "");
    ASSERT_TRUE (lines.getEntry (0)->wrapped);

    // In cells and rows.
    auto text = [cell = lines.characterRectangle] (const juce::Array<juce::Line<float>>& segments) {
        // Dividing by the cell's size keeps the expected strings independent of the font's
        // measurements.
        juce::String s;

        for (auto& l : segments)
            s << l.getStartX() / cell.getWidth() << "," << l.getStartY() / cell.getHeight() << "-" << l.getEndX() / cell.getWidth()
              << "," << l.getEndY() / cell.getHeight() << " ";

        return s.trimEnd();
    };

    // Columns 2 to 9 take the first row from column 2 ("c def ") and the second up to "gh".
    EXPECT_EQ (text (lines.getEntry (0)->getRowSegments ({ 2, 10 }, false)), "2,0-8,0 0,1-2,1");
    EXPECT_EQ (text (lines.getEntry (1)->getRowSegments ({ 1, 2 }, false)), "4,0-5,0"); // after the tab's four cells
    // With the flag set an empty line gets a segment half a cell wide, so that there is something
    // to see; without it the segment has no width.
    EXPECT_EQ (text (lines.getEntry (2)->getRowSegments ({ 0, 0 }, true)), "0,0-0.5,0");
    EXPECT_EQ (text (lines.getEntry (2)->getRowSegments ({ 0, 0 }, false)), "0,0-0,0");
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
        // Makes sure that the entry has its glyphs before they are filtered by token type.
        lines.getEntry (line)->ensureGlyphs (lines.font);
        auto glyphs = lines.getGlyphs (line, 14.0f, tokenType, {}, false);
        EXPECT_EQ (glyphs.getNumGlyphs(), 6);
        // The sixth letter must start exactly five cells after the margin, so the bold face keeps
        // to the same grid as the plain one.
        EXPECT_FLOAT_EQ (glyphs.getGlyph (5).getLeft(), GlyphArrangementArray::textMargin + 5.0f * lines.characterRectangle.getWidth());

        juce::Image image (juce::Image::ARGB, 120, 20, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        glyphs.draw (g);
        return vexa::test::countPixels (image, image.getBounds(), juce::Colours::white, 60);
    };

    auto bold = ink (0, 2), plain = ink (1, 1);
    // Bold has to cover over a fifth more pixels: against 100 plain ones it would need more than
    // 120.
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
        // The point lies 0.5 - 0.3 = 0.2 of the width from the left edge, well inside the
        // character, and must map back to it.
        EXPECT_EQ (doc.positionFromPoint (r.getCentre().translated (-r.getWidth() * 0.3f, 0)), p);
    }

    // Points outside the text are clamped: left of a line gives column 0, and far below gives the
    // end of the last line, whose nine characters make column 9.
    EXPECT_EQ (doc.positionFromPoint ({ -40.0f, 1.0f }), juce::Point<int> (0, 0));
    EXPECT_EQ (doc.positionFromPoint ({ 40.0f, -1.0f }), juce::Point<int> (0, 0)); // above the text: its start
    EXPECT_EQ (doc.positionFromPoint ({ 10.0f, 1.0e5f }), juce::Point<int> (2, 9));

    auto area = doc.getSelectionArea ({ juce::Point<int> (0, 1), juce::Point<int> (2, 0) }, {});
    // A selection that ends at column 0 of a line covers nothing of that line.
    EXPECT_FALSE (area.intersectsRectangle (doc.getCharacterBounds ({ 2, 0 }, TextDocument::EndMode::afterLastCharacter).reduced (1.0f)));
}
TEST (TextDocument, LinesInAnAreaStartWithTheLineHoldingItsTopEdge)
{
    juce::CodeDocument code;
    code.replaceAllContent ("0\n1\n2\n3\n4\n5\n6\n7\n8");
    TextDocument doc (code);
    auto top5 = doc.getLineY (5, TextDocument::LinePart::slotTop);
    // Measured as the distance between two line tops, so it includes any spacing between lines.
    auto rowHeight = doc.getLineY (6, TextDocument::LinePart::slotTop) - top5;
    ASSERT_GT (rowHeight, 4.0f);

    EXPECT_EQ (doc.getLinesInArea ({ 0.0f, top5 + 1.0f, 100.0f, rowHeight / 2.0f }), juce::Range<int> (5, 7));
    // A top edge exactly on the boundary counts as part of the line above, so the range starts at
    // 4.
    EXPECT_EQ (doc.getLinesInArea ({ 0.0f, top5, 100.0f, rowHeight / 2.0f }), juce::Range<int> (4, 6));
}

TEST (TextDocument, RangeRectanglesGiveEmptyRangesACellOnlyOnUnwrappedLines)
{
    juce::CodeDocument code;
    code.replaceAllContent ("abc\nab\tcd efgh ijkl mnop");
    TextDocument doc (code);
    auto cw = doc.getCharacterCell().getWidth();
    doc.setWrapWidth ((int) (cw * 10.0f));
    ASSERT_EQ (doc.getNumRowsForLine (0), 1);
    ASSERT_GT (doc.getNumRowsForLine (1), 1);

    auto empty = doc.getRangeRectangles (0, { 1, 1 }, TextDocument::EndMode::afterLastCharacter);
    ASSERT_EQ (empty.getNumRectangles(), 1);
    EXPECT_FLOAT_EQ (empty.getRectangle (0).getWidth(), cw);
    // Column 0 starts at x = 6, and column 1 is one cell further on.
    EXPECT_FLOAT_EQ (empty.getRectangle (0).getX(), 6.0f + cw);

    // The same empty range on the wrapped line gives no rectangle, so callers can't count on one
    // for every empty range.
    EXPECT_TRUE (doc.getRangeRectangles (1, { 1, 1 }, TextDocument::EndMode::afterLastCharacter).isEmpty());

    // The tab sits at visual column 2 and reaches column 4.
    auto tab = doc.getRangeRectangles (1, { 2, 3 }, TextDocument::EndMode::afterLastCharacter);
    ASSERT_EQ (tab.getNumRectangles(), 1);
    EXPECT_FLOAT_EQ (tab.getRectangle (0).getWidth(), 2.0f * cw);
}

TEST (TextDocument, WhitespaceMarkersSkipTheSpaceAtTheStartOfASelection)
{
    juce::CodeDocument code;
    code.replaceAllContent ("a   b");
    TextDocument doc (code);
    // Selects columns 1 to 3, the three spaces between the letters.
    doc.setSelections ({ Selection (juce::Point<int> (0, 1), juce::Point<int> (0, 4)) }, false);

    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        // The graphics context ends with this block, before the pixels are read below.
        juce::Graphics g (image);
        doc.drawWhitespaceMarkers (0, g);
    }

    // The space at column 1, where the selection starts, stays unmarked; those at 2 and 3 are
    // marked.
    for (auto [column, marked] : { std::pair (1, false), std::pair (2, true), std::pair (3, true) })
    {
        auto cell = doc.getRangeRectangles (0, { column, column + 1 }, TextDocument::EndMode::afterLastCharacter)
                        .getBounds()
                        .getSmallestIntegerContainer();
        int inked = 0;

        for (int y = cell.getY(); y < cell.getBottom(); ++y)
            for (int x = cell.getX(); x < cell.getRight(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (inked > 0, marked) << "column " << column;
    }
}
} // namespace
} // namespace vxed
