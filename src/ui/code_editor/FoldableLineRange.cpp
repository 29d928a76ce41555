/*
 * Keeps a tree of foldable line ranges that follow edits of the text, and derives from it which
 * lines are hidden. The manager holds the tree as its roots and also as a flat list, which the
 * line queries walk. A new tree comes in through setRanges, which carries over the folds of the
 * old one. Each change made through the manager ends in updateFoldState, which recomputes the line
 * sets and then calls the listeners; setting a range's flag directly leaves the sets stale.
 */
#include "ui/code_editor/FoldableLineRange.h"

namespace vxed
{
FoldableLineRange::FoldableLineRange (const juce::CodeDocument& doc, juce::Range<int> lines)
    : start (doc, lines.getStart(), 0), end (doc, lines.getEnd(), 0)
{
    start.setPositionMaintained (true);
    end.setPositionMaintained (true);
}

// Clearing the master reference first turns weak pointers to this range null before its members
// go. The document must still exist, since the maintained positions are registered with it.
FoldableLineRange::~FoldableLineRange()
{
    masterReference.clear();
    start.setPositionMaintained (false);
    end.setPositionMaintained (false);
}

// The line of the end position belongs to the range, hence the added 1: a range built from 3 and 7
// reports 3 to 8, five lines. If an edit leaves the end before the start, the result is the first
// line alone.
juce::Range<int> FoldableLineRange::getLineRange() const noexcept
{
    auto first = start.getLineNumber();
    return { first, juce::jmax (first, end.getLineNumber()) + 1 };
}

void FoldableLineRange::addChild (Ptr child)
{
    child->setParent (this);
    children.add (child);
}

void FoldableLineRange::setEnd (int characterIndex) { end.setPosition (characterIndex); }

// True if this range or an ancestor is folded, whereas isFoldedItself looks at its own flag only.
bool FoldableLineRange::isFolded() const noexcept
{
    for (auto* r = this; r != nullptr; r = r->parent.get())
        if (r->folded)
            return true;

    return false;
}

int FoldableLineRange::getInnermostStartLine (int line) const noexcept
{
    if (! getLineRange().contains (line))
        return -1;

    for (auto* child : children)
        if (auto l = child->getInnermostStartLine (line); l != -1)
            return l;

    return getLineRange().getStart();
}

Bookmark FoldableLineRange::getBookmark() const
{
    // Walks with a copy, so the range's own start doesn't move.
    auto p = start;
    auto line = p.getLineNumber();
    juce::String text;

    for (;;)
    {
        auto c = p.getCharacter();
        auto before = p.getPosition();
        p.moveBy (1);

        // An unchanged position means the end of the document, where moveBy can't advance. Without
        // this test a last line without a line break would loop forever.
        if (p.getLineNumber() != line || p.getPosition() == before || c == '\n' || c == '\r')
            break;

        text << juce::String::charToString (c);
    }

    // A heading such as "## Setup" yields the name "Setup".
    return { text.trimCharactersAtStart ("#").trim(), line };
}

//======================================================================================================================

bool FoldManager::checkLevel (FoldableLineRange::List& level, FoldableLineRange* expectedParent)
{
    // Counts down so that a removal doesn't shift the entries still to be visited. A range of a
    // single line has nothing to hide, and its children leave the tree with it.
    for (int i = level.size(); --i >= 0;)
        if (auto r = level[i]->getLineRange(); r.getLength() <= 1)
            level.remove (i);

    for (auto* r : level)
    {
        if (r->getParent().get() != expectedParent)
            return false;

        if (! checkLevel (r->getChildren(), r))
            return false;
    }

    return true;
}

void FoldManager::flatten (const FoldableLineRange::List& level, FoldableLineRange::List& into)
{
    for (auto* r : level)
    {
        into.add (r);
        flatten (r->getChildren(), into);
    }
}

void FoldManager::setRanges (FoldableLineRange::List newRoots)
{
    checkLevel (newRoots, nullptr); // A wrong link is a builder's fault; the tree is taken as it is.

    FoldableLineRange::List newAll;
    flatten (newRoots, newAll);

    // The check above prunes the lists in place, so the flat list has to be made after it.
    auto oldRoots = roots;
    roots = newRoots;

    for (auto* old : allRanges)
    {
        if (old->isFoldedItself())
        {
            for (auto* r : newAll)
            {
                // A fold survives when the new tree holds a range equal to the old one; the first
                // such range takes it over.
                if (*r == *old)
                {
                    r->setFolded (true);
                    break;
                }
            }
        }
    }

    allRanges = newAll;

    // Both lists are already the new ones here, but the hidden lines still describe the old tree
    // until updateFoldState has run.
    listeners.call ([] (FoldableLineRange::Listener& l) { l.rangesRebuilt (nullptr); });

    updateFoldState (nullptr);
}

void FoldManager::toggleFold (int startLine)
{
    if (auto r = getRangeStartingAt (startLine); auto* range = r.get())
    {
        range->setFolded (! range->isFoldedItself());
        updateFoldState (r);
    }
}

// Goes through toggleFold only when the state differs, so a repeated request doesn't call the
// listeners.
void FoldManager::setFolded (int startLine, bool shouldBeFolded)
{
    if (auto r = getRangeStartingAt (startLine); auto* range = r.get())
        if (range->isFoldedItself() != shouldBeFolded)
            toggleFold (startLine);
}

void FoldManager::setAllFolded (bool shouldBeFolded)
{
    for (auto* r : allRanges)
        r->setFolded (shouldBeFolded);

    updateFoldState (nullptr);
}

// Opens every level around the line, because one folded ancestor would be enough to keep it
// hidden.
void FoldManager::unfoldAt (int line)
{
    for (auto* r : allRanges)
        if (r->getLineRange().contains (line))
            r->setFolded (false);

    updateFoldState (nullptr);
}

// The flattened tree is in pre-order, so the first lines never decrease along it: a walk for a line can stop at
// the first range that starts below it.

FoldableLineRange::WeakPtr FoldManager::getRangeStartingAt (int line) const
{
    for (auto* r : allRanges)
    {
        auto first = r->getLineRange().getStart();

        if (first == line)
            return r;

        if (first > line)
            break;
    }

    return {};
}

// Parents come before their children in the list, so the first hit is the outermost range around
// the line.
FoldableLineRange::WeakPtr FoldManager::getRangeContaining (int line) const
{
    for (auto* r : allRanges)
    {
        if (r->getLineRange().contains (line))
            return r;

        if (r->getLineRange().getStart() > line)
            break;
    }

    return {};
}

juce::Range<int> FoldManager::getLineRangeAt (int line) const
{
    if (auto* r = getRangeContaining (line).get())
        return r->isFoldedItself() ? juce::Range<int> (line, line + 1) : r->getLineRange();

    return {};
}

int FoldManager::getNearestFoldStart (int line) const
{
    if (auto* r = getRangeContaining (line).get())
        return r->getInnermostStartLine (line);

    return line;
}

FoldManager::LineState FoldManager::getLineState (int line) const
{
    bool inside = false;

    for (auto* r : allRanges)
    {
        auto lines = r->getLineRange();

        if (lines.getStart() > line)
            break;

        if (line == lines.getStart())
            return r->isFolded() ? LineState::foldedRangeStart : LineState::rangeStart;

        if (lines.contains (line) && r->isFolded())
            return LineState::insideFoldedRange;

        if (line == lines.getEnd() - 1)
            return LineState::rangeEnd;

        inside = inside || lines.contains (line);
    }

    return inside ? LineState::insideRange : LineState::none;
}

void FoldManager::addListener (FoldableLineRange::Listener* l) { listeners.add (l); }

void FoldManager::removeListener (FoldableLineRange::Listener* l) { listeners.remove (l); }

void FoldManager::updateFoldState (FoldableLineRange::WeakPtr changed)
{
    hiddenLines.clear();
    dotBlockLines.clear();

    for (auto* r : allRanges)
    {
        auto lines = r->getLineRange();
        auto count = lines.getLength() - 1;

        if (count <= 0)
            continue;

        if (r->getOpensWithDot())
            dotBlockLines.setRange (lines.getStart() + 1, count, true);

        // The range's own flag is enough, since a folded ancestor has already covered the lines of
        // its nested ranges.
        if (r->isFoldedItself())
            hiddenLines.setRange (lines.getStart() + 1, count, true);
    }

    listeners.call ([&changed] (FoldableLineRange::Listener& l) { l.foldingChanged (changed); });
}
} // namespace vxed
