#pragma once

#include "ui/markdown/MarkdownParser.h"

namespace vexa
{
/** One block of a parsed document. The parser stacks its elements: above each it reserves the top margin, and draw() is
    given the area below it. Link areas and search hits are relative to the element's top, margin included.

    Used on the thread of its parser, which outlives it.
*/
class MarkdownParser::Element
{
public:
    Element (MarkdownParser& parent, int lineNumber);
    virtual ~Element() = default;

    virtual void draw (juce::Graphics&, juce::Rectangle<float> area) = 0;

    /** Without the top margin. */
    virtual float getHeightForWidth (float width) = 0;
    virtual float getTopMargin() const = 0;

    /** Kinds with a child component return it; the element keeps it. */
    virtual juce::Component* createComponent (int maxWidth);

    /** Fills the search hits. */
    virtual void searchInContent (const juce::String&) {}

    virtual void addImageLinks (juce::Array<DocLink>&) {}
    virtual juce::String getTextToCopy() const = 0;

    /** With "{LINK" n "}" where the n-th link's target goes. Text and attributes are escaped. */
    virtual juce::String generateHtml() const { return {}; }

    /** Lays the element out again only for a new width, or when forced. */
    float getHeightForWidthCached (float width, bool forceUpdate = false);
    float getLastHeight() const noexcept { return lastHeight; }
    float getLastWidth() const noexcept { return lastWidth; }

    int getLineNumber() const noexcept { return lineNumber; }

    /** The selection and the search hits. */
    void drawHighlight (juce::Graphics&, juce::Rectangle<float> area);

    /** The marks of search hits, moved by an offset. */
    static void drawSearchHits (juce::Graphics&, const std::vector<juce::Rectangle<float>>& hits, juce::Point<float> offset);

    /** Gives every link the documentation's form of its target, as the resolvers complete it. Fails at the first link
        that no resolver can place. Creates no component, so a worker thread may call it.
    */
    juce::Result resolveLinksForExport();

    juce::String getHtmlWithResolvedLinks() const;

    /** Hits do not overlap; searches shorter than two characters find nothing. Without countNewlines a newline takes no
        place, as the layout draws no glyph for it.
    */
    static std::vector<juce::Range<int>> findSearchRanges (const juce::String& text, const juce::String& search, bool countNewlines);

    std::vector<HyperLink> hyperLinks;
    bool selected = false;
    std::vector<juce::Rectangle<float>> searchResults;

protected:
    void searchInAttributedString (const MarkdownText&, const juce::String& search);

    MarkdownParser& parent;

private:
    float lastWidth = -1.0f, lastHeight = 0.0f;
    const int lineNumber;
};
} // namespace vexa
