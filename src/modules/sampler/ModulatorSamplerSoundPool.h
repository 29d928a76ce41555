#pragma once

#include "modules/sampler/streaming/StreamingSamplerSound.h"
#include "modules/sampler/streaming/StreamingSamplerSoundPool.h"
#include "pools/PoolCollection.h"

namespace vexa
{
/** The one place where streamed samples are registered, so that every sound that names a file, in any sampler of the
    collection, shares one streamed sample with one preload buffer and one reader. Also keeps the monoliths of the loaded
    sample maps.

    A sample counts as gone once no sound or loader holds it: it is never shared again, and the next clean-up, which a
    timer on the message thread runs once a sound has asked for it, releases it with its entry. Entries keep a strong
    reference so that a sample found under the entry lock can't be in the middle of its destruction: only this pool
    lets go of the last reference, and only while it holds that lock or after the entry has gone. Entries and monoliths
    change on the loading thread or under a sampler's sound lock.
*/
class ModulatorSamplerSoundPool final : public StreamingSamplerSoundPool, public SoundPoolBase
{
public:
    ModulatorSamplerSoundPool (MainController*, FileHandlerBase&);
    ~ModulatorSamplerSoundPool() override;

    void increaseOpenFileCount() override;
    void decreaseOpenFileCount() override;

    //==============================================================================
    /** The streamed sample of one microphone position of a sound, shared with an earlier sound if one names the same
        file and both are (or are not) in a monolith. Sets "Duplicate" of the sound's tree to tell which.

        @param fileTree     the tree that holds "FileName": the microphone's child, or the sample itself
        @param sampleTree   the sound's "sample" tree
        @param monolith     the map's monolith, or null
    */
    StreamingSamplerSound::Ptr getStreamedSample (const juce::ValueTree& fileTree, juce::ValueTree sampleTree,
                                                  WavocMonolithInfo* monolith, int channelIndex, int sampleIndex);

    /** Null when sharing is off, or the sample is gone. */
    StreamingSamplerSound::Ptr findStreamedSample (const Reference&) const;
    void addEntry (const Reference&, StreamingSamplerSound::Ptr);
    void removeEntry (const Reference&);

    /** Message thread (any thread may call it). Drops the entries whose samples have gone. */
    void removeUnusedEntries();

    /** Tells the pool's listeners that its entries have changed, unless messages are held back. */
    void sendChangeMessage();

    /** Any thread: the clean-up runs within 300 ms. */
    void requestCleanup() noexcept { cleanupRequested = true; }

    //==============================================================================
    /** Throws StreamingSamplerSound::LoadingError if the map's metadata does not fit the files. */
    WavocMonolithInfo::Ptr loadMonolith (const juce::ValueTree& sampleMap, const juce::Array<juce::File>& files);

    /** Compares with "_" in place of "/" on both sides. */
    WavocMonolithInfo::Ptr findMonolith (const juce::String& id) const;
    void removeUnusedMonoliths();
    int getNumMonoliths() const noexcept { return monoliths.size(); }

    //==============================================================================
    int getNumLoadedEntries() const override;
    Reference getEntryReference (int index) const override;
    juce::StringArray getEntryTextColumns (int index) const override;
    juce::var getEntryMetadata (const Reference&) const override { return {}; }
    bool writeEntryToStream (juce::OutputStream&, const Reference&) const override { return false; }
    void clearEntries() override;
    juce::Identifier getPoolTypeId() const override { return "Samples"; }

    /** 0 while samples are being preloaded. */
    size_t getMemoryUsage() const override;

    /** A change reloads the map of every sampler whose map this pool's file handler owns, so that its sounds share
        their samples, or stop sharing them, at once.
    */
    void setAllowDuplicateSamples (bool shouldAllow) override;
    bool isAllowingDuplicateSamples() const noexcept { return allowDuplicates; }

    /** While set, microphone purges wait. */
    bool isBusy() const noexcept { return busy; }

    /** Of the current expansion when one is active, else the product's. */
    static ModulatorSamplerSoundPool& getCurrentSoundPool (MainController&);

private:
    struct Entry
    {
        Reference reference;
        StreamingSamplerSound::Ptr sample;

        /** Under the entry lock: nobody but the pool holds the sample, and only the pool can hand it out again. */
        bool isUnused() const noexcept { return sample == nullptr || sample->getReferenceCount() <= 1; }
    };

    /** Releases the samples of entries that were taken out, outside the entry lock. */
    using Released = std::vector<StreamingSamplerSound::Ptr>;

    struct AsyncCleaner final : juce::Timer
    {
        explicit AsyncCleaner (ModulatorSamplerSoundPool& owner) : pool (owner) { startTimer (300); }
        void timerCallback() override;

        ModulatorSamplerSoundPool& pool;
    };


    mutable std::mutex entryLock;
    std::vector<Entry> entries;
    juce::ReferenceCountedArray<WavocMonolithInfo> monoliths;
    std::atomic<bool> cleanupRequested { false }, allowDuplicates { true }, busy { false };
    bool sendChangeMessages = true;
    AsyncCleaner cleaner { *this };
};
} // namespace vexa
