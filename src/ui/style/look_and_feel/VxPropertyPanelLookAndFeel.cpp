/*
 * Draws the rows and section headers of property panels, and the buttons, sliders and menus used
 * with them. A row is split into label and control by getPropertyComponentContentPosition(), and
 * the label drawing asks that same method where the control begins, so the two stay in step.
 * Colours come partly from JUCE colour ids and partly from constants here.
 */
#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
VxPropertyPanelLookAndFeel::VxPropertyPanelLookAndFeel()
{
    setMenuColours (*this, juce::Colour (0xff333333), juce::Colour (0xff999999));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff999999));
    setTextEditorAccent (*this);
}

void VxPropertyPanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool isMouseOver,
                                                       bool isDown)
{
    // A state that is off paints with the default colour, which is transparent, so its layer
    // leaves no mark.
    const auto addLayer = [&] (bool isWanted, juce::Colour colour)
    {
        g.setColour (isWanted ? colour : juce::Colour());
        g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 2.0f);
    };

    // The layers add up in this order: a toggled button that is hovered and pressed gets the
    // accent at 40% opacity with two more layers on top.
    addLayer (button.getToggleState(), palette::accent.withAlpha ((juce::uint8) 0x66));
    addLayer (isMouseOver, palette::white (0x1a));
    addLayer (isDown, palette::white (0x1a));
}

void VxPropertyPanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (fonts::bold());
    g.setColour (button.getToggleState() ? juce::Colours::black : juce::Colours::white);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void VxPropertyPanelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void VxPropertyPanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                   juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // Zero has to lie strictly inside the range, so a slider from 0 to 1 is filled from the left
    // edge.
    const auto isBipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // A bipolar bar runs from the middle of the track to the value. At a proportion of 0.25 it
    // covers 0.25 to 0.5, because Range::between() puts the two ends in order.
    const auto bar = isBipolar ? juce::Range<double>::between (0.5, getLinearProportion (slider))
                               : juce::Range<double> (0.0, getSkewedProportion (slider));

    const auto track = juce::Rectangle (2, 2, width - 2, height - 2).toFloat();

    if (track.isEmpty())
        return;

    g.setColour (slider.findColour (juce::Slider::thumbColourId).withMultipliedAlpha (slider.isEnabled() ? 0.8f : 0.4f));
    // getProportion() scales the 0 to 1 bar to the track: on a track 100 wide, 0.5 to 0.75 starts
    // 50 pixels in and is 25 wide.
    g.fillRect (track.getProportion (juce::Rectangle (bar.getStart(), 0.0, bar.getLength(), 1.0).toFloat()));
}

void VxPropertyPanelLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen, int width,
                                                                 int height)
{
    g.setColour (juce::Colour (0xff1b1b1b));
    g.fillRect (0, 0, width, height);
    PopupLookAndFeel::drawBarShading (g, { width, height });

    // The box takes three quarters of the height and is centred in it. At a height of 20 it is 15
    // wide with an indent of 2.5, and the text starts at 22.
    const auto size = (float) height * 0.75f;
    const auto indent = ((float) height - size) * 0.5f;
    drawTreeviewPlusMinusBox (g, { indent, indent, size, size }, juce::Colours::black, isOpen, false);

    const auto textX = (int) (indent * 2.0f + size + 2.0f);
    g.setColour (juce::Colour (0xffa2a2a2));
    g.setFont (fonts::bold());
    g.drawText (name, textX, 0, std::max (0, width - textX - 4), height, juce::Justification::centredLeft, true);
}

void VxPropertyPanelLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height, juce::PropertyComponent&)
{
    g.fillAll (propertyBackgroundColour);
    g.setColour (palette::white (0x08));
    g.drawHorizontalLine (0, 0.0f, (float) width);
    g.setColour (palette::black (0x0d));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void VxPropertyPanelLookAndFeel::drawPropertyComponentLabel (juce::Graphics& g, int, int, juce::PropertyComponent& row)
{
    const auto content = getPropertyComponentContentPosition (row);

    g.setColour (juce::Colour (0xffdddddd).withMultipliedAlpha (row.isEnabled() ? 1.0f : 0.6f));
    g.setFont (labelFont);

    // The text box ends 5 pixels before the control: with the control at 110 it runs from 3 to
    // 105. At 8 or less no width would remain, so the name is left out.
    if (content.getX() > 8)
        g.drawFittedText (row.getName(), 3, content.getY(), content.getX() - 8, content.getHeight(), juce::Justification::centredRight, 2);
}

juce::Rectangle<int> VxPropertyPanelLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& row)
{
    // The label gets a third of the row, up to labelWidth. With the default of 110, a row 240 wide
    // gives it 80 and the control 159, while a row 600 wide gives 110 and 489.
    const auto textWidth = std::min (row.getWidth() / 3, labelWidth);
    return { textWidth, 1, row.getWidth() - textWidth - 1, row.getHeight() - 3 };
}
} // namespace vexa
