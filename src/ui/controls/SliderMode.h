#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vexa
{
/** What a slider's value measures. That settles its default range, and how it is written and typed. */
enum class SliderMode
{
    Frequency = 0,
    Decibel = 1,
    Time = 2,
    TempoSync = 3,
    Linear = 4,
    Discrete = 5,
    Pan = 6,
    NormalizedPercentage = 7,
    None = 8
};

/** As scripts write them, in the order of the modes. */
juce::StringArray getSliderModeNames();

/** A value that is no mode counts as None. */
juce::NormalisableRange<double> rangeForMode (SliderMode);

/** The value at the middle of the travel in that range. */
double midPointForMode (SliderMode);

/** Only that of Pan depends on the value. */
juce::String suffixForMode (SliderMode, double value);

/** The skew that puts a value at the middle of the travel. 1 unless that lies between the ends. */
double skewFromMidPoint (double minimum, double maximum, double midPoint) noexcept;
double midPointOfRange (const juce::NormalisableRange<double>&) noexcept;
} // namespace vexa
