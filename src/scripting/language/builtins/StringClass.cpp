/*
 * Provides the string methods of the language as one table of native functions. Each takes the
 * text of the object it is called on through self and reads its arguments through text and
 * integer, so values of other types are converted first. Methods that could build a very large
 * result check its size, while it grows or before the work starts. encrypt and decrypt belong
 * together: both derive their cipher through createCipher, so a change to the key handling or the
 * byte layout has to suit both.
 */
#include "base/files/Decoding.h"
#include "base/text/TrailingInteger.h"
#include "base/values/Json.h"
#include "scripting/language/builtins/BuiltIns.h"
#include "scripting/language/objects/ApiHelpers.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vexa::script
{
namespace
{
using Args = const juce::var::NativeFunctionArgs&;
using Characters = juce::CharacterFunctions;
using juce::String, juce::var;

String self (Args args) { return args.thisObject.toString(); }
String text (Args args, int index = 0) { return getArgument (args, index).toString(); }
int integer (Args args, int index = 0) { return ApiHelpers::toSafeInt (getArgument (args, index)); }

// An index outside the text gives 0. fromCodePoint turns that 0 into an empty text, so charAt
// gives "" where charCodeAt gives 0.
juce::juce_wchar characterAt (const String& string, int index) { return index >= 0 && index < string.length() ? string[index] : 0; }
String fromCodePoint (int code) { return code > 0 && code <= 0x10ffff ? String::charToString ((juce::juce_wchar) code) : String(); }

var replace (Args args)
{
    const auto source = self (args).toStdString(), from = text (args, 0).toStdString(), to = text (args, 1).toStdString();
    std::string result;
    size_t start = 0;

    // Works on UTF-8 bytes, which is sound because one character's bytes never match inside
    // another's. The search goes on after each match and does not look at inserted text: "aaa"
    // with "aa" replaced by "b" gives "ba". An empty search text would match everywhere without
    // moving on, so it leaves the source unchanged.
    for (size_t found; ! from.empty() && (found = source.find (from, start)) != source.npos; start = found + from.size())
        checkTextSize (result.append (source, start, found - start).append (to).size());

    return String (result.append (source, start));
}

var split (Args args)
{
    // Only the first character of the separator counts. Without a separator, the text is split
    // into its characters.
    const auto source = self (args), separator = text (args).substring (0, 1);
    juce::int64 numPieces = 1;

    // Counts the pieces before any is made, so that too large a result is refused early. "a,b"
    // counts 2. With an empty separator the count is one too high, as "abc" counts 4 for its 3
    // pieces.
    for (const auto c : source)
        numPieces += separator.isEmpty() || c == separator[0] ? 1 : 0;

    checkArraySize (numPieces);

    juce::StringArray pieces;

    if (separator.isNotEmpty())
        pieces.addTokens (source, separator, {});
    else
        for (const auto c : source)
            pieces.add (String::charToString (c));

    // An empty source has no pieces and gives a void var, not an empty array.
    return pieces.isEmpty() ? var() : var (pieces);
}

// Starts a new piece at the first of a run of digits or capitals, so "myValue12" gives "my",
// "Value" and "12". Later capitals of a run don't split, so "HTTPServer" stays whole. White space
// is removed beforehand and does not separate anything by itself.
var splitCamelCase (Args args)
{
    juce::StringArray pieces;
    juce::juce_wchar previous = 0;

    for (const auto c : self (args).removeCharacters (" \t\n\r"))
    {
        const auto startsRun = (Characters::isDigit (c) && ! Characters::isDigit (previous))
                               || (Characters::isUpperCase (c) && ! Characters::isUpperCase (previous));

        // A text that begins with neither a digit nor a capital still needs a first piece to
        // append to.
        if (startsRun || pieces.isEmpty())
            pieces.add ({});

        pieces.getReference (pieces.size() - 1) += c;
        previous = c;
    }

    return pieces;
}

var capitalize (Args args)
{
    juce::MemoryOutputStream result;
    // Starting with a space makes the first character count as the beginning of a word. Only a
    // space does so: "big-world" becomes "Big-world".
    juce::juce_wchar previous = ' ';

    for (const auto c : self (args))
        result.appendUTF8Char (std::exchange (previous, c) == ' ' ? Characters::toUpperCase (c) : c);

    return result.toUTF8();
}

var concat (Args args)
{
    auto result = self (args);

    for (int i = 0; i < args.numArguments; ++i)
        checkTextSize ((result += text (args, i)).getNumBytesAsUTF8());

    return result;
}

/** As many bytes of the key as it has characters. Stored texts depend on that. An empty key is its terminating zero. */
juce::BlowFish createCipher (const String& key) { return { key.toRawUTF8(), juce::jlimit (1, 72, key.length()) }; }

var encrypt (Args args)
{
    const auto plain = self (args);
    // Base64 turns 3 bytes into 4, so the size of the result is estimated before the work is done.
    checkTextSize (plain.getNumBytesAsUTF8() * 4 / 3);

    // The terminating zero is encrypted along with the text. Leaving it out would change the
    // stored form.
    juce::MemoryBlock bytes (plain.toRawUTF8(), plain.getNumBytesAsUTF8() + 1);
    createCipher (text (args)).encrypt (bytes);
    return bytes.toBase64Encoding();
}

var decrypt (Args args)
{
    auto bytes = decodeBase64 (self (args)).value_or (juce::MemoryBlock());

    // A text that is not valid Base64 ends here too and gives an empty text.
    if (bytes.isEmpty())
        return String();

    // A negative size means that the padding did not come out right, as may happen with a wrong
    // key. The bytes then keep their full length and are still turned into a text.
    if (const auto unpaddedSize = createCipher (text (args)).decrypt (bytes.getData(), bytes.getSize()); unpaddedSize >= 0)
        bytes.setSize ((size_t) unpaddedSize);

    if (const auto plain = decodeUtf8 (bytes.getData(), bytes.getSize()))
        return *plain;

    // A wrong key gives nonsense, but that must still be a well-formed text.
    juce::MemoryOutputStream nonsense;

    // Takes each byte as a character code of its own, up to the first zero, so any bytes at all
    // give valid UTF-8.
    for (size_t i = 0; i < bytes.getSize() && bytes[i] != 0; ++i)
        nonsense.appendUTF8Char ((juce::uint8) bytes[i]);

    return nonsense.toUTF8();
}

// The lambdas name var as their return type to match the function pointer, which has to be exact.
// In the four methods that cut at an occurrence, the two false arguments leave out the text
// searched for and make case count.
constexpr BuiltInMethod methods[] {
    { "substring", [] (Args a) -> var { return self (a).substring (integer (a, 0), integer (a, 1)); } },
    { "indexOf", [] (Args a) -> var { return self (a).indexOf (text (a)); } },
    { "charAt", [] (Args a) -> var { return fromCodePoint ((int) characterAt (self (a), integer (a))); } },
    { "charCodeAt", [] (Args a) -> var { return (int) characterAt (self (a), integer (a)); } },
    { "fromCharCode", [] (Args a) -> var { return fromCodePoint (integer (a)); } },
    { "replace", replace },
    { "split", split },
    { "splitCamelCase", splitCamelCase },
    { "lastIndexOf", [] (Args a) -> var { return self (a).lastIndexOf (text (a)); } },
    { "toLowerCase", [] (Args a) -> var { return self (a).toLowerCase(); } },
    { "toUpperCase", [] (Args a) -> var { return self (a).toUpperCase(); } },
    { "capitalize", capitalize },
    { "parseAsJSON", [] (Args a) { return parseJson (self (a)); } },
    { "trim", [] (Args a) -> var { return self (a).trim(); } },
    { "concat", concat },
    { "encrypt", encrypt },
    { "decrypt", decrypt },
    { "contains", [] (Args a) -> var { return self (a).contains (text (a)); } },
    { "getTrailingIntValue", [] (Args a) -> var { return getTrailingInteger (self (a)); } },
    { "getIntValue", [] (Args a) -> var { return self (a).getLargeIntValue(); } },
    { "hash", [] (Args a) -> var { return self (a).hashCode64(); } },
    { "fromFirstOccurrenceOf", [] (Args a) -> var { return self (a).fromFirstOccurrenceOf (text (a), false, false); } },
    { "fromLastOccurrenceOf", [] (Args a) -> var { return self (a).fromLastOccurrenceOf (text (a), false, false); } },
    { "upToFirstOccurrenceOf", [] (Args a) -> var { return self (a).upToFirstOccurrenceOf (text (a), false, false); } },
    { "upToLastOccurrenceOf", [] (Args a) -> var { return self (a).upToLastOccurrenceOf (text (a), false, false); } }
};
} // namespace

std::span<const BuiltInMethod> getStringMethods() noexcept { return methods; }
} // namespace vexa::script
