#pragma once

#include "dsp/Smoother.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
/** A value that moves towards its target through a one-pole smoother, and rests on it once it is within 0.001.
    Any thread sets the target and the time; the audio thread renders.
*/
struct SmoothedTarget
{
    explicit SmoothedTarget (float initialValue = 1.0f, float milliseconds = 200.0f) noexcept
        : target (initialValue), smoothingTime (milliseconds), current (initialValue)
    {
        smoother.resetToValue (initialValue);
    }

    void prepareToPlay (double sampleRate) noexcept
    {
        smoother.prepareToPlay (sampleRate);
        smoother.setSmoothingTime (smoothingTime);
    }

    void setSmoothingTime (float milliseconds) noexcept
    {
        smoothingTime = milliseconds;
        smoother.setSmoothingTime (milliseconds);
    }

    void render (float* values, int numSamples) noexcept
    {
        const float goal = target;

        if (std::abs (goal - current) < 0.001f)
        {
            current = goal;
            smoother.resetToValue (goal);
            std::fill_n (values, numSamples, goal);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            values[i] = smoother.smoothValue (goal);

        current = smoother.getCurrentValue();
    }

    std::atomic<float> target, smoothingTime;
    float current;
    Smoother smoother;

    /** Starts from the current value. */
    void setCurrent (float value) noexcept
    {
        current = value;
        smoother.resetToValue (value);
    }
};
} // namespace vexa
