/*
 * Serves samples and peak levels through JUCE's reader interface, from a stream, a memory-mapped
 * file or a section of another source. The first two forward to readChannels and readLevels, and
 * differ in how fetch supplies the file's bytes. The mapped reader has no bytes to give until
 * mapSectionOfFile has succeeded. The section reader shifts and clips each request before passing
 * it to its source.
 */
#include "compression/wavoc/WavocReaders.h"

namespace wavoc
{
using juce::int64;

VexaLosslessAudioFormatReader::VexaLosslessAudioFormatReader (juce::InputStream* stream)
    : AudioFormatReader (stream, "WAVOC"), WavocSource (*this, stream)
{
}

bool VexaLosslessAudioFormatReader::readSamples (int* const* channels, int numDestinations, int offset, int64 startSample, int count)
{
    return readChannels (channels, numDestinations, offset, startSample, count);
}

void VexaLosslessAudioFormatReader::readMaxLevels (int64 startSample, int64 count, juce::Range<float>* results, int numResults)
{
    readLevels (startSample, count, results, numResults);
}

// The span points into fetched, so it holds good only until the next call. It is shorter than
// asked at the end of the stream, and empty if seeking or reading fails.
std::span<const std::uint8_t> VexaLosslessAudioFormatReader::fetch (int64 position, size_t size)
{
    if (size == 0 || ! input->setPosition (position))
        return {};

    fetched.resize (std::max (size, fetched.size()));
    return { fetched.data(), (size_t) std::max (0, input->read (fetched.data(), (int) size)) };
}

// The samples of a raw file follow its single header byte, hence the 1: with 4 bytes per stereo
// frame, frame 10 lies at 1 + 40 = 41.
WavocMemoryMappedAudioFormatReader::WavocMemoryMappedAudioFormatReader (const juce::File& source,
                                                                        const VexaLosslessAudioFormatReader& details)
    : MemoryMappedAudioFormatReader (source, details, 1, source.getSize() - 1, 0), WavocSource (*this, details.input)
{
    // Left at 0 for compressed files, which keeps JUCE's touchSample() inside the mapping.
    if (isRaw())
        bytesPerFrame = 2 * (int) numChannels;
}

bool WavocMemoryMappedAudioFormatReader::mapSectionOfFile (juce::Range<int64> wanted)
{
    const std::scoped_lock lock (readLock);
    const auto samples = wanted.getIntersectionWith ({ 0, lengthInSamples });

    if (isRaw())
        return MemoryMappedAudioFormatReader::mapSectionOfFile (samples);

    // Widens the range to whole blocks: samples from blockSize + 1 up to 2 * blockSize + 1 need
    // blocks 1 and 2.
    const auto firstBlock = samples.getStart() / blockSize, endBlock = (samples.getEnd() + blockSize - 1) / blockSize;
    const juce::Range<int64> bytes (getBlockPosition (firstBlock), getBlockPosition (endBlock));

    // The old mapping goes first, so a failure below leaves nothing mapped and an empty section.
    map.reset();
    mappedSection = {};

    if (samples.isEmpty() || bytes.isEmpty())
        return false;

    if (auto mapping = std::make_unique<juce::MemoryMappedFile> (file, bytes, juce::MemoryMappedFile::readOnly);
        mapping->getData() != nullptr)
    {
        map = std::move (mapping);
        mappedSection = { firstBlock * blockSize, endBlock * blockSize };
        // With bytesPerFrame at 0, JUCE places every sample at dataChunkStart, which therefore has
        // to lie in the new mapping.
        dataChunkStart = bytes.getStart();
    }

    return map != nullptr;
}

bool WavocMemoryMappedAudioFormatReader::readSamples (int* const* channels, int numDestinations, int offset, int64 startSample, int count)
{
    return readChannels (channels, numDestinations, offset, startSample, count);
}

void WavocMemoryMappedAudioFormatReader::readMaxLevels (int64 startSample, int64 count, juce::Range<float>* results, int numResults)
{
    readLevels (startSample, count, results, numResults);
}

std::span<const std::uint8_t> WavocMemoryMappedAudioFormatReader::fetch (int64 position, size_t size)
{
    if (map == nullptr || ! map->getRange().contains (position))
        return {};

    // JUCE may begin a mapping before the requested byte, at a page boundary, so the offset counts
    // from the range it reports. Nothing is copied, and the span ends with this mapping.
    const auto range = map->getRange();
    return { static_cast<const std::uint8_t*> (map->getData()) + (position - range.getStart()),
             std::min (size, (size_t) (range.getEnd() - position)) };
}

WavocSubSectionReader::WavocSubSectionReader (WavocSource& sourceToUse, int64 startSample, int64 length)
    : AudioFormatReader (nullptr, sourceToUse.reader.getFormatName()),
      source (sourceToUse),
      start (std::clamp<int64> (startSample, 0, source.length))
{
    sampleRate = source.reader.sampleRate;
    bitsPerSample = source.reader.bitsPerSample;
    numChannels = source.reader.numChannels;
    usesFloatingPointData = source.reader.usesFloatingPointData;
    // Depends on start, which may itself have been clipped: in a source of 1000 samples, a start
    // of 900 and a length of 300 leave 100.
    lengthInSamples = std::clamp<int64> (length, 0, source.length - start);
}

// Splits a request into the part inside the section and the silence on both sides of it. In a
// section of 100 samples that starts at 900, 150 samples from -10 become 10 silent ones, 100 from
// 900 and 40 silent ones. Only the inner part decides the result.
template <typename Read>
bool WavocSubSectionReader::readClipped (int64 startSample, int count, Read&& read) const
{
    if (count <= 0)
        return true;

    const auto before = (int) std::clamp<int64> (-startSample, 0, count);
    const auto inside = (int) std::clamp<int64> (lengthInSamples - (startSample + before), 0, count - before);

    // The source is silent past its end.
    read (0, source.length, before);
    read (before + inside, source.length, count - before - inside);
    return read (before, start + startSample + before, inside);
}

bool WavocSubSectionReader::readIntoBuffer (MixedSampleBuffer& buffer, int offset, int64 startSample, int count)
{
    return readClipped (startSample, count,
                        [&] (int done, int64 from, int size) { return source.readIntoBuffer (buffer, offset + done, from, size); });
}

bool WavocSubSectionReader::readSamples (int* const* channels, int numDestinations, int offset, int64 startSample, int count)
{
    return readClipped (startSample, count,
                        [&] (int done, int64 from, int size)
                        { return source.readChannels (channels, numDestinations, offset + done, from, size); });
}

void WavocSubSectionReader::readMaxLevels (int64 startSample, int64 count, juce::Range<float>* results, int numResults)
{
    // Silence around the section is not added here: in a section of 100 samples, 50 from 80 cover
    // just the last 20.
    const auto first = std::clamp<int64> (startSample, 0, lengthInSamples);
    source.readLevels (start + first, std::clamp<int64> (count, 0, lengthInSamples - first), results, numResults);
}
} // namespace wavoc
