/*
 * Decodes each added file, compresses it into a chunk in memory and notes where the chunk lies.
 * addFile picks the type of data from the kind of folder, and add does the work: it appends an
 * item to the index and the chunk's bytes to the entries. Both grow together until writeTo puts
 * out the size of the compressed index, the index itself and then the entries. A file that fails
 * leaves both as they were.
 */
#include "pools/PoolWriter.h"

#include "compression/zstd/ZCompressor.h"
#include "pools/PoolCompressor.h"

namespace vexa
{
using Compressor = PoolBase::DataProvider::Compressor;

PoolWriter::PoolWriter (std::shared_ptr<const Compressor> compressorToUse)
    : compressor (compressorToUse != nullptr ? std::move (compressorToUse) : std::make_shared<Compressor>())
{
}

template <typename Data>
bool PoolWriter::add (const juce::String& reference, const juce::File& file)
{
    Data data;
    juce::NamedValueSet metadata;
    juce::MemoryOutputStream chunk;
    auto input = file.existsAsFile() ? file.createInputStream() : nullptr;

    if (input == nullptr || ! PoolHelpers::loadData (std::move (input), data, metadata) || ! compressor->write (chunk, data, file))
        return false;

    juce::ValueTree description (PoolIndex::metadata);

    for (const auto& property : metadata)
        description.setProperty (property.name, property.value, nullptr);

    // The offset counts from the start of the entries, not of the pool file, and has to be taken
    // before the chunk is appended. After a first chunk of 100 bytes the second gets offset 100.
    index.appendChild ({ PoolIndex::item,
                         { { PoolIndex::id, reference },
                           { PoolIndex::offset, entries.getPosition() },
                           { PoolIndex::size, chunk.getPosition() },
                           { PoolIndex::checksum, (juce::int64) PoolIndex::computeChecksum (chunk.getData(), chunk.getDataSize()) } },
                         { description } },
                       nullptr);

    entries << chunk;
    return true;
}

juce::Result PoolWriter::addFile (FileHandlerBase::SubDirectories kind, const juce::String& reference, const juce::File& file)
{
    const auto isAdded = [&]
    {
        switch (kind)
        {
            case FileHandlerBase::AudioFiles: return add<juce::AudioBuffer<float>> (reference, file);
            case FileHandlerBase::Images: return add<juce::Image> (reference, file);
            case FileHandlerBase::SampleMaps: return add<juce::ValueTree> (reference, file);
            case FileHandlerBase::MidiFiles: return add<MidiFileReference> (reference, file);
            case FileHandlerBase::AdditionalSourceCode: return add<TextFileReference> (reference, file);
            default: return false;
        }
    }();

    return isAdded ? juce::Result::ok() : juce::Result::fail (file.getFullPathName() + " can't be added to the pool");
}

bool PoolWriter::writeTo (juce::OutputStream& output) const
{
    juce::MemoryBlock header;

    // The size comes first, so that a reader knows where the index ends and offset 0 begins. A
    // failed step ends the chain and gives false, by when part may have been written.
    return zstd::ZCompressor<>().compressValueTreeToMemoryBlock (index, header).wasOk()
           && output.writeInt64 ((juce::int64) header.getSize()) && output.write (header.getData(), header.getSize())
           && (entries.getDataSize() == 0 || output.write (entries.getData(), entries.getDataSize()));
}
} // namespace vexa
