#pragma once

#include "compression/wavoc/BlockFormat.h"

#include <vector>

namespace wavoc
{
namespace BitCompressors
{
class Base;
}

struct CompressorOptions
{
    enum class Normalisation
    {
        none = 0,
        perChunk = 2 ///< Quiet chunks are scaled up first, and so keep up to 24 bits.
    };

    /** False writes the raw layout. */
    bool compress = true;

    /** If this is not positive, each cycle is cut to the period of the signal. */
    int fixedCycleLength = 1024;

    Normalisation normalisation = Normalisation::none;

    /** The smallest shift that is worth its bits. */
    int normalisationThreshold = 4;

    /** A block that needs no more bits than this is stored in template cycles. */
    int bitThreshold = 4;

    bool useDiff = true;
};

/** Quantises and encodes one channel of one block at a time. */
class WavocEncoder
{
public:
    /** Fewer samples than a block are padded with silence. The result is valid until the next call. */
    std::span<const std::uint8_t> encodePart (std::span<const float> samples);

    CompressorOptions options;

private:
    using Values = std::span<const std::int16_t>;

    void quantise (std::span<const float>);
    void writeBlock (Values);
    void writeTemplateCycles (Values);
    void writeTemplateCycle (Values);
    void writeDiffCycle (Values);
    void writeCycleHeader (int kindAndRate, size_t field);
    void writePayload (const BitCompressors::Base&, Values);

    size_t findCycleLength (Values);
    bool prefersDiffCycle (Values);

    ChannelPart part;
    std::array<std::int16_t, blockSize> scratch {}, lines {};
    std::vector<std::uint8_t> encoded;
};
} // namespace wavoc
