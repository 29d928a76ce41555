/*
 * Turns a fenced code block into HTML for an exported page. A picture block takes its own path;
 * the rest goes through createHighlightedCodeHtml(), which escapes the code and names its language
 * in a class, but colours nothing itself.
 */
#include "ui/markdown/CodeBlockHtml.h"

#include "ui/markdown/Markdown2HtmlConverter.h"

namespace vexa
{
juce::String createCodeBlockHtml (MarkdownParser::SyntaxType syntax, const juce::String& code)
{
    using Html = Markdown2HtmlConverter;

    if (syntax == MarkdownParser::SyntaxType::floatingTile)
        return Html::wrapInTag (Html::wrapInTag ({}, "img", "src=\"" + DocLink().toString (DocLink::Format::HtmlPath) + "\""), "p");

    return createHighlightedCodeHtml (syntax, code);
}

juce::String createHighlightedCodeHtml (MarkdownParser::SyntaxType syntax, const juce::String& code)
{
    // Any syntax other than XML and C++ is marked as JavaScript, so each block gets some language
    // class.
    const auto* language = syntax == MarkdownParser::SyntaxType::xml   ? "language-xml"
                           : syntax == MarkdownParser::SyntaxType::cpp ? "language-clike"
                                                                       : "language-javascript";

    // Escaped, as the page's own text would otherwise write markup into the exported page.
    juce::String html;
    html << "<pre><code class=\"" << language << " line-numbers\">" << Markdown2HtmlConverter::escape (code) << "</code></pre>\n";
    return html;
}

bool isClosingCharacter (juce::juce_wchar c) { return juce::String ("\")}]>").containsChar (c); }
} // namespace vexa
