/*
 * Lays out text lines on a grid of character cells and hands out their glyphs for painting. A new
 * or changed line gets a fresh entry, and layoutLine() works out its rows: a line too wide for the
 * limit is wrapped at once, glyphs included, while the glyphs of other lines wait for
 * ensureGlyphs(). getGlyphs() then copies, filters and moves them. The layout reads the array's
 * font, characterRectangle and maxLineWidth, which are plain fields, so a change of these must be
 * followed by invalidate(), or entries already laid out keep the old values.
 */
#include "ui/code_editor/GlyphArrangementArray.h"

#include "ui/style/Fonts.h"

namespace vxed
{
namespace
{
juce::String withoutLineEnds (const juce::String& text) { return text.removeCharacters ("\r\n"); }

// A tab takes at least one cell: column 3 goes to 4, and column 4 to 8.
int nextTabStop (int column) { return (column / 4 + 1) * 4; }

/** Lays out a run of characters and puts each glyph on its own cell, so that tabs take their visual width. */
void addRun (juce::GlyphArrangement& into, const juce::Font& font, const juce::String& text, int from, int to,
             const juce::Array<int>& columns, float cellWidth, float x, float baseline,
             const juce::Array<juce::Point<int>>* rows, float rowHeight)
{
    if (to <= from)
        return;

    juce::GlyphArrangement run;
    run.addLineOfText (font, text.substring (from, to), 0.0f, 0.0f);

    for (int i = 0; i < run.getNumGlyphs() && from + i < to; ++i)
    {
        auto& g = run.getGlyph (i);
        auto index = from + i;
        // In a wrapped line's positions x is the row and y the column, the reverse of screen
        // coordinates.
        auto column = rows != nullptr ? (*rows)[index].y : columns[index];
        auto row = rows != nullptr ? (*rows)[index].x : 0;
        // Subtracting the glyph's own left edge discards the font's advance: with cells 8 wide, x
        // 6 and column 4, the left edge lands on 38.
        g.moveBy (x + (float) column * cellWidth - g.getLeft(), baseline + (float) row * rowHeight);
    }

    into.addGlyphArrangement (run);
}

juce::Array<int> visualColumns (const juce::String& text)
{
    juce::Array<int> columns;
    int column = 0;

    for (auto c : text)
    {
        columns.add (column);
        column = c == '\t' ? nextTabStop (column) : column + 1;
    }

    return columns;
}

/** Fills the glyphs, positions and row lengths of a line that is wider than a row. */
void layOutWrapped (GlyphArrangementArray::Entry& e, const juce::Font& font, float maxLineWidth, juce::Rectangle<float> cell)
{
    // JUCE wraps the text, after the last blank that fits or inside a word longer than a row, and a row keeps its
    // trailing blanks; the cells are read back from the glyphs. A tab is laid out as the blanks to its next stop, which
    // the font would give the width of one cell, so that a wrapped line keeps the indentation that it has unwrapped.
    juce::String laidOut;
    // For each character, the index of its first glyph in laidOut, where a tab has become one or
    // more blanks: a, tab, b is laid out as five characters with first glyphs 0, 1 and 4. Copying
    // just these makes glyph indices match character indices again.
    juce::Array<int> firstGlyphs;
    laidOut.preallocateBytes ((size_t) e.text.getNumBytesAsUTF8() + 8);

    for (int column = 0; auto c : e.text)
    {
        firstGlyphs.add (column);
        const auto next = c == '\t' ? nextTabStop (column) : column + 1;
        laidOut << (c == '\t' ? juce::String::repeatedString (" ", next - column) : juce::String::charToString (c));
        column = next;
    }

    juce::GlyphArrangement all, allWithSpace;
    all.addJustifiedText (font, laidOut, 0.0f, 0.0f, maxLineWidth, juce::Justification::centredLeft, 0.0f);
    allWithSpace.addJustifiedText (font, laidOut + " ", 0.0f, 0.0f, maxLineWidth, juce::Justification::centredLeft, 0.0f);

    // One glyph a character, and the appended blank.
    for (const auto index : firstGlyphs)
    {
        if (index < all.getNumGlyphs())
            e.glyphs.addGlyph (all.getGlyph (index));

        if (index < allWithSpace.getNumGlyphs())
            e.glyphsWithTrailingSpace.addGlyph (allWithSpace.getGlyph (index));
    }

    if (allWithSpace.getNumGlyphs() > 0)
        e.glyphsWithTrailingSpace.addGlyph (allWithSpace.getGlyph (allWithSpace.getNumGlyphs() - 1));

    e.positions.ensureStorageAllocated (e.text.length());
    // Without this, ensureGlyphs() would replace the wrapped glyphs with a single row.
    e.glyphsValid = true;

    const auto origin = allWithSpace.getNumGlyphs() > 0 ? allWithSpace.getBoundingBox (0, 1, true).getTopLeft() : juce::Point<float>();
    const auto cellWidth = juce::jmax (1.0f, cell.getWidth());
    const auto cellHeight = juce::jmax (1.0f, cell.getHeight());

    for (int j = 0; j < e.glyphs.getNumGlyphs(); ++j)
    {
        const auto box = e.glyphs.getBoundingBox (j, 1, true);
        // With cells of 8 by 16, a glyph 24 to the right of the origin and 32 below it gets row 2,
        // column 3.
        e.positions.add ({ juce::roundToInt ((box.getY() - origin.y) / cellHeight), juce::roundToInt ((box.getX() - origin.x) / cellWidth) });
    }

    for (const auto position : e.positions)
    {
        if (position.x < 0)
            continue;

        // Rows are met from top to bottom, so one not seen yet is appended. A tab counts here with
        // its first cell alone, which getPosition() makes up for at the end of the line.
        if (position.x < e.rowLengths.size())
            e.rowLengths.set (position.x, juce::jmax (e.rowLengths[position.x], position.y + 1));
        else
            e.rowLengths.add (position.y + 1);
    }

    if (e.rowLengths.isEmpty())
        e.rowLengths.add (0);
}
} // namespace

int GlyphArrangementArray::getVisualWidth (const juce::String& text, int numCharacters)
{
    int column = 0, index = 0;

    for (auto c : text)
    {
        if (numCharacters >= 0 && index++ >= numCharacters)
            break;

        column = c == '\t' ? nextTabStop (column) : column + 1;
    }

    return column;
}

GlyphArrangementArray::Entry::Entry (const juce::String& lineText) : text (withoutLineEnds (lineText)) {}

void GlyphArrangementArray::Entry::ensureGlyphs (const juce::Font& f)
{
    if (glyphsValid)
        return;

    glyphs.clear();
    addRun (glyphs, f, text, 0, text.length(), visualColumns (text), rectangle.getWidth(), 0.0f, 0.0f, nullptr, 0.0f);
    glyphsWithTrailingSpace = glyphs;
    glyphsValid = true;
}

juce::Point<int> GlyphArrangementArray::Entry::getPosition (int column, EndMode mode) const
{
    // The mode has no effect on an unwrapped line: a column past the end gives the full visual
    // width.
    if (! wrapped)
        return { 0, getVisualWidth (text, column) };

    if (juce::isPositiveAndBelow (column, positions.size()))
        return positions[column];

    auto rows = rowLengths.size();

    if (rows == 0)
        return {};

    // With row lengths 10 and 4, a column past the end gives (1, 3) in this mode and (1, 4) in the
    // other.
    if (mode == EndMode::lastCharacter)
        return { rows - 1, juce::jmax (rowLengths.getLast() - 1, 0) };

    auto end = rowLengths.getLast();

    // If the character before the column is a tab, the row length has counted one cell of it: a
    // length of 3 becomes 4, while 4 is already a stop.
    if (juce::isPositiveAndBelow (column - 1, text.length()) && text[column - 1] == '\t' && end % 4 != 0)
        end = nextTabStop (end);

    return { rows - 1, end };
}

juce::Array<juce::Line<float>> GlyphArrangementArray::Entry::getRowSegments (juce::Range<int> columns,
                                                                            bool markEmptyLine) const
{
    juce::Array<juce::Line<float>> segments;

    if (text.isEmpty() && markEmptyLine)
    {
        segments.add ({ 0.0f, 0.0f, (rectangle.getX() + rectangle.getWidth()) / 2.0f, 0.0f });
        return segments;
    }

    if (! wrapped)
    {
        auto cw = rectangle.getWidth();
        // With cells 8 wide, columns 1 to 2 of a, tab, b give a segment from 8 to 32, the whole
        // width of the tab.
        segments.add ({ (float) getVisualWidth (text, columns.getStart()) * cw, 0.0f,
                        (float) getVisualWidth (text, columns.getEnd()) * cw, 0.0f });
        return segments;
    }

    struct Row
    {
        float left = std::numeric_limits<float>::max(), right = 0.0f, y = 0.0f;
        bool used = false;
    };

    std::vector<Row> rows ((size_t) rowLengths.size());

    for (int c = columns.getStart(); c < columns.getEnd(); ++c)
    {
        // Columns past the text fall on its last cell, so a range that runs over the end adds
        // nothing beyond it.
        auto p = getPosition (c, EndMode::lastCharacter);
        auto x = (float) p.y * rectangle.getWidth() + rectangle.getX();

        if (juce::isPositiveAndBelow (p.x, (int) rows.size()))
        {
            auto& row = rows[(size_t) p.x];
            row.y = (float) p.x * rectangle.getHeight() + rectangle.getY();
            row.used = true;
            row.left = juce::jmin (row.left, x);
            row.right = juce::jmax (row.right, x + rectangle.getWidth());
        }
    }

    for (auto& row : rows)
        if (row.used)
            segments.add ({ row.left, row.y, row.right, row.y });

    return segments;
}

bool GlyphArrangementArray::Entry::isBookmarkLine() const
{
    auto rest = text.trimStart();
    // The four bytes rule out a bare marker with nothing after it.
    return rest.getNumBytesAsUTF8() >= 4 && rest.startsWith ("//!");
}

//======================================================================================================================

const juce::String& GlyphArrangementArray::getLineText (int line) const
{
    // The method returns a reference, so a line outside the array needs a string that outlives the
    // call. A reference to a real line's text holds only as long as its entry lives, and setLine()
    // replaces the entry.
    static const juce::String empty;

    if (auto* e = entries[line].get())
        return e->text;

    return empty;
}

void GlyphArrangementArray::insertLine (int index, const juce::String& lineText)
{
    index = juce::jlimit (0, size(), index);
    entries.insert (index, new Entry (lineText));
    layoutLine (index);
}

void GlyphArrangementArray::setLine (int index, const juce::String& lineText)
{
    if (index < 0)
        return;

    if (index < size())
        entries.set (index, new Entry (lineText));
    else
        entries.add (new Entry (lineText)), index = size() - 1;

    layoutLine (index);
}

// The end is exclusive here, unlike in invalidate(), and the part outside the array is ignored.
void GlyphArrangementArray::removeLines (juce::Range<int> lines)
{
    auto r = lines.getIntersectionWith ({ 0, size() });
    entries.removeRange (r.getStart(), r.getLength());
}

void GlyphArrangementArray::invalidate (juce::Range<int> lines)
{
    if (lines.isEmpty())
        lines = { 0, size() };

    for (int i = juce::jmax (0, lines.getStart()); i <= juce::jmin (lines.getEnd(), size() - 1); ++i)
        entries[i]->layoutDirty = true;

    for (int i = 0; i < size(); ++i)
        if (entries.getUnchecked (i)->layoutDirty)
            layoutLine (i);
}

void GlyphArrangementArray::layoutLine (int line)
{
    auto* e = entries[line].get();

    if (e == nullptr || ! e->layoutDirty)
        return;

    auto numCharacters = e->text.length();
    // Types already set are kept and new places are filled with 0, so a new layout for another
    // font or width does not lose the highlighting.
    e->tokens.resize (numCharacters);
    e->glyphs.clear();
    e->glyphsWithTrailingSpace.clear();
    e->rowLengths.clearQuick();
    e->positions.clearQuick();
    e->rectangle = characterRectangle;

    auto width = getVisualWidth (e->text);
    auto cw = juce::jmax (1.0f, characterRectangle.getWidth());
    // With a limit of 400 and cells 8 wide this is 50 columns: a line of 50 stays on one row, one
    // of 51 wraps.
    auto maxColumns = maxLineWidth == -1 ? 0 : juce::jmax (1, juce::roundToInt ((float) maxLineWidth / cw));

    if (maxLineWidth == -1 || width <= maxColumns)
    {
        e->wrapped = false;
        e->rowLengths.add (width);
        e->glyphsValid = false;
    }
    else
    {
        e->wrapped = true;
        layOutWrapped (*e, font, (float) maxLineWidth, characterRectangle);
    }

    // With keepLayouts off the entry stays dirty, and the next call lays it out anew.
    e->layoutDirty = ! keepLayouts;
    e->height = (float) e->rowLengths.size() * font.getHeight();
}

// The default answers for a line outside the array; a column outside the tokens gives 0 instead.
int GlyphArrangementArray::getTokenType (int line, int column, int defaultType) const
{
    if (line >= size() || line < 0)
        return defaultType;

    auto& tokens = entries.getUnchecked (line)->tokens;
    return juce::isPositiveAndBelow (column, tokens.size()) ? tokens[column] : 0;
}

void GlyphArrangementArray::applyTokens (int line, const Selection& zone)
{
    auto* e = entries[line].get();

    if (e == nullptr)
        return;

    auto n = e->tokens.size();
    layoutLine (line);

    if (! zone.coversLine (line))
        return;

    auto columns = zone.getColumnRangeOnLine (line, n);

    for (int c = columns.getStart(); c < columns.getEnd() && c < e->tokens.size(); ++c)
        e->tokens.set (c, zone.token);
}

void GlyphArrangementArray::clearTokens (int line)
{
    if (auto* e = entries[line].get())
    {
        // Layout comes first, since it sizes the tokens to the text.
        layoutLine (line);
        e->tokens.fill (0);
    }
}

bool GlyphArrangementArray::lineContainsToken (int line, int type) const
{
    if (auto* e = entries[line].get())
        return e->tokens.contains (type);

    return false;
}

juce::GlyphArrangement GlyphArrangementArray::getGlyphs (int line, float baselineY, int tokenType,
                                                         juce::Range<float> visibleX, bool withTrailingSpace)
{
    juce::GlyphArrangement result;
    auto* e = entries[line].get();

    if (e == nullptr)
    {
        if (withTrailingSpace)
            result.addLineOfText (font, " ", textMargin, baselineY);

        return result;
    }

    // The order matters: layoutLine() clears the glyphs of a dirty line, and ensureGlyphs() then
    // fills them.
    layoutLine (line);
    e->ensureGlyphs (font);

    // Glyphs outside the visible range are dropped, so that a long line costs little to paint.
    auto addIfVisible = [&result, visibleX] (const juce::PositionedGlyph& g)
    {
        // An empty range means no clipping. Otherwise a glyph's width of slack is left on both
        // sides: for 100 to 200 and glyphs 8 wide, those with a right edge from 92 to just under
        // 208 stay.
        if (! visibleX.isEmpty())
        {
            auto w = g.getRight() - g.getLeft();
            auto lo = visibleX.getStart() - w;

            if (g.getRight() < lo || g.getRight() >= juce::jmax (visibleX.getEnd() + w, lo))
                return;
        }

        result.addGlyph (g);
    };

    // Single glyphs cannot be made bold, so the bold tokens are laid out again as runs in the bold face.
    if (isBoldToken (tokenType))
    {
        auto bold = vexa::fonts::boldFace (font);
        auto columns = visualColumns (e->text);
        auto* rows = e->wrapped ? &e->positions : nullptr;
        juce::GlyphArrangement runs;
        int runStart = -1;

        // One step past the last character closes a run that reaches the end of the text: for
        // token type 2, the types 2, 2, 0, 2 give runs from 0 to 2 and from 3 to 4.
        for (int i = 0; i <= e->text.length(); ++i)
        {
            bool keep = i < e->text.length() && getTokenType (line, i, 0) == tokenType;

            if (keep && runStart < 0)
                runStart = i;

            if (! keep && runStart >= 0)
            {
                addRun (runs, bold, e->text, runStart, i, columns, characterRectangle.getWidth(), textMargin,
                        baselineY, rows, characterRectangle.getHeight());
                runStart = -1;
            }
        }

        for (int i = 0; i < runs.getNumGlyphs(); ++i)
            addIfVisible (runs.getGlyph (i));

        return result;
    }

    auto& source = withTrailingSpace ? e->glyphsWithTrailingSpace : e->glyphs;

    for (int i = 0; i < source.getNumGlyphs(); ++i)
    {
        // A type of -1 takes all glyphs. The appended blank of a wrapped line has the text's
        // length as its index, so it reads as type 0 and passes for 0 or -1.
        if (tokenType != -1 && getTokenType (line, i, 0) != tokenType)
            continue;

        auto g = source.getGlyph (i);
        g.moveBy (textMargin, baselineY);
        addIfVisible (g);
    }

    return result;
}
} // namespace vxed
