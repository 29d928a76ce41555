#pragma once

#include <juce_core/juce_core.h>

#include <compare>

namespace vexa
{
struct SemanticVersion
{
    SemanticVersion() = default;
    explicit SemanticVersion (const juce::String& text) { parse (text); }

    /** Reads a text like "v1.2.3". One that hasn't three parts leaves the numbers as they were, and makes this invalid. */
    void parse (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text.removeCharacters ("vV"), ".", "");
        valid = parts.size() == 3;

        if (valid)
            numbers = { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue() };
    }

    /** By the numbers alone. */
    std::strong_ordering operator<=> (const SemanticVersion& other) const noexcept { return numbers <=> other.numbers; }
    bool operator== (const SemanticVersion& other) const noexcept { return numbers == other.numbers; }

    std::array<int, 3> numbers {}; ///< Major, minor and patch.
    bool valid = false;
};
} // namespace vexa
