#pragma once

#include "pools/PoolCompressor.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa
{
/** Enciphers each chunk of a pool file. */
class EncryptedCompressor final : public PoolBase::DataProvider::Compressor
{
public:
    explicit EncryptedCompressor (std::unique_ptr<juce::BlowFish> cipherToUse) : cipher (std::move (cipherToUse)) {}

    /** Null for an empty key. The cipher takes no more than its first 72 bytes. */
    static std::shared_ptr<EncryptedCompressor> create (const juce::String& key);

protected:
    void wrap (juce::MemoryBlock& chunk) const override { cipher->encrypt (chunk); }
    std::unique_ptr<juce::InputStream> unwrap (std::unique_ptr<juce::InputStream>) const override;

private:
    const std::unique_ptr<juce::BlowFish> cipher;
};
} // namespace vexa
