/*
 * Writes and reads JSON with a limit on nesting in both directions. For writing, a JsonWriter
 * walks the value, calls write() again for each element or property one level deeper, and gathers
 * the text in one stream; it throws a String at a limit. For reading, the text is scanned once
 * without recursion, and JUCE's parser gets only what passed.
 */
#include "base/values/Json.h"

#include "base/files/Decoding.h"

#include <cmath>

namespace vexa
{
namespace
{
class JsonWriter
{
public:
    JsonWriter (bool allOnOneLine, int maximumDecimalPlaces) : oneLine (allOnOneLine), decimalPlaces (maximumDecimalPlaces) {}

    void write (const juce::var& value, int depth)
    {
        // A value that contains itself has no innermost level, so this is what ends the recursion.
        if (depth > maxNestingDepth)
            throw juce::String ("The value is nested too deeply");

        // Depth alone does not bound the text: if each array holds the same child array twice, the
        // output doubles per level, and 30 levels give about a billion leaves.
        if (out.getDataSize() > maxJsonTextBytes)
            throw juce::String ("The text is too long");

        // The order matters: an object can be a DynamicObject and have a converter too, and then
        // the converter decides. Objects that match neither end up as null.
        if (const auto* elements = value.getArray())
            writeArray (*elements, depth);
        else if (auto* converter = dynamic_cast<ObjectWithJSONConverter*> (value.getObject()))
            converter->writeAsJSON (out, depth * indentSize, oneLine, decimalPlaces);
        else if (auto* object = value.getDynamicObject())
            writeObject (object->getProperties(), depth);
        else if (value.isObject() || value.isMethod())
            out << "null";
        else if (value.isDouble())
            writeDouble (value);
        else
            juce::JSON::writeToStream (out, value.isBinaryData() ? juce::var (value.toString()) : value, true, decimalPlaces);
    }

    juce::String getText() const { return out.toUTF8(); }

private:
    static constexpr int indentSize = 2;

    /** JUCE's writer gives every digit that a double needs to read back, whatever the limit says. */
    void writeDouble (double number)
    {
        auto text = juce::JSON::toString (number);
        const auto point = text.indexOfChar ('.');

        if (std::isfinite (number) && point >= 0 && ! text.containsAnyOf ("eE") && text.length() - point - 1 > decimalPlaces)
        {
            // With a limit of 3, 2.0004 becomes "2.000", is trimmed to "2." and gets one zero
            // back, so it still reads as a double. Text with an exponent never gets here.
            text = juce::String (number, decimalPlaces).trimCharactersAtEnd ("0");
            text << (text.endsWithChar ('.') ? "0" : "");
        }

        out << text;
    }

    void startLine (int depth)
    {
        if (oneLine)
            return;

        out << juce::newLine;
        out.writeRepeatedByte (' ', (size_t) (depth * indentSize));
    }

    void startItem (int index, int depth)
    {
        if (index > 0)
            out << (oneLine ? ", " : ",");

        startLine (depth);
    }

    void writeArray (const juce::Array<juce::var>& elements, int depth)
    {
        out << '[';

        for (int i = 0; i < elements.size(); ++i)
        {
            startItem (i, depth + 1);
            write (elements.getReference (i), depth + 1);
        }

        if (! elements.isEmpty())
            startLine (depth);

        out << ']';
    }

    void writeObject (const juce::NamedValueSet& properties, int depth)
    {
        out << '{';

        for (int i = 0; i < properties.size(); ++i)
        {
            startItem (i, depth + 1);
            out << '"' << juce::JSON::escapeString (properties.getName (i).toString()) << "\": ";
            write (properties.getValueAt (i), depth + 1);
        }

        startLine (depth);
        out << '}';
    }

    const bool oneLine;
    const int decimalPlaces;
    juce::MemoryOutputStream out;
};

/** JUCE's reader recurses without a limit, and asserts on an empty key and on a minus without a number. */
bool isSafeToParse (std::string_view text)
{
    const auto nextAfter = [text] (size_t position)
    {
        // At the end of the text this yields '\0', which is no digit, so a trailing minus is
        // refused.
        const auto next = text.find_first_not_of (" \t\n\v\f\r", position + 1);
        return next < text.size() ? text[next] : '\0';
    };

    std::string open;
    auto expectsKey = false;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '"' || c == '\'')
        {
            const auto start = i;

            // Steps over the character after a backslash, so an escaped quote does not end the
            // string. Brackets inside strings are skipped with it and do not count as nesting.
            while (++i < text.size() && text[i] != c)
                i += text[i] == '\\';

            if (i >= text.size() || (expectsKey && i == start + 1))
                return false;
        }
        else if (c == '-' && ! juce::CharacterFunctions::isDigit (nextAfter (i)))
            return false;
        else if (c == '[' || c == '{')
            open += c;
        else if ((c == ']' || c == '}') && ! open.empty())
            open.pop_back();

        // In {"a":"","":1} the colon clears the flag, so the empty value passes; the comma sets it
        // again, as the innermost bracket is a brace, and the empty key is refused.
        if (c == '{' || c == '[' || c == ',' || c == ':')
            expectsKey = c != ':' && open.ends_with ('{');

        if (open.size() > maxNestingDepth)
            return false;
    }

    return true;
}
} // namespace

juce::String toJson (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    JsonWriter writer (allOnOneLine, maximumDecimalPlaces);
    writer.write (value, 0);
    return writer.getText();
}

juce::String toJsonOrNull (const juce::var& value)
{
    try
    {
        // A throw discards the partial text along with its writer, so the caller gets a whole
        // value or "null".
        return toJson (value, true);
    }
    catch (const juce::String&)
    {
        return "null";
    }
}

juce::var parseJson (const juce::String& text) { return isSafeToParse (text.toRawUTF8()) ? juce::JSON::parse (text) : juce::var(); }

juce::Result parseJson (const juce::String& text, juce::var& result)
{
    // Cleared first, so that a refused text does not leave the caller with an earlier value.
    result = juce::var();

    if (! isSafeToParse (text.toRawUTF8()))
        return juce::Result::fail ("The text nests too deeply or holds what JSON cannot");

    return juce::JSON::parse (text, result);
}
} // namespace vexa
