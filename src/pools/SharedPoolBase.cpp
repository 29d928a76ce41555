/*
 * Loads resources from embedded data or from files and keeps track of who still holds them. A
 * request goes through findSource, which settles the source, then the entries shared in the
 * process, then the pool's own list, and last readInto and addEntry. loadedEntries holds weak
 * pointers, so an entry lives as long as a handle does unless keptEntries or the shared map owns
 * it too. The link's lock is held while load decodes, so loads in one pool run one after another;
 * findLoaded gives up rather than wait for it.
 */
#include "pools/SharedPoolBase.h"

#include "pools/PoolCompressor.h"

namespace vexa
{
namespace
{
bool isOneOf (PoolLoadMode mode, std::initializer_list<PoolLoadMode> modes)
{
    return std::find (modes.begin(), modes.end(), mode) != modes.end();
}

using enum PoolLoadMode;

bool looksUp (PoolLoadMode mode) { return ! isOneOf (mode, { FreshWeak, FreshKeep, FreshDetached }); }
bool reloads (PoolLoadMode mode) { return isOneOf (mode, { ReloadWeak, ReloadKeep }); }
bool keeps (PoolLoadMode mode) { return isOneOf (mode, { ReuseKeep, ReloadKeep, FreshKeep, ReuseKeep2 }); }
} // namespace

/** One for each type of data, for as long as any pool of that type exists. */
template <typename Data>
struct SharedPoolBase<Data>::SharedEntries
{
    static std::shared_ptr<SharedEntries> get()
    {
        static std::mutex creationLock;
        static std::weak_ptr<SharedEntries> instance;

        // Without this lock, two threads could each find the weak pointer expired and make a map
        // of their own.
        const std::scoped_lock guard (creationLock);
        auto shared = instance.lock();

        if (shared == nullptr)
            instance = shared = std::make_shared<SharedEntries>();

        return shared;
    }

    // The key pairs the reference with its source: the same name embedded twice with different
    // content gives two checksums, and so two entries.
    std::shared_ptr<Entry> find (const Reference& reference, juce::int64 sourceHash)
    {
        const std::scoped_lock guard (lock);
        const auto found = entries.find ({ reference.getHashCode(), sourceHash });
        return found != entries.end() ? found->second : nullptr;
    }

    /** If another instance was quicker, its entry is returned. */
    std::shared_ptr<Entry> add (const std::shared_ptr<Entry>& entry)
    {
        const std::scoped_lock guard (lock);
        return entries.try_emplace ({ entry->ref.getHashCode(), entry->sourceHash }, entry).first->second;
    }

    std::mutex lock;
    std::map<std::pair<juce::int64, juce::int64>, std::shared_ptr<Entry>> entries;
};

template <typename Data>
SharedPoolBase<Data>::SharedPoolBase (MainController* controller, FileHandlerBase& handler, Reference::Kind kindOfData, bool share)
    : PoolBase (controller, handler, kindOfData),
      shareEntries (share),
      link (std::make_shared<typename Handle::PoolLink>()),
      sharedEntries (SharedEntries::get())
{
    link->pool = this;
}

template <typename Data>
SharedPoolBase<Data>::~SharedPoolBase()
{
    // The link is an object of its own that goes to the strong handles, so it can outlast the
    // pool. Clearing the pointer under the lock also waits for a load that is still under way.
    const std::scoped_lock guard (link->lock);
    link->pool = nullptr;
}

template <typename Data>
auto SharedPoolBase<Data>::loadFromReference (const Reference& reference, PoolLoadMode mode) -> Handle
{
    // Text ignores the mode asked for. A text file on disk thus ends up in keptEntries, even in a
    // pool that shares its entries, while an embedded text is shared as usual.
    return load (reference, std::is_same_v<Data, TextFileReference> ? PoolLoadMode::ReuseKeep : mode, shareEntries);
}

template <typename Data>
auto SharedPoolBase<Data>::findSource (const Reference& requested) const -> std::pair<Reference, juce::int64>
{
    const auto& provider = getDataProvider();
    const auto reference =
        provider.contains (requested) ? Reference::createEmbedded (requested.getReferenceString(), requested.getKind()) : requested;

    // A file is identified by a hash of its path and not of its content, so editing a file doesn't
    // change its key.
    return { reference, reference.isEmbedded() ? (juce::int64) provider.getChecksum (reference) : reference.getFile().hashCode64() };
}

template <typename Data>
auto SharedPoolBase<Data>::findLoaded (const Reference& requested) -> Handle
{
    const auto [reference, sourceHash] = findSource (requested);
    std::unique_lock guard (link->lock, std::try_to_lock);

    if (! guard)
        return {};

    if (auto entry = shareEntries ? sharedEntries->find (reference, sourceHash) : nullptr)
        return { std::move (entry), link };

    // This takes the link's lock a second time on the same thread, as other methods here do, so
    // the lock has to be recursive.
    auto entry = getWeakHandle (reference).weak.lock();

    if (entry == nullptr)
        return {};

    const Handle handle (std::move (entry), link);
    guard.unlock();

    // As a load that finds it does: the holders have changed.
    notifyPoolChange (EventType::Changed, juce::sendNotificationAsync, reference);
    return handle;
}

template <typename Data>
auto SharedPoolBase<Data>::load (const Reference& requested, PoolLoadMode mode, bool share) -> Handle
{
    const auto [reference, sourceHash] = findSource (requested);
    std::unique_lock guard (link->lock);

    if (auto entry = share ? sharedEntries->find (reference, sourceHash) : nullptr)
        return { std::move (entry), link };

    if (auto entry = looksUp (mode) ? getWeakHandle (reference).weak.lock() : nullptr)
    {
        const Handle handle (entry, link);

        // readInto refills the same entry, so those who hold it get the new data too. If the
        // source has gone it returns before touching the entry, and they keep the old data.
        if (reloads (mode) && ! readInto (*entry, reference))
            return {};

        guard.unlock();

        if (reloads (mode))
            notifyPoolChange (EventType::Reloaded, juce::sendNotificationSync, reference);
        else
            notifyPoolChange (EventType::Changed, juce::sendNotificationAsync, reference);

        return handle;
    }

    auto entry = std::make_shared<Entry> (reference, sourceHash);

    if (mode == PoolLoadMode::ExistingOnly || ! readInto (*entry, reference))
        return {};

    // Another instance may have decoded the same resource meanwhile, as the link's lock covers one
    // pool. When sharing, addEntry then returns that instance's entry in place of this one.
    entry = addEntry (std::move (entry), mode, share);
    notifyPoolChange (EventType::Added);
    return { std::move (entry), link };
}

template <typename Data>
bool SharedPoolBase<Data>::readInto (Entry& entry, const Reference& reference) const
{
    const auto& provider = getDataProvider();
    const auto& name = reference.getReferenceString();
    auto stream = reference.isEmbedded() ? provider.createEmbeddedStream (reference) : reference.createInputStream();

    if (stream == nullptr)
    {
        if (! reference.isEmbedded())
            logProblem (name + " wasn't found.");
        // Said, rather than leaving an entry that loads as nothing without a word.
        else if (provider.contains (reference))
            logProblem (name + " is damaged.");

        return false;
    }

    // Decoding fills a local object, so the entry's lock is held just for the exchange below, and
    // users of the old data aren't blocked meanwhile.
    Data data;
    auto metadata = provider.getEmbeddedMetadata (reference);

    if (! (reference.isEmbedded() ? provider.getCompressor().read (std::move (stream), data)
                                  : PoolHelpers::loadData (std::move (stream), data, metadata)))
        logProblem (name + " can't be decoded.");

    if constexpr (std::is_same_v<Data, MidiFileReference>)
        data.setId (metadata["ID"].toString());

    const std::scoped_lock guard (entry.lock);
    entry.metadata = std::move (metadata);

    if constexpr (std::is_same_v<Data, juce::AudioBuffer<float>>)
    {
        // Shared as it is, since a copy of a long file costs its user more than all else that a load does.
        auto samples = std::make_shared<juce::AudioBuffer<float>> (std::move (data));
        // The new buffer refers to the memory of samples and doesn't own it. The entry's shared
        // pointer does, so the two must be replaced together.
        entry.data = juce::AudioBuffer<float> (samples->getArrayOfWritePointers(), samples->getNumChannels(), samples->getNumSamples());
        entry.shared = std::move (samples);
    }
    else
    {
        entry.data = std::move (data);
    }

    return true;
}

// Decides who owns the new entry. An embedded one loaded as FreshDetached belongs to the caller
// alone. A sharing pool hands the rest to the shared map, except files loaded with ReuseKeep. What
// remains goes into the pool's own list as a weak pointer, and embedded entries and the keeping
// modes add a strong one: a file loaded with ReuseWeak goes with its last handle, one loaded with
// ReuseKeep stays until clearEntries.
template <typename Data>
auto SharedPoolBase<Data>::addEntry (std::shared_ptr<Entry> entry, PoolLoadMode mode, bool share) -> std::shared_ptr<Entry>
{
    const auto isEmbedded = entry->ref.isEmbedded();

    if (isEmbedded && mode == PoolLoadMode::FreshDetached)
        return entry;

    if (share && (isEmbedded || mode != PoolLoadMode::ReuseKeep))
        return sharedEntries->add (entry);

    loadedEntries.push_back ({ entry->ref.getHashCode(), entry });

    if (isEmbedded || keeps (mode))
        keptEntries.push_back (entry);

    return entry;
}

// Takes no lock itself, so the caller must hold the link's lock. Changed is sent if nothing has
// expired and a live entry remains for the reference.
template <typename Data>
void SharedPoolBase<Data>::releaseIfUnused (const Reference& reference)
{
    // Every element whose entry has gone, not only the first of this reference's hash: one left behind, as a fresh load
    // beside a live entry leaves, would stay in the pool for good.
    if (std::erase_if (loadedEntries, [] (const LoadedEntry& loaded) { return loaded.entry.expired(); }) > 0)
        notifyPoolChange (EventType::Removed, juce::sendNotificationAsync, reference);
    else if (indexOfReference (reference) >= 0)
        notifyPoolChange (EventType::Changed, juce::sendNotificationAsync, reference);
}

template <typename Data>
void SharedPoolBase<Data>::loadAllFilesFromFolder()
{
    const ScopedNotificationSuspender suspender (*this, EventType::Added);
    clearEntries();

    // The returned handles are dropped at once. ReuseKeep without sharing puts new entries into
    // keptEntries, which is what holds them.
    for (const auto& file : getFileHandler().getFilesOfSubDirectory (getKind()))
        load ({ getMainController(), file, getKind() }, PoolLoadMode::ReuseKeep, false);

    allFilesLoaded = true;
}

template <typename Data>
void SharedPoolBase<Data>::loadAllFromEmbeddedData()
{
    const ScopedNotificationSuspender suspender (*this, EventType::Added);
    allFilesLoaded = true;

    for (const auto& reference : getDataProvider().collectEmbeddedReferences())
        loadFromReference (reference, PoolLoadMode::ReuseKeep);
}

template <typename Data>
void SharedPoolBase<Data>::clearEntries()
{
    // Entries that a handle still holds live on, but the pool's own list no longer finds them. The
    // shared map isn't touched.
    const std::scoped_lock guard (link->lock);
    keptEntries.clear();
    loadedEntries.clear();
    allFilesLoaded = false;
    notifyPoolChange (EventType::Removed);
}

template <typename Data>
int SharedPoolBase<Data>::getNumLoadedEntries() const
{
    const std::scoped_lock guard (link->lock);
    return (int) loadedEntries.size();
}

// Gives the first live element with the reference's hash, or -1. The index can be relied on just
// while the link's lock is held, since a release may shift the elements.
template <typename Data>
int SharedPoolBase<Data>::indexOfReference (const Reference& reference) const
{
    const std::scoped_lock guard (link->lock);
    const auto found =
        std::find_if (loadedEntries.begin(), loadedEntries.end(),
                      [&] (const LoadedEntry& loaded) { return loaded.hashCode == reference.getHashCode() && ! loaded.entry.expired(); });

    return found != loadedEntries.end() ? (int) (found - loadedEntries.begin()) : -1;
}

template <typename Data>
auto SharedPoolBase<Data>::getWeakHandleAt (int index) const -> Handle
{
    const std::scoped_lock guard (link->lock);
    return juce::isPositiveAndBelow (index, loadedEntries.size()) ? Handle (loadedEntries[(size_t) index].entry) : Handle();
}

template <typename Data>
auto SharedPoolBase<Data>::getWeakHandle (const Reference& reference) const -> Handle
{
    const std::scoped_lock guard (link->lock);
    return getWeakHandleAt (indexOfReference (reference));
}

template <typename Data>
juce::StringArray SharedPoolBase<Data>::getLoadedReferenceStrings() const
{
    const std::scoped_lock guard (link->lock);
    juce::StringArray references;

    for (const auto& loaded : loadedEntries)
        references.add (Handle (loaded.entry).getRef().getReferenceString());

    return references;
}

template <typename Data>
juce::String SharedPoolBase<Data>::getSizeSummary() const
{
    const std::scoped_lock guard (link->lock);
    juce::int64 total = 0;

    for (const auto& loaded : loadedEntries)
        total += Handle (loaded.entry).getSizeFigure();

    // Two entries whose figures add up to 3145728 give "Size: 2 (3.00 MB)".
    return "Size: " + juce::String (loadedEntries.size()) + " (" + juce::String ((float) total / 1024.0f / 1024.0f, 2) + " MB)";
}

template <typename Data>
bool SharedPoolBase<Data>::writeEntryToStream (juce::OutputStream& output, const Reference& reference) const
{
    const auto entry = getWeakHandle (reference).weak.lock();

    if (entry == nullptr)
        return false;

    // The strong pointer keeps the entry alive, and its lock keeps a reload from exchanging the
    // data halfway through the write.
    const std::scoped_lock guard (entry->lock);
    return getDataProvider().getCompressor().write (output, entry->data, entry->ref.getFile());
}

// The template's members are defined here and not in the header, so a further type of data needs a
// line here to link.
template class SharedPoolBase<juce::AudioBuffer<float>>;
template class SharedPoolBase<juce::Image>;
template class SharedPoolBase<juce::ValueTree>;
template class SharedPoolBase<MidiFileReference>;
template class SharedPoolBase<TextFileReference>;
} // namespace vexa
