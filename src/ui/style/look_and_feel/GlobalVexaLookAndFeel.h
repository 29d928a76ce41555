#pragma once

#include "ui/style/look_and_feel/AlertWindowLookAndFeel.h"

namespace vexa
{
/** The default look of a plug-in's window. Adds sliders and toggle buttons. */
class GlobalVexaLookAndFeel : public AlertWindowLookAndFeel
{
public:
    struct KnobState
    {
        double value = 0.0; ///< From 0 to 1, as is the modulated value.
        float modValue = (float) value;
        bool bipolar = false, hover = false, down = false, enabled = true;
    };

    GlobalVexaLookAndFeel();

    /** Gives a component the defaults of the five colours in VexaColourId. */
    static void setDefaultColours (juce::Component&);

    static void drawArcKnob (juce::Graphics&, juce::Rectangle<float>, const KnobState&);

    /** How wide a cable is stroked, its dark edge included, and how far a plug reaches beyond the area it is drawn for. */
    static constexpr float plugCableWidth = 3.0f, plugOverhang = 1.5f;

    /** The curve of a cable between two plugs: from the upper one it sags below the lower one. */
    static juce::Path createPlugCablePath (juce::Rectangle<float> start, juce::Rectangle<float> end);

    /** Returns the point halfway along the cable if that is asked for. */
    static juce::Point<float> drawPlugCable (juce::Graphics&, juce::Rectangle<float> start, juce::Rectangle<float> end,
                                             juce::Colour cableColour, float alpha, juce::Colour plugColour, bool returnMidPoint);

    /** The same plugs, with a cable that takes the given way between them. */
    static juce::Point<float> drawPlugCable (juce::Graphics&, juce::Rectangle<float> start, juce::Rectangle<float> end, const juce::Path& cable,
                                             juce::Colour cableColour, float alpha, juce::Colour plugColour, bool returnMidPoint);

    /** The standard look of a curve in a data display. */
    static void fillGlowingPath (juce::Graphics&, const juce::Path&);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition, float maxPosition,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle, float endAngle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

/** Where a slider stands in its range, with or without its skew: always from 0 to 1, and 0 in an empty range. */
double getLinearProportion (const juce::Slider&);
double getSkewedProportion (const juce::Slider&);

/** How many decimals show a step of this size. */
int getDecimalsForInterval (double interval) noexcept;
} // namespace vexa
