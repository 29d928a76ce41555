#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string_view>

// Readers for data from outside. JUCE's own allocate whatever a count claims, and recurse as deep as the data says.
namespace vexa
{
constexpr size_t maxDecodedSize = 512 * 1024 * 1024;
constexpr int maxNestingDepth = 256;

/** Reads what MemoryBlock::toBase64Encoding() writes, which is not RFC 4648. Nothing if the text holds less than it claims. */
std::optional<juce::MemoryBlock> decodeBase64 (const juce::String&);

/** Whether the bytes are well-formed UTF-8. JUCE's own check passes over-long forms, which its strings then measure and
    write wrongly. Surrogates pass here, because its JSON parser makes them, and so they are found in stored state.
*/
bool isUtf8 (std::string_view) noexcept;

/** Nothing if the bytes are not UTF-8. The text ends at the first zero. */
std::optional<juce::String> decodeUtf8 (const void* data, size_t size);

/** Reads what ValueTree::writeToStream() writes, as a ValueTreeReader of its own does. Truncated or damaged data gives an
    invalid tree; trailing bytes are ignored. */
juce::ValueTree readValueTree (const void* data, size_t size);
juce::ValueTree readValueTree (const juce::MemoryBlock&);
juce::MemoryBlock writeValueTree (const juce::ValueTree&);

/** The same inside a zlib stream. */
juce::ValueTree inflateValueTree (const juce::MemoryBlock&);
juce::MemoryBlock deflateValueTree (const juce::ValueTree&);

/** The named property of the top tree of the bytes as a bool, as `(bool) readValueTree (data, size).getProperty (name)`
    gives it: false where the bytes give an invalid tree or the top tree lacks it. A number or a text is taken from the
    reader's scan, which builds nothing and asks JUCE's global pool for no name, whose search takes longer than a small
    tree's bytes once it has gone cold; a value of another kind from the tree read. */
bool readTopFlag (const void* data, size_t size, std::string_view name);
} // namespace vexa
