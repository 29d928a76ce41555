/*
 * Lays out and draws a table and supplies its links, pictures and HTML. The constructor numbers
 * the cells and gives them the divider's column lengths; getHeightForWidth() turns these into
 * pixel widths, builds the text layouts, fetches the pictures and stores the row heights. draw()
 * only reads those results, so a layout has to come first. Link areas are computed during layout
 * and must match where draw() puts the text, so offsets in the two have to change together.
 */
#include "ui/markdown/MarkdownTable.h"

#include "ui/markdown/Markdown2HtmlConverter.h"

namespace vexa
{
namespace
{
using Html = Markdown2HtmlConverter;
}

MarkdownParser::MarkdownTable::MarkdownTable (MarkdownParser& parser, int line, std::vector<Cell> headerCells,
                                              const std::vector<int>& columnLengths, std::vector<std::vector<Cell>> bodyRows)
    : Element (parser, line), tableStyle (parser.getStyleData())
{
    // Lengths are matched to cells by position. A cell beyond the divider's last column gets 0 and
    // so ends up with no width.
    const auto adopt = [&] (std::vector<Cell> cells, int rowIndex)
    {
        Row row;
        row.rowIndex = rowIndex;

        for (size_t i = 0; i < cells.size(); ++i)
        {
            cells[i].index = (int) i;
            cells[i].length = i < columnLengths.size() ? columnLengths[i] : 0;
        }

        row.cells = std::move (cells);
        return row;
    };

    headerRow = adopt (std::move (headerCells), -1);

    for (size_t r = 0; r < bodyRows.size(); ++r)
        rows.push_back (adopt (std::move (bodyRows[r]), (int) r));

    // Gathered here too, so that an export, which never lays the table out, finds every cell's link in order.
    collectLinks();
}

// The element's list holds copies of the cells' links, and mouse lookups read only that list. It
// has to be rebuilt whenever a layout has moved the areas in the cells. The order is header first,
// then the rows from left to right.
void MarkdownParser::MarkdownTable::collectLinks()
{
    hyperLinks.clear();

    for (const auto* row : { &headerRow })
        for (const auto& cell : row->cells)
            hyperLinks.insert (hyperLinks.end(), cell.links.begin(), cell.links.end());

    for (const auto& row : rows)
        for (const auto& cell : row.cells)
            hyperLinks.insert (hyperLinks.end(), cell.links.begin(), cell.links.end());
}

// Lays out one row; y comes in as the height of the rows above and leaves with this row added.
void MarkdownParser::MarkdownTable::updateHeight (Row& row, float width, float& y)
{
    constexpr auto padding = Row::cellPadding;
    row.height = 0.0f;

    auto totalLength = 0;

    // Only relative weights are summed; a fixed column's 100000 offset would swamp them.
    for (const auto& cell : row.cells)
        if (cell.length <= fixedWidthOffset)
            totalLength += cell.length;

    auto x = 0.0f;

    for (auto& cell : row.cells)
    {
        // A length of 100120 is a fixed 120 pixels. Weights 1 and 3 at a width of 400 give columns
        // of 100 and 300. Without any weight the result is 0, which also avoids dividing by zero.
        const auto columnWidth = cell.length > fixedWidthOffset ? (float) (cell.length - fixedWidthOffset)
                                 : totalLength < 1              ? 0.0f
                                                                : (float) cell.length / (float) totalLength * width;
        const auto textWidth = columnWidth - 2.0f * padding;

        cell.layout = MarkdownLayout (cell.content, textWidth, parent.getStringWidthFunction());
        cell.layout.styleData = parent.getStyleData();

        auto height = 0.0f;

        // A cell without text is treated as a picture. In a column of 100, text gets 84 after the
        // padding, and a picture is requested for 80. A picture that can't be found has height 0,
        // so the row keeps at least its padding of 16.
        if (! cell.content.isEmpty())
            height = cell.layout.getHeight();
        else
        {
            cell.image = parent.resolveImage (cell.imageURL, textWidth - 4.0f);
            height = (float) cell.image.getHeight();
        }

        row.height = std::max (row.height, 2.0f * padding + height);

        // These offsets are stored in the layout and are relative to the row; drawRow() adds the
        // row's own position later. The link areas have to be updated after both shifts, or they
        // would miss them.
        cell.layout.addYOffset (2.0f * padding + 10.0f);
        cell.layout.addXOffset (x + padding);
        // draw() puts the row 20 below the element's top and lifts its text by the offset.
        cell.layout.updateLinkAreas (cell.links, 20.0f - getTextOffset() + y);

        cell.area = { x, 0.0f, columnWidth, row.height };
        x += columnWidth;
    }

    y += row.height;
}

float MarkdownParser::MarkdownTable::getHeightForWidth (float width)
{
    // The 20 is the 10 above and 10 below the table that draw() cuts off again; the top margin is
    // not part of it. A header and one row of 40 each give 100.
    auto height = 20.0f, y = 0.0f;

    for (auto* row :
         [&]
         {
             std::vector<Row*> all { &headerRow };

             for (auto& r : rows)
                 all.push_back (&r);

             return all;
         }())
    {
        updateHeight (*row, width, y);
        height += row->height;
    }

    // Must follow the loop, as updateHeight() changes only the links held by the cells.
    collectLinks();
    return height;
}

void MarkdownParser::MarkdownTable::drawRow (juce::Graphics& g, const Row& row, juce::Rectangle<float> area, float textOffset)
{
    for (const auto& cell : row.cells)
    {
        if (! cell.image.isValid())
        {
            // Shifted on a copy, because the stored layout is used for every paint and would
            // otherwise drift further each time.
            auto copy = cell.layout;
            copy.addYOffset (area.getY() - textOffset);
            copy.addXOffset (area.getX());
            copy.draw (g);
            continue;
        }

        // A picture is painted with the current opacity, which could still come from a translucent
        // table colour.
        g.setOpacity (1.0f);

        // Pictures keep their own size and are centred in the cell: one 60 wide in a column of 100
        // starts 20 from its left edge.
        if (! g.getClipBounds().isEmpty())
            g.drawImageAt (cell.image,
                           (int) (area.getX() + cell.area.getX() + (cell.area.getWidth() - (float) cell.image.getWidth()) * 0.5f),
                           (int) (area.getY() + cell.area.getY() + (area.getHeight() - (float) cell.image.getHeight()) * 0.5f));
    }
}

void MarkdownParser::MarkdownTable::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    area.removeFromTop (std::min (area.getHeight(), 10.0f));
    area.removeFromBottom (std::min (area.getHeight(), 10.0f));

    g.setColour (tableStyle.tableBgColour);
    g.fillRect (area);

    const auto headerHeight = std::min (area.getHeight(), headerRow.height);
    g.setColour (tableStyle.tableHeaderBgColour);
    g.fillRect (area.getX() + 1.0f, area.getY() + 1.0f, std::max (area.getWidth() - 2.0f, 0.0f), std::max (headerHeight - 2.0f, 0.0f));
    g.setColour (tableStyle.tableLineColour);
    g.drawRect (area.withHeight (headerHeight), 1.0f);

    const auto top = area.getY() + headerHeight;
    const auto bottom = area.getBottom();

    if (top < bottom)
    {
        g.drawVerticalLine ((int) area.getX(), top, bottom);

        // The header's cells decide where the column lines run through all rows. The last cell is
        // left out, as the line at the right edge closes the table, one pixel in so that it stays
        // inside the area.
        for (const auto& cell : headerRow.cells)
            if (cell.index != headerRow.cells.back().index)
                g.drawVerticalLine ((int) (area.getX() + cell.area.getRight()), top, bottom);

        g.drawVerticalLine ((int) (area.getRight()) - 1, top, bottom);
    }

    const auto textOffset = getTextOffset();
    drawRow (g, headerRow, area.withHeight (headerHeight), textOffset);

    if (headerRow.cells.empty())
        g.drawHorizontalLine ((int) top, area.getX(), area.getRight());

    auto y = top;

    for (const auto& row : rows)
    {
        // Cut to the space left, so in an area shorter than the table the remaining rows shrink to
        // 0 instead of running past the bottom.
        const auto height = std::min (std::max (bottom - y, 0.0f), row.height);
        drawRow (g, row, { area.getX(), y, area.getWidth(), height }, textOffset);
        // Set again for each row, as drawing the cells may have changed the colour or opacity.
        g.setColour (tableStyle.tableLineColour);
        y += height;
        g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }
}

// Cells without a valid picture link are skipped; a picture used twice is listed twice.
void MarkdownParser::MarkdownTable::addImageLinks (juce::Array<DocLink>& links)
{
    for (const auto* row : { &headerRow })
        for (const auto& cell : row->cells)
            if (cell.imageURL.isValid())
                links.add (cell.imageURL);

    for (const auto& row : rows)
        for (const auto& cell : row.cells)
            if (cell.imageURL.isValid())
                links.add (cell.imageURL);
}

juce::String MarkdownParser::MarkdownTable::generateHtml() const
{
    // One counter runs through the header and all rows, so numbering goes on from cell to cell in
    // the order collectLinks() gathers the links.
    auto counter = 0;
    juce::String header, body;

    for (const auto& cell : headerRow.cells)
        header << Html::wrapInTag (Html::textToHtml (cell.content, counter), "td");

    for (const auto& row : rows)
    {
        juce::String cells;

        // The path is escaped because it sits inside a quoted attribute, which a quote in the path
        // would end early.
        for (const auto& cell : row.cells)
            cells << Html::wrapInTag (cell.imageURL.isValid() ? Html::wrapInTag (
                                          {}, "img", "src=\"" + Html::escape (cell.imageURL.toString (DocLink::Format::HtmlPath)) + "\"")
                                                              : Html::textToHtml (cell.content, counter),
                                      "td");

        body << Html::wrapInTag (cells, "tr");
    }

    return Html::wrapInTag (Html::wrapInTag (header, "thead") + body, "table");
}
} // namespace vexa
