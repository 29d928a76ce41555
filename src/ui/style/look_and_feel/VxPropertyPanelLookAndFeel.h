/*
 * Holds the fonts, label width and row colour of property panels as plain public members. The
 * getters and drawing methods read them on each call, so a change needs no further set-up but
 * shows only once the components are repainted.
 */
#pragma once

#include "ui/style/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Property panels, and the controls in their rows. */
class VxPropertyPanelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    VxPropertyPanelLookAndFeel();

    // Each member receives its own copy, so one can still be changed alone afterwards. Button text
    // and section headers are drawn in fonts::bold() and don't follow this.
    void setFontForAll (const juce::Font& font) { comboBoxFont = textButtonFont = labelFont = popupMenuFont = font; }

    juce::Font getComboBoxFont (juce::ComboBox&) override { return comboBoxFont; }
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return textButtonFont; }
    juce::Font getLabelFont (juce::Label&) override { return labelFont; }
    juce::Font getPopupMenuFont() override { return popupMenuFont; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float, float, float, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width, int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    // An upper limit in pixels: rows narrower than three times this give the label a third of
    // their width.
    int labelWidth = 110;
    // comboBoxFont has to be declared first, because members are initialised in order and the
    // others copy it.
    juce::Font comboBoxFont = fonts::regular(), textButtonFont = comboBoxFont, labelFont = comboBoxFont, popupMenuFont = comboBoxFont;
    juce::Colour propertyBackgroundColour { 0xff3d3d3d };
};
} // namespace vexa
