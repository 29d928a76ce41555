/*
 * Reads the number that ends a text, held within an int's range.
 */
#include "base/text/TrailingInteger.h"

namespace vexa
{
int getTrailingInteger (const juce::String& text) noexcept
{
    const std::string_view bytes (text.toRawUTF8());
    // In a text of digits alone, npos + 1 wraps to 0.
    const auto firstDigit = bytes.find_last_not_of ("0123456789") + 1;
    juce::int64 magnitude = 0;

    // Capping at 2^31 stops overflow, yet leaves room for -2147483648.
    for (const auto digit : bytes.substr (firstDigit))
        magnitude = std::min (magnitude * 10 + (digit - '0'), (juce::int64) 1 << 31);

    const auto value = firstDigit > 0 && bytes[firstDigit - 1] == '-' ? -magnitude : magnitude;
    return (int) std::clamp<juce::int64> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
} // namespace vexa
