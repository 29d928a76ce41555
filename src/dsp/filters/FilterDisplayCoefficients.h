#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** A filter's response as a display draws it: one biquad, some number of times in series. With no stages there is nothing to draw. */
struct FilterDisplayCoefficients
{
    juce::IIRCoefficients coefficients;
    int numStages = 0;
};
} // namespace vexa
