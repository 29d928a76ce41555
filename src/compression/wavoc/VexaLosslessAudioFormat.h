#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace wavoc
{
/** The lossless 16-bit format that samples stream from. It gives up some of FLAC's ratio to decode several times as fast. */
class VexaLosslessAudioFormat final : public juce::AudioFormat
{
public:
    VexaLosslessAudioFormat();

    /** By extension. Any with "ch" in it will do, as a monolith may have many channels and parts. */
    bool canHandleFile (const juce::File&) override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    juce::StringArray getQualityOptions() override { return { "EncodeMode" }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;

    /** Null for a rate or a channel count that the header cannot hold. Bits, metadata and quality make no difference. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double sampleRate, unsigned int numChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadata, int quality) override;
    using AudioFormat::createWriterFor;
};
} // namespace wavoc
