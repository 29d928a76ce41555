#pragma once

#include "ui/style/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The translucent buttons and the check boxes of settings and tool windows. */
class BlackTextButtonLookAndFeel : public juce::LookAndFeel_V3
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    juce::Colour textColour { 0xffffffff };
    juce::Font font = fonts::bold();
};
} // namespace vexa
