#pragma once

#include <bit>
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
} // namespace vexa::FloatSanitizers
