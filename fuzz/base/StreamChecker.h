#pragma once

#include "base/files/Decoding.h"

#include <span>

namespace vexa
{
/** Walks the stream form of a value tree without building anything, to see that JUCE's own reader can read it safely:
    what the reader of this project accepts must be exactly what passes here.
*/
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
} // namespace vexa
