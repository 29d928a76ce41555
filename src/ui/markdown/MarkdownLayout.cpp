/*
 * Turns the runs of a text into positioned glyphs, wrapped at words, and sorts them into normal
 * text, code and links, with boxes to paint behind the last two. The constructor does all the
 * layout, so another width needs another object; the other methods paint, move or measure its
 * result. Each link area keeps the character range of its run, by which updateLinkAreas finds the
 * link it belongs to.
 */
#include "ui/markdown/MarkdownLayout.h"

#include <cwctype>

namespace vexa
{
namespace
{
bool isBlank (juce::juce_wchar c) { return std::iswspace ((wint_t) c) != 0; }
} // namespace

MarkdownLayout::MarkdownLayout (const MarkdownText& text, float width, StringWidthFunction measure, bool allNormal)
    : stringWidthFunction (measure ? std::move (measure)
                                   : [] (const juce::Font& font, const juce::String& s) { return font.getStringWidthFloat (s); })
{

    if (width == 0.0f)
        return;

    auto x = 0.0f, y = 0.0f;
    // Lives outside the loop over the runs, so a space at the end of one run still counts for the
    // word that opens the next. Once a blank sets it, it stays set until a wrap or a line break
    // clears it.
    auto afterSpace = false;
    auto runStart = 0;

    // Every run starts 2 further on, the first too, so that the text starts at 2 as every wrapped line does: a change of
    // font or colour leaves a gap of 2, which the box of code or a link fills.
    for (const auto& run : text.runs)
    {
        x += 2.0f;

        const auto characters = run.text.length();
        // Counted over all runs, so the range is a position in the whole text, not in this run.
        const auto range = juce::Range<int> (runStart, runStart + characters);
        runStart += characters;

        juce::Array<int> glyphNumbers;
        juce::Array<float> offsets;
        run.font.getGlyphPositions (run.text, glyphNumbers, offsets);

        juce::Array<juce::PositionedGlyph> glyphs;
        auto character = run.text.getCharPointer();

        for (int i = 0; i < glyphNumbers.size() && ! character.isEmpty(); ++i, ++character)
        {
            const auto c = *character;
            // JUCE adds one more offset for the right edge of the last glyph, so i + 1 exists for
            // that one too.
            const auto glyphWidth = offsets[i + 1] - offsets[i];
            auto ws = isBlank (c) || afterSpace;

            if (ws)
            {
                auto wordEnd = character;

                while (! wordEnd.isEmpty() && ! isBlank (*wordEnd))
                    ++wordEnd;

                const auto word = juce::String (character, wordEnd);
                const auto wordWidth = word.isEmpty() ? 0.0f : stringWidthFunction (run.font, word);

                // Allows one pixel of slack: at a width of 100, a word of 20 at x = 80 stays,
                // while one of 25 would reach 105 and wraps. After a wrap nothing is tested until
                // the next blank, so a word wider than the line runs past the edge instead of
                // being cut.
                if (x + wordWidth > width + 1.0f || c == '\n')
                {
                    y += run.font.getHeight() * 1.5f;
                    x = 2.0f;
                    ws = false;

                    if (c == '\n')
                    {
                        afterSpace = false;
                        continue;
                    }
                }
            }

            glyphs.add (juce::PositionedGlyph (run.font, c, glyphNumbers[i], x, y, glyphWidth, c == ' ' || (c >= 9 && c <= 13)));
            afterSpace = ws;
            x += glyphWidth;
        }

        const auto isLink = (run.flags & MarkdownText::link) != 0 && ! allNormal;
        const auto isCode = (run.flags & MarkdownText::code) != 0;

        juce::GlyphArrangement linkText;
        // Code inside a link goes with the link. allNormal changes only where the glyphs go; the
        // boxes and link areas below are still made.
        auto& target = isLink ? linkText : (isCode && ! allNormal ? codeText : normalText);
        juce::RectangleList<float> boxes;

        for (const auto& glyph : glyphs)
        {
            target.addGlyph (glyph);
            const auto box = juce::Rectangle<float> (glyph.getLeft() - 2.0f, glyph.getBaselineY() - run.font.getAscent(),
                                                     glyph.getRight() - glyph.getLeft() + 4.0f, run.font.getHeight());

            if ((run.flags & MarkdownText::link) != 0)
                boxes.add (box);

            if (isCode)
                codeBoxes.add (box);
        }

        // Nothing here consolidates: with float edges, JUCE's consolidation can go round for ever.
        if ((run.flags & MarkdownText::link) != 0 && ! boxes.isEmpty())
        {
            // One rectangle encloses the whole run, so a link wrapped over two lines gets an area
            // as tall as both.
            linkBoxes.add (boxes.getBounds());
            linkAreas.push_back ({ boxes.getBounds(), range });
        }

        if (isLink)
            linkTexts.push_back (std::move (linkText));
    }
}

void MarkdownLayout::draw (juce::Graphics& g) const
{
    g.setColour (styleData.codeBgColour);
    g.fillRectList (codeBoxes);
    g.setColour (styleData.linkBgColour);
    g.fillRectList (linkBoxes);
    g.setColour (styleData.textColour);
    normalText.draw (g);
    g.setColour (styleData.codeColour);
    codeText.draw (g);
    g.setColour (styleData.linkColour);

    for (const auto& link : linkTexts)
        link.draw (g);
}

void MarkdownLayout::addOffset (juce::Point<float> delta)
{
    // A count of -1 means every glyph to the end. Glyphs, boxes and areas must move together, or
    // backgrounds and links would no longer lie at their text.
    normalText.moveRangeOfGlyphs (0, -1, delta.x, delta.y);
    codeText.moveRangeOfGlyphs (0, -1, delta.x, delta.y);

    for (auto& link : linkTexts)
        link.moveRangeOfGlyphs (0, -1, delta.x, delta.y);

    codeBoxes.offsetAll (delta);
    linkBoxes.offsetAll (delta);

    for (auto& link : linkAreas)
        link.area += delta;
}

void MarkdownLayout::addXOffset (float dx) { addOffset ({ dx, 0.0f }); }
void MarkdownLayout::addYOffset (float dy) { addOffset ({ 0.0f, dy }); }

float MarkdownLayout::getHeight() const
{
    // Both start at 0, the first baseline: an ascent of 12, a second baseline at 24 and a descent
    // of 4 give 28 + 12 = 40. Measure before moving the layout, since shifted down by 50 it would
    // give 78.
    auto top = 0.0f, bottom = 0.0f;

    const auto include = [&] (const juce::GlyphArrangement& glyphs)
    {
        for (const auto& glyph : glyphs)
        {
            const auto bounds = glyph.getBounds();

            if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
            {
                top = std::min (top, bounds.getY());
                bottom = std::max (bottom, bounds.getBottom());
            }
        }
    };

    for (const auto& link : linkTexts)
        include (link);

    include (normalText);
    include (codeText);
    return bottom - top;
}

void MarkdownLayout::updateLinkAreas (std::vector<HyperLink>& links, float dy) const
{
    // Ranges must be equal, not just overlap. A link without a match keeps its old area, and of
    // several links with the same range only the first is updated.
    for (const auto& linkArea : linkAreas)
        for (auto& link : links)
            if (link.urlRange == linkArea.range)
            {
                link.area = linkArea.area.translated (0.0f, dy);
                break;
            }
}
} // namespace vexa
