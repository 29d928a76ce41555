#include "scripting/content/components/ScriptSlider.h"
#include "scripting/rendering/ScriptCall.h"
#include "scripting/rendering/wrappers/AttributeWrapper.h"
#include "ui/controls/VxSlider.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class SliderWrapper final : public AttributeWrapper<ScriptSlider, VxSlider>, private juce::Slider::Listener
{
public:
    // The modifiers are read once, here; no property change applies them again.
    SliderWrapper (ScriptContentComponent& parent, ScriptComponent& component, int index) : AttributeWrapper (parent, component, index)
    {
        control.addListener (this);
        applyModifiers (model.getModifiers());
    }

    ~SliderWrapper() override { control.removeListener (this); }

private:
    void applyProperty (int index, const juce::var& value) override
    {
        AttributeWrapper::applyProperty (index, value);

        switch (index)
        {
            case ScriptSlider::text: return control.setName (value);
            case ScriptSlider::tooltip: return updateTooltip();
            case ScriptSlider::bgColour: return control.setColour (juce::Slider::backgroundColourId, getColour (index));
            case ScriptSlider::itemColour: return control.setColour (juce::Slider::thumbColourId, getColour (index));
            case ScriptSlider::itemColour2: return control.setColour (juce::Slider::trackColourId, getColour (index));
            case ScriptSlider::textColour: return control.setColour (juce::Slider::textBoxTextColourId, getColour (index));
            case ScriptSlider::sendValueOnDrag: return control.setSendValueOnDrag (value);
            case ScriptSlider::scrollWheel: return control.setScrollWheelEnabled (value);
            case ScriptSlider::mouseSensitivity:
                // JUCE takes the drag distance in pixels for the full range, so a larger value
                // makes the slider slower: 1.0 gives 250 pixels and 2.0 gives 500. The lower limit
                // turns zero and negative values into 1, since JUCE needs a positive distance.
                return control.setMouseDragSensitivity ((int) std::clamp ((double) value * 250.0, 1.0, 1.0e6));

            case ScriptSlider::enabled:
            case ScriptSlider::min:
            case ScriptSlider::max:
            case ScriptSlider::defaultValue:
            case ScriptSlider::mode:
            case ScriptSlider::stepSize:
            case ScriptSlider::middlePosition:
            case ScriptSlider::suffix: return applyModeAndRange();

            case ScriptSlider::style:
            case ScriptSlider::dragDirection:
            case ScriptSlider::showTextBox: return applyStyle();

            case ScriptSlider::filmstripImage:
            case ScriptSlider::numStrips:
            case ScriptSlider::isVertical:
            case ScriptSlider::scaleFactor: return applySliderFilmstrip();

            default: return;
        }
    }

    // The base goes first, then the two thumbs. Both styles are checked because a filmstrip can
    // turn the control into a knob while the model still asks for two values. Nothing is notified,
    // so sliderValueChanged() cannot be relied on to refresh the tooltip.
    void syncControlValue() override
    {
        AttributeWrapper::syncControlValue();

        if (control.isTwoValue() && model.getSliderStyle() == juce::Slider::TwoValueHorizontal)
            control.setMinAndMaxValues (model.getMinValue(), model.getMaxValue(), juce::dontSendNotification);

        updateTooltip();
    }

    void applyModeAndRange()
    {
        const double min = getProperty (ScriptSlider::min), max = getProperty (ScriptSlider::max);
        const auto mode = (VxSlider::Mode) model.getModeIndex();
        hasUsableRange = true;

        if (mode == VxSlider::Mode::TempoSync)
        {
            // The range keeps at least one step and stays within the indices 0 to 18: a minimum of
            // 20 with a maximum of 5 becomes 17 to 18, and 3 with 30 becomes 3 to 18. The script's
            // step size, middle position and default value are not read in this mode.
            const auto first = std::clamp (min, 0.0, lastTempoIndex - 1.0), last = std::clamp (max, first + 1.0, lastTempoIndex);
            control.setMode (mode, first, last, (first + last) / 2.0, 1.0);
        }
        else
        {
            hasUsableRange = applyRange (mode, min, max);

            // A default outside the range is not passed on. The empty modifiers switch off JUCE's
            // reset by a single click with a key held.
            if (const double initial = getProperty (ScriptSlider::defaultValue); min <= initial && initial <= max)
                control.setDoubleClickReturnValue (true, initial, {});
        }

        // hasUsableRange must be final before this, as canBeEnabled() reports it. The value comes
        // last because a new range can have clamped the one that the control held.
        applyEnablement (getProperty (ScriptSlider::enabled));
        syncControlValue();
    }

    bool applyRange (VxSlider::Mode mode, double min, double max)
    {
        const double step = getProperty (ScriptSlider::stepSize), middle = getProperty (ScriptSlider::middlePosition);
        // Clears the skew of an earlier middle position, which would otherwise stay when the new
        // one is refused below. With a range of 20 to 20000, a middle of 1000 lies halfway along
        // the slider's travel.
        control.setSkewFactor (1.0);

        // Written as a negation so that a NaN, for which every comparison here is false, is
        // refused too. A range of 0 to 100 with a step of 0 is also refused.
        if (! (min < max && step > 0.0 && min >= -100000.0 && max <= 100000.0))
        {
            control.setMode (VxSlider::Mode::Linear, 0.0, 1.0);
            return false;
        }

        control.setMode (mode, min, max);
        // setMode() was given no step, so the script's step is set after it.
        control.setRange (min, max, step);

        // -1 stands for none, also where it lies within the range.
        if (middle != -1.0 && min < middle && middle < max)
            control.setSkewFactorFromMidPoint (middle);

        if (mode == VxSlider::Mode::Linear)
            control.setTextValueSuffix (getProperty (ScriptSlider::suffix));

        return true;
    }

    // Any direction other than the two named ones lets the knob follow both axes.
    juce::Slider::SliderStyle getKnobStyle() const
    {
        const auto direction = getProperty (ScriptSlider::dragDirection).toString();

        return direction == "Horizontal" ? juce::Slider::RotaryHorizontalDrag
               : direction == "Vertical" ? juce::Slider::RotaryVerticalDrag
                                         : juce::Slider::RotaryHorizontalVerticalDrag;
    }

    void applySliderFilmstrip()
    {
        // Compared as a whole, so that a property that arrives with an unchanged value does not
        // set up the strip again.
        auto setUp = std::tuple (getProperty (ScriptSlider::filmstripImage).toString(), (int) getProperty (ScriptSlider::numStrips),
                                 (double) getProperty (ScriptSlider::scaleFactor));

        // The direction of the frames alone is read by the next image, count or scale.
        if (! model.getFilmstripImage().isValid() || setUp == lastFilmstrip)
            return;

        // Remembered only once the image is valid, so a set-up that came too early is still
        // applied when its image is there.
        lastFilmstrip = std::move (setUp);
        applyFilmstrip();
        control.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        control.setSliderStyle (getKnobStyle());
    }

    void applyStyle()
    {
        const auto style = model.getSliderStyle();
        const bool hasTextBox = getProperty (ScriptSlider::showTextBox);
        control.enableShiftTextInput (hasTextBox);

        // A filmstrip is drawn as a knob whatever the style, and has no text box to place.
        if (model.getFilmstripImage().isValid())
            return control.setSliderStyle (getKnobStyle());

        // Only the knob style that follows both axes is refined by the drag direction; the others
        // pass unchanged.
        control.setSliderStyle (style == juce::Slider::RotaryHorizontalVerticalDrag ? getKnobStyle() : style);

        if (control.isTwoValue())
            control.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

        if (! control.isBar())
            return;

        // JUCE's V4 look outlines a bar without a text box in this colour, so transparency hides
        // that frame.
        if (! hasTextBox)
            control.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

        // A bar's text box covers the whole control, so that the text lies over the bar.
        control.setTextBoxStyle (hasTextBox ? juce::Slider::TextBoxAbove : juce::Slider::NoTextBox, ! hasTextBox, control.getWidth(),
                                 control.getHeight());
    }

    /** Each entry is one mask, or an array of up to three. The first mask of the fine tuning, given or default, also
        swaps a drag to the mouse's speed.
    */
    void applyModifiers (const juce::var& entries)
    {
        using Action = SliderWithShiftTextBox::Action;

        if (! entries.isObject())
            return;

        for (const auto& [name, action] : { std::pair { "TextInput", Action::TextInput },
                                            { "FineTune", Action::FineTune },
                                            { "ResetToDefault", Action::ResetToDefault },
                                            { "ContextMenu", Action::ContextMenu } })
        {
            if (! entries.hasProperty (name))
                continue;

            const auto& entry = entries[name];
            SliderWithShiftTextBox::Masks masks { entry.isArray() ? 0 : (juce::uint64) (juce::int64) entry };

            // size() is 0 for anything but an array, so a single mask skips this loop and keeps
            // the value set above. Entries beyond the capacity of the masks are ignored.
            for (int i = 0; i < std::min (entry.size(), (int) masks.size()); ++i)
                masks[(size_t) i] = (juce::uint64) (juce::int64) entry[i];

            control.setModifierEntry (action, masks);
        }

        // The table's own flags, a double click and no key, are not JUCE's, and no drag carries them.
        constexpr auto juceFlags = (juce::uint64) (juce::ModifierKeys::allKeyboardModifiers | juce::ModifierKeys::allMouseButtonModifiers);
        // Read back after the loop, so that a mask the script has just given is the one used.
        const auto swapFlags = control.getModifierEntry (Action::FineTune)[0] & juceFlags;

        // JUCE sets all five parameters in one call, so the other four are passed back as they
        // are.
        control.setVelocityModeParameters (control.getVelocitySensitivity(), control.getVelocityThreshold(), control.getVelocityOffset(),
                                           control.getVelocityModeIsSwappable(), (juce::ModifierKeys::Flags) swapFlags);
    }

    // Starts from the property each time, because the control's own tooltip no longer contains the
    // placeholder once it has been filled in.
    void updateTooltip()
    {
        control.setTooltip (getProperty (ScriptSlider::tooltip).toString().replace ("{VALUE}", control.getTextFromValue (getShownValue())));
    }

    // A slider with two thumbs shows its minimum unless the maximum thumb, which JUCE numbers 2,
    // is being dragged.
    double getShownValue() const
    {
        if (! control.isTwoValue())
            return control.getValue();

        return control.getThumbBeingDragged() == 2 ? control.getMaxValue() : control.getMinValue();
    }

    //==============================================================================
    void sliderValueChanged (juce::Slider*) override { updateTooltip(); }
    void sliderDragEnded (juce::Slider*) override { hideValuePopupSoon(); }

    void sliderDragStarted (juce::Slider*) override
    {
        if (getProperty (ScriptSlider::showValuePopup).toString() != "No")
            showValuePopup();
    }

    // Without a result from the script's function, the control's own formatting is used.
    juce::String getValuePopupText() override
    {
        const auto text = callScriptNow (model, [this] { return model.getValuePopupFunction(); }, { getShownValue() });
        return text.has_value() ? text->toString() : control.getTextFromValue (getShownValue());
    }

    // For an area at 100, 100 of 80 by 40 and a popup at the origin of 60 by 20, "Above" gives
    // 110, 75, "Left" gives 30, 110 and "Right" gives 190, 110. Any other side goes below, at 110,
    // 140, or 10 lower for a bar.
    juce::Point<int> getValuePopupPosition (juce::Rectangle<int> area, juce::Rectangle<int> popup) const override
    {
        const auto side = getProperty (ScriptSlider::showValuePopup).toString();
        const auto centred = area.getCentre() - popup.getCentre();

        return side == "Above"   ? centred.withY (area.getY() - 25)
               : side == "Left"  ? centred.withX (area.getX() - popup.getWidth() - 10)
               : side == "Right" ? centred.withX (area.getRight() + 10)
                                 : centred.withY (area.getBottom() + (control.isBar() ? 10 : 0));
    }

    // On the stand-in range of 0 to 1 it would send its attribute values that the script never meant; a usable range frees it.
    bool canBeEnabled() const override { return hasUsableRange; }

    static constexpr double lastTempoIndex = 18.0;
    bool hasUsableRange = true;
    std::tuple<juce::String, int, double> lastFilmstrip { {}, 0, 1.0 };
};
} // namespace

WrapperPtr makeSliderWrapper (ScriptContentComponent& view, ScriptComponent& component, int index)
{
    return std::make_unique<SliderWrapper> (view, component, index);
}
} // namespace vexa::ScriptCreatedComponentWrappers
