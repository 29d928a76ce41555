#pragma once

#include <juce_core/juce_core.h>

// JSON for values from outside: JUCE's reader recurses as deep as the text says, and its writer asserts on foreign objects.
namespace vexa
{
/** The longest text toJson() writes. */
constexpr size_t maxJsonTextBytes = 1 << 26;

/** A native object that can write itself. */
class ObjectWithJSONConverter
{
public:
    virtual ~ObjectWithJSONConverter() = default;
    virtual void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) = 0;
};

/** JUCE's layout, for any value. A native object without a converter is null.
    Throws a String if the value contains itself, nests too deeply or grows past maxJsonTextBytes.
*/
juce::String toJson (const juce::var&, bool allOnOneLine = false, int maximumDecimalPlaces = 15);

/** As toJson() on one line, or "null" for a value that cannot be written: for a page or peer that must be answered. */
juce::String toJsonOrNull (const juce::var&);

/** Reads a text that need not be trusted. Void if it does not parse or nests too deeply. */
juce::var parseJson (const juce::String&);

/** As above, and says why a text did not parse. */
juce::Result parseJson (const juce::String&, juce::var& result);
} // namespace vexa
