#pragma once

#include "ui/widgets/controls/SliderWithShiftTextBox.h"

namespace vexa::ComponentUpdateHelpers
{
/** The slider of a table cell: a shift-click opens its text box, an alt- or double click without keys resets it. */
class ShiftSlider final : public juce::Slider, public SliderWithShiftTextBox
{
public:
    explicit ShiftSlider (const juce::String& name) : juce::Slider (name) {}

    void mouseDown (const juce::MouseEvent& event) override
    {
        pressWasUsedUp = isEnabled() && performModifierAction (event, false);

        if (! pressWasUsedUp)
            juce::Slider::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! pressWasUsedUp)
            juce::Slider::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! pressWasUsedUp)
            juce::Slider::mouseUp (event);
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        if (isEnabled())
            performModifierAction (event, true);
    }

private:
    bool pressWasUsedUp = false;
};

/** How a combo box cell maps its value: the column's "ValueMode" ("ID" when it has none) as 0 "ID", 1 "Index" or 2 "Text",
    and -1 for any other text.
*/
int getValueMode (const juce::var& column);

/** Refills the box with the texts of the object's "items" array, with the ids 1, 2, 3 and so on. False, and the box left
    as it is, without such an array.
*/
bool updateComboBoxItems (juce::ComboBox&, const juce::var& source);

/** Shows the cell's value, or its "Value" where it is an object, in the way of the value mode. */
void updateComboBoxValue (juce::ComboBox&, int valueMode, const juce::var& cellValue);

/** Takes the range, suffix, default, text box and style from the object. False, and nothing changed, for what is not one. */
bool updateSliderProperties (ShiftSlider&, const juce::var& source, int rangeIdSet, bool callbackOnDrag);

/** Shows the cell's value as a number, or its "Value" where it is an object. An undefined value changes nothing. */
void updateSliderValue (ShiftSlider&, const juce::var& cellValue);
} // namespace vexa::ComponentUpdateHelpers
