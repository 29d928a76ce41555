#pragma once

#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
/** The HTML of a fenced code block. A "floating-tile" block is a picture. */
juce::String createCodeBlockHtml (MarkdownParser::SyntaxType, const juce::String& code);

/** "<pre><code class=...>" with the code escaped. */
juce::String createHighlightedCodeHtml (MarkdownParser::SyntaxType, const juce::String& code);

/** Whether a typed character closes a pair: one of " ) } ] >. */
bool isClosingCharacter (juce::juce_wchar);
} // namespace vexa
