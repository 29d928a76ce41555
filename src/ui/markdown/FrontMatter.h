#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
/** The block of keys and values at the top of a page, between two lines of "---". Keys are exact; the first entry wins. */
struct FrontMatter
{
    struct Entry
    {
        juce::String key;
        juce::StringArray values;
    };

    juce::StringArray getValues (const juce::String& key) const;
    juce::String getKeyValue (const juce::String& key) const { return getValues (key)[0]; }

    /** The first one is the page's title. */
    juce::StringArray getKeywords() const { return getValues ("keywords"); }
    juce::String getFirstKeyword() const { return getKeyValue ("keywords"); }
    juce::String getDescription() const { return getKeyValue ("summary"); }
    juce::String getIcon() const { return getKeyValue ("icon"); }

    /** "#AARRGGBB". Six digits give alpha 0, which means that no colour is set. */
    juce::Colour getColour() const;

    bool isEmpty() const noexcept { return entries.isEmpty(); }

    juce::Array<Entry> entries;
};

/** A page's leading block with its closing line, or nothing when the page has none. A block that is never closed is the
    whole text.
*/
juce::String extractFrontMatter (const juce::String& pageText);

/** What follows the leading block: a rule further down the page is part of the body. */
juce::String stripFrontMatter (const juce::String& pageText);

/** Writes a page that says it has not been written yet, unless the file exists. Returns the file either way, or an
    empty one for a name that leaves the folder.
*/
juce::File createMarkdownTemplateFile (const juce::File& folder, const juce::String& pageName, const juce::String& summary,
                                       const juce::String& author);
} // namespace vexa
