/*
 * Pins down the codec at three levels: the packing of integers at a given bit width, the decoding
 * of hand-written cycles, and the encoder's output. A cycle is a three-byte header followed by
 * packed values, and the cycles of a part together fill 4096 samples. The decoder tests spell out
 * bytes, so they hold without the encoder; the encoder tests check headers or decode the result
 * again.
 */
#include "compression/wavoc/BitCompressors.h"
#include "compression/wavoc/WavocDecoder.h"
#include "compression/wavoc/WavocEncoder.h"
#include "support/SampleArchives.h"

#include <gtest/gtest.h>

namespace wavoc
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<std::int16_t>;

Bytes pack (int bits, const Values& values)
{
    const auto& compressor = *BitCompressors::getCompressor (bits);
    Bytes bytes (compressor.getByteAmount (values.size()));
    compressor.compress (bytes.data(), values);
    return bytes;
}

/** A part without shifts, from its cycles. */
std::optional<ChannelPart> decode (std::initializer_list<Bytes> cycles)
{
    // Four zero bytes stand for the shifts, one for each 1024 samples. Parts from the encoder have
    // eight bytes before their first cycle and are decoded with true instead.
    Bytes bytes (4);

    for (const auto& cycle : cycles)
        std::copy (cycle.begin(), cycle.end(), std::back_inserter (bytes));

    std::span<const std::uint8_t> rest (bytes);
    ChannelPart part;
    return WavocDecoder().decodePart (rest, false, part) ? std::optional (part) : std::nullopt;
}

TEST (BitCompressors, PackAsTheFormatSays)
{
    EXPECT_EQ (pack (1, Values (9, 1)), (Bytes { 0xff, 0x01 }));
    EXPECT_EQ (pack (2, { 1, -1, 0, 1, -1 }), (Bytes { 0x4d, 0x03 }));
    // Width 3 is packed in four bits, as sign and magnitude with the first value lowest: -7 is 8 +
    // 7 = 0xf and 5 is 0x5, which makes 0x5f.
    EXPECT_EQ (pack (3, { -7, 5 }), (Bytes { 0x5f }));
    EXPECT_EQ (pack (12, { -2047, 0, 2047, 1 }), (Bytes { 0x07, 0x00, 0xff, 0xff, 0x00, 0xe8 }));
    // Ten-bit values are stored with 511 added, so 512 becomes 1023 and -510 becomes 1. Eight
    // values fill ten bytes; the ninth follows as plain 16 bits, 0xfe 0xff for -2.
    EXPECT_EQ (pack (10, { 512, -511, -511, -511, -511, -511, -511, -510, -2 }),
               (Bytes { 0xc0, 0xff, 0, 0, 0, 0, 0, 0, 1, 0, 0xfe, 0xff, 0 }));

    // The sizes belong to the format and are not simply the bits rounded up: seven values of 14
    // bits are 98 bits, yet take 26 bytes.
    for (const auto& [bits, count, size] :
         { std::array<size_t, 3> { 6, 9, 8 }, { 10, 257, 323 }, { 4, 767, 384 }, { 12, 7, 13 }, { 14, 7, 26 } })
        EXPECT_EQ (BitCompressors::getCompressor ((int) bits)->getByteAmount (count), size);
}

TEST (BitCompressors, EveryWidthGivesBackWhatItWasChosenFor)
{
    juce::Random random (1);

    for (int bits = 0; bits <= 16; ++bits)
    {
        const auto highest = bits < 2 ? bits : (1 << (bits - 1)) - 1, lowest = bits < 2 ? 0 : bits < 16 ? -highest : -32768;

        for (size_t count = 2; count < 70; ++count)
        {
            // Both extremes are always present, so exactly this width is needed. The 99s show up
            // any value that decompress leaves unwritten, also at width 0.
            Values values { (std::int16_t) lowest, (std::int16_t) highest }, back (count, 99);

            while (values.size() < count)
                values.push_back ((std::int16_t) random.nextInt ({ lowest, highest + 1 }));

            ASSERT_EQ (BitCompressors::getBitsNeeded (values), bits);
            BitCompressors::getCompressor (bits)->decompress (back, pack (bits, values).data());
            ASSERT_EQ (back, values);
        }
    }

    // One bit holds just 0 and 1, so -1 needs two. Four bits end at -7, so -8 needs five.
    EXPECT_EQ (BitCompressors::getBitsNeeded (Values { -1 }), 2);
    EXPECT_EQ (BitCompressors::getBitsNeeded (Values { -8 }), 5);
}

TEST (BitCompressors, TheCollectionHoldsTheWidthsFromZeroToSixteen)
{
    const std::array<int, 17> rates { 0, 1, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16 };

    for (int bits = 0; bits <= 16; ++bits)
    {
        ASSERT_NE (BitCompressors::getCompressor (bits), nullptr);
        EXPECT_EQ (BitCompressors::getCompressor (bits)->getBitRate(), rates[(size_t) bits]);
        EXPECT_EQ (BitCompressors::getCompressor (bits)->getByteAmount (0), 0u);
    }

    for (const auto bits : { -1, 17, 31 })
        EXPECT_EQ (BitCompressors::getCompressor (bits), nullptr) << bits;
}

TEST (WavocDecoder, DiffCyclesRoundDownExceptNearTheirEnd)
{
    Values anchors (257);

    for (size_t i = 1; i < anchors.size(); i += 2)
        anchors[i] = -1;

    // The diff cycle spans 2^10 samples with an anchor at every fourth, hence 1024 / 4 + 1 = 257
    // anchors. A silent cycle of 0x0c00 = 3072 samples fills up the part.
    const auto part = decode ({ { 0xc8, 10, 0 }, pack (8, anchors), { 0x20, 0x00, 0x0c } });
    ASSERT_TRUE (part);

    for (size_t pair = 0; pair < 255; ++pair)
        EXPECT_EQ (part->values[4 * pair + 2], pair <= 247 ? -1 : 0) << pair;
}

TEST (WavocDecoder, DeltaCyclesAddToTheLastTemplateThatWasNotSilent)
{
    // The template 10, 20 outlives the silent cycle. The delta 1, -1 gives 11, 19, and the empty
    // delta gives 10, 20 again, so deltas do not build on each other. The lengths 2 + 1 + 2 + 2 +
    // 4089 make 4096.
    const auto part = decode ({ { 0x28, 2, 0, 10, 20 }, { 0x20, 1, 0 }, { 0x08, 2, 0, 1, 0xff }, { 0x00, 2, 0 }, { 0x20, 0xf9, 0x0f } });
    ASSERT_TRUE (part);
    EXPECT_EQ (Values (part->values.begin(), part->values.begin() + 8), (Values { 10, 20, 0, 11, 19, 10, 20, 0 }));
}

TEST (WavocDecoder, RefusesCyclesThatCannotBeTrue)
{
    // This is more than the 131070 bytes that the longest header asks for, so none of these fails
    // for lack of data.
    const Bytes plenty (140000);

    for (const auto& header : { Bytes { 0x30, 0xff, 0xff },
                                { 0x20, 0x01, 0x10 },
                                { 0x31, 0x00, 0x10 },
                                { 0xc8, 31, 0 },
                                { 0xc8, 13, 0 },
                                { 0xc8, 4, 0 },
                                { 0xc8, 12, 17 },
                                { 0xdf, 12, 0 } })
        EXPECT_FALSE (decode ({ header, plenty }));

    // 4096 values of 16 bits need 8192 bytes; one byte less must be refused.
    EXPECT_FALSE (decode ({ { 0x30, 0x00, 0x10 }, Bytes (8191) }));
    EXPECT_TRUE (decode ({ { 0x30, 0x00, 0x10 }, Bytes (8192) }));
}

TEST (WavocEncoder, ChoosesItsCycles)
{
    WavocEncoder encoder;
    std::vector<float> samples (blockSize);

    const auto getFirstHeader = [&]
    {
        const auto bytes = encoder.encodePart (samples).subspan (8, 3);
        return Bytes (bytes.begin(), bytes.end());
    };

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (500.0f * std::sin (0.01f * (float) i) + (i % 2 == 0 ? 0.0f : 4.0f)) / 32767.0f;

    // 0xca holds the width 10 in its low five bits, then come 2^10 samples and four bits for the
    // differences. Without diff, the length is written out as 0x0400.
    EXPECT_EQ (getFirstHeader(), (Bytes { 0xca, 0x0a, 0x04 }));

    encoder.options.useDiff = false;
    EXPECT_EQ (getFirstHeader(), (Bytes { 0x2a, 0x00, 0x04 }));

    std::generate (samples.begin(), samples.end(), [random = juce::Random (1)]() mutable { return 2.0f * random.nextFloat() - 1.0f; });
    EXPECT_EQ (getFirstHeader(), (Bytes { 0x30, 0x00, 0x10 }));
    // Noise does not shrink: three header bytes and 2 * 4096 bytes of values.
    EXPECT_EQ (encoder.encodePart (samples).size(), 8u + 8195u);
}

TEST (WavocEncoder, EveryChoiceOfCyclesIsLossless)
{
    const auto note = vexa::test::makeNote (1, blockSize);

    // 3 and 1000 do not divide 4096; the 1 or 96 samples left over must survive as well.
    for (const auto cycleLength : { -1, 3, 32, 1000, 1024, 4096 })
    {
        WavocEncoder encoder;
        encoder.options.fixedCycleLength = cycleLength;

        ChannelPart part;
        auto bytes = encoder.encodePart ({ note.getReadPointer (0), blockSize });
        ASSERT_TRUE (WavocDecoder().decodePart (bytes, true, part));
        EXPECT_TRUE (bytes.empty());

        for (size_t i = 0; i < blockSize; ++i)
            ASSERT_EQ (part.values[i], juce::roundToInt (note.getSample (0, (int) i) * 32767.0f)) << cycleLength;
    }
}

TEST (WavocEncoder, NormalisesTheChunksThatGainEnough)
{
    std::vector<float> samples (blockSize);
    samples[0] = 400.0f / 32767.0f;
    samples[1024] = 4000.0f / 32767.0f;
    samples[3072] = 1.3f / 32767.0f;
    samples[3073] = std::numeric_limits<float>::quiet_NaN();

    WavocEncoder encoder;
    encoder.options.normalisation = CompressorOptions::Normalisation::perChunk;

    ChannelPart part;
    auto bytes = encoder.encodePart (samples);
    ASSERT_TRUE (WavocDecoder().decodePart (bytes, true, part));
    // 400 << 6 = 25600 still fits 16 bits, while 4000 would gain just three bits and stays as it
    // is. The last chunk stops at 8 although 1.3 leaves room for more: 1.3 * 256 = 332.8 is cut to
    // 332.
    EXPECT_EQ (Bytes (part.shifts.begin(), part.shifts.end()), (Bytes { 6, 0, 0, 8 }));
    EXPECT_EQ (part.values[3072], 332);
    EXPECT_EQ (part.values[3073], 0);
}
} // namespace
} // namespace wavoc
