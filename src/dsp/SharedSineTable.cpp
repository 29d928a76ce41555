/*
 * Fills one static array and lends out views of it.
 */
#include "dsp/SharedSineTable.h"

#include <array>
#include <cmath>

namespace vexa
{
std::span<const float, SharedSineTable::size> SharedSineTable::get() noexcept
{
    static const auto table = []
    {
        std::array<float, size> values {};

        // Ends one step short of the full period, as sineAt() masks index 2048 back to 0.
        for (int i = 0; i < size; ++i)
            values[(size_t) i] = std::sin ((float) i * 3.1415927f * (1.0f / 1024.0f));

        return values;
    }();

    return table;
}
} // namespace vexa
