#include "pools/PoolCompressor.h"

#include "base/files/Decoding.h"
#include "compression/flac/FlacDecoder.h"
#include "compression/zstd/ZCompressor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vexa
{
namespace
{
using Compressor = PoolBase::DataProvider::Compressor;

juce::MemoryBlock readAll (juce::InputStream& stream)
{
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);
    return bytes;
}
} // namespace

bool Compressor::decode (std::unique_ptr<juce::InputStream> chunk, juce::AudioBuffer<float>& audio)
{
    FlacDecoder flac (*chunk);
    const auto numChannels = flac.getInfo().numChannels;
    const auto longest = (juce::int64) (maxDecodedSize / sizeof (float)) / std::max (1, numChannels);

    // The header's length is believed only as far as the chunk's size makes it likely.
    juce::AudioBuffer<float> decoded (numChannels, (int) std::min ({ flac.getInfo().length, 16 * chunk->getTotalLength(), longest }));
    int length = 0;

    const auto append = [&] (const juce::AudioBuffer<float>& frame)
    {
        const auto end = length + frame.getNumSamples();

        if (end > longest)
            return false;

        if (end > decoded.getNumSamples())
            decoded.setSize (numChannels, (int) std::min (longest, juce::int64 (2) * end), true);

        for (int channel = 0; channel < numChannels; ++channel)
            decoded.copyFrom (channel, length, frame, channel, 0, frame.getNumSamples());

        length = end;
        return true;
    };

    if (! flac.decode (append))
        return false;

    decoded.setSize (numChannels, length, true);
    audio = std::move (decoded);
    return true;
}

bool Compressor::encode (juce::MemoryBlock& chunk, const juce::AudioBuffer<float>& audio, const juce::File& original)
{
    if (original.hasFileExtension ("flac") && original.loadFileAsData (chunk))
        return true;

    // The true sample rate is in the entry's metadata.
    auto stream = std::make_unique<juce::MemoryOutputStream> (chunk, false);
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::FlacAudioFormat().createWriterFor (stream.get(), 44100.0, (unsigned int) audio.getNumChannels(), 24, {}, 5));

    if (writer == nullptr)
        return false;

    std::ignore = stream.release();

    // Quantised here because JUCE's scale is a hair off, which would change 16- and 24-bit sources.
    constexpr auto fullScale = 8388608.0f;
    std::vector<std::vector<int>> channels ((size_t) audio.getNumChannels(), std::vector<int> ((size_t) audio.getNumSamples()));
    std::vector<const int*> pointers;

    for (auto& channel : channels)
    {
        const auto* samples = audio.getReadPointer ((int) pointers.size());
        std::transform (samples, samples + channel.size(), channel.begin(),
                        [] (float sample)
                        { return 256 * juce::roundToInt (std::clamp (sample * fullScale, -fullScale, fullScale - 1.0f)); });
        pointers.push_back (channel.data());
    }

    pointers.push_back (nullptr);
    return writer->write (pointers.data(), audio.getNumSamples());
}

bool Compressor::decode (std::unique_ptr<juce::InputStream> chunk, juce::Image& image)
{
    image = juce::ImageFileFormat::loadFrom (*chunk);
    return image.isValid();
}

bool Compressor::encode (juce::MemoryBlock& chunk, const juce::Image& image, const juce::File& original)
{
    if (original.loadFileAsData (chunk))
        return true;

    juce::MemoryOutputStream stream (chunk, false);
    return image.isValid() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool Compressor::decode (std::unique_ptr<juce::InputStream> chunk, juce::ValueTree& sampleMap)
{
    // One for the process, so that the dictionary is digested once.
    static std::mutex lock;
    static zstd::ZCompressor<SampleMapDictionaryProvider> compressor;

    const std::scoped_lock guard (lock);
    return compressor.expandToValueTree (readAll (*chunk), sampleMap).wasOk();
}

bool Compressor::encode (juce::MemoryBlock& chunk, const juce::ValueTree& sampleMap, const juce::File&)
{
    return zstd::ZCompressor<SampleMapDictionaryProvider>().compressValueTreeToMemoryBlock (sampleMap, chunk).wasOk();
}

bool Compressor::decode (std::unique_ptr<juce::InputStream> chunk, MidiFileReference& midi)
{
    juce::NamedValueSet unused;
    return PoolHelpers::loadData (std::move (chunk), midi, unused);
}

bool Compressor::encode (juce::MemoryBlock& chunk, const MidiFileReference& midi, const juce::File&)
{
    juce::MemoryOutputStream stream (chunk, false);
    return midi.getFile().writeTo (stream);
}

bool Compressor::decode (std::unique_ptr<juce::InputStream> chunk, TextFileReference& text)
{
    const auto bytes = readAll (*chunk);
    const auto decoded = decodeUtf8 (bytes.getData(), bytes.getSize());
    text.getFile() = decoded.value_or (juce::String());
    return decoded.has_value();
}

bool Compressor::encode (juce::MemoryBlock& chunk, const TextFileReference& text, const juce::File&)
{
    chunk.replaceAll (text.getFile().toRawUTF8(), text.getFile().getNumBytesAsUTF8());
    return true;
}
} // namespace vexa
