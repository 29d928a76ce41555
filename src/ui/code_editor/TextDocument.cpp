/*
 * Keeps what an editor shows of a code document: a cache of laid-out lines, the top of each line,
 * and the carets. An edit reaches linesChanged() first, which updates the cache and the tops and
 * leaves the change in line count for textChanged(); that one corrects the carets and tells the
 * listeners which lines changed. A change of font, spacing, wrap width or folding clears the
 * cached bounds and ends in rebuildLinePositions(). Undoable selection changes run as a
 * SelectionAction, which swaps whole lists.
 */
#include "ui/code_editor/TextDocument.h"

#include "ui/style/Fonts.h"

namespace vxed
{
TextDocument::TextDocument (juce::CodeDocument& d)
    : CoallescatedCodeDocumentListener (d), ownedUndoManager (std::make_unique<juce::UndoManager>()),
      undoManager (ownedUndoManager.get()), font (vexa::fonts::monospace (15.0f))
{
    lines.font = font;
    updateCharacterCell();

    for (int i = 0; i < doc.getNumLines(); ++i)
        lines.insertLine (i, doc.getLine (i));

    rebuildLinePositions();
    // The list starts with one caret at (0, 0), and setSelections() puts the same one in place of
    // an empty list.
    selections.add (Selection());
    foldManager.addListener (this);
}

TextDocument::~TextDocument()
{
    foldManager.removeListener (this);
    // Actions still in an undo history hold a weak reference to this document; clearing it makes
    // them do nothing from now on.
    masterReference.clear();
}

//======================================================================================================================

const Selection& TextDocument::getSelection (int index) const noexcept
{
    static const Selection empty;
    return juce::isPositiveAndBelow (index, selections.size()) ? selections.getReference (index) : empty;
}

void TextDocument::setSelections (const juce::Array<Selection>& newSelections, bool useUndoManager)
{
    auto fixed = newSelections;

    if (fixed.isEmpty())
        fixed.add (Selection());

    rememberedColumn = -1;

    if (useUndoManager)
    {
        // The undo manager owns the action and performs it at once; apply() then tells the
        // listeners, so this branch does not.
        undoManager->perform (new SelectionAction (*this, fixed));
    }
    else
    {
        selections = fixed;
        notifySelectionListeners();
    }
}

void TextDocument::setSelection (int index, Selection s, bool useUndoManager)
{
    if (! juce::isPositiveAndBelow (index, selections.size()))
        return;

    if (useUndoManager)
    {
        auto copy = selections;
        copy.set (index, s);
        rememberedColumn = -1;
        undoManager->perform (new SelectionAction (*this, copy));
    }
    else
    {
        selections.set (index, s);
    }

    notifySelectionListeners();
}

void TextDocument::addSelection (Selection s)
{
    auto copy = selections;
    copy.add (s);
    rememberedColumn = -1;
    undoManager->perform (new SelectionAction (*this, copy));
}

// Part 0 moves the caret and leaves the anchor, 1 moves the anchor alone, and 2 moves the caret
// and collapses the selection onto it. These moves bypass the undo manager.
void TextDocument::navigateSelections (Target target, Direction direction, int part)
{
    for (auto& s : selections)
    {
        if (part == 0)
            navigate (s.caret, target, direction);
        else if (part == 1)
            navigate (s.anchor, target, direction);
        else if (part == 2)
        {
            navigate (s.caret, target, direction);
            s.anchor = s.caret;
        }
    }

    notifySelectionListeners();
}

void TextDocument::notifySelectionListeners()
{
    selectionListeners.call ([] (Selection::Listener& l) { l.selectionsChanged(); });
}

void TextDocument::addSelectionListener (Selection::Listener* l) { selectionListeners.add (l); }
void TextDocument::removeSelectionListener (Selection::Listener* l) { selectionListeners.remove (l); }
void TextDocument::addChangeListener (ChangeListener* l) { changeListeners.add (l); }
void TextDocument::removeChangeListener (ChangeListener* l) { changeListeners.remove (l); }
void TextDocument::removeFoldListener (FoldableLineRange::Listener* l) { foldManager.removeListener (l); }

TextDocument::SelectionAction::SelectionAction (TextDocument& d, const juce::Array<Selection>& s)
    : document (&d), oldSelections (d.selections), newSelections (s)
{
}

bool TextDocument::SelectionAction::perform() { return apply (newSelections); }

bool TextDocument::SelectionAction::undo() { return apply (oldSelections); }

bool TextDocument::SelectionAction::apply (const juce::Array<Selection>& s)
{
    if (auto* d = document.get())
    {
        d->rememberedColumn = -1;
        d->selections = s;
        d->notifySelectionListeners();
    }

    // True even when the document is gone: on false the undo manager would drop its history.
    return true;
}

//======================================================================================================================

void TextDocument::setVisibleLineRange (juce::Range<int> r)
{
    if (r == visibleLineRange)
        return;

    // Stored before the call, so that a listener which sets the same range again returns above and
    // starts no loop.
    visibleLineRange = r;

    selectionListeners.call ([r] (Selection::Listener& l) { l.visibleLinesChanged (r); });
}

bool TextDocument::goToLine (int line, bool justScroll)
{
    if (line < 0)
        return false;

    auto n = visibleLineRange.getLength();

    if (justScroll)
    {
        setVisibleLineRange ({ line - n / 2, line - n / 2 + n });
        return true;
    }

    Point p (line, 0);
    navigate (p, Target::character, Direction::previousColumn);
    navigate (p, Target::lineIndent, Direction::previousColumn);
    // Four lines earlier than a plain scroll, 76 to 116 in the same example, so the line sits a
    // little below the middle.
    setVisibleLineRange ({ line - n / 2 - 4, line - n / 2 - 4 + n });
    rememberedColumn = -1;
    undoManager->perform (new SelectionAction (*this, { Selection (p) }));
    return true;
}

//======================================================================================================================

juce::juce_wchar TextDocument::getCharacter (Point p) const
{
    if (p.x < 0 || p.y < 0)
        return 0;

    // Past the last line, as past the end of a line, a line feed is returned, so a forward scan
    // finds each line closed by one.
    if (p.x >= getLineCount())
        return '\n';

    auto& text = getLine (p.x);
    return p.y >= text.length() ? (juce::juce_wchar) '\n' : text[p.y];
}

juce::String TextDocument::getTextInSelection (Selection s) const
{
    auto start = s.getStart(), end = s.getEnd();

    // One line needs its own case, as the general one below would take text from it twice and put
    // a line feed between.
    if (start.x == end.x)
        return getLine (start.x).substring (start.y, end.y);

    juce::String text;
    text << getLine (start.x).substring (start.y) << "\n";

    for (int i = start.x + 1; i < end.x; ++i)
        text << getLine (i) << "\n";

    text << getLine (end.x).substring (0, end.y);
    return text;
}

void TextDocument::updateCharacterCell()
{
    juce::GlyphArrangement g;
    g.addLineOfText (font, "M", 0.0f, 0.0f);
    auto width = g.getNumGlyphs() > 0 ? g.getBoundingBox (0, 1, true).getWidth() : font.getHeight() * 0.6f;
    lines.characterRectangle = { 0.0f, 0.0f, width, font.getHeight() };
}

void TextDocument::setFont (const juce::Font& f)
{
    font = f;
    lines.font = f;
    updateCharacterCell();
    invalidate ({});
}

void TextDocument::setLineSpacing (float spacing)
{
    lineSpacing = spacing;
    invalidate ({});
}

int TextDocument::getNumRowsForLine (int line) const
{
    if (auto* e = lines.getEntry (line))
        return juce::roundToInt (e->height / font.getHeight());

    return 1;
}

void TextDocument::setWrapWidth (int width)
{
    if (width == lines.maxLineWidth)
        return;

    lines.maxLineWidth = width;
    invalidate ({});
}

void TextDocument::invalidate (juce::Range<int> lineRange)
{
    lines.invalidate (lineRange);
    cachedBounds = {};
    rebuildLinePositions();
}

void TextDocument::rebuildLinePositions()
{
    // A half gap above and below each line's text: a line is one row high, and its row-high cells meet the next line's.
    auto gap = getHalfGap() * 2.0f;
    linePositions.clearQuick();
    linePositions.ensureStorageAllocated (lines.size() + 1);
    float sum = 0.0f;

    for (int i = 0; i < lines.size(); ++i)
    {
        linePositions.add (sum);
        lines.layoutLine (i);

        if (! foldManager.isHidden (i))
            sum += gap + lines.getEntry (i)->height;
    }

    linePositions.add (sum);
}

juce::Array<juce::Line<float>> TextDocument::getSelectionSegments (Selection s, int kind) const
{
    juce::Array<juce::Line<float>> result;
    auto start = s.getStart(), end = s.getEnd();
    auto fh = font.getHeight();
    // For a font height of 15 and a line spacing of 1.2, kinds 1 and 2 give (18 + 15) / 2 + 2 =
    // 18.5, kind 3 gives 18 and other kinds 0.
    auto offset = kind == 0 ? 0.0f : (kind == 1 || kind == 2) ? (fh * lineSpacing + fh) * 0.5f + 2.0f
                                   : kind == 3               ? fh * lineSpacing
                                                             : 0.0f;

    for (int f = start.x; f <= juce::jmax (start.x, end.x); ++f)
    {
        if (f >= getLineCount() || f < 0 || foldManager.isHidden (f))
            continue;

        auto* e = lines.getEntry (f);

        if (e == nullptr)
            continue;

        auto from = f == start.x ? start.y : 0;
        // Lines before the last run to the end of their text; the maximum keeps a start column
        // beyond that from giving a reversed range.
        auto to = juce::jmax (from, f == end.x ? end.y : e->text.length());
        auto top = linePositions[f];

        for (auto seg : e->getRowSegments ({ from, to }, ! s.isCollapsed()))
            result.add ({ seg.getStartX() + 6.0f, seg.getStartY() + top + offset, seg.getEndX() + 6.0f,
                          seg.getEndY() + top + offset });
    }

    return result;
}

void TextDocument::applyTokens (juce::Range<int> lineRange, const juce::Array<Selection>& zones)
{
    for (int line = lineRange.getStart(); line < lineRange.getEnd(); ++line)
        for (auto& z : zones)
            if (z.coversLine (line))
                lines.applyTokens (line, z);
}

void TextDocument::clearTokens (juce::Range<int> lineRange)
{
    for (int line = lineRange.getStart(); line < lineRange.getEnd(); ++line)
        lines.clearTokens (line);
}

juce::Array<Bookmark> TextDocument::getCustomBookmarks() const
{
    juce::Array<Bookmark> marks;

    for (int i = 0; i < lines.size(); ++i)
    {
        auto* e = lines.getEntry (i);

        if (e->isBookmarkLine())
            marks.add ({ e->text.fromFirstOccurrenceOf ("//!", false, false).trim(), i });
    }

    return marks;
}

//======================================================================================================================

juce::String TextDocument::getCodeLine (int line) const
{
    return line < doc.getNumLines() ? doc.getLine (line).trimCharactersAtEnd ("\r\n") : juce::String();
}

void TextDocument::linesChanged (juce::Range<int> r, bool wasAdded)
{
    auto d = r.getLength();
    // An added range includes the line that was edited, so 3 lines mean 2 new ones; a removed
    // range counts just the lines that went, so 3 means -3.
    lastLineDelta = wasAdded ? d - 1 : -d;

    // An edit within one line that keeps its height moves no other line: the positions stay. An insertion can only
    // widen the text; after a removal the widest line may be shorter, and the bounds are worked out again.
    if (d <= 1 && lines.size() == doc.getNumLines() && lines.getEntry (r.getStart()) != nullptr)
    {
        auto oldHeight = lines.getEntry (r.getStart())->height;
        lines.setLine (r.getStart(), getCodeLine (r.getStart()));
        auto* entry = lines.getEntry (r.getStart());

        if (entry->height == oldHeight && linePositions.size() == lines.size() + 1)
        {
            // Empty bounds are waiting to be worked out and stay empty; only known ones are
            // widened.
            if (! wasAdded)
                cachedBounds = {};
            else if (cachedBounds.getWidth() > 0.0f && cachedBounds.getHeight() > 0.0f)
            {
                auto width = (float) entry->rowLengths.getLast() * lines.characterRectangle.getWidth() + 6.0f;
                cachedBounds = cachedBounds.withWidth (juce::jmax (width, cachedBounds.getWidth()));
            }

            return;
        }
    }

    if (wasAdded || d <= 0)
    {
        // The edited line is rewritten first and the new ones go in behind it in rising order, so
        // each index matches the code document's.
        lines.setLine (r.getStart(), getCodeLine (r.getStart()));

        for (int f = r.getStart() + 1; f < r.getEnd(); ++f)
            lines.insertLine (f, getCodeLine (f));
    }
    else
    {
        lines.removeLines ({ r.getStart(), r.getStart() + d });
        lines.setLine (r.getStart(), getCodeLine (r.getStart()));
    }

    // The code document keeps a final empty line after a trailing line break; the cache follows its count.
    while (lines.size() > doc.getNumLines() && lines.size() > 0)
        lines.removeLines ({ lines.size() - 1, lines.size() });

    while (lines.size() < doc.getNumLines())
        lines.insertLine (lines.size(), getCodeLine (lines.size()));

    cachedBounds = {};
    rebuildLinePositions();
}

void TextDocument::textChanged (bool wasInserted, int startIndex, int endIndex)
{
    // The line cache is up to date: linesChanged() came first and told how many lines the edit added or joined.
    juce::CodeDocument::Position start (doc, startIndex);
    auto firstLine = start.getLineNumber();
    // Taken and reset, so that one edit's line count is not used for the next.
    auto delta = std::exchange (lastLineDelta, 0);

    if (selections.size() == 1)
    {
        // A lone selection collapses to a caret behind inserted text, or to where text was
        // removed.
        juce::CodeDocument::Position p (doc, wasInserted ? endIndex : startIndex);
        selections.set (0, Selection (Point (p.getLineNumber(), p.getIndexInLine())));
        rememberedColumn = -1;
        notifySelectionListeners();
    }
    else if (! applyingTransaction)
    {
        // An undo of the code document moves text under several carets: keep them inside the text.
        for (auto& s : selections)
            for (auto* p : { &s.caret, &s.anchor })
            {
                // The line is limited first, since the column's limit depends on it.
                p->x = juce::jlimit (0, juce::jmax (0, getLineCount() - 1), p->x);
                p->y = juce::jlimit (0, getLineLength (p->x), p->y);
            }

        notifySelectionListeners();
    }

    // An empty code document counts no line at all; to the views it is one empty line.
    auto lineDelta = juce::jmax (1, doc.getNumLines()) - juce::jmax (1, doc.getNumLines() - delta);
    auto changed = wasInserted ? juce::Range<int> (firstLine, firstLine + juce::jmax (0, lineDelta) + 1)
                               : juce::Range<int> (firstLine, firstLine + 1 + juce::jmax (0, -lineDelta));

    changeListeners.call ([&] (ChangeListener& l) { l.documentChanged (changed, wasInserted); });
}

void TextDocument::foldingChanged (FoldableLineRange::WeakPtr)
{
    // Folding changes which lines take up height, so the tops of the lines below move.
    cachedBounds = {};
    rebuildLinePositions();
}
} // namespace vxed
