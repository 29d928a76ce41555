/*
 * Holds the arithmetic of the block format that is not inline in the header: lines between a
 * cycle's anchors, check words and the scaling to float. The functions are independent of each
 * other. Rounding is part of the format, so encoder and decoder must get identical integers from
 * it.
 */
#include "compression/wavoc/BlockFormat.h"

#include <juce_core/juce_core.h>

namespace wavoc
{
void cycle::interpolateAnchors (std::span<const std::int16_t> anchors, std::span<std::int16_t> values) noexcept
{
    const auto* anchor = anchors.data();
    auto* value = values.data();

    // Needs at least nine anchors, since count - 9 is unsigned and would wrap. The two roundings
    // differ only for negative sums: from 0 to -1, the first step is -1 >> 2 = -1 but -1 / 4 = 0.
    const auto drawLines = [=] (size_t first, size_t end, auto quarter)
    {
        for (auto pair = first; pair < end; ++pair)
        {
            const int from = anchor[pair], to = anchor[pair + 1];
            value[4 * pair] = (std::int16_t) from;
            value[4 * pair + 1] = (std::int16_t) quarter (3 * from + to);
            value[4 * pair + 2] = (std::int16_t) quarter (2 * (from + to));
            value[4 * pair + 3] = (std::int16_t) quarter (from + 3 * to);
        }
    };

    // The format rounds down, but toward zero for the last seven pairs.
    const auto count = anchors.size();
    drawLines (0, count - 9, [] (int sum) { return sum >> 2; });
    drawLines (count - 9, count - 2, [] (int sum) { return sum / 4; });

    // The last anchor is itself the final value, three steps on instead of four, hence thirds: 0
    // and 9 give 0, 3, 6, 9.
    const int from = anchors[count - 2], to = anchors[count - 1];
    const auto tail = values.last (4);
    tail[0] = (std::int16_t) from;
    tail[1] = (std::int16_t) ((2 * from + to) / 3);
    tail[2] = (std::int16_t) ((from + 2 * to) / 3);
    tail[3] = (std::int16_t) to;
}

std::uint32_t makeRandomCheckWord()
{
    thread_local juce::Random random;
    // The range leaves out its end. A seed of 0 would give the word 0, which isValidCheckWord()
    // rejects; 0x0203 gives 0x00060203.
    return makeCheckWord ((std::uint16_t) random.nextInt ({ 2, 65535 }));
}

void convertToFloat (std::span<const std::int16_t> values, int shift, float* destination) noexcept
{
    const auto* source = values.data();
    const auto divisor = (float) (32767 << shift);

    // Multiplying by the reciprocal can differ from dividing in the last bit, so merging the
    // branches could change the output. With a shift of 1, 32767 becomes 0.5.
    if (shift == 0)
        std::transform (source, source + values.size(), destination, [] (std::int16_t value) { return value * (1.0f / 32767.0f); });
    else
        std::transform (source, source + values.size(), destination, [=] (std::int16_t value) { return value / divisor; });
}
} // namespace wavoc
