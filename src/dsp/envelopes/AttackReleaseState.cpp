#include "dsp/envelopes/AttackReleaseState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexa
{
void AttackReleaseState::calculateCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const auto coefficientFor = [this] (double ms) { return ms > 0.0 ? std::exp (std::log (0.01) / (ms * sampleRate * 0.001)) : 0.0; };
    attackCoef = coefficientFor (attackMs);
    releaseCoef = coefficientFor (releaseMs);
}

void AttackReleaseState::calculateLinearRates() noexcept
{
    const auto attackSamples = attackMs * 0.001 * sampleRate, releaseSamples = releaseMs * 0.001 * sampleRate;
    linAttackRate = attackSamples > 0.0 ? 1.0 / attackSamples : 1.0;
    linReleaseRate = releaseSamples > 0.0 ? 0.9 / releaseSamples : 1.0;
}

float AttackReleaseState::steepen (float ramp, float curve) noexcept
{
    return std::lerp (ramp, std::pow (ramp, std::numbers::pi_v<float>), 2.0f * curve - 1.0f);
}

void AttackReleaseState::setGate (bool isOn) noexcept
{
    target = isOn ? 1.0f : 0.0f;
    moving = true;
}
} // namespace vexa
