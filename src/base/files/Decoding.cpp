/*
 * Decodes base64, UTF-8 text and stored value trees, checking sizes and form before JUCE allocates
 * or builds strings from them. Failure shows as an empty optional, an invalid tree or false. Tree
 * bytes go through ValueTreeReader, after inflation where they are compressed, and a single flag
 * can be had from its scan without building the tree.
 */
#include "base/files/Decoding.h"
#include "base/files/ValueTreeReader.h"

#include <bit>
#include <charconv>

namespace vexa
{
namespace
{
bool isBase64Digit (char c) noexcept
{
    return c == '.' || c == '+' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
} // namespace

bool isUtf8 (std::string_view text) noexcept
{
    // Indexed by the sequence length in bytes. A smaller character is an over-long form: 0xC0 0x80
    // decodes to 0, below the 0x80 that two bytes need.
    constexpr char32_t smallestOfLength[] { 0, 0, 0x80, 0x800, 0x10000 };

    for (size_t position = 0; position < text.size();)
    {
        const auto lead = (std::uint8_t) text[position++];
        // The leading ones give the length: 0 for ASCII, 3 for 0xE2. A continuation byte has
        // exactly one, so it cannot start a character.
        const auto length = std::countl_one (lead);

        if (length == 0)
            continue;

        if (length == 1 || length > 4)
            return false;

        // The shift binds before the mask. For 0xE2 0x82 0xAC the lead leaves 2, and the six bits
        // of each further byte make it 0x20AC.
        auto character = (char32_t) (lead & 0x7f >> length);

        for (int i = 1; i < length; ++i, ++position)
        {
            // The end is tested first, so a sequence cut off by the end of the text fails without
            // a read past it.
            if (position == text.size() || (text[position] & 0xc0) != 0x80)
                return false;

            character = character << 6 | (char32_t) (text[position] & 0x3f);
        }

        if (character < smallestOfLength[length] || character > 0x10ffff)
            return false;
    }

    return true;
}

std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text)
{
    const std::string_view characters (text.getCharPointer().findEndOfWhitespace().getAddress());
    const auto* end = characters.data() + characters.size();

    size_t claimedSize = 0;
    const auto [dot, error] = std::from_chars (characters.data(), end, claimedSize);

    // Parsing into an unsigned type refuses a minus sign, and a count too large for size_t is an
    // error too. The digits have to be followed directly by the dot.
    if (error != std::errc() || dot == end || *dot != '.' || characters.size() > maxDecodedSize / 2)
        return {};

    // Each digit carries six bits, so four digits back a claim of up to 3 bytes, and a claim of 4
    // is refused before anything is allocated.
    if (claimedSize > (size_t) std::count_if (dot + 1, end, isBase64Digit) * 6 / 8)
        return {};

    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

std::optional<juce::String> decodeUtf8 (const void* data, size_t size)
{
    // Comes before any use of the pointer, which may be null for an empty block. No bytes are a
    // valid empty text, not a failure.
    if (size == 0)
        return juce::String();

    const auto* bytes = static_cast<const char*> (data);
    const std::string_view text (bytes, std::find (bytes, bytes + size, '\0'));

    if (size > maxDecodedSize || ! isUtf8 (text))
        return {};

    return juce::String::fromUTF8 (bytes, (int) text.size());
}

juce::ValueTree readValueTree (const void* data, size_t size) { return ValueTreeReader().read (data, size); }

juce::ValueTree readValueTree (const juce::MemoryBlock& block) { return readValueTree (block.getData(), block.getSize()); }

bool readTopFlag (const void* data, size_t size, std::string_view name)
{
    struct Flag final : ValueTreeReader::Visitor
    {
        explicit Flag (std::string_view n) : wanted (n) {}

        // In the stream a tree's properties come before its children, so once the first child has
        // cleared this, it need not be set again.
        void beginTree (std::string_view, int depth) noexcept { isTop = depth == 0; }
        void endTree (std::string_view, int) noexcept { isTop = false; }

        void property (std::string_view property, const ValueTreeReader::Scanned& scanned) noexcept
        {
            // A name given twice takes the later value, as in the tree.
            if (isTop && property == wanted)
            {
                value = scanned;
                isFound = true;
            }
        }

        const std::string_view wanted;
        ValueTreeReader::Scanned value;
        bool isFound = false, isTop = false;
    } flag (name);

    // A failed scan outweighs a flag that was found before the damage.
    if (! ValueTreeReader::scan (data, size, flag) || ! flag.isFound)
        return false;

    if (flag.value.isNumber)
        return flag.value.number != 0.0;

    if (flag.value.isText)
        return (bool) juce::var (juce::String::fromUTF8 (flag.value.text.data(), (int) flag.value.text.size()));

    return (bool) readValueTree (data, size).getProperty (juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size())));
}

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
    // Bounds the memory that a small block can inflate to. The extra byte leaves an oversized
    // result larger than the limit instead of cut to exactly fit it.
    inflated.writeFromInputStream (inflater, (juce::int64) maxDecodedSize + 1);
    return readValueTree (inflated.getData(), inflated.getDataSize());
}

juce::MemoryBlock deflateValueTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    juce::GZIPCompressorOutputStream deflater (stream, 9);
    tree.writeToStream (deflater);
    // The deflater still exists when the bytes are taken, so without this the end of the
    // compressed data would be missing.
    deflater.flush();
    return stream.getMemoryBlock();
}
} // namespace vexa
