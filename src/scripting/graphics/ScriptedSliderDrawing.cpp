/*
 * Offers rotary and linear sliders to functions of a script, with GlobalVexaLookAndFeel as the
 * fallback. Both methods build their keys from the same helpers: first the identity, area and
 * text, then the values, then mouse state and colours. Values are given raw and as a skewed
 * proportion from 0 to 1. The order matters for a linear slider inside a slider pack, where the
 * pack's data replaces what was set before.
 */
#include "scripting/graphics/ScriptedLookAndFeelDispatch.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace LookAndFeelDispatch;

/** Where a value stands in the slider's range, skewed; 0 in an empty range. */
double normalise (const juce::Slider& slider, double value)
{
    const auto range = slider.getRange();

    // An empty range would mean a division by zero below.
    if (range.getLength() == 0.0)
        return 0.0;

    // The clamp also protects the power below, since a negative base with a fractional exponent
    // gives NaN. In a range of 0 to 100, the value 25 gives 0.25, which a skew of 0.5 turns into
    // 0.5; the value 120 gives 1.
    auto proportion = std::clamp ((value - range.getStart()) / range.getLength(), 0.0, 1.0);
    const auto skew = slider.getSkewFactor();

    if (skew != 1.0)
        proportion = std::pow (proportion, skew);

    return proportion;
}

// Goes through all mouse sources, so a touch counts as well. The slider itself has to be under the
// pointer: a press on one of its children does not count, nor does a drag that has left the
// slider.
bool isClickedDirectly (const juce::Slider& slider)
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getCurrentModifiers().isAnyMouseButtonDown() && source.getComponentUnderMouse() == &slider)
            return true;

    return false;
}

/** A two-value slider has no single value: its lower one stands for it. */
double getValue (const juce::Slider& slider) { return slider.isTwoValue() ? slider.getMinValue() : slider.getValue(); }

// The slider is not const because getTextFromValue is not a const method. "text" is the name of
// the slider, while "valueAsText" is its formatted value.
void putCommonStart (juce::DynamicObject& o, juce::Slider& slider)
{
    o.setProperty ("id", slider.getComponentID());
    o.setProperty ("enabled", slider.isEnabled());
    o.setProperty ("text", slider.getName());
    o.setProperty ("area", localArea (slider));
    o.setProperty ("valueAsText", slider.getTextFromValue (getValue (slider)));
}

void putMouseAndColours (juce::DynamicObject& o, juce::Slider& slider)
{
    o.setProperty ("clicked", isClickedDirectly (slider));
    // The argument false leaves out the children, in line with "clicked".
    o.setProperty ("hover", slider.isMouseOver (false));
    putControlColours (o, slider);
}

// Styles with three values give false and are treated like those with a single value.
bool isTwoValued (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
}
} // namespace

void ScriptedLookAndFeel::Laf::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                  juce::Slider& slider)
{
    // A slider drawn by a script shows no text box of its own, for good.
    if (hasDrawFunction (Hook::drawRotarySlider))
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, -1, -1);

    // The default gets -1 for the place, the position and the angles, so it can rely only on the
    // size and on the slider itself.
    draw (
        *this, g, Hook::drawRotarySlider, &slider,
        [&] (juce::DynamicObject& o)
        {
            putCommonStart (o, slider);
            o.setProperty ("value", getValue (slider));
            o.setProperty ("valueNormalized", normalise (slider, getValue (slider)));
            // Made by the same call as "valueAsText", so both keys hold the same text.
            o.setProperty ("valueSuffixString", slider.getTextFromValue (getValue (slider)));
            o.setProperty ("suffix", slider.getTextValueSuffix());
            o.setProperty ("skew", slider.getSkewFactor());
            o.setProperty ("min", slider.getMinimum());
            o.setProperty ("max", slider.getMaximum());
            putMouseAndColours (o, slider);
            putParentTileType (slider, o);
        },
        [&] { GlobalVexaLookAndFeel::drawRotarySlider (g, -1, -1, width, height, -1.0f, -1.0f, -1.0f, slider); });
}

void ScriptedLookAndFeel::Laf::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float position,
                                                  float minPosition, float maxPosition, juce::Slider::SliderStyle style,
                                                  juce::Slider& slider)
{
    draw (
        *this, g, Hook::drawLinearSlider, &slider,
        [&] (juce::DynamicObject& o)
        {
            const auto twoValued = isTwoValued (style);
            // JUCE asserts when a slider without a range style is asked for its lower or upper
            // value, so single-value sliders get 0 and 1 instead. These may lie outside the
            // slider's range; normalise clamps the result.
            const auto low = twoValued ? slider.getMinValue() : 0.0;
            const auto high = twoValued ? slider.getMaxValue() : 1.0;

            putCommonStart (o, slider);
            o.setProperty ("valueSuffixString", slider.getTextFromValue (getValue (slider)));
            o.setProperty ("suffix", slider.getTextValueSuffix());
            o.setProperty ("skew", slider.getSkewFactor());
            // The script sees the number of the JUCE enum value.
            o.setProperty ("style", (int) style);
            o.setProperty ("min", slider.getMinimum());
            o.setProperty ("max", slider.getMaximum());
            o.setProperty ("value", getValue (slider));
            o.setProperty ("valueNormalized", normalise (slider, getValue (slider)));
            o.setProperty ("valueRangeStyleMin", low);
            o.setProperty ("valueRangeStyleMax", high);
            o.setProperty ("valueRangeStyleMinNormalized", normalise (slider, low));
            o.setProperty ("valueRangeStyleMaxNormalized", normalise (slider, high));
            putMouseAndColours (o, slider);

            // Has to come after the common keys, because setting a property again replaces it: the
            // name of the pack then stands in for that of the single slider.
            if (auto* pack = slider.findParentComponentOfClass<SliderPack>())
            {
                o.setProperty ("text", pack->getName());
                // The pack keeps its colours under the ids of juce::Slider, not under the custom
                // ids that putControlColours reads. Its track colour becomes "textColour".
                putComponentColours (o, *pack,
                                     { { "bgColour", juce::Slider::backgroundColourId },
                                       { "itemColour1", juce::Slider::thumbColourId },
                                       { "itemColour2", juce::Slider::textBoxOutlineColourId },
                                       { "textColour", juce::Slider::trackColourId } });
            }

            putParentTileType (slider, o);
        },
        // The range bar draws from the positions, which a default without them could not.
        [&] { GlobalVexaLookAndFeel::drawLinearSlider (g, -1, -1, width, height, position, minPosition, maxPosition, style, slider); });
}
} // namespace vexa::ScriptingObjects
