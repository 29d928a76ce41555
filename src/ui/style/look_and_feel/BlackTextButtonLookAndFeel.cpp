#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"

namespace vexa
{
void BlackTextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver,
                                                       bool isDown)
{
    const auto area = button.getLocalBounds().toFloat();

    if (button.getToggleState())
    {
        g.setColour (textColour);
        g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 1.0f);
    }

    const auto alpha = button.isEnabled() ? (isDown ? 0.3f : 0.2f) + (isMouseOver ? 0.1f : 0.0f) : 0.1f;
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colours::white.withAlpha (alpha + 0.1f), juce::Colours::white.withAlpha (alpha), area));
    g.fillRoundedRectangle (area, 4.0f);
}

void BlackTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (textColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void BlackTextButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const juce::Rectangle box (0.0f, 3.0f, 18.0f, 18.0f);

    g.setColour (palette::white (0x66));
    g.drawRoundedRectangle (box.reduced (1.5f), 2.0f, 1.0f);

    if (button.getToggleState())
    {
        g.setColour (palette::white (0xcc));
        fillPathWithin (g, createIcon ("tick"), box.reduced (4.0f));
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (button.getButtonText(), 24, 4, button.getWidth() - 26, button.getHeight() - 8, juce::Justification::centredLeft, 10);

    g.setColour (textColour.withAlpha ((juce::uint8) 0x33));
    g.drawHorizontalLine (button.getHeight() - 1, 0.0f, (float) button.getWidth());
}
} // namespace vexa
