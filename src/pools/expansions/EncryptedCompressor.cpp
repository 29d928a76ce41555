/*
 * Makes a Blowfish cipher from a key string, and decrypts chunks that were encrypted with it.
 */
#include "pools/expansions/EncryptedCompressor.h"

namespace vexa
{
std::shared_ptr<EncryptedCompressor> EncryptedCompressor::create (const juce::String& key)
{
    if (key.isEmpty())
        return nullptr;

    return std::make_shared<EncryptedCompressor> (
        std::make_unique<juce::BlowFish> (key.toRawUTF8(), (int) std::min<size_t> (72, key.getNumBytesAsUTF8())));
}

std::unique_ptr<juce::InputStream> EncryptedCompressor::unwrap (std::unique_ptr<juce::InputStream> chunk) const
{
    juce::MemoryBlock bytes;
    chunk->readIntoMemoryBlock (bytes);

    // The cipher works in blocks of 8 bytes, so an empty chunk or one of 13 bytes is turned down
    // before decrypting. -1 stands for that as well as for a failed decryption.
    const auto size = ! bytes.isEmpty() && bytes.getSize() % 8 == 0 ? cipher->decrypt (bytes.getData(), bytes.getSize()) : -1;

    if (size < 0)
        return nullptr;

    bytes.setSize ((size_t) size);
    return std::make_unique<juce::MemoryInputStream> (std::move (bytes));
}
} // namespace vexa
