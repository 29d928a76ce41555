#pragma once

#include "pools/PoolBase.h"
#include "pools/PoolEntryHandle.h"

namespace vexa
{
/** Decodes each resource once, and hands the same entry to all who ask for it. What is embedded wins over a file of the same name. */
template <typename Data>
class SharedPoolBase final : public PoolBase
{
public:
    using Handle = PoolEntryHandle<Data>;

    /** With shareEntries, what is loaded belongs to all instances in the process and stays until the last of them has gone. */
    SharedPoolBase (MainController*, FileHandlerBase&, Reference::Kind, bool shareEntries = false);
    ~SharedPoolBase() override;

    /** A strong handle, or an empty one if there is no such resource. One that can't be decoded gives an entry with empty data. */
    Handle loadFromReference (const Reference&, PoolLoadMode = PoolLoadMode::ReuseWeak);

    /** A strong handle to what the pool holds already, or an empty one. This decodes nothing, and waits for no decoding
        under way on another thread: while one is, it gives an empty handle. */
    Handle findLoaded (const Reference&);

    /** Replaces the entries with those of the handler's folder. */
    void loadAllFilesFromFolder();
    void loadAllFromEmbeddedData();
    bool areAllFilesLoaded() const noexcept { return allFilesLoaded; }

    /** These see only the pool's own entries, and not those that it shares. */
    int indexOfReference (const Reference&) const;
    Handle getWeakHandle (const Reference&) const;
    juce::StringArray getLoadedReferenceStrings() const;
    juce::String getSizeSummary() const;

    int getNumLoadedEntries() const override;
    Reference getEntryReference (int index) const override { return getWeakHandleAt (index).getRef(); }
    juce::StringArray getEntryTextColumns (int index) const override { return getWeakHandleAt (index).getTextColumns(); }
    juce::var getEntryMetadata (const Reference& reference) const override { return getWeakHandle (reference).getMetadata(); }
    bool writeEntryToStream (juce::OutputStream&, const Reference&) const override;
    void clearEntries() override;

private:
    friend Handle;
    using Entry = PoolEntry<Data>;
    struct SharedEntries;

    struct LoadedEntry
    {
        juce::int64 hashCode;
        std::weak_ptr<Entry> entry;
    };

    Handle load (const Reference&, PoolLoadMode, bool share);

    /** The embedded resource of that name if there is one, and what stands for its source. */
    std::pair<Reference, juce::int64> findSource (const Reference&) const;
    bool readInto (Entry&, const Reference&) const;
    std::shared_ptr<Entry> addEntry (std::shared_ptr<Entry>, PoolLoadMode, bool share);
    Handle getWeakHandleAt (int index) const;

    /** For a strong handle that has let go. */
    void releaseIfUnused (const Reference&);

    const bool shareEntries;
    const std::shared_ptr<typename Handle::PoolLink> link;
    const std::shared_ptr<SharedEntries> sharedEntries;

    // Guarded by the link's lock.
    std::vector<LoadedEntry> loadedEntries;
    std::vector<std::shared_ptr<Entry>> keptEntries;

    std::atomic<bool> allFilesLoaded { false };
};

using AudioFilePool = SharedPoolBase<juce::AudioBuffer<float>>;
using ImagePool = SharedPoolBase<juce::Image>;
using SampleMapPool = SharedPoolBase<juce::ValueTree>;
using MidiFilePool = SharedPoolBase<MidiFileReference>;
using TextFilePool = SharedPoolBase<TextFileReference>;
} // namespace vexa
