/*
 * Lets a script read and write audio and MIDI through a file object. On the way in, audio becomes
 * one sample buffer per channel, and a MIDI track becomes a list of message holders beside its
 * time signature. On the way out, script values are first turned into plain data, channel pointers
 * or events, then encoded in full and only then handed to replaceFile, so a failed encoding leaves
 * the stored file as it was. The writing methods answer false on failure; for a missing file the
 * reading ones give undefined, except that loading audio samples raises a script error.
 */
#include "scripting/objects/ScriptFile.h"

#include "base/files/SafeFiles.h"
#include "base/valuetree/Conversions.h"
#include "compression/wavoc/LoadFile.h"
#include "data/VariantBuffer.h"
#include "modules/midi/MidiEventListWriter.h"
#include "modules/midi/VexaMidiSequence.h"
#include "scripting/objects/ScriptingMessageHolder.h"

#include <cmath>

namespace vexa::ScriptingObjects
{
namespace
{
/** The channels of a buffer, an array of numbers, or an array of buffers and arrays: null unless every channel has the
    same length. Numbers are copied, with what is no normal number as 0; buffers are written from their own samples.
*/
struct ChannelData
{
    // Only the first element decides how an array is read: [0.5, 1, 0] starts with a number and is
    // one channel of three samples, while [[0, 1], [1, 0]] starts with an array and is two
    // channels of two. In the second form, one element of another kind or length voids the whole.
    static std::optional<ChannelData> from (const juce::var& data)
    {
        ChannelData result;

        if (const auto* buffer = VariantBuffer::fromVar (data))
            result.addBuffer (*buffer);
        else if (const auto* elements = data.getArray(); elements != nullptr && ! elements->isEmpty())
        {
            const auto& first = elements->getReference (0);

            if (VariantBuffer::fromVar (first) == nullptr && ! first.isArray())
                result.addNumbers (*elements);
            else
                for (const auto& element : *elements)
                    if (! result.addChannel (element))
                        return std::nullopt;
        }

        if (result.channels.empty())
            return std::nullopt;

        for (const auto* channel : result.channels)
            if (channel == nullptr)
                return std::nullopt;

        // This return moves the struct, which keeps the copied samples where they are. A copied
        // ChannelData would still point into the samples of the one it was copied from.
        return result;
    }

    int getLength() const noexcept { return length; }
    const float* const* getChannels() const noexcept { return channels.data(); }
    int getNumChannels() const noexcept { return (int) channels.size(); }

private:
    bool addChannel (const juce::var& element)
    {
        if (const auto* buffer = VariantBuffer::fromVar (element))
            return addBuffer (*buffer);

        if (const auto* numbers = element.getArray())
            return addNumbers (*numbers);

        return false;
    }

    bool addBuffer (const VariantBuffer& buffer)
    {
        if (! takeLength (buffer.size()))
            return false;

        owners.push_back (buffer.getOwner());
        channels.push_back (buffer.getSamples().data());
        return true;
    }

    bool addNumbers (const juce::Array<juce::var>& numbers)
    {
        if (! takeLength (numbers.size()))
            return false;

        auto& copy = copies.emplace_back ((size_t) numbers.size());

        for (int i = 0; i < numbers.size(); ++i)
        {
            // Narrowed before the test, because a value can be normal as a double and not as a
            // float: 1e-40 is one, and becomes 0 here, as NaN does.
            const auto sample = (float) (double) numbers.getReference (i);
            copy[(size_t) i] = std::isnormal (sample) ? sample : 0.0f;
        }

        channels.push_back (copy.data());
        return true;
    }

    // The first channel sets the length and is accepted whatever it is; after 512 samples, a
    // channel of 256 is refused. Callers must ask before they add to the channel list.
    bool takeLength (int channelLength) noexcept
    {
        if (channels.empty())
            length = channelLength;

        return channelLength == length;
    }

    // These point into the vectors in copies or into buffers whose owners are kept below, so all
    // three lists must live equally long. Their indexes don't match, since a channel has an entry
    // in only one of the other two.
    std::vector<const float*> channels;
    std::deque<std::vector<float>> copies;
    std::vector<VariantBuffer::Owner> owners;
    int length = 0;
};

juce::var makeBuffer (const juce::AudioBuffer<float>& audio, int channel)
{
    return VariantBuffer::copyOf ({ audio.getReadPointer (channel), (size_t) audio.getNumSamples() }).get();
}

/** Without it the file would be read back as 4/4, and its bars counted in those. A signature that a file can't hold
    is left out.
*/
void addTimeSignatureEvent (VexaMidiSequence& sequence, const VexaMidiSequence::TimeSignature& signature)
{
    // The file keeps the denominator as a power of two, so 6/8 is stored with exponent 3 and 7/6
    // can't be. The comparison with the original values catches what the casts to int cut off: 3.5
    // becomes 3 and no longer matches.
    const auto nominator = (int) signature.nominator, denominator = (int) signature.denominator;
    const auto isStorable = nominator == signature.nominator && denominator == signature.denominator
                            && juce::isPositiveAndBelow (nominator, 256) && juce::isPositiveAndBelow (denominator, 256)
                            && juce::isPowerOfTwo (denominator);

    if (! isStorable || sequence.getReadPointer() == nullptr)
        return;

    // The current track can only be read in place, so a copy gets the event and then replaces the
    // track.
    auto track = std::make_unique<juce::MidiMessageSequence> (*sequence.getReadPointer());
    track->addEvent (juce::MidiMessage::timeSignatureMetaEvent (nominator, denominator).withTimeStamp (0.0));
    track->sort();
    sequence.replaceCurrentTrack (std::move (track));
}

// Null when the file can't be opened or parsed as MIDI. loadMidiMetadata turns that into
// undefined, while loadAsMidiFile goes on with an empty sequence.
VexaMidiSequence::Ptr readSequence (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        return nullptr;

    VexaMidiSequence::Ptr sequence (new VexaMidiSequence());
    sequence->loadFrom (midiFile);
    return sequence;
}
} // namespace

void ScriptFile::addMediaMethods()
{
    addMethod<&ScriptFile::loadAsAudioFile> ("loadAsAudioFile");
    addMethod<&ScriptFile::loadAudioMetadata> ("loadAudioMetadata");
    addMethod<&ScriptFile::writeAudioFile> ("writeAudioFile");
    addMethod<&ScriptFile::loadMidiMetadata> ("loadMidiMetadata");
    addMethod<&ScriptFile::loadAsMidiFile> ("loadAsMidiFile");
    addMethod<&ScriptFile::writeMidiFile> ("writeMidiFile");
}

// A mono file gives the buffer itself and not an array of one; a stereo file gives an array of two
// buffers. Scripts have to expect both shapes.
juce::var ScriptFile::loadAsAudioFile() const
{
    if (! location.existsAsFile())
        raiseScriptError ("File " + location.getFullPathName() + " does not exist");

    juce::AudioBuffer<float> audio;

    try
    {
        double speed = 0.0;
        audio = wavoc::loadFile (location, speed);
    }
    catch (const juce::String&)
    {
        raiseScriptError ("File " + location.getFileName() + " can not be opened");
    }

    if (audio.getNumChannels() == 1)
        return makeBuffer (audio, 0);

    juce::Array<juce::var> channels;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        channels.add (makeBuffer (audio, channel));

    return channels;
}

juce::var ScriptFile::loadAudioMetadata() const
{
    if (! location.existsAsFile())
        return juce::var::undefined();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (location));

    if (reader == nullptr)
        return juce::var::undefined();

    // The raw pointer is owned by nobody until setProperty below puts it in a var, which counts
    // references. The same holds for the result until it is returned.
    auto metadata = new juce::DynamicObject();

    for (const auto& key : reader->metadataValues.getAllKeys())
        metadata->setProperty (toIdentifier (key), reader->metadataValues[key]);

    auto result = new juce::DynamicObject();
    result->setProperty ("SampleRate", reader->sampleRate);
    result->setProperty ("NumChannels", (int) reader->numChannels);
    // The reader counts in 64 bits; a file of 3000000000 samples is reported as 2147483647 instead
    // of wrapping to a negative number.
    result->setProperty ("NumSamples", (int) std::min (reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max()));
    result->setProperty ("BitDepth", (int) reader->bitsPerSample);
    result->setProperty ("Format", reader->getFormatName());
    result->setProperty ("File", location.getFullPathName());
    result->setProperty ("Metadata", metadata);
    return result;
}

bool ScriptFile::writeAudioFile (const juce::var& data, double sampleRate, int bitDepth) const
{
    if (location.isDirectory())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (location.getFileExtension());
    const auto channels = ChannelData::from (data);

    // A rate of 0 or less, or none at all, would give a file that no reader opens.
    if (format == nullptr || ! channels || ! (sampleRate > 0.0))
        return false;

    // Written in memory first, so that the old file stays until the new one is whole.
    juce::MemoryBlock content;
    // The content block is declared before the stream and the writer, and so outlives them on each
    // return path. It has to, as the stream still touches the block when it is destroyed.
    auto stream = std::make_unique<juce::MemoryOutputStream> (content, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels->getNumChannels(), bitDepth, {}, 9));

    // A writer owns its stream; a format that makes none leaves it to the caller.
    if (writer == nullptr)
        return false;

    stream.release();

    if (! writer->writeFromFloatArrays (channels->getChannels(), channels->getNumChannels(), channels->getLength()))
        return false;

    // Destroying the writer completes the file's header and destroys the stream, which trims the
    // block to the bytes written. Before this the content is not yet a whole file.
    writer.reset();
    return replaceFile (location, content).wasOk();
}

juce::var ScriptFile::loadMidiMetadata() const
{
    const auto sequence = location.existsAsFile() ? readSequence (location) : nullptr;
    return sequence != nullptr ? sequence->getTimeSignature().toDynamicObject() : juce::var::undefined();
}

// The extension is compared with regard to case, so "song.MID" gives undefined. A negative track
// index selects track 0.
juce::var ScriptFile::loadAsMidiFile (int trackIndex) const
{
    if (! location.existsAsFile() || location.getFileExtension() != ".mid")
        return juce::var::undefined();

    auto sequence = readSequence (location);

    // A .mid file that can't be parsed still gives an object with both properties, taken from this
    // empty sequence.
    if (sequence == nullptr)
        sequence = new VexaMidiSequence();

    sequence->setTimestampFormat (VexaMidiSequence::TimestampFormat::Ticks);
    sequence->setCurrentTrackIndex (std::max (0, trackIndex));

    juce::Array<juce::var> events;

    for (const auto& event : sequence->getEventList (44100.0, 120.0))
        events.add (new ScriptingMessageHolder (getScriptHost(), event));

    auto result = new juce::DynamicObject();
    result->setProperty ("TimeSignature", sequence->getTimeSignature().toDynamicObject());
    result->setProperty ("Events", events);
    return result;
}

// Elements that are no message holders are skipped, so even an empty array goes on to write a
// file. Only an eventList that is no array is refused outright.
bool ScriptFile::writeMidiFile (const juce::var& eventList, const juce::var& metadata) const
{
    const auto* elements = eventList.getArray();

    if (elements == nullptr)
        return false;

    juce::Array<VexaEvent> events;

    for (const auto& element : *elements)
        if (const auto* holder = objectAs<ScriptingMessageHolder> (element))
            events.add (holder->getMessageCopy());

    VexaMidiSequence::TimeSignature signature;

    if (metadata.getDynamicObject() != nullptr)
        signature.restoreFromValueTree (ValueTreeConversions::valueTreeFromVar (metadata, "TimeSignature"));

    // The last event in the list's order, as stored files expect, and not the latest one.
    if (signature.numBars == 0.0 && ! events.isEmpty())
        signature.numBars = std::ceil (events.getLast().getTimestamp() / (double) VexaMidiSequence::TicksPerQuarter);

    VexaMidiSequence::Ptr sequence (new VexaMidiSequence());
    sequence->changeTimeSignature ([&] (auto& s) { s = signature; });
    sequence->setLengthFromTimeSignature (signature);
    // UseSequenceSetting makes the event writer follow the format set here, so this has to come
    // first. The signature event goes in last, because it is added to a copy of the track as it
    // then stands.
    sequence->setTimestampFormat (VexaMidiSequence::TimestampFormat::Ticks);
    sequence->createEmptyTrack();
    writeEventListToSequence (sequence, events, 120.0, 44100.0, VexaMidiSequence::TimestampFormat::UseSequenceSetting);
    addTimeSignatureEvent (*sequence, signature);

    const auto written = sequence->writeToTempFile();

    if (! written)
        return false;

    // The outcome is kept in a variable so that the temporary file is deleted whether or not the
    // replacement worked.
    juce::MemoryBlock content;
    const auto ok = written->loadFileAsData (content) && replaceFile (location, content).wasOk();
    written->deleteFile();
    return ok;
}
} // namespace vexa::ScriptingObjects
