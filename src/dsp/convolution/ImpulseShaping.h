#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What is done to an impulse response between its file and the convolvers. None of it is for the audio thread.
namespace vexa
{
/** 1 if either rate is not positive. */
double getResampleFactor (double playbackRate, double fileRate) noexcept;

/** Always two channels; a mono source fills both. Resampling by r makes r times as many samples of the same size, so
    they are scaled by 1 / r: the response keeps its loudness at every playback rate. Going down, what lies above the
    lower rate's Nyquist frequency is filtered away first, or it would fold back onto the band that is heard. */
juce::AudioBuffer<float> copyAndResampleImpulse (const juce::AudioBuffer<float>& source, double resampleFactor);

/** Fades exponentially from full level towards the given one. */
void applyExponentialFadeout (juce::AudioBuffer<float>&, float level) noexcept;

/** A low pass whose cutoff falls from 20 kHz at the start to about hiCut at the end. */
void applyHighFrequencyDamping (juce::AudioBuffer<float>&, double hiCut, double sampleRate);

/** Zeroes what is not a number, and what is too small to be heard but would make denormals. */
void sanitizeImpulse (juce::AudioBuffer<float>&) noexcept;
} // namespace vexa
