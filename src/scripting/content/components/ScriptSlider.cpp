/*
 * Holds the script side of a slider: its properties, its value range, the two thumbs of the range
 * style and the popup function. Property changes arrive in applyProperty(), which sends mode,
 * style and middle position to the same setters that scripts call. The limits and the step stay in
 * the properties; getRange() builds a range from them on each call, and the normalised value
 * methods convert through it. Mode index, style and thumbs are atomics, and the popup function and
 * modifiers are guarded, because other threads may read them.
 */
#include "scripting/content/components/ScriptSlider.h"

#include "ui/controls/SliderMode.h"

namespace vexa
{
namespace
{
// Marks a missing middle position. It is compared before any range check, since a range such as
// -10 to 10 contains the same number.
constexpr double noMiddlePosition = -1.0;

// Serves both as the option list for the property and as the lookup in setStyle(), so a style
// added here appears in both.
constexpr std::pair<const char*, juce::Slider::SliderStyle> styles[] = { { "Knob", juce::Slider::RotaryHorizontalVerticalDrag },
                                                                         { "Horizontal", juce::Slider::LinearBar },
                                                                         { "Vertical", juce::Slider::LinearBarVertical },
                                                                         { "Range", juce::Slider::TwoValueHorizontal } };

std::optional<SliderMode> findMode (const juce::String& name)
{
    // The position in the list is cast straight to the enum, so the names must stay in the order
    // of SliderMode.
    const auto index = getSliderModeNames().indexOf (name);
    return index >= 0 ? std::optional ((SliderMode) index) : std::nullopt;
}

/** The names of the mouse actions, and the flags that add up to a combination of keys. */
struct ModifierObject final : ConstScriptingObject
{
    explicit ModifierObject (ScriptHost* host) : ConstScriptingObject (host)
    {
        // Each action is a constant whose value is its own name, ready to be passed to
        // setModifiers().
        for (const auto* action : { "TextInput", "FineTune", "ResetToDefault", "ContextMenu" })
            addConstant (action, action);

        addConstant ("disabled", 0);
        addConstant ("noKeyModifier", 1024);
        // The JUCE flags are single bits and can be added: shiftDown and altDown make 1 + 4 = 5.
        // On Windows and Linux cmdDown equals ctrlDown, while on macOS they differ.
        addConstant ("shiftDown", (int) juce::ModifierKeys::shiftModifier);
        addConstant ("rightClick", (int) juce::ModifierKeys::rightButtonModifier);
        addConstant ("cmdDown", (int) juce::ModifierKeys::commandModifier);
        addConstant ("altDown", (int) juce::ModifierKeys::altModifier);
        addConstant ("ctrlDown", (int) juce::ModifierKeys::ctrlModifier);
        addConstant ("doubleClick", 512);
    }

    juce::Identifier getObjectName() const override { return "Modifiers"; }
};
} // namespace

ScriptSlider::ScriptSlider (Content& parent, const juce::ValueTree& node)
    : ScriptComponent (parent, node), modeIndex ((int) SliderMode::Linear)
{
    // The order here is the order of the enum Properties in the header; a new property has to go
    // in the same place in both.
    addProperties ({ { "mode", "Linear" },
                     { "style", "Knob" },
                     { "stepSize", 0.01 },
                     { "middlePosition", noMiddlePosition },
                     { "suffix", "" },
                     { "filmstripImage", defaultSkin },
                     { "numStrips", 0 },
                     { "isVertical", true },
                     { "scaleFactor", 1.0 },
                     { "mouseSensitivity", 1.0 },
                     { "dragDirection", "Diagonal" },
                     { "showValuePopup", "No" },
                     { "showTextBox", true },
                     { "scrollWheel", true },
                     { "enableMidiLearn", true },
                     { "sendValueOnDrag", true } });

    setDefaults ({ { width, 128 }, { height, 48 }, { defaultValue, 0.0 } });
    setHidden ({ isPluginParameter }, false);
    setPriorityProperties ({ mode });

    addMethod<&ScriptSlider::setValuePopupFunction> ("setValuePopupFunction");
    addMethod<&ScriptSlider::setMidPoint> ("setMidPoint");
    addMethod<&ScriptSlider::setRange> ("setRange");
    addMethod<&ScriptSlider::setMode> ("setMode");
    addMethod<&ScriptSlider::setStyle> ("setStyle");
    addMethod<&ScriptSlider::setMinValue> ("setMinValue");
    addMethod<&ScriptSlider::setMaxValue> ("setMaxValue");
    addMethod<&ScriptSlider::getMinValue> ("getMinValue");
    addMethod<&ScriptSlider::getMaxValue> ("getMaxValue");
    addMethod<&ScriptSlider::contains> ("contains");
    addMethod ("createModifiers", [] (ScriptSlider& slider) { return juce::var (new ModifierObject (slider.getScriptHost())); });
    addMethod<&ScriptSlider::setModifiers> ("setModifiers");
}

juce::StringArray ScriptSlider::getOptionsFor (const juce::Identifier& id) const
{
    juce::StringArray options;

    switch (getPropertyIndex (id))
    {
        case stepSize: return { "0.01", "0.1", "1.0" };
        case dragDirection: return { "Diagonal", "Vertical", "Horizontal" };
        case showValuePopup: return { "No", "Above", "Below", "Left", "Right" };

        case mode: return getSliderModeNames();

        case style:
            for (const auto& known : styles)
                options.add (known.first);

            return options;

        // The default skin is offered as an entry of its own because applyProperty() takes that
        // name as the request to clear the filmstrip.
        case filmstripImage:
            options = { "Load new File", defaultSkin };
            options.addArray (ComponentImage::listPool (*getMainController()));
            return options;

        default: return ScriptComponent::getOptionsFor (id);
    }
}

void ScriptSlider::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    switch (index)
    {
        // These setters store the property themselves, so the base class is not called and the
        // notification argument is not passed on.
        case mode: return setMode (newValue);
        case style: return setStyle (newValue);
        case middlePosition: return setMidPoint (newValue);

        // Kept within the limits: with 0 to 1, a default of 1.5 is stored as 1. If the limits are
        // reversed, this nesting of min and max gives the upper one, where std::clamp would be
        // undefined.
        case defaultValue:
            return setScriptObjectProperty (
                index, toNormalFloat (std::min (std::max ((double) newValue, getNumber (min)), getNumber (max))), notification);

        case filmstripImage:
        {
            // An empty text is stored as the default skin, so the property and the cleared
            // filmstrip agree.
            const auto reference = newValue.toString().isEmpty() ? juce::String (defaultSkin) : newValue.toString();

            if (reference == defaultSkin)
                filmstrip.clear();
            else
                filmstrip.loadWhenNeeded (*getMainController(), reference);

            return setScriptObjectProperty (index, reference, notification);
        }

        default: return ScriptComponent::applyProperty (index, newValue, notification);
    }
}

ScriptComponent::LinkedProperties ScriptSlider::getLinkedPropertyDefaults() const
{
    auto linked = ScriptComponent::getLinkedPropertyDefaults();

    for (const int index : { (int) mode, (int) middlePosition, (int) stepSize, (int) suffix, (int) defaultValue })
        linked.emplace_back (index, juce::var::undefined());

    return linked;
}

//==============================================================================
void ScriptSlider::setMode (const juce::String& name)
{
    // The old mode must be read before the property is overwritten at the end, as the range is
    // compared with that mode's defaults.
    const auto newMode = findMode (name), oldMode = findMode (getScriptObjectProperty (mode));
    // Set before the early return, so that a mode restored from a layout still gets its index. An
    // unknown name gives the index of Linear and leaves the property alone.
    modeIndex = (int) newMode.value_or (SliderMode::Linear);

    // Applied again, as by a rebuild from the stored layout, the mode brings nothing: what the script made of it stays.
    if (! newMode.has_value() || name == getScriptObjectProperty (mode).toString())
        return;

    // True while limits, step and middle position are still those of the given mode. One value
    // changed by the script is enough to keep its whole range through a change of mode.
    const auto hasDefaultsOf = [this] (SliderMode known)
    {
        const auto range = rangeForMode (known);
        return getNumber (min) == range.start && getNumber (max) == range.end && getNumber (stepSize) == range.interval
               && (getNumber (middlePosition) == noMiddlePosition || getNumber (middlePosition) == midPointForMode (known));
    };

    // A mode text that names no mode has the range of none.
    if (hasDefaultsOf (oldMode.value_or (SliderMode::None)))
    {
        const auto range = rangeForMode (*newMode);
        setScriptObjectProperty (min, range.start, juce::dontSendNotification);
        setScriptObjectProperty (max, range.end, juce::dontSendNotification);
        setScriptObjectProperty (stepSize, range.interval, juce::dontSendNotification);
        setScriptObjectProperty (suffix, suffixForMode (*newMode, getValue()), juce::dontSendNotification);
        // Comes after the new limits are stored, because setMidPoint() checks the middle against
        // them.
        setMidPoint (midPointForMode (*newMode));
    }

    // The writes above are silent; this one announces the change once range, suffix and mode fit
    // together.
    setScriptObjectProperty (mode, name);
}

void ScriptSlider::setStyle (const juce::String& name)
{
    // A name that is not in the table leaves the current style in place, though the property below
    // still takes the text.
    for (const auto& [known, juceStyle] : styles)
        if (name == known)
            sliderStyle = juceStyle;

    setScriptObjectProperty (style, name);
}

void ScriptSlider::setRange (double minimum, double maximum, double step)
{
    // The three values are stored silently and announced once, so no listener sees a new minimum
    // with an old maximum.
    setScriptObjectProperty (min, minimum, juce::dontSendNotification);
    setScriptObjectProperty (max, maximum, juce::dontSendNotification);
    setScriptObjectProperty (stepSize, step, juce::dontSendNotification);
    announceProperty (stepSize);
}

void ScriptSlider::setMidPoint (double middle)
{
    // The upper limit is raised to the lower one if they are reversed, so the midpoint below never
    // falls under the minimum.
    const auto low = getNumber (min), high = std::max (low, getNumber (max));

    // From 0 to 100, a middle of 150 becomes 50. The negated test also catches NaN, and the limits
    // themselves do not count as inside.
    if (middle != noMiddlePosition && ! (low < middle && middle < high))
        middle = std::midpoint (low, high);

    setScriptObjectProperty (middlePosition, middle, juce::dontSendNotification);
}

std::optional<juce::NormalisableRange<double>> ScriptSlider::getRange() const
{
    const auto low = getNumber (min), high = getNumber (max), middle = getNumber (middlePosition), step = getNumber (stepSize);

    // Written as a negation so that NaN in a limit or in the step is refused too. An infinite span
    // is refused because it has no usable proportions.
    if (! (low < high && step > 0.0 && std::isfinite (high - low)))
        return {};

    // Linear unless a middle is set: from 0 to 100 with a middle of 25, the proportion 0.5
    // converts to 25.
    juce::NormalisableRange<double> range (low, high, step);

    // -1 means none even in a range that contains it.
    if (middle != noMiddlePosition && low < middle && middle < high)
        range.setSkewForCentre (middle);

    return range;
}

void ScriptSlider::setValueNormalized (double proportion)
{
    // Without a valid range the value stays as it is. NaN fails the comparison and counts as 0,
    // and anything above 1 counts as 1.
    if (const auto range = getRange())
        setValue (range->convertFrom0to1 (proportion > 0.0 ? std::min (proportion, 1.0) : 0.0));
}

double ScriptSlider::getValueNormalized() const
{
    const auto range = getRange();
    const double current = getValue();
    // Values at or below the start, and NaN, give 0; values past the end give 1. So a value set
    // outside the range never reaches the conversion.
    return range && current > range->start ? range->convertTo0to1 (std::min (current, range->end)) : 0.0;
}

//==============================================================================
bool ScriptSlider::checkRangeStyle (const char* methodName) const
{
    // Tests the style, not the mode. If it fails, the getters in the header fall back to 0 and 1,
    // and contains() to false.
    const auto isRange = sliderStyle == juce::Slider::TwoValueHorizontal;

    if (! isRange)
        reportSoftError (juce::String (methodName) + "() can only be called on sliders in 'Range' mode.");

    return isRange;
}

void ScriptSlider::setMinValue (double low)
{
    if (checkRangeStyle ("setMinValue"))
    {
        // The thumbs are kept apart from the component's value and its properties, so the view has
        // to be told here.
        rangeMinValue = low;
        triggerViewUpdate();
    }
}

void ScriptSlider::setMaxValue (double high)
{
    if (checkRangeStyle ("setMaxValue"))
    {
        rangeMaxValue = high;
        triggerViewUpdate();
    }
}

void ScriptSlider::setValuePopupFunction (const juce::var& function)
{
    valuePopupFunction.set (function);
    // The function is no property of its own, so its change is announced under parameterId.
    announceProperty (parameterId);
}

void ScriptSlider::setModifiers (const juce::Identifier& action, const juce::var& keys)
{
    if (action.isNull())
        return;

    // A copy, since the window may be reading the current one.
    const auto current = modifiers.get();
    // The first call starts with an empty object; later ones keep the keys of the other actions
    // and replace just this one.
    const juce::var changedCopy = current.isObject() ? cloneValue (current) : juce::var (new PlainObject);
    changedCopy.getDynamicObject()->setProperty (action, keys);
    modifiers.set (changedCopy);
}

void ScriptSlider::releaseCallbacks()
{
    ScriptComponent::releaseCallbacks();
    // The slider lets go of the script function by storing an empty var.
    valuePopupFunction.set ({});
}

juce::ValueTree ScriptSlider::exportAsValueTree() const
{
    auto control = ScriptComponent::exportAsValueTree();

    // The base class knows nothing of the thumbs, so they are added here, and only for the style
    // that uses them.
    if (sliderStyle == juce::Slider::TwoValueHorizontal)
        control.setProperty ("rangeMin", rangeMinValue.load(), nullptr).setProperty ("rangeMax", rangeMaxValue.load(), nullptr);

    return control;
}

void ScriptSlider::restoreFromValueTree (const juce::ValueTree& control)
{
    static const juce::Identifier rangeMin ("rangeMin"), rangeMax ("rangeMax");
    // Data saved in another style has no thumbs and gives 0 and 1. Both are set before the base
    // class restores the rest, so whatever that sets off already finds them.
    rangeMinValue = control.getProperty (rangeMin, 0.0);
    rangeMaxValue = control.getProperty (rangeMax, 1.0);
    ScriptComponent::restoreFromValueTree (control);
}
} // namespace vexa
