#pragma once

#include "compression/wavoc/BlockFormat.h"

namespace wavoc
{
/** Decodes the channel parts of one file. It trusts nothing that it reads. */
class WavocDecoder
{
public:
    /** Takes one part off the front of the bytes. False if it is damaged or cut short. */
    bool decodePart (std::span<const std::uint8_t>& bytes, bool hasShifts, ChannelPart& result) noexcept;

private:
    bool decodeDiffCycle (std::span<const std::uint8_t>& bytes, int anchorRate, int residualRate, std::span<std::int16_t> values) noexcept;

    /** The last template or diff cycle, of either channel. Delta cycles are relative to it. */
    std::array<std::int16_t, blockSize> reference {};
    std::array<std::int16_t, blockSize> scratch {};
};
} // namespace wavoc
