#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>

/** The dynamic wavelet pitch tracker of Larson and Maddox. It allocates, so it is not for the audio thread.

    Frequencies are in Hz, and 0 means that none was found. A function without a sample rate assumes 44100 Hz.
*/
namespace vexa::PitchDetection
{
/** Carries a pitch from one analysis to the next, to bridge gaps and undo octave jumps. */
class PitchTracker
{
public:
    double dynamicProcess (double rawPitch) noexcept;
    double computePitch (std::span<const float> samples);

private:
    double prevPitch = 0.0;
    int confidence = 0;
};

/** The power of two that holds three periods. */
int neededSampleCount (int minFrequency) noexcept;

/** Looks at the largest power of two of the samples. */
double computeWaveletPitch (std::span<const float> samples);

/** The median over overlapping windows that reach down to 50 Hz. */
double detectPitch (std::span<const float> samples, double sampleRate);

/** One analysis of the whole range: of the mean of two channels, or else of the first. */
double detectPitch (const juce::AudioBuffer<float>&, int startSample, int numSamples, double sampleRate);
} // namespace vexa::PitchDetection
