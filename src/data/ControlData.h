#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A "ControlData" entry stores a table's or a slider pack's value as a text. The entry's "type" says which it is.
namespace vexa::ValueTreeConversions
{
/** Empty for a component that has no complex data, and for a table or slider pack whose value is no array. */
juce::String complexDataToText (const juce::var& value, const juce::ValueTree& entry);

/** Void for an empty text, and for a component that has no complex data. A waveform's value is its text. */
juce::var complexDataFromText (const juce::String& text, const juce::ValueTree& entry);
} // namespace vexa::ValueTreeConversions
