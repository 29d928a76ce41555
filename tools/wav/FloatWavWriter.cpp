/*
 * Turns per-channel float buffers into interleaved samples behind a header that is final from the
 * start. The constructor sends what makeHeader builds from the promised frame count, write appends
 * frames in call order, and finish tells whether exactly that many were taken. One flag keeps a
 * failure from any of the writes, so the calls after it report it too.
 */
#include "wav/FloatWavWriter.h"

namespace wav
{
namespace
{
constexpr juce::uint32 bytesPerSample = 4;
constexpr juce::int64 largestChunk = 0xffffffff;

void writeName (juce::OutputStream& out, const char* name) { out.write (name, 4); }

void writeChunkStart (juce::OutputStream& out, const char* name, juce::uint32 size)
{
    writeName (out, name);
    // The cast keeps the bits, so a size of 0xffffffff goes out as four 0xff bytes.
    out.writeInt ((int) size);
}
} // namespace

juce::MemoryBlock FloatWavWriter::makeHeader (double sampleRate, int numChannels, juce::int64 numFrames)
{
    jassert (numChannels > 0 && numFrames >= 0);

    const auto frameSize = (juce::uint32) numChannels * bytesPerSample;
    const auto rate = (juce::uint32) juce::roundToInt (sampleRate);
    const auto dataSize = numFrames * frameSize;

    // Everything after the RIFF chunk's own size: "WAVE", the format, fact and data chunks, and the samples.
    const auto riffSize = 4 + (8 + 18) + (8 + 4) + 8 + dataSize;
    // Tested on the RIFF size, which is 50 bytes more than the samples: in stereo, 536870905
    // frames give 4294967290 and still fit, while one frame more gives 4294967298 and needs RF64.
    const auto isLarge = riffSize > largestChunk;

    juce::MemoryOutputStream out;

    if (isLarge)
    {
        // The ds64 chunk adds 36 bytes that riffSize leaves out: 8 for its name and size, 28 for
        // its content.
        const auto rf64Size = riffSize + 8 + 28;
        writeChunkStart (out, "RF64", 0xffffffff);
        writeName (out, "WAVE");
        writeChunkStart (out, "ds64", 28);
        out.writeInt64 (rf64Size);
        out.writeInt64 (dataSize);
        out.writeInt64 (numFrames);
        out.writeInt (0); // no table of other chunks' sizes
    }
    else
    {
        writeChunkStart (out, "RIFF", (juce::uint32) riffSize);
        writeName (out, "WAVE");
    }

    writeChunkStart (out, "fmt ", 18);
    out.writeShort (3); // floating point
    out.writeShort ((short) numChannels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * frameSize));
    out.writeShort ((short) frameSize);
    out.writeShort ((short) (bytesPerSample * 8));
    out.writeShort (0); // no extension

    writeChunkStart (out, "fact", 4);
    out.writeInt ((int) (isLarge ? 0xffffffff : (juce::uint32) numFrames));

    writeChunkStart (out, "data", isLarge ? 0xffffffff : (juce::uint32) dataSize);
    return out.getMemoryBlock();
}

FloatWavWriter::FloatWavWriter (juce::OutputStream& output, double sampleRate, int channels, juce::int64 frames)
    : stream (output), numChannels (channels), numFrames (frames)
{
    const auto header = makeHeader (sampleRate, numChannels, numFrames);
    failed = ! stream.write (header.getData(), header.getSize());
}

bool FloatWavWriter::write (const juce::AudioBuffer<float>& buffer, int count)
{
    jassert (buffer.getNumChannels() == numChannels && count <= buffer.getNumSamples());

    // A refused call writes nothing, yet it marks the writer as failed for good: the header's
    // length can't change, so finish must not return true afterwards.
    if (failed || count < 0 || numWritten + count > numFrames)
        return ! (failed = true);

    interleaved.resize ((size_t) (count * numChannels));

    // In stereo, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < count; ++i)
            interleaved[(size_t) (i * numChannels + channel)] = samples[i];
    }

    // The file is little-endian.
    if constexpr (juce::ByteOrder::isBigEndian())
        for (auto& sample : interleaved)
            sample = juce::ByteOrder::swap (sample);

    failed = ! stream.write (interleaved.data(), interleaved.size() * sizeof (float));
    numWritten += count;
    return ! failed;
}

bool FloatWavWriter::finish()
{
    stream.flush();
    return ! failed && numWritten == numFrames;
}
} // namespace wav
