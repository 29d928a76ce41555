/*
 * Gives a streamed sound its sample data, from a single audio file or from a section of a
 * monolith. setFile() or setMonolith() picks the source, the readers are opened on first use, and
 * read() copies a range into the caller's buffer. Opening and deleting readers take fileLock for
 * writing and read() takes it for reading, so no reader disappears in the middle of a read. A
 * voice count other than 0 makes closeFileHandles() leave the readers open.
 */
#include "base/files/SafeFiles.h"
#include "compression/wavoc/WavocReaders.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"

namespace vexa
{
using FileAccess = StreamingSamplerSound::FileAccess;

namespace
{
// The innermost counter alive on this thread; the others hang behind it through previous. Counters
// have to be destroyed in reverse order on the thread that made them, as stack objects are.
thread_local FileAccess::ReadCounter* currentReadCounter = nullptr;
}

FileAccess::ReadCounter::ReadCounter() noexcept : previous (currentReadCounter) { currentReadCounter = this; }

FileAccess::ReadCounter::~ReadCounter() { currentReadCounter = previous; }

void FileAccess::countRead() noexcept
{
    // Every nested counter is raised, so an outer one includes what the inner ones saw.
    for (auto* counter = currentReadCounter; counter != nullptr; counter = counter->previous)
        ++counter->numReads;
}

FileAccess::FileAccess (StreamingSamplerSound& owner, StreamingSamplerSoundPool* soundPool) : sound (owner), pool (soundPool) {}

FileAccess::~FileAccess()
{
    const juce::ScopedWriteLock sl (fileLock);
    deleteReaders (true);
}

void FileAccess::setFile (const juce::String& fileNameOrReference)
{
    monolith = nullptr;
    monolithSampleIndex = monolithChannelIndex = -1;

    // Anything but an absolute path is kept as text with an empty file, for which
    // openFileHandles() reports a length of 0.
    if (isAbsolutePathReference (fileNameOrReference) && juce::File::isAbsolutePath (fileNameOrReference))
    {
        file = juce::File (fileNameOrReference);
        reference = {};
        const auto extension = file.getFileExtension().toLowerCase();
        // Searching within the extension also accepts longer forms such as .wave, .aiff and .aifc.
        memoryMappable = extension.contains ("wav") || extension.contains ("aif");
    }
    else
    {
        reference = fileNameOrReference;
        file = juce::File();
    }
}

void FileAccess::setMonolith (WavocMonolithInfo::Ptr newMonolith, int channelIndex, int sampleIndex)
{
    monolith = std::move (newMonolith);
    monolithSampleIndex = sampleIndex;
    monolithChannelIndex = channelIndex;
    missing = sampleIndex == -1;
    memoryMappable = false;

    if (monolith != nullptr)
        monolithFileName = monolith->getFileName (sampleIndex, channelIndex);
}

void FileAccess::refreshMissing()
{
    if (! isMonolith() && missing && file.existsAsFile())
        missing = false;
}

juce::String FileAccess::getFileName (bool getFullPath) const
{
    if (isMonolith())
        return monolithFileName;

    // "drums/kick.wav" gives "kick.wav"; a reference without a slash is returned whole.
    if (reference.isNotEmpty())
        return getFullPath ? reference : reference.fromLastOccurrenceOf ("/", false, false);

    return getFullPath ? file.getFullPathName() : file.getFileName();
}

juce::AudioFormatManager* FileAccess::getFormatManager() const noexcept
{
    return pool != nullptr ? &pool->getAudioFormatManager() : nullptr;
}

void FileAccess::decrementVoiceCount() noexcept
{
    // A failed exchange reloads count and tests it again, so a surplus call can't take the count
    // below 0.
    for (auto count = voiceCount.load(); count > 0 && ! voiceCount.compare_exchange_weak (count, count - 1);)
    {
    }
}

//==============================================================================
void FileAccess::openFileHandles()
{
    if (readersOpen)
        return;

    const juce::ScopedWriteLock sl (fileLock);

    // Tested again under the lock, because another thread may have opened the readers while this
    // one waited.
    if (readersOpen)
        return;

    countRead();
    deleteReaders (true);
    // Set even if opening fails below, so that a missing file isn't tried again at each read. A
    // thread that sees it early still waits in read() for the write lock to be released.
    readersOpen = true;

    if (isMonolith())
    {
        if (auto section = monolith->createSectionReader (monolithChannelIndex, monolithSampleIndex))
        {
            stereo = section->numChannels > 1;
            length = monolith->getMonolithLength (monolithSampleIndex);
            reader = std::move (section);
        }

        return;
    }

    auto* formats = getFormatManager();

    if (formats == nullptr || file == juce::File() || ! file.existsAsFile())
    {
        length = 0;
        stereo = false;
        return;
    }

    // Only the sound's own range is mapped. The maximum keeps the range valid: a start of 1000
    // with an end of 0 maps the empty range at 1000.
    if (memoryMappable)
        if (auto* format = formats->findFormatForFileExtension (file.getFileExtension()))
            if (memoryReader.reset (format->createMemoryMappedReader (file)); memoryReader != nullptr)
                memoryReader->mapSectionOfFile ({ sound.sampleStart, std::max (sound.sampleStart.load(), sound.sampleEnd.load()) });

    // Opened even beside a mapping, as it supplies length and channel count and serves ranges
    // outside the mapped section.
    reader.reset (formats->createReaderFor (file));

    if (reader != nullptr)
    {
        length = reader->lengthInSamples;
        stereo = reader->numChannels > 1;
        countedAsOpen = true;

        if (pool != nullptr)
            pool->increaseOpenFileCount();
    }
    else
    {
        memoryReader.reset();
        length = 0;
        stereo = false;
    }
}

void FileAccess::closeFileHandles (bool notifyPool)
{
    if (isMonolith() || voiceCount != 0)
        return;

    const juce::ScopedWriteLock sl (fileLock);
    deleteReaders (notifyPool);
}

// Callers hold the write lock. Clearing countedAsOpen keeps a second call from lowering the pool's
// count twice for one file.
void FileAccess::deleteReaders (bool notifyPool)
{
    readersOpen = false;
    memoryReader.reset();
    reader.reset();

    if (countedAsOpen && pool != nullptr && notifyPool)
        pool->decreaseOpenFileCount();

    countedAsOpen = false;
}

juce::AudioFormatReader* FileAccess::getReader()
{
    // The pointer returned stays owned here and is valid only until the next deleteReaders().
    openFileHandles();
    return memoryReader != nullptr ? memoryReader.get() : reader.get();
}

std::unique_ptr<juce::AudioFormatReader> FileAccess::createStandaloneReader() const
{
    // The caller owns this reader, which neither fileLock nor the voice count concerns.
    if (isMonolith())
        return monolith->createStandaloneReader (monolithChannelIndex, monolithSampleIndex);

    if (auto* formats = getFormatManager(); formats != nullptr && file.existsAsFile())
        return std::unique_ptr<juce::AudioFormatReader> (formats->createReaderFor (file));

    return nullptr;
}

//==============================================================================
void FileAccess::read (wavoc::MixedSampleBuffer& buffer, int offset, int count, juce::int64 position, bool allowMemoryMapping)
{
    // Clipped to the room left: 64 samples at offset 500 of a 512-sample buffer become 12.
    count = std::min (count, buffer.getNumSamples() - offset);

    if (count <= 0 || offset < 0)
        return;

    countRead();
    openFileHandles();

    // Mirrors the range about the sound's end, using the clipped count. With an end of 1000, 100
    // samples at position 0 are read from 900 to 999 and then reversed in the buffer, so 999 comes
    // first.
    if (reversed)
        position = (juce::int64) sound.sampleEnd - count - position;

    // Leaves silence wherever no reader delivers.
    buffer.clear (offset, count);

    {
        const juce::ScopedReadLock sl (fileLock);
        const juce::Range<juce::int64> range (position, position + count);

        if (isMonolith())
        {
            if (auto* section = dynamic_cast<wavoc::WavocSubSectionReader*> (reader.get()))
                section->readIntoBuffer (buffer, offset, position, count);
        }
        else if (allowMemoryMapping && memoryReader != nullptr && memoryReader->getMappedSection().contains (range))
        {
            readFromReader (*memoryReader, buffer, offset, count, position);
        }
        else if (reader != nullptr)
        {
            // The section mapped when the file was opened may no longer cover the range: the plain reader does, where
            // silence would be played for audio that the file holds.
            const std::scoped_lock readGuard (plainReadLock);
            // Several threads may hold fileLock for reading at once; the second lock makes them
            // take turns on this reader and its one stream.
            readFromReader (*reader, buffer, offset, count, position);
        }
    }

    if (reversed)
        buffer.reverse (offset, count);
}

void FileAccess::readFromReader (juce::AudioFormatReader& source, wavoc::MixedSampleBuffer& buffer, int offset, int count, juce::int64 position)
{
    if (! buffer.isFloatingPoint())
        return;

    float* channels[2] {};
    const auto numChannels = std::min (buffer.getNumChannels(), 2);

    for (int channel = 0; channel < numChannels; ++channel)
        channels[channel] = buffer.getFloats (channel).data() + offset;

    const auto numToRead = std::min (numChannels, (int) source.numChannels);
    source.read (channels, numToRead, position, count);

    // A mono source fills both channels of a stereo buffer.
    if (numToRead == 1 && numChannels == 2)
        std::copy_n (channels[0], count, channels[1]);
}
} // namespace vexa
