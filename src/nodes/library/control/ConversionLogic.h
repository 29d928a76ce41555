#pragma once

#include "nodes/runtime/properties/NodeProperty.h"

#include <array>
#include <optional>

namespace nodalis::conversion_logic
{
/** Unit conversions of a control value, chosen by the "Mode" property. A name not in the list passes values through. */
class dynamic
{
public:
    static constexpr std::array<const char*, 14> modeNames { "Ms2Freq",  "Freq2Ms",   "Freq2Samples", "Ms2Samples", "Samples2Ms",
                                                             "Ms2BPM",   "Pitch2St",  "St2Pitch",     "Pitch2Cent", "Cent2Pitch",
                                                             "Midi2Freq", "Freq2Norm", "Gain2dB",      "db2Gain" };

    void initialise (NodeContext&);
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    void setMode (const juce::Identifier&, const juce::var& value) noexcept;
    int getMode() const noexcept { return mode; }

    /** Nothing where the result is no finite number, such as the semitones of a ratio of 0. */
    std::optional<double> convert (double input) const noexcept;

    NodePropertyT<juce::String> modeProperty { "Mode", modeNames[0] };

private:
    std::atomic<int> mode { 0 };
    std::atomic<double> sampleRate { 0.0 };
};
} // namespace nodalis::conversion_logic
