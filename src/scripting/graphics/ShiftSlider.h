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
} // namespace vexa::ComponentUpdateHelpers
