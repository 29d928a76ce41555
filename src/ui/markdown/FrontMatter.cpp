/*
 * Reads and splits the block of keys at the top of a page, and writes a placeholder for a new
 * page. extractFrontMatter() and stripFrontMatter() both ask findBodyStart() where the block ends,
 * so for a closed block their two results join up to the whole text.
 */
#include "ui/markdown/FrontMatter.h"

#include "base/files/SafeFiles.h"
#include "base/text/LinkNames.h"

namespace vexa
{
namespace
{
/** Where the body begins, or -1 when the text has no closed leading block. */
int findBodyStart (const juce::String& text)
{
    if (! text.startsWith ("---"))
        return -1;

    // A search that finds no newline gives -1, so the next start is 0 and the loop ends. In
    // "---\na: b\n---\nBody" the lines after the first start at 4 and 9, and the body at 13.
    for (auto lineStart = text.indexOfChar ('\n') + 1; lineStart > 0;)
    {
        const auto lineEnd = text.indexOfChar (lineStart, '\n');

        if (text.substring (lineStart, lineStart + 3) == "---")
            return lineEnd < 0 ? text.length() : lineEnd + 1;

        lineStart = lineEnd + 1;
    }

    return -1;
}
} // namespace

juce::StringArray FrontMatter::getValues (const juce::String& key) const
{
    for (const auto& entry : entries)
        if (entry.key == key)
            return entry.values;

    return {};
}

juce::Colour FrontMatter::getColour() const
{
    const auto text = getKeyValue ("colour");
    // A missing key reads as empty text, which gives the transparent default colour.
    return text.isEmpty() ? juce::Colour() : juce::Colour ((juce::uint32) text.substring (1).getHexValue64());
}

juce::String extractFrontMatter (const juce::String& text)
{
    if (! text.startsWith ("---"))
        return {};

    const auto bodyStart = findBodyStart (text);
    return bodyStart < 0 ? text : text.substring (0, bodyStart);
}

juce::String stripFrontMatter (const juce::String& text)
{
    const auto bodyStart = findBodyStart (text);
    // Without a closing line there is no telling where the body begins, so nothing is cut.
    return bodyStart < 0 ? text : text.substring (bodyStart);
}

juce::File createMarkdownTemplateFile (const juce::File& folder, const juce::String& pageName, const juce::String& summary,
                                       const juce::String& author)
{
    // A readme stands for its folder, whose name becomes the keywords.
    const auto keywords = pageName.toLowerCase() == "readme" ? prettifyLinkName (folder.getFileName()) : pageName;
    const auto below = getPathBelow (folder, pageName + ".md");

    if (! below.has_value())
        return {};

    const auto file = *below;

    if (file.existsAsFile())
        return file;

    juce::String text;
    text << "---\n"
         << "keywords: " << keywords << "\n"
         << "summary:  " << (summary.isEmpty() ? juce::String ("[Enter summary]") : summary) << "\n"
         << "author:   " << author << "\n"
         << "modified: " << juce::Time::getCurrentTime().formatted ("%d.%m.%Y") << "\n"
         << "---\n"
         << "  \n"
         << "![warning](/images/icon_warning:64px)  \n"
         << "> Oops, this document has not been created yet. Luckily, you can help out. If you want to learn how to "
            "contribute to the documentation, please visit [this site](glossary/contributing#contributing) to learn more.  \n";

    // A folder or file that cannot be opened raises no error, so the returned file may not exist.
    if (file.getParentDirectory().createDirectory().wasOk())
        if (juce::FileOutputStream stream (file, 16384); stream.openedOk())
            stream.writeText (text.removeCharacters ("\r"), false, false, "\n");

    return file;
}
} // namespace vexa
