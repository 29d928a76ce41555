#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace wavoc
{
class WavocMemoryMappedAudioFormatReader;
class WavocSubSectionReader;
}

namespace vexa
{
/** The monolith files of one sample map, mapped into memory, and where each of its samples lies in them.

    Shared by every sound of the map. Made and filled on the map's loading thread; after that it is only read, and the
    section readers of playback read the mapped files without locks.
*/
class WavocMonolithInfo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WavocMonolithInfo>;

    /** Nothing is opened yet. */
    explicit WavocMonolithInfo (const juce::Array<juce::File>& monolithFiles);
    ~WavocMonolithInfo() override;

    /** Reads where each sample lies from the sample map, and maps every file. Throws StreamingSamplerSound::LoadingError. */
    void fillMetadataInfo (const juce::ValueTree& sampleMap);

    /** The map's id: the first file's name, with "/" for each "_". */
    const juce::Identifier& getId() const noexcept { return id; }

    /** Compares with "_" in place of "/" on both sides. */
    bool matchesId (const juce::String&) const;

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSplitParts() const noexcept { return numSplitParts; }
    int getNumSamples() const noexcept { return (int) samples.size(); }

    /** The index of the file that holds this microphone position of the sample; -1 if there is none. */
    int getFileIndex (int channelIndex, int sampleIndex) const noexcept;

    /** The file that holds this microphone position of the sample; an empty file if there is none. */
    juce::File getMonolithFile (int channelIndex, int sampleIndex) const;

    /** Null for an index out of range, or before fillMetadataInfo(). */
    wavoc::WavocMemoryMappedAudioFormatReader* getMemoryReader (int channelIndex, int sampleIndex) const noexcept;

    juce::int64 getMonolithOffset (int sampleIndex) const noexcept;
    juce::int64 getMonolithLength (int sampleIndex) const noexcept;
    double getSampleRate (int sampleIndex) const noexcept;
    juce::String getFileName (int sampleIndex, int channelIndex) const;

    /** The reader of playback over the sample's section of the mapped file that holds this microphone position; null
        for an index out of range, or before fillMetadataInfo(). It reads the map's memory, so this object must outlive it.
    */
    std::unique_ptr<wavoc::WavocSubSectionReader> createSectionReader (int channelIndex, int sampleIndex) const;

    /** A reader over the sample that is not shared with playback and reads floats from a stream of its own. */
    std::unique_ptr<juce::AudioFormatReader> createStandaloneReader (int channelIndex, int sampleIndex) const;

private:
    struct SampleEntry
    {
        double sampleRate = 0.0;
        juce::int64 length = 0, offset = 0;
        int splitIndex = 0;
        juce::StringArray fileNames;
    };

    const SampleEntry* getEntry (int sampleIndex) const noexcept;

    juce::Identifier id;
    juce::Array<juce::File> files;
    std::vector<SampleEntry> samples;
    int numChannels = 1, numSplitParts = 0;
    std::vector<std::unique_ptr<wavoc::WavocMemoryMappedAudioFormatReader>> memoryReaders;
};

/** Finds the monolith files of a sample map below the sample folders: NAME.ch1, NAME.ch2, ... and, for a set split in
    parts, NAME.ch1a, NAME.ch1b, ... for several microphone positions, NAME.ch1, NAME.ch2, ... for one.
*/
class MonolithFileLocator
{
public:
    explicit MonolithFileLocator (const juce::ValueTree& sampleMap);

    void addSampleRoot (const juce::File& folder) { sampleRoots.add (folder); }
    void setAllowMissing (bool shouldAllow) noexcept { missingAllowed = shouldAllow; }

    /** The file of the current microphone position and part. Throws a failed juce::Result if it is not to be found. */
    juce::File getFile() const;

    /** Parts first, then microphone positions. False at the end. */
    bool moveToNextFile();

    /** Every file of the set, once each, in order. Throws as getFile(). */
    void getAllFiles (juce::Array<juce::File>& result);

    bool isMonolith() const noexcept { return monolith; }
    int getNumChannels() const noexcept { return numChannels; }
    int getNumSplitParts() const noexcept { return numSplitParts; }

    static constexpr const char* extensionPrefix = "ch";

    /** Nothing for -1, "a" to "z" for 0 to 25 and "{" from 26 on; other negative indexes give "a". */
    static juce::String getPartLetter (int partIndex);

    juce::String getFileName() const;

private:
    juce::String id;
    int channelIndex = 0, partIndex = 0;
    bool missingAllowed = false;
    juce::Array<juce::File> sampleRoots;
    int numSplitParts = 0, numChannels = 1;
    bool monolith = false;
};

/** The keys and velocities one sample of a map answers, and its root note. */
struct SampleMappingRange
{
    explicit SampleMappingRange (const juce::ValueTree& sample);

    std::uint8_t lowKey = 0, highKey = 0, lowVelocity = 0, highVelocity = 0, rootNote = 0;
};
} // namespace vexa
