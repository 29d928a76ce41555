/*
 * Turns mouse input into carets, selections, zoom and scrolling, finds the tooltip for a point,
 * and builds and answers the context and bookmark menus. A press sets the caret that a drag then
 * extends and that a double or triple click widens to words or lines. Menus answer asynchronously,
 * so their callbacks hold a SafePointer and do nothing once the editor is deleted. Presses and
 * tooltips also test the parameter stops, using the outlines stored by the last paint.
 */
#include "ui/code_editor/TextEditor.h"

#include "ui/code_editor/FullEditor.h"

#include "ui/style/look_and_feel/PopupLookAndFeel.h"

namespace vxed
{
namespace
{
// JUCE reports 0 for a menu closed without a choice, so no item has that value. The bookmark menu
// uses line + 1 as its item ids, which are positive; the entry that adds a bookmark is negative to
// stay clear of them.
enum MenuItem
{
    cutItem = 1,
    copyItem,
    pasteItem,
    selectAllItem,
    undoItem,
    redoItem,
    forwardItem,
    backItem,
    foldAllItem,
    unfoldAllItem,
    lineBreaksItem = 12,
    autoAutocompleteItem,
    stickyLinesItem,
    addBookmarkItem = -1
};

/** The look-and-feel lives as long as the menu it draws. Shown asynchronously, as every prompt is: no modal loop runs
    inside a host's window. */
void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> done)
{
    auto laf = std::make_shared<vexa::PopupLookAndFeel>();
    menu.setLookAndFeel (laf.get());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [laf, done = std::move (done)] (int result) { done (result); });
}
} // namespace

void TextEditor::mouseMove (const juce::MouseEvent&) { tooltipManager.startWaiting(); }

void TextEditor::mouseExit (const juce::MouseEvent&)
{
    tooltipManager.stopTimer();
    tooltipManager.hide();
}

// The first hit wins: a parameter stop, the current error, the other markers, then the identifier
// under the pointer. The point is in the editor's coordinates, and empty data means there is
// nothing to show.
TooltipWithArea::Data TextEditor::getTooltip (juce::Point<float> point)
{
    for (int i = 0; i < parameterSelections.size(); ++i)
    {
        // The area was already transformed to editor coordinates when it was painted, so the point
        // is compared as it is. A stop without an outline has empty bounds and is not hit.
        auto bounds = parameterSelections[i]->area.getBounds();

        if (bounds.contains (point))
        {
            TooltipWithArea::Data d;
            d.id = juce::Identifier ("ps" + juce::String (i));
            d.relativePosition = bounds.getBottomLeft();
            d.text = parameterSelections[i]->initialText;
            return d;
        }
    }

    if (currentError != nullptr)
        if (auto d = currentError->getTooltip (transform, point); d.text.isNotEmpty())
            return d;

    for (auto& marker : errorMarkers)
        if (auto d = marker->getTooltip (transform, point); d.text.isNotEmpty())
            return d;

    if (! tokenTooltipFunction)
        return {};

    auto p = document.positionFromPoint (toDocument (point));
    auto start = p, end = p;
    document.navigate (start, Target::identifier, Direction::previousColumn);
    document.navigate (end, Target::identifier, Direction::nextColumn);
    auto word = document.getTextInSelection ({ start, end });

    if (word.isEmpty())
        return {};

    TooltipWithArea::Data d;
    d.id = juce::Identifier (word);
    d.text = tokenTooltipFunction (word, start.x);
    auto rows = document.getRangeRectangles (start.x, { start.y, juce::jmax (start.y, end.y) }, TextDocument::EndMode::lastCharacter);
    auto r = rows.isEmpty() ? juce::Rectangle<float>() : rows.getRectangle (0);
    // The rectangle is in document units here, unlike the bounds of a stop above, so it still has
    // to pass through the transform.
    d.relativePosition = r.getBottomLeft().transformedBy (transform);
    return d;
}

void TextEditor::mouseDown (const juce::MouseEvent& e)
{
    tooltipManager.hide();

    tokenHighlights.clearQuick();

    if (mouseInputDisabled)
        return;

    // A hidden editor of a large document has let its layout go stale: the press is placed on a fresh one.
    if (isInactive())
        activate();

    closeAutocomplete (true, {}, {});

    for (auto* stop : parameterSelections)
    {
        if (stop->area.getBounds().contains (e.position))
        {
            setParameterSelections (parameterSelections, stop, true);
            return;
        }
    }

    // A press beside the stops ends the stepping, but the list stays, so they are still drawn and
    // can be clicked again.
    currentParameterSelection = nullptr;
    auto p = positionAt (e.position);

    // Further clicks of a series are handled in mouseDoubleClick, which needs the carets that the
    // first press left.
    if (e.getNumberOfClicks() > 1)
        return;

    if (e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
    {
        if (e.mods.isMiddleButtonDown() || e.mods.isShiftDown())
            showBookmarkMenu();
        else
            showContextMenu (e);

        return;
    }

    if (e.mods.isShiftDown())
    {
        auto s = document.getSelection (0);
        auto start = s.getStart(), end = s.getEnd();
        auto anchor = (start.x + end.x) / 2 < p.x ? start : end;
        document.setSelections ({ Selection (p, anchor) }, false);
        return;
    }

    auto selections = document.getSelections();

    // A press on a bare caret leaves the whole set alone, even without Ctrl, so a double click
    // there can widen several carets at once.
    for (auto& s : selections)
        if (s.isCollapsed() && s.caret == p)
            return;

    if (! e.mods.isCommandDown())
        selections.clearQuick();

    selections.add (Selection (p));
    document.setSelections (selections, true);
    activate();
}

void TextEditor::mouseDrag (const juce::MouseEvent& e)
{
    // The popup button too: a right drag would move the selection under the open menu.
    if (mouseInputDisabled || e.mods.isMiddleButtonDown() || e.mods.isPopupMenu()
        || ! e.mouseWasDraggedSinceMouseDown())
        return;

    if (e.mods.isAltDown())
    {
        // A block of carets, one per line between the press and the pointer, whichever is higher.
        auto a = positionAt (e.mouseDownPosition), b = positionAt (e.position);
        juce::Array<Selection> block;

        for (int line = juce::jmin (a.x, b.x); line <= juce::jmax (a.x, b.x); ++line)
        {
            // Each caret and anchor stays within its own line, which may be shorter than the dragged columns.
            auto length = document.getLineLength (line);
            block.add (Selection ({ line, juce::jmin (b.y, length) }, { line, juce::jmin (a.y, length) }));
        }

        document.setSelections (block, true);
        tokenHighlights.clearQuick();
        return;
    }

    // A pointer over the gutter counts as one just right of it, so dragging there still selects
    // from the text beside it.
    auto x = juce::jmax (e.position.x, getGutterWidth() + 5.0f);
    auto c = positionAt ({ x, e.position.y });
    auto first = document.getSelection (0);
    Selection s (c, first.anchor);
    s.token = first.token;
    document.setSelections ({ s }, true);
    ensureCaretVisible();
    tokenHighlights.clearQuick();
}

void TextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (mouseInputDisabled)
        return;

    // JUCE calls this again for the third and later clicks with a higher count, so the count picks
    // word, line or nothing.
    if (e.getNumberOfClicks() == 2)
    {
        // The first click of the pair placed the caret, added one with Ctrl, or hit a caret and kept them all.
        document.navigateSelections (Target::identifier, Direction::previousColumn, 0);
        document.navigateSelections (Target::identifier, Direction::nextColumn, 1);
        highlightOccurrences();
    }
    else if (e.getNumberOfClicks() == 3)
    {
        document.navigateSelections (Target::line, Direction::previousColumn, 0);
        document.navigateSelections (Target::line, Direction::nextColumn, 1);
        tokenHighlights.clearQuick();
    }
    else
    {
        tokenHighlights.clearQuick();
    }

    repaint();
}

void TextEditor::highlightOccurrences()
{
    tokenHighlights.clearQuick();
    auto first = document.getSelection (0);
    auto word = document.getTextInSelection (first);

    if (word.isEmpty() || word.containsChar ('\n'))
        return;

    // Whole words, where a letter or a digit continues a word and an underscore does not.
    for (int line = 0; line < document.getLineCount(); ++line)
    {
        auto& text = document.getLine (line);

        // The search resumes one character on, so a rejected hit cannot hide a later one. For
        // "gain" in "gain pre_gain gain2" the hits at 0 and 9 pass, as an underscore does not
        // continue a word, and the one at 14 fails because a 2 follows.
        for (int i = text.indexOf (word); i >= 0; i = text.indexOf (i + 1, word))
        {
            juce::juce_wchar before = i > 0 ? text[i - 1] : 0;
            // At the end of the line this reads the string's terminating 0, which is neither
            // letter nor digit.
            juce::juce_wchar after = text[i + word.length()];

            if (juce::CharacterFunctions::isLetterOrDigit (before) || juce::CharacterFunctions::isLetterOrDigit (after))
                continue;

            Selection s ({ line, i }, { line, i + word.length() });

            // Both are normalised because the selection may run backwards, and the selected word
            // itself gets no frame.
            if (s.normalised() != first.normalised())
                tokenHighlights.add (s);
        }
    }
}

void TextEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCommandDown())
        return zoomBy (1.0f + wheel.deltaY / 5.0f);

    auto shift = e.mods.isShiftDown();

    if (! linebreakEnabled && (shift || wheel.deltaX != 0.0f))
    {
        auto d = shift ? wheel.deltaY : wheel.deltaX;

        // The offset is zero or negative. The first move to the right starts from minus the gutter
        // width: with a gutter of 40 and a deltaX of -0.1 it goes from 0 to -40 and then, by 16
        // more, to -56.
        if (d < 0.0f)
            xOffset = juce::jmin (xOffset, -getGutterWidth());

        xOffset = juce::jmax (xOffset + d * 160.0f, -(document.getBounds().getWidth() * zoomFactor));
        xOffset = juce::jmin (xOffset, 0.0f);
    }

    translateView (0.0f, shift ? 0.0f : wheel.deltaY * 160.0f);
}

void TextEditor::mouseMagnify (const juce::MouseEvent&, float scaleFactor) { zoomBy (scaleFactor); }

juce::MouseCursor TextEditor::getMouseCursor()
{
    return getMouseXYRelative().x < getGutterWidth() ? juce::MouseCursor::NormalCursor : juce::MouseCursor::IBeamCursor;
}

//======================================================================================================================

void TextEditor::showContextMenu (const juce::MouseEvent& e)
{
    showMenu (createContextMenu (e), *this, [safe = juce::Component::SafePointer<TextEditor> (this)] (int result) {
        if (auto* editor = safe.getComponent())
            editor->handleContextMenuResult (result);
    });
}

juce::PopupMenu TextEditor::createContextMenu (const juce::MouseEvent& e)
{
    juce::PopupMenu m;
    auto& undo = document.getCodeDocument().getUndoManager();
    // There are two histories: the code document's holds the text edits for Undo and Redo, while
    // this one serves Back and Forward.
    auto& carets = document.getUndoManager();
    auto hasSelection = ! document.getSelection (0).isCollapsed();

    m.addSeparator();
    m.addItem (cutItem, "Cut", hasSelection);
    m.addItem (copyItem, "Copy", hasSelection);
    m.addItem (pasteItem, "Paste", juce::SystemClipboard::getTextFromClipboard().isNotEmpty());
    m.addItem (selectAllItem, "Select All");
    m.addSeparator();
    m.addItem (undoItem, "Undo", undo.canUndo());
    m.addItem (redoItem, "Redo", undo.canRedo());
    m.addSeparator();
    m.addSectionHeader ("View options");
    m.addItem (backItem, "Back", carets.canUndo());
    m.addItem (forwardItem, "Forward", carets.canRedo());
    m.addItem (foldAllItem, "Fold all");
    m.addItem (unfoldAllItem, "Unfold all");
    m.addItem (lineBreaksItem, "Enable line breaks", true, linebreakEnabled);
    m.addItem (autoAutocompleteItem, "Autoshow Autocomplete", true, showAutocompleteAutomatically);
    m.addItem (stickyLinesItem, "Show sticky lines on top", true, showStickyLines);
    m.addSeparator();

    for (auto& f : popupMenuFunctions)
        if (f)
            f (*this, m, e);

    return m;
}

// The registered functions see the result first, and the first to return true keeps it from the
// built-in actions. A dismissed menu arrives as 0 and falls through to the default case.
void TextEditor::handleContextMenuResult (int result)
{
    for (auto& f : popupMenuResultFunctions)
        if (f && f (*this, result))
            return;

    performPopupMenuAction (result);
}

void TextEditor::performPopupMenuAction (int result)
{
    auto& folds = document.getFoldManager();

    switch (result)
    {
        case cutItem: cut(); break;
        case copyItem: copy(); break;
        case pasteItem: paste(); break;
        case selectAllItem: selectAroundCarets (Target::document); break;
        case undoItem: undo(); break;
        case redoItem: redo(); break;
        case backItem: document.getUndoManager().undo(); break;
        case forwardItem: document.getUndoManager().redo(); break;
        case foldAllItem:
        case unfoldAllItem: folds.setAllFolded (result == foldAllItem); break;
        // The settings items pass on the inverted value to be saved; the members themselves are
        // not changed here.
        case lineBreaksItem: FullEditor::saveSetting (this, "LineBreaks", ! linebreakEnabled); break;
        case autoAutocompleteItem: FullEditor::saveSetting (this, "AutoAutocomplete", ! showAutocompleteAutomatically); break;
        case stickyLinesItem: FullEditor::saveSetting (this, "ShowStickyLines", ! showStickyLines); break;
        default: break;
    }

    repaint();
}

void TextEditor::performBookmarkMenuAction (int result)
{
    if (result == addBookmarkItem)
        addBookmarkComment();
    else if (result > 0)
        scrollToRow (result - 1);
}

juce::PopupMenu TextEditor::createBookmarkMenu()
{
    juce::PopupMenu m;
    auto marks = document.getCustomBookmarks();

    if (! marks.isEmpty())
    {
        m.addSectionHeader ("Custom Bookmarks");

        for (auto& b : marks)
            m.addItem (b.line + 1, b.text);
    }

    m.addSeparator();
    m.addItem (addBookmarkItem, "Add custom bookmark");

    if (auto& roots = document.getFoldManager().getRoots(); ! roots.isEmpty())
    {
        m.addSeparator();
        m.addSectionHeader ("Automatic bookmarks");

        // Two levels are listed, the roots and their direct children, which are indented by spaces
        // in the text.
        for (auto* root : roots)
        {
            auto b = root->getBookmark();
            m.addItem (b.line + 1, b.text);

            for (auto* child : root->getChildren())
            {
                auto c = child->getBookmark();
                m.addItem (c.line + 1, "   " + c.text);
            }
        }
    }

    return m;
}

void TextEditor::showBookmarkMenu()
{
    showMenu (createBookmarkMenu(), *this, [safe = juce::Component::SafePointer<TextEditor> (this)] (int result) {
        if (auto* editor = safe.getComponent())
            editor->performBookmarkMenuAction (result);
    });
}

void TextEditor::addBookmarkComment()
{
    document.navigateSelections (Target::lineIndent, Direction::previousColumn, 2);
    insert ("//! Enter bookmark title\n");

    // The title is left selected, ready to be typed over.
    auto s = document.getSelection (0);

    // The title has 20 characters and the newline is one more. From behind the newline, 21 steps
    // take the anchor to the E of "Enter", and one step takes the caret before the newline, so
    // exactly the title is selected.
    for (int i = 0; i < 21; ++i)
        document.stepCharacter (s.anchor, false);

    document.stepCharacter (s.caret, false);
    document.setSelection (0, s, true);
}
} // namespace vxed
