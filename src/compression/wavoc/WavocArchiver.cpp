/*
 * Unpacks an archive that may be split over several numbered files. RecordReader takes flags,
 * lengths, texts and raw bytes from the current part, while Extraction knows their order:
 * metadata, perhaps a header file, additional files, then monoliths. The chunks of a monolith are
 * joined in a temporary FLAC file, which is then decoded straight into a wavoc writer. Any failure
 * or cancellation throws an Abort, which the public methods turn into false or an empty result.
 */
#include "compression/wavoc/WavocArchiver.h"

#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "base/values/Json.h"
#include "compression/flac/FlacDecoder.h"
#include "compression/wavoc/VexaLosslessAudioFormatWriter.h"

namespace wavoc
{
namespace
{
using juce::int64;
using juce::String;
using Listener = WavocArchiver::Listener;

// These numbers are what the archive stores, from 0 for beginMetadata to 16 for endAdditionalFile,
// so the order must not change and new flags belong at the end. As the underlying type is fixed,
// any 32-bit number read can be cast to a Flag.
enum Flag : int
{
    beginMetadata,
    endMetadata,
    beginName,
    endName,
    beginTime,
    endTime,
    beginMonolithLength,
    endMonolithLength,
    beginMonolith,
    endMonolith,
    splitMonolith,
    resumeMonolith,
    endOfArchive,
    beginHeaderFile,
    endHeaderFile,
    beginAdditionalFile,
    endAdditionalFile
};

String getName (Flag flag)
{
    constexpr std::array names { "BeginMetadata", "EndMetadata",         "BeginName",         "EndName",       "BeginTime",
                                 "EndTime",       "BeginMonolithLength", "EndMonolithLength", "BeginMonolith", "EndMonolith",
                                 "SplitMonolith", "ResumeMonolith",      "EndOfArchive" };

    // The cast turns a negative flag into a huge index, so that too is "Undefined".
    return (size_t) flag < names.size() ? names[(size_t) flag] : "Undefined";
}

/** Ends an extraction. A cancellation has no message, nor has FLAC data without a readable header. */
struct Abort
{
    String message;
};

void checkRead (bool isSound)
{
    if (! isSound)
        throw Abort { "Read error" };
}

/** Reads the records of one archive file after another, and throws an Abort at anything unexpected. */
class RecordReader
{
public:
    RecordReader (const juce::File& firstPart, Listener* listenerToUse) : source (firstPart), listener (listenerToUse) { open (source); }

    void openNextPart()
    {
        // The name always derives from the first part: after "a.vr1" come "a.vr2" and "a.vr3". A
        // part that cannot be opened ends the extraction with a read error.
        const auto file = source.getSiblingFile (source.getFileNameWithoutExtension() + ".vr" + String (++partNumber));
        log ("New Part " + file.getFileName());
        open (file);
    }

    // For places where several records may follow. Where just one is possible, expect() is used.
    Flag readFlag()
    {
        const auto flag = (Flag) readNumber<std::int32_t>();
        log ("    R " + getName (flag));
        return flag;
    }

    void expect (Flag flag)
    {
        // Logged before the check, so after a failure the last line names the flag that was
        // awaited, not the one found.
        log ("    R " + getName (flag));
        checkRead (readNumber<std::int32_t>() == flag);
    }

    int64 readLength()
    {
        const auto length = readNumber<int64>();
        // Measured against the current part alone: data that runs over several parts comes in
        // chunks, each with its own length.
        checkRead (length >= 0 && length <= stream->getNumBytesRemaining());
        return length;
    }

    String readText()
    {
        std::string bytes;

        // The text ends at a zero byte. If the part ends first, readNumber() throws, so the loop
        // cannot run on.
        while (const auto byte = readNumber<char>())
            bytes += byte;

        // Decoded in one go, as a character may take several bytes.
        const auto text = vexa::decodeUtf8 (bytes.data(), bytes.size());
        checkRead (text.has_value());
        return *text;
    }

    String readMetadata()
    {
        expect (beginMetadata);
        const auto text = readText();
        expect (endMetadata);
        return text;
    }

    /** Skips the bytes if there is no destination. False if that refuses them. */
    bool copy (int64 length, juce::OutputStream* destination)
    {
        // The length was checked when it was read, but an additional file has its name between the
        // length and the content, so fewer bytes may be left by now.
        checkRead (length <= stream->getNumBytesRemaining());

        if (destination == nullptr)
            return stream->setPosition (stream->getPosition() + length);

        std::array<char, 16384> buffer;

        // The last step takes the length below zero, which ends the loop too: 40000 bytes go as
        // 16384, 16384 and 7232.
        for (; length > 0; length -= std::ssize (buffer))
        {
            const auto size = (int) std::min<int64> (length, std::ssize (buffer));
            checkRead (stream->read (buffer.data(), size) == size);

            if (! destination->write (buffer.data(), (size_t) size))
                return false;
        }

        return true;
    }

    void log (const String& line) const
    {
        if (listener != nullptr)
            listener->logVerbose (line);
    }

    int getPartNumber() const noexcept { return partNumber; }
    // Covers the current part only. Extraction combines it with the part number.
    double getProgress() const { return (double) stream->getPosition() / (double) stream->getTotalLength(); }

private:
    void open (const juce::File& file)
    {
        auto opened = file.createInputStream();
        checkRead (opened != nullptr);
        // Flags and texts are read a few bytes at a time, hence the buffer. It owns the file
        // stream.
        stream = std::make_unique<juce::BufferedInputStream> (opened.release(), 16384, true);
    }

    template <typename Number>
    Number readNumber()
    {
        Number number {};
        // The bytes are taken as they lie, so numbers have the byte order of the machine. A number
        // cut off by the end of the part is an error.
        checkRead (stream->getNumBytesRemaining() >= (int64) sizeof (number) && stream->read (&number, sizeof (number)) == sizeof (number));
        return number;
    }

    const juce::File source;
    Listener* const listener;
    std::unique_ptr<juce::InputStream> stream;
    int partNumber = 1;
};

class Extraction
{
public:
    // The records are opened from options and listener, which therefore have to be declared before
    // them.
    Extraction (const WavocArchiver::ExtractionOptions& optionsToUse, Listener* listenerToUse, const std::function<bool()>& exitTest)
        : options (optionsToUse), listener (listenerToUse), shouldExit (exitTest), records (options.source, listener)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (options.source.getParentDirectory(), false))
            numParts += entry.getFile().getFileNameWithoutExtension() == options.source.getFileNameWithoutExtension();
    }

    void run()
    {
        if (options.targetFolder.createDirectory().failed())
            showStatus ("Can't create target directory");

        records.log (records.readMetadata());
        auto flag = records.readFlag();

        if (flag == beginHeaderFile)
        {
            records.log ("    Read Header file");
            extractFile (readFileLength(), "header.dat", endHeaderFile);
            flag = records.readFlag();
        }

        for (; flag == beginAdditionalFile; flag = records.readFlag())
        {
            records.log ("    Read Additional file");
            // The length comes before the name in the archive. As two arguments of one call, they
            // could be read in either order.
            const auto length = readFileLength();
            extractFile (length, records.readText(), endAdditionalFile);
        }

        // The flag that opens a monolith is read here, so extractMonolith() starts with the name
        // itself.
        for (; flag == beginName; flag = records.readFlag())
            extractMonolith();
    }

private:
    int64 readFileLength()
    {
        const auto length = records.readLength();
        records.log (String (length) + " bytes");
        return length;
    }

    void extractFile (int64 length, const String& name, Flag endFlag)
    {
        const auto target = getTarget (name);

        const auto copy = [&] (juce::OutputStream& output)
        {
            checkWrite (records.copy (length, &output), target);
            // Checked inside the callback, so a wrong end flag throws before replaceFile() is told
            // that the content is complete.
            records.expect (endFlag);
            return true;
        };

        checkWrite (vexa::replaceFile (target, copy).wasOk(), target);
    }

    void extractMonolith()
    {
        const auto name = records.readText();
        records.expect (endName);
        records.log ("  Reading Monolith " + name);
        showStatus ("Extracting " + name);

        report (options.partProgress, records.getProgress());
        // Halfway through part 2 of 4 this is (0.5 + 2 - 1) / 4 = 0.375. The larger of the two
        // counts keeps the result from exceeding 1 if fewer files were found than opened.
        report (options.totalProgress,
                (records.getProgress() + records.getPartNumber() - 1) / std::max (numParts, records.getPartNumber()));

        records.expect (beginTime);
        const auto timeStamp = juce::Time::fromISO8601 (records.readText());
        records.expect (endTime);
        checkExit();

        const auto target = getTarget (name);

        if (! options.dryRun && ! shouldWrite (target, timeStamp))
        {
            records.log ("  Skipping File ");
            // The chunks still have to be passed over, through further parts if need be, to reach
            // the next record.
            return readChunks (nullptr, target);
        }

        records.log ("  Overwriting File ");
        showStatus ("Creating temp file");
        // Deletes the FLAC file when it goes out of scope, also when an Abort passes through.
        const juce::TemporaryFile flacFile (target, options.targetFolder.getChildFile ("TmpFlac.flac").getNonexistentSibling());

        {
            // The inner scope closes this stream before the file is opened for reading.
            juce::FileOutputStream output (flacFile.getFile());
            checkWrite (output.openedOk(), target);
            readChunks (&output, target);
            // Buffered bytes may fail only now, so the status is checked after the flush.
            output.flush();
            checkWrite (output.getStatus().wasOk(), target);
        }

        juce::FileInputStream input (flacFile.getFile());
        checkRead (input.openedOk());
        convert (input, name, target);
    }

    bool shouldWrite (const juce::File& target, juce::Time timeStamp) const
    {
        using Mode = WavocArchiver::OverwriteMode;

        // A missing file is written in any mode. With overwriteIfNewer, equal times keep the
        // existing file.
        return ! target.existsAsFile() || options.overwriteMode == Mode::forceOverwrite
               || (options.overwriteMode == Mode::overwriteIfNewer && target.getLastModificationTime() < timeStamp);
    }

    void readChunks (juce::OutputStream* output, const juce::File& target)
    {
        // Each round reads a length, an opening flag, the bytes and a closing flag. A monolith
        // over three parts opens with beginMonolith, then twice with resumeMonolith, and closes
        // with splitMonolith twice before endMonolith.
        for (auto opening = beginMonolith;; opening = resumeMonolith)
        {
            records.expect (beginMonolithLength);
            const auto length = records.readLength();
            records.expect (endMonolithLength);
            checkExit();
            records.expect (opening);
            checkWrite (records.copy (length, output), target);

            if (const auto flag = records.readFlag(); flag != splitMonolith)
                return checkRead (flag == endMonolith);

            records.openNextPart();
        }
    }

    void convert (juce::InputStream& input, const String& name, const juce::File& target)
    {
        vexa::FlacDecoder flac (input);

        if (! flac.openedOk())
            throw Abort {};

        const auto info = flac.getInfo();
        records.log ("    Samplerate: " + String (info.sampleRate, 1));
        records.log ("    Channels: " + String (info.numChannels));
        records.log ("    Length: " + String (info.length));
        showStatus ("Decompressing " + name);

        // The FLAC header has been read by now, so a dry run does find data that cannot be opened.
        if (options.dryRun)
            return passOver (info.length);

        // Tested before the target is touched. Only the channel count matters here, as the writer
        // takes any rate.
        checkWrite (VexaLosslessAudioFormatWriter::canStore ((unsigned int) info.numChannels), target);

        const auto encode = [&] (juce::OutputStream& output)
        {
            using Normalisation = CompressorOptions::Normalisation;

            VexaLosslessAudioFormatWriter writer (output, info.sampleRate, (unsigned int) info.numChannels);
            writer.setOptions ({ .normalisation = options.supportFullDynamics ? Normalisation::perChunk : Normalisation::none });
            // A FLAC file of 1000000 bytes reserves room for at most 16000000 samples a channel,
            // whatever its header says. Options and storage have to be set before decode() writes
            // the first block.
            writer.prepareStorage (std::min (info.length, 16 * input.getTotalLength())); // The length is only a claim so far.
            decode (flac, writer, target);
            // Flushed here rather than by the destructor, so that a failure reaches replaceFile().
            return writer.flush();
        };

        if (vexa::replaceFile (target, encode).failed())
            throw Abort { "File write error: Flushing file " + target.getFileName() };
    }

    /** A dry run reads no samples, but goes through them in the steps that a conversion takes. */
    void passOver (int64 length) const
    {
        constexpr int64 stepSize = 262144;

        // A length of 600000 reports about 0.44, 0.87 and 1. A length of 0 reports nothing, and so
        // never divides by zero.
        for (int64 numDone = 0; numDone < length;)
        {
            checkExit();
            numDone = std::min (length, numDone + stepSize);
            report (options.progress, (double) numDone / (double) length);
        }
    }

    void decode (vexa::FlacDecoder& flac, juce::AudioFormatWriter& writer, const juce::File& target)
    {
        int64 numDone = 0;

        // Samples pass from decoder to writer frame by frame, so the decoded audio is never held
        // as a whole. Exceptions from the callback leave through the decoder.
        checkRead (flac.decode (
            [&] (const juce::AudioBuffer<float>& frame)
            {
                checkExit();
                checkWrite (writer.writeFromAudioSampleBuffer (frame, 0, frame.getNumSamples()), target);
                numDone += frame.getNumSamples();
                // The larger value keeps the fraction from exceeding 1 if the header claims too
                // few samples or none.
                report (options.progress, (double) numDone / (double) std::max (numDone, flac.getInfo().length));
                return true;
            }));
    }

    juce::File getTarget (const String& name) const
    {
        // The names come from the archive, so both kinds of extraction turn them into paths here
        // and nowhere else.
        if (const auto target = vexa::getPathBelow (options.targetFolder, name))
            return *target;

        throw Abort { "Illegal path in archive: " + name };
    }

    static void checkWrite (bool hasWorked, const juce::File& target)
    {
        if (! hasWorked)
            throw Abort { "File write error for " + target.getFileName() };
    }

    void checkExit() const
    {
        // An empty function would throw if called, so it is tested first. The Abort has no
        // message: a cancelled extraction returns false without logging an error.
        if (shouldExit && shouldExit())
            throw Abort {};
    }

    void showStatus (const String& line) const
    {
        if (listener != nullptr)
            listener->logStatus (line);
    }

    static void report (std::atomic<double>* progress, double fraction)
    {
        // The caller may leave out any of the progress values. They are atomic, so another thread
        // can read them during the extraction.
        if (progress != nullptr)
            *progress = fraction;
    }

    // This and shouldExit are references, so an Extraction must not outlive what it was given.
    // extractSampleData() uses it as a temporary.
    const WavocArchiver::ExtractionOptions& options;
    Listener* const listener;
    const std::function<bool()>& shouldExit;
    RecordReader records;
    int numParts = 0;
};
} // namespace

WavocArchiver::WavocArchiver (Listener* listenerToUse, std::function<bool()> exitTest)
    : listener (listenerToUse), shouldExit (std::move (exitTest))
{
}

bool WavocArchiver::extractSampleData (const ExtractionOptions& options) const
{
    try
    {
        Extraction (options, listener, shouldExit).run();
        return true;
    }
    catch (const Abort& abort)
    {
        if (listener != nullptr && abort.message.isNotEmpty())
            listener->logError (abort.message);

        return false;
    }
}

juce::var WavocArchiver::readMetadata (const juce::File& archive)
{
    try
    {
        // A reader of its own, without a listener, so nothing is logged. An Abort gives an empty
        // value.
        return vexa::parseJson (RecordReader (archive, nullptr).readMetadata());
    }
    catch (const Abort&)
    {
        return {};
    }
}

juce::MemoryBlock WavocArchiver::readHeaderFile (const juce::File& archive)
{
    try
    {
        RecordReader records (archive, nullptr);
        juce::MemoryOutputStream content;

        records.readMetadata();
        // The header file can only follow the metadata directly. An archive without one fails
        // here, and gives an empty block just as a damaged one does.
        records.expect (beginHeaderFile);
        records.copy (records.readLength(), &content);
        records.expect (endHeaderFile);
        return content.getMemoryBlock();
    }
    catch (const Abort&)
    {
        return {};
    }
}
} // namespace wavoc
