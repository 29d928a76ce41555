/*
 * Backs the script functions for JSON, regular expressions, number formatting, text width and
 * sorting. addTextMethods() binds each script name to a free function above it or to a short
 * lambda, and those that need the application take the Engine first. Writing and reading JSON both
 * go through getJsonFile(), so one name means the same file in both directions. Bad input mostly
 * comes back as an empty or void value, but a failed comparison in a sort is thrown.
 */
#include "base/files/Decoding.h"
#include "base/files/SafeFiles.h"
#include "base/text/Regex.h"
#include "base/values/Json.h"
#include "compression/zstd/ZCompressor.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/api/Engine.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

#include <algorithm>

namespace vexa::ScriptingApi
{
namespace
{
constexpr int maxRegexMatches = 99999;

// Serialises, compresses, then encodes. The result is MemoryBlock's own Base64 form, with the byte
// count and a dot in front, so a standard Base64 decoder does not read it.
juce::var compressJSON (const juce::var& object)
{
    juce::MemoryBlock frame;
    zstd::ZCompressor<> compressor;

    if (compressor.compressStringToMemoryBlock (toJson (object, true, 15), frame).failed())
        return juce::String();

    return frame.toBase64Encoding();
}

/** The count at the start of the text is not trusted: nothing is allocated for more than the text holds. */
juce::var uncompressJSON (const juce::String& packed)
{
    const auto frame = decodeBase64 (packed);
    juce::String text;
    zstd::ZCompressor<> compressor;

    // The order matters: the frame may be dereferenced only once the decoding is known to have
    // given one. Both failures give a void value.
    if (! frame || compressor.expandToString (*frame, text).failed())
        return {};

    return parseJson (text);
}

// Three results to tell apart: undefined for an invalid pattern, void for no match, otherwise an
// array.
juce::var getRegexMatches (const juce::String& text, const juce::String& pattern)
{
    if (! isValidRegex (pattern))
        return juce::var::undefined();

    // The search steps past an empty match, which would otherwise repeat up to the limit.
    const auto found = regexGetMatchesWithGroups (pattern, text, maxRegexMatches);

    if (found.isEmpty())
        return {};

    juce::Array<juce::var> result;

    for (const auto& item : found)
        result.add (item);

    return result;
}

/** Zero decimals or fewer is the stream's default form: six significant digits, and an exponent where that is shorter. */
juce::String doubleToString (double value, int digits)
{
    // Fixed decimals: 3.14159 with 2 digits gives "3.14". With 0 digits, 1234567 goes through the
    // stream and gives "1.23457e+06".
    if (digits > 0)
        return juce::String (value, digits);

    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Sorts the script's own array in place, since the var refers to a shared array. False means that
// the value was no array or the function can't be called, and nothing was changed.
bool sortWithFunction (Engine& engine, const juce::var& array, const juce::var& function)
{
    auto* elements = array.getArray();

    if (elements == nullptr)
        return false;

    WeakCallbackHolder comparison (engine.getScriptHost(), nullptr, function, 2);

    if (! comparison)
        return false;

    // Sorted apart, so that a comparison that stops the script leaves the array whole, if unsorted.
    std::vector<juce::var> sorted (elements->begin(), elements->end());

    std::stable_sort (sorted.begin(), sorted.end(),
                      [&comparison] (const juce::var& a, const juce::var& b)
                      {
                          const juce::var arguments[] = { a, b };
                          juce::var result;

                          if (const auto outcome = comparison.callSynchronously (arguments, 2, &result); outcome.failed())
                              throw outcome.getErrorMessage();

                          // A negative result puts a first: for a function returning a - b, 3 and
                          // 5 give -2. Zero counts as equal, and the stable sort then keeps the
                          // existing order.
                          return ApiHelpers::toSafeInt (result) < 0;
                      });

    // Reached only when no comparison threw, which is what keeps a failed sort from touching the
    // array.
    for (int i = 0; i < elements->size(); ++i)
        elements->getReference (i) = sorted[(size_t) i];

    return true;
}
} // namespace

// An absolute path is taken as it is; any other name is resolved below the user preset folder of
// the current file handler.
juce::File Engine::getJsonFile (const juce::String& fileName) const
{
    if (juce::File::isAbsolutePath (fileName))
        return juce::File (fileName);

    return controller.getExpansionHandler().getCurrentFileHandler().getSubDirectory (FileHandlerBase::UserPresets).getChildFile (fileName);
}

void Engine::addTextMethods()
{
    addMethod ("dumpAsJSON",
               [] (Engine& engine, const juce::var& object, const juce::String& fileName)
               {
                   if (! object.isObject())
                       return engine.reportSoftError ("Only objects can be exported as JSON");

                   // A write that failed is reported, not passed off as done.
                   if (const auto result =
                           replaceFileWithText (engine.getJsonFile (fileName), toJson (object, false, 8).removeCharacters ("\r"));
                       result.failed())
                       engine.reportSoftError (result.getErrorMessage());
               });

    addMethod ("loadFromJSON",
               [] (Engine& engine, const juce::String& fileName)
               {
                   // A file that doesn't exist gives a void value without an error report.
                   const auto file = engine.getJsonFile (fileName);
                   return file.existsAsFile() ? parseJson (file.loadFileAsString()) : juce::var();
               });

    addMethod<&compressJSON> ("compressJSON");
    addMethod<&uncompressJSON> ("uncompressJSON");
    // The script passes the text first, while regexSearch() wants the pattern first.
    addMethod ("matchesRegex", [] (const juce::String& text, const juce::String& pattern) { return regexSearch (pattern, text); });
    addMethod<&getRegexMatches> ("getRegexMatches");
    addMethod<&doubleToString> ("doubleToString", Purity::Pure);
    addMethod (
        "intToHexString", [] (int value) { return juce::String::toHexString (value); }, Purity::Pure);

    addMethod ("getStringWidth", [] (Engine& engine, const juce::String& text, const juce::String& fontName, float size, float spacing)
               { return (double) engine.controller.getFonts().getStringWidth (text, fontName, size, spacing); });

    addMethod<&sortWithFunction> ("sortWithFunction");
}
} // namespace vexa::ScriptingApi
