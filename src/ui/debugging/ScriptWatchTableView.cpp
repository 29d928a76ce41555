/*
 * Paints the rows, the top bar and the hover box, lays out the controls, and turns mouse and key
 * input into changes of the settings or the selection. Painting reads the visible rows by index,
 * and an index outside them gives null, which the methods here use as "no row". For the hover box,
 * mouseMove creates a TooltipInfo when a cell's text is too wide, its timer marks it as shown and
 * asks for a repaint, and paintOverChildren draws it. Mouse events may come from child components,
 * so positions are converted to list or table coordinates before use.
 */
#include "ui/debugging/ScriptWatchTable.h"

#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/panels/PanelWithProcessorConnection.h"

namespace vexa
{
//==============================================================================
void ScriptWatchTable::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // The fills are almost transparent and lie on top of each other, so a row that is pinned, odd
    // and selected shows all three.
    if (auto* info = visibleRows[row].get(); info != nullptr && settings.isInList (*info, ViewSettings::Pinned))
        g.fillAll (juce::Colour (0x0d90ffb1));

    if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x03));

    if (selected)
    {
        g.fillAll (juce::Colour (0x1a90ffb1));
        g.setColour (juce::Colour (0xff90ffb1));
        g.drawRect (0, 0, width - 1, height - 1, 1);
    }
}

void ScriptWatchTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (width > 0)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (0, 0, width, 1);
    }

    // Without a provider there are no badges to ask for, so the cell stays empty but for its top
    // line.
    auto* provider = getProvider();
    auto* row = visibleRows[rowNumber].get();

    if (provider == nullptr || row == nullptr)
        return;

    const auto dim = juce::Colours::white.withAlpha ((juce::uint8) 0xcc);

    if (columnId == IconColumn)
    {
        // Rows with children show the root letter or an arrow, others a pin or a dot. A pinned row
        // with children therefore shows its pinning by the background alone.
        if (! row->children.isEmpty())
        {
            if (settings.isRootRow (*row))
            {
                g.setColour (dim);
                g.setFont (fonts::bold (14.0f));
                g.drawText ("R", 0, 0, width, height, juce::Justification::centred);
                return;
            }

            auto path = icons.createPath ("expand");
            const bool open = row->expanded || settings.expandAll;

            // The arrow points right and a quarter turn makes it point down. The turn is about the
            // origin and moves the path out of place, so scaleToFit has to come after it.
            if (open)
                path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));

            g.setColour (open ? dim : juce::Colours::white.withAlpha ((juce::uint8) 0x66));
            path.scaleToFit (7.0f, 7.0f, (float) width - 14.0f, (float) height - 14.0f, true);
            g.fillPath (path);
        }
        else if (settings.isInList (*row, ViewSettings::Pinned))
        {
            auto path = icons.createPath ("pinned");
            path.scaleToFit (3.0f, 3.0f, (float) width - 6.0f, (float) height - 6.0f, true);
            g.setColour (dim);
            g.fillPath (path);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            g.fillEllipse ((float) (width - 3) / 2.0f, (float) (height - 3) / 2.0f, 3.0f, 3.0f);
        }

        return;
    }

    if (columnId == TypeColumn)
    {
        const auto badge = provider->getTypeBadge (row->entryType);
        const juce::Rectangle<float> square ((float) (width - 18) / 2.0f, (float) (height - 18) / 2.0f, 18.0f, 18.0f);
        g.setColour (badge.colour.withMultipliedSaturation (0.5f));
        g.fillRoundedRectangle (square, 5.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawRoundedRectangle (square, 5.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (fonts::bold (14.0f));
        g.drawText (juce::String::charToString (badge.letter), square, juce::Justification::centred);
        return;
    }

    // changedRows is indexed by the row's place among the visible rows, not by the row object.
    g.setColour (columnId == ValueColumn && changedRows[rowNumber] ? juce::Colour (0xffffffdd) : dim);
    // mouseMove measures with this same font to find out whether a text fits; change both
    // together. A row height of 24 gives a font height of 16.8.
    g.setFont (fonts::monospace ((float) list.getRowHeight() * 0.7f));
    g.drawText (getCellText (columnId, row, false), 5, 0, width - 10, height, juce::Justification::centredLeft, true);
}

juce::String ScriptWatchTable::getCellTooltip (int row, int columnId)
{
    // An empty text here leaves the field to the hover box; mouseMove in turn does nothing while
    // the standard tooltips are on.
    return useStandardTooltips ? getCellText (columnId, visibleRows[row].get(), true) : juce::String();
}

void ScriptWatchTable::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff353535));
    g.fillRect (0, 0, getWidth(), 25);
    g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 0x80), 0.0f, 25.0f, juce::Colours::transparentBlack, 0.0f, 30.0f, false });
    g.fillRect (0, 25, getWidth(), 25);
    g.setColour (backgroundColour);
    g.fillRect (0, 25, getWidth(), getHeight());

    auto search = icons.createPath ("search");
    // The half turn brings the handle from the top left to the bottom right. It also makes the
    // coordinates negative, which scaleToFit puts right.
    search.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    search.scaleToFit (4.0f, 4.0f, 16.0f, 16.0f, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillPath (search);

    if (visibleRows.isEmpty())
    {
        juce::String text;

        // The pinned filter is named first, even if a search is active as well.
        if (settings.pinnedOnly)
            text = "No pinned values";
        else if (! allRows.isEmpty())
            text = searchField.getText().isNotEmpty() ? "No matching search results" : "No data";
        else
            text = "No data values";

        g.setFont (fonts::regular (13.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawText (text, list.getBounds().withHeight (std::min (80, list.getHeight())), juce::Justification::centred, true);
    }
}

void ScriptWatchTable::resized()
{
    // The header stretches its columns only once it has a width of its own: the list goes first.
    list.setBounds (0, 24, getWidth(), std::max (0, getHeight() - 24));
    fitColumnsToList();

    const auto barHeight = std::min (getHeight(), 23);
    const auto iconWidth = std::min (getWidth(), 24);
    auto rest = getWidth() - iconWidth;
    auto right = getWidth();

    // Cells are handed out from the right edge until the width is used up. At a width of 300 the
    // four buttons take 300 down to 204, and the search field gets the 180 pixels from 24 on. At
    // 60 the menu button has its full cell, the expand button a cell of 12, and the rest have no
    // width; the clamps keep sizes from going negative.
    for (auto* button : { &menuButton, &expandButton, &pinnedButton, &refreshButton })
    {
        const auto cell = std::min (rest, 24);
        right -= cell;
        rest -= cell;
        button->setBounds (right + 3, 3, std::max (0, cell - 6), std::max (0, barHeight - 6));
    }

    searchField.setBounds (iconWidth, 0, rest, barHeight);
}

void ScriptWatchTable::mouseMove (const juce::MouseEvent& event)
{
    if (useStandardTooltips)
        return;

    const auto inList = event.getEventRelativeTo (&list).getPosition();
    const auto rowIndex = list.getRowContainingPosition (inList.x, inList.y);

    // No column has the id 0: the header would answer for it with the place of its last column.
    for (int columnId = IconColumn; columnId <= ValueColumn; ++columnId)
    {
        const auto cell = list.getCellPosition (columnId, rowIndex, true);

        if (! cell.contains (inList))
            continue;

        // Staying in the same cell must not make a new box, since that would start the 800 ms
        // again with every small movement.
        if (tooltip != nullptr)
        {
            if (tooltip->columnId == columnId && tooltip->row == rowIndex)
                return;

            tooltip.reset();
            repaint();
        }

        // The arrow and the badge show no text, and so there is none to complete: the box is for the kind, the name and the
        // value, where they are cut.
        const auto text = columnId >= KindColumn ? getCellText (columnId, visibleRows[rowIndex].get(), true) : juce::String();
        const auto textWidth = std::ceil (fonts::monospace ((float) list.getRowHeight() * 0.7f).getStringWidthFloat (text));

        // The 30 is more than the 10 pixels paintCell leaves free, so the box comes a little
        // before the text is cut: in a cell of 100, a text of 75 gets one. The area is stored in
        // table coordinates because the table draws the box and dropStaleTooltip compares against
        // it.
        if (text.isNotEmpty() && (float) (cell.getWidth() - 30) < textWidth)
            tooltip = std::make_unique<TooltipInfo> (*this, getLocalArea (&list, cell), columnId, rowIndex, text);

        repaint();
        return;
    }
}

void ScriptWatchTable::mouseExit (const juce::MouseEvent& event)
{
    // The table hears its list's children too: leaving one of them for another part of the table keeps the box.
    if (getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;

    tooltip.reset();
    repaint();
}

void ScriptWatchTable::dropStaleTooltip()
{
    if (tooltip == nullptr)
        return;

    // Once rows come, go or move, the cell under the box may hold another row's text, or none.
    const auto cell = getLocalArea (&list, list.getCellPosition (tooltip->columnId, tooltip->row, true));
    const auto* row = visibleRows[tooltip->row].get();

    // The box stays if the row exists, its cell has not moved and the full text is the same.
    // Scrolling therefore drops it, and so does a new value in the cell.
    if (row == nullptr || cell != tooltip->area || getCellText (tooltip->columnId, row, true) != tooltip->text)
    {
        tooltip.reset();
        repaint();
    }
}

void ScriptWatchTable::paintOverChildren (juce::Graphics& g)
{
    // Drawn here and not in paint(), where the list would cover it.
    if (tooltip != nullptr)
        tooltip->draw (g);
}

ScriptWatchTable::TooltipInfo::TooltipInfo (ScriptWatchTable& owner, juce::Rectangle<int> cellArea, int column, int rowNumber,
                                            const juce::String& fullText)
    : table (owner), text (fullText), columnId (column), row (rowNumber), area (cellArea)
{
    // The wait starts with construction, so the object exists unseen until the timer fires.
    // Deleting it earlier cancels the wait.
    startTimer (800);
}

void ScriptWatchTable::TooltipInfo::timerCallback()
{
    // Fires once: the flag stays set for the life of the box, and the timer is not needed again.
    shown = true;
    table.repaint();
    stopTimer();
}

juce::Font ScriptWatchTable::TooltipInfo::getFont() const
{
    // Shared by getBoxArea and draw, so the box is as wide as the text it holds. A cell 24 high
    // gives 30 * 0.7 = 21.
    return fonts::bold ((float) std::max (0, area.getHeight() + 6) * 0.7f);
}

juce::Rectangle<int> ScriptWatchTable::TooltipInfo::getBoxArea() const
{
    const auto width = (int) std::ceil (getFont().getStringWidthFloat (text)) + 10;
    const auto height = area.getHeight() + 6;
    // Centres the box on the cell: for a cell at 100 with width 80 and a box of 120, x is 97 + (86
    // - 120) / 2 = 80, and both have their middle at 140.
    auto x = area.getX() - 3 + (std::max (0, area.getWidth() + 6) - width) / 2;
    // Cells in the upper half get the box below, the others above, each with a gap of 3. A cell at
    // 48 with height 24 ends at 72 and its box starts at 75; for one at 200 the box runs from 167
    // to 197.
    const auto y = area.getY() <= table.getHeight() / 2 ? area.getY() - 3 + area.getHeight() + 6 : area.getY() - 3 - area.getHeight() - 6;

    if (x + width > table.getWidth())
        x = table.getWidth() - 2 - width;

    // Tested after the right edge, so the left one wins. A box of 320 in a table of 300 is first
    // moved to -22 and then to 2, which keeps the start of the text in view.
    if (x < 0)
        x = 2;

    return { x, y, width, height };
}

void ScriptWatchTable::TooltipInfo::draw (juce::Graphics& g) const
{
    if (! shown)
        return;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.fillRect (area);

    const auto box = getBoxArea().toFloat();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setFont (getFont());
    g.drawText (text, box, juce::Justification::centred, true);
}

void ScriptWatchTable::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the column header are no clicks on rows and must not change the selection.
    if (event.eventComponent == &list.getHeader() || list.getHeader().isParentOf (event.eventComponent))
        return;

    const auto inList = event.getEventRelativeTo (&list).getPosition();
    // Beside the list the index becomes -1, so the row is null and the click counts as one on
    // empty space.
    const auto rowIndex = juce::isPositiveAndBelow (inList.x, list.getWidth()) ? list.getRowContainingPosition (inList.x, inList.y) : -1;
    auto* row = visibleRows[rowIndex].get();

    // The first 30 pixels belong to the arrow whichever button is used: a right click there opens
    // no context menu, and a click below the rows keeps the selection.
    if (inList.x <= 29)
    {
        if (row != nullptr)
        {
            // The flag is what visit() follows, the list is what gets saved. Both are flipped, so
            // they must agree beforehand to agree afterwards. The row pointer is not used once
            // refilterRows has run.
            row->expanded = ! row->expanded;
            settings.toggleInList (*row, ViewSettings::Expanded);
            refilterRows();
            repaint();
        }

        return;
    }

    if (event.mods.isRightButtonDown())
    {
        showContextMenu (event.getEventRelativeTo (this).getPosition());
        return;
    }

    if (row == nullptr)
        list.deselectAllRows();
}

void ScriptWatchTable::mouseDoubleClick (const juce::MouseEvent&)
{
    // Nothing happens without a selected row.
    const auto selected = list.getSelectedRows();

    if (selected.isEmpty())
        return;

    // Acts on the first selected row, not on the one under the pointer. The entry is held until
    // the method ends, while its object is in use.
    auto entry = getLiveObjectForRow (selected[0]);
    auto* object = entry != nullptr ? entry->getLiveObject() : nullptr;

    if (object == nullptr)
        return;

    // Called in either case; the panel check below decides about the editing selection alone.
    object->onDoubleClick();

    // In a module's panel the table only watches; elsewhere a component is picked for editing.
    if (auto* panel = findParentComponentOfClass<PanelWithProcessorConnection>(); panel != nullptr && panel->getCurrentProcessor() != nullptr)
        return;

    if (auto* component = dynamic_cast<ScriptComponent*> (object))
        if (auto* editing = component->getMainController()->getServices().find<ScriptComponentEditBroadcaster>())
            editing->setSelection (component);
}

void ScriptWatchTable::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! event.mods.isCtrlDown())
        return;

    // One pixel per wheel event, however large the delta, kept within 24 to 60. The cell font
    // follows, as it is derived from the row height.
    const auto height = list.getRowHeight() + (wheel.deltaY > 0 ? 1 : -1);
    list.setRowHeight (height < 24 ? 24 : std::min (height, 60));
}

bool ScriptWatchTable::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        list.deselectAllRows();

    // Also false after Escape, so that the key goes on to whoever else listens for it.
    return false;
}

//==============================================================================
juce::Path ScriptWatchTable::IconFactory::createPath (const juce::String& name) const
{
    // Shapes are drawn in small units of their own; callers scale them to fit, so proportions
    // count and not size. An unknown name gives an empty path.
    juce::Path path;

    if (name == "expand")
    {
        juce::Path line;
        line.startNewSubPath (0.0f, 0.0f);
        line.lineTo (1.0f, 0.5f);
        line.lineTo (0.0f, 1.0f);
        // The stroke is turned into an outline because callers fill the path, and an open line has
        // no area to fill.
        juce::PathStrokeType (0.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (path, line);
    }
    else if (name == "menu")
    {
        for (auto y : { 0.0f, 2.0f, 4.0f })
            path.addEllipse (0.0f, y, 1.0f, 1.0f);
    }
    else if (name == "search")
    {
        // A lens with its handle, drawn turned by half a turn.
        path.addEllipse (0.35f, 0.35f, 0.65f, 0.65f);
        // With this rule the second ellipse cuts a hole into the first, leaving a ring 0.1 wide.
        path.setUsingNonZeroWinding (false);
        path.addEllipse (0.45f, 0.45f, 0.45f, 0.45f);
        path.addLineSegment ({ 0.0f, 0.0f, 0.45f, 0.45f }, 0.14f);
    }
    else if (name == "pinned")
    {
        path.addRoundedRectangle (0.25f, 0.0f, 0.5f, 0.45f, 0.08f);
        path.addTriangle (0.1f, 0.45f, 0.9f, 0.45f, 0.5f, 0.65f);
        path.addRectangle (0.46f, 0.6f, 0.08f, 0.4f);
    }
    else if (name == "refresh")
    {
        // The arc runs from 0.4 to 5.6 radians, clockwise from the top, and so leaves a gap of
        // about 1.1 there. The triangle added below forms the arrow head at its start.
        path.addCentredArc (0.5f, 0.5f, 0.45f, 0.45f, 0.0f, 0.4f, 5.6f, true);
        juce::Path ring;
        juce::PathStrokeType (0.12f).createStrokedPath (ring, path);
        ring.addTriangle (0.7f, 0.0f, 0.95f, 0.25f, 0.6f, 0.35f);
        return ring;
    }

    return path;
}
} // namespace vexa
