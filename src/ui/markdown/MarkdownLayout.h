#pragma once

#include "ui/markdown/HyperLink.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/style/MarkdownStyleData.h"

namespace vexa
{
/** One block of text laid out for a width, as glyphs in three groups: normal text, code and links.

    It wraps words itself, with a measuring function that the owner hands in, so that every text of a document is measured
    alike. y is the baseline: the first line's glyphs reach above 0 by their ascent. It draws in the colours of its own
    style data, not those of the runs. Any thread, one at a time.
*/
class MarkdownLayout
{
public:
    using StringWidthFunction = std::function<float (const juce::Font&, const juce::String&)>;

    struct LinkArea
    {
        juce::Rectangle<float> area;
        juce::Range<int> range;
    };

    /** A width of 0 leaves it empty. With allNormal every glyph goes into the normal text, where a search finds it. */
    MarkdownLayout (const MarkdownText& = {}, float width = 0.0f, StringWidthFunction = {}, bool allNormal = false);

    void draw (juce::Graphics&) const;

    void addXOffset (float);
    void addYOffset (float);

    /** From the top of the first line to the bottom of the last. */
    float getHeight() const;

    /** Gives each link area to the link of the same characters, moved down by dy. */
    void updateLinkAreas (std::vector<HyperLink>&, float dy) const;

    const juce::GlyphArrangement& getNormalText() const noexcept { return normalText; }
    const std::vector<LinkArea>& getLinkAreas() const noexcept { return linkAreas; }
    const juce::RectangleList<float>& getCodeBoxes() const noexcept { return codeBoxes; }

    MarkdownStyleData styleData;

private:
    void addOffset (juce::Point<float>);

    StringWidthFunction stringWidthFunction;
    juce::GlyphArrangement normalText, codeText;
    std::vector<juce::GlyphArrangement> linkTexts;
    juce::RectangleList<float> codeBoxes, linkBoxes;
    std::vector<LinkArea> linkAreas;
};
} // namespace vexa
