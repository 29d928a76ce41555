/*
 * Derives the per-sample steps for the inline ticks, and merges a rendered copy's progress with
 * gate changes made meanwhile.
 */
#include "dsp/envelopes/AttackReleaseState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexa
{
double AttackReleaseState::coefficientFor (double milliseconds, double sampleRate) noexcept
{
    // The factor to the power of the number of samples is 0.01, the 1 % that remains.
    return milliseconds > 0.0 ? std::exp (std::log (0.01) / (milliseconds * sampleRate * 0.001)) : 0.0;
}

void AttackReleaseState::calculateCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    attackCoef = coefficientFor (attackMs, sampleRate);
    releaseCoef = coefficientFor (releaseMs, sampleRate);
}

void AttackReleaseState::calculateLinearRates() noexcept
{
    const auto attackSamples = attackMs * 0.001 * sampleRate, releaseSamples = releaseMs * 0.001 * sampleRate;
    linAttackRate = attackSamples > 0.0 ? 1.0 / attackSamples : 1.0;
    linReleaseRate = releaseSamples > 0.0 ? 0.9 / releaseSamples : 1.0;
}

float AttackReleaseState::steepen (float ramp, float curve) noexcept
{
    // The weight runs from 0 at curve 0.5 to 1 at curve 1; 0.75 mixes both halves equally.
    return std::lerp (ramp, std::pow (ramp, std::numbers::pi_v<float>), 2.0f * curve - 1.0f);
}

void AttackReleaseState::takeProgressOf (const AttackReleaseState& rendered) noexcept
{
    expValue = rendered.expValue;
    linValue = rendered.linValue;
    output = rendered.output;

    const auto gateMoved = target != rendered.target;
    moving = rendered.moving || gateMoved;
    sounding = rendered.sounding || gateMoved;
}

void AttackReleaseState::setGate (bool isOn) noexcept
{
    target = isOn ? 1.0f : 0.0f;
    // Without this, a resting envelope would return the new target at once instead of moving
    // there.
    moving = true;
}
} // namespace vexa
