#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace wavoc
{
/** The start of a file. For the raw layout of older monoliths that is a single byte. */
struct WavocHeader
{
    static constexpr std::array<int, 4> sampleRates { 44100, 48000, 88200, 96000 };
    static constexpr size_t maxNumBlocks = 1 << 20;

    /** Reads from the start of the stream. Nothing if the header is cut short or cannot be true. */
    static std::optional<WavocHeader> read (juce::InputStream&);
    bool write (juce::OutputStream&) const;

    juce::int64 getSize() const noexcept { return isRaw ? 1 : 11 + 4 * (juce::int64) blockOffsets.size(); }

    bool isRaw = false;
    bool hasShifts = true;
    int numChannels = 0;
    int sampleRate = sampleRates[0];

    /** What the source had. The stored values always have 16. */
    int bitsPerSample = 16;

    /** Counted from the end of the header. */
    std::vector<std::uint32_t> blockOffsets;
};
} // namespace wavoc
