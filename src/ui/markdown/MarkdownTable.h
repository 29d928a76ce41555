#pragma once

#include "ui/markdown/MarkdownElement.h"

namespace vexa
{
/** A table: a header row, a divider line that sets each column's width, and rows. A cell that holds only an image link
    shows the picture.

    A divider cell of n dashes is a relative weight n; ":" and a number n give a fixed column of n pixels, stored as
    100000 + n.
*/
class MarkdownParser::MarkdownTable final : public MarkdownParser::Element
{
public:
    static constexpr int fixedWidthOffset = 100000;

    struct Cell
    {
        MarkdownText content;
        DocLink imageURL;
        std::vector<HyperLink> links;

        MarkdownLayout layout;
        juce::Image image;
        juce::Rectangle<float> area;
        int index = 0, length = 0;
    };

    struct Row
    {
        std::vector<Cell> cells;
        int rowIndex = -1; ///< -1 for the header.
        float height = -1.0f;

        static constexpr float cellPadding = 8.0f;
    };

    MarkdownTable (MarkdownParser&, int lineNumber, std::vector<Cell> headerCells, const std::vector<int>& columnLengths,
                   std::vector<std::vector<Cell>> rows);

    void draw (juce::Graphics&, juce::Rectangle<float>) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() const override { return 10.0f; }
    void addImageLinks (juce::Array<DocLink>&) override;
    juce::String getTextToCopy() const override { return "Table"; }
    juce::String generateHtml() const override;

    const Row& getHeaderRow() const noexcept { return headerRow; }
    const std::vector<Row>& getRows() const noexcept { return rows; }

private:
    void updateHeight (Row&, float width, float& y);
    void collectLinks();
    float getTextOffset() const noexcept { return 20.0f - tableStyle.fontSize; }
    static void drawRow (juce::Graphics&, const Row&, juce::Rectangle<float> area, float textOffset);

    Row headerRow;
    std::vector<Row> rows;
    const MarkdownStyleData tableStyle;
};
} // namespace vexa
