#include "pools/PoolCompressor.h"

namespace
{
using Provider = vexa::PoolBase::DataProvider;

template <typename... Data>
void readAsEach (const void* chunk, size_t size)
{
    const auto read = [&] (auto data)
    { Provider::Compressor().read (std::make_unique<juce::MemoryInputStream> (chunk, size, false), data); };
    (read (Data()), ...);
}

void readChunk (const void* chunk, size_t size)
{
    readAsEach<juce::AudioBuffer<float>, juce::ValueTree, vexa::MidiFileReference, vexa::TextFileReference> (chunk, size);
}
} // namespace

// The input is tried as a pool file and as a single entry, because a mutated entry never gets past its checksum.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    Provider provider (vexa::FileHandlerBase::AudioFiles);

    if (provider.restorePool (std::as_bytes (std::span (data, size))).failed())
        readChunk (data, size);

    for (const auto& reference : provider.collectEmbeddedReferences())
    {
        juce::MemoryBlock chunk;

        if (const auto stream = provider.createEmbeddedStream (reference))
            stream->readIntoMemoryBlock (chunk);

        readChunk (chunk.getData(), chunk.getSize());
    }

    return 0;
}
