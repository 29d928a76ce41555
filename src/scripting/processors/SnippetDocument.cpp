/*
 * Stores the text of one callback and decides whether it counts as active, by comparing it with an
 * empty template while ignoring white space.
 */
#include "scripting/processors/SnippetDocument.h"

namespace vexa
{
SnippetDocument::SnippetDocument (const juce::Identifier& callbackName, const juce::String& parameterNames)
    : name (callbackName), parameters (juce::StringArray::fromTokens (parameterNames, " ", {}))
{
}

juce::String SnippetDocument::makeEmptyText() const
{
    // For "onControl" with "number value" this gives "function onControl(number, value)" and an
    // empty body. "onInit" has no function around it, so its template is blank.
    return name == juce::StringRef ("onInit") ? " " : getHeader() + parameters.joinIntoString (", ") + ")\n{\n\t\n}\n ";
}

void SnippetDocument::replaceContent (const juce::String& code)
{
    const auto squeeze = [] (const juce::String& source) { return source.removeCharacters (" \t\n\r"); };
    const std::scoped_lock guard (lock);

    text = code;
    // "function onNoteOn() {}" equals its template once squeezed and stays inactive, as does blank
    // text. The flag is set under the same lock as the text, so getSnippetAsFunction() sees both
    // change together.
    active = code.containsNonWhitespaceChars() && squeeze (code) != squeeze (makeEmptyText());
}

juce::String SnippetDocument::getSnippetAsFunction() const
{
    const std::scoped_lock guard (lock);
    return active ? text : makeEmptyText();
}
} // namespace vexa
