#pragma once

#include "scripting/content/ComponentImage.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** A knob, a bar, or a slider with a low and a high value. */
class ScriptSlider final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptSlider";

    enum Properties
    {
        mode = ScriptComponent::numProperties,
        style,
        stepSize,
        middlePosition,
        suffix,
        filmstripImage,
        numStrips,
        isVertical,
        scaleFactor,
        mouseSensitivity,
        dragDirection,
        showValuePopup,
        showTextBox,
        scrollWheel,
        enableMidiLearn,
        sendValueOnDrag
    };

    ScriptSlider (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    bool isAutomatable() const override { return true; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;

    /** The range and the suffix follow the mode, unless the script has changed the range. */
    void setMode (const juce::String&);

    /** The position of the mode among its options. */
    int getModeIndex() const noexcept { return modeIndex; }

    void setStyle (const juce::String&);
    juce::Slider::SliderStyle getSliderStyle() const noexcept { return sliderStyle; }

    void setRange (double minimum, double maximum, double step);

    /** -1 is none. A value outside the range becomes its middle. */
    void setMidPoint (double);

    /** Skewed by the middle position. Nothing if the range is empty or has no step. */
    std::optional<juce::NormalisableRange<double>> getRange() const;

    void setValueNormalized (double) override;
    double getValueNormalized() const override;
    void restoreDefaultValue() override { setValue (toNormalFloat (getScriptObjectProperty (defaultValue))); }

    /** The two thumbs of the style "Range". */
    void setMinValue (double);
    void setMaxValue (double);
    double getMinValue() const { return checkRangeStyle ("getMinValue") ? rangeMinValue.load() : 0.0; }
    double getMaxValue() const { return checkRangeStyle ("getMaxValue") ? rangeMaxValue.load() : 1.0; }
    bool contains (double v) const { return checkRangeStyle ("contains") && rangeMinValue <= v && v <= rangeMaxValue; }

    void setValuePopupFunction (const juce::var&);
    juce::var getValuePopupFunction() const { return valuePopupFunction.get(); }

    /** The modifier keys of each mouse action that the script has changed. */
    void setModifiers (const juce::Identifier& action, const juce::var& keys);
    juce::var getModifiers() const { return modifiers.get(); }

    juce::Image getFilmstripImage() const { return filmstrip.getImage(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
    void releaseCallbacks() override;

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    LinkedProperties getLinkedPropertyDefaults() const override;
    bool checkRangeStyle (const char* methodName) const;
    double getNumber (int index) const { return getScriptObjectProperty (index); }

    std::atomic<int> modeIndex;
    std::atomic<juce::Slider::SliderStyle> sliderStyle { juce::Slider::RotaryHorizontalVerticalDrag };
    std::atomic<double> rangeMinValue { 0.0 }, rangeMaxValue { 1.0 };
    Guarded<juce::var> valuePopupFunction, modifiers;
    ComponentImage filmstrip;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptSlider)
};
} // namespace vexa
