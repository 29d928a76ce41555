#pragma once

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace nodalis
{
/** Draws the knob of a node parameter as a fixed 48-pixel square, and makes its value label. */
class ParameterKnobLookAndFeel final : public vexa::GlobalVexaLookAndFeel
{
public:
    /** Shows the parameter's name at rest and its value while the mouse is over the knob. */
    class SliderLabel final : public juce::Label
    {
    public:
        explicit SliderLabel (juce::Slider&);

        /** Does nothing while the flag is off (the value editor is open). */
        void updateText();

        bool updateTextFlag = true;

    private:
        juce::Component::SafePointer<juce::Slider> slider;
    };

    /** The square of the knob inside a slider of that size. */
    static juce::Rectangle<int> getKnobArea (int width, int height) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle, float endAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
} // namespace nodalis
