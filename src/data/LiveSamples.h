#pragma once

#include <algorithm>
#include <atomic>

/** For floats that one thread changes in place while another reads them. The reader may see a mix of old and new values,
    which is harmless where these are used, but each value is whole. They compile to plain loads and stores.
*/
namespace vexa::LiveSamples
{
inline float load (const float& sample) noexcept { return std::atomic_ref (const_cast<float&> (sample)).load (std::memory_order_relaxed); }
inline void store (float& sample, float value) noexcept { std::atomic_ref (sample).store (value, std::memory_order_relaxed); }

inline void copy (float* destination, const float* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        store (destination[i], load (source[i]));
}

inline void fill (float* destination, float value, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        store (destination[i], value);
}
} // namespace vexa::LiveSamples
