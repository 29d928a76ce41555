#pragma once

#include <algorithm>
#include <cmath>

namespace vexa
{
/** One voice of a gated envelope that blends an exponential follower with a linear ramp. */
struct AttackReleaseState
{
    /** Call both after changing a time or the sample rate. The follower covers 99 % of its way in the set time. */
    void calculateCoefficients() noexcept;
    void calculateLinearRates() noexcept;

    /** The one-pole factor that covers 99 % of the way in that many milliseconds; 0 for a time of 0 or less. */
    static double coefficientFor (double milliseconds, double sampleRate) noexcept;

    /** The envelope goes on from wherever it is. */
    void setGate (bool isOn) noexcept;

    /** Takes what a block rendered on a copy of this state advanced: the follower, the ramp, the output and the flags.
        The times, the curve, the steps and the gate stay as another thread may have set them meanwhile, and a gate that
        moved meanwhile keeps the envelope moving from where the block left it.
    */
    void takeProgressOf (const AttackReleaseState& rendered) noexcept;

    /** Inline, since it runs for every sample of every voice. */
    float tick() noexcept { return curve <= 0.5f ? tickWith<false>() : tickWith<true>(); }

    /** The step for a curve at or below 0.5 (not steep), or above; a caller that knows which may hoist the choice. */
    template <bool steep>
    float tickWith() noexcept
    {
        return target == 1.0f ? tickTowards<steep, true>() : tickTowards<steep, false>();
    }

    /** The step with the gate known as well, which only setGate() changes: the target is 1 while it is on, else 0. */
    template <bool steep, bool gateIsOn>
    float tickTowards() noexcept
    {
        constexpr auto to = gateIsOn ? 1.0f : 0.0f;

        if (! moving)
            return to;

        linValue = gateIsOn ? std::min (linValue + linAttackRate, 1.0) : std::max (linValue - linReleaseRate, 0.0);
        expValue = (expValue - to) * (expValue < to ? attackCoef : releaseCoef) + to;

        const auto ramp = (float) linValue;

        if constexpr (steep)
            output = steepen (ramp, curve);
        else
            output = std::lerp ((float) expValue, ramp, 2.0f * curve);

        moving = std::abs (to - output) > 0.0001f;
        sounding = moving | gateIsOn;
        return output;
    }

    /** The ramp blended towards its power of pi, for a curve above 0.5. */
    static float steepen (float ramp, float curve) noexcept;

    float attackMs = 10.0f, releaseMs = 10.0f;
    float curve = 0.0f; ///< 0 is exponential, 0.5 linear, and 1 the ramp to the power of pi.
    double sampleRate = -1.0;

    double attackCoef = 0.0, releaseCoef = 0.0, linAttackRate = 1.0, linReleaseRate = 1.0;
    double expValue = 0.0, linValue = 0.0;
    float target = 0.0f, output = 0.0f;
    bool sounding = false, moving = false;
};
} // namespace vexa
