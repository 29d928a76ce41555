#pragma once

#include <cmath>
#include <limits>
#include <span>

namespace vexa
{
/** Moves linearly to a target in a fixed number of steps, and ends exactly on it. One thread at a time. */
template <typename Value = float>
class LinearRamp
{
public:
    LinearRamp() = default;
    explicit LinearRamp (Value initial) noexcept : current (initial), target (initial) {}

    /** Applies from the next target on. With 0 steps every change is a jump. */
    void setRampLength (int numSteps) noexcept { rampLength = numSteps > 0 ? numSteps : 0; }

    /** To the nearest sample. */
    void prepare (double sampleRate, double milliseconds) noexcept
    {
        setRampLength (sampleRate > 0.0 ? (int) std::lrint (milliseconds * sampleRate / 1000.0) : 0);
    }

    /** Starts from the current value, so a change in mid-ramp does not click. The same target again changes nothing. */
    void setTarget (Value newTarget) noexcept
    {
        if (newTarget != target)
            restart (newTarget);
    }

    /** As setTarget(), but also the same target starts a ramp of the whole length from the current value. */
    void restartTowards (Value newTarget) noexcept { restart (newTarget); }

    /** Sets the length, rounded down, and the target together. A running ramp is left alone only if neither changes. */
    void setValueAndRampTime (Value newTarget, double sampleRate, double seconds) noexcept
    {
        const auto previousLength = rampLength;
        setRampLength ((int) std::floor (sampleRate * seconds));

        if (newTarget != target || rampLength != previousLength)
            restart (newTarget);
    }

    /** Sets the length, to the nearest sample as prepare() does, and starts a ramp of it from the current value, also to
        the same target again. A time of 0 or below, or of no more than half a sample, jumps.
    */
    void setValueWithRampTime (Value newTarget, double sampleRate, double milliseconds) noexcept
    {
        if (! (milliseconds > 0.0))
            return jumpTo (newTarget);

        // Halves to the even neighbour, held within the int range; a rate that is no number gives no steps.
        const auto steps = std::nearbyint (milliseconds / 1000.0 * sampleRate);
        setRampLength (steps > 0.0 ? (int) std::min (steps, (double) std::numeric_limits<int>::max()) : 0);
        restart (newTarget);
    }

    void jumpTo (Value value) noexcept
    {
        current = target = value;
        stepsLeft = 0;
    }

    Value getCurrentValue() const noexcept { return current; }
    Value getTarget() const noexcept { return target; }
    int getRampLength() const noexcept { return rampLength; }
    bool isRamping() const noexcept { return stepsLeft > 0; }

    /** Takes a step, and returns the value after it. */
    Value getNextValue() noexcept
    {
        if (stepsLeft > 0)
            current = --stepsLeft > 0 ? current + step : target;

        return current;
    }

    /** Takes a step, and returns the value before it. */
    Value advance() noexcept
    {
        const auto before = current;
        getNextValue();
        return before;
    }

    /** Multiplies every channel by the same values, as advance() gives them. */
    void applyGain (std::span<float* const> channels, int numSamples) noexcept { applyGain<false> (channels, numSamples); }

    /** Multiplies every channel by the same values, as getNextValue() gives them: each sample by the value after its step. */
    void applyGainAfterEachStep (std::span<float* const> channels, int numSamples) noexcept
    {
        applyGain<true> (channels, numSamples);
    }

private:
    template <bool afterStep>
    void applyGain (std::span<float* const> channels, int numSamples) noexcept
    {
        int start = 0;

        for (; start < numSamples && isRamping(); ++start)
            for (const auto gain = (float) (afterStep ? getNextValue() : advance()); auto* channel : channels)
                channel[start] *= gain;

        if (const auto gain = (float) current; gain != 1.0f)
            for (auto* channel : channels)
                for (int i = start; i < numSamples; ++i)
                    channel[i] *= gain;
    }

    void restart (Value newTarget) noexcept
    {
        if (rampLength == 0)
            return jumpTo (newTarget);

        target = newTarget;
        stepsLeft = rampLength;
        step = (target - current) / (Value) rampLength;
    }

    Value current {}, target {}, step {};
    int rampLength = 0, stepsLeft = 0;
};
} // namespace vexa
