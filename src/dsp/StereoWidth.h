#pragma once

namespace vexa
{
/** Scales the side signal of a stereo pair: 1 leaves it alone, 0 makes both channels their average. Audio thread. */
inline void applyStereoWidth (float* left, float* right, int numSamples, float width) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (right[i] - left[i]) * width * 0.5f;
        left[i] = mid - side;
        right[i] = mid + side;
    }
}
} // namespace vexa
