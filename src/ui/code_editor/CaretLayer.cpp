/*
 * Draws two overlays for the text editor: the blinking carets, and the arrows that mark wrapped
 * lines. Both read their positions from the document at paint time and map them through a
 * transform that the owner has to keep current. A timer advances the caret's blink phase, from
 * which paint() derives the opacity.
 */
#include "ui/code_editor/CaretLayer.h"

namespace vxed
{
// Mouse clicks pass through to the component below.
CaretLayer::CaretLayer (TextDocument& d) : document (d) { setInterceptsMouseClicks (false, false); }

juce::Array<juce::Rectangle<float>> CaretLayer::getCaretRectangles() const
{
    juce::Array<juce::Rectangle<float>> result;
    auto rowHeight = document.getRowHeight();

    for (auto& s : document.getSelections())
    {
        // Carets inside a folded region have no visible row.
        if (document.getFoldManager().isHidden (s.caret.x))
            continue;

        auto cell = document.getCharacterBounds (s.caret, TextDocument::EndMode::afterLastCharacter);
        // In a cell narrower than 1.5 the bar is centred on the cell; otherwise it starts at the
        // left edge.
        juce::Rectangle<float> r (cell.getX() + (juce::jmin (cell.getWidth(), 1.5f) - 1.5f) * 0.5f,
                                  cell.getY() + (cell.getHeight() - rowHeight) * 0.5f, 1.5f, rowHeight);

        // Half the bar's width, which centres it on the boundary between two characters. At column
        // 0 it stays put, so it does not reach left of the text.
        if (s.caret.y != 0)
            r = r.translated (-0.75f, 0.0f);

        r = r.transformedBy (transform);
        // The extra pixel above and below is added after the transform, so it does not grow with
        // the zoom.
        result.add ({ r.getX(), r.getY() - 1.0f, juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight() + 2.0f) });
    }

    return result;
}

float CaretLayer::getBlinkAlpha() const
{
    if (! isTimerRunning())
        return 0.6f;

    // Values up to 0.3 become 0, which gives a clear off phase. Phase 0 gives 0.5, so the caret is
    // visible right after resetBlink().
    auto v = std::sin (blinkPhase) * 0.5f + 0.5f;
    return v > 0.3f ? v : 0.0f;
}

void CaretLayer::resetBlink()
{
    blinkPhase = 0.0f;
    repaint();
}

void CaretLayer::setTransform (const juce::AffineTransform& t)
{
    transform = t;
    repaint();
}

void CaretLayer::timerCallback()
{
    blinkPhase += 0.32f;

    // Only the small areas around the carets, not the whole editor.
    for (auto r : getCaretRectangles())
        repaint (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (r.getX()) - 3, (int) std::floor (r.getY()) - 3,
                                                           (int) std::ceil (r.getRight()) + 3, (int) std::ceil (r.getBottom()) + 3));
}

void CaretLayer::paint (juce::Graphics& g)
{
    auto* parent = getParentComponent();
    auto colour = parent != nullptr ? parent->findColour (juce::CaretComponent::caretColourId) : juce::Colours::white;
    auto p = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Makes the bar a whole number of physical pixels wide: at a scale of 1.5 it is 1.33 units,
    // which is 2 pixels.
    auto barWidth = p < 1.0f ? 2.0f : 2.0f * std::floor (p) / p;
    auto q = juce::Component::getApproximateScaleFactorForComponent (this) / juce::jmax (p, 0.01f);
    auto singleCaret = document.getNumSelections() == 1 && document.getSelection (0).isCollapsed();
    auto alpha = getBlinkAlpha();
    auto* top = getTopLevelComponent();

    for (auto r : getCaretRectangles())
    {
        g.setColour (colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f))));
        auto onTop = top->getLocalPoint (this, r.getTopLeft());
        // Snaps x to a grid of step q in the top-level component, which keeps the bar's edge
        // steady: with q at 0.5, 10.3 becomes 10.5.
        onTop.x = std::round (onTop.x / q) * q;
        auto x = getLocalPoint (top, onTop).x;
        g.fillRect (juce::Rectangle<float> (x, r.getY(), barWidth, r.getHeight()));

        // The faint band across the row appears only for a single caret without a selection.
        if (singleCaret)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0a));
            g.fillRect (juce::Rectangle<float> (0.0f, r.getY(), (float) juce::jmax (getWidth(), 0), r.getHeight()));
        }
    }
}

//======================================================================================================================

void LineBreakStrip::setTransform (const juce::AffineTransform& t)
{
    transform = t;
    repaint();
}

void LineBreakStrip::paint (juce::Graphics& g)
{
    // A return arrow: down the right side, then left to an arrow head.
    juce::Path icon;
    icon.startNewSubPath (9.0f, 0.0f);
    icon.lineTo (9.0f, 6.0f);
    icon.lineTo (3.0f, 6.0f);
    juce::Path arrow;
    // The stroke becomes a filled outline, so one fillPath() call can draw it together with the
    // arrow head.
    juce::PathStrokeType (1.5f).createStrokedPath (arrow, icon);
    arrow.addTriangle (0.0f, 6.0f, 4.0f, 3.0f, 4.0f, 9.0f);

    if (g.getClipBounds().isEmpty())
        return;

    auto& code = document.getCodeDocument();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));

    for (int i = 0; i < code.getNumLines(); ++i)
    {
        auto y = document.getLineY (i, TextDocument::LinePart::slotTop);
        auto rows = document.getNumRowsForLine (i);

        // One arrow for each row that continues on the next: a line of three rows gets two, an
        // unwrapped line none.
        for (int r = 0; r < rows - 1; ++r)
        {
            auto s = juce::jmax (0.0f, (float) getWidth() - 6.0f);
            auto square = juce::Rectangle<float> (3.0f, y + 3.0f, s, s).transformedBy (transform);
            // A fresh copy each time, because scaleToFit() changes the path.
            auto p = arrow;

            if (! p.isEmpty() && square.getHeight() > 0.0f)
            {
                p.scaleToFit (0.0f, square.getY(), square.getWidth(), square.getHeight(), true);
                g.fillPath (p);
            }

            y += document.getFontHeight();
        }
    }
}
} // namespace vxed
