#include "base/files/ValueTreeReader.h"

#include "base/files/Decoding.h"

#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>

namespace vexa
{
/** The bytes not yet read, and the rules of the stream form. Every item takes at least a byte, so a count larger than
    what is left is refused before anything is made for it.
*/
class ValueTreeReader::Cursor
{
public:
    Cursor (ValueTreeReader& owner, const char* begin, const char* end) noexcept : reader (owner), position (begin), end (end) {}

    juce::ValueTree readTree (int depth)
    {
        const auto type = depth <= maxNestingDepth ? readName() : std::nullopt;
        auto numProperties = type ? readCount() : std::nullopt;

        if (! numProperties)
            return {};

        // Built apart and then added, as JUCE's reader does, so that no property set here is told to the parents.
        juce::ValueTree tree (reader.getIdentifier (*type));

        for (; *numProperties > 0; --*numProperties)
        {
            const auto name = readName();
            juce::var value;

            if (! name || ! readValue (depth, value))
                return {};

            // A name given twice keeps its first place and takes the later value, as the tree's own set does.
            tree.setProperty (reader.getIdentifier (*name), value, nullptr);
        }

        auto numChildren = readCount();

        if (! numChildren)
            return {};

        for (; *numChildren > 0; --*numChildren)
        {
            auto child = readTree (depth + 1);

            if (! child.isValid())
                return {};

            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    /** Holds the bytes to the same rules as readTree(), building nothing, and tells the visitor what it meets. */
    bool scanTree (int depth, Visitor& visitor)
    {
        const auto type = depth <= maxNestingDepth ? readName() : std::nullopt;
        auto numProperties = type ? readCount() : std::nullopt;

        if (! numProperties)
            return false;

        visitor.beginTree (*type, depth);

        for (; *numProperties > 0; --*numProperties)
        {
            const auto name = readName();
            Scanned value;

            if (! name || ! readValue (depth, value))
                return false;

            visitor.property (*name, value);
        }

        auto numChildren = readCount();

        if (! numChildren)
            return false;

        for (; *numChildren > 0; --*numChildren)
            if (! scanTree (depth + 1, visitor))
                return false;

        visitor.endTree (*type, depth);
        return true;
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

    size_t remaining() const noexcept { return (size_t) (end - position); }

    /** A byte that gives the number of bytes that follow, at most four (JUCE's negative counts set its top bit), and then
        the count, least significant byte first. */
    std::optional<size_t> readCount() noexcept
    {
        if (position == end)
            return {};

        const auto numBytes = (size_t) (std::uint8_t) *position;

        if (numBytes > 4 || remaining() <= numBytes)
            return {};

        ++position;
        size_t count = 0;

        for (size_t i = 0; i < numBytes; ++i)
            count |= (size_t) (std::uint8_t) *position++ << (8 * i);

        return count <= remaining() ? std::optional (count) : std::nullopt;
    }

    /** A type or property name: UTF-8, not empty, ended by a zero. */
    std::optional<std::string_view> readName() noexcept
    {
        if (position == end)
            return {};

        const auto* zero = static_cast<const char*> (std::memchr (position, 0, remaining()));

        if (zero == nullptr || zero == position)
            return {};

        const std::string_view name (position, (size_t) (zero - position));

        if (! isUtf8 (name))
            return {};

        position = zero + 1;
        return name;
    }

    /** A size that covers the marker and its payload; a size of 0 is a void value. The undefined marker reads as void too,
        as in JUCE's reader. An array's elements must fill its payload exactly. */
    template <typename Value>
    bool readValue (int depth, Value& value)
    {
        constexpr auto builds = std::is_same_v<Value, juce::var>;

        const auto size = readCount();

        if (! size)
            return false;

        if (*size == 0)
            return true;

        const auto marker = *position;
        const auto* payload = position + 1;
        const auto payloadSize = *size - 1;
        position += *size;

        switch (marker)
        {
            case int32:
                if (payloadSize != 4)
                    return false;

                value = (int) juce::ByteOrder::littleEndianInt (payload);
                return true;

            case int64:
            case float64:
            {
                if (payloadSize != 8)
                    return false;

                const auto bits = (juce::int64) juce::ByteOrder::littleEndianInt64 (payload);

                if constexpr (builds)
                    value = marker == int64 ? juce::var (bits) : juce::var (std::bit_cast<double> (bits));
                else
                    value = marker == int64 ? (double) bits : std::bit_cast<double> (bits);

                return true;
            }

            case boolTrue:
            case boolFalse:
                if constexpr (builds)
                    value = marker == boolTrue;
                else
                    value = marker == boolTrue ? 1 : 0;

                return payloadSize == 0;

            case undefined: return payloadSize == 0;

            case string:
            {
                const std::string_view text (payload, (size_t) (std::find (payload, payload + payloadSize, '\0') - payload));

                if (! isUtf8 (text))
                    return false;

                if constexpr (builds)
                    value = juce::String::fromUTF8 (text.data(), (int) text.size());
                else
                    value = text;

                return true;
            }

            case binary:
                if constexpr (builds)
                    value = juce::MemoryBlock (payload, payloadSize);

                return true;

            case array:
            {
                Cursor elements (reader, payload, payload + payloadSize);
                auto count = depth < maxNestingDepth ? elements.readCount() : std::nullopt;

                if (! count)
                    return false;

                juce::Array<juce::var> items;

                for (; *count > 0; --*count)
                {
                    Value item;

                    if (! elements.readValue (depth + 1, item))
                        return false;

                    if constexpr (builds)
                        items.add (std::move (item));
                }

                if constexpr (builds)
                    value = std::move (items);

                return elements.position == elements.end;
            }

            default: return false;
        }
    }

    ValueTreeReader& reader;
    const char* position;
    const char* const end;
};

juce::ValueTree ValueTreeReader::read (const void* data, size_t size)
{
    if (data == nullptr || size > maxDecodedSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    return Cursor (*this, bytes, bytes + size).readTree (0);
}

juce::ValueTree ValueTreeReader::read (const juce::MemoryBlock& block) { return read (block.getData(), block.getSize()); }

bool ValueTreeReader::scan (const void* data, size_t size, Visitor& visitor)
{
    if (data == nullptr || size > maxDecodedSize)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    return Cursor (*this, bytes, bytes + size).scanTree (0, visitor);
}

juce::Identifier ValueTreeReader::getIdentifier (std::string_view name)
{
    if (const auto known = knownNames.find (name); known != knownNames.end())
        return known->second;

    const juce::Identifier identifier (juce::String::CharPointerType (name.data()),
                                       juce::String::CharPointerType (name.data() + name.size()));

    if (knownNames.size() < maxKnownNames && name.size() <= maxKnownNameBytes)
        knownNames.emplace (name, identifier);

    return identifier;
}
} // namespace vexa
