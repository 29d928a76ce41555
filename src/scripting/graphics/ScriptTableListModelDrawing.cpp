/*
 * Paints the rows, cells and header of a script-driven JUCE table, and attaches the model to list
 * boxes or detaches it from them. Row and cell painting goes through getLookAndFeel(), which picks
 * the custom draw methods or the default ones, and hands them the shared lookAndFeelData. The
 * default header painters know just their header component, so they climb from it to the table and
 * its model to reach the same data. Column ids given to JUCE start at 1, while the column data is
 * indexed from 0, hence the conversions by one throughout.
 */
#include "scripting/graphics/ScriptTableListModel.h"
#include "scripting/graphics/ScriptTableRepainter.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
namespace
{
// The margin is the total taken off the width, with 3 pixels of it on the left. A 100 by 20 cell
// with margin 6 gives x 3, y 3, width 94, height 14. Cells smaller than the margins get a zero
// size instead of a negative one.
juce::Rectangle<int> textArea (int width, int height, int rightMargin)
{
    return { 3, 3, std::max (0, width - rightMargin), std::max (0, height - 6) };
}
} // namespace

ScriptTableListModel::LookAndFeelData ScriptTableListModel::findHeaderData (juce::Component& header)
{
    // A header outside a table, or in a table with another kind of model, gets default-constructed
    // data, so painting still works.
    if (auto* table = header.findParentComponentOfClass<juce::TableListBox>())
        if (auto* model = dynamic_cast<ScriptTableListModel*> (table->getModel()))
            return model->getLookAndFeelData();

    return {};
}

void ScriptTableListModel::LookAndFeelMethods::drawTableRowBackground (juce::Graphics& g, const LookAndFeelData& data, int rowNumber,
                                                                       int width, int height, bool rowIsSelected, bool)
{
    const juce::Rectangle area (0, 0, width, height);
    g.fillAll (data.bgColour);

    // Even rows get a grey veil of alpha 13, about 5 percent. It is translucent so that bgColour
    // shows through.
    if (rowNumber % 2 == 0)
    {
        g.setColour (juce::Colour ((juce::uint8) 128, 128, 128, (juce::uint8) 13));
        g.fillRect (area);
    }

    // This veil goes over the stripe, so a selected even row carries both and looks slightly
    // stronger than a selected odd one.
    if (rowIsSelected)
    {
        g.setColour (juce::Colour ((juce::uint8) 128, 128, 128, (juce::uint8) 26));
        g.fillRect (area);
    }
}

void ScriptTableListModel::LookAndFeelMethods::drawTableCell (juce::Graphics& g, const LookAndFeelData& data, const juce::String& text, int,
                                                              int, int width, int height, bool, bool, bool)
{
    g.setColour (data.textColour);
    g.setFont (data.font);
    g.drawText (text, textArea (width, height, 6), data.justification, true);
}

void ScriptTableListModel::DefaultLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    drawDefaultHeaderBackground (g, header);
}

void ScriptTableListModel::DefaultLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                                      const juce::String& columnName, int columnId, int width, int height,
                                                                      bool, bool, int)
{
    drawDefaultHeaderColumn (g, header, columnName, columnId, width, height);
}

void ScriptTableListModel::drawDefaultHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.setColour (findHeaderData (header).itemColour2);
    g.fillRect (g.getClipBounds());
}

void ScriptTableListModel::drawDefaultHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                                    int columnId, int width, int height)
{
    const auto data = findHeaderData (header);
    g.setFont (data.font);
    g.setColour (data.itemColour1);
    // The last pixel column stays unfilled, so the header background in itemColour2 shows there as
    // a divider between columns.
    g.fillRect (0, 0, width - 1, height);
    g.setColour (data.textColour);
    g.drawText (columnName, textArea (width, height, 7), data.justification, true);

    if (columnId != data.sortColumnId)
        return;

    // The sort arrow sits in a square at the right edge with 8 pixels of padding. For width 101
    // and height 24, w is 100 and s is 24, so left is 84, middle 88, right 92 and low 16. Sorting
    // forwards then gives the points (84, 8), (88, 16) and (92, 8), an arrow pointing down.
    const auto w = (float) (width - 1), s = std::min (w, (float) height);
    const auto left = w - s + 8.0f, size = std::max (0.0f, s - 16.0f), right = left + size, middle = left + size / 2.0f;
    const auto low = std::max (0.0f, (float) height - 16.0f) + 8.0f;

    juce::Path triangle;

    if (data.sortForwards)
        triangle.addTriangle (left, 8.0f, middle, low, right, 8.0f);
    else
        triangle.addTriangle (left, low, middle, 8.0f, right, low);

    // With a height or usable width of 16 or less, the size clamps to 0 and the path has no area,
    // so no arrow is drawn.
    if (! triangle.getBounds().isEmpty())
        g.fillPath (triangle);
}

//==============================================================================
void ScriptTableListModel::initialiseListBox (juce::TableListBox& table)
{
    if (&table.getLookAndFeel() != &defaultLookAndFeel)
        table.setLookAndFeel (&defaultLookAndFeel);

    // The repainter registers itself as a listener on the table and is owned by this list. Each
    // call adds one, so a table needs detach() before it is set up again, or two repainters would
    // watch it.
    repainters.push_back (std::make_unique<TableRepainter> (table, *this));
    tables.emplace_back (&table);

    auto& header = table.getHeader();
    header.removeAllColumns();

    if (const auto* columns = columnData.getArray())
    {
        const bool sortable = metadata.getProperty ("Sortable", false);

        for (int i = 0; i < columns->size(); ++i)
        {
            const auto& column = columns->getReference (i);
            // A MaxWidth of -1 means no upper limit. Otherwise the minimum wins over a smaller
            // maximum, which also keeps the bounds valid for std::clamp: MinWidth 50, MaxWidth 30
            // and Width 80 give 50.
            const auto minimum = std::max (1, ApiHelpers::toSafeInt (column.getProperty ("MinWidth", 0)));
            const auto maximum = ApiHelpers::toSafeInt (column.getProperty ("MaxWidth", -1));
            const auto wanted = ApiHelpers::toSafeInt (column.getProperty ("Width", 0));
            const auto width = maximum == -1 ? std::max (minimum, wanted) : std::clamp (wanted, minimum, std::max (minimum, maximum));
            const auto flags = juce::TableHeaderComponent::visible | (sortable ? juce::TableHeaderComponent::sortable : 0);

            // JUCE does not accept 0 as a column id, so ids are the array index plus 1. The title
            // falls back to the ID when there is no Label.
            header.addColumn (column.getProperty ("Label", column.getProperty ("ID", "")).toString(), i + 1, width, minimum,
                              maximum == -1 ? -1 : std::max (minimum, maximum), flags);
        }
    }

    header.setPopupMenuActive (false);
    table.setHeaderHeight (std::max (0, ApiHelpers::toSafeInt (metadata.getProperty ("HeaderHeight", 24))));
    table.setRowHeight (std::max (1, ApiHelpers::toSafeInt (metadata.getProperty ("RowHeight", 20))));
    table.setMultipleSelectionEnabled (metadata.getProperty ("MultiSelection", false));
    table.getViewport()->setScrollOnDragMode (metadata.getProperty ("ScrollOnDrag", false) ? juce::Viewport::ScrollOnDragMode::all
                                                                                           : juce::Viewport::ScrollOnDragMode::never);

    // The model goes in last because setting it makes the table refresh its content, which needs
    // the columns and row height in place.
    if (table.getModel() != this)
        table.setModel (this);
}

void ScriptTableListModel::detach (juce::TableListBox& table)
{
    // Erasing a repainter runs its destructor, which takes its listeners off the table. Repainters
    // whose table has been deleted are dropped in the same pass.
    std::erase_if (repainters,
                   [&table] (const auto& repainter) { return repainter->getTable() == &table || repainter->getTable() == nullptr; });
    std::erase_if (tables, [&table] (const auto& entry) { return entry == &table || entry == nullptr; });

    if (table.getModel() == this)
        table.setModel (nullptr);

    // Only the look installed by initialiseListBox() is removed; one that was set by other code
    // stays.
    if (&table.getLookAndFeel() == &defaultLookAndFeel)
        table.setLookAndFeel (nullptr);
}

void ScriptTableListModel::setStyle (const ListStyle& style)
{
    // The sort column and direction live in the same structure and are left as they are.
    lookAndFeelData.font = style.font;
    lookAndFeelData.justification = style.justification;
    lookAndFeelData.bgColour = style.background;
    lookAndFeelData.itemColour1 = style.item;
    lookAndFeelData.itemColour2 = style.item2;
    lookAndFeelData.textColour = style.text;

    for (auto& table : tables)
        if (table != nullptr)
            table->repaint();
}

void ScriptTableListModel::setLookAndFeel (LookAndFeelMethods* methods) { customLookAndFeel = methods; }

// A look that does not implement LookAndFeelMethods casts to null, which brings back the default
// drawing.
void ScriptTableListModel::setCellLookAndFeel (juce::LookAndFeel* look) { setLookAndFeel (dynamic_cast<LookAndFeelMethods*> (look)); }

ScriptTableListModel::LookAndFeelMethods& ScriptTableListModel::getLookAndFeel()
{
    if (auto* custom = customLookAndFeel.get())
        return *custom;

    return defaultLookAndFeel;
}

// The width comes from the column data and no cell text is measured. A column without MaxWidth
// reports 10000.
int ScriptTableListModel::getColumnAutoSizeWidth (int columnId) { return getColumn (columnId - 1).getProperty ("MaxWidth", 10000); }

void ScriptTableListModel::paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected)
{
    getLookAndFeel().drawTableRowBackground (g, lookAndFeelData, rowNumber, width, height, rowIsSelected, rowNumber == hoverCell.row);
}

void ScriptTableListModel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    const auto value = getCellValue (rowNumber, columnId - 1);

    // A cell without a value shows the row background alone, and a custom look is not asked to
    // draw it.
    if (value.isVoid() || value.isUndefined())
        return;

    const auto isClicked = rowNumber == selectedCell.row && columnId == selectedCell.column;
    // Without multiColumnMode the whole row counts as hovered; with it, just the cell under the
    // mouse does.
    const auto isHovered = rowNumber == hoverCell.row && (! multiColumnMode || columnId == hoverCell.column);
    getLookAndFeel().drawTableCell (g, lookAndFeelData, value.toString(), rowNumber, columnId - 1, width, height, rowIsSelected, isClicked,
                                    isHovered);
}
} // namespace vexa
