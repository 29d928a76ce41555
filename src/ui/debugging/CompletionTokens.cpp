/*
 * Builds the text that code completion inserts for method calls, constants, include statements and
 * look-and-feel functions, and decides when such a token matches the typed input. Parameters of
 * the API description that stand for a function are replaced by a function body, with its
 * parameter list taken from the two tables below. Each body holds a tab, a space and a newline in
 * a row, and findFunctionBodyRange searches for exactly these three characters, so the body texts
 * and the search have to change together.
 */
#include "ui/debugging/CompletionTokens.h"

#include "base/text/LinkNames.h"

namespace vexa
{
namespace
{
constexpr const char* functionBody = "\n{\n\t \n}";

bool takesFunctionArgument (const juce::String& name)
{
    for (auto* part : { "Callback", "setPaintRoutine", "setErrorFunction", "setOn" })
        if (name.contains (part))
            return true;

    // Compared as whole names, unlike the parts above: words this short could also occur inside
    // the name of a method that takes no function.
    return name == "find" || name == "filter" || name == "map" || name == "some";
}

struct CallbackRow
{
    // The parameter's name in the description, without its leading "var ".
    const char* name;
    const char* parameters;
};

constexpr CallbackRow callbackRows[] {
    { "timerCallback", "" },
    { "paintFunction", "g" },
    { "mouseCallbackFunction", "event" },
    { "loadingCallback", "isPreloading" },
    { "loadCallback", "obj" },
    { "saveCallback", "" },
    { "loadingFunction", "" },
    { "displayFunction", "displayValue" },
    { "contentFunction", "changedIndex" },
    { "testFunction", "currentValue, index, arr" },
    { "errorCallback", "state, message" },
    { "playbackCallback", "timestamp, playState" },
    { "updateCallback", "index, value" },
    { "presetPreCallback", "presetData" },
    { "presetPostCallback", "presetFile" },
    { "newProcessFunction", "fftData, startIndex" },
    { "backgroundTaskFunction", "thread" },
    { "newFinishCallback", "isFinished, wasCancelled" },
};

// Found by the method's name, since the parameter they replace, "var f", does not tell these
// methods apart.
constexpr CallbackRow transportRows[] {
    { "setOnBeatChange", "beatIndex, isNewBar" },
    { "setOnSignatureChange", "nom, denom" },
    { "setOnTempoChange", "newTempo" },
    { "setOnTransportChange", "isPlaying" },
};

juce::String makeFunction (const char* parameters) { return juce::String ("function(") + parameters + ")" + functionBody; }
} // namespace

juce::String makeMethodCallText (const juce::ValueTree& method, const juce::String& objectName)
{
    const auto name = method["name"].toString();
    const auto text = objectName + "." + name;
    auto arguments = method["arguments"].toString();

    // Only a parameter called "var callback" is replaced here; other arguments stay as described,
    // and no semicolon is added.
    if (! takesFunctionArgument (name))
        return text + arguments.replace ("var callback", "function()\n{\t \n}");

    // With the arguments "(var paintFunction)", the row's "g" turns them into "(function(g)
    // {...})". A parameter without a row keeps its description text.
    for (const auto& row : callbackRows)
        if (arguments.contains (row.name))
            arguments = arguments.replace (juce::String ("var ") + row.name, makeFunction (row.parameters));

    for (const auto& row : transportRows)
        if (text.contains (row.name))
            arguments = arguments.replace ("var f", makeFunction (row.parameters));

    return text + arguments + ";";
}

juce::String makeApiCallText (const juce::String& className, const juce::ValueTree& method)
{
    return className + "." + method["name"].toString() + method["arguments"].toString();
}

juce::String makeDocLinkPart (const juce::String& name)
{
    return name.startsWith ("http") ? name : sanitizeMarkdownLinkPath (sanitizeLinkName (name));
}

std::optional<juce::Range<int>> findFunctionBodyRange (const juce::String& insertText)
{
    const auto index = insertText.indexOf ("\t \n");

    if (index < 0)
        return std::nullopt;

    // Covers just the space between tab and newline. In functionBody the tab is at index 3, so the
    // range is 4 to 5.
    return juce::Range<int> (index + 1, index + 2);
}

//==============================================================================
IncludeFileToken::IncludeFileToken (const juce::File& rootFolder, const juce::File& includedFile)
    : Token ("include(\"" + includedFile.getRelativePathFrom (rootFolder).replaceCharacter ('\\', '/') + "\");"),
      root (rootFolder),
      file (includedFile)
{
    priority = 100;
    colour = juce::Colour (0xFFFF00FF);
    helpText = "`" + includedFile.getFullPathName() + "`";
}

//==============================================================================
TokenWithDot::TokenWithDot (const juce::String& tokenText, const juce::String& objectPrefix) : Token (tokenText), prefix (objectPrefix) {}

bool TokenWithDot::matches (const juce::String& input, const juce::String& previousToken, int lineNumber) const
{
    // The text holds the object name and the dot, so the previous token has to be put back in
    // front of the input before comparing.
    if (prefix.isNotEmpty())
        return inputMatchesText (previousToken + input, text);

    if (previousToken.isNotEmpty())
        return false;

    return Token::matches (input, previousToken, lineNumber);
}

juce::String TokenWithDot::getInsertText (const juce::String& input) const
{
    // Once the input holds a dot, the object name is already typed. For the text "Colours.red",
    // the input "Colours.r" inserts "red", while "Col" inserts the whole text.
    if (prefix.isNotEmpty() && input.containsChar ('.'))
        return text.fromFirstOccurrenceOf (".", false, false);

    return text;
}

//==============================================================================
ObjectConstantToken::ObjectConstantToken (const juce::String& objectName, const juce::String& constantName, const juce::var& value)
    : TokenWithDot (objectName + "." + constantName, objectName)
{
    priority = 99;
    colour = juce::Colour (0xFF88EECC);
    helpText = "Constant value: `" + value.toString() + "`";
}

//==============================================================================
LookAndFeelToken::LookAndFeelToken (const juce::Identifier& objectName, const juce::String& functionName)
    : TokenWithDot (objectName.toString() + ".registerFunction(\"" + functionName + "\", function(g, obj)\n{\n\t \n});",
                    objectName.toString()),
      link (juce::File(), "/glossary/custom_lookandfeel#" + makeDocLinkPart (functionName))
{
    priority = 0;
    colour = juce::Colour (0xFFFFF5EE);
    helpText = "Override the paint routine for `" + functionName + "`.  \n> Press F1 for additional information.";
}

juce::Array<juce::Range<int>> LookAndFeelToken::getArgumentRanges (const juce::String& input) const
{
    // Searched in the text that is really inserted: if the object name is left out, the
    // placeholder moves forward by that length, and a range taken from the full text would miss
    // it.
    if (const auto body = findFunctionBodyRange (getInsertText (input)))
        return { *body };

    return {};
}
} // namespace vexa
