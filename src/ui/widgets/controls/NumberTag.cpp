/*
 * Draws a small framed number over another component and lets the mouse through to it. setNumber()
 * asks for a repaint when the number changes, and paint() hands the drawing to a look and feel
 * that implements LookAndFeelMethods, by default the tag's own.
 */
#include "ui/widgets/controls/NumberTag.h"

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

namespace vexa
{
NumberTag::NumberTag (float offsetFromEdges, float sideLength, juce::Colour glowColour)
    : offset (offsetFromEdges), size (sideLength), colour (glowColour)
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&defaultLookAndFeel);
}

void NumberTag::setNumber (int newNumber)
{
    if (std::exchange (number, newNumber) != newNumber)
        repaint();
}

void NumberTag::paint (juce::Graphics& g)
{
    if (auto* methods = findLookAndFeelMethods<LookAndFeelMethods> (*this); methods != nullptr && number != 0)
        methods->drawNumberTag (g, *this, colour, getLocalBounds(), juce::roundToInt (offset), juce::roundToInt (size), number);
}

void NumberTag::LookAndFeelMethods::drawNumberTag (juce::Graphics& g, NumberTag&, juce::Colour glow, juce::Rectangle<int> area, int inset,
                                                   int side, int value)
{
    // With an area of 100 by 40, an inset of 3 and a side of 20, the badge lies at x 77, y 3 and
    // measures 20 by 20.
    const auto badge = area.reduced (inset).removeFromRight (side).removeFromTop (side);

    // paint() holds back 0 alone, so negative numbers are stopped here. An area too small for its
    // inset gives an empty badge.
    if (value <= 0 || badge.isEmpty())
        return;

    // A shadow of radius 0, for a tag that is not inset, is refused by JUCE.
    juce::DropShadow (glow.withAlpha ((juce::uint8) 0x4c), std::max (1, 2 * inset), {}).drawForRectangle (g, badge);
    g.setColour (palette::white (0xb2));
    g.drawRoundedRectangle (badge.reduced (1).toFloat(), 4.0f, 1.0f);
    g.setFont (fonts::bold());
    g.drawText (juce::String (value), badge, juce::Justification::centred, false);
}
} // namespace vexa
