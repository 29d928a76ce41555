/*
 * Checks a float WAV writer by parsing the bytes it produces: small helpers read little-endian
 * fields and list the chunks, and the tests compare these with sizes and offsets counted by hand.
 * One test writes a short stereo signal in blocks and also reads it back through JUCE's WAV
 * reader. Another gives the writer fewer or more frames than it was told to expect. The last asks
 * for the header alone, which reaches sizes past 4 GiB without any sample data.
 */
#include "wav/FloatWavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace wav
{
namespace
{
// The offset counts from the start of the block, and the bytes read must lie within it: neither
// this helper nor its siblings check the bounds.
juce::uint32 readUint32 (const juce::MemoryBlock& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + at);
}

juce::uint16 readUint16 (const juce::MemoryBlock& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianShort (static_cast<const char*> (bytes.getData()) + at);
}

juce::uint64 readUint64 (const juce::MemoryBlock& bytes, size_t at)
{
    return juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (bytes.getData()) + at);
}

juce::String readName (const juce::MemoryBlock& bytes, size_t at)
{
    // Chunk names have no terminating zero, so the length of 4 has to be given.
    return juce::String (static_cast<const char*> (bytes.getData()) + at, 4);
}

/** Each chunk's name and the place of its content, after the file's own 12 bytes. */
std::vector<std::pair<juce::String, size_t>> listChunks (const juce::MemoryBlock& bytes)
{
    std::vector<std::pair<juce::String, size_t>> chunks;

    // A chunk header takes 8 bytes, so a shorter tail ends the loop. In a plain file "fmt " is at
    // 12, "fact" at 12 + 8 + 18 = 38 and "data" at 38 + 8 + 4 = 50, which puts the samples at 58.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        chunks.emplace_back (readName (bytes, at), at + 8);

        // Nothing is looked up past the data chunk: its size may be the 0xffffffff placeholder,
        // and a header made on its own has no samples to step over.
        if (chunks.back().first == "data")
            break;

        // The size field leaves out the 8 bytes of name and size. No pad byte is allowed for,
        // which fits the even sizes ahead of the data: 28, 18 and 4.
        at += 8 + readUint32 (bytes, at + 4);
    }

    return chunks;
}
} // namespace

TEST (FloatWavWriter, WritesTheFormatAndFactChunksThatFloatSamplesAskForAndTheSamplesInterleaved)
{
    constexpr int numFrames = 1001;
    juce::AudioBuffer<float> samples (2, numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        // The left channel rises from 0 towards 1 and the right one stays between -0.5 and -0.125,
        // so swapped channels can't compare equal.
        samples.setSample (0, i, (float) i / numFrames);
        samples.setSample (1, i, -0.5f + (float) (i % 7) / 16.0f);
    }

    juce::MemoryOutputStream out;
    // The length is given before any samples, and the blocks below have to add up to it: 300 + 0 +
    // 1 + 700 = 1001.
    FloatWavWriter writer (out, 48000.0, 2, numFrames);

    // In blocks of any size, one of them empty.
    for (const auto& [start, count] : { std::pair { 0, 300 }, { 300, 0 }, { 300, 1 }, { 301, 700 } })
    {
        juce::AudioBuffer<float> block (2, count);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, samples, channel, start, count);

        ASSERT_TRUE (writer.write (block, count));
    }

    ASSERT_TRUE (writer.finish());
    const auto bytes = out.getMemoryBlock();

    // 58 is 12 bytes of file header, 26 of "fmt ", 12 of "fact" and 8 of data header. With 1001 *
    // 8 = 8008 bytes of samples the file has 8066, and its RIFF size field holds 8058.
    ASSERT_EQ (bytes.getSize(), 58u + numFrames * 8u);
    EXPECT_EQ (readName (bytes, 0), "RIFF");
    EXPECT_EQ (readUint32 (bytes, 4), bytes.getSize() - 8);
    EXPECT_EQ (readName (bytes, 8), "WAVE");

    const auto chunks = listChunks (bytes);
    ASSERT_EQ (chunks.size(), 3u);
    EXPECT_EQ (chunks[0].first, "fmt ");
    EXPECT_EQ (chunks[1].first, "fact");
    EXPECT_EQ (chunks[2].first, "data");

    const auto format = chunks[0].second;
    // Listed offsets point at a chunk's content, so its size field lies 4 bytes before them.
    EXPECT_EQ (readUint32 (bytes, format - 4), 18u);
    EXPECT_EQ (readUint16 (bytes, format), 3u);             // floating point
    EXPECT_EQ (readUint16 (bytes, format + 2), 2u);         // channels
    EXPECT_EQ (readUint32 (bytes, format + 4), 48000u);     // frames a second
    EXPECT_EQ (readUint32 (bytes, format + 8), 48000u * 8); // bytes a second
    EXPECT_EQ (readUint16 (bytes, format + 12), 8u);        // bytes a frame
    EXPECT_EQ (readUint16 (bytes, format + 14), 32u);       // bits a sample
    EXPECT_EQ (readUint16 (bytes, format + 16), 0u);        // no extension

    EXPECT_EQ (readUint32 (bytes, chunks[1].second - 4), 4u);
    EXPECT_EQ (readUint32 (bytes, chunks[1].second), (juce::uint32) numFrames);
    EXPECT_EQ (readUint32 (bytes, chunks[2].second - 4), numFrames * 8u);

    // Left and right in turn, as written.
    for (const auto frame : { 0, 300, 1000 })
        for (int channel = 0; channel < 2; ++channel)
        {
            float sample;
            // Copied rather than read through a float pointer, because the samples start at byte
            // 58 and so aren't aligned to 4 bytes.
            std::memcpy (&sample, static_cast<const char*> (bytes.getData()) + chunks[2].second + (size_t) (frame * 8 + channel * 4), 4);
            EXPECT_EQ (juce::ByteOrder::swapIfBigEndian (sample), samples.getSample (channel, frame)) << frame << ", " << channel;
        }

    // And a reader takes it so.
    juce::WavAudioFormat wav;
    // The input stream refers to the bytes without copying them, so they must outlive the reader.
    // The reader owns the stream, and the last argument has it deleted if opening fails.
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, numFrames);

    juce::AudioBuffer<float> read (2, numFrames);
    ASSERT_TRUE (reader->read (&read, 0, numFrames, 0, true, true));

    // Exact equality is right here, as 32-bit floats are stored without conversion.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numFrames; ++i)
            ASSERT_EQ (read.getSample (channel, i), samples.getSample (channel, i)) << channel << ", " << i;
}

TEST (FloatWavWriter, FailsWhereTheFramesWrittenAreNotTheLengthItGave)
{
    juce::AudioBuffer<float> block (2, 100);
    block.clear();

    {
        juce::MemoryOutputStream out;
        FloatWavWriter writer (out, 44100.0, 2, 150);
        EXPECT_TRUE (writer.write (block, 100));
        EXPECT_FALSE (writer.finish()); // 50 short
    }

    {
        juce::MemoryOutputStream out;
        FloatWavWriter writer (out, 44100.0, 2, 150);
        EXPECT_TRUE (writer.write (block, 100));
        EXPECT_FALSE (writer.write (block, 100)); // 50 over
        // A refused block doesn't leave a file that counts as complete: only 100 of the 150 frames
        // were accepted.
        EXPECT_FALSE (writer.finish());
    }
}

TEST (FloatWavWriter, AFileWhoseDataPasses4GiBTakesItsSizesFromADs64Chunk)
{
    // 2^29 frames of two channels are 4 GiB, the first size that a RIFF chunk can't give once its header is added.
    for (const juce::int64 numFrames : { (juce::int64) 536870905, (juce::int64) 1 << 29, (juce::int64) 3 << 30 })
    {
        SCOPED_TRACE (numFrames);
        const auto header = FloatWavWriter::makeHeader (44100.0, 2, numFrames);
        const auto dataSize = (juce::uint64) numFrames * 8;

        // The RIFF size is the 58 header bytes less 8, plus the data. 536870905 frames give
        // 4294967240 + 50 = 4294967290, which still fits in 32 bits; one frame more would give
        // 4294967298.
        if (dataSize + 50 <= 0xffffffff)
        {
            EXPECT_EQ (readName (header, 0), "RIFF");
            EXPECT_EQ (readUint32 (header, 4), dataSize + 50);
            EXPECT_EQ (header.getSize(), 58u);
            continue;
        }

        // The plain header's 58 bytes plus 36 for the ds64 chunk, which is 8 of chunk header and
        // 28 of content.
        ASSERT_EQ (header.getSize(), 94u);
        EXPECT_EQ (readName (header, 0), "RF64");
        EXPECT_EQ (readUint32 (header, 4), 0xffffffffu);
        EXPECT_EQ (readName (header, 8), "WAVE");

        const auto chunks = listChunks (header);
        ASSERT_EQ (chunks.size(), 4u);
        EXPECT_EQ (chunks[0].first, "ds64");
        EXPECT_EQ (readUint32 (header, chunks[0].second - 4), 28u);
        // The content is three 64-bit values (file size less 8, data size, frame count) and a
        // 32-bit table length of 0. For 2^29 frames the first is 94 + 4294967296 - 8 = 4294967382.
        EXPECT_EQ (readUint64 (header, chunks[0].second), header.getSize() + dataSize - 8);
        EXPECT_EQ (readUint64 (header, chunks[0].second + 8), dataSize);
        EXPECT_EQ (readUint64 (header, chunks[0].second + 16), (juce::uint64) numFrames);
        EXPECT_EQ (readUint32 (header, chunks[0].second + 24), 0u);

        EXPECT_EQ (chunks[1].first, "fmt ");
        EXPECT_EQ (readUint32 (header, chunks[1].second - 4), 18u);
        EXPECT_EQ (chunks[2].first, "fact");
        // Both large frame counts would fit in 32 bits, yet this field holds the placeholder too:
        // the real count is the one in ds64.
        EXPECT_EQ (readUint32 (header, chunks[2].second), 0xffffffffu);
        EXPECT_EQ (chunks[3].first, "data");
        EXPECT_EQ (readUint32 (header, chunks[3].second - 4), 0xffffffffu);
        // The header ends where the samples begin, so they can be appended directly.
        EXPECT_EQ (chunks[3].second, header.getSize());
    }
}
} // namespace wav
