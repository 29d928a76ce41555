#pragma once

#include "compression/wavoc/WavocDecoder.h"
#include "compression/wavoc/WavocHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>

namespace wavoc
{
class MixedSampleBuffer;

/** What the stream reader and the mapped reader have in common: everything but where the bytes come from.

    A read fills all that it was asked for. What lies outside the file is silent; so is what is damaged or missing,
    and then the read returns false. Reads from several threads take turns.
*/
class WavocSource
{
public:
    virtual ~WavocSource() = default;

    /** Reads into a buffer of either form; the 16-bit form receives the normalisation ranges. A mono file feeds both channels. */
    bool readIntoBuffer (MixedSampleBuffer&, int offsetInBuffer, juce::int64 startSample, int count);

    /** Makes readSamples() deliver floats, which is the default. */
    void setFloatOutput() noexcept { reader.usesFloatingPointData = true; }

    /** Makes readSamples() treat its destinations as arrays of 16-bit values, and deliver those without their shifts.
        JUCE's own read() functions know nothing of that form.
    */
    void setInt16Output() noexcept { reader.usesFloatingPointData = false; }

    bool isRaw() const noexcept { return header.isRaw; }

protected:
    /** Reads the header and enters the details into the reader. A bad header leaves it without channels. */
    WavocSource (juce::AudioFormatReader&, juce::InputStream* file);

    bool readChannels (int* const* channels, int numChannels, int offset, juce::int64 startSample, int count);
    void readLevels (juce::int64 startSample, juce::int64 count, juce::Range<float>* results, int numChannels);

    /** Where the block starts in the file; the end of the file for a block past the last. */
    juce::int64 getBlockPosition (juce::int64 block) const noexcept;

    /** The result may be shorter, and has to last until the next call. */
    virtual std::span<const std::uint8_t> fetch (juce::int64 position, size_t size) = 0;

    std::mutex readLock;

private:
    friend class WavocSubSectionReader;

    /** A stretch of decoded samples inside one chunk. */
    struct Run
    {
        std::array<std::span<const std::int16_t>, 2> values;
        std::array<std::uint8_t, 2> shifts;
    };

    /** Calls function (run, samples before it) until the count is reached. */
    template <typename Function>
    bool forEachRun (juce::int64 startSample, juce::int64 count, Function&&);

    bool decodeBlock (juce::int64 block);
    bool readRawFrames (juce::int64 startSample, size_t count);
    void convertRun (const Run&, size_t channel, float* destination) const noexcept;

    juce::AudioFormatReader& reader;
    WavocHeader header;
    juce::int64 fileSize = 0, length = 0;

    WavocDecoder decoder;
    std::array<ChannelPart, 2> parts;
    juce::int64 decodedBlock = -1;
};
} // namespace wavoc
