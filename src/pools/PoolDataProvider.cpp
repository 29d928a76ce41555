/*
 * Parses the bytes of a pool file into a list of items and answers lookups and stream requests
 * from it. A restore fills a fresh Contents on the side and swaps it in under the lock once each
 * entry has passed its range check. Readers take a shared pointer to the current contents and go
 * on without the lock, so a restore in the middle of a read leaves them the old items. Items only
 * view their bytes, and a checksum is compared when a stream is opened, not during the restore.
 */
#include "pools/PoolDataProvider.h"

#include "compression/zstd/ZCompressor.h"
#include "pools/PoolCompressor.h"

#include <zlib.h>

namespace vexa
{
std::uint32_t PoolIndex::computeChecksum (const void* data, size_t numBytes) noexcept
{
    return (std::uint32_t) crc32_z (0, static_cast<const Bytef*> (data), numBytes);
}

struct PoolBase::DataProvider::Item
{
    Reference reference;
    std::span<const std::byte> bytes;
    std::uint32_t checksum;
    juce::NamedValueSet metadata;
};

// Readers share this as const once it is published, so nothing may change it after restore() has
// swapped it in. The block stays empty if the caller keeps the bytes.
struct PoolBase::DataProvider::Contents
{
    juce::MemoryBlock ownedBytes;
    std::vector<Item> items;
};

// The empty Contents means that getContents() has something to return before the first restore:
// lookups then simply find nothing.
PoolBase::DataProvider::DataProvider (Reference::Kind kindOfData, std::shared_ptr<const Compressor> compressorToUse)
    : kind (kindOfData),
      compressor (compressorToUse != nullptr ? std::move (compressorToUse) : std::make_shared<Compressor>()),
      contents (std::make_shared<Contents>())
{
}

PoolBase::DataProvider::~DataProvider() = default;

juce::Result PoolBase::DataProvider::restorePool (std::span<const std::byte> bytes)
{
    return restore (std::make_shared<Contents>(), bytes);
}

juce::Result PoolBase::DataProvider::restorePool (juce::MemoryBlock bytes)
{
    const auto fresh = std::make_shared<Contents>();
    // The block moves to its final place before the span is taken, as the items will point into it
    // for as long as these contents live.
    fresh->ownedBytes = std::move (bytes);
    return restore (fresh, std::as_bytes (std::span (fresh->ownedBytes.begin(), fresh->ownedBytes.getSize())));
}

// Expects eight bytes with the index size, the compressed index, then the entries. With 1000 bytes
// and an index size of 200, the index takes bytes 8 to 207 and the entries are the 792 bytes from
// 208 on.
juce::Result PoolBase::DataProvider::restore (std::shared_ptr<Contents> fresh, std::span<const std::byte> bytes)
{
    const auto fail = [] (const juce::String& reason) { return juce::Result::fail ("The pool data is damaged: " + reason); };
    std::uint64_t indexSize = 0;

    // The first test has to come first: it makes reading eight bytes legal and keeps the
    // subtraction in the second from wrapping. Adding to indexSize instead could overflow with a
    // huge value.
    if (bytes.size() < sizeof (indexSize)
        || (indexSize = juce::ByteOrder::littleEndianInt64 (bytes.data())) > bytes.size() - sizeof (indexSize))
        return fail ("the index is cut short");

    const auto entries = bytes.subspan (sizeof (indexSize) + indexSize);
    juce::ValueTree index;

    if (const auto result = zstd::ZCompressor<>().expandToValueTree ({ bytes.data() + sizeof (indexSize), indexSize }, index);
        result.failed())
        return fail (result.getErrorMessage());

    if (! index.hasType (PoolIndex::root))
        return fail ("it has no index");

    for (const auto& item : index)
    {
        const auto id = item[PoolIndex::id].toString();
        const auto offset = (std::uint64_t) (juce::int64) item[PoolIndex::offset],
                   size = (std::uint64_t) (juce::int64) item[PoolIndex::size];

        // Offsets count from the start of the entries. With 792 bytes of them, offset 700 and size
        // 100 fail, as only 92 are left. A negative number in the index has become a huge unsigned
        // one and fails too.
        if (offset > entries.size() || size > entries.size() - offset)
            return fail (id + " is cut short");

        const auto metadata = item.getChildWithName (PoolIndex::metadata);
        fresh->items.push_back ({ Reference::createEmbedded (id, kind),
                                  entries.subspan (offset, size),
                                  (std::uint32_t) (juce::int64) item[PoolIndex::checksum],
                                  {} });

        for (int i = 0; i < metadata.getNumProperties(); ++i)
            fresh->items.back().metadata.set (metadata.getPropertyName (i), metadata[metadata.getPropertyName (i)]);
    }

    // Each failure has returned before this point, so the earlier contents survive it. The lock
    // covers just the swap, not the parsing.
    const std::scoped_lock guard (lock);
    contents = std::move (fresh);
    return juce::Result::ok();
}

auto PoolBase::DataProvider::getContents() const -> std::shared_ptr<const Contents>
{
    const std::scoped_lock guard (lock);
    return contents;
}

// The returned pointer shares ownership of the whole Contents while pointing to one item, so the
// item stays valid after a later restore.
auto PoolBase::DataProvider::find (const Reference& reference) const -> std::shared_ptr<const Item>
{
    const auto current = getContents();

    for (const auto& item : current->items)
        if (item.reference == reference)
            return { current, &item };

    // This runs only after no exact match was found, so an exact one wins. "{PROJECT_FOLDER}a.wav"
    // can then find "{EXP::Name}a.wav", but not the other way round, as an expansion reference
    // means that expansion alone. If several entries have the path, the first is taken.
    if (reference.isEmbedded() && ! reference.getReferenceString().startsWith (Reference::expansionWildcardStart))
        for (const auto path = reference.getRelativePath(); const auto& item : current->items)
            if (item.reference.getRelativePath() == path)
                return { current, &item };

    return nullptr;
}

juce::Array<PoolBase::Reference> PoolBase::DataProvider::collectEmbeddedReferences() const
{
    const auto current = getContents();
    juce::Array<Reference> references;

    for (const auto& item : current->items)
        references.add (item.reference);

    return references;
}

bool PoolBase::DataProvider::contains (const Reference& reference) const { return find (reference) != nullptr; }

std::unique_ptr<juce::InputStream> PoolBase::DataProvider::createEmbeddedStream (const Reference& reference) const
{
    struct ItemStream final : juce::MemoryInputStream
    {
        // The base class is told not to copy the bytes, and it is built before the item is moved
        // from source. Holding the item keeps bytes owned by the contents alive while the stream
        // is read.
        explicit ItemStream (std::shared_ptr<const Item> source)
            : MemoryInputStream (source->bytes.data(), source->bytes.size(), false), item (std::move (source))
        {
        }

        const std::shared_ptr<const Item> item;
    };

    const auto item = find (reference);

    // This goes through all bytes of the entry each time a stream is opened, so the cost grows
    // with its size.
    if (item == nullptr || PoolIndex::computeChecksum (item->bytes.data(), item->bytes.size()) != item->checksum)
        return nullptr;

    return std::make_unique<ItemStream> (item);
}

juce::NamedValueSet PoolBase::DataProvider::getEmbeddedMetadata (const Reference& reference) const
{
    const auto item = find (reference);
    return item != nullptr ? item->metadata : juce::NamedValueSet();
}

std::uint32_t PoolBase::DataProvider::getChecksum (const Reference& reference) const
{
    const auto item = find (reference);
    return item != nullptr ? item->checksum : 0;
}
} // namespace vexa
