/*
 * Draws combo boxes as dark pills with a down arrow, and offers the same background to other code
 * as a static method, with round or square corners.
 */
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"

#include "ui/style/Icons.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
void NodalisComboBoxLookAndFeel::drawDarkBackground (juce::Graphics& g, juce::Rectangle<float> area, bool roundCorners)
{
    // Half the height turns the short ends into semicircles.
    const auto cornerSize = roundCorners ? area.getHeight() * 0.5f : 0.0f;

    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (juce::Colour (0xff060609));

    // Half a pixel inwards keeps the one-pixel stroke, which is centred on its path, within the
    // area.
    if (roundCorners)
        g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.0f);
    else
        g.drawRect (area);
}

void NodalisComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    auto area = box.getLocalBounds().toFloat();
    const auto height = area.getHeight();

    drawDarkBackground (g, area, true);
    g.setColour (box.findColour (juce::ComboBox::textColourId));
    // The arrow sits in a square at the right end: for a height of 24 it gets 8 by 8 pixels.
    fillPathWithin (g, createIcon ("down"), area.removeFromRight (height).reduced (height / 3.0f));
}

juce::Label* NodalisComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box that asked for the label takes ownership of it.
    auto* label = new juce::Label();
    label->setColour (juce::Label::textColourId, juce::Colour (0xffaaaaaa));
    return label;
}
} // namespace vexa
