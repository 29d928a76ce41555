#include "ui/code_editor/TextEditor.h"

namespace vxed
{
namespace
{
constexpr int scrollBarThickness = 12;
}

float TextEditor::getGutterWidth() const noexcept
{
    auto digits = juce::String (juce::jmax (1, document.getLineCount())).length();
    return ((float) juce::jmax (3, digits) + 3.0f) * document.getCharacterCell().getWidth() * zoomFactor;
}

juce::Rectangle<float> TextEditor::getVisibleDocumentArea() const
{
    return getLocalBounds().toFloat().withLeft (getGutterWidth()).transformedBy (transform.inverted());
}

void TextEditor::updateViewTransform()
{
    transform = juce::AffineTransform::scale (zoomFactor).translated (translation.x + xOffset + getGutterWidth(), translation.y);
    updateVisibleLines();
    updateScrollBars();
    repaint();
}

void TextEditor::updateVisibleLines()
{
    if (updatingDisplayedRange && document.getVisibleLineRange().getLength() > 0)
        return;

    document.setVisibleLineRange (document.getLinesInArea (getVisibleDocumentArea()));
}

void TextEditor::updateScrollBars()
{
    juce::ScopedValueSetter<bool> guard (scrollBarsUpdating, true);
    auto bounds = document.getBounds();
    auto visible = getVisibleDocumentArea();

    verticalScrollBar.setRangeLimits (0.0, bounds.getBottom() + visible.getHeight() * 0.5, juce::dontSendNotification);
    verticalScrollBar.setCurrentRange (visible.getY(), visible.getHeight(), juce::dontSendNotification);
    horizontalScrollBar.setRangeLimits (0.0, juce::jmax (bounds.getRight(), visible.getWidth()), juce::dontSendNotification);
    horizontalScrollBar.setCurrentRange (visible.getX(), visible.getWidth(), juce::dontSendNotification);
    horizontalScrollBar.setVisible (! linebreakEnabled);
}

void TextEditor::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (scrollBarsUpdating)
        return;

    if (bar == &verticalScrollBar)
        translation.y = -(float) newRangeStart * zoomFactor;
    else
        xOffset = -(float) newRangeStart * zoomFactor;

    updateViewTransform();
}

void TextEditor::zoomBy (float factor)
{
    auto topLine = document.getVisibleLineRange().getStart();
    zoomFactor = juce::jlimit (0.25f, 4.0f, zoomFactor * factor);
    translation.y = -document.getLineY (topLine, TextDocument::LinePart::slotTop) * zoomFactor;
    updateViewTransform();
}

void TextEditor::translateView (float dx, float dy)
{
    auto maxY = juce::jmax (0.0f, document.getBounds().getBottom() * zoomFactor - (float) getHeight() * 0.5f);
    translation.y = juce::jlimit (-maxY, 0.0f, translation.y + dy);

    if (! linebreakEnabled)
    {
        auto maxX = juce::jmax (0.0f, document.getBounds().getRight() * zoomFactor - (float) getWidth() * 0.5f);
        xOffset = juce::jlimit (-maxX, 0.0f, xOffset + dx);
    }

    updateViewTransform();
}

void TextEditor::scrollToRow (int row, bool centre)
{
    auto y = document.getLineY (row, TextDocument::LinePart::slotTop) * zoomFactor;

    if (centre)
        y -= (float) getHeight() * 0.5f;

    translation.y = -juce::jmax (0.0f, y);
    updateViewTransform();
}

void TextEditor::ensureCaretVisible()
{
    auto caret = document.getSelections().getLast().caret;
    auto r = document.getCharacterBounds (caret, TextDocument::EndMode::afterLastCharacter);
    auto area = getVisibleDocumentArea();
    auto rowHeight = document.getRowHeight();
    bool moved = false;

    if (r.getY() < area.getY())
    {
        translation.y = -r.getY() * zoomFactor;
        moved = true;
    }
    else if (r.getBottom() > area.getBottom() - rowHeight)
    {
        translation.y = -(r.getBottom() + rowHeight - area.getHeight()) * zoomFactor;
        moved = true;
    }

    if (! linebreakEnabled)
    {
        if (r.getX() < area.getX())
        {
            xOffset = juce::jmin (0.0f, -(r.getX() - 6.0f) * zoomFactor);
            moved = true;
        }
        else if (r.getRight() > area.getRight() - 10.0f)
        {
            xOffset = -(r.getRight() + 10.0f - area.getWidth()) * zoomFactor;
            moved = true;
        }
    }

    if (moved)
        updateViewTransform();
    else
        updateVisibleLines();
}

void TextEditor::setLineBreakEnabled (bool shouldBreak)
{
    linebreakEnabled = shouldBreak;
    resized();
}

void TextEditor::resized()
{
    auto b = getLocalBounds();
    verticalScrollBar.setBounds (b.removeFromRight (scrollBarThickness));
    horizontalScrollBar.setBounds (b.removeFromBottom (scrollBarThickness));

    if (linebreakEnabled)
    {
        xOffset = 0.0f;
        auto width = ((float) getWidth() - getGutterWidth() - (float) scrollBarThickness) / zoomFactor - 12.0f;
        document.setWrapWidth (juce::jmax (20, (int) width));
    }
    else
    {
        document.setWrapWidth (-1);
    }

    updateViewTransform();
}
} // namespace vxed
