#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Draws hairlines that stay sharp at any zoom, by moving their edges onto physical pixels. Lives for one paint call. */
class PixelSnappedGraphics
{
public:
    PixelSnappedGraphics (juce::Graphics&, const juce::Component&);

    float snapX (float x) const { return snap ({ x, 0.0f }).x; }
    float snapY (float y) const { return snap ({ 0.0f, y }).y; }

    /** As many whole physical pixels as fit into one of the component's, and at least one. */
    float getLineThickness() const noexcept { return lineThickness; }

    void drawHorizontalLine (float y, float x1, float x2) const;
    void drawVerticalLine (float x, float y1, float y2) const;
    void fillRect (juce::Rectangle<float>) const;

    /** An outline of as many whole physical pixels as fit into one of the component's. */
    void drawRect (juce::Rectangle<float> area) const { drawOutline (area, lineThickness); }
    void drawOnePixelRect (juce::Rectangle<float> area) const { drawOutline (area, 1.0f / physicalScale); }

private:
    juce::Point<float> snap (juce::Point<float>) const;
    juce::Rectangle<float> snapEdges (juce::Rectangle<float> r) const { return { snap (r.getTopLeft()), snap (r.getBottomRight()) }; }
    void drawOutline (juce::Rectangle<float>, float thickness) const;

    juce::Graphics& graphics;
    const juce::Component& source;
    const juce::Component& topLevel;
    const float physicalScale, pixelSize, lineThickness;
};
} // namespace vexa
