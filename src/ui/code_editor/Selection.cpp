/*
 * Does the arithmetic of carets and edits: orders points, cuts a selection to a line and moves
 * points when text goes or appears. applyToDocument() turns deletion keys into a plain range,
 * clamps it, shifts the document's selections, then writes to the code document and returns the
 * reverse edit. The removed text and the shifts come from the lines as they stand before the
 * write, so these steps must keep their order.
 */
#include "ui/code_editor/Selection.h"

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
Selection Selection::reversed() const noexcept
{
    auto copy = *this;
    std::swap (copy.caret, copy.anchor);
    return copy;
}

Selection Selection::withToken (int newToken) const noexcept
{
    auto copy = *this;
    copy.token = newToken;
    return copy;
}

bool Selection::contains (Point p) const noexcept
{
    return ! isCollapsed() && isBefore (getStart(), p) && isBefore (p, getEnd());
}

juce::Range<int> Selection::getColumnRangeOnLine (int line, int lineLength) const noexcept
{
    auto s = getStart(), e = getEnd();

    if (line < s.x || line > e.x)
        return {};

    auto from = line == s.x ? s.y : 0;
    auto to = line == e.x ? e.y : lineLength;
    return { from, juce::jmax (from, to) };
}

// A point before the range stays, one inside goes to its start, and one after it keeps its place in the text that
// follows. Other carets so go on pointing at their own text.
Selection::Point Selection::shiftPointForRemoval (Point p, Selection removed) noexcept
{
    auto s = removed.getStart(), e = removed.getEnd();

    if (! isBefore (s, p))
        return p;

    if (! isBefore (e, p))
        return s;

    // With (1, 2) to (3, 4) removed, (3, 9) joins the start line at column 2 + 9 - 4 = 7. A point
    // on a later line, such as (5, 6), just moves up, to (3, 6).
    if (p.x == e.x)
        return { s.x, s.y + p.y - e.y };

    return { p.x - (e.x - s.x), p.y };
}

Selection::Point Selection::shiftPointForInsertion (Point p, Selection inserted) noexcept
{
    auto s = inserted.getStart(), e = inserted.getEnd();

    // Strictly before: a point at the insertion point itself moves on, which carries a caret past
    // the text typed at it.
    if (isBefore (p, s))
        return p;

    // With (1, 2) to (3, 4) inserted, (1, 5) lands at (3, 7) behind the new text, and (2, 1)
    // becomes (4, 1).
    if (p.x == s.x)
        return { e.x, e.y + p.y - s.y };

    return { p.x + (e.x - s.x), p.y };
}

Selection& Selection::shiftForRemoval (Selection removed) noexcept
{
    caret = shiftPointForRemoval (caret, removed);
    anchor = shiftPointForRemoval (anchor, removed);
    return *this;
}

Selection& Selection::shiftForInsertion (Selection inserted) noexcept
{
    caret = shiftPointForInsertion (caret, inserted);
    anchor = shiftPointForInsertion (anchor, inserted);
    return *this;
}

Selection Selection::extentOfText (const juce::String& text)
{
    int lineFeeds = 0, afterLast = 0;

    for (auto c : text)
    {
        if (c == '\n')
        {
            ++lineFeeds;
            afterLast = 0;
        }
        else
        {
            ++afterLast;
        }
    }

    return { Point(), Point (lineFeeds, afterLast) };
}

Selection Selection::movedToStart (Point p) const noexcept
{
    auto start = getStart();
    auto delta = p - start;
    // Moved to (4, 7), the extent (0, 0) to (1, 3) becomes (4, 7) to (5, 3), while (0, 0) to (0,
    // 3) ends at (4, 10).
    auto move = [&] (Point q) {
        // Points on the start line keep their offset from the start; later lines only change line.
        return q.x == start.x ? Point (p.x, q.y + delta.y) : Point (q.x + delta.x, q.y);
    };

    auto copy = *this;
    copy.caret = move (caret);
    copy.anchor = move (anchor);
    return copy;
}

Selection Selection::expandedToWholeLines (const TextDocument& doc) const
{
    // The earlier end goes to the start of its line and the later one to the end of its own; each keeps its role.
    auto copy = *this;
    auto& first = isForward() ? copy.caret : copy.anchor;
    auto& last = isForward() ? copy.anchor : copy.caret;
    first.y = 0;
    last.y = doc.getLineLength (last.x);
    return copy;
}

juce::CodeDocument::Position Selection::toCodeDocumentPosition (Point p, juce::CodeDocument& doc)
{
    return { doc, p.x, p.y };
}

Selection Selection::fromCodeDocumentPosition (const juce::CodeDocument::Position& pos)
{
    return Selection (Point (pos.getLineNumber(), pos.getIndexInLine()));
}

//======================================================================================================================

namespace
{
juce::CodeDocument::Position clampedPosition (juce::CodeDocument& doc, const TextDocument& text, Selection::Point p)
{
    // An empty code document has no line, so the upper limit below would be -1.
    if (doc.getNumLines() == 0)
        return { doc, 0 };

    auto line = juce::jlimit (0, doc.getNumLines() - 1, p.x);
    auto column = juce::jlimit (0, text.getLineLength (line), p.y);
    return { doc, line, column };
}
} // namespace

Transaction Transaction::withDeletionKeysResolved (TextDocument& d) const
{
    auto t = *this;
    auto last = t.newText.getLastCharacter();

    // A collapsed selection deletes one character; a selection with text loses its text.
    if (last == backspaceCharacter || last == deleteCharacter)
    {
        if (t.replacedRange.isCollapsed())
        {
            auto& caret = t.replacedRange.caret;

            if (last == backspaceCharacter)
            {
                d.rememberedColumn = -1;

                // At column 0 the caret goes to the end of the line above, so that the range
                // covers the line break and the lines join. At (0, 0) nothing is removed.
                if (caret.y > 0)
                    caret.y--;
                else if (caret.x > 0)
                    caret = { caret.x - 1, d.getLineLength (caret.x - 1) };
            }
            else
            {
                d.stepCharacter (caret, true);
            }
        }

        t.newText = {};
    }

    return t;
}

Transaction Transaction::applyToDocument (TextDocument& d) const
{
    // The line that was the widest may be shorter now: the bounds are worked out again.
    d.searchResults.clearQuick();
    d.cachedBounds = {};

    const auto t = withDeletionKeysResolved (d);

    auto range = t.replacedRange.normalised();
    auto s = range.getStart(), e = range.getEnd();

    // Clamp to the text, so that the removed text and the shifts agree with what the code document does.
    s = { juce::jlimit (0, juce::jmax (0, d.getLineCount() - 1), s.x), 0 };
    s.y = juce::jlimit (0, d.getLineLength (s.x), range.getStart().y);

    if (e.x >= d.getLineCount())
        e = { juce::jmax (0, d.getLineCount() - 1), d.getLineLength (d.getLineCount() - 1) };
    else
        e.y = juce::jlimit (0, d.getLineLength (e.x), e.y);

    if (Selection::isBefore (e, s))
        e = s;

    auto w = d.getTextInSelection ({ juce::Point<int> (s.x, 0), juce::Point<int> (e.x, d.getLineLength (e.x)) });
    // k + 1 is where the end's line begins in w; on a single line k is -1. For lines "abc" and
    // "defg" and the range (0, 1) to (1, 2), before is "a", after is "fg" and the removed text is
    // "bc", a line feed and "de".
    auto k = w.lastIndexOfChar ('\n');
    auto before = w.substring (0, s.y);
    auto after = w.substring (k + 1 + e.y);
    d.lastEditedLines = before + t.newText + after;

    auto inserted = Selection::extentOfText (t.newText).movedToStart (s);
    Selection removed (s, e);

    // Removal comes first, as the new text starts where the old began. A caret inside the replaced
    // text falls back to s and is then carried behind the new text.
    for (auto& sel : d.selections)
        sel.shiftForRemoval (removed).shiftForInsertion (inserted);

    auto& doc = d.getCodeDocument();
    auto startPos = clampedPosition (doc, d, s);
    auto endPos = clampedPosition (doc, d, e);
    auto removedText = w.substring (s.y, k + 1 + e.y);

    {
        // With several selections, textChanged() skips its clamping while this is set, as they
        // already stand where the finished edit puts them.
        juce::ScopedValueSetter<bool> applying (d.applyingTransaction, true);

        // The new text goes in behind the old one before that is deleted: inserting at endPos
        // leaves both positions valid for the deletion.
        if (t.newText.isNotEmpty())
            doc.insertText (endPos, t.newText);

        if (startPos.getPosition() != endPos.getPosition())
            doc.deleteSection (startPos, endPos);
    }

    Transaction reverse;
    reverse.replacedRange = inserted;
    reverse.newText = removedText;
    reverse.repaintArea = { 0.0f, 0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
    reverse.isReverse = ! isReverse;
    return reverse;
}

std::unique_ptr<Transaction::Undoable> Transaction::makeUndoable (TextDocument& d, Callback f) const
{
    return std::make_unique<Undoable> (d, std::move (f), *this);
}

// The document is held by reference and must outlive this action. The callback must be set, as
// perform() and undo() call it unchecked.
Transaction::Undoable::Undoable (TextDocument& d, Callback f, const Transaction& t)
    : document (d), callback (std::move (f)), edit (t)
{
    jassert (callback != nullptr);
}

bool Transaction::Undoable::perform()
{
    undoEdit = edit.applyToDocument (document);
    callback (undoEdit);
    return true;
}

bool Transaction::Undoable::undo()
{
    // The edit becomes the reverse of the undo, so a redo after a backspace removes an explicit
    // range and no longer depends on the key.
    edit = undoEdit.applyToDocument (document);
    callback (edit);
    return true;
}

MaintainedRange::MaintainedRange (juce::CodeDocument& doc, int startIndex, int endIndex)
    : start (doc, startIndex), end (doc, endIndex)
{
    // The code document now keeps pointers to both members and updates them on edits, so the
    // destructor has to withdraw them.
    start.setPositionMaintained (true);
    end.setPositionMaintained (true);
}

MaintainedRange::~MaintainedRange()
{
    start.setPositionMaintained (false);
    end.setPositionMaintained (false);
}

Selection MaintainedRange::getSelection() const
{
    return { juce::Point<int> (start.getLineNumber(), start.getIndexInLine()),
             juce::Point<int> (end.getLineNumber(), end.getIndexInLine()) };
}
} // namespace vxed
