#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Makes the audio files and sample archives that the runtime itself only reads.
namespace vexa::test
{
/** A decaying chord over a little noise, on whole 16-bit steps of 1/32767. */
inline juce::AudioBuffer<float> makeNote (int numChannels, int length, double level = 0.4)
{
    juce::AudioBuffer<float> note (numChannels, length);
    juce::Random random (length);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto chord = 0.6 * std::sin (0.031 * i + channel) + 0.3 * std::sin (0.094 * i) + 0.1 * (random.nextDouble() - 0.5);
            note.setSample (channel, i, (float) std::round (32767.0 * level * std::exp (-7.0 * i / length) * chord) * (1.0f / 32767.0f));
        }
    }

    return note;
}

inline juce::MemoryBlock encodeAudio (juce::AudioFormat&& format, const juce::AudioBuffer<float>& audio, double sampleRate = 44100.0,
                                      int bits = 16, const juce::StringPairArray& metadata = {})
{
    juce::MemoryBlock file;
    std::unique_ptr<juce::AudioFormatWriter> (format.createWriterFor (new juce::MemoryOutputStream (file, false), sampleRate,
                                                                      (unsigned int) audio.getNumChannels(), bits, metadata, 0))
        ->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

class ArchiveBuilder
{
public:
    explicit ArchiveBuilder (const juce::String& metadata = "{}") { flag (0).text (metadata).flag (1); }

    ArchiveBuilder& headerFile (const juce::MemoryBlock& content)
    {
        return flag (13).length ((juce::int64) content.getSize()).append (content.getData(), content.getSize()).flag (14);
    }

    ArchiveBuilder& additionalFile (const juce::String& path, const juce::String& content)
    {
        return flag (15).length (content.length()).text (path).bytes (content).flag (16);
    }

    /** If it is split, the second half starts a new part. */
    ArchiveBuilder& monolith (const juce::String& name, const juce::MemoryBlock& flac, bool split = false)
    {
        const auto first = split ? flac.getSize() / 2 : flac.getSize();
        flag (2).text (name).flag (3).flag (4).text ("2020-01-01T12:00:00.000Z").flag (5);
        flag (6).length ((juce::int64) first).flag (7).flag (8).append (flac.begin(), first);

        if (split)
        {
            flag (10).parts.emplace_back();
            flag (6)
                .length ((juce::int64) (flac.getSize() - first))
                .flag (7)
                .flag (11)
                .append (flac.begin() + first, flac.getSize() - first);
        }

        return flag (9);
    }

    /** Ends the archive, writes its parts and returns the first. */
    juce::File writeTo (const juce::File& folder)
    {
        flag (12);
        folder.createDirectory();

        for (size_t i = 0; i < parts.size(); ++i)
            folder.getChildFile ("Library.vr" + juce::String (i + 1)).replaceWithData (parts[i].getData(), parts[i].getSize());

        return folder.getChildFile ("Library.vr1");
    }

private:
    ArchiveBuilder& flag (std::int32_t value) { return append (&value, sizeof (value)); }
    ArchiveBuilder& length (juce::int64 value) { return append (&value, sizeof (value)); }
    ArchiveBuilder& bytes (const juce::String& value) { return append (value.toRawUTF8(), value.getNumBytesAsUTF8()); }
    ArchiveBuilder& text (const juce::String& value) { return append (value.toRawUTF8(), value.getNumBytesAsUTF8() + 1); }

    ArchiveBuilder& append (const void* data, size_t size)
    {
        parts.back().append (data, size);
        return *this;
    }

    std::vector<juce::MemoryBlock> parts { juce::MemoryBlock() };
};
} // namespace vexa::test
