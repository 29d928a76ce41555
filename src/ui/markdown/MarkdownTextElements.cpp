/*
 * Lays out, draws, searches and exports the text parts of a page: paragraphs, rulers, headlines,
 * lists and quoted lines. For the parts that hold text, getHeightForWidth() has to run before
 * draw(): it wraps the text, keeps the result in a layout member and places the link areas, and
 * draw() paints that layout without wrapping again. Each layout holds a copy of the parent's
 * style, so a changed style reaches the text with the next layout pass. The HTML and copy methods
 * work from the parsed members and need no layout.
 */
#include "ui/markdown/MarkdownTextElements.h"

#include "ui/markdown/Markdown2HtmlConverter.h"

namespace vexa
{
namespace
{
using Html = Markdown2HtmlConverter;

void drawMovedCopy (juce::Graphics& g, const MarkdownLayout& layout, juce::Point<float> offset)
{
    // The offsets are added to a copy because draw() may run many times for one layout; on the
    // original they would add up, and the text would wander with each repaint.
    auto copy = layout;
    copy.addXOffset (offset.x);
    copy.addYOffset (offset.y);
    copy.draw (g);
}

juce::String toHtml (const MarkdownText& text)
{
    // The converter counts on through this reference. A single text starts at 0, whereas
    // BulletPointList::generateHtml() shares one counter among all its rows.
    auto counter = 0;
    return Html::textToHtml (text, counter);
}
} // namespace

//==============================================================================
MarkdownParser::TextBlock::TextBlock (MarkdownParser& parser, int line, const MarkdownText& text) : Element (parser, line), content (text)
{
}

float MarkdownParser::TextBlock::getHeightForWidth (float width)
{
    // The layout is made anew for each width, as the offsets below would otherwise pile up on the
    // old one. A layout height of 40 is reported as 50, with innerMargin above and below; the top
    // margin is reported by getTopMargin() alone.
    layout = MarkdownLayout (content, width, parent.getStringWidthFunction());
    layout.addYOffset (getTopMargin());
    layout.styleData = parent.getStyleData();

    // draw() puts the text below the top margin and the inner one.
    layout.updateLinkAreas (hyperLinks, getTopMargin() + innerMargin);
    return layout.getHeight() + 2.0f * innerMargin;
}

void MarkdownParser::TextBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Each cut is limited to the height that is left: an area 7 high loses 5 at the top and 2 at
    // the bottom and ends at 0, not below it.
    area.removeFromTop (std::min (area.getHeight(), innerMargin));
    area.removeFromBottom (std::min (area.getHeight(), innerMargin));
    drawHighlight (g, area);
    drawMovedCopy (g, layout, area.getTopLeft());
}

juce::String MarkdownParser::TextBlock::generateHtml() const { return Html::wrapInTag (toHtml (content), "p"); }

//==============================================================================
void MarkdownParser::HorizontalRuler::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (parent.getStyleData().tableLineColour);

    // The cast cuts the fraction off so that the line lies on a whole pixel row: an area at y
    // 100.6 gets its line at 101.
    if (area.getWidth() > 0.0f)
        g.drawHorizontalLine ((int) (area.getY() + 1.0f), area.getX(), area.getRight());
}

//==============================================================================
MarkdownParser::Headline::Headline (MarkdownParser& parser, int line, int headlineLevel, const juce::String& imageLinkText,
                                    const MarkdownText& text, bool first)
    : Element (parser, line), content (text), level (headlineLevel), isFirst (first), imageURL (DocLink::createWithoutRoot (imageLinkText))
{
    // "Getting Started" becomes "#getting-started". Punctuation stays as it is, and two headlines
    // with the same text get the same anchor.
    anchorURL = "#" + content.getText().trim().toLowerCase().replaceCharacter (' ', '-');

    const auto& style = parser.getStyleData();
    const auto kind = 12 + level;
    const auto margins =
        std::find_if (style.marginTable.begin(), style.marginTable.end(), [kind] (const auto& entry) { return entry.elementKind == kind; });

    // An entry in the style's margin table wins over the computed margins. Without one, at font
    // size 17, level 1 gets 3 * 5 + 15 = 30 above it and level 4 gets 15.
    if (margins != style.marginTable.end())
    {
        topMargin = margins->top;
        bottomMargin = margins->bottom;
    }
    else
    {
        bottomMargin = 10.0f;
        topMargin = (float) (4 - level) * 5.0f * (style.fontSize / 17.0f) + 15.0f;
    }

    // Applies to table margins and computed ones alike, so a level 1 headline further down the
    // page has 50 where the first has 30.
    if (! isFirst)
        topMargin += 20.0f;
}

float MarkdownParser::Headline::getHeightForWidth (float width)
{
    auto& style = parent.styleData;

    layout = MarkdownLayout (content, width, parent.getStringWidthFunction());
    layout.styleData = style;
    // Levels count from 1 and the factors from 0. A level of 0 would wrap round to a huge index,
    // so the parser has to pass at least 1.
    layout.addYOffset (style.headlineSizeFactors[(size_t) level - 1] * style.fontSize);
    layout.styleData.textColour = layout.styleData.codeColour = layout.styleData.linkColour = style.headlineColour;
    layout.styleData.codeBgColour = layout.styleData.linkBgColour = juce::Colour (0x1affffff);

    if (imageURL.isValid())
    {
        // The parent's own style is changed for the length of the resolveImage() call, so that an
        // icon drawn in the text colour comes out in the headline colour. It has to be put back,
        // or the elements laid out later would take the headline colour too. The text layout has
        // its own copy and is not touched.
        const auto textColour = std::exchange (style.textColour, style.headlineColour);
        // The text is laid out first because its height is the size asked for the icon.
        headlineImage = parent.resolveImage (imageURL, layout.getHeight());
        style.textColour = textColour;
    }

    // draw() puts the text below the top margin, and right of the icon when there is one.
    layout.updateLinkAreas (hyperLinks, getTopMargin());

    if (headlineImage.isValid())
    {
        // The same sum as in draw(), so that links stay under their text. An icon 40 wide in a
        // width of 600 moves them by 45; in a width of 42 the gap shrinks to 2 and they move by
        // 42.
        const auto imageWidth = std::min (width, (float) headlineImage.getWidth());
        const auto dx = imageWidth + std::min (width - imageWidth, 5.0f);

        for (auto& link : hyperLinks)
            link.area.translate (dx, 0.0f);
    }

    return layout.getHeight() + bottomMargin;
}

void MarkdownParser::Headline::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    anchorY = area.getY() - 15.0f;
    // With the bottom margin taken off, the lower edge of the area is where the underline goes, so
    // the line lies inside that margin.
    area.removeFromBottom (std::min (area.getHeight(), bottomMargin));

    auto underlineOffset = 0.0f;

    if (headlineImage.isValid())
    {
        const auto imageWidth = std::min (area.getWidth(), (float) headlineImage.getWidth());

        if (! g.getClipBounds().isEmpty())
            g.drawImageAt (headlineImage, juce::roundToInt (area.getX()) + 5, (int) area.getY());

        area.removeFromLeft (imageWidth + std::min (area.getWidth() - imageWidth, 5.0f));
        underlineOffset = 15.0f;
    }

    drawHighlight (g, area);
    g.setColour (juce::Colour (0x33808080));

    // Levels 1 to 3 are underlined. After an icon the line starts 15 further right than the text
    // area.
    if (level < 4)
        g.fillRect (juce::Rectangle<float> (area.getX() + underlineOffset, (float) (int) area.getBottom(),
                                            std::max (0.0f, area.getWidth() - underlineOffset), 1.0f));

    drawMovedCopy (g, layout, area.getTopLeft());
}

void MarkdownParser::Headline::addImageLinks (juce::Array<DocLink>& links)
{
    if (imageURL.isValid())
        links.add (imageURL.withExtraString ("256px"));
}

juce::String MarkdownParser::Headline::generateHtml() const
{
    juce::String html;

    if (imageURL.isValid())
        html << Html::wrapInTag ({}, "img", "src=\"" + Html::escape (imageURL.toString (DocLink::Format::HtmlPath)) + "\"");

    html << toHtml (content);
    // The id is the anchor without its "#", so a link to "#getting-started" finds
    // id="getting-started".
    return Html::wrapInTag (html, "h" + juce::String (level), "id=\"" + Html::escape (anchorURL.substring (1)) + "\"");
}

//==============================================================================
MarkdownParser::BulletPointList::BulletPointList (MarkdownParser& parser, int line, std::vector<Row> listRows)
    : Element (parser, line), rows (std::move (listRows))
{
    // Gathers the links of the rows at once, so that they can be listed before any layout. Their
    // areas are placed by getHeightForWidth().
    hyperLinks.clear();

    for (const auto& row : rows)
        hyperLinks.insert (hyperLinks.end(), row.links.begin(), row.links.end());
}

float MarkdownParser::BulletPointList::getHeightForWidth (float width)
{
    // hyperLinks holds copies of the rows' links, so it is emptied and filled again after each
    // row's areas have been updated; otherwise it would keep old areas and grow with each pass.
    hyperLinks.clear();

    const auto indent = parent.getStyleData().fontSize * 1.2f;
    auto y = 0.0f;

    // Two rows of height 20 give y = 60 and a total of 76. The links of the second row are placed
    // from 10 + 40 + 8 = 58, which counts the top margin, the first row with both gaps, and
    // innerMargin.
    for (auto& row : rows)
    {
        row.layout = MarkdownLayout (row.content, width - indent, parent.getStringWidthFunction());
        row.layout.addXOffset (indent);
        row.layout.styleData = parent.getStyleData();
        y += rowGap;
        row.layout.updateLinkAreas (row.links, getTopMargin() + y + innerMargin);
        y += row.layout.getHeight();
        hyperLinks.insert (hyperLinks.end(), row.links.begin(), row.links.end());
    }

    return 2.0f * innerMargin + y;
}

void MarkdownParser::BulletPointList::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);

    // Every step takes its share from what remains, so no row starts below the area. With height
    // 30 and two rows of 20, the first starts at 18 and gets 12, and the second starts at 30 with
    // 0.
    auto remaining = area.getHeight();
    auto y = area.getY() + std::min (remaining, innerMargin);
    remaining -= std::min (remaining, innerMargin);

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto gap = std::min (remaining, rowGap);
        remaining -= gap;
        const auto rowTop = y + gap;
        const auto rowHeight = std::min (remaining, rows[(size_t) i].layout.getHeight());
        remaining -= rowHeight;

        drawMarker (g, i, { area.getX(), rowTop, area.getWidth(), rowHeight });
        drawMovedCopy (g, rows[(size_t) i].layout, { area.getX(), rowTop });
        y = rowTop + rowHeight;
    }
}

void MarkdownParser::BulletPointList::drawMarker (juce::Graphics& g, int, juce::Rectangle<float> row)
{
    const auto& style = parent.getStyleData();
    const auto font = style.getFont();
    g.setFont (font);
    g.setColour (style.textColour);
    // juce::String takes a plain char literal for ASCII, so the bytes have to be passed as UTF-8.
    g.drawText (juce::CharPointer_UTF8 (" \xe2\x80\xa2 "), row.withY (row.getY() - font.getHeight()), juce::Justification::topLeft, true);
}

void MarkdownParser::EnumerationList::drawMarker (juce::Graphics& g, int rowIndex, juce::Rectangle<float> row)
{
    const auto& style = parent.getStyleData();
    const auto font = style.getBoldFont();
    g.setFont (font);
    g.setColour (style.textColour.withMultipliedAlpha (0.8f));
    // Rows carry no number from the source, so the numbering follows their position and starts at
    // 1.
    g.drawText (juce::String (rowIndex + 1) + ".", row.withX (row.getX() + 5.0f).withY (row.getY() + 3.0f - font.getHeight()),
                juce::Justification::topLeft, true);
}

void MarkdownParser::BulletPointList::searchInContent (const juce::String& search)
{
    juce::RectangleList<float> hits;
    auto offset = rowGap;

    for (const auto& row : rows)
    {
        searchInAttributedString (row.content, search);

        // Each row's hits are collected before the next search replaces searchResults. They move
        // right by the text indent and down by the rows above, whose heights come from the last
        // layout. RectangleList::add() cuts off overlaps, so no spot is highlighted twice.
        for (const auto& hit : searchResults)
            hits.add (hit.translated (parent.getStyleData().fontSize * 1.2f, offset));

        offset += row.layout.getHeight() + rowGap;
    }

    searchResults.assign (hits.begin(), hits.end());
}

juce::String MarkdownParser::BulletPointList::getMarkerForCopy (int) const { return "- "; }
juce::String MarkdownParser::EnumerationList::getMarkerForCopy (int rowIndex) const { return juce::String (rowIndex + 1) + ". "; }

juce::String MarkdownParser::BulletPointList::getTextToCopy() const
{
    juce::String text;

    for (int i = 0; i < (int) rows.size(); ++i)
        text << getMarkerForCopy (i) << rows[(size_t) i].content.getText() << "\n";

    return text;
}

juce::String MarkdownParser::BulletPointList::generateHtml() const
{
    juce::String html;
    auto counter = 0;

    for (const auto& row : rows)
        html << Html::wrapInTag (Html::textToHtml (row.content, counter), "li");

    return Html::wrapInTag (html, getHtmlListTag());
}

//==============================================================================
MarkdownParser::Comment::Comment (MarkdownParser& parser, int line, const MarkdownText& text) : Element (parser, line), content (text) {}

float MarkdownParser::Comment::getUnit() const { return parent.getStyleData().fontSize / 17.0f * 12.0f; }

float MarkdownParser::Comment::getHeightForWidth (float width)
{
    // At font size 17 the unit is 12: a width of 600 wraps the text at 564, and a layout height of
    // 40 is reported as 76. draw() takes 24 off the bottom again, which leaves a box of 52 and an
    // empty strip below it.
    const auto m = getUnit();
    const auto textWidth = width - 2.0f * m;

    layout = MarkdownLayout (content, textWidth - m, parent.getStringWidthFunction());
    layout.addYOffset (getTopMargin() + m);
    layout.addXOffset (m);
    layout.styleData = parent.getStyleData();
    layout.updateLinkAreas (hyperLinks, getTopMargin());
    return layout.getHeight() + 3.0f * m;
}

void MarkdownParser::Comment::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    area.removeFromBottom (std::min (area.getHeight(), 2.0f * getUnit()));
    drawHighlight (g, area);
    g.setColour (juce::Colour (0x33808080));
    g.fillRect (area);
    // The same translucent grey goes over the box a second time, which makes the bar at the left
    // edge stand out, 3 wide at font size 17.
    g.fillRect (area.withWidth (std::max (parent.getStyleData().fontSize / 17.0f * 3.0f, 0.0f)));
    drawMovedCopy (g, layout, area.getTopLeft());
}

void MarkdownParser::Comment::searchInContent (const juce::String& search)
{
    searchInAttributedString (content, search);

    // Moves the hits by the inset that the text has inside its box.
    for (auto& hit : searchResults)
        hit.translate (getUnit(), getUnit());
}

juce::String MarkdownParser::Comment::generateHtml() const { return Html::wrapInTag (toHtml (content), "p", "class=\"comment\""); }
} // namespace vexa
