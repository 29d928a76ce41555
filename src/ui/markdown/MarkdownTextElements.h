/*
 * Declares the text elements that a parsed markdown page is made of, each bound to the parser that
 * made it and to a source line. An element reports its height for a width and its top margin
 * separately, and is then drawn into an area. The parsed text is fixed at construction, while
 * layouts, link areas and icons are derived from it and replaced with every layout pass. The
 * numbered list reuses the bullet list whole and changes only its markers and its HTML tag.
 */
#pragma once

#include "ui/markdown/MarkdownElement.h"

namespace vexa
{
/** A paragraph. */
class MarkdownParser::TextBlock final : public MarkdownParser::Element
{
public:
    TextBlock (MarkdownParser&, int lineNumber, const MarkdownText&);

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return 10.0f; }
    void searchInContent (const juce::String& search) override { searchInAttributedString (content, search); }
    juce::String getTextToCopy() const override { return content.getText(); }
    juce::String generateHtml() const override;

    const MarkdownText content;

private:
    // Used by both the height and the drawing; a change to one side alone would shift the text
    // away from its link areas.
    static constexpr float innerMargin = 5.0f;
    MarkdownLayout layout;
};

/** A line across the page, from "---", "___" or "***". */
class MarkdownParser::HorizontalRuler final : public MarkdownParser::Element
{
public:
    using Element::Element;

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    // Fixed for all widths and font sizes, as there is no text to wrap.
    float getHeightForWidth (float) override { return 22.0f; }
    float getTopMargin() const override { return 10.0f; }
    juce::String getTextToCopy() const override { return {}; }
};

/** "#" to "####", with an optional icon before the text. Its anchor is where links to it scroll. */
class MarkdownParser::Headline final : public MarkdownParser::Element
{
public:
    Headline (MarkdownParser&, int lineNumber, int level, const juce::String& imageLinkText, const MarkdownText&, bool isFirst);

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return topMargin; }
    void searchInContent (const juce::String& search) override { searchInAttributedString (content, search); }
    void addImageLinks (juce::Array<DocLink>&) override;
    juce::String getTextToCopy() const override { return content.getText(); }
    juce::String generateHtml() const override;

    int getLevel() const noexcept { return level; }

    /** "#" and the text, lower case, with "-" for blanks. */
    const juce::String& getAnchorURL() const noexcept { return anchorURL; }

    /** Where the headline begins, above its margin. The renderer's layout sets it. */
    float anchorY = 0.0f;

    const MarkdownText content;

private:
    const int level;
    // Keeps the first headline from getting the extra space that sets later ones apart from the
    // text above.
    const bool isFirst;
    const DocLink imageURL;
    juce::String anchorURL;
    // Settled in the constructor from the style of that moment. A later change of font size alters
    // the text but not these margins.
    float topMargin = 0.0f, bottomMargin = 10.0f;
    MarkdownLayout layout;
    // Resolved during layout and painted by draw(). It stays invalid without an icon link, and
    // then the text takes the full width.
    juce::Image headlineImage;
};

/** Items of one source line each, after "-". */
class MarkdownParser::BulletPointList : public MarkdownParser::Element
{
public:
    // One item with its own layout, so that rows of different heights can follow one another.
    struct Row
    {
        MarkdownText content;
        // The link areas are updated here first and then copied to the element's hyperLinks.
        std::vector<HyperLink> links;
        MarkdownLayout layout;
    };

    BulletPointList (MarkdownParser&, int lineNumber, std::vector<Row> rows);

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return 10.0f; }
    void searchInContent (const juce::String&) override;
    juce::String getTextToCopy() const override;
    juce::String generateHtml() const override;

    virtual juce::String getHtmlListTag() const { return "ul"; }

    int getNumRows() const noexcept { return (int) rows.size(); }

protected:
    /** Where the marker of a row goes, and what it says. */
    virtual void drawMarker (juce::Graphics&, int rowIndex, juce::Rectangle<float> row);
    // Includes the blank after the marker, since getTextToCopy() puts the item's text directly
    // behind it.
    virtual juce::String getMarkerForCopy (int rowIndex) const;

    // Layout and drawing both step by these values, rowGap before each row and innerMargin at the
    // ends. They have to stay in step, or links and text drift apart.
    static constexpr float innerMargin = 8.0f, rowGap = 10.0f;
    std::vector<Row> rows;
};

/** Numbered items after "1.", which may run over several lines. */
class MarkdownParser::EnumerationList final : public MarkdownParser::BulletPointList
{
public:
    using BulletPointList::BulletPointList;

    juce::String getHtmlListTag() const override { return "ol"; }

private:
    // Private here, yet still reached through the virtual calls in the base class's draw() and
    // getTextToCopy().
    void drawMarker (juce::Graphics&, int rowIndex, juce::Rectangle<float> row) override;
    juce::String getMarkerForCopy (int rowIndex) const override;
};

/** A line quoted with ">". */
class MarkdownParser::Comment final : public MarkdownParser::Element
{
public:
    Comment (MarkdownParser&, int lineNumber, const MarkdownText&);

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return getUnit(); }
    void searchInContent (const juce::String&) override;
    juce::String getTextToCopy() const override { return content.getText(); }
    juce::String generateHtml() const override;

    const MarkdownText content;

private:
    // The spacing that margin, inset and padding are built from. It grows with the font, 12 at
    // size 17 and 24 at size 34.
    float getUnit() const;

    MarkdownLayout layout;
};
} // namespace vexa
