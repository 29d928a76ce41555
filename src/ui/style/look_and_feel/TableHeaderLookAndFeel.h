/*
 * Paints each column header as a flat rectangle with left-aligned text and leaves the header's own
 * background unpainted.
 */
#pragma once

#include "ui/style/look_and_feel/PopupLookAndFeel.h"

namespace vexa
{
/** Flat column headers, a pixel apart. */
class TableHeaderLookAndFeel : public PopupLookAndFeel
{
public:
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override {}

    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name, int, int width, int height, bool,
                                bool, int) override
    {
        if (width < 1)
            return;

        g.setColour (bgColour);
        // Leaving out the last pixel column makes the gap: a column 100 wide is filled from 0 to
        // 98.
        g.fillRect (0, 0, width - 1, height);
        g.setColour (textColour);
        g.setFont (font);
        // A column under 3 pixels wide would otherwise give a negative text width.
        g.drawText (name, 3, 0, std::max (0, width - 3), height, juce::Justification::centredLeft, true);
    }

    juce::Font font = fonts::bold();
    juce::Colour bgColour { 0xff474747 }, textColour { 0xa2ffffff };
};
} // namespace vexa
