#pragma once

#include "ui/style/look_and_feel/PopupLookAndFeel.h"

namespace vexa
{
/** The dark pill-shaped combo boxes of the node and data editors. */
class NodalisComboBoxLookAndFeel : public PopupLookAndFeel
{
public:
    static void drawDarkBackground (juce::Graphics&, juce::Rectangle<float>, bool roundCorners);

    void drawComboBox (juce::Graphics&, int width, int height, bool isDown, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override { return fonts::bold(); }
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
};
} // namespace vexa
