#pragma once

#include <span>

/** Reduce samples to a number of amplitude steps given in bits, which may have a fraction: 2 to that power steps to 1.

    Truncating rounds toward zero, symmetric around it. Otherwise each sample goes to the middle of its step, so that
    nothing sits on 0. They touch nothing but the samples they are given.
*/
namespace nodalis::fx
{
/** Returns the value written. */
float quantiseSample (float& sample, float bitDepth, bool truncate) noexcept;

/** Both samples of a stereo frame. Returns the second. */
float quantiseFrame (std::span<float, 2> frame, float bitDepth, bool truncate) noexcept;

void quantiseBlock (std::span<float> block, float bitDepth, bool truncate) noexcept;
} // namespace nodalis::fx
