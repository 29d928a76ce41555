#pragma once

#include "pools/PoolDataTypes.h"
#include "pools/PoolReference.h"

namespace vexa
{
template <typename Data>
class SharedPoolBase;

/** One resource in memory. Reach it through a PoolEntryHandle. */
template <typename Data>
struct PoolEntry
{
    PoolEntry (PoolHelpers::Reference reference, juce::int64 source) : ref (std::move (reference)), sourceHash (source) {}

    const PoolHelpers::Reference ref;

    /** Stands for the file or the embedded bytes, as one reference can mean different things in different pools. */
    const juce::int64 sourceHash;

    /** Held while a reload replaces the three below. */
    mutable std::mutex lock;
    Data data;
    juce::NamedValueSet metadata;

    /** Decoded audio, whole, for those who share it rather than copy it: then `data` only refers to these samples, and
        so does a plain copy of it. Nothing writes them, and a reload puts new ones in their place, so that each holder
        keeps what it had. Null for other data.
    */
    std::shared_ptr<const Data> shared;
};

/** Points to an entry. A strong handle keeps it alive, and may outlive its pool; a weak one sees it while something else does.

    Handles can be copied and dropped on any thread but the audio thread.
*/
template <typename Data>
class PoolEntryHandle
{
public:
    using Entry = PoolEntry<Data>;

    PoolEntryHandle() = default;
    PoolEntryHandle (const PoolEntryHandle&) = default;
    PoolEntryHandle (PoolEntryHandle&&) noexcept = default;
    PoolEntryHandle& operator= (PoolEntryHandle) noexcept;
    ~PoolEntryHandle();

    explicit operator bool() const noexcept { return ! weak.expired(); }
    bool isStrong() const noexcept { return strong != nullptr; }

    /** Null if there is no entry. A reload replaces what this points to: a thread that could meet one takes a copy. */
    Data* getData() const noexcept;

    /** For audio, samples of its own. */
    Data copyData() const;

    /** The decoded audio itself, which stays as it is for whoever holds it; for other data, a copy. Null if there is no
        entry. */
    std::shared_ptr<const Data> shareData() const;

    // These are empty if there is no entry.
    PoolHelpers::Reference getRef() const;
    juce::var getMetadata() const;
    juce::int64 getSizeFigure() const;

    /** The reference, the size and the number of holders. */
    juce::StringArray getTextColumns() const;

    bool isSameEntry (const PoolEntryHandle& other) const { return getRef() == other.getRef(); }

private:
    friend class SharedPoolBase<Data>;

    /** The pool's lock, which outlives it, and the pool for as long as it is there. */
    struct PoolLink
    {
        std::recursive_mutex lock;
        SharedPoolBase<Data>* pool = nullptr;
    };

    explicit PoolEntryHandle (std::weak_ptr<Entry> entry) : weak (std::move (entry)) {}
    PoolEntryHandle (std::shared_ptr<Entry> entry, std::shared_ptr<PoolLink> pool)
        : weak (entry), strong (std::move (entry)), link (std::move (pool))
    {
    }

    std::weak_ptr<Entry> weak;
    std::shared_ptr<Entry> strong;
    std::shared_ptr<PoolLink> link;
};

using PooledAudioFile = PoolEntryHandle<juce::AudioBuffer<float>>;
using PooledImage = PoolEntryHandle<juce::Image>;
using PooledSampleMap = PoolEntryHandle<juce::ValueTree>;
using PooledMidiFile = PoolEntryHandle<MidiFileReference>;
using PooledTextFile = PoolEntryHandle<TextFileReference>;

/** "Reuse" and "Reload" look for a loaded entry first, "Fresh" does not. After "Keep" the pool holds on to a new entry from
    a file, which it always does with an embedded one.
*/
enum class PoolLoadMode
{
    ReuseWeak = 0,
    ReuseKeep = 1,
    ReloadWeak = 2,
    ReloadKeep = 3,
    FreshWeak = 4,
    FreshKeep = 5,
    ExistingOnly = 6,
    FreshDetached = 7, ///< An embedded entry belongs to the handle alone.
    ReuseWeak2 = 8,
    ReuseKeep2 = 9
};
} // namespace vexa
