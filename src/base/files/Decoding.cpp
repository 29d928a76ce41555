#include "base/files/Decoding.h"

#include <bit>
#include <charconv>
#include <span>

namespace vexa
{
namespace
{
/** Walks the stream form of a value tree without building anything, to see that JUCE can read it safely. */
class StreamChecker
{
public:
    explicit StreamChecker (std::span<const char> data) noexcept : rest (data) {}

    bool skipTree (int depth)
    {
        if (depth > maxNestingDepth || ! skipName())
            return false;

        return repeat ([&] { return skipName() && skipValue (depth); }) && repeat ([&] { return skipTree (depth + 1); });
    }

private:
    enum Marker
    {
        int32 = 1,
        boolTrue,
        boolFalse,
        float64,
        string,
        int64,
        array,
        binary,
        undefined
    };

    /** Every item takes at least a byte, so a count that is too large soon runs out of data. */
    template <typename SkipItem>
    bool repeat (SkipItem&& skipItem)
    {
        auto count = readCount();

        for (; count && *count > 0; --*count)
            if (! skipItem())
                return false;

        return count.has_value();
    }

    std::optional<size_t> readCount()
    {
        if (rest.empty() || (std::uint8_t) rest[0] > 4 || rest.size() <= (size_t) rest[0])
            return {};

        const auto numBytes = (size_t) take (1)[0];
        size_t count = 0, shift = 0;

        for (const auto byte : take (numBytes))
            count |= (size_t) (std::uint8_t) byte << std::exchange (shift, shift + 8);

        return count <= rest.size() ? std::optional (count) : std::nullopt;
    }

    bool skipName()
    {
        const auto length = (size_t) (std::find (rest.begin(), rest.end(), '\0') - rest.begin());
        return length > 0 && length < rest.size() && decodeUtf8 (take (length + 1).data(), length);
    }

    bool skipValue (int depth)
    {
        const auto size = readCount();

        if (! size || *size == 0)
            return size.has_value();

        const auto marker = take (1)[0];
        const auto payload = take (*size - 1);

        switch (marker)
        {
            case int32: return payload.size() == 4;
            case int64:
            case float64: return payload.size() == 8;
            case boolTrue:
            case boolFalse:
            case undefined: return payload.empty();
            case string: return decodeUtf8 (payload.data(), payload.size()).has_value();
            case binary: return true;
            case array:
            {
                StreamChecker elements (payload);
                return depth < maxNestingDepth && elements.repeat ([&] { return elements.skipValue (depth + 1); }) && elements.rest.empty();
            }
            default: return false;
        }
    }

    std::span<const char> take (size_t count) noexcept { return std::exchange (rest, rest.subspan (count)).first (count); }

    std::span<const char> rest;
};

/** JUCE's own check passes over-long forms, which its strings then measure and write wrongly. Surrogates pass here, because
    its JSON parser makes them, and so they are found in stored state.
*/
bool isUtf8 (std::string_view text) noexcept
{
    constexpr char32_t smallestOfLength[] { 0, 0, 0x80, 0x800, 0x10000 };

    for (size_t position = 0; position < text.size();)
    {
        const auto lead = (std::uint8_t) text[position++];
        const auto length = std::countl_one (lead);

        if (length == 0)
            continue;

        if (length == 1 || length > 4)
            return false;

        auto character = (char32_t) (lead & 0x7f >> length);

        for (int i = 1; i < length; ++i, ++position)
        {
            if (position == text.size() || (text[position] & 0xc0) != 0x80)
                return false;

            character = character << 6 | (char32_t) (text[position] & 0x3f);
        }

        if (character < smallestOfLength[length] || character > 0x10ffff)
            return false;
    }

    return true;
}

bool isBase64Digit (char c) noexcept
{
    return c == '.' || c == '+' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
} // namespace

std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text)
{
    const std::string_view characters (text.getCharPointer().findEndOfWhitespace().getAddress());
    const auto* end = characters.data() + characters.size();

    size_t claimedSize = 0;
    const auto [dot, error] = std::from_chars (characters.data(), end, claimedSize);

    if (error != std::errc() || dot == end || *dot != '.' || characters.size() > maxDecodedSize / 2)
        return {};

    if (claimedSize > (size_t) std::count_if (dot + 1, end, isBase64Digit) * 6 / 8)
        return {};

    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

std::optional<juce::String> decodeUtf8 (const void* data, size_t size)
{
    if (size == 0)
        return juce::String();

    const auto* bytes = static_cast<const char*> (data);
    const std::string_view text (bytes, std::find (bytes, bytes + size, '\0'));

    if (size > maxDecodedSize || ! isUtf8 (text))
        return {};

    return juce::String::fromUTF8 (bytes, (int) text.size());
}

juce::ValueTree readValueTree (const void* data, size_t size)
{
    if (size > maxDecodedSize || ! StreamChecker ({ static_cast<const char*> (data), size }).skipTree (0))
        return {};

    return juce::ValueTree::readFromData (data, size);
}

juce::ValueTree readValueTree (const juce::MemoryBlock& block) { return readValueTree (block.getData(), block.getSize()); }

juce::MemoryBlock writeValueTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::ValueTree inflateValueTree (const juce::MemoryBlock& block)
{
    juce::MemoryInputStream source (block, false);
    juce::GZIPDecompressorInputStream inflater (source);
    juce::MemoryOutputStream inflated;
    inflated.writeFromInputStream (inflater, (juce::int64) maxDecodedSize + 1);
    return readValueTree (inflated.getData(), inflated.getDataSize());
}

juce::MemoryBlock deflateValueTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    juce::GZIPCompressorOutputStream deflater (stream, 9);
    tree.writeToStream (deflater);
    deflater.flush();
    return stream.getMemoryBlock();
}
} // namespace vexa
