#pragma once

#include <array>
#include <cstdint>
#include <span>

// What the encoder and the decoder agree on. docs/wavoc.md describes the format.
namespace wavoc
{
constexpr int blockSize = 4096;
constexpr int chunkSize = 1024;
constexpr int maxShift = 8;

/** One channel of one block. Each chunk was multiplied by 2 to the power of its shift before it was quantised. */
struct ChannelPart
{
    std::array<std::int16_t, blockSize> values {};
    std::array<std::uint8_t, blockSize / chunkSize> shifts {};
};

namespace cycle
{
constexpr std::uint8_t bitRateMask = 0x1f, templateFlag = 0x20, diffFlags = 0xc0;
constexpr int minDiffOrder = 5, maxDiffOrder = 12;

/** A diff cycle stores every fourth value and the last as anchors, and for the others how far a straight line misses them. */
constexpr size_t getNumAnchors (size_t length) noexcept { return length / 4 + 1; }

/** Draws the lines between the anchors. */
void interpolateAnchors (std::span<const std::int16_t> anchors, std::span<std::int16_t> values) noexcept;

/** Calls function (position, index of its residual) for every position that is no anchor. */
template <typename Function>
void forEachResidual (size_t length, Function&& function)
{
    const auto lastGroup = length / 4 - 1;

    for (size_t group = 0; group < lastGroup; ++group)
    {
        function (4 * group + 1, 3 * group);
        function (4 * group + 2, 3 * group + 1);
        function (4 * group + 3, 3 * group + 2);
    }

    function (length - 3, 3 * lastGroup);
    function (length - 2, 3 * lastGroup + 1);
}
} // namespace cycle

/** The high half of a check word is the product of its two low bytes. */
constexpr std::uint32_t makeCheckWord (std::uint16_t seed) noexcept { return seed | (std::uint32_t) ((seed >> 8) * (seed & 0xff)) << 16; }
constexpr bool isValidCheckWord (std::uint32_t word) noexcept { return word != 0 && word == makeCheckWord ((std::uint16_t) word); }

std::uint32_t makeRandomCheckWord();

/** The scale is 1/32767, and half of that for each step of shift. */
void convertToFloat (std::span<const std::int16_t> values, int shift, float* destination) noexcept;
} // namespace wavoc
