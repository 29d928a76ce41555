#include "support/Painting.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "ui/markdown/MarkdownRenderer.h"
#include "ui/markdown/MarkdownTable.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
const juce::Colour pictureColour { 0xff00ff00 }, bandColour { 0xff202020 }, bodyColour { 0xff101010 }, lineColour { 0xffff0000 },
    linkColour { 0xffff00ff };

/** Serves a 40 x 30 picture for "/pic.png" and nothing else, and keeps the widths it was asked for. */
struct PictureProvider final : MarkdownParser::ImageProvider
{
    PictureProvider (MarkdownParser* p, juce::Array<float>& widthsToFill) : ImageProvider (p), widths (widthsToFill) {}

    int getProviderPriority() const override { return 100; }

    juce::Image createImageFor (const DocLink& link, float width) override
    {
        widths.add (width);

        if (link.toString (DocLink::Format::UrlOnly) != "/pic.png")
            return {};

        juce::Image image (juce::Image::ARGB, 40, 30, true);
        image.clear (image.getBounds(), pictureColour);
        return image;
    }

    std::unique_ptr<ImageProvider> createCopyFor (MarkdownParser& p) const override
    {
        return std::make_unique<PictureProvider> (&p, widths);
    }
    juce::Identifier getTypeId() const override { return "PictureProvider"; }

    juce::Array<float>& widths;
};

MarkdownStyleData makeTableStyle (float fontSize = 18.0f)
{
    MarkdownStyleData style;
    style.fontSize = fontSize;
    style.tableBgColour = bodyColour;
    style.tableHeaderBgColour = bandColour;
    style.tableLineColour = lineColour;
    style.linkColour = linkColour;
    return style;
}

struct TablePage
{
    explicit TablePage (const juce::String& text) : parser ({})
    {
        parser.setStyleData (makeTableStyle());
        parser.setImageProvider (std::make_unique<PictureProvider> (&parser, widths));
        parser.setNewText (text);
    }

    MarkdownParser::MarkdownTable& table() { return dynamic_cast<MarkdownParser::MarkdownTable&> (*parser.getElement (0)); }

    /** The table drawn into the area below its top margin, as the renderer draws it. */
    juce::Image draw (float width)
    {
        const auto height = table().getHeightForWidth (width);
        juce::Image image (juce::Image::ARGB, (int) width, (int) std::ceil (height), true);
        juce::Graphics g (image);
        table().draw (g, { 0.0f, 0.0f, width, height });
        return image;
    }

    juce::Array<float> widths;
    MarkdownParser parser;
};

TEST (MarkdownTable, SharesTheWidthByItsDividerBesideFixedColumns)
{
    TablePage page ("| a | b | c |\n| --- | ------ | :120 |\n| 1 | 2 | 3 |\n| ![none](/none.png) |\n");
    ASSERT_TRUE (page.parser.getParseResult().wasOk()) << page.parser.getParseResult().getErrorMessage();

    auto& table = page.table();
    const auto height = table.getHeightForWidth (480.0f);

    const auto& header = table.getHeaderRow();
    ASSERT_EQ (header.cells.size(), 3u);

    struct Column
    {
        float x, width;
    };

    const Column expected[] = { { 0.0f, 160.0f }, { 160.0f, 320.0f }, { 480.0f, 120.0f } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (header.cells[i].area.getX(), expected[i].x) << i;
        EXPECT_FLOAT_EQ (header.cells[i].area.getWidth(), expected[i].width) << i;
    }

    const auto& rows = table.getRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_GT (header.height, 16.0f);
    EXPECT_GT (rows[0].height, 16.0f);
    EXPECT_FLOAT_EQ (rows[1].height, 16.0f + 40.0f) << "the padding around the parser's own empty picture";
    EXPECT_FLOAT_EQ (height, 20.0f + header.height + rows[0].height + rows[1].height);
}

TEST (MarkdownTable, ShowsACellsPictureCentredAndListsImagesHeaderFirst)
{
    TablePage page ("| Name | ![head](/head.png) |\n| --- | --- |\n| wave | ![wave](/pic.png) |\n| ![none](/none.png) | gone |\n");
    ASSERT_TRUE (page.parser.getParseResult().wasOk()) << page.parser.getParseResult().getErrorMessage();

    auto& table = page.table();
    const auto picture = page.draw (400.0f);

    // Two columns of 200, so a picture is asked for at 200 - 2 x 8 - 4.
    EXPECT_TRUE (page.widths.contains (180.0f));

    const auto& row = table.getRows()[0];
    EXPECT_FLOAT_EQ (row.height, 16.0f + 30.0f);

    const auto rowTop = 10 + (int) table.getHeaderRow().height;
    const juce::Rectangle<int> centred (200 + (200 - 40) / 2, rowTop + (46 - 30) / 2, 40, 30);
    EXPECT_EQ (test::countPixels (picture, centred, pictureColour, 0), 40 * 30);
    EXPECT_EQ (test::countPixels (picture, picture.getBounds(), pictureColour, 0), 40 * 30);

    juce::Array<DocLink> links;
    table.addImageLinks (links);
    juce::StringArray urls;

    for (const auto& link : links)
        urls.add (link.toString (DocLink::Format::UrlOnly));

    EXPECT_EQ (urls.joinIntoString (","), "/head.png,/pic.png,/none.png");
}

TEST (MarkdownTable, DrawsItsBandFrameAndGrid)
{
    TablePage page ("| Name | Range |\n| --- | --- |\n| Dry | 0 dB |\n| Wet | -12 dB |\n");
    const auto picture = page.draw (400.0f);
    auto& table = page.table();

    const auto top = 10 + (int) table.getHeaderRow().height;
    const auto rowsBottom = top + (int) (table.getRows()[0].height + table.getRows()[1].height);

    EXPECT_EQ (picture.getPixelAt (100, 10), lineColour) << "frame above the band";
    EXPECT_EQ (picture.getPixelAt (3, 12), bandColour);
    EXPECT_EQ (picture.getPixelAt (3, top + 3), bodyColour);

    for (const auto x : { 0, 200, 399 })
        EXPECT_EQ (picture.getPixelAt (x, top + 3), lineColour) << x;

    EXPECT_EQ (picture.getPixelAt (100, top + 3), bodyColour) << "no line inside a column";
    EXPECT_EQ (picture.getPixelAt (100, rowsBottom), lineColour) << "a line under the last row";

    // A table without header cells still has a line where its rows begin.
    MarkdownParser parser ({});
    parser.setStyleData (makeTableStyle());
    MarkdownParser::MarkdownTable::Cell cell;
    cell.content.append ("only", parser.getStyleData().getFont(), juce::Colours::white, 0);
    std::vector<std::vector<MarkdownParser::MarkdownTable::Cell>> rows (1);
    rows[0].push_back (std::move (cell));
    MarkdownParser::MarkdownTable headless (parser, 0, {}, { 3 }, std::move (rows));

    const auto height = headless.getHeightForWidth (200.0f);
    juce::Image image (juce::Image::ARGB, 200, (int) std::ceil (height), true);
    {
        juce::Graphics g (image);
        headless.draw (g, { 0.0f, 0.0f, 200.0f, height });
    }

    EXPECT_FLOAT_EQ (height, 20.0f + headless.getRows()[0].height);
    EXPECT_EQ (image.getPixelAt (100, 10), lineColour);
}

/** Shows a renderer as a view does. */
struct PageView final : juce::Component
{
    explicit PageView (MarkdownRenderer& r) : renderer (r) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        renderer.draw (g, getLocalBounds().toFloat());
    }

    MarkdownRenderer& renderer;
};

TEST (MarkdownTable, HitsACellsLinkWhereItIsDrawn)
{
    for (const auto fontSize : { 14.0f, 18.0f, 24.0f })
    {
        MarkdownRenderer renderer ({});
        renderer.setStyleData (makeTableStyle (fontSize));
        renderer.setNewText ("| Name |\n| --- |\n| first |\n| see [the glossary](glossary) |\n");

        PageView view (renderer);
        view.setSize (400, (int) std::ceil (renderer.getHeightForWidth (400.0f)));

        const auto& links = renderer.getElement (0)->hyperLinks;
        ASSERT_EQ (links.size(), 1u) << fontSize;

        const auto area = links.front().area.getSmallestIntegerContainer();
        const auto picture = test::paintToImage (view);

        EXPECT_GT (test::countPixels (picture, area, linkColour), 20) << fontSize;
        EXPECT_EQ (test::countPixels (picture, area.withHeight (4).translated (0, -4), linkColour), 0) << fontSize;
        EXPECT_EQ (test::countPixels (picture, area.withHeight (4).translated (0, area.getHeight()), linkColour), 0) << fontSize;

        const auto hit = renderer.getHyperLink (area.getCentre(), view.getLocalBounds().toFloat());
        EXPECT_TRUE (hit.valid) << fontSize;
        EXPECT_EQ (hit.displayString, "the glossary") << fontSize;
    }
}
} // namespace
} // namespace vexa
