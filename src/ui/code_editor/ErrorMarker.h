#pragma once

#include "ui/code_editor/TextDocument.h"
#include "ui/code_editor/TooltipWithArea.h"

namespace vxed
{
/** A range of the text marked as an error or a warning, with its message. Its ends are maintained positions, so
    it stays on its text while the code is edited; its geometry is recomputed after every edit. Message thread only. */
class ErrorMarker
{
public:
    /** Between two character indices of the document's code. */
    ErrorMarker (TextDocument&, int startIndex, int endIndex, const juce::String& message, bool useWarningColour = false);

    void updateGeometry();
    Selection getSelection() const { return range.getSelection(); }

    /** A zig-zag under every row of the range, in component coordinates. */
    void draw (juce::Graphics&, const juce::AffineTransform&, juce::Colour) const;

    /** The zig-zag under one segment, in the colour set on g. The segment is left in component coordinates. */
    static void drawSegment (juce::Graphics&, const juce::AffineTransform&, juce::Line<float>& segment);

    /** The message, shown 5 pixels below the marked area, when the point (component coordinates) lies on it; an
        empty answer otherwise. Its id depends only on where it is shown. */
    TooltipWithArea::Data getTooltip (const juce::AffineTransform&, juce::Point<float>) const;

    const juce::Rectangle<float>& getArea() const noexcept { return area; }
    const juce::String& getMessage() const noexcept { return message; }

    bool areaFromUnderline = false;
    const bool useWarningColour;

private:
    TextDocument& document;
    MaintainedRange range;
    juce::Rectangle<float> area;
    juce::Array<juce::Line<float>> underline;
    juce::String message;
};
} // namespace vxed
