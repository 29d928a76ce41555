/*
 * Maps document coordinates to the component through a zoom factor and a translation, held
 * together in one transform. Scrolling, zooming, resizing and caret tracking set zoomFactor,
 * xOffset or translation and end in updateViewTransform(), often by way of translateView(), which
 * limits the vertical translation. From there the transform goes to the child components, and the
 * visible area to the scroll bars and the document. The flags scrollBarsUpdating and
 * updatingDisplayedRange keep those reports from moving the view again through scrollBarMoved()
 * and visibleLinesChanged().
 */
#include "ui/code_editor/TextEditor.h"

#include "ui/code_editor/FullEditor.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"

namespace vxed
{
juce::Rectangle<float> TextEditor::getVisibleDocumentBounds() const
{
    // Undoes zoom and translation: at zoom 2 with a vertical translation of -100, a view 400
    // pixels high shows document y 50 to 250. It reads transform, so a new zoom or translation
    // shows here only after updateViewTransform().
    return getLocalBounds().toFloat().transformedBy (transform.inverted());
}

void TextEditor::updateViewTransform()
{
    if (translation.x > 0.0f)
        translation.x = getGutterWidth();

    closeAutocomplete (true, {}, {});
    transform = juce::AffineTransform (zoomFactor, 0.0f, translation.x, 0.0f, zoomFactor, translation.y);
    highlight.setViewTransform (transform);
    gutter.setViewTransform (transform);
    caret.setTransform (transform);
    linebreakDisplay.setTransform (transform);

    // Must follow the assignment of transform, whose inverse gives the visible area. The scroll
    // bar ranges set from these rectangles are in document units too.
    auto bounds = document.getBounds();
    auto visible = getVisibleDocumentBounds();

    {
        juce::ScopedValueSetter<bool> guard (scrollBarsUpdating, true);
        verticalScrollBar.setRangeLimits (bounds.getY(), juce::jmax (bounds.getBottom(), bounds.getY()), juce::sendNotificationSync);
        // Synchronously, while the guard holds: a later callback would move the view and close the popup.
        verticalScrollBar.setCurrentRange (visible.getY(), juce::jmax (visible.getHeight(), 0.0f), juce::sendNotificationSync);

        if (! linebreakEnabled)
        {
            horizontalScrollBar.setRangeLimits (bounds.getX(), juce::jmax (bounds.getRight(), bounds.getX()), juce::sendNotificationSync);
            horizontalScrollBar.setCurrentRange (visible.getX(), juce::jmax (visible.getWidth(), 0.0f), juce::sendNotificationSync);
        }
    }

    auto lines = document.getLinesInArea (visible);

    {
        juce::ScopedValueSetter<bool> guard (updatingDisplayedRange, true);
        document.setVisibleLineRange (lines);
    }

    // The ranges that hold the row below the first one on screen stay visible as headers.
    if (auto* full = dynamic_cast<FullEditor*> (getParentComponent()))
    {
        stickyLines.clearQuick();

        if (showStickyLines)
            for (auto* item : full->foldMap.getItems())
                item->collectStartLines (stickyLines, lines.getStart() + 1);
    }

    repaint();
}

// The horizontal argument is ignored; sideways movement goes through xOffset. With zoom 2, a
// document height of 1000 and a view of 400 pixels, the vertical translation stays between -1600
// and 0; a document shorter than the view is held at 0.
void TextEditor::translateView (float, float dy)
{
    auto h = zoomFactor * document.getBounds().getHeight();
    translation.x = getGutterWidth() + xOffset;
    translation.y = juce::jlimit (juce::jmin ((float) getHeight() - h, 0.0f), 0.0f, translation.y + dy);
    updateViewTransform();
}

// Keeps one row in place on screen while the zoom changes: that of the first selection's caret, or
// the first visible row if that caret is out of view. The limits in translateView() can still
// shift it.
void TextEditor::anchoredZoom (float newZoom)
{
    auto first = document.getSelection (0).caret;
    auto firstRow = getFirstRowOnScreen();

    if (first.x < firstRow || first.x >= firstRow + getNumDisplayedRows())
        first.x = firstRow;

    // Read before the wrap width and the transform change. With a baseline at 100, zoom 1 and
    // translation -50 it is 50; at zoom 2 the same baseline scales to 200, and a correction of
    // -100 brings it back to 50.
    auto y0 = juce::Point<float> (0.0f, document.getLineY (first.x, TextDocument::LinePart::baseline)).transformedBy (transform).y;
    zoomFactor = newZoom;
    updateLineBreakWidth();
    updateViewTransform();

    auto y1 = document.getLineY (first.x, TextDocument::LinePart::baseline) * zoomFactor;
    translateView (0.0f, -(y1 + translation.y - y0));
}

void TextEditor::zoomBy (float factor)
{
    closeAutocomplete (true, {}, {});
    anchoredZoom (juce::jlimit (0.5f, 4.0f, zoomFactor * factor));
}

// No limit is applied here, unlike in zoomBy(); the value must be above zero, because sizes are
// divided by it.
void TextEditor::setZoomFactor (float newZoom) { anchoredZoom (newZoom); }

int TextEditor::getFirstRowOnScreen() const { return document.getLinesInArea (getVisibleDocumentBounds()).getStart(); }

int TextEditor::getNumDisplayedRows() const
{
    return juce::roundToInt ((float) getHeight() / zoomFactor / document.getRowHeight());
}

void TextEditor::scrollToRow (int line)
{
    translation.y = -document.getLineY (line, TextDocument::LinePart::slotTop) * zoomFactor;
    translateView (0.0f, 0.0f);
}

void TextEditor::centreOnRow (float row)
{
    // The row to put at the top, half a screen above the target: row 100 with 24 rows on screen
    // gives 88. A negative result means the target is near the start, and the view goes to the
    // top.
    auto c = (int) (row - (float) getNumDisplayedRows() * 0.5f);
    auto cell = document.getRangeRectangles (juce::jmax (0, c), { 0, 1 }, TextDocument::EndMode::lastCharacter);
    auto y = -(float) juce::roundToInt (cell.isEmpty() ? 0.0f : cell.getRectangle (0).getY());

    if (c < 0)
        y = 0.0f;

    if (y == translation.y)
        return;

    // The limit is in document units, hence the height divided by the zoom; the result is scaled
    // to pixels afterwards.
    auto low = juce::jmin ((float) getHeight() / zoomFactor - document.getBounds().getHeight(), 0.0f);
    translation.y = zoomFactor * juce::jlimit (low, 0.0f, y);
    updateViewTransform();
}

void TextEditor::visibleLinesChanged (juce::Range<int> lines)
{
    if (updatingDisplayedRange)
        return;

    centreOnRow ((float) (lines.getStart() + (lines.getEnd() - lines.getStart()) / 2));
}

void TextEditor::ensureCaretVisible()
{
    if (getWidth() == 0 || getHeight() == 0)
        return;

    auto caret = document.getSelections().getLast().caret;

    // Opened before it is measured: on the folded layout the caret of a long fold would stay off screen.
    if (document.getFoldManager().isHidden (caret.x))
        document.getFoldManager().unfoldAt (caret.x);

    auto top = document.getLineY (caret.x, TextDocument::LinePart::slotTop) * zoomFactor + translation.y;
    auto bottom = document.getLineY (caret.x, TextDocument::LinePart::textBottom) * zoomFactor + translation.y;
    auto cells = document.getRangeRectangles (caret.x, { caret.y, caret.y + 1 }, TextDocument::EndMode::afterLastCharacter);
    auto cell = (cells.isEmpty() ? juce::Rectangle<float>() : cells.getRectangle (0)).transformedBy (transform);
    auto gutter = getGutterWidth();
    // The caret stays clear of both scroll bars, and the offset never goes right of the gutter.
    auto textRight = (float) verticalScrollBar.getX();

    if (! linebreakEnabled && cell.getRight() > textRight)
    {
        xOffset -= cell.getRight() - textRight;
        translateView (0.0f, 0.0f);
    }
    else if (gutter > 0.0f && cell.getX() < gutter)
    {
        // With the cell at 10, a gutter of 40 and an offset of -100, the offset becomes -70, which
        // moves the cell right to the gutter's edge.
        xOffset = juce::jmin (0.0f, xOffset - (cell.getX() - gutter));
        translateView (0.0f, 0.0f);
    }

    auto limit = (float) getHeight() - (horizontalScrollBar.isVisible() ? (float) horizontalScrollBar.getHeight() : 0.0f);

    // An open search box covers the bottom: the caret stays clear of it by its height again.
    if (currentSearchBox != nullptr)
        limit -= 2.0f * (float) currentSearchBox->getHeight();

    if (top < 0.0f)
        translateView (0.0f, -top);
    else if (bottom > limit)
        translateView (0.0f, limit - bottom);
}

void TextEditor::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (scrollBarsUpdating)
        return;

    // The bar counts in document units: at zoom 2 a start of 50 is a translation of -100 pixels.
    auto d = -zoomFactor * (float) newRangeStart;

    if (bar == &verticalScrollBar)
    {
        translation.y = juce::jmax (-document.getBounds().getHeight() * zoomFactor, juce::jmin (0.0f, d));
    }
    else
    {
        // The offset is the bar's own: the gutter's width goes into the translation once, not into the next step too.
        xOffset = d;
        translation.x = d == 0.0f ? getGutterWidth() : d;
    }

    updateViewTransform();
}

void TextEditor::updateLineBreakWidth()
{
    // In document units: 800 pixels less a gutter of 40 wrap at 380 when the zoom is 2. It depends
    // on lineBreakWidth from resized() and has to run again after a change of zoom.
    document.setWrapWidth (linebreakEnabled ? (int) (((float) lineBreakWidth - getGutterWidth()) / zoomFactor) : -1);
}

void TextEditor::setLineBreaksEnabled (bool shouldBreak)
{
    if (shouldBreak == linebreakEnabled)
        return;

    linebreakEnabled = shouldBreak;

    // The horizontal bar is hidden while lines break, so an offset left over could not be scrolled
    // back with it.
    if (linebreakEnabled)
        xOffset = 0.0f;

    resized();
    updateLineBreakWidth();
    translateView (0.0f, 0.0f);
}

void TextEditor::resized()
{
    auto w = getWidth(), h = getHeight();
    auto s = juce::jmin (w, 14);
    verticalScrollBar.setBounds (w - s, 0, s, h);
    w -= s;

    auto strip = linebreakEnabled ? juce::jmin (w, 15) : 0;
    w -= strip;
    linebreakDisplay.setVisible (linebreakEnabled);
    linebreakDisplay.setBounds (w, 0, strip, h);

    lineBreakWidth = w - 16;
    updateLineBreakWidth();

    // The text area, left of the scroll bar and the strip: the gutter draws only its own column of it.
    caret.setBounds (getLocalBounds());
    highlight.setBounds (0, 0, w, h);
    highlight.updateSelections();
    gutter.setBounds (0, 0, w, h);

    if (currentSearchBox != nullptr)
    {
        auto boxHeight = getSearchBoxHeight();
        currentSearchBox->setBounds (0, getHeight() - boxHeight, getWidth(), boxHeight);
    }

    auto g = juce::jmin (getWidth(), (int) getGutterWidth());
    auto b = juce::jmin (getHeight(), 14);
    horizontalScrollBar.setVisible (! linebreakEnabled);
    horizontalScrollBar.setBounds (g, getHeight() - b, getWidth() - g, b);

    // Comes last, because the new height and wrap width change the limits of the vertical
    // translation.
    translateView (0.0f, 0.0f);
}

void TextEditor::focusGained (FocusChangeType cause)
{
    if (onFocusChange)
        onFocusChange (cause, true);

    caret.startTimer (50);
    caret.resetBlink();
    repaint();
}

void TextEditor::focusLost (FocusChangeType cause)
{
    if (onFocusChange)
        onFocusChange (cause, false);

    // A click into the help of the completion popup keeps the popup open.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (dynamic_cast<vexa::SimpleMarkdownDisplay*> (focused) != nullptr
            || focused->findParentComponentOfClass<vexa::SimpleMarkdownDisplay>() != nullptr)
            return;

    // Not reached when the focus went into the help, so the caret timer keeps running in that case
    // as well.
    closeAutocomplete (true, {}, {});
    caret.stopTimer();
    caret.repaint();
    repaint();
}
} // namespace vxed
