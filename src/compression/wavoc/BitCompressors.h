#pragma once

#include <cstdint>
#include <span>

/** Packs runs of 16-bit values that fit a smaller width. docs/wavoc.md has the layouts. */
namespace wavoc::BitCompressors
{
constexpr int maxBitRate = 16;

class Base
{
public:
    virtual ~Base() = default;

    virtual int getBitRate() const noexcept = 0;

    /** For some widths this is more than the data takes. The surplus is part of the file format. */
    virtual size_t getByteAmount (size_t count) const noexcept = 0;

    /** The destination is getByteAmount() bytes of zeros. */
    virtual void compress (std::uint8_t* destination, std::span<const std::int16_t> values) const noexcept = 0;

    virtual void decompress (std::span<std::int16_t> values, const std::uint8_t* source) const noexcept = 0;
};

/** 0 for silence, 1 for zeros and ones, else the width whose symmetric range holds every value, or 16. */
int getBitsNeeded (std::span<const std::int16_t>) noexcept;

/** The narrowest compressor with at least so many bits; null outside 0 to maxBitRate. */
const Base* getCompressor (int bitsNeeded) noexcept;

inline const Base& getCompressorFor (std::span<const std::int16_t> values) noexcept { return *getCompressor (getBitsNeeded (values)); }
} // namespace wavoc::BitCompressors
