/*
 * Holds what the blocks of a page have in common: a cached height, marks for search hits, and
 * links for export. Searching lays the text out at the last measured width, so
 * getHeightForWidthCached() has to run before it. For export, resolveLinksForExport() first
 * rewrites the links in place, and getHtmlWithResolvedLinks() then puts their targets into the
 * generated HTML.
 */
#include "ui/markdown/MarkdownElement.h"

#include "ui/markdown/Markdown2HtmlConverter.h"
#include "ui/markdown/MarkdownDatabaseSource.h"
#include "ui/markdown/MarkdownLinkResolvers.h"

namespace vexa
{
// The links are copied, so later changes to the parser's list do not reach this element.
MarkdownParser::Element::Element (MarkdownParser& parser, int line) : hyperLinks (parser.currentLinks), parent (parser), lineNumber (line)
{
}

juce::Component* MarkdownParser::Element::createComponent (int) { return nullptr; }

float MarkdownParser::Element::getHeightForWidthCached (float width, bool forceUpdate)
{
    // The width starts at -1, so the first real width is always laid out. A change of content at
    // the same width goes unnoticed unless the update is forced.
    if (width == lastWidth && ! forceUpdate)
        return lastHeight;

    lastHeight = getHeightForWidth (width);
    lastWidth = width;
    return lastHeight;
}

void MarkdownParser::Element::drawHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (selected)
    {
        g.setColour (parent.getStyleData().bgColour.contrasting (1.0f).withAlpha ((juce::uint8) 13));
        g.fillRoundedRectangle (area.getX(), area.getY() - 6.0f, area.getWidth(), area.getHeight() + 12.0f, 3.0f);
    }

    drawSearchHits (g, searchResults, area.getTopLeft());
}

void MarkdownParser::Element::drawSearchHits (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& hits, juce::Point<float> offset)
{
    g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 128));

    for (const auto& hit : hits)
    {
        const auto box = hit + offset;
        g.fillRoundedRectangle (box, 3.0f);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
    }
}

// Searching "ab" in "abab ab" gives 0-2, 2-4 and 5-7; case matters. In "x\nab" the hit is 1-3
// without counted newlines and 2-4 with them.
std::vector<juce::Range<int>> MarkdownParser::Element::findSearchRanges (const juce::String& text, const juce::String& search,
                                                                         bool countNewlines)
{
    std::vector<juce::Range<int>> ranges;
    const auto length = search.length();

    if (length < 2)
        return ranges;

    auto index = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.compareUpTo (search.getCharPointer(), length) == 0)
        {
            ranges.push_back ({ index, index + length });
            p += length;
            index += length;
        }
        else
        {
            index += (*p != '\n' || countNewlines) ? 1 : 0;
            ++p;
        }
    }

    return ranges;
}

void MarkdownParser::Element::searchInAttributedString (const MarkdownText& text, const juce::String& search)
{
    searchResults.clear();

    if (search.isEmpty())
        return;

    const auto ranges = findSearchRanges (text.getText(), search, false);

    if (ranges.empty())
        return;

    // Built with the width of the last measurement, so that the boxes fall on the glyphs as drawn.
    // The margin is added because hits count from the element's top.
    MarkdownLayout layout (text, lastWidth, parent.getStringWidthFunction(), true);
    layout.addYOffset (getTopMargin());

    for (const auto& range : ranges)
        searchResults.push_back (layout.getNormalText().getBoundingBox (range.getStart(), range.getLength(), true));
}

juce::Result MarkdownParser::Element::resolveLinksForExport()
{
    auto* holder = parent.getDatabaseHolder();

    for (auto& link : hyperLinks)
    {
        const auto original = link.url.toString (DocLink::Format::UrlAndAnchor);
        auto resolved = holder != nullptr ? holder->getLink (original) : link.url;

        // Each resolver gets the result of the one before, so their order matters.
        for (const auto& resolver : parent.getLinkResolvers())
            resolved = resolver->resolveLinkTarget (resolved);

        // A link still of this type was completed by no resolver. Links before it keep their new
        // targets even though the call fails.
        if (resolved.getType() == DocLink::Type::PageOrFolder)
            return juce::Result::fail ("Can't resolve link `" + original + "`");

        link.url = resolved;
    }

    return juce::Result::ok();
}

juce::String MarkdownParser::Element::getHtmlWithResolvedLinks() const
{
    // One pass, so that no inserted target is read again.
    const auto html = generateHtml();
    juce::String result;
    auto copied = 0;

    for (auto start = html.indexOf ("{LINK"); start >= 0; start = html.indexOf (start + 1, "{LINK"))
    {
        // For "{LINK12}" at position 10 the digits start at 15 and the brace is at 17, so copying
        // resumes at 18.
        const auto digits = html.substring (start + 5).initialSectionContainingOnly ("0123456789");
        const auto end = start + 5 + digits.length();

        // Text that only resembles a placeholder, or whose number has no link, stays in the output
        // as it is.
        if (digits.isEmpty() || html[end] != '}' || ! juce::isPositiveAndBelow (digits.getIntValue(), (int) hyperLinks.size()))
            continue;

        const auto& link = hyperLinks[(size_t) digits.getIntValue()];
        result << html.substring (copied, start) << Markdown2HtmlConverter::escape (link.url.toString (DocLink::Format::HtmlPath));
        copied = end + 1;
        start = end;
    }

    return result + html.substring (copied);
}
} // namespace vexa
