#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vxed
{
class TextDocument;

/** A caret and an anchor in a document, both (line, column) with x the line and y the column, counted from 0 in
    code points without the line end. The caret is the end that moves. A token value rides along where selections
    describe coloured ranges. A plain value. */
struct Selection
{
    using Point = juce::Point<int>;

    /** Views that follow the selections and the displayed line range. Message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }

        virtual void selectionsChanged() = 0;
        virtual void visibleLinesChanged (juce::Range<int>) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    Selection() = default;
    explicit Selection (Point both) : caret (both), anchor (both) {}
    Selection (Point caretPoint, Point anchorPoint) : caret (caretPoint), anchor (anchorPoint) {}
    Selection (int caretLine, int caretColumn, int anchorLine, int anchorColumn)
        : caret (caretLine, caretColumn), anchor (anchorLine, anchorColumn)
    {
    }

    /** Points order by line, then by column. */
    static bool isBefore (Point a, Point b) noexcept { return a.x < b.x || (a.x == b.x && a.y < b.y); }

    bool isCollapsed() const noexcept { return caret == anchor; }
    bool isOnOneLine() const noexcept { return caret.x == anchor.x; }
    bool isForward() const noexcept { return ! isBefore (anchor, caret); }

    Point getStart() const noexcept { return isForward() ? caret : anchor; }
    Point getEnd() const noexcept { return isForward() ? anchor : caret; }

    Selection normalised() const noexcept { return isForward() ? *this : reversed(); }
    Selection reversed() const noexcept;
    Selection withToken (int newToken) const noexcept;

    bool coversLine (int line) const noexcept { return getStart().x <= line && getEnd().x >= line; }

    /** Strictly inside: neither end counts, and a collapsed selection contains nothing. */
    bool contains (Point p) const noexcept;

    /** The columns of this selection on one line of the given length; (0, 0) off its lines. */
    juce::Range<int> getColumnRangeOnLine (int line, int lineLength) const noexcept;

    /** Compares the starts only. */
    bool operator< (const Selection& other) const noexcept { return isBefore (getStart(), other.getStart()); }

    /** The token does not take part. */
    bool operator== (const Selection& other) const noexcept { return caret == other.caret && anchor == other.anchor; }
    bool operator!= (const Selection& other) const noexcept { return ! operator== (other); }

    /** Moves both points as though the text of the range went away. A point inside the range goes to its start;
        a point after it keeps its place in the text that follows. */
    Selection& shiftForRemoval (Selection removed) noexcept;

    /** Moves both points as though the text of the range appeared. Points at or after the range's start move with
        the text that follows it. */
    Selection& shiftForInsertion (Selection inserted) noexcept;

    static Point shiftPointForRemoval (Point, Selection removed) noexcept;
    static Point shiftPointForInsertion (Point, Selection inserted) noexcept;

    /** The range a text takes when inserted at (0, 0): from (0, 0) to (line feeds, characters after the last one). */
    static Selection extentOfText (const juce::String&);

    /** A copy translated so that its start lies at p, with the same shape. */
    Selection movedToStart (Point p) const noexcept;

    /** A copy from column 0 of its start line to the end of its end line, with the same caret end and token. */
    Selection expandedToWholeLines (const TextDocument&) const;

    static juce::CodeDocument::Position toCodeDocumentPosition (Point, juce::CodeDocument&);
    static Selection fromCodeDocumentPosition (const juce::CodeDocument::Position&);

    Point caret, anchor;
    int token = 0;
};

/** A range of a code document whose two ends the document maintains, so that it stays on its text through edits.
    Message thread only. */
struct MaintainedRange
{
    /** Between two character indices of the document. */
    MaintainedRange (juce::CodeDocument&, int startIndex, int endIndex);
    ~MaintainedRange();

    /** The caret at the start, the anchor at the end. */
    Selection getSelection() const;

    juce::CodeDocument::Position start, end;

    JUCE_DECLARE_NON_COPYABLE (MaintainedRange)
};

/** One edit: the text of a range replaced by a new text. Applying it returns the edit that undoes it. */
struct Transaction
{
    /** The last character of a text that deletes one character backwards or forwards when the range is collapsed. */
    static constexpr juce::juce_wchar backspaceCharacter = 8;
    static constexpr juce::juce_wchar deleteCharacter = 0x1002e;

    /** Writes through the code document's undoable insert and remove, moves every selection of the document with
        its text, and returns the reverse transaction. Never fails: positions are clamped to the document. */
    Transaction applyToDocument (TextDocument&) const;

    /** A copy in which a backspace or delete key at the end of the text has become a plain removal: a collapsed range
        grows by the character it deletes, and the text is cleared. Resets the document's remembered column for a
        backspace; writes nothing to the document. */
    Transaction withDeletionKeysResolved (TextDocument&) const;

    /** A transaction and its reverse as one undoable action, which reports each application to a callback. */
    class Undoable;
    using Callback = std::function<void (const Transaction&)>;

    std::unique_ptr<Undoable> makeUndoable (TextDocument&, Callback) const;

    Selection replacedRange;
    juce::String newText;
    juce::Rectangle<float> repaintArea;
    bool isReverse = false;
};
class Transaction::Undoable : public juce::UndoableAction
{
public:
    Undoable (TextDocument&, Callback, const Transaction&);

    bool perform() override;
    bool undo() override;

private:
    TextDocument& document;
    Callback callback;
    Transaction edit, undoEdit;
};
} // namespace vxed
