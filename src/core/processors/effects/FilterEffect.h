#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
/** Mixed into an effect whose response a filter display can draw. */
class FilterEffect
{
public:
    virtual ~FilterEffect() = default;

    /** The normalised biquad that stands for the current setting. Message thread. */
    virtual juce::IIRCoefficients getCurrentCoefficients() const = 0;
};
} // namespace vexa
