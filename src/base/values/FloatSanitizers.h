#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

/** Turn denormals, infinities and NaNs into +0, and leave every other value as it is. */
namespace vexa::FloatSanitizers
{
/** Held within 0 to 1; a NaN becomes 0. */
inline float toUnit (float value) noexcept { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

inline float sanitizeFloatNumber (float& value) noexcept
{
    const auto exponent = std::bit_cast<std::uint32_t> (value) >> 23 & 0xff;
    return value = exponent == 0 || exponent == 0xff ? 0.0f : value;
}

inline void sanitizeFloatArray (std::span<float> values) noexcept
{
    for (auto& value : values)
        sanitizeFloatNumber (value);
}

inline void sanitizeFloatArray (float* data, int size) noexcept { sanitizeFloatArray ({ data, size > 0 ? (std::size_t) size : 0 }); }

/** Silences each channel of a stereo block that holds a NaN, which would otherwise spread through every filter after it.
    A block of another channel count is left alone. For the audio thread.
*/
inline void clearStereoChannelsWithNaN (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels != 2 || numSamples <= 0)
        return;

    for (int c = 0; c < 2; ++c)
        if (const std::span channel (channels[c], (std::size_t) numSamples);
            std::any_of (channel.begin(), channel.end(), [] (float value) { return std::isnan (value); }))
            std::fill (channel.begin(), channel.end(), 0.0f);
}
} // namespace vexa::FloatSanitizers
