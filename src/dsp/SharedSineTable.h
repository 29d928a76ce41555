#pragma once

#include <span>

namespace vexa
{
/** One period of a sine in 2048 floats, for oscillators that interpolate instead of calling sin.

    Entry i is sin (i * pi / 1024), computed in single precision, so entry 0 is 0 and entry 512 is 1. The table is built
    once, on first use from any thread, and never changes after that.
*/
struct SharedSineTable
{
    static constexpr int size = 2048, mask = size - 1;

    static std::span<const float, size> get() noexcept;
};
} // namespace vexa
