/*
 * Converts the complex value of a "ControlData" entry to text and back. Both directions look up
 * the entry's "type" in one table of conversion functions, so a type that is not listed yields an
 * empty text or a void value.
 */
#include "data/ControlData.h"

#include "data/SliderPackData.h"
#include "data/Table.h"

namespace vexa::ValueTreeConversions
{
namespace
{
struct Format
{
    const char* componentType;
    juce::String (*toText) (const juce::var&);
    juce::var (*fromText) (const juce::String&);

    /** A table and a slider pack hold arrays; a waveform's value is the text itself. */
    bool holdsArray;
};

// A row serves both directions, so its two functions must be inverses for a value to survive
// saving and loading.
constexpr Format formats[] {
    { "ScriptTable", Table::varArrayToBase64, Table::base64ToVarArray, true },
    { "ScriptSliderPack", SliderPackData::varArrayToBase64, SliderPackData::base64ToVarArray, true },
    { "ScriptAudioWaveform", [] (const juce::var& value) { return value.toString(); },
      [] (const juce::String& text) { return juce::var (text); }, false },
};

const Format* findFormat (const juce::ValueTree& entry)
{
    for (const auto& format : formats)
        if (entry["type"].toString() == format.componentType)
            return &format;

    return nullptr;
}
} // namespace

juce::String complexDataToText (const juce::var& value, const juce::ValueTree& entry)
{
    const auto* format = findFormat (entry);
    // The array check keeps a void or single number from reaching the array converters. A
    // waveform's value passes whatever it is.
    return format != nullptr && (value.isArray() || ! format->holdsArray) ? format->toText (value) : juce::String();
}

juce::var complexDataFromText (const juce::String& text, const juce::ValueTree& entry)
{
    const auto* format = findFormat (entry);
    return format != nullptr && text.isNotEmpty() ? format->fromText (text) : juce::var();
}
} // namespace vexa::ValueTreeConversions
