/*
 * Turns text positions into pixels and back, taking a line's top from linePositions and its rows
 * and columns from the cached line entries. getLineY() and getRangeRectangles() are the base:
 * character bounds, selection areas and the gutter's line areas are built from their results,
 * while positionFromPoint() goes the opposite way through the same data. Const methods here still
 * change state, since laying out a line, building glyphs and caching the bounds write to mutable
 * members. Unless there are no lines, linePositions must hold at least one entry per line before
 * positionFromPoint() runs, because it searches that many.
 */
#include "ui/code_editor/TextDocument.h"

namespace vxed
{
namespace
{
constexpr float margin = GlyphArrangementArray::textMargin;
}

// A line past the end takes the last stored position, and a negative one has its top at 0. Without
// an entry the text height falls back to one character cell, so the position after the last line
// can be measured too.
float TextDocument::getLineY (int line, LinePart part) const
{
    auto i = juce::jmin (line, lines.size());
    auto slot = juce::jmin (i, linePositions.size() - 1);
    auto top = juce::isPositiveAndBelow (slot, linePositions.size()) ? linePositions[slot] : 0.0f;
    auto* e = lines.getEntry (i);
    auto textHeight = e != nullptr ? e->height : lines.characterRectangle.getHeight();
    // Half of the extra spacing lies above the text. With a cell 20 high and a spacing of 1.33 it
    // is 3.3, so a slot top of 100 gives a text top of 103.3.
    auto half = getHalfGap();

    switch (part)
    {
        case LinePart::slotTop: return top;
        case LinePart::textTop: return top + half;
        case LinePart::baseline: return top + half + font.getAscent();
        case LinePart::textBottom: return top + half + textHeight;
    }

    return 0.0f;
}

// Two binary searches over the sorted line tops; the result may take in a neighbouring line that
// only borders the area. With tops 0, 20, 40, 60 for three lines and an area from 25 to 45, i is 2
// and j is 2, which gives the half-open range 1 to 3.
juce::Range<int> TextDocument::getLinesInArea (juce::Rectangle<float> area) const
{
    if (linePositions.isEmpty())
        return { 0, 1 };

    auto t = (float) juce::jmax (0, (int) area.getY());
    auto b = area.getBottom();
    auto size = linePositions.size();

    auto i = (int) (std::lower_bound (linePositions.begin(), linePositions.end(), t) - linePositions.begin());
    auto j = (int) (std::lower_bound (linePositions.begin() + i, linePositions.end(), b) - linePositions.begin()) - 1;
    j = juce::jmin (j, size - 1);

    // The first top at or after t belongs to the line below the one that t falls in, hence one
    // step back.
    auto start = juce::jmax (i - 1, 0);
    auto end = juce::jmax (juce::jmax (i, j) + 1, i - 1, start);
    // The positions can outnumber the lines, so the end is cut to the line count and the start is
    // kept from passing it.
    end = juce::jmin (end, getLineCount());
    start = juce::jmin (start, end);
    return { start, end };
}

juce::Rectangle<float> TextDocument::getBounds() const
{
    // An empty rectangle means not measured yet. Code that changes row lengths or line positions
    // has to empty cachedBounds, or the old size is returned.
    if (cachedBounds.getWidth() > 0.0f && cachedBounds.getHeight() > 0.0f)
        return cachedBounds;

    int w = 0;

    for (auto* e : lines.entries)
        for (auto r : e->rowLengths)
            w = juce::jmax (w, r);

    auto n = lines.size();
    auto slot = juce::jmin (n - 1, linePositions.size() - 1);
    auto top = juce::isPositiveAndBelow (slot, linePositions.size()) ? linePositions[slot] : 0.0f;
    auto h = getHalfGap() + (n > 0 ? lines.getEntry (n - 1)->height : lines.characterRectangle.getHeight());

    // Below a folded end the last line takes no height.
    top = linePositions.isEmpty() ? 0.0f : juce::jmax (top, linePositions.getLast() - h);
    cachedBounds = { 0.0f, 0.0f, (float) w * lines.characterRectangle.getWidth() + margin, top + h };
    return cachedBounds;
}

// Columns are half-open and count characters, not cells. An unwrapped line gives one rectangle; a
// wrapped one gives one per row when wholly covered, otherwise merged character cells.
juce::RectangleList<float> TextDocument::getRangeRectangles (int line, juce::Range<int> columns, EndMode mode) const
{
    juce::RectangleList<float> result;
    auto top = getLineY (line, LinePart::slotTop);
    auto rowHeight = getRowHeight();

    if (line >= getLineCount() || line < 0)
    {
        // A line outside the text still gets one cell, so a caret after the last line has a place
        // to be drawn.
        result.add ({ margin, top, lines.characterRectangle.getWidth(), rowHeight });
        return result;
    }

    auto* e = lines.getEntry (line);

    if (e == nullptr)
        return result;

    // The rows and the cell read below come from the layout, so it has to be up to date first.
    lines.layoutLine (line);
    auto start = juce::jmax (columns.getStart(), 0);
    auto end = juce::jmax (columns.getEnd(), start);
    auto cell = e->rectangle;

    if (cell.getWidth() <= 0.0f || cell.getHeight() <= 0.0f)
        cell = { 0.0f, 0.0f, lines.characterRectangle.getWidth(), font.getHeight() };

    auto cw = cell.getWidth(), ch = cell.getHeight();

    if (! e->wrapped)
    {
        auto x0 = (float) GlyphArrangementArray::getVisualWidth (e->text, start);
        // Columns past the line end get a cell each, so that a selected line break shows.
        auto x1 = (float) GlyphArrangementArray::getVisualWidth (e->text, end) + (float) juce::jmax (0, end - juce::jmax (start, e->text.length()));
        // An empty range is widened to one cell on an unwrapped line. Callers that want nothing
        // drawn for it must leave the call out, as getSelectionArea() does for a last line that
        // ends at column 0.
        auto w = (x1 - x0) * cw;
        result.add ({ margin + x0 * cw, top, w > 0.0f ? w : cw, rowHeight });
        return result;
    }

    // For the whole line the row lengths are enough, which spares looking up the position of every
    // character.
    if (start == 0 && end == e->text.length() && mode == EndMode::afterLastCharacter)
    {
        auto y = top;

        for (auto length : e->rowLengths)
        {
            result.add ({ margin, y, (float) length * cw, rowHeight });
            y += rowHeight;
        }

        return result;
    }

    for (int c = start; c < end; ++c)
    {
        auto pos = e->getPosition (c, mode);
        // The position holds the row in x and the column within that row in y, so the two swap
        // places on their way to pixels.
        juce::Rectangle<float> r (cell.getX() + margin + (float) pos.y * cw, cell.getY() + top + (float) pos.x * ch, cw, ch);

        // The last row also takes the spacing between lines: a cell and font height of 20 with a
        // row height of 26.6 make it 26.6 high.
        if (pos.x == e->rowLengths.size() - 1)
            r.setHeight (juce::jmax (ch + rowHeight - font.getHeight(), 0.0f));

        // A tab reaches to the next multiple of four columns: at column 5 it is 3 cells wide and
        // ends at 8.
        if (c < e->text.length() && e->text[c] == '\t')
            r.setWidth ((float) (4 - pos.y % 4) * cw);

        if (! r.isEmpty())
            result.add (r);
    }

    result.consolidate();
    return result;
}

// Clamps the position into the text first. The column may equal the line length, which gives the
// cell just after the last character, where a caret at the line's end stands.
juce::Rectangle<float> TextDocument::getCharacterBounds (Point p, EndMode mode) const
{
    auto line = juce::jlimit (0, juce::jmax (0, lines.size() - 1), p.x);
    auto column = juce::jlimit (0, getLineLength (line), p.y);
    auto list = getRangeRectangles (line, { column, column + 1 }, mode);
    return list.isEmpty() ? juce::Rectangle<float>() : list.getRectangle (0);
}

juce::RectangleList<float> TextDocument::getSelectionArea (Selection s, juce::Rectangle<float> clip) const
{
    juce::RectangleList<float> result;
    auto start = s.getStart(), end = s.getEnd();

    if (start.x == end.x)
    {
        for (auto r : getRangeRectangles (start.x, { start.y, juce::jmax (start.y, end.y) }, EndMode::afterLastCharacter))
            if (! r.isEmpty())
                result.add (r);

        return result;
    }

    for (int line = start.x; line <= end.x; ++line)
    {
        // A folded line shares the next visible line's top; its rectangles would cover that line.
        if (foldManager.isHidden (line))
            continue;

        // An empty clip means no clipping. The test needs only the line's top and bottom, so lines
        // off screen are not laid out.
        if (! clip.isEmpty())
        {
            auto top = getLineY (line, LinePart::slotTop);
            auto bottom = getLineY (line, LinePart::textBottom) + getHalfGap();

            if (! (top < clip.getBottom() && clip.getY() < juce::jmax (bottom, top)))
                continue;
        }

        // Nothing on this line is selected, but the empty range would come back as a whole cell.
        if (line == end.x && end.y == 0)
            continue;

        auto length = getLineLength (line);
        juce::Range<int> columns = line == start.x ? juce::Range<int> (start.y, juce::jmax (start.y, length + 1))
                                   : line == end.x ? juce::Range<int> (0, juce::jmax (end.y, 0))
                                                   : juce::Range<int> (0, length + 1);
        result.add (getRangeRectangles (line, columns, EndMode::afterLastCharacter));
    }

    return result;
}

TextDocument::Point TextDocument::positionFromPoint (juce::Point<float> point) const
{
    auto cw = lines.characterRectangle.getWidth();
    // Half a cell is added so that a click picks the nearer gap between characters: with cells 8
    // wide, 3 past the margin is column 0 and 5 past it is column 1.
    auto px = juce::jmax (point.x + cw / 2.0f, margin);
    auto py = point.y;

    if (lines.size() == 0)
        return {};

    if (py > linePositions.getLast())
        return { lines.size() - 1, getLineLength (lines.size() - 1) };

    // Above the text, as a drag past the top edge goes, is its start.
    if (py < 0.0f)
        return {};

    // Hidden lines share their top with the next visible line, so the last line starting at or above py is it.
    auto it = std::upper_bound (linePositions.begin(), linePositions.begin() + lines.size(), py);
    auto line = juce::jmax (0, (int) (it - linePositions.begin()) - 1);

    // When a fold runs to the end of the text no visible line follows the hidden ones, so the
    // search can end on one of them; the visible line above is taken.
    while (line > 0 && foldManager.isHidden (line))
        --line;

    auto* e = lines.getEntry (line);
    // Clamping the row keeps points in the gap above the text or below its last row on this line.
    // The lower limit of 1 on the cell height prevents a division by zero.
    auto row = juce::jlimit (0, juce::jmax (0, e->rowLengths.size() - 1),
                             (int) ((py - linePositions[line] - getHalfGap()) / juce::jmax (1.0f, e->rectangle.getHeight())));
    auto visual = (int) ((px - margin) / juce::jmax (1.0f, cw));

    // The first character whose cell ends beyond the point, by visual column within the row.
    int column = 0;

    for (; column < e->text.length(); ++column)
    {
        auto pos = e->getPosition (column, EndMode::lastCharacter);

        if (pos.x < row)
            continue;

        // Right of a wrapped row that is not the last, the point is after the row's last character, not past the line.
        if (pos.x > row)
            break;

        // Anywhere over a tab counts as the tab itself: in a line of a tab and "ab", visual column
        // 2 gives column 0 and visual column 4 gives column 1.
        auto width = e->text[column] == '\t' ? 4 - pos.y % 4 : 1;

        if (visual < pos.y + width)
            break;
    }

    return { line, column };
}

juce::Point<float> TextDocument::getPositionPoint (Point p) const
{
    return { getCharacterBounds (p, EndMode::afterLastCharacter).getX(), getLineY (p.x, LinePart::baseline) };
}

juce::GlyphArrangement TextDocument::getGlyphsForLine (int line, juce::Range<float> visibleX, int tokenType,
                                                       bool withTrailingSpace) const
{
    // The glyphs are built on demand and have to exist before they are copied out below.
    if (auto* e = lines.getEntry (line))
        e->ensureGlyphs (font);

    return lines.getGlyphs (line, getLineY (line, LinePart::baseline), tokenType, visibleX, withTrailingSpace);
}

juce::GlyphArrangement TextDocument::getGlyphsInArea (juce::Rectangle<float> area, int tokenType) const
{
    juce::GlyphArrangement result;
    auto range = getLinesInArea (area);
    auto visibleX = isWrapping() ? juce::Range<float>() : juce::Range<float> (area.getX(), juce::jmax (area.getRight(), area.getX()));

    for (int line = range.getStart(); line < range.getEnd(); ++line)
    {
        // Hidden lines would be drawn over the visible line whose top they share. A token type of
        // -1 takes the line without looking at its tokens.
        if (foldManager.isHidden (line) || (tokenType != -1 && ! lines.lineContainsToken (line, tokenType)))
            continue;

        result.addGlyphArrangement (getGlyphsForLine (line, visibleX, tokenType, false));
    }

    return result;
}

juce::Array<TextDocument::LineArea> TextDocument::getLineAreas (juce::Rectangle<float> area) const
{
    juce::Array<LineArea> result;
    auto range = getLinesInArea (area);

    for (int line = range.getStart(); line < range.getEnd(); ++line)
    {
        LineArea a;
        a.line = line;
        a.rectangles = getRangeRectangles (line, { 0, juce::jmax (getLineLength (line), 0) }, EndMode::afterLastCharacter);

        if (a.rectangles.isEmpty() && getRowHeight() > 0.0f)
            a.rectangles.add ({ 0.0f, getLineY (line, LinePart::slotTop), 1.0f, getRowHeight() });

        // Both ends count, so a selection that ends at column 0 touches that line although
        // getSelectionArea() draws nothing there.
        for (auto& s : selections)
            a.touchedBySelection = a.touchedBySelection || (s.getStart().x <= line && line <= s.getEnd().x);

        result.add (a);
    }

    return result;
}

// Marks only whitespace that lies inside a selection, and leaves lines of more than 400 characters
// unmarked. The marker colour stays set in the graphics context afterwards.
void TextDocument::drawWhitespaceMarkers (int line, juce::Graphics& g) const
{
    if (foldManager.isHidden (line))
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    auto* e = lines.getEntry (line);

    if (e == nullptr || e->text.length() > 400)
        return;

    for (int j = 0; j < e->text.length(); ++j)
    {
        auto c = e->text[j];

        if (! juce::CharacterFunctions::isWhitespace (c))
            continue;

        for (auto& s : selections)
        {
            if (! s.contains ({ line, j }))
                continue;

            auto list = getRangeRectangles (line, { j, j + 1 }, EndMode::afterLastCharacter);
            auto r = list.isEmpty() ? juce::Rectangle<float>() : list.getRectangle (0);

            if (c == ' ')
                g.fillRect (r.getX() + (r.getWidth() - 2.0f) / 2.0f, r.getY() + (r.getHeight() - 2.0f) / 2.0f, 2.0f, 2.0f);
            else
                g.fillRect (r.getX() + 1.0f, r.getY() + (r.getHeight() - 1.0f) / 2.0f, r.getWidth() - 2.0f, 1.0f);

            // One marker per character is enough; with overlapping selections a second translucent
            // one would show brighter.
            break;
        }
    }
}
} // namespace vxed
