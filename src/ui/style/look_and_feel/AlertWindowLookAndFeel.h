#pragma once

#include "ui/style/look_and_feel/PopupLookAndFeel.h"

namespace vexa
{
/** Adds alert boxes, text buttons and progress bars. */
class AlertWindowLookAndFeel : public PopupLookAndFeel
{
public:
    AlertWindowLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return getAlertWindowFont(); }
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override { return fonts::bold (isDesktop() ? 17.0f : 24.0f); }
    juce::Font getAlertWindowMessageFont() override { return fonts::bold(); }
    juce::Font getAlertWindowFont() override { return fonts::bold(); }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override { return hasOwnMenuFont ? PopupLookAndFeel::getPopupMenuFont() : fonts::bold(); }
    juce::Font getComboBoxFont (juce::ComboBox&) override { return hasOwnMenuFont ? menuFont : fonts::regular(); }

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress, const juce::String& text) override;

protected:
    const juce::Colour darkColour { 0xff252525 }, brightColour { 0xffaaaaaa };
};
} // namespace vexa
