/*
 * Rewrites a MIDI file in memory before JUCE parses it, so that the parser meets only chunks and
 * events that fit their data. The file is split into chunks, each track is read event by event and
 * written out again, and the result goes to JUCE. The helpers that take bytes cut them off the
 * front of a shared span, and give nothing if it is too short. A chunk that runs past the end
 * refuses the whole file, while a bad event only ends its own track.
 */
#include "base/files/MidiFileDecoding.h"

#include <optional>
#include <span>

namespace vexa
{
namespace
{
using Bytes = std::span<const std::uint8_t>;

constexpr size_t maxFileSize = 200 * 1024 * 1024;
// The largest number that four groups of seven bits can hold, and so the longest delay that can be
// written.
constexpr std::uint32_t maxDelay = 0x0fffffff;

// Gives a view into the same bytes, not a copy. On failure the rest stays as it was.
std::optional<Bytes> take (Bytes& rest, size_t numBytes)
{
    if (rest.size() < numBytes)
        return {};

    const auto front = rest.first (numBytes);
    rest = rest.subspan (numBytes);
    return front;
}

std::optional<std::uint32_t> takeBigEndian (Bytes& rest, size_t numBytes)
{
    const auto bytes = take (rest, numBytes);

    if (! bytes)
        return {};

    std::uint32_t value = 0;

    for (const auto byte : *bytes)
        value = (value << 8) | byte;

    return value;
}

/** JUCE reads at most four bytes. */
std::optional<std::uint32_t> takeVariableLength (Bytes& rest)
{
    std::uint32_t value = 0;

    // The high bit says that another byte follows: 0x81 0x48 gives 1 * 128 + 72 = 200. Four bytes
    // that all have it set give nothing.
    for (size_t i = 0; i < std::min<size_t> (rest.size(), 4); ++i)
    {
        value = (value << 7) | (rest[i] & 0x7fu);

        if ((rest[i] & 0x80) == 0)
        {
            rest = rest.subspan (i + 1);
            return value;
        }
    }

    return {};
}

void writeVariableLength (juce::OutputStream& out, std::uint32_t value)
{
    std::uint8_t groups[4];
    int numGroups = 0;

    // Collects the groups from the lowest up, and they are then written in reverse. Running at
    // least once makes 0 a single zero byte. Four groups suffice because the delay is capped at
    // maxDelay.
    do
    {
        groups[numGroups++] = value & 0x7f;
        value >>= 7;
    } while (value != 0 && numGroups < 4);

    while (--numGroups >= 0)
        out.writeByte ((char) (groups[numGroups] | (numGroups > 0 ? 0x80 : 0)));
}

juce::MemoryBlock cleanTrack (Bytes track)
{
    juce::MemoryOutputStream out;
    // Time since the last event written. It outlives events that are dropped, so a dropped one
    // after 10 ticks and the next after 5 more give that next one a delay of 15.
    std::uint32_t delay = 0;
    std::uint8_t runningStatus = 0;

    const auto beginEvent = [&] (std::uint8_t status)
    {
        writeVariableLength (out, std::exchange (delay, 0));
        out.writeByte ((char) status);
    };

    while (! track.empty())
    {
        const auto delta = takeVariableLength (track);

        if (! delta || track.empty())
            break;

        // Both terms are at most 28 bits long, so the sum cannot overflow before it is capped.
        delay = std::min (delay + *delta, maxDelay);
        auto status = track[0];

        // A data byte here means that the status is repeated from before. It stays in the track,
        // to be taken as the first data byte below.
        if (status < 0x80)
            status = runningStatus;
        else
            track = track.subspan (1);

        if (status == 0xf0 || status == 0xf7)
        {
            const auto length = takeVariableLength (track);
            const auto body = length ? take (track, *length) : std::nullopt;

            if (! body)
                break;

            // These packets are left out, but their delay is kept for the next event.
            if (status == 0xf7)
                continue;

            // JUCE skips the length and reads up to the closing byte, so the body may hold no other byte of 128 or more.
            beginEvent (status);
            out.writeByte (0);

            // This drops a closing 0xf7 in the body as well, so the one written afterwards is the
            // only one.
            for (const auto byte : *body)
                if (byte < 0x80)
                    out.writeByte ((char) byte);

            out.writeByte ((char) 0xf7);
        }
        else if (status == 0xff)
        {
            // Remembers the position before the type byte. The difference in size is then type,
            // length and body together, copied unchanged: a tempo event 51 03 07 A1 20 gives 5
            // bytes.
            const auto start = track;
            const auto type = take (track, 1);
            const auto length = type ? takeVariableLength (track) : std::nullopt;

            if (! length || ! take (track, *length))
                break;

            beginEvent (status);
            out.write (start.data(), start.size() - track.size());
        }
        else if (status >= 0x80 && status < 0xf0)
        {
            // Matches 0xc0 to 0xdf, program change and channel pressure, which have one data byte
            // where the other channel messages have two.
            const auto data = take (track, (status & 0xe0) == 0xc0 ? 1 : 2);

            if (! data)
                break;

            // Set by channel messages alone, so it lasts across a meta or system exclusive event.
            runningStatus = status;
            beginEvent (status);

            // Without the mask, a data byte of 128 or more would be read as the next status.
            for (const auto byte : *data)
                out.writeByte ((char) (byte & 0x7f));
        }
        else
        {
            // No running status yet, or a system message, which has no place in a file.
            break;
        }
    }

    // Events before the point where the loop stopped are kept.
    return out.getMemoryBlock();
}

/** The same file with each track cleaned, or nothing if JUCE would refuse it anyway. */
std::optional<juce::MemoryBlock> cleanFile (Bytes rest)
{
    // The chunk names RIFF, MThd and MTrk, as ASCII read in big-endian order.
    constexpr auto riff = 0x52494646u, header = 0x4d546864u, track = 0x4d54726bu;
    auto chunk = takeBigEndian (rest, 4);

    // JUCE finds the header within the first words of a RIFF file.
    if (chunk == riff)
        for (int i = 0; i < 8 && chunk != header; ++i)
            chunk = takeBigEndian (rest, 4);

    const auto headerSize = chunk == header ? takeBigEndian (rest, 4) : std::nullopt;
    // Format, number of tracks and time division, two bytes each, which is why the count below is
    // built from bytes 2 and 3.
    const auto fields = headerSize && *headerSize <= rest.size() ? take (rest, 6) : std::nullopt;

    if (! fields)
        return {};

    juce::MemoryOutputStream out;
    out.writeIntBigEndian ((int) header);
    out.writeIntBigEndian (6);
    out.write (fields->data(), fields->size());

    // JUCE takes as many chunks as the header counts, of any type, and refuses a file with more after them.
    for (auto numChunks = ((*fields)[2] << 8) | (*fields)[3]; numChunks > 0; --numChunks)
    {
        const auto type = takeBigEndian (rest, 4);
        const auto size = type ? takeBigEndian (rest, 4) : std::nullopt;
        const auto body = size ? take (rest, *size) : std::nullopt;

        if (! body)
            return {};

        const auto cleaned = *type == track ? cleanTrack (*body) : juce::MemoryBlock (body->data(), body->size());
        out.writeIntBigEndian ((int) *type);
        // The size is that of the cleaned data, since dropped events and written-out statuses
        // change the length.
        out.writeIntBigEndian ((int) cleaned.getSize());
        out << cleaned;
    }

    if (! rest.empty())
        return {};

    return out.getMemoryBlock();
}
} // namespace

bool readMidiFile (juce::InputStream& source, juce::MidiFile& file)
{
    // Done first, so that an early failure leaves no tracks from a previous read.
    file.clear();
    juce::MemoryBlock data;

    if (source.readIntoMemoryBlock (data, maxFileSize) == 0)
        return false;

    const auto cleaned = cleanFile ({ static_cast<const std::uint8_t*> (data.getData()), data.getSize() });

    if (! cleaned)
        return false;

    // Reads the block in place, so the block has to outlive the stream.
    juce::MemoryInputStream stream (*cleaned, false);
    return file.readFrom (stream);
}
} // namespace vexa
