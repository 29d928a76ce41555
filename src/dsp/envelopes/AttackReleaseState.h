#pragma once

namespace vexa
{
/** One voice of a gated envelope that blends an exponential follower with a linear ramp. */
struct AttackReleaseState
{
    /** Call both after changing a time or the sample rate. The follower covers 99 % of its way in the set time. */
    void calculateCoefficients() noexcept;
    void calculateLinearRates() noexcept;

    /** The envelope goes on from wherever it is. */
    void setGate (bool isOn) noexcept;

    float tick() noexcept;

    float attackMs = 10.0f, releaseMs = 10.0f;
    float curve = 0.0f; ///< 0 is exponential, 0.5 linear, and 1 the ramp to the power of pi.
    double sampleRate = -1.0;

    double attackCoef = 0.0, releaseCoef = 0.0, linAttackRate = 1.0, linReleaseRate = 1.0;
    double expValue = 0.0, linValue = 0.0;
    float target = 0.0f, output = 0.0f;
    bool sounding = false, moving = false;
};
} // namespace vexa
