#pragma once

#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/widgets/controls/NiceLabel.h"

#include <optional>

namespace nodalis
{
/** Draws the knob of a node parameter as a fixed 48-pixel square, and makes its value label. */
class ParameterKnobLookAndFeel final : public vexa::GlobalVexaLookAndFeel
{
public:
    /** Shows the parameter's name at rest and its value while the mouse is over the knob; a click edits the value. */
    class SliderLabel final : public vexa::NiceLabel
    {
    public:
        /** The name arrives on the message loop's next turn, once the slider has one. */
        explicit SliderLabel (juce::Slider&);

        /** Does nothing while the flag is off (the value editor is open). */
        void updateText();

        void resized() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        bool updateTextFlag = true;

    protected:
        /** The editor shows the value's text, all of it selected; the label follows the mouse again once it goes. */
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

    private:
        juce::Component::SafePointer<juce::Slider> slider;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SliderLabel)
    };

    /** The square of the knob inside a slider of that size. */
    static juce::Rectangle<int> getKnobArea (int width, int height) noexcept;

    /** The font of the label under a knob. */
    static juce::Font getNameFont();

    /** Where the tallest letters and digits of the label under the knob begin, in the knob's coordinates: what a cable or
        plug above the label keeps clear of, whether the label shows the parameter's name or its value.
    */
    static float getNameTop (juce::Slider&);

    /** What the knob of a parameter's slider shows: where its value lies, with the skew; bipolar for a range symmetric
        about 0; highlighted under the mouse or while a connection drives it; pressed while dragged. None for a slider of
        no parameter.
    */
    static std::optional<KnobState> getKnobState (juce::Slider&);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle, float endAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
} // namespace nodalis
