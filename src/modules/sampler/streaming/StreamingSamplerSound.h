#pragma once

#include "compression/wavoc/MixedSampleBuffer.h"
#include "modules/sampler/streaming/WavocMonolithInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <bitset>
#include <mutex>

namespace vexa
{
class StreamingSamplerSoundPool;

/** One sample prepared to play from disk: a file, or one microphone position of one sample of a monolith.

    It keeps the start of the sample in memory, so that a voice starts without touching the disk, and short loops and
    the loop crossfade too. The sample loaders of the voices fill their buffers through fillBufferFromPosition().

    Positions are in samples. Range and loop fields are positions in the file. Playback positions count from the sample
    start, or, when the sound plays reversed, backwards from the sample end.

    Range, loop and preload change on the message thread or the sampler's loading jobs, under the sound's lock, which
    the refills on the sample thread take too. The audio thread reads the preload buffer and the range without it.
*/
class StreamingSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StreamingSamplerSound>;

    /** What goes wrong while a sample loads: the file's name and what happened. */
    struct LoadingError
    {
        juce::String fileName, errorDescription;
    };

    /** Everything that touches the sample's file: opening and closing its readers, reading sections of it, counting
        the voices that stream from it.

        Readers open under the write side of the file lock and read under its read side, so refills, loop rebuilds and
        previews read at once while nobody opens or closes.
    */
    class FileAccess
    {
    public:
        FileAccess (StreamingSamplerSound&, StreamingSamplerSoundPool*);
        ~FileAccess();

        /** An absolute path becomes the file; anything else is kept as a reference, and leaves the sound missing. */
        void setFile (const juce::String& fileNameOrReference);
        void setMonolith (WavocMonolithInfo::Ptr, int channelIndex, int sampleIndex);

        /** Clears the missing flag once the file exists. Never sets it. */
        void refreshMissing();
        bool isMissing() const noexcept { return missing; }

        juce::String getFileName (bool getFullPath) const;
        const juce::File& getFile() const noexcept { return file; }

        bool isStereo() const noexcept { return stereo; }
        bool isMonolith() const noexcept { return monolith != nullptr; }
        WavocMonolithInfo* getMonolith() const noexcept { return monolith.get(); }
        int getMonolithSampleIndex() const noexcept { return monolithSampleIndex; }
        int getMonolithChannelIndex() const noexcept { return monolithChannelIndex; }

        void setReversed (bool shouldBeReversed) noexcept { reversed = shouldBeReversed; }
        bool isReversed() const noexcept { return reversed; }

        /** The samples of the file, or of its section of the monolith. 0 before the readers were opened. */
        juce::int64 getLength() const noexcept { return length; }

        /** Reads count samples from a position into the buffer at the offset. Forward, the position is one of the file;
            reversed, it counts back from the sample end. Whatever cannot be read is silent.

            With memory mapping allowed, a range that lies in the mapped section is copied from there; any other goes
            through the plain reader.
        */
        void read (wavoc::MixedSampleBuffer&, int offset, int count, juce::int64 position, bool allowMemoryMapping);

        void openFileHandles();

        /** Only for a file sound that no voice streams from. */
        void closeFileHandles (bool notifyPool);

        /** Opens the readers if needed; the mapped one if there is one. */
        juce::AudioFormatReader* getReader();
        juce::AudioFormatReader* getPlainReader() const noexcept { return reader.get(); }

        void incrementVoiceCount() noexcept { ++voiceCount; }

        /** Never below 0. */
        void decrementVoiceCount() noexcept;
        int getVoiceCount() const noexcept { return voiceCount; }

        /** A reader of the caller's own, not shared with playback. */
        std::unique_ptr<juce::AudioFormatReader> createStandaloneReader() const;

        juce::AudioFormatManager* getFormatManager() const noexcept;

        /** Counts the reads and openings of sample files that the thread which made it performs while it lives. Checks
            hold one around what must never touch a file, such as the rendering of a block on the audio thread.
        */
        class ReadCounter
        {
        public:
            ReadCounter() noexcept;
            ~ReadCounter();

            ReadCounter (const ReadCounter&) = delete;
            ReadCounter& operator= (const ReadCounter&) = delete;

            int getNumReads() const noexcept { return numReads; }

        private:
            friend class FileAccess;
            int numReads = 0;
            ReadCounter* const previous;
        };

    private:
        static void countRead() noexcept;

        void readFromReader (juce::AudioFormatReader&, wavoc::MixedSampleBuffer&, int offset, int count, juce::int64 position);
        void deleteReaders (bool notifyPool);

        StreamingSamplerSound& sound;
        StreamingSamplerSoundPool* const pool;

        std::atomic<bool> reversed { false };
        WavocMonolithInfo::Ptr monolith;
        int monolithSampleIndex = -1, monolithChannelIndex = -1;
        juce::String monolithFileName;

        juce::ReadWriteLock fileLock;
        std::atomic<bool> stereo { true };
        std::atomic<juce::int64> length { 0 };
        juce::File file;
        juce::String reference;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> memoryReader;
        std::unique_ptr<juce::AudioFormatReader> reader;

        /** Stream readers keep a position: only the mapped ones may be read from two threads at once. */
        std::mutex plainReadLock;
        std::atomic<bool> readersOpen { false };
        bool countedAsOpen = false;
        std::atomic<int> voiceCount { 0 };
        bool memoryMappable = true;
        std::atomic<bool> missing { true };
    };

    static constexpr int unset = 2147483647;
    static constexpr int minimumPreloadSize = 2048;

    /** Loops shorter than this are kept in memory. */
    static constexpr int maximumLoopBufferSize = 8192;

    /** Nothing is read until a preload size is applied. */
    StreamingSamplerSound (const juce::String& fileNameOrReference, StreamingSamplerSoundPool*);
    StreamingSamplerSound (WavocMonolithInfo::Ptr, int channelIndex, int sampleIndex, StreamingSamplerSoundPool* = nullptr);
    ~StreamingSamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }
    void setMidiNotes (const std::bitset<128>& notes) { midiNotes = notes; }

    //==============================================================================
    FileAccess& getFileAccess() noexcept { return fileAccess; }
    const FileAccess& getFileAccess() const noexcept { return fileAccess; }

    juce::String getFileName (bool getFullPath = false) const { return fileAccess.getFileName (getFullPath); }
    bool isStereo() const noexcept { return fileAccess.isStereo(); }
    bool isMonolithic() const noexcept { return fileAccess.isMonolith(); }

    /** Opens the readers the first time. -1 if they cannot be opened. */
    double getSampleRate();

    /** What getSampleRate() found, without touching the file: for the audio thread. */
    double getCachedSampleRate() const noexcept { return sampleRate; }

    /** "Normal", "Purged", "Missing" or "Purged+Missing". */
    juce::String getStatusName() const;
    bool isMissing() const noexcept { return fileAccess.isMissing(); }
    bool isPurged() const noexcept { return purged; }
    void setPurged (bool shouldBePurged) noexcept { purged = shouldBePurged; }
    bool isAvailable() const noexcept { return ! isMissing() && ! isPurged(); }

    static double getPitchFactor (int noteNumber, int rootNote) noexcept;

    //==============================================================================
    void setSampleStart (int);
    void setSampleEnd (int);
    void setSampleStartModulation (int);
    void setLoopEnabled (bool);
    void setLoopStart (int);
    void setLoopEnd (int);
    void setCrossfadeLength (int);
    void setCrossfadeGamma (float);
    void setReversed (bool);

    int getSampleStart() const noexcept { return sampleStart; }
    int getSampleEnd() const noexcept { return sampleEnd; }
    int getSampleLength() const noexcept { return sampleLength; }
    int getSampleStartModulation() const noexcept { return sampleStartModulation; }
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    int getLoopStart() const noexcept { return loopStart; }
    int getLoopEnd() const noexcept { return loopEnd; }
    int getLoopLength() const noexcept { return std::max (0, loopEnd - loopStart); }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    float getCrossfadeGamma() const noexcept { return crossfadeGamma; }
    juce::Range<int> getCrossfadeArea() const noexcept { return crossfadeArea; }
    bool isReversed() const noexcept { return fileAccess.isReversed(); }

    /** True while the loop is on and not empty. */
    bool loops() const noexcept { return loopEnabled && loopEnd != loopStart; }

    int getLoopStartInPlayback (bool reversed) const noexcept { return reversed ? sampleEnd - loopEnd : loopStart.load(); }
    int getLoopEndInPlayback (bool reversed) const noexcept { return reversed ? sampleEnd - loopStart : loopEnd.load(); }

    /** -1 asks for the whole sample. Throws LoadingError when the memory is not to be had. */
    void applyPreloadSize (int newPreloadSize, bool force = false);
    void loadEntireSample() { applyPreloadSize (-1); }
    int getPreloadSize() const noexcept { return preloadSize; }
    int getInternalPreloadSize() const noexcept { return internalPreloadSize; }
    bool hasEntireSampleLoaded() const noexcept { return entireSampleLoaded; }

    /** While set, range and preload changes are only remembered; switching it off rebuilds everything once. */
    void setPreloadDeferred (bool);

    //==============================================================================
    /** Sample thread, for the loaders: fills count samples from a playback position into the buffer from its start.
        Positions past a loop's end wrap into the loop. Leaves the buffer alone while no voice is counted.
    */
    void fillBufferFromPosition (wavoc::MixedSampleBuffer&, int count, int position);

    /** True while the sound loops, or the position is before its end. */
    bool isPlayable (int position) const noexcept { return loops() || position < sampleLength; }

    void incrementVoiceCount() noexcept { fileAccess.incrementVoiceCount(); }
    void decrementVoiceCount() noexcept { fileAccess.decrementVoiceCount(); }
    void openFileHandles() { fileAccess.openFileHandles(); }
    void closeFileHandles (bool notifyPool = true) { fileAccess.closeFileHandles (notifyPool); }
    juce::AudioFormatReader* getReader() { return fileAccess.getReader(); }

    /** Audio thread reads it without the lock. */
    const wavoc::MixedSampleBuffer& getPreloadBuffer() const noexcept { return preloadBuffer; }

    /** The preload's length once it is whole, 0 while it is rebuilt: what the audio thread asks before it plays the
        sound while the loading thread may be filling it.
    */
    int getNumReadySamples() const noexcept { return numReadySamples.load (std::memory_order_acquire); }
    const wavoc::MixedSampleBuffer* getLoopBuffer() const noexcept { return loopBuffer.get(); }
    const wavoc::MixedSampleBuffer* getCrossfadeBuffer() const noexcept { return crossfadeBuffer.get(); }

    //==============================================================================
    /** Bytes held in memory. */
    size_t getMemoryUsage() const noexcept;

    /** The largest absolute level in the played range. */
    float computePeak();

    std::unique_ptr<juce::AudioFormatReader> createStandaloneReader() const { return fileAccess.createStandaloneReader(); }

    /** Writes the samples over the file, beside it first. False for a monolith, or a buffer of the wrong channel count.
        A voice that streams from the file meanwhile keeps reading the old one until it is done.
    */
    bool replaceFileWith (const juce::AudioBuffer<float>&);

    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    friend class FileAccess;

    int getNumBufferChannels() const noexcept { return isStereo() ? 2 : 1; }
    wavoc::MixedSampleBuffer makeEmptyBuffer (int numChannels, int numSamples) const;

    /** Opens the file the first time, to learn where an unset sample end lies. */
    void ensureRangeKnown();
    void lengthChanged();
    void rebuildLoopBuffers();
    void refreshCrossfadeArea() noexcept;
    void rebuildCrossfadeBuffer();
    void writeCrossfade();
    void applyFade (wavoc::MixedSampleBuffer&, int length, bool fadeIn) const noexcept;

    /** Count samples from a playback position (forward: a file position) to an offset of the buffer. */
    void copySection (wavoc::MixedSampleBuffer&, int offset, int count, int position);

    juce::CriticalSection lock;
    FileAccess fileAccess;

    std::atomic<bool> purged { false };
    bool preloadDeferred = false;

    // The preload holds an unrolled loop or a crossfade; a loop change that leaves it out reads the preload again.
    bool preloadHoldsLoop = false;
    wavoc::MixedSampleBuffer preloadBuffer;
    std::atomic<double> sampleRate { -1.0 };

    std::atomic<int> preloadSize { 0 }, internalPreloadSize { 0 }, numReadySamples { 0 };
    std::atomic<bool> entireSampleLoaded { false };
    std::atomic<int> sampleStart { 0 }, sampleEnd { unset }, sampleLength { unset }, sampleStartModulation { 0 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<int> loopStart { 0 }, loopEnd { unset }, crossfadeLength { 0 };
    std::atomic<float> crossfadeGamma { 1.0f };
    juce::Range<int> crossfadeArea;
    std::bitset<128> midiNotes;

    std::unique_ptr<wavoc::MixedSampleBuffer> crossfadeBuffer, loopBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StreamingSamplerSound)
};
} // namespace vexa
