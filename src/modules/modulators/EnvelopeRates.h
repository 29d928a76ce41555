#pragma once

#include <cmath>

/** The rate formulas that the envelopes and the LFO's fade share. */
namespace vexa::EnvelopeRates
{
/** The exponential attack aims this far beyond 1, and the release this far below 0, so that both end in finite time. */
constexpr float attackRatio = 0.3f, releaseRatio = 0.0001f;

/** The step per sample of a straight line from 0 to 1 in that many milliseconds. */
inline float linearStep (float milliseconds, double sampleRate) noexcept
{
    return (float) (1.0 / ((double) milliseconds / 1000.0 * sampleRate));
}

/** The coefficient of a one-pole step that covers its way to a target, overshot by the ratio, in that many milliseconds. */
inline float exponentialCoefficient (float milliseconds, double sampleRate, float ratio) noexcept
{
    if (milliseconds == 0.0f)
        return 0.0f;

    return (float) std::exp (-std::log ((ratio + 1.0) / ratio) / (sampleRate * 0.001 * milliseconds));
}
} // namespace vexa::EnvelopeRates
