#pragma once

#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
/** Writes one page as HTML: a header, the HTML of every element, a footer. The page is parsed at once.

    Everything from the page is escaped; targets come from the links themselves. Creates no component, so a worker
    thread may use it.
*/
class Markdown2HtmlConverter final : public MarkdownParser
{
public:
    Markdown2HtmlConverter (const juce::String& markdownText, MarkdownDatabaseSource* holder = nullptr);

    /** Gives every link its target in the documentation. Stops at the first that cannot be placed. */
    juce::Result prepareLinksForExport();

    void setHeaderFile (const juce::File& file) { header = file.loadFileAsString(); }
    void setFooterFile (const juce::File& file) { footer = file.loadFileAsString(); }
    void setHeader (const juce::String& text) { header = text; }
    void setFooter (const juce::String& text) { footer = text; }

    juce::String toHtml() const;

    /** Replaces the file, creating its folder. */
    juce::Result writeToFile (const juce::File&) const;

    /** "<tag attributes>content</tag>" and a line feed. The content is taken as HTML already. */
    static juce::String wrapInTag (const juce::String& content, const juce::String& tag, const juce::String& attributes = {});

    /** & < > and " as entities. */
    static juce::String escape (const juce::String& text);

    /** Escaped, with "<br>" for each line feed. */
    static juce::String getRunText (const MarkdownText&, int runIndex);

    /** Links become "{LINK" n "}" placeholders, counted on from the counter, which is left past the last. */
    static juce::String textToHtml (const MarkdownText&, int& linkCounter);

private:
    juce::String header, footer;
};
} // namespace vexa
