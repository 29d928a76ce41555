/*
 * Ties a JUCE slider to one attribute of a module and formats its value by mode. The attribute
 * comes in through updateValue, which stores it in modeValues under the current mode and shows it
 * without notifying listeners. A drag goes out through sliderValueChanged to the macro and the
 * attribute, and sliderDragEnded then hands over the whole way as one undo step. A press first
 * passes the checks in mouseDown, and pressWasUsedUp carries their outcome to mouseDrag and
 * mouseUp.
 */
#include "ui/controls/VxSlider.h"

#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "dsp/Signal.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "ui/style/Palette.h"

namespace vexa
{
namespace
{
// The cast cuts off rather than rounds, so 0.295 reads 29%. The small offset takes the sign of the
// value, which moves negative ones away from zero too.
juce::String percentageToText (double proportion)
{
    // 0.29 times 100 falls just short of 29.
    return juce::String ((int) (proportion * 100.0 + std::copysign (1.0e-4, proportion))) + "%";
}
} // namespace

VxSlider::VxSlider (const juce::String& name) : Slider (name), MacroControlledComponent (static_cast<Component&> (*this))
{
    addListener (this);
    applyControlDefaults();
    setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha ((juce::uint8) 0x80));
    setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
}

void VxSlider::setup (Processor* processor, int parameterIndex, const juce::String& name)
{
    // The values remembered for each mode belong to the attribute shown before.
    modeValues = {};
    MacroControlledComponent::setup (processor, parameterIndex, name);
    useGlobalLookAndFeel();

    if (processor != nullptr && parameterIndex >= 0)
        setDoubleClickReturnValue (true, processor->getDefaultValue (parameterIndex), juce::ModifierKeys());

    setName (name);
}

void VxSlider::updateValue (juce::NotificationType)
{
    if (getConnectedProcessor() == nullptr)
        return;

    setEnabled (! isLocked());

    if (const auto value = readAttribute())
    {
        getModeValue() = *value;
        showModeValue();
    }
}

//==============================================================================
void VxSlider::setMode (Mode newMode)
{
    if (newMode == mode)
        return;

    // The range has to come first: switchMode sets the remembered value, and the slider would
    // otherwise fit it to the old range.
    applyModeRange (rangeForMode (newMode));
    switchMode (newMode);
}

void VxSlider::setMode (Mode newMode, double minimum, double maximum, std::optional<double> midPoint, double stepSize)
{
    if (minimum < maximum)
    {
        // A centre at the start would give a skew of 0; one outside the range gives none. Either keeps the one before.
        auto skew = 1.0;

        if (midPoint.has_value())
            skew = minimum < *midPoint && *midPoint < maximum ? skewFromMidPoint (minimum, maximum, *midPoint) : modeRange.skew;

        applyModeRange ({ minimum, maximum, std::max (0.0, stepSize), skew });
    }

    // The same mode may come with a new range, so only the switch is skipped here, not the range
    // above.
    if (newMode != mode)
        switchMode (newMode);

    updateValue (juce::sendNotificationSync);
}

void VxSlider::applyModeRange (const juce::NormalisableRange<double>& range)
{
    // This copy is what getValueRange hands out, and its skew is the one that the longer setMode
    // may keep.
    modeRange = range;
    setNormalisableRange (range);
}

void VxSlider::switchMode (Mode newMode)
{
    // modeValues has a slot for None as well, so after this check the mode is a valid index into
    // it.
    mode = (size_t) newMode < modeValues.size() ? newMode : Mode::None;
    setTextValueSuffix (getModeSuffix());
    showModeValue();
    // setValue refreshes the text only when the number changes, but the same number can read
    // differently in another mode.
    updateText();
    repaint();
}

void VxSlider::showModeValue()
{
    // JUCE does not allow setValue on a slider with two thumbs.
    if (! isTwoValue())
        setValue (getModeValue(), juce::dontSendNotification);
}

juce::String VxSlider::getModeSuffix() const { return suffixForMode (mode, modeValues[(size_t) Mode::Pan]); }

juce::String VxSlider::getTextFromValue (double value)
{
    if (mode == Mode::Frequency)
        return frequencyToText (value);

    if (mode == Mode::NormalizedPercentage)
        return percentageToText (value);

    // The cast cuts towards zero, so anything above -1 still gives index 0 or more.
    if (mode == Mode::TempoSync)
        return value > -1.0 && value < TempoDivisions::numDivisions ? TempoDivisions::getName ((int) value) : "Invalid";

    // The base class appends the suffix set at the last mode switch. If that was L and Pan now
    // shows 30, the text 30L loses its L and becomes 30R.
    const auto text = Slider::getTextFromValue (value);

    // The side is that of the value being shown, which during a drag or in a popup is not yet the stored one.
    return mode == Mode::Pan ? text.dropLastCharacters (getTextValueSuffix().length()) + suffixForMode (mode, value) : text;
}

double VxSlider::getValueFromText (const juce::String& text)
{
    // Reads back what may be typed in either unit: "1.5 kHz" gives 1500, and "440 Hz" gives 440.
    if (mode == Mode::Frequency)
        return text.getDoubleValue() * (text.contains ("kHz") ? 1000.0 : 1.0);

    if (mode == Mode::NormalizedPercentage)
        return text.getDoubleValue() / 100.0;

    return mode == Mode::TempoSync ? TempoDivisions::getIndexForName (text) : Slider::getValueFromText (text);
}

void VxSlider::onTextValueChange (double value)
{
    if (isTwoValue())
        return;

    // The attribute takes the value as the slider holds it, on its steps, as a drag would have set it.
    setValue (value, juce::dontSendNotification);
    // With a step of 1, a typed 440.6 has become 441 by now.
    setAttributeWithUndo ((float) getValue());
}

//==============================================================================
void VxSlider::sliderValueChanged (juce::Slider*)
{
    if (! sendValueOnDrag || isTwoValue())
        return;

    const auto value = getValue();
    sendValueToMacro (value);

    // A value that was learnt into a macro goes no further: neither modeValues nor the attribute
    // takes it.
    if (learnIntoActiveMacro())
        return;

    getModeValue() = value;

    // Follows the drag without an undo step; sliderDragEnded adds the one for the whole gesture.
    if (auto* processor = getConnectedProcessor(); processor != nullptr && getParameter() >= 0)
        processor->setAttribute (getParameter(), (float) value, juce::sendNotificationAsync);
}

void VxSlider::sliderDragStarted (juce::Slider*)
{
    if (! isTwoValue())
        dragStartValue = getValue();
}

void VxSlider::sliderDragEnded (juce::Slider*)
{
    abortTouch();

    // The attribute may already hold the end value, so the start is passed along as the old one.
    // After a drag from 0.2 to 0.7, undo goes back to 0.2.
    if (! isTwoValue())
        setAttributeWithUndo ((float) getValue(), (float) dragStartValue);
}

bool VxSlider::performActionWithUndo (const juce::MouseEvent& event, bool isDoubleClick)
{
    if (isTwoValue())
        return false;

    const auto before = getValue();
    const auto performed = performModifierAction (event, isDoubleClick);

    // A reset has no drag whose end would record it.
    if (getValue() != before)
        setAttributeWithUndo ((float) getValue(), (float) before);

    return performed;
}

// Without a controller or a global modulator container the answer is false. If a source does
// modulate this attribute, mouseDown starts no drag.
bool VxSlider::isDrivenByModulator() const
{
    const auto* controller = findController();
    const auto* container = controller != nullptr ? findGlobalModulatorContainer (controller->getMainSynthChain()) : nullptr;

    return container != nullptr && container->findSourceModulating (getConnectedProcessor(), getParameter()) != nullptr;
}

void VxSlider::mouseDown (const juce::MouseEvent& event)
{
    // The base class would take the rest of the gesture for a drag from where the last one began.
    pressWasUsedUp = true;

    // A locked slider takes no typed value or reset either: JUCE hands presses to disabled components.
    if (! isEnabled() || performActionWithUndo (event, false))
        return;

    controlTouched();

    if (isDrivenByModulator())
        return;

    // Each early return above leaves the flag set, so the base class gets a drag or release only
    // for a press it has seen.
    pressWasUsedUp = false;
    Slider::mouseDown (event);
    startTouch (event.getPosition());
}

void VxSlider::mouseDrag (const juce::MouseEvent& event)
{
    setDragDistance ((float) event.getDistanceFromDragStart());

    if (! pressWasUsedUp)
        Slider::mouseDrag (event);
}

void VxSlider::mouseUp (const juce::MouseEvent& event)
{
    abortTouch();

    if (! pressWasUsedUp)
        Slider::mouseUp (event);
}

void VxSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Nor a double-click reset while locked.
    if (isEnabled())
        performActionWithUndo (event, true);
}

void VxSlider::resized()
{
    Slider::resized();
    getNumberTag().setBounds (getLocalBounds());
}
} // namespace vexa
