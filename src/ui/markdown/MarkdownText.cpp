/*
 * Builds a block's text from runs, joining neighbours that match in font, colour and flags.
 */
#include "ui/markdown/MarkdownText.h"

namespace vexa
{
void MarkdownText::append (const juce::String& text, const juce::Font& font, juce::Colour colour, int flags)
{
    // Empty text never becomes a run, so isEmpty() can simply ask whether there are any.
    if (text.isEmpty())
        return;

    if (! runs.empty() && runs.back().font == font && runs.back().colour == colour && runs.back().flags == flags)
        runs.back().text += text;
    else
        runs.push_back ({ text, font, colour, flags });
}

// Runs that become alike are not joined.
void MarkdownText::setFont (const juce::Font& font, int addedFlags)
{
    for (auto& run : runs)
    {
        run.font = font;
        run.flags |= addedFlags;
    }
}

juce::String MarkdownText::getText() const
{
    juce::String text;

    for (const auto& run : runs)
        text += run.text;

    return text;
}

// Counts characters, not bytes, and matches getText().length().
int MarkdownText::length() const
{
    auto characters = 0;

    for (const auto& run : runs)
        characters += run.text.length();

    return characters;
}
} // namespace vexa
