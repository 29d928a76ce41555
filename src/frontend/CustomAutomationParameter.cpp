/*
 * Links one automation slot of a script with the host. Values from the host go through setValue()
 * into the slot at once, while changes made elsewhere are found by a timer 30 times a second.
 * valueKnownToHost is what both sides compare against to tell the two kinds of change apart.
 */
#include "frontend/CustomAutomationParameter.h"

namespace vexa
{
CustomAutomationParameter::CustomAutomationParameter (CustomAutomationData::Ptr data)
    : AudioProcessorParameterWithID ({ data->getId(), 1 }, data->getId()),
      slot (std::move (data)),
      defaultValue (getValue()),
      valueKnownToHost (defaultValue)
{
    startTimerHz (30);
}

float CustomAutomationParameter::toNormalised (float value) const
{
    return slot->getRange().convertTo0to1 (slot->getRange().getRange().clipValue (value));
}

float CustomAutomationParameter::getValue() const { return toNormalised (slot->getValue()); }

void CustomAutomationParameter::setValue (float normalisedValue)
{
    // std::clamp passes a NaN through, so it has to be stopped before it reaches the slot.
    if (std::isnan (normalisedValue))
        return;

    slot->setValue (slot->getRange().convertFrom0to1 (std::clamp (normalisedValue, 0.0f, 1.0f)), dispatch::DispatchType::sync);
    // Read back rather than computed from the argument: if the range snaps the value, the timer
    // would otherwise take the difference for a change.
    valueKnownToHost = getValue();
}

juce::String CustomAutomationParameter::getText (float normalisedValue, int) const
{
    return juce::String (slot->getRange().convertFrom0to1 (std::clamp (normalisedValue, 0.0f, 1.0f)), 2);
}

float CustomAutomationParameter::getValueForText (const juce::String& text) const { return toNormalised (text.getFloatValue()); }

void CustomAutomationParameter::timerCallback()
{
    if (const auto value = getValue(); valueKnownToHost.exchange (value) != value)
    {
        beginChangeGesture();
        sendValueChangedMessageToListeners (value);
        endChangeGesture();
    }
}
} // namespace vexa
