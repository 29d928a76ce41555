/*
 * Turns streams into the kinds of data that the pools hold, describes them in metadata, and gives
 * the figures for the pool tables. The overload follows from the type of the data, and each loader
 * takes over its stream. Where the form or the name of a resource depends on its origin,
 * getFileOf() tells a file on disk from other streams. Some loaders write metadata before they
 * know whether the data is valid, so a caller has to look at the result first.
 */
#include "pools/PoolDataTypes.h"

#include "base/files/Decoding.h"
#include "base/files/MidiFileDecoding.h"
#include "compression/wavoc/LoadFile.h"
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "compression/wavoc/WavocReaders.h"

namespace vexa::PoolHelpers
{
namespace
{
// An empty File stands for a stream that does not read from disk, such as one from a pool file.
juce::File getFileOf (juce::InputStream& stream)
{
    const auto* fileStream = dynamic_cast<juce::FileInputStream*> (&stream);
    return fileStream != nullptr ? fileStream->getFile() : juce::File();
}

/** A WAVE file gives the loop's positions. An AIFF file names two of its markers, and the second lies after the loop. */
std::optional<juce::Range<int>> findLoop (const juce::StringPairArray& values)
{
    if (values.containsKey ("Loop0Start"))
        return juce::Range (values["Loop0Start"].getIntValue(), values["Loop0End"].getIntValue());

    // Goes through Cue0, Cue1 and so on until a number is missing, and returns the offset of the
    // cue whose identifier is the one stored under the key.
    const auto findMarker = [&] (const char* key) -> std::optional<int>
    {
        for (int i = 0; values.containsKey ("Cue" + juce::String (i) + "Identifier"); ++i)
            if (values["Cue" + juce::String (i) + "Identifier"] == values[key])
                return values["Cue" + juce::String (i) + "Offset"].getIntValue();

        return {};
    };

    const auto start = findMarker ("Loop0StartIdentifier"), end = findMarker ("Loop0EndIdentifier");

    // A type of 0 means that there is no loop. If the end marker is at 48000, the last sample of
    // the loop is 47999; a marker at 0 would give -1 and is refused.
    if (values["Loop0Type"].getIntValue() != 0 && start && end && *end > 0)
        return juce::Range (*start, *end - 1);

    return {};
}
} // namespace

bool loadData (std::unique_ptr<juce::InputStream> stream, juce::AudioBuffer<float>& audio, juce::NamedValueSet& metadata)
{
    // The lossless format comes last and reads under any name, but a raw file of it, whose size alone vouches for it,
    // only under a name of its own: any other file of the right size would pass for one.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto lossless = std::make_unique<wavoc::VexaLosslessAudioFormat>();
    // The file has to be found out before the stream is moved into the reader, and lossless has to
    // be asked before release() hands it to the format manager.
    const auto file = getFileOf (*stream);
    const auto takesRaw = file == juce::File() || file.hasFileExtension ("wavoc") || lossless->canHandleFile (file);
    formats.registerFormat (lossless.release(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (const auto* read = dynamic_cast<const wavoc::VexaLosslessAudioFormatReader*> (reader.get());
        read != nullptr && read->isRaw() && ! takesRaw)
        reader = nullptr;

    // A null reader, from an unknown format or a refused raw file, ends up as no samples, and the
    // function returns without having touched audio or metadata.
    auto samples = reader != nullptr ? wavoc::readAllSamples (*reader) : std::nullopt;

    if (! samples)
        return false;

    audio = std::move (*samples);

    const auto& values = reader->metadataValues;
    const auto loop = findLoop (values);
    metadata.set ("SampleRate", reader->sampleRate);
    metadata.set ("LoopEnabled", loop.has_value());
    metadata.set ("LoopStart", loop ? loop->getStart() : 0);
    metadata.set ("LoopEnd", loop ? loop->getEnd() : 0);

    // Keys that are set already win over values of the same name from the format, so these cannot
    // replace the sample rate or the loop. An empty key is skipped, as it cannot name a property.
    for (const auto& key : values.getAllKeys())
        if (key.isNotEmpty() && ! metadata.contains (key))
            metadata.set (key, values[key]);

    return true;
}

bool loadData (std::unique_ptr<juce::InputStream> stream, juce::Image& image, juce::NamedValueSet& metadata)
{
    // An image that cannot be decoded comes back invalid, with a width and height of 0.
    image = juce::ImageFileFormat::loadFrom (*stream);
    metadata.set ("Width", image.getWidth());
    metadata.set ("Height", image.getHeight());
    return image.isValid();
}

bool loadData (std::unique_ptr<juce::InputStream> stream, juce::ValueTree& sampleMap, juce::NamedValueSet& metadata)
{
    // Text that is not XML gives an invalid tree. Such a tree has no properties and no children,
    // so the lines below can still run on it, and the last one reports the failure.
    if (const auto file = getFileOf (*stream); file != juce::File())
    {
        const auto xml = juce::parseXML (stream->readEntireStreamAsString());
        sampleMap = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
    else
    {
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);
        sampleMap = readValueTree (bytes);
    }

    for (const auto* key : { "ID", "RRGroupAmount", "MicPositions", "SaveMode" })
        if (sampleMap.hasProperty (key))
            metadata.set (key, sampleMap[key]);

    metadata.set ("Samples", sampleMap.getNumChildren());
    return sampleMap.isValid();
}

bool loadData (std::unique_ptr<juce::InputStream> stream, MidiFileReference& midi, juce::NamedValueSet& metadata)
{
    // The reference's shared object is filled in place, so all its copies see the new id and
    // content. Without a file the id is empty.
    midi.setId (getFileOf (*stream).getFileNameWithoutExtension());
    metadata.set ("ID", midi.getId());

    return readMidiFile (*stream, midi.getFile());
}

bool loadData (std::unique_ptr<juce::InputStream> stream, TextFileReference& text, juce::NamedValueSet&)
{
    // An empty text is a valid one, so this does not fail.
    text.getFile() = stream->readEntireStreamAsString();
    return true;
}

juce::int64 getSizeFigure (const juce::AudioBuffer<float>& audio)
{
    // The 64-bit 4, the size of a float, comes first so that the whole product is worked out in 64
    // bits: two channels of 600,000,000 samples are 4,800,000,000 bytes, too many for an int.
    return juce::int64 (4) * audio.getNumChannels() * audio.getNumSamples();
}
juce::int64 getSizeFigure (const juce::Image& image) { return juce::int64 (4) * image.getWidth() * image.getHeight(); }
juce::int64 getSizeFigure (const juce::ValueTree& sampleMap) { return sampleMap.getNumChildren(); }
juce::int64 getSizeFigure (const TextFileReference& text) { return text.getFile().length(); }

juce::int64 getSizeFigure (const MidiFileReference& midi)
{
    // JUCE gives a negative time format for SMPTE files, for which 96 ticks are assumed. A last
    // event at tick 3840 with 960 ticks per quarter gives 4 * 3840 / 960 = 16; fractions are
    // dropped.
    const auto ticksPerQuarter = midi.getFile().getTimeFormat();
    return 4 * (juce::int64) midi.getFile().getLastTimestamp() / (ticksPerQuarter > 0 ? ticksPerQuarter : 96);
}
} // namespace vexa::PoolHelpers
