#pragma once

#include "base/containers/WeakListenerList.h"
#include "ui/code_editor/CodeDocumentListeners.h"
#include "ui/code_editor/FoldableLineRange.h"
#include "ui/code_editor/GlyphArrangementArray.h"

namespace vxed
{
/** The editing model over a code document: several selections with their own undo history, a laid-out line cache
    with wrapping, the top of every line, folding, and the range of lines on screen. The code document owns the text
    and its undo history; text changes go through transactions. Views hear of an edit from here, after the lines are
    up to date. It must outlive its editors and must not outlive its code document. Message thread only. */
class TextDocument : public CoallescatedCodeDocumentListener,
                     public FoldableLineRange::Listener
{
public:
    using Point = juce::Point<int>;
    using EndMode = GlyphArrangementArray::EndMode;

    /** The unit of a caret move. */
    enum class Target
    {
        untilWhitespace = 0,
        untilPunctuation = 1,
        character = 2,
        identifier = 3,
        expression = 4,
        wordHop = 5,
        dottedIdentifier = 6,
        whitespaceRun = 7,
        lineIndent = 8,
        rowStart = 9,
        tokenRun = 10,
        line = 11,
        row = 12,
        paragraph = 13,
        document = 15
    };

    enum class Direction
    {
        nextRow = 0,
        previousRow = 1,
        nextColumn = 2,
        previousColumn = 3
    };

    /** Which height of a line getLineY() answers. */
    enum class LinePart
    {
        slotTop = 0,
        textTop = 1,
        baseline = 2,
        textBottom = 3
    };

    /** Views that redraw after an edit. Called once the document has updated its lines, in registration order. */
    class ChangeListener
    {
    public:
        virtual ~ChangeListener() { masterReference.clear(); }

        /** From the first changed line, one line more than were added or removed; wasAdded when text was inserted. */
        virtual void documentChanged (juce::Range<int> lines, bool wasAdded) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ChangeListener)
    };

    /** A change of the selections, for the document's undo manager; it does nothing once the document is gone. */
    class SelectionAction : public juce::UndoableAction
    {
    public:
        SelectionAction (TextDocument&, const juce::Array<Selection>& newSelections);

        bool perform() override;
        bool undo() override;

    private:
        bool apply (const juce::Array<Selection>&);

        juce::WeakReference<TextDocument> document;
        juce::Array<Selection> oldSelections, newSelections;
    };

    /** A line's rectangles, for the gutter. */
    struct LineArea
    {
        int line = 0;
        bool touchedBySelection = false;
        juce::RectangleList<float> rectangles;
    };

    explicit TextDocument (juce::CodeDocument&);
    ~TextDocument() override;

    // Selections -------------------------------------------------------------------------------------------------

    const juce::Array<Selection>& getSelections() const noexcept { return selections; }
    int getNumSelections() const noexcept { return selections.size(); }

    /** A shared empty selection for an index outside the array. */
    const Selection& getSelection (int index) const noexcept;

    /** An empty array leaves one caret at (0, 0): there is always a selection to type into. */
    void setSelections (const juce::Array<Selection>&, bool useUndoManager);
    void setSelection (int index, Selection, bool useUndoManager);
    void addSelection (Selection);

    /** part 0 moves the carets, 1 the anchors, 2 the carets and collapses each selection onto its caret. */
    void navigateSelections (Target, Direction, int part);

    void notifySelectionListeners();
    void addSelectionListener (Selection::Listener*);
    void removeSelectionListener (Selection::Listener*);
    void addChangeListener (ChangeListener*);
    void removeChangeListener (ChangeListener*);
    int getNumChangeListeners() const noexcept { return changeListeners.size(); }

    FoldManager& getFoldManager() noexcept { return foldManager; }
    const FoldManager& getFoldManager() const noexcept { return foldManager; }
    void removeFoldListener (FoldableLineRange::Listener*);

    juce::Array<Selection> getSearchResults() const { return searchResults; }
    void setSearchResults (const juce::Array<Selection>& results) { searchResults = results; }

    /** The selections' undo history, which is the caret history. */
    juce::UndoManager& getUndoManager() noexcept { return *undoManager; }

    // View state -------------------------------------------------------------------------------------------------

    juce::Range<int> getVisibleLineRange() const noexcept { return visibleLineRange; }
    void setVisibleLineRange (juce::Range<int>);

    /** Scrolls a line into the middle and, unless justScroll, puts one caret at the indentation of the line that
        ends where it starts: callers pass line numbers counted from 1, as error messages and definitions give them. */
    bool goToLine (int line, bool justScroll);

    // Text and metrics -------------------------------------------------------------------------------------------

    juce::CodeDocument& getCodeDocument() noexcept { return doc; }
    const juce::CodeDocument& getCodeDocument() const noexcept { return doc; }

    const juce::String& getLine (int line) const { return lines.getLineText (line); }
    int getLineLength (int line) const { return getLine (line).length(); }
    int getLineCount() const { return doc.getNumLines(); }
    Point getEndPosition() const { return { getLineCount(), 0 }; }

    /** 0 before the text; a line feed at a line's end and after the last line. */
    juce::juce_wchar getCharacter (Point) const;
    juce::String getTextInSelection (Selection) const;

    const juce::Font& getFont() const noexcept { return font; }
    float getFontHeight() const noexcept { return font.getHeight(); }
    void setFont (const juce::Font&);
    float getRowHeight() const noexcept { return font.getHeight() * lineSpacing; }
    float getLineSpacing() const noexcept { return lineSpacing; }
    void setLineSpacing (float);
    juce::Rectangle<float> getCharacterCell() const noexcept { return lines.characterRectangle; }
    int getNumRowsForLine (int line) const;

    /** -1 switches wrapping off. */
    void setWrapWidth (int width);
    bool isWrapping() const noexcept { return lines.isWrapping(); }

    void invalidate (juce::Range<int> lineRange);
    void rebuildLinePositions();

    /** Horizontal segments for drawing selection shapes; kind picks the height within the line. */
    juce::Array<juce::Line<float>> getSelectionSegments (Selection, int kind) const;

    void applyTokens (juce::Range<int> lineRange, const juce::Array<Selection>& zones);
    void clearTokens (juce::Range<int> lineRange);
    int getTokenType (Point p, int defaultType) const { return lines.getTokenType (p.x, p.y, defaultType); }

    GlyphArrangementArray& getGlyphArray() noexcept { return lines; }

    /** True while a transaction writes into the code document. */
    bool isApplyingTransaction() const noexcept { return applyingTransaction; }
    const juce::String& getLastEditedLines() const noexcept { return lastEditedLines; }

    // Navigation -------------------------------------------------------------------------------------------------

    void navigate (Point&, Target, Direction) const;
    bool stepCharacter (Point&, bool forward) const;
    bool stepRow (Point&, bool down) const;
    int getVisualColumn (Point) const;
    void resetRememberedColumn() const noexcept { rememberedColumn = -1; }

    // Geometry ---------------------------------------------------------------------------------------------------

    float getLineY (int line, LinePart) const;
    juce::Range<int> getLinesInArea (juce::Rectangle<float>) const;
    juce::Rectangle<float> getBounds() const;
    juce::RectangleList<float> getRangeRectangles (int line, juce::Range<int> columns, EndMode) const;
    juce::Rectangle<float> getCharacterBounds (Point, EndMode) const;
    juce::RectangleList<float> getSelectionArea (Selection, juce::Rectangle<float> clip) const;
    Point positionFromPoint (juce::Point<float>) const;
    juce::Point<float> getPositionPoint (Point) const;
    juce::GlyphArrangement getGlyphsForLine (int line, juce::Range<float> visibleX, int tokenType,
                                             bool withTrailingSpace) const;
    juce::GlyphArrangement getGlyphsInArea (juce::Rectangle<float>, int tokenType) const;
    juce::Array<LineArea> getLineAreas (juce::Rectangle<float>) const;
    void drawWhitespaceMarkers (int line, juce::Graphics&) const;

    // Bookmarks --------------------------------------------------------------------------------------------------

    juce::Array<Bookmark> getCustomBookmarks() const;

    // Callbacks --------------------------------------------------------------------------------------------------

    void textChanged (bool wasInserted, int startIndex, int endIndex) override;
    void foldingChanged (FoldableLineRange::WeakPtr) override;

    /** Keeps the line cache in step with the code document over the lines an edit touched. */
    void linesChanged (juce::Range<int> lineRange, bool wasAdded) override;

private:
    friend struct Transaction;
    friend class SelectionAction;

    float getHalfGap() const noexcept { return (lineSpacing - 1.0f) * lines.characterRectangle.getHeight() * 0.5f; }
    juce::String getCodeLine (int line) const;
    void updateCharacterCell();

    mutable int rememberedColumn = -1;
    int lastLineDelta = 0; // lines the edit being heard added (above 0) or joined (below 0)
    std::unique_ptr<juce::UndoManager> ownedUndoManager;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<Selection> searchResults;
    FoldManager foldManager;
    juce::Range<int> visibleLineRange;
    juce::Array<float> linePositions;
    bool applyingTransaction = false;
    juce::String lastEditedLines;
    float lineSpacing = 1.33f;
    mutable juce::Rectangle<float> cachedBounds;
    mutable GlyphArrangementArray lines;
    juce::Font font;
    vexa::WeakListenerList<Selection::Listener> selectionListeners;
    vexa::WeakListenerList<ChangeListener> changeListeners;
    juce::Array<Selection> selections;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextDocument)
};
} // namespace vxed
