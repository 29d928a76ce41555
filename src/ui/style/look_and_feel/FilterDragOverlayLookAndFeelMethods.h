#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** How the equaliser's drag overlay draws the handle of one band. A look-and-feel mixes this in. Message thread only. */
class FilterDragOverlayLookAndFeelMethods
{
public:
    /** The overlay's colours, by JUCE colour id. */
    enum ColourIds
    {
        backgroundColourId = 125160,
        handleColourId = 125161
    };

    /** What a handle shows of its band. */
    struct DragData
    {
        bool selected = false, enabled = false, drag = false, hover = false;
        float frequency = 0.0f, q = 0.0f;
        float gain = 0.0f; ///< In decibels.
        juce::String type;
    };

    virtual ~FilterDragOverlayLookAndFeelMethods() = default;

    /** The bounds are the handle's, in the overlay. The font is the overlay's. */
    virtual void drawFilterDragHandle (juce::Graphics&, juce::Component& overlay, int index, juce::Rectangle<float> handleBounds,
                                       const DragData&, const juce::Font&);
};
} // namespace vexa
