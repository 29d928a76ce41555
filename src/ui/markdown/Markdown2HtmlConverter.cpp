/*
 * Renders parsed Markdown as an HTML page or as pieces of one. The constructor parses, toHtml()
 * joins the HTML of the elements between header and footer, and writeToFile() saves that. toHtml()
 * does not run prepareLinksForExport(), so an export calls that first and checks its result.
 */
#include "ui/markdown/Markdown2HtmlConverter.h"

#include "base/files/SafeFiles.h"
#include "ui/markdown/MarkdownElement.h"

namespace vexa
{
Markdown2HtmlConverter::Markdown2HtmlConverter (const juce::String& markdownText, MarkdownDatabaseSource* holder)
    : MarkdownParser (markdownText)
{
    setDatabaseHolder (holder);
    parse();
}

juce::Result Markdown2HtmlConverter::prepareLinksForExport()
{
    for (const auto& element : elements)
        if (auto result = element->resolveLinksForExport(); result.failed())
            return result;

    return juce::Result::ok();
}

juce::String Markdown2HtmlConverter::toHtml() const
{
    auto html = header;

    for (const auto& element : elements)
        html << element->getHtmlWithResolvedLinks();

    return html + footer;
}

juce::Result Markdown2HtmlConverter::writeToFile (const juce::File& file) const
{
    return replaceFileWithText (file, toHtml().removeCharacters ("\r"));
}

juce::String Markdown2HtmlConverter::wrapInTag (const juce::String& content, const juce::String& tag, const juce::String& attributes)
{
    juce::String html;
    // Content and attributes go in as they are, so callers escape them beforehand.
    html << "<" << tag << (attributes.isNotEmpty() ? " " + attributes : juce::String()) << ">" << content << "</" << tag << ">\n";
    return html;
}

juce::String Markdown2HtmlConverter::escape (const juce::String& text)
{
    // The ampersand goes first, or it would escape the ones that the later steps add.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

juce::String Markdown2HtmlConverter::getRunText (const MarkdownText& text, int runIndex)
{
    if (! juce::isPositiveAndBelow (runIndex, (int) text.runs.size()))
        return {};

    // Line breaks are put in after escaping, which would otherwise turn their tags into visible
    // text.
    return escape (text.runs[(size_t) runIndex].text).replace ("\n", "<br>");
}

juce::String Markdown2HtmlConverter::textToHtml (const MarkdownText& text, int& linkCounter)
{
    juce::String html;

    for (int i = 0; i < (int) text.runs.size(); ++i)
    {
        const auto flags = text.runs[(size_t) i].flags;
        const auto runText = getRunText (text, i);

        // A run gets one tag at most, and a link wins over bold, italic and code. The counter is
        // the caller's: if it starts at 0, two links become LINK0 and LINK1, and a further call
        // with the same counter goes on at LINK2.
        if ((flags & MarkdownText::link) != 0)
            html << wrapInTag (runText, "a", "href=\"{LINK" + juce::String (linkCounter++) + "}\"");
        else if ((flags & MarkdownText::bold) != 0)
            html << wrapInTag (runText, "b");
        else if ((flags & MarkdownText::italic) != 0)
            html << wrapInTag (runText, "i");
        else if ((flags & MarkdownText::code) != 0)
            html << wrapInTag (runText, "code");
        else
            html << runText;
    }

    return html;
}
} // namespace vexa
