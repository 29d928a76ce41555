/*
 * Turns titles and link paths into ids, and ids back into titles, by chained string replacements
 * that keep no state.
 */
#include "base/text/LinkNames.h"

namespace vexa
{
juce::String sanitizeLinkName (const juce::String& name)
{
    return name.replaceCharacter ('\\', '/').trimCharactersAtStart ("0123456789 ").removeCharacters ("()[]");
}

juce::String sanitizeMarkdownLinkPath (const juce::String& path)
{
    const auto plain = path.removeCharacters ("():,;?");
    // One trailing slash is dropped, and ".md" goes wherever it stands: "Guide/Setup.md/" gives
    // "guide/setup".
    return plain.dropLastCharacters (plain.endsWithChar ('/') ? 1 : 0).replace (".md", "").replaceCharacter (' ', '-').toLowerCase();
}

juce::String normaliseLinkPath (const juce::String& path)
{
    return path.startsWith ("http") ? path : sanitizeMarkdownLinkPath (sanitizeLinkName (path));
}

juce::String prettifyLinkName (const juce::String& name)
{
    juce::String pretty;
    // The exchange below reads this for the current character and sets it for the next.
    auto startsWord = true;

    for (const auto character : name.replaceCharacter ('-', ' '))
        pretty += std::exchange (startsWord, character == ' ') ? juce::CharacterFunctions::toUpperCase (character) : character;

    return pretty;
}
} // namespace vexa
