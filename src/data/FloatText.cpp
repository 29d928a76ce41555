/*
 * Writes floats as base-64 text and reads them back, both through JUCE memory streams.
 */
#include "data/FloatText.h"

#include "base/files/Decoding.h"

namespace vexa
{
juce::String encodeFloats (std::span<const float> values)
{
    juce::MemoryOutputStream bytes (values.size_bytes());

    for (const auto value : values)
        bytes.writeFloat (value);

    return bytes.getMemoryBlock().toBase64Encoding();
}

std::optional<std::vector<float>> decodeFloats (const juce::String& text)
{
    const auto block = decodeBase64 (text);

    if (! block)
        return {};

    juce::MemoryInputStream bytes (*block, false);
    // The division drops a partial float at the end: 10 bytes give two values, and the last two
    // bytes stay unread.
    std::vector<float> values (block->getSize() / sizeof (float));

    for (auto& value : values)
        value = bytes.readFloat();

    return values;
}
} // namespace vexa
