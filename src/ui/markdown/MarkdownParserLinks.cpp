/*
 * Follows links and answers lookups over the parsed elements. gotoLink() either moves within the
 * page, leaves the link to a resolver, or replaces the text with what resolveLink() returns.
 * Resolvers and image providers sit in lists sorted by priority, and the first usable answer wins.
 * The position lookups walk the elements from the top and add up margin and height; those between
 * lines and y positions read the last computed heights, so they need a layout first.
 */
#include "ui/markdown/MarkdownParser.h"

#include "ui/markdown/MarkdownDatabaseSource.h"
#include "ui/markdown/MarkdownElement.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownLinkResolvers.h"
#include "ui/style/Fonts.h"

#include <algorithm>

// The parsed document in use: its settings, its links and pictures, and where its lines are.
namespace vexa
{
namespace
{
// The two overloads give both kinds of item one name to call, as their own getters are named
// differently and the template below has to sort either.
int getPriority (const MarkdownParser::LinkResolver& resolver) { return resolver.getResolverPriority(); }
int getPriority (const MarkdownParser::ImageProvider& provider) { return provider.getProviderPriority(); }

// Null is dropped, and so is an item whose type id is already in the list: the one added first
// stays, and the newcomer is destroyed on return.
template <typename Item>
void insertByPriority (std::vector<std::unique_ptr<Item>>& list, std::unique_ptr<Item> item)
{
    if (item == nullptr)
        return;

    for (const auto& existing : list)
        if (existing->getTypeId() == item->getTypeId())
            return;

    // Higher priorities first; a newcomer goes behind every entry of its own priority, so the earlier added is asked first.
    const auto priority = getPriority (*item);
    // With priorities 5, 3, 3 in the list, a new 4 stops at the first 3 and lands behind the 5,
    // while a new 3 finds nothing lower and goes to the end.
    const auto place = std::find_if (list.begin(), list.end(), [priority] (const auto& existing) { return getPriority (*existing) < priority; });

    list.insert (place, std::move (item));
}
} // namespace

MarkdownParser::Element* MarkdownParser::getElement (int index) const
{
    return juce::isPositiveAndBelow (index, elements.size()) ? elements[(size_t) index].get() : nullptr;
}

void MarkdownParser::setStyleData (const MarkdownStyleData& newStyle)
{
    styleData = newStyle;

    // Elements may keep a copy of the style from when they were made, as MarkdownTable does, so
    // existing text has to be parsed again to show the new one.
    if (markdownCode.isNotEmpty())
        setNewText (markdownCode);
}

// Does not parse, so elements that already copied the style keep the old size until the text is
// parsed again.
void MarkdownParser::setDefaultTextSize (float size) { styleData.fontSize = size; }

void MarkdownParser::setImageProvider (std::unique_ptr<ImageProvider> provider) { insertByPriority (imageProviders, std::move (provider)); }
void MarkdownParser::setLinkResolver (std::unique_ptr<LinkResolver> resolver) { insertByPriority (linkResolvers, std::move (resolver)); }

void MarkdownParser::clearResolvers()
{
    imageProviders.clear();
    linkResolvers.clear();
}

void MarkdownParser::setDatabaseHolder (MarkdownDatabaseSource* holder) noexcept { databaseHolder = holder; }
void MarkdownParser::setFooterFactory (FooterFactory factory) { footerFactory = std::move (factory); }

juce::File MarkdownParser::getLinkRoot() const { return databaseHolder != nullptr ? databaseHolder->getPagesRootFolder() : juce::File(); }

juce::Font MarkdownParser::getRegularFont() const { return styleData.getFont(); }
juce::Font MarkdownParser::getCodeFont() const { return fonts::monospace (styleData.fontSize); }

bool MarkdownParser::gotoLink (const DocLink& link)
{
    // An anchor only moves within the page, where handed on it replaced the page; and a link becomes the last one only
    // once no resolver handled it, as a web link opened elsewhere left the page but made a second click on it do nothing.
    if (link.getType() == DocLink::Type::Anchor)
    {
        lastLink = lastLink.withAnchor (link.toString (DocLink::Format::AnchorOnly));
        revealCurrentAnchor();
        return true;
    }

    // The page is already shown, so its text is not resolved or parsed again; only the anchor is
    // taken over and revealed.
    if (link.toString (DocLink::Format::UrlOnly) == lastLink.toString (DocLink::Format::UrlOnly))
    {
        lastLink = link;
        revealCurrentAnchor();
        return true;
    }

    for (const auto& resolver : linkResolvers)
        if (resolver->onLinkClicked (link))
            return true;

    const auto previousAnchor = lastLink.toString (DocLink::Format::AnchorOnly);
    lastLink = link;
    setNewText (resolveLink (link).replace ("\r\n", "\n"));

    if (const auto anchor = link.toString (DocLink::Format::AnchorOnly); anchor.isEmpty() || anchor != previousAnchor)
        revealCurrentAnchor();

    return true;
}

// Empty text counts as no answer and passes the link to the next resolver. When none answers, the
// message itself is returned, and gotoLink() shows it as the page.
juce::String MarkdownParser::resolveLink (const DocLink& link)
{
    for (const auto& resolver : linkResolvers)
        if (auto text = resolver->getMarkdownFor (link); text.isNotEmpty())
            return text;

    return "Can't resolve link " + link.toString (DocLink::Format::UrlAndAnchor);
}

// An invalid image passes the link to the next provider. When none has one, the result is a null
// image, which a table cell lays out with height 0.
juce::Image MarkdownParser::resolveImage (const DocLink& link, float width)
{
    for (const auto& provider : imageProviders)
        if (auto image = provider->createImageFor (link, width); image.isValid())
            return image;

    return {};
}

juce::Array<DocLink> MarkdownParser::getImageLinks() const
{
    juce::Array<DocLink> links;

    for (const auto& element : elements)
        element->addImageLinks (links);

    return links;
}

// The heights are summed from 0, so y has to be measured from the top of the document; of the
// area, only the left edge and the width count. An element's bottom is exclusive, so a point on
// the border belongs to the next one.
HyperLink MarkdownParser::getHyperLink (juce::Point<int> position, juce::Rectangle<float> area)
{
    if (! hasLinks)
        return {};

    const auto x = (float) position.x, y = (float) position.y;
    auto top = 0.0f;

    for (const auto& element : elements)
    {
        const auto bottom = top + element->getTopMargin() + element->getHeightForWidthCached (area.getWidth());

        if (x >= area.getX() && y >= top && x < area.getRight() && y < bottom)
        {
            const HyperLink* best = nullptr;
            const auto inside = juce::Point<float> (x - area.getX(), y - top);

            // Link areas are relative to the element's top, with its margin included. Where
            // several contain the point, the smallest wins, so a link inside a larger one can
            // still be hit.
            for (const auto& link : element->hyperLinks)
                if (link.area.contains (inside))
                    if (best == nullptr || link.area.getWidth() * link.area.getHeight() < best->area.getWidth() * best->area.getHeight())
                        best = &link;

            if (best != nullptr)
                return *best;
        }

        top = bottom;
    }

    return {};
}

HyperLink MarkdownParser::getHyperLink (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    return getHyperLink (e.getPosition(), area);
}

DocLink MarkdownParser::getLinkForMouseEvent (const juce::MouseEvent& e, juce::Rectangle<float> area) { return getHyperLink (e, area).url; }

float MarkdownParser::getYForLine (int lineNumber) const
{
    auto sum = 0.0f;

    for (size_t i = 0; i < elements.size(); ++i)
    {
        const auto& element = *elements[i];
        const auto height = element.getTopMargin() + element.getLastHeight();
        const auto line = element.getLineNumber();
        const auto next = i + 1 < elements.size() ? elements[i + 1]->getLineNumber() : line;
        const auto last = std::max (line, next);

        // The test also guarantees that last is greater than line, so the division can't be by
        // zero.
        if (line <= lineNumber && lineNumber < last)
            return sum + (float) (lineNumber - line) / (float) (last - line) * height;

        sum += height;
    }

    return 0.0f;
}

int MarkdownParser::getLineForY (float y) const
{
    auto sum = 0.0f;

    for (size_t i = 0; i < elements.size(); ++i)
    {
        const auto& element = *elements[i];
        const auto height = element.getTopMargin() + element.getLastHeight();
        sum += height;

        if (y < sum)
        {
            const auto line = element.getLineNumber();
            const auto span = i + 1 < elements.size() ? elements[i + 1]->getLineNumber() - line : 0;
            return line + (height > 0.0f ? juce::roundToInt ((1.0f - (sum - y) / height) * (float) span) : 0);
        }
    }

    return 0;
}
} // namespace vexa
