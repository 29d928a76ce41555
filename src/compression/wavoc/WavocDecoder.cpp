/*
 * Rebuilds the 16-bit values of one channel part from a byte span that shrinks as it is consumed.
 * decodePart reads the shifts, then cycle after cycle until the block is full; plain payloads go
 * through unpack, interpolated ones through decodeDiffCycle. Cycles can build on earlier ones
 * through the shared reference, so parts must be decoded in the order in which they were stored.
 */
#include "compression/wavoc/WavocDecoder.h"

#include "compression/wavoc/BitCompressors.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace wavoc
{
namespace
{
using Bytes = std::span<const std::uint8_t>;

// The caller must have checked that count bytes are left, as subspan does not.
const std::uint8_t* take (Bytes& bytes, size_t count) noexcept { return std::exchange (bytes, bytes.subspan (count)).data(); }

bool unpack (Bytes& bytes, int bitRate, std::span<std::int16_t> values) noexcept
{
    const auto* compressor = BitCompressors::getCompressor (bitRate);

    if (compressor == nullptr)
        return false;

    const auto size = compressor->getByteAmount (values.size());

    if (size > bytes.size())
        return false;

    compressor->decompress (values, take (bytes, size));
    return true;
}
} // namespace

bool WavocDecoder::decodePart (Bytes& bytes, bool hasShifts, ChannelPart& result) noexcept
{
    const size_t numShifts = hasShifts ? result.shifts.size() : 0, checkWordSize = 4;

    if (bytes.size() < numShifts + checkWordSize)
        return false;

    result.shifts = {};
    std::copy_n (take (bytes, numShifts + checkWordSize), numShifts, result.shifts.begin());

    if (*std::max_element (result.shifts.begin(), result.shifts.end()) > maxShift)
        return false;

    // A cycle of length 0 fills nothing but still uses up three header bytes, so the loop ends on
    // any input.
    for (std::span<std::int16_t> rest (result.values); ! rest.empty();)
    {
        if (bytes.size() < 3)
            return false;

        const auto* header = take (bytes, 3);
        const auto bitRate = header[0] & cycle::bitRateMask, order = header[1] & 0x1f;
        const auto isDiff = (header[0] & cycle::diffFlags) != 0, isDelta = ! isDiff && (header[0] & cycle::templateFlag) == 0;
        // A diff cycle stores its length as an exponent, so order 10 means 1024 values; the other
        // kinds store 16 bits, low byte first.
        const auto length = isDiff ? size_t (1) << order : (size_t) (header[1] | header[2] << 8);

        if (length > rest.size() || (isDiff && order < cycle::minDiffOrder))
            return false;

        const auto values = std::exchange (rest, rest.subspan (length)).first (length);

        if (! (isDiff ? decodeDiffCycle (bytes, bitRate, header[2] & cycle::bitRateMask, values) : unpack (bytes, bitRate, values)))
            return false;

        // Deltas are added to the reference from its first entry, wherever the cycle lies in the
        // block. Neither a delta cycle nor a template of rate 0 replaces the reference.
        if (isDelta)
            std::transform (values.begin(), values.end(), reference.begin(), values.begin(), std::plus<std::int16_t>());
        else if (isDiff || bitRate > 0)
            std::copy (values.begin(), values.end(), reference.begin());
    }

    return true;
}

bool WavocDecoder::decodeDiffCycle (Bytes& bytes, int anchorRate, int residualRate, std::span<std::int16_t> values) noexcept
{
    const auto anchors = std::span (scratch).first (cycle::getNumAnchors (values.size()));
    const auto residuals = std::span (scratch).subspan (anchors.size(), values.size() - anchors.size());

    if (! unpack (bytes, anchorRate, anchors) || ! unpack (bytes, residualRate, residuals))
        return false;

    // The encoder stored line minus value, so a line at 100 with a residual of 3 gives back 97.
    cycle::interpolateAnchors (anchors, values);
    cycle::forEachResidual (values.size(), [value = values.data(), residual = residuals.data()] (size_t position, size_t index)
                            { value[position] = (std::int16_t) (value[position] - residual[index]); });
    return true;
}
} // namespace wavoc
