#pragma once

#include <juce_core/juce_core.h>

// Patterns are written as in ECMAScript. One that does not compile, or that backtracks without end, matches nothing.
namespace vexa
{
bool regexSearch (const juce::String& pattern, const juce::String& text);

bool isValidRegex (const juce::String& pattern);

/** Each match followed by each of its groups, for at most that many matches. The search goes on past an empty match. */
juce::StringArray regexGetMatchesWithGroups (const juce::String& pattern, const juce::String& text, int maxMatches);

/** The first match, followed by each of its groups. A group that took no part is empty. */
juce::StringArray regexGetMatches (const juce::String& pattern, const juce::String& text);

/** One group of every match. A negative group gives an empty text for each, and one that the pattern lacks gives nothing. */
juce::StringArray regexGetAllMatches (const juce::String& pattern, const juce::String& text, int group = 0);

/** Where the successive matches lie, in characters. An empty match ends the list, and is its last, empty range if the match
    before it did not start where the one before that ended.
*/
juce::Array<juce::Range<int>> regexGetMatchRanges (const juce::String& pattern, const juce::String& text);
} // namespace vexa
