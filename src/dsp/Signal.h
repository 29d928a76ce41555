#pragma once

#include <juce_core/juce_core.h>

#include <span>

// Small routines that modules and nodes share.
namespace vexa
{
/** Whether the block stays at or below -90 dB, weighing the larger magnitude of a channel pair over four frames at a time. */
bool isBlockSilent (std::span<const float>) noexcept;
bool isMultiChannelBlockSilent (std::span<const float* const> channels, int numSamples) noexcept;

/** The gain factor of an attribute in decibels: 0 at -100 dB and below, and at most that of +100 dB, so that no value that
    automation or a script sends, infinity included, makes an infinite gain.
*/
float limitedDecibelsToGain (float decibels) noexcept;

/** An attribute's value as a whole number, truncated as a cast would. What lies beyond a billion either way, infinity
    included, is held there, since a cast of it has no defined result and sums with it would overflow. Not a number is 0.
*/
int attributeToInt (float value) noexcept;

/** One side's constant-power gain for a balance from -100 to 100. Both are 1 in the centre. */
float balanceToGain (float balance, bool leftChannel) noexcept;

/** "C", "30 L" or "45 R". */
juce::String panValueToText (int pan);

/** "12.5 Hz", "440 Hz" or "2.5 kHz". */
juce::String frequencyToText (double hertz);

/** Catmull-Rom through four equally spaced samples, at the fraction t of the way from x1 to x2. */
constexpr float cubicInterpolation (float x0, float x1, float x2, float x3, float t) noexcept
{
    const auto a = ((x1 - x2) * 3.0f - x0 + x3) * 0.5f;
    const auto b = x2 + x2 + x0 - (5.0f * x1 + x3) * 0.5f;
    const auto c = (x2 - x0) * 0.5f;
    return ((a * t + b) * t + c) * t + x1;
}

/** The sample of a looped source at which the transport stands. Position and loop length are in quarter notes. */
double getSyncedLoopPosition (double position, double loopLength, double sourceLength) noexcept;

/** The crossfader's overlap curve for its first two outputs, at an input from 0 to 1. */
double getOverlapGain (double input, int outputIndex, int numOutputs) noexcept;
} // namespace vexa
