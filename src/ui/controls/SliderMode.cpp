/*
 * Keeps the defaults of the slider modes in one table and answers for range, centre and suffix
 * from the row that getRow picks. skewFromMidPoint and midPointOfRange undo each other for a
 * centre between the ends.
 */
#include "ui/controls/SliderMode.h"

namespace vexa
{
namespace
{
struct ModeRow
{
    const char *name, *suffix;
    double start, end, interval;
    std::optional<double> midPoint = {};
};

// Indexed by the value of SliderMode, so the rows must stay in its order.
constexpr ModeRow modes[] = {
    { "Frequency", " Hz", 20.0, 20000.0, 1.0, 1500.0 },
    { "Decibel", " dB", -100.0, 0.0, 0.1, -18.0 },
    { "Time", " ms", 0.0, 20000.0, 1.0, 1000.0 },
    { "TempoSync", "", 0.0, 18.0, 1.0 },
    { "Linear", "", 0.0, 1.0, 0.01 },
    { "Discrete", "", 0.0, 1.0, 1.0 },
    { "Pan", "", -100.0, 100.0, 1.0 },
    { "NormalizedPercentage", "%", 0.0, 1.0, 0.01 },
};

constexpr ModeRow noMode { "", "", 0.0, 1.0, 0.0 };

// None is one past the last row, and a negative value becomes huge as size_t, so both get noMode.
const ModeRow& getRow (SliderMode mode) { return (size_t) mode < std::size (modes) ? modes[(size_t) mode] : noMode; }
} // namespace

juce::StringArray getSliderModeNames()
{
    juce::StringArray names;

    for (const auto& row : modes)
        names.add (row.name);

    return names;
}

juce::NormalisableRange<double> rangeForMode (SliderMode mode)
{
    const auto& row = getRow (mode);
    return { row.start, row.end, row.interval, row.midPoint ? skewFromMidPoint (row.start, row.end, *row.midPoint) : 1.0 };
}

double midPointForMode (SliderMode mode)
{
    const auto& row = getRow (mode);
    return row.midPoint.value_or ((row.start + row.end) / 2.0);
}

juce::String suffixForMode (SliderMode mode, double value)
{
    if (mode == SliderMode::Pan)
        return value > 0.0 ? "R" : "L";

    return getRow (mode).suffix;
}

// The range raises a proportion to 1 / skew, and 0.5 has to land on the centre. For Time, 1000 of
// 20000 is 0.05, and log 0.5 / log 0.05 gives about 0.231.
double skewFromMidPoint (double minimum, double maximum, double midPoint) noexcept
{
    // A centre on or outside an edge would give a skew of 0, below 0 or NaN, each of which breaks the range.
    return minimum < midPoint && midPoint < maximum ? std::log (0.5) / std::log ((midPoint - minimum) / (maximum - minimum)) : 1.0;
}

// This is 0.5 to the power of 1 / skew, scaled to the range; a skew of 1 gives the plain half.
double midPointOfRange (const juce::NormalisableRange<double>& range) noexcept
{
    return range.start + (range.end - range.start) * std::exp2 (-1.0 / range.skew);
}
} // namespace vexa
