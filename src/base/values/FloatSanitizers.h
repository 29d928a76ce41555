#pragma once

#include <bit>
#include <cstdint>
#include <span>

/** Turn denormals, infinities and NaNs into +0, and leave every other value as it is. */
namespace vexa::FloatSanitizers
{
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
