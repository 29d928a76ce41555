#pragma once

#include "pools/PoolBase.h"

#include <span>

namespace vexa
{
/** Reads the entries of a pool file, whose layout is in docs/pools.md. Any thread. */
class PoolBase::DataProvider
{
public:
    /** See PoolCompressor.h. */
    class Compressor;

    /** Without a compressor it uses the plain one. */
    explicit DataProvider (Reference::Kind, std::shared_ptr<const Compressor> = {});
    virtual ~DataProvider();

    /** Reads the index. The entries are read in place later, so the bytes have to stay. A failure changes nothing. */
    juce::Result restorePool (std::span<const std::byte> bytes);

    /** The same for bytes that the provider keeps. */
    juce::Result restorePool (juce::MemoryBlock bytes);

    /** In the order of the file. */
    juce::Array<Reference> collectEmbeddedReferences() const;

    /** A project reference also finds the entry of that path under another wildcard, as it must in a full expansion. */
    bool contains (const Reference&) const;

    /** Null if there is no such entry, or its bytes are not what was written. */
    virtual std::unique_ptr<juce::InputStream> createEmbeddedStream (const Reference&) const;

    juce::NamedValueSet getEmbeddedMetadata (const Reference&) const;

    /** Tells entries of the same name in different pool files apart. 0 if there is no such entry. */
    virtual std::uint32_t getChecksum (const Reference&) const;

    const Compressor& getCompressor() const noexcept { return *compressor; }

private:
    struct Item;
    struct Contents;

    juce::Result restore (std::shared_ptr<Contents>, std::span<const std::byte>);
    std::shared_ptr<const Contents> getContents() const;

    /** The result keeps the contents alive. */
    std::shared_ptr<const Item> find (const Reference&) const;

    const Reference::Kind kind;
    const std::shared_ptr<const Compressor> compressor;

    mutable std::mutex lock;
    std::shared_ptr<const Contents> contents;
};

/** The keys of a pool file's index. */
namespace PoolIndex
{
constexpr auto root = "PoolData", item = "Item", id = "ID", offset = "Offset", size = "Size", checksum = "Checksum", metadata = "Metadata";

std::uint32_t computeChecksum (const void* data, size_t numBytes) noexcept;
} // namespace PoolIndex
} // namespace vexa
