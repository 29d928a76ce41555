/*
 * Draws the backdrop of a wavetable waterfall and one line per call for its tables. Colours are
 * looked up by id through the component, so they must be set on it or on its look-and-feel. The
 * current table is drawn at full strength, and the others fade with their distance from it.
 */
#include "ui/style/look_and_feel/WaterfallLookAndFeelMethods.h"

#include "ui/style/Fonts.h"

namespace vexa
{
void WaterfallLookAndFeelMethods::drawWavetableBackground (juce::Graphics& g, juce::Component& waterfall, bool isEmpty)
{
    const auto bounds = waterfall.getLocalBounds();
    g.fillAll (waterfall.findColour (backgroundColourId));
    g.setColour (waterfall.findColour (frameColourId));
    g.drawRect (bounds, 1);

    if (isEmpty)
    {
        const auto text = waterfall.findColour (textColourId);
        g.setColour (text.withMultipliedAlpha (0.1f));
        g.setFont (fonts::bold (14.0f));
        g.drawText ("No preview available", bounds, juce::Justification::centred, true);
    }
}

void WaterfallLookAndFeelMethods::drawWavetablePath (juce::Graphics& g, juce::Component& waterfall, const juce::Path& path, int tableIndex,
                                                     bool isStereo, int currentTableIndex, int numTables)
{
    auto alpha = 1.0f;
    auto thickness = 2.0f;

    if (tableIndex == currentTableIndex)
    {
        if (isStereo)
        {
            // The path's own bounds place the stereo marks: the letters in a strip 16 high at its
            // top, the divider through its centre.
            const auto area = path.getBounds();
            g.setColour (waterfall.findColour (textColourId));
            g.setFont (fonts::bold (14.0f));
            g.drawText ("L    R", area.withHeight (16.0f), juce::Justification::centredTop, false);
            g.drawVerticalLine (juce::roundToInt (area.getCentreX()), area.getY(), area.getBottom());
        }
    }
    else
    {
        // The current table was dealt with above, so it is drawn even if its index is odd.
        if (tableIndex % 2 != 0)
            return;

        const auto f = juce::jlimit (0.0f, 1.0f, (float) std::abs (currentTableIndex - tableIndex) / (float) std::max (1, numTables));
        // With 64 tables and table 0 current, table 2 gets about 0.38. Table 16 falls to the floor
        // of 0.08, and the index factor then lowers it to about 0.07.
        alpha = std::max (0.08f, 0.5f * std::pow (1.0f - f, 8.0f)) * std::pow (0.988f, (float) tableIndex);
        thickness = 1.0f;
    }

    const auto colour = waterfall.findColour (lineColourId);
    g.setColour (colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) colour.getAlpha() * alpha))));
    g.strokePath (path, juce::PathStrokeType (thickness));
}
} // namespace vexa
