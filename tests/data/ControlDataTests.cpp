/*
 * Round-trips control values through text, where the control's type picks the form: sized float
 * data for tables and slider packs, plain text for audio files.
 */
#include "data/ControlData.h"

#include <gtest/gtest.h>

namespace vexa::ValueTreeConversions
{
TEST (ControlData, TheComponentTypeChoosesTheTextForm)
{
    const auto entry = [] (const char* type) { return juce::ValueTree ("Control", { { "type", type } }); };

    for (const auto& [type, json, numBytes] :
         { std::tuple ("ScriptTable", "[[0.0, 0.25, 0.5], [1.0, 1.0, 0.5]]", 24), { "ScriptSliderPack", "[0.25, 0.5, 1.0]", 12 } })
    {
        const auto value = juce::JSON::parse (json);
        const auto text = complexDataToText (value, entry (type));
        // The text leads with its byte count: two points of three 4-byte floats make 24, three
        // sliders make 12.
        EXPECT_EQ (text.getIntValue(), numBytes);
        EXPECT_EQ (complexDataFromText (text, entry (type)), value) << type;

        EXPECT_TRUE (complexDataFromText ({}, entry (type)).isVoid());
        EXPECT_TRUE (complexDataFromText (text, entry ("ScriptSlider")).isVoid());
        // Joining both results checks two refusals at once: an unsupported type and a value that
        // is no list.
        EXPECT_EQ (complexDataToText (value, entry ("ScriptSlider")) + complexDataToText (0.5, entry (type)), "");
    }

    EXPECT_EQ (complexDataFromText ("hall.wav", entry ("ScriptAudioWaveform")).toString(), "hall.wav");
    EXPECT_EQ (complexDataToText ("hall.wav", entry ("ScriptAudioWaveform")), "hall.wav");
}
} // namespace vexa::ValueTreeConversions
