#include "dsp/Smoother.h"

#include <cmath>
#include <numbers>

namespace vexa
{
void Smoother::prepareToPlay (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    setSmoothingTime (smoothingTimeMs);
}

void Smoother::setSmoothingTime (float milliseconds) noexcept
{
    smoothingTimeMs = milliseconds;
    const float rate = sampleRate;

    // A negative time, as one before the rate, passes values through: its pole was above 1, and the output diverged.
    pole = milliseconds > 0.0f && rate > 0.0f ? std::exp (-2.0f * std::numbers::pi_v<float> * (1000.0f / milliseconds) / rate) : 0.0f;
}

float Smoother::smoothValue (float input) noexcept
{
    smoothBuffer ({ &input, 1 });
    return input;
}

void Smoother::smoothBuffer (std::span<float> values) noexcept
{
    const float x = pole;

    for (auto& value : values)
        value = lastValue = x > 0.0f ? value * (1.0f - x) + x * lastValue : value;
}
} // namespace vexa
