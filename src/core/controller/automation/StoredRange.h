#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** A range from stored numbers. Unlike JUCE's constructor it takes one that is empty or runs backwards, and it can't give a NaN. */
inline juce::NormalisableRange<double> makeStoredRange (double start, double end, double interval = 0.0, double skew = 1.0) noexcept
{
    juce::NormalisableRange<double> range;
    range.start = std::isfinite (start) ? start : 0.0;
    range.end = std::isfinite (end) ? end : 1.0;
    range.interval = std::isnormal (interval) && interval > 0.0 ? interval : 0.0;
    range.skew = std::isnormal (skew) && skew > 0.0 ? skew : 1.0;
    return range;
}

/** The range's value at a position that may lie outside 0 to 1. */
inline double getValueAtPosition (const juce::NormalisableRange<double>& range, double position, bool inverted) noexcept
{
    position = position > 0.0 ? std::min (position, 1.0) : 0.0;
    return range.convertFrom0to1 (inverted ? 1.0 - position : position);
}
} // namespace vexa
