#pragma once

#include "nodes/library/control/ModeProperty.h"

#include <array>
#include <optional>

namespace nodalis::conversion_logic
{
/** Unit conversions of a control value, chosen by the "Mode" property. A name not in the list passes values through. */
class dynamic : public control::pimpl::mode_property
{
public:
    static constexpr std::array<const char*, 14> modeNames { "Ms2Freq",  "Freq2Ms",   "Freq2Samples", "Ms2Samples", "Samples2Ms",
                                                             "Ms2BPM",   "Pitch2St",  "St2Pitch",     "Pitch2Cent", "Cent2Pitch",
                                                             "Midi2Freq", "Freq2Norm", "Gain2dB",      "db2Gain" };

    dynamic() : mode_property (modeNames, 0) {}

    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Nothing where the result is no finite number, such as the semitones of a ratio of 0. */
    std::optional<double> convert (double input) const noexcept;

private:
    std::atomic<double> sampleRate { 0.0 };
};
} // namespace nodalis::conversion_logic
