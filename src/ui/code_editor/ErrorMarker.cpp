/*
 * Keeps an error's code range with its underline and hover area, draws the zigzag and answers
 * tooltip queries. updateGeometry() stores both shapes untransformed, and drawing and hit testing
 * apply the caller's transform each time. Once the layout changes it has to run again, or both use
 * the old places.
 */
#include "ui/code_editor/ErrorMarker.h"

namespace vxed
{
ErrorMarker::ErrorMarker (TextDocument& d, int startIndex, int endIndex, const juce::String& text, bool warning)
    : useWarningColour (warning), document (d), range (d.getCodeDocument(), startIndex, endIndex), message (text)
{
    updateGeometry();
}

void ErrorMarker::updateGeometry()
{
    auto s = getSelection();
    underline = document.getSelectionSegments (s, 2);
    auto rectangles = document.getSelectionArea (s, {});
    // Only the first rectangle becomes the hover area, even when the selection yields several.
    auto r = rectangles.isEmpty() ? juce::Rectangle<float>() : rectangles.getRectangle (0);

    if (areaFromUnderline)
        r.setWidth (underline.isEmpty() ? 0.0f : juce::jmax (underline[0].getLength(), 0.0f));

    area = r;
}

void ErrorMarker::draw (juce::Graphics& g, const juce::AffineTransform& transform, juce::Colour colour) const
{
    g.setColour (colour);

    // Taken by value, since drawSegment() transforms the line it is given in place.
    for (auto segment : underline)
        drawSegment (g, transform, segment);
}

void ErrorMarker::drawSegment (juce::Graphics& g, const juce::AffineTransform& transform, juce::Line<float>& segment)
{
    segment.applyTransform (transform);
    auto a = segment.getStart(), b = segment.getEnd();
    juce::Path p;
    p.startNewSubPath (a);
    bool up = true;

    // From x = 0 to 10 the points at 2, 4, 6 and 8 lie 3, 1, 3 and 1 above the start.
    for (auto x = juce::jmin (a.x, b.x) + 2.0f; x < juce::jmax (a.x, b.x); x += 2.0f, up = ! up)
        p.lineTo (x, a.y - (up ? 3.0f : 1.0f));

    p.lineTo (b);
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

TooltipWithArea::Data ErrorMarker::getTooltip (const juce::AffineTransform& transform, juce::Point<float> point) const
{
    TooltipWithArea::Data d;
    auto a = area.transformedBy (transform);

    if (! a.contains (point))
        return d;

    d.text = message;
    d.relativePosition = { a.getX(), a.getBottom() + 5.0f };
    // Built from the position alone, so the id stays the same while the area does not move.
    d.id = juce::Identifier (juce::String ((juce::int64) (juce::String (d.relativePosition.x) + ", " + juce::String (d.relativePosition.y)).hashCode64()));
    return d;
}
} // namespace vxed
