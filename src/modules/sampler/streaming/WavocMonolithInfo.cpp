/*
 * Finds and opens samples that are packed together in monolith files. MonolithFileLocator derives
 * the file names from a sample map and looks them up in the sample roots. WavocMonolithInfo takes
 * such a list of files; its fillMetadataInfo() records where each sample lies and maps each file
 * into memory, and has to run before the lookups by channel and sample index can find anything.
 * Loading problems are thrown, while the lookups answer an unknown index with null, 0 or an empty
 * value.
 */
#include "modules/sampler/streaming/WavocMonolithInfo.h"

#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "compression/wavoc/WavocReaders.h"
#include "modules/sampler/streaming/StreamingSamplerSound.h"

namespace vexa
{
namespace
{
const juce::Identifier fileNameId ("FileName"), sampleRateId ("SampleRate"), lengthId ("MonolithLength"), offsetId ("MonolithOffset"),
    splitIndexId ("MonolithSplitIndex"), splitAmountId ("MonolithSplitAmount");

// The first sample decides for the whole map. No children, or no samples at all, count as one
// channel.
int countChannels (const juce::ValueTree& sampleMap) { return std::max (1, sampleMap.getChild (0).getNumChildren()); }
} // namespace

WavocMonolithInfo::WavocMonolithInfo (const juce::Array<juce::File>& monolithFiles) : files (monolithFiles)
{
    // Slashes in an id can't be part of a file name and are stored as underscores:
    // "Drums_Kick.ch1" gives the id "Drums/Kick".
    if (! files.isEmpty())
        id = juce::Identifier (files.getFirst().getFileNameWithoutExtension().replaceCharacter ('_', '/'));
}

WavocMonolithInfo::~WavocMonolithInfo() = default;

void WavocMonolithInfo::fillMetadataInfo (const juce::ValueTree& sampleMap)
{
    numChannels = countChannels (sampleMap);
    numSplitParts = (int) sampleMap.getProperty (splitAmountId, 0);

    samples.clear();
    memoryReaders.clear();

    // Entries keep the order of the map, so a sample's index there is its sampleIndex here. A
    // sample without length or offset stops the loading, since it couldn't be located.
    for (const auto& sample : sampleMap)
    {
        if (sample.getNumProperties() == 0 || ! sample.hasProperty (lengthId) || ! sample.hasProperty (offsetId))
            throw StreamingSamplerSound::LoadingError { sample.getProperty (fileNameId).toString(),
                                                        "\nhas no monolith metadata (probably an export error)" };

        SampleEntry entry;
        entry.sampleRate = (double) sample.getProperty (sampleRateId);
        entry.length = (juce::int64) sample.getProperty (lengthId);
        entry.offset = (juce::int64) sample.getProperty (offsetId);
        entry.splitIndex = (int) sample.getProperty (splitIndexId, 0);

        // A mono sample carries its file name itself; with more channels each child carries its
        // own.
        if (numChannels == 1)
            entry.fileNames.add (sample.getProperty (fileNameId).toString());
        else
            for (int channel = 0; channel < numChannels; ++channel)
                entry.fileNames.add (sample.getChild (channel).getProperty (fileNameId).toString());

        samples.push_back (std::move (entry));
    }

    wavoc::VexaLosslessAudioFormat format;

    for (const auto& monolith : files)
    {
        if (! monolith.existsAsFile() || monolith.getSize() == 0)
            throw StreamingSamplerSound::LoadingError { monolith.getFullPathName(), "File is corrupt" };

        std::unique_ptr<wavoc::WavocMemoryMappedAudioFormatReader> reader (
            dynamic_cast<wavoc::WavocMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (monolith)));

        if (reader == nullptr || reader->numChannels == 0)
            throw StreamingSamplerSound::LoadingError { monolith.getFullPathName(), "File is corrupt" };

        // The whole file is mapped once, and the section readers of its samples all draw on this
        // one reader.
        reader->mapSectionOfFile ({ 0, std::max<juce::int64> (0, reader->lengthInSamples) });
        reader->setInt16Output();

        // A failed mapping shows as an empty section.
        if (reader->getMappedSection().isEmpty())
            throw StreamingSamplerSound::LoadingError { monolith.getFullPathName(), "Error at memory mapping" };

        // A bad file throws and is never skipped, so readers and files share their indices and
        // getFileIndex() serves both.
        memoryReaders.push_back (std::move (reader));
    }
}

bool WavocMonolithInfo::matchesId (const juce::String& other) const
{
    // Both sides are folded to underscores, as the id can't tell an original underscore from a
    // slash: "My_Kit" matches "My/Kit".
    return id.toString().replaceCharacter ('/', '_') == other.replaceCharacter ('/', '_');
}

const WavocMonolithInfo::SampleEntry* WavocMonolithInfo::getEntry (int sampleIndex) const noexcept
{
    return juce::isPositiveAndBelow (sampleIndex, (int) samples.size()) ? &samples[(size_t) sampleIndex] : nullptr;
}

int WavocMonolithInfo::getFileIndex (int channelIndex, int sampleIndex) const noexcept
{
    const auto* entry = getEntry (sampleIndex);

    if (entry == nullptr || ! juce::isPositiveAndBelow (channelIndex, numChannels))
        return -1;

    // The parts of one channel lie together, in the order getAllFiles() produces. With 3 parts,
    // channel 1 and split index 2 give 1 * 3 + 2 = 5.
    const auto index = numSplitParts > 0 ? channelIndex * numSplitParts + entry->splitIndex : channelIndex;
    return juce::isPositiveAndBelow (index, files.size()) ? index : -1;
}

juce::File WavocMonolithInfo::getMonolithFile (int channelIndex, int sampleIndex) const
{
    const auto index = getFileIndex (channelIndex, sampleIndex);
    return index >= 0 ? files[index] : juce::File();
}

wavoc::WavocMemoryMappedAudioFormatReader* WavocMonolithInfo::getMemoryReader (int channelIndex, int sampleIndex) const noexcept
{
    const auto index = getFileIndex (channelIndex, sampleIndex);
    // An index of -1 fails the range check too and gives null.
    return juce::isPositiveAndBelow (index, (int) memoryReaders.size()) ? memoryReaders[(size_t) index].get() : nullptr;
}

std::unique_ptr<wavoc::WavocSubSectionReader> WavocMonolithInfo::createSectionReader (int channelIndex, int sampleIndex) const
{
    if (getEntry (sampleIndex) == nullptr)
        return nullptr;

    if (auto* source = getMemoryReader (channelIndex, sampleIndex))
        return std::make_unique<wavoc::WavocSubSectionReader> (*source, getMonolithOffset (sampleIndex), getMonolithLength (sampleIndex));

    return nullptr;
}

juce::int64 WavocMonolithInfo::getMonolithOffset (int sampleIndex) const noexcept
{
    const auto* entry = getEntry (sampleIndex);
    return entry != nullptr ? entry->offset : 0;
}

juce::int64 WavocMonolithInfo::getMonolithLength (int sampleIndex) const noexcept
{
    const auto* entry = getEntry (sampleIndex);
    // A negative length in the metadata counts as empty.
    return entry != nullptr ? std::max<juce::int64> (0, entry->length) : 0;
}

double WavocMonolithInfo::getSampleRate (int sampleIndex) const noexcept
{
    const auto* entry = getEntry (sampleIndex);
    return entry != nullptr ? entry->sampleRate : 0.0;
}

juce::String WavocMonolithInfo::getFileName (int sampleIndex, int channelIndex) const
{
    const auto* entry = getEntry (sampleIndex);
    return entry != nullptr ? entry->fileNames[channelIndex] : juce::String();
}

// Opens the file anew instead of using the shared mapping, so the caller owns a reader with its
// own stream. Null if the file can't be opened or holds no channels.
std::unique_ptr<juce::AudioFormatReader> WavocMonolithInfo::createStandaloneReader (int channelIndex, int sampleIndex) const
{
    const auto index = getFileIndex (channelIndex, sampleIndex);

    if (index < 0)
        return nullptr;

    auto stream = files[index].createInputStream();

    if (stream == nullptr)
        return nullptr;

    // The reader takes over the stream and deletes it.
    auto reader = std::make_unique<wavoc::VexaLosslessAudioFormatReader> (stream.release());

    if (reader->numChannels == 0)
        return nullptr;

    reader->setFloatOutput();

    // Has to come before the subsection reader is made, which copies the rate in its constructor.
    // Without a rate in the metadata the file's own stays.
    if (const auto rate = getSampleRate (sampleIndex); rate > 0.0)
        reader->sampleRate = rate;

    // The last argument makes the subsection reader delete the reader it wraps.
    return std::make_unique<juce::AudioSubsectionReader> (reader.release(), getMonolithOffset (sampleIndex), getMonolithLength (sampleIndex), true);
}

//==============================================================================
MonolithFileLocator::MonolithFileLocator (const juce::ValueTree& sampleMap)
    : id (sampleMap.hasProperty ("MonolithReference") ? sampleMap["MonolithReference"].toString() : sampleMap["ID"].toString()),
      numSplitParts ((int) sampleMap.getProperty (splitAmountId, 0)),
      numChannels (countChannels (sampleMap)),
      monolith ((int) sampleMap.getProperty ("SaveMode", 0) == 2)
{
}

juce::String MonolithFileLocator::getPartLetter (int index)
{
    // -1 stands for no part and adds no letter; 0 gives "a", 1 gives "b".
    if (index == -1)
        return {};

    if (index < 0)
        return "a";

    return juce::String::charToString ((juce::juce_wchar) (97 + std::min (index, 26)));
}

juce::String MonolithFileLocator::getFileName() const
{
    juce::String extension (extensionPrefix);
    const auto split = numSplitParts > 0;

    // After the prefix, mono files carry only a number: "1", or the part counted from 1. With more
    // channels the channel number comes first, then the part's letter: channel 1, part 2 gives
    // "2c".
    if (numChannels < 2)
        extension << (split ? juce::String (partIndex + 1) : juce::String ("1"));
    else
        extension << juce::String (channelIndex + 1) << (split ? getPartLetter (partIndex) : juce::String());

    return id.replaceCharacter ('/', '_') + "." + extension;
}

juce::File MonolithFileLocator::getFile() const
{
    // With missing files allowed, an empty list of roots leads to an empty File further down
    // instead of a throw.
    if (sampleRoots.isEmpty() && ! missingAllowed)
        throw juce::Result::fail ("No sample directory specified");

    const auto name = getFileName();
    juce::File lastTried;

    // The first root that holds the file wins, so the order of the roots matters.
    for (const auto& root : sampleRoots)
    {
        lastTried = root.getChildFile (name);

        if (lastTried.existsAsFile())
            return lastTried;
    }

    if (missingAllowed)
        return {};

    throw juce::Result::fail (lastTried.getFullPathName() + " can't be found");
}

// Steps through the parts of a channel before the next channel: two channels of two parts give 1a,
// 1b, 2a, 2b. False means that the last file was reached.
bool MonolithFileLocator::moveToNextFile()
{
    if (numSplitParts > 0)
    {
        if (partIndex < numSplitParts - 1)
        {
            ++partIndex;
            return true;
        }

        // Returns before the part is set back, so a mono locator stays at its last part.
        if (numChannels < 2)
            return false;

        partIndex = 0;
    }

    if (channelIndex < numChannels - 1)
    {
        ++channelIndex;
        return true;
    }

    return false;
}

void MonolithFileLocator::getAllFiles (juce::Array<juce::File>& result)
{
    // Starts from the first file wherever the locator stood, and leaves it at the last. Files are
    // added to what result already holds.
    channelIndex = partIndex = 0;
    result.add (getFile());

    while (moveToNextFile())
        result.addIfNotAlreadyThere (getFile());
}

//==============================================================================
SampleMappingRange::SampleMappingRange (const juce::ValueTree& sample)
    : lowKey ((std::uint8_t) (int) sample.getProperty ("LoKey", 0)),
      highKey ((std::uint8_t) (int) sample.getProperty ("HiKey", 0)),
      lowVelocity ((std::uint8_t) (int) sample.getProperty ("LoVel", 0)),
      highVelocity ((std::uint8_t) (int) sample.getProperty ("HiVel", 0)),
      rootNote ((std::uint8_t) (int) sample.getProperty ("Root", 0))
{
}
} // namespace vexa
