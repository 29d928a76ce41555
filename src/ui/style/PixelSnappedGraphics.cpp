/*
 * Draws lines, rectangles and outlines with their edges on physical pixels. The constructor
 * measures the pixel size in the top-level component's units, and snap() rounds there before
 * converting back.
 */
#include "ui/style/PixelSnappedGraphics.h"

namespace vexa
{
namespace
{
float getScaleWithin (const juce::Component& topLevel, const juce::Component& component)
{
    return topLevel.getLocalArea (&component, juce::Rectangle<float> (1.0f, 1.0f)).getWidth();
}
} // namespace

// Lines get a whole number of physical pixels: a scale of 1.5 gives 1 / 1.5, or one pixel. Below 1
// the floor would be 0, so the thickness stays 1. pixelSize uses the three members before it,
// which must be declared ahead of it.
PixelSnappedGraphics::PixelSnappedGraphics (juce::Graphics& g, const juce::Component& component)
    : graphics (g),
      source (component),
      topLevel (*component.getTopLevelComponent()),
      physicalScale (g.getInternalContext().getPhysicalPixelScaleFactor()),
      pixelSize (getScaleWithin (topLevel, source) / physicalScale),
      lineThickness (physicalScale >= 1.0f ? std::floor (physicalScale) / physicalScale : 1.0f)
{
}

juce::Point<float> PixelSnappedGraphics::snap (juce::Point<float> point) const
{
    // With a pixel size of 0.5, a top-level position of 10.3 is 20.6 pixels, rounds to 21 and
    // returns as 10.5.
    const auto pixels = topLevel.getLocalPoint (&source, point) / pixelSize;
    return source.getLocalPoint (&topLevel, juce::Point<float> (std::nearbyint (pixels.x), std::nearbyint (pixels.y)) * pixelSize);
}

void PixelSnappedGraphics::drawHorizontalLine (float y, float x1, float x2) const
{
    graphics.fillRect (snapEdges ({ juce::Point (x1, y), juce::Point (x2, y) }).withHeight (lineThickness));
}

void PixelSnappedGraphics::drawVerticalLine (float x, float y1, float y2) const
{
    graphics.fillRect (snapEdges ({ juce::Point (x, y1), juce::Point (x, y2) }).withWidth (lineThickness));
}

void PixelSnappedGraphics::fillRect (juce::Rectangle<float> area) const { graphics.fillRect (snapEdges (area)); }

void PixelSnappedGraphics::drawOutline (juce::Rectangle<float> area, float thickness) const
{
    // If snapping yields NaN, the original area is outlined one unit thick.
    if (const auto snapped = snapEdges (area); std::isnan (snapped.getX()))
        graphics.drawRect (area, 1.0f);
    else
        graphics.drawRect (snapped, thickness);
}
} // namespace vexa
