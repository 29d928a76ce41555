/*
 * Rounds samples to multiples of a step size, or to the middle between two of them, through one
 * small struct that works out the step count and size once per call.
 */
#include "nodes/library/fx/Quantiser.h"

#include <cmath>

namespace nodalis::fx
{
namespace
{
struct Steps
{
    // count is declared before size, so it is ready when size is computed from it.
    explicit Steps (float bitDepth) noexcept : count (std::pow (2.0f, bitDepth)), size (1.0f / count) {}

    float apply (float x, bool truncate) const noexcept
    {
        // At 4 bits, 0.3 * 16 = 4.8 becomes 4 steps, so 0.25, and -0.3 becomes -0.25.
        if (truncate)
            return (x > 0.0f ? std::floor (x * count) : std::ceil (x * count)) * size;

        // At 4 bits, 0.3 goes up to 5 steps, 0.3125, and half a step less is 0.28125.
        return (float) ((double) (std::ceil (count * x) * size) - 0.5 * (double) size);
    }

    const float count, size;
};
} // namespace

float quantiseSample (float& sample, float bitDepth, bool truncate) noexcept
{
    sample = Steps (bitDepth).apply (sample, truncate);
    return sample;
}

float quantiseFrame (std::span<float, 2> frame, float bitDepth, bool truncate) noexcept
{
    const Steps steps (bitDepth);
    frame[0] = steps.apply (frame[0], truncate);
    frame[1] = steps.apply (frame[1], truncate);
    return frame[1];
}

void quantiseBlock (std::span<float> block, float bitDepth, bool truncate) noexcept
{
    const Steps steps (bitDepth);

    // Separate loops, so that the compiler can take several samples at a time.
    if (truncate)
        for (auto& sample : block)
            sample = steps.apply (sample, true);
    else
        for (auto& sample : block)
            sample = steps.apply (sample, false);
}
} // namespace nodalis::fx
