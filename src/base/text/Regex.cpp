/*
 * Runs PCRE2 with options that bring its syntax near ECMAScript's. Each search function makes a
 * Matcher, which compiles the pattern, and calls findNext() until it has enough; the offsets and
 * groups read after that belong to the latest match. A pattern that fails to compile leaves the
 * Matcher without match data, so findNext() returns false and the callers give an empty result.
 */
#include "base/text/Regex.h"

// std::regex recurses once for each character that it matches, and so overflows the stack on a long text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vexa
{
namespace
{
/** Steps through the matches of a pattern in a text. */
class Matcher
{
public:
    // The subject views the text's own bytes, so the text must outlive the Matcher unchanged.
    Matcher (const juce::String& pattern, const juce::String& text) : subject (text.toRawUTF8())
    {
        // With these, [] matches nothing, a reference to an unset group matches the empty text,
        // and $ holds at the very end but not before a last newline.
        constexpr auto likeEcmaScript = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;
        // PCRE2 takes these as settings only at the very start of a pattern. CR, LF and CRLF each
        // end a line, and a match that needs more than 262144 KiB of heap fails.
        const auto source = "(*ANYCRLF)(*LIMIT_HEAP=262144)" + pattern;

        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        // Refusing \C keeps a match from ending inside a UTF-8 character, where the next search
        // would start with its check turned off.
        code.reset (pcre2_compile ((PCRE2_SPTR) source.toRawUTF8(), PCRE2_ZERO_TERMINATED,
                                   likeEcmaScript | PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C, &error, &errorOffset, nullptr));

        if (code != nullptr)
            match.reset (pcre2_match_data_create_from_pattern (code.get(), nullptr));
    }

    bool compiled() const noexcept { return code != nullptr; }

    bool findNext()
    {
        // Errors, such as a limit reached, are negative like "no match", and end the search too.
        // The whole subject is passed with a start position, so a lookbehind still sees the text
        // before it.
        if (match == nullptr
            || pcre2_match (code.get(), (PCRE2_SPTR) subject.data(), subject.size(), position, options, match.get(), nullptr) <= 0)
            return false;

        // The text is checked once, and an empty match is not found twice in one place.
        position = getOffsets()[1];
        // For "a*" in "ba" this finds the empty match at 0, then "a" from 1 to 2, then the empty
        // match at 2, and stops.
        options = PCRE2_NO_UTF_CHECK | (getOffsets()[0] == position ? PCRE2_NOTEMPTY_ATSTART : 0);
        return true;
    }

    // Counts the whole match as group 0, so "(a)(b)" gives 3.
    int getNumGroups() const { return (int) pcre2_get_ovector_count (match.get()); }

    /** Of the last match, in bytes. */
    const PCRE2_SIZE* getOffsets() const { return pcre2_get_ovector_pointer (match.get()); }

    juce::String getText (size_t start, size_t end) const
    {
        // An unset group has two equal offsets, so it comes back empty.
        return start < end ? juce::String::fromUTF8 (subject.data() + start, (int) (end - start)) : juce::String();
    }

    juce::String getGroup (int group) const { return getText (getOffsets()[2 * group], getOffsets()[2 * group + 1]); }

private:
    const std::string_view subject;
    std::unique_ptr<pcre2_code, void (*) (pcre2_code*)> code { nullptr, pcre2_code_free };
    std::unique_ptr<pcre2_match_data, void (*) (pcre2_match_data*)> match { nullptr, pcre2_match_data_free };
    size_t position = 0;
    std::uint32_t options = 0;
};
} // namespace

bool regexSearch (const juce::String& pattern, const juce::String& text) { return Matcher (pattern, text).findNext(); }

bool isValidRegex (const juce::String& pattern) { return Matcher (pattern, {}).compiled(); }

juce::StringArray regexGetMatchesWithGroups (const juce::String& pattern, const juce::String& text, int maxMatches)
{
    juce::StringArray found;
    Matcher matcher (pattern, text);

    // The limit is tested before the search; a limit of 2 with one group in the pattern gives at
    // most four strings.
    for (int i = 0; i < maxMatches && matcher.findNext(); ++i)
        for (int group = 0; group < matcher.getNumGroups(); ++group)
            found.add (matcher.getGroup (group));

    return found;
}

juce::StringArray regexGetMatches (const juce::String& pattern, const juce::String& text)
{
    juce::StringArray groups;

    if (Matcher matcher (pattern, text); matcher.findNext())
        for (int group = 0; group < matcher.getNumGroups(); ++group)
            groups.add (matcher.getGroup (group));

    return groups;
}

juce::StringArray regexGetAllMatches (const juce::String& pattern, const juce::String& text, int group)
{
    juce::StringArray found;

    // A negative group must not reach getGroup(), where it would index before the offsets.
    for (Matcher matcher (pattern, text); matcher.findNext() && group < matcher.getNumGroups();)
        found.add (group >= 0 ? matcher.getGroup (group) : juce::String());

    return found;
}

juce::Array<juce::Range<int>> regexGetMatchRanges (const juce::String& pattern, const juce::String& text)
{
    juce::Array<juce::Range<int>> ranges;
    size_t restStart = 0;
    auto lastWasFurtherIn = false;

    for (Matcher matcher (pattern, text); matcher.findNext();)
    {
        const auto matchStart = matcher.getOffsets()[0], matchEnd = matcher.getOffsets()[1];
        // getLast() of an empty array is an empty range at 0, so the first match counts from the
        // text's start.
        const auto end = ranges.getLast().getEnd();

        // An empty match ends the list. Only after a match that lay further into its rest is it kept, where that one ended.
        if (matchStart == matchEnd)
        {
            if (lastWasFurtherIn)
                ranges.add ({ end, end });

            break;
        }

        // Offsets are in bytes and ranges in characters, so the gap and the match are measured as
        // decoded text. For "b" in "éb" the match starts at byte 2, but the range is 1 to 2.
        const auto start = end + matcher.getText (restStart, matchStart).length();
        ranges.add ({ start, start + matcher.getGroup (0).length() });
        lastWasFurtherIn = matchStart > restStart;
        restStart = matchEnd;
    }

    return ranges;
}
} // namespace vexa
