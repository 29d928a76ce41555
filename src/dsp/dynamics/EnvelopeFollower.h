#pragma once

#include <cmath>

namespace vexa
{
/** A one-pole follower that rises with one time constant and falls with another. Audio thread, except for the setters. */
class EnvelopeFollower
{
public:
    /** Times below 0 count as 0, which follows at once. */
    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept
    {
        attack = coefficientFor (attackMs, sampleRate);
        release = coefficientFor (releaseMs, sampleRate);
    }

    double process (double input) noexcept
    {
        const auto coefficient = input > state ? attack : release;
        state = input + coefficient * (state - input);
        return state;
    }

    double getState() const noexcept { return state; }
    void reset (double value = 0.0) noexcept { state = value; }

    /** The share of the distance that remains after one sample, for a time constant in milliseconds. */
    static double coefficientFor (double milliseconds, double sampleRate) noexcept
    {
        return milliseconds > 0.0 && sampleRate > 0.0 ? std::exp (-1000.0 / (milliseconds * sampleRate)) : 0.0;
    }

private:
    double attack = 0.0, release = 0.0, state = 0.0;
};
} // namespace vexa
