#include "compression/wavoc/VexaLosslessAudioFormat.h"

#include "compression/wavoc/VexaLosslessAudioFormatWriter.h"
#include "compression/wavoc/WavocReaders.h"

namespace wavoc
{
VexaLosslessAudioFormat::VexaLosslessAudioFormat()
    : AudioFormat ("WAVOC", juce::StringArray { ".wavoc", ".ch1", ".ch2", ".ch3", ".ch4", ".ch5" })
{
}

bool VexaLosslessAudioFormat::canHandleFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension == ".wavoc" || extension.contains ("ch");
}

juce::Array<int> VexaLosslessAudioFormat::getPossibleSampleRates()
{
    return { WavocHeader::sampleRates.data(), (int) WavocHeader::sampleRates.size() };
}

juce::AudioFormatReader* VexaLosslessAudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    auto reader = std::make_unique<VexaLosslessAudioFormatReader> (stream);

    // A raw file is whatever follows its one byte, in whole frames. A header that fails gives no reader: one of no
    // channels would report a file of another format, or a damaged one, as read, and a format manager would ask no other.
    if (reader->numChannels > 0)
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* VexaLosslessAudioFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* VexaLosslessAudioFormat::createMemoryMappedReader (juce::FileInputStream* stream)
{
    std::unique_ptr<juce::FileInputStream> owned (stream);

    if (owned == nullptr || owned->failedToOpen())
        return nullptr;

    const auto details = std::make_unique<VexaLosslessAudioFormatReader> (owned.release());
    return details->numChannels > 0 ? new WavocMemoryMappedAudioFormatReader (stream->getFile(), *details) : nullptr;
}

juce::AudioFormatWriter* VexaLosslessAudioFormat::createWriterFor (juce::OutputStream* stream, double sampleRate, unsigned int numChannels,
                                                                   int, const juce::StringPairArray&, int)
{
    if (stream == nullptr || ! VexaLosslessAudioFormatWriter::canStore (sampleRate, numChannels))
        return nullptr;

    return new VexaLosslessAudioFormatWriter (std::unique_ptr<juce::OutputStream> (stream), sampleRate, numChannels);
}
} // namespace wavoc
