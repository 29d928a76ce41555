#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** A native object that can write itself. */
class ObjectWithJSONConverter
{
public:
    virtual ~ObjectWithJSONConverter() = default;
    virtual void writeAsJSON (juce::OutputStream&, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) = 0;
};

/** JUCE's layout, for any script value. A native object without a converter is null. Throws a String if the value contains itself. */
juce::String toJson (const juce::var&, bool allOnOneLine = false);

/** Reads an object or an array from a text that need not be trusted. Void if it does not parse. */
juce::var parseJson (const juce::String&);
} // namespace vexa
