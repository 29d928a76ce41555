#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** A block's text, in runs of one font and colour. Unlike an AttributedString, a run also says what it is (code, a link,
    bold or italic), so that nothing has to guess that from the font.
*/
struct MarkdownText
{
    enum Flags
    {
        plain = 0,
        bold = 1,
        italic = 2,
        code = 4,
        link = 8
    };

    struct Run
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        int flags = plain;
    };

    /** Joins the last run when it looks and means the same. */
    void append (const juce::String& text, const juce::Font&, juce::Colour, int flags);

    /** Every run's font becomes this one; the flags stay. */
    void setFont (const juce::Font&, int addedFlags);

    juce::String getText() const;

    /** In characters. */
    int length() const;

    bool isEmpty() const noexcept { return runs.empty(); }

    std::vector<Run> runs;
};
} // namespace vexa
