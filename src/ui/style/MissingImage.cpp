/*
 * Draws a grey placeholder with a black border and a centred label, raising a width or height
 * below 1 to 1.
 */
#include "ui/style/MissingImage.h"

namespace vexa
{
juce::Image createMissingImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    juce::Graphics g (image);

    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colours::black);
    g.drawRect (image.getBounds());
    g.setFont (14.0f);
    g.drawText ("Missing", image.getBounds().reduced (1), juce::Justification::centred, true);
    return image;
}
} // namespace vexa
