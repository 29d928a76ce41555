#pragma once

#include "dsp/analysis/SpectrumMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
struct SpectrogramSettings
{
    static constexpr int normalise = 1000;

    int fftOrder = 11;
    int oversampling = 4; ///< Slices for each FFT length.
    SpectrumMath::WindowType window = SpectrumMath::WindowType::BlackmanHarris;
    bool interpolatesCubically = false;
    int dynamicRangeDb = 110;
    int gammaPercent = 60;

    /** In decibels. With `normalise`, or -100 and below, the loudest value becomes 1. */
    int gainDb = normalise;

    /** From a position on the frequency axis to a fraction of half the sample rate, both from 0 to 1. */
    std::function<float (float)> warp = [] (float position) { return position; };
};

/** A channel for each slice of time, with half an FFT length of levels, in reverse order of their position on the axis.
    Empty if the samples are too few for a slice.
*/
juce::AudioBuffer<float> computeSlices (std::span<const float> samples, const SpectrogramSettings&);
} // namespace vexa
