#pragma once

#include "base/containers/WeakListenerList.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vxed
{
/** A titled place in the text, for the editor's bookmark menu. */
struct Bookmark
{
    juce::String text;
    int line = 0;
};

/** A foldable block of lines, a node in a tree that a language builds. Its ends are maintained positions of the
    code document, so a range follows the edits above it. Message thread only. */
class FoldableLineRange : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FoldableLineRange>;
    using WeakPtr = juce::WeakReference<FoldableLineRange>;
    using List = juce::ReferenceCountedArray<FoldableLineRange>;

    /** Told when folding changes; the range is empty when many changed. */
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }

        virtual void foldingChanged (WeakPtr rangeThatChanged) = 0;
        virtual void rangesRebuilt (WeakPtr) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** From column 0 of the first line to column 0 of the last; a builder moves the end later with setEnd(). */
    FoldableLineRange (const juce::CodeDocument&, juce::Range<int> lines);
    ~FoldableLineRange() override;

    /** From the first line to the line of the end, inclusive, as a range with an exclusive end. */
    juce::Range<int> getLineRange() const noexcept;

    WeakPtr getParent() const noexcept { return parent; }
    void setParent (FoldableLineRange* newParent) noexcept { parent = newParent; }
    void addChild (Ptr child);
    const List& getChildren() const noexcept { return children; }
    List& getChildren() noexcept { return children; }

    void setEnd (int characterIndex);
    int getStartIndex() const noexcept { return start.getPosition(); }

    void setFolded (bool shouldBeFolded) noexcept { folded = shouldBeFolded; }
    bool isFoldedItself() const noexcept { return folded; }

    /** This range or one of its ancestors is folded. */
    bool isFolded() const noexcept;

    void setOpensWithDot (bool shouldOpen) noexcept { opensWithDot = shouldOpen; }
    bool getOpensWithDot() const noexcept { return opensWithDot; }

    /** -1 outside; else the first line of the innermost range that holds the line. */
    int getInnermostStartLine (int line) const noexcept;

    /** The first line's text without leading number signs, trimmed. */
    Bookmark getBookmark() const;

    bool operator== (const FoldableLineRange& other) const noexcept { return getStartIndex() == other.getStartIndex(); }

private:
    List children;
    WeakPtr parent;
    bool opensWithDot = false;
    juce::CodeDocument::Position start, end;
    bool folded = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FoldableLineRange)
};

/** The tree of foldable ranges of one document, which of them are folded, and the lines that folding hides.
    Fold state survives a rebuild of the tree when a range keeps its start. Message thread only. */
class FoldManager
{
public:
    enum class LineState
    {
        none = 0,
        rangeStart = 1,
        foldedRangeStart = 2,
        insideRange = 3,
        insideFoldedRange = 4,
        rangeEnd = 5
    };

    /** Replaces the tree. Ranges of one line are dropped with their children; folds are kept by start position. */
    void setRanges (FoldableLineRange::List newRoots);

    const FoldableLineRange::List& getRoots() const noexcept { return roots; }
    const FoldableLineRange::List& getAllRanges() const noexcept { return allRanges; }

    bool isHidden (int line) const noexcept { return line >= 0 && hiddenLines[line]; }
    bool isInDotBlock (int line) const noexcept { return line >= 0 && dotBlockLines[line]; }
    bool hasHiddenLines() const noexcept { return ! hiddenLines.isZero(); }

    void toggleFold (int startLine);
    void setFolded (int startLine, bool shouldBeFolded);

    /** Every range, nested ones and those that share a first line included, with one notice. */
    void setAllFolded (bool shouldBeFolded);
    void unfoldAt (int line);

    FoldableLineRange::WeakPtr getRangeStartingAt (int line) const;
    FoldableLineRange::WeakPtr getRangeContaining (int line) const;
    juce::Range<int> getLineRangeAt (int line) const;
    int getNearestFoldStart (int line) const;
    LineState getLineState (int line) const;

    void addListener (FoldableLineRange::Listener*);
    void removeListener (FoldableLineRange::Listener*);

private:
    void updateFoldState (FoldableLineRange::WeakPtr);

    /** Drops ranges of one line level by level; false when a parent link is wrong. */
    static bool checkLevel (FoldableLineRange::List&, FoldableLineRange* expectedParent);
    static void flatten (const FoldableLineRange::List&, FoldableLineRange::List& into);

    juce::BigInteger hiddenLines, dotBlockLines;
    vexa::WeakListenerList<FoldableLineRange::Listener> listeners;
    FoldableLineRange::List allRanges, roots;
};
} // namespace vxed
