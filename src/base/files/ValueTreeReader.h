#pragma once

#include "base/files/Decoding.h"

#include <juce_data_structures/juce_data_structures.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vexa
{
/** Reads what ValueTree::writeToStream() writes, checking each item as it builds it, straight from the bytes, and builds
    the same tree as ValueTree::readFromData() where that reads the whole safely. Truncated or damaged data, a count that
    claims more than is left, a name or text that is not UTF-8, an unknown marker or nesting deeper than maxNestingDepth
    gives an invalid tree; trailing bytes are ignored.

    It keeps the identifiers of the names it has met, so that a state of a shape it has read before takes no name from
    JUCE's global pool, whose lock and search are most of what a small tree costs to read. One thread at a time.
*/
class ValueTreeReader
{
public:
    juce::ValueTree read (const void* data, size_t size);
    juce::ValueTree read (const juce::MemoryBlock&);

    /** A value as the scan meets it: a number (a bool is 0 or 1), a text, or neither (void, binary or an array). */
    struct Scanned
    {
        Scanned() = default;
        Scanned (double n) noexcept : number (n), isNumber (true) {}
        Scanned (int n) noexcept : Scanned ((double) n) {}
        Scanned (std::string_view t) noexcept : text (t), isText (true) {}

        double number = 0.0;
        std::string_view text;
        bool isNumber = false, isText = false;
    };

    /** What the scan meets, item by item, in the order of the bytes; a tree's properties come between its begin and end.
        A visitor derives from this and gives its own of those it wants: they are called as its own type's, so that the
        compiler can put them in the scan, which a host's restore call runs on cold caches. */
    struct Visitor
    {
        void beginTree (std::string_view, int) noexcept {}
        void property (std::string_view, const Scanned&) noexcept {}
        void endTree (std::string_view, int) noexcept {}
    };

    /** Whether read() would give a valid tree, found without building it: nothing is allocated, and the names go to no
        pool. Any thread, as it touches nothing of a reader's. */
    template <typename VisitorType>
    static bool scan (const void* data, size_t size, VisitorType& visitor)
    {
        if (data == nullptr || size > maxDecodedSize)
            return false;

        const auto* bytes = static_cast<const char*> (data);
        return Cursor (bytes, bytes + size).scanTree (0, visitor);
    }

    /** The names whose identifiers are kept. Past maxKnownNames, or for a name longer than maxKnownNameBytes, the global
        pool is asked each time, so that data from outside cannot make the table grow without end. */
    size_t getNumKnownNames() const noexcept { return knownNames.size(); }

    static constexpr size_t maxKnownNames = 512, maxKnownNameBytes = 128;

private:
    /** The bytes not yet read, and the rules of the stream form. Every item takes at least a byte, so a count larger than
        what is left is refused before anything is made for it. */
    class Cursor
    {
    public:
        Cursor (const char* begin, const char* end) noexcept : position (begin), end (end) {}

        juce::ValueTree readTree (ValueTreeReader&, int depth);

        /** Holds the bytes to the same rules as readTree(), building nothing, and tells the visitor what it meets. */
        template <typename VisitorType>
        bool scanTree (int depth, VisitorType& visitor)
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

        /** A value into a var, or into what the scan tells of it. A size that covers the marker and its payload; a size
            of 0 is a void value. The undefined marker reads as void too, as in JUCE's reader. An array's elements must
            fill its payload exactly. */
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
                    // The text ends at the first zero, or with the payload.
                    const auto text = readUtf8 (payload, payload + payloadSize);

                    if (! text)
                        return false;

                    if constexpr (builds)
                        value = juce::String::fromUTF8 (text->data(), (int) text->size());
                    else
                        value = *text;

                    return true;
                }

                case binary:
                    if constexpr (builds)
                        value = juce::MemoryBlock (payload, payloadSize);

                    return true;

                case array:
                {
                    Cursor elements (payload, payload + payloadSize);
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

        /** A byte that gives the number of bytes that follow, at most four (JUCE's negative counts set its top bit), and
            then the count, least significant byte first. */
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
            const auto name = readUtf8 (position, end);

            if (! name || name->empty() || name->size() == remaining())
                return {};

            position += name->size() + 1;
            return name;
        }

        /** The bytes before the first zero, or all of them, if they are UTF-8. Nearly all are ASCII, which is told in the
            same pass that finds the zero. */
        static std::optional<std::string_view> readUtf8 (const char* begin, const char* limit) noexcept
        {
            auto* character = begin;

            while (character != limit && (std::uint8_t) (*character - 1) < 0x7f)
                ++character;

            if (character != limit && *character != 0)
            {
                const auto* zero = static_cast<const char*> (std::memchr (character, 0, (size_t) (limit - character)));
                character = zero != nullptr ? zero : limit;

                if (! isUtf8 ({ begin, (size_t) (character - begin) }))
                    return {};
            }

            return std::string_view (begin, (size_t) (character - begin));
        }

        const char* position;
        const char* const end;
    };

    juce::Identifier getIdentifier (std::string_view name);

    struct NameHash
    {
        using is_transparent = void;
        size_t operator() (std::string_view name) const noexcept { return std::hash<std::string_view>() (name); }
    };

    std::unordered_map<std::string, juce::Identifier, NameHash, std::equal_to<>> knownNames;
};
} // namespace vexa
