#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
namespace
{
juce::Colour getOwnColour (const juce::Component& component, VexaColourId id, juce::Colour fallback)
{
    return component.isColourSpecified (id) ? component.findColour (id) : fallback;
}
} // namespace

AlertWindowLookAndFeel::AlertWindowLookAndFeel()
{
    setMenuColours (*this, darkColour, brightColour);
    setColour (juce::PopupMenu::headerTextColourId, darkColour);
    setTextEditorAccent (*this);
}

void AlertWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver,
                                                   bool isDown)
{
    const auto colour = getOwnColour (button, areaFillColourId, brightColour)
                            .withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    g.setColour (isDown || isMouseOver ? colour.contrasting (isDown ? 0.2f : 0.1f) : colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f);
}

void AlertWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto cornerSize = std::min (button.getWidth(), button.getHeight()) / 2;
    const auto getIndent = [&] (bool isConnected)
    { return std::min (juce::roundToInt (font.getHeight() * 0.6f), 2 + cornerSize / (isConnected ? 4 : 2)); };

    const auto area = button.getLocalBounds()
                          .reduced (0, std::min (4, button.proportionOfHeight (0.3f)))
                          .withTrimmedLeft (getIndent (button.isConnectedOnLeft()))
                          .withTrimmedRight (getIndent (button.isConnectedOnRight()));

    g.setFont (font);
    g.setColour (getOwnColour (button, boxTextColourId, darkColour).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2);
}

void AlertWindowLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                           juce::TextLayout& layout)
{
    const auto bounds = alert.getLocalBounds();

    g.setGradientFill (juce::ColourGradient::vertical (darkColour.withMultipliedBrightness (1.4f), darkColour, bounds));
    g.fillAll();
    g.setColour (palette::white (0x1a));
    g.fillRect (bounds.withHeight (37));

    for (auto& line : layout)
        if (auto* run = line.runs.getFirst())
            run->colour = brightColour;

    layout.draw (g, textArea.toFloat());
    g.setColour (brightColour);
    g.drawRect (bounds);
}

void AlertWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void AlertWindowLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                              const juce::String& text)
{
    const juce::Rectangle bounds (width, height);
    g.fillAll (darkColour);

    if (progress >= 0.0 && progress < 1.0)
    {
        const auto track = bounds.reduced (2);

        g.setColour (brightColour);
        g.drawRect (bounds);
        g.setGradientFill (juce::ColourGradient::vertical (brightColour, brightColour.withAlpha ((juce::uint8) 0x99), bounds));
        g.fillRect (track.withWidth ((int) (track.getWidth() * progress)));
    }

    g.setColour (juce::Colour::contrasting (brightColour, darkColour));
    g.setFont (fonts::regular());
    g.drawText (text, bounds, juce::Justification::centred, false);
}
} // namespace vexa
