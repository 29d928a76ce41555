/*
 * Packs 16-bit values into fields of a fixed width and unpacks them again, with one stateless
 * object per width. getBitsNeeded() measures a run of values, and getCompressor() turns the result
 * into the object whose fields are wide enough. Narrow widths store sign and magnitude, middle
 * ones an offset bit stream, and 8 and 16 bits plain two's complement. Neither the width nor the
 * count is written to the data, so the caller must give decompress() the same ones that compress()
 * had.
 */
#include "compression/wavoc/BitCompressors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace wavoc::BitCompressors
{
static_assert (std::endian::native == std::endian::little, "Words are copied as they lie in memory");

namespace
{
using std::int16_t;
using std::uint8_t;

template <int bits>
struct OfWidth : Base
{
    int getBitRate() const noexcept override { return bits; }
};

// Takes no bytes at all, so decompress() never reads its source but must still overwrite the
// values with zeros.
struct ZeroBit final : OfWidth<0>
{
    size_t getByteAmount (size_t) const noexcept override { return 0; }
    void compress (uint8_t*, std::span<const int16_t>) const noexcept override {}
    void decompress (std::span<int16_t> values, const uint8_t*) const noexcept override { std::fill (values.begin(), values.end(), 0); }
};

/** Fills each byte from its low end. The top bit of a field is its sign, unless it is the only bit. */
template <int bits>
struct SignAndMagnitude final : OfWidth<bits>
{
    static constexpr size_t perByte = 8 / bits;
    // A single bit has no room for a sign: with signBit 0 the unpacked value is 0 or 1.
    // getBitsNeeded() therefore asks for two bits as soon as one value is negative.
    static constexpr int signBit = bits == 1 ? 0 : 1 << (bits - 1);
    static constexpr int magnitudeMask = bits == 1 ? 1 : signBit - 1;

    size_t getByteAmount (size_t count) const noexcept override { return (count + perByte - 1) / perByte; }

    void compress (uint8_t* destination, std::span<const int16_t> values) const noexcept override
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            // With four bits, -3 gives 8 | 3 = 0xb and 5 gives 5. As a pair they make the byte
            // 0x5b, the first value in the low half. The fields are ORed in, which is why the
            // destination has to start as zeros.
            const auto field = values[i] < 0 ? signBit | (-values[i] & magnitudeMask) : values[i] & magnitudeMask;
            destination[i / perByte] |= (uint8_t) (field << (i % perByte * bits));
        }
    }

    void decompress (std::span<int16_t> values, const uint8_t* source) const noexcept override
    {
        const auto whole = values.size() / perByte;

        for (size_t i = 0; i < whole; ++i)
            std::memcpy (values.data() + i * perByte, unpacked[source[i]].data(), perByte * sizeof (int16_t));

        // The last byte is only partly used here. When the count divides evenly there is no such
        // byte, and source[whole] would lie past the data.
        if (const auto rest = values.subspan (whole * perByte); ! rest.empty())
            std::memcpy (rest.data(), unpacked[source[whole]].data(), rest.size_bytes());
    }

    // Holds the values of every possible byte, built at compile time, so that unpacking is one
    // copy per byte.
    static constexpr auto unpacked = []
    {
        std::array<std::array<int16_t, perByte>, 256> table {};

        for (size_t byte = 0; byte < table.size(); ++byte)
        {
            for (size_t i = 0; i < perByte; ++i)
            {
                // Higher fields are still in here; the two masks below pick out the lowest one.
                const auto field = (int) (byte >> (i * bits));
                table[byte][i] = (int16_t) ((field & signBit) != 0 ? -(field & magnitudeMask) : field & magnitudeMask);
            }
        }

        return table;
    }();
};

/** Makes the values unsigned and strings a group of them into 16-bit words, high bit first. What is left over stays as it is. */
template <int bits, size_t groupSize, size_t surplusPerLeftOver>
struct OffsetStream final : OfWidth<bits>
{
    // Six bits give an offset of 31, which maps -31 to 31 onto 0 to 62.
    static constexpr int offset = (1 << (bits - 1)) - 1;
    static constexpr unsigned mask = (1u << bits) - 1;
    // Each group used here fills whole 16-bit words: eight 6-bit values take 6 bytes. Nothing is
    // pending after a group, so the left-over values begin right behind it.
    static constexpr size_t groupBytes = groupSize * bits / 8;

    // Nine 6-bit values take 54 / 8 + 2 = 8 bytes, just the 6 of the group and 2 for the other
    // value. Ten take 7 + 4 = 11, one more than the data.
    size_t getByteAmount (size_t count) const noexcept override { return count * bits / 8 + count % groupSize * surplusPerLeftOver; }

    void compress (uint8_t* destination, std::span<const int16_t> values) const noexcept override
    {
        const auto numGrouped = values.size() / groupSize * groupSize;
        unsigned pending = 0;
        int numPending = 0;

        for (const auto value : values.first (numGrouped))
        {
            pending = pending << bits | ((unsigned) (value + offset) & mask);

            if ((numPending += bits) >= 16)
            {
                // Three 6-bit values make 18 pending bits: the upper 16 go out and 2 stay for the
                // next word. The cast drops older bits that were already written and still sit
                // above them.
                const auto word = (std::uint16_t) (pending >> (numPending -= 16));
                std::memcpy (std::exchange (destination, destination + 2), &word, 2);
            }
        }

        if (const auto rest = values.subspan (numGrouped); ! rest.empty())
            std::memcpy (destination, rest.data(), rest.size_bytes());
    }

    void decompress (std::span<int16_t> values, const uint8_t* source) const noexcept override
    {
        const auto numGroups = values.size() / groupSize;

        for (size_t i = 0; i < numGroups; ++i)
            unpackGroup (values.data() + i * groupSize, source + i * groupBytes, std::make_index_sequence<groupSize>());

        if (const auto rest = values.subspan (numGroups * groupSize); ! rest.empty())
            std::memcpy (rest.data(), source + numGroups * groupBytes, rest.size_bytes());
    }

    /** Spelled out at compile time, so that every shift is a constant. */
    template <size_t... index>
    static void unpackGroup (int16_t* values, const uint8_t* source, std::index_sequence<index...>) noexcept
    {
        std::uint16_t words[groupBytes / 2];
        std::memcpy (words, source, groupBytes);
        ((values[index] = (int16_t) ((int) (getField<index * bits> (words) & mask) - offset)), ...);
    }

    template <size_t firstBit>
    static unsigned getField (const std::uint16_t* words) noexcept
    {
        // For the third 6-bit field firstBit is 12 and end is 18, so 4 bits come from word 0 and 2
        // from word 1. The last field of a group ends at exactly 16, so word + 1 never passes the
        // array. Bits above the field are left for the caller to mask.
        constexpr size_t word = firstBit / 16, end = firstBit % 16 + bits;

        if constexpr (end <= 16)
            return (unsigned) words[word] >> (16 - end);
        else
            return ((unsigned) words[word] << 16 | words[word + 1]) >> (32 - end);
    }
};

struct EightBit final : OfWidth<8>
{
    size_t getByteAmount (size_t count) const noexcept override { return count; }

    void compress (uint8_t* destination, std::span<const int16_t> values) const noexcept override
    {
        // Keeps the low byte, -3 becoming 0xfd; reading it back as a signed byte restores the
        // sign.
        std::transform (values.begin(), values.end(), destination, [] (int16_t value) { return (uint8_t) value; });
    }

    void decompress (std::span<int16_t> values, const uint8_t* source) const noexcept override
    {
        std::copy_n (reinterpret_cast<const std::int8_t*> (source), values.size(), values.data());
    }
};

struct SixteenBit final : OfWidth<16>
{
    size_t getByteAmount (size_t count) const noexcept override { return count * 2; }

    void compress (uint8_t* destination, std::span<const int16_t> values) const noexcept override
    {
        std::copy_n (reinterpret_cast<const uint8_t*> (values.data()), values.size_bytes(), destination);
    }

    void decompress (std::span<int16_t> values, const uint8_t* source) const noexcept override
    {
        std::copy_n (source, values.size_bytes(), reinterpret_cast<uint8_t*> (values.data()));
    }
};

const ZeroBit zeroBit {};
const SignAndMagnitude<1> oneBit {};
const SignAndMagnitude<2> twoBit {};
const SignAndMagnitude<4> fourBit {};
const OffsetStream<6, 8, 2> sixBit {};
const EightBit eightBit {};
const OffsetStream<10, 8, 2> tenBit {};
const OffsetStream<12, 4, 1> twelveBit {};
const OffsetStream<14, 8, 2> fourteenBit {};
const SixteenBit sixteenBit {};

// Indexed by the bits needed. Widths without a compressor of their own take the next wider one, so
// 3 gives fourBit and 5 gives sixBit.
constexpr std::array<const Base*, maxBitRate + 1> collection { &zeroBit,   &oneBit,      &twoBit,      &fourBit,    &fourBit,   &sixBit,
                                                               &sixBit,    &eightBit,    &eightBit,    &tenBit,     &tenBit,    &twelveBit,
                                                               &twelveBit, &fourteenBit, &fourteenBit, &sixteenBit, &sixteenBit };
} // namespace

int getBitsNeeded (std::span<const int16_t> values) noexcept
{
    // Starting both at 0 makes an empty run count as silence and keeps lowest from being positive
    // and highest from being negative.
    int16_t lowest = 0, highest = 0;

    for (const auto value : values)
    {
        lowest = std::min (lowest, value);
        highest = std::max (highest, value);
    }

    if (lowest == 0 && highest <= 1)
        return highest;

    // One bit is added for the sign: -3 and 5 need bit_width (5) + 1 = 4. The negation happens in
    // int, so -32768 gives 32768 and 17 bits, which the minimum cuts to 16. -128 needs 9, although
    // a signed byte could hold it.
    return std::min (maxBitRate, 1 + (int) std::bit_width ((unsigned) std::max (-lowest, +highest)));
}

const Base* getCompressor (int bitsNeeded) noexcept
{
    return bitsNeeded >= 0 && bitsNeeded <= maxBitRate ? collection[(size_t) bitsNeeded] : nullptr;
}
} // namespace wavoc::BitCompressors
