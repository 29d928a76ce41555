/*
 * Reads and writes the start of a file: one version byte for the raw layout, or 11 bytes and a
 * table of block offsets for the compressed one. What read returns has one or two channels and
 * offsets in ascending order.
 */
#include "compression/wavoc/WavocHeader.h"

#include "compression/wavoc/BlockFormat.h"

namespace wavoc
{
namespace
{
// The first byte of a file. read compares by order, so the raw versions must stay lowest and
// withShifts highest.
enum Version : std::uint8_t
{
    rawStereo = 0,
    rawMono = 1,
    withoutShifts = 2,
    withShifts = 3
};

constexpr int compressedFlag = 1, twentyFourBitFlag = 2;

/** A check word and one cycle header. */
constexpr juce::int64 smallestBlock = 7;
} // namespace

std::optional<WavocHeader> WavocHeader::read (juce::InputStream& input)
{
    WavocHeader header;
    std::uint8_t bytes[11];

    if (! input.setPosition (0) || input.read (bytes, 1) != 1 || bytes[0] > withShifts)
        return {};

    header.hasShifts = bytes[0] == withShifts;
    header.isRaw = bytes[0] <= rawMono;

    if (header.isRaw)
    {
        header.numChannels = bytes[0] == rawMono ? 1 : 2;
        return header;
    }

    if (input.read (bytes + 1, 10) != 10 || ! isValidCheckWord (juce::ByteOrder::littleEndianInt (bytes + 1)))
        return {};

    // The top two bits hold the rate code and the next four the channels: 48000 Hz in stereo at 24
    // bits is 64 + 8 + 2 + 1 = 75.
    header.sampleRate = sampleRates[bytes[6] >> 6];
    header.numChannels = (bytes[6] >> 2) & 0xf;
    header.bitsPerSample = (bytes[6] & twentyFourBitFlag) != 0 ? 24 : 16;

    const auto numBlocks = juce::ByteOrder::littleEndianInt (bytes + 7);

    // The count is held against the limit and the bytes that are left before it sizes the table,
    // so a damaged header cannot cause a huge allocation.
    if (header.numChannels < 1 || header.numChannels > 2 || numBlocks > maxNumBlocks || input.getNumBytesRemaining() < 4 * numBlocks)
        return {};

    auto& offsets = header.blockOffsets;
    offsets.resize (numBlocks);

    if (numBlocks > 0 && input.read (offsets.data(), 4 * (int) numBlocks) != 4 * (int) numBlocks)
        return {};

    // smallestBlock is 64 bits wide, so the sum cannot wrap near the top of the 32-bit range.
    if (std::adjacent_find (offsets.begin(), offsets.end(), [] (auto a, auto b) { return b < a + smallestBlock; }) != offsets.end())
        return {};

    return header;
}

bool WavocHeader::write (juce::OutputStream& output) const
{
    if (isRaw)
        return output.writeByte (numChannels == 2 ? rawStereo : rawMono);

    // A rate that has no code is stored as the first, 44100 Hz.
    const auto found = std::find (sampleRates.begin(), sampleRates.end(), sampleRate);
    const auto rateCode = found == sampleRates.end() ? 0 : found - sampleRates.begin();
    const auto flags = rateCode << 6 | numChannels << 2 | (bitsPerSample == 24 ? twentyFourBitFlag : 0) | compressedFlag;

    return output.writeByte (hasShifts ? withShifts : withoutShifts) && output.writeInt ((int) makeRandomCheckWord())
           && output.writeByte (0) && output.writeByte ((char) flags) && output.writeInt ((int) blockOffsets.size())
           && (blockOffsets.empty() || output.write (blockOffsets.data(), 4 * blockOffsets.size()));
}
} // namespace wavoc
