#pragma once

#include "compression/wavoc/WavocSource.h"

namespace wavoc
{
/** Reads a wavoc file from a stream that can seek. */
class VexaLosslessAudioFormatReader final : public juce::AudioFormatReader, public WavocSource
{
public:
    /** Owns the stream. If that has no sound header, the reader has no channels and no length. */
    explicit VexaLosslessAudioFormatReader (juce::InputStream*);

    bool readSamples (int* const* channels, int numChannels, int offset, juce::int64 startSample, int count) override;
    void readMaxLevels (juce::int64 startSample, juce::int64 count, juce::Range<float>* results, int numChannels) override;
    using AudioFormatReader::readMaxLevels;

private:
    std::span<const std::uint8_t> fetch (juce::int64 position, size_t size) override;

    std::vector<std::uint8_t> fetched;
};

/** Reads a wavoc file through a mapping. A read fails for samples that are not mapped. */
class WavocMemoryMappedAudioFormatReader final : public juce::MemoryMappedAudioFormatReader, public WavocSource
{
public:
    /** The details are those of a stream reader of the same file. */
    WavocMemoryMappedAudioFormatReader (const juce::File&, const VexaLosslessAudioFormatReader& details);

    /** Maps whole blocks. */
    bool mapSectionOfFile (juce::Range<juce::int64> samples) override;

    bool readSamples (int* const* channels, int numChannels, int offset, juce::int64 startSample, int count) override;
    void readMaxLevels (juce::int64 startSample, juce::int64 count, juce::Range<float>* results, int numChannels) override;
    using AudioFormatReader::readMaxLevels;

    /** Single samples are not to be had from compressed blocks: this gives silence. */
    void getSample (juce::int64, float* result) const noexcept override { std::fill_n (result, numChannels, 0.0f); }

private:
    std::span<const std::uint8_t> fetch (juce::int64 position, size_t size) override;
};

/** A stretch of a wavoc file as a reader of its own: one sample of a monolith. */
class WavocSubSectionReader final : public juce::AudioFormatReader
{
public:
    /** The source has to outlive this reader, and to keep the form of its output. */
    WavocSubSectionReader (WavocSource&, juce::int64 startSample, juce::int64 length);

    WavocSource& getSource() const noexcept { return source; }
    juce::int64 getStartSample() const noexcept { return start; }

    /** As WavocSource::readIntoBuffer(). The neighbours in the file are never heard. */
    bool readIntoBuffer (MixedSampleBuffer&, int offsetInBuffer, juce::int64 startSample, int count);

    bool readSamples (int* const* channels, int numChannels, int offset, juce::int64 startSample, int count) override;
    void readMaxLevels (juce::int64 startSample, juce::int64 count, juce::Range<float>* results, int numChannels) override;
    using AudioFormatReader::readMaxLevels;

private:
    /** Calls read (samples before, start in the source, count) for what lies before, inside and after the section. */
    template <typename Read>
    bool readClipped (juce::int64 startSample, int count, Read&&) const;

    WavocSource& source;
    const juce::int64 start;
};
} // namespace wavoc
