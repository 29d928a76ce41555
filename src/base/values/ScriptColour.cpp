#include "base/values/ScriptColour.h"

namespace vexa
{
juce::Colour colourFromVar (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return juce::Colour ((juce::uint32) (juce::int64) value);

    if (! value.isString())
        return {};

    const auto text = value.toString();

    if (! text.startsWith ("0x"))
        return juce::Colour ((juce::uint32) std::strtoll (text.toRawUTF8(), nullptr, 10));

    // A character that is no digit sets every bit. The "x" is one, which is what makes a six-digit colour opaque.
    juce::uint32 argb = 0;

    for (const auto character : text)
        argb = argb << 4 | (juce::uint32) juce::CharacterFunctions::getHexDigitValue (character);

    return juce::Colour (argb);
}
} // namespace vexa
