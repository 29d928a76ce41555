/*
 * Lets the mouse add, move, bend and delete the points of a curve held in a Table. The editor
 * works on its own copy of the points, and the indices for dragging and hovering refer to that
 * copy, so it is read back with rebuildFromTable() after changes. Adding, moving and bending go
 * through a TableAction, which edits the table itself and can be undone. While a point is dragged
 * the table takes the new points at once, but its lookup values are refreshed only when the mouse
 * is released. Painting is left to replaceable LookAndFeelMethods.
 */
#include "ui/widgets/editors/TableEditor.h"

#include "base/platform/DeviceSimulator.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
/** Turns one point into another, or adds one. It finds its point by value, so it outlasts the editor, its size, and edits
    that were not undoable. It needs no editor because an undo that fails would make the undo manager drop all its history,
    that of every other editor with it.
*/
class TableEditor::TableAction final : public juce::UndoableAction
{
public:
    TableAction (Table& target, int pointIndex, std::optional<GraphPoint> oldPoint, GraphPoint newPoint, bool refreshAtOnce)
        : table (&target), index (pointIndex), before (oldPoint), after (newPoint), refreshLookup (refreshAtOnce)
    {
    }

    bool perform() override { return replace (before, after); }
    bool undo() override { return replace (after, before); }

private:
    // An empty 'from' adds a point and an empty 'to' removes one, so undo is the same call with
    // the two swapped. A new point goes in before the last one and the sort then moves it: adding
    // 0.3 to x values of 0, 0.5 and 1 gives 0, 0.5, 0.3, 1 and then 0, 0.3, 0.5, 1. The first and
    // last points are left out of the sort and are not removed.
    bool replace (std::optional<GraphPoint> from, std::optional<GraphPoint> to)
    {
        if (table == nullptr)
            return false;

        auto list = table->getCopyOfGraphPoints();
        const auto last = list.size() - 1;

        if (! from)
            list.insert (last, *to);
        else if (const auto found = index <= last && list[index] == *from ? index : list.indexOf (*from); found >= 0 && to)
            list.set (found, *to);
        else if (found > 0 && found < last)
            list.remove (found);

        std::stable_sort (list.begin() + 1, list.end() - 1, [] (auto a, auto b) { return a.x < b.x; });

        // A drag leaves the lookup values to the release of the mouse. No release follows an undo or a redo.
        table->setGraphPoints (list, -1, std::exchange (refreshLookup, true));
        // Success is reported even if the point was no longer found, since a failure would cost
        // the undo manager its history.
        return true;
    }

    const juce::WeakReference<Table> table;
    // Only a first guess at the place. It picks the right one of two equal points; if another
    // point is there by now, the search by value takes over.
    const int index;
    const std::optional<GraphPoint> before, after;
    bool refreshLookup;
};

TableEditor::TableEditor (juce::UndoManager* undoManager, Table* tableToEdit)
{
    setEditorLookAndFeel (new LookAndFeelWith<juce::LookAndFeel_V3, LookAndFeelMethods>(), true);

    setColour (backgroundColourId, {});
    setColour (lineColourId, juce::Colours::white);
    setColour (fillColourId, palette::white (0x33));
    setColour (rulerColourId, juce::Colours::white);
    setColour (labelTextColourId, palette::black (0xdd));
    setColour (labelBackgroundColourId, palette::white (0xbb));

    attachTable (tableToEdit != nullptr ? tableToEdit : fallbackTable.get());

    // Only the table given here receives the undo manager: attachTable() does not pass it on to a
    // later one.
    if (undoManager != nullptr)
        table->setUndoManager (undoManager);
}

TableEditor::~TableEditor() { attachTable (nullptr); }

void TableEditor::setEditedObject (ComplexDataUIBase* object)
{
    if (auto* newTable = dynamic_cast<Table*> (object))
        attachTable (newTable);
}

// Stops listening to the old table before it is replaced. The dragged index belongs to the old
// points and has to go, and the ruler starts from the new table's last position instead of waiting
// for the next indexChanged(). Null leaves the editor without points.
void TableEditor::attachTable (Table* newTable)
{
    if (table != nullptr)
        table->getUpdater().removeEventListener (this);

    table = newTable;
    draggedPoint = -1;

    if (table != nullptr)
    {
        table->getUpdater().addEventListener (this);
        displayPosition = table->getUpdater().getLastDisplayValue();
    }

    rebuildFromTable();
}

void TableEditor::setSnapPositions (const juce::var& positions)
{
    snapPositions.clear();

    if (const auto* array = positions.getArray())
        for (const auto& position : *array)
            snapPositions.add (position);
}

void TableEditor::setFlatStyle (bool shouldBeFlat)
{
    flatStyle = shouldBeFlat;
    repaint();
}

void TableEditor::setLineThickness (float thickness)
{
    lineThickness = thickness;
    repaint();
}

juce::String TableEditor::describePoint (float x, float y) const
{
    return table != nullptr ? table->getXValueText (x) + " | " + table->getYValueText (y) : juce::String();
}

void TableEditor::copyAction()
{
    if (table != nullptr)
        juce::SystemClipboard::copyTextToClipboard (table->exportPoints());
}

void TableEditor::pasteAction()
{
    if (table != nullptr)
        table->restorePoints (juce::SystemClipboard::getTextFromClipboard());

    rebuildFromTable();
}

void TableEditor::indexChanged (float position)
{
    // A NaN differs even from itself, so without the first test it would ask for an update each
    // time and be stored as the ruler's position.
    if (std::isfinite (position) && displayPosition.exchange (position) != position)
        rulerUpdate.call();
}

// A dragged index past the end of the new points is dropped here, because paint() and
// moveDraggedPoint() use it without a check of their own.
void TableEditor::rebuildFromTable()
{
    points = table != nullptr ? table->getCopyOfGraphPoints() : juce::Array<GraphPoint>();

    if (draggedPoint >= points.size())
        draggedPoint = -1;

    rebuildCurvePath();
}

void TableEditor::rebuildCurvePath()
{
    if (table != nullptr)
    {
        table->createPath (curvePath, getDrawingMethods<LookAndFeelMethods>().closesPath(), true);
        curvePath.applyTransform (curvePath.getTransformToScaleToFit (getTableArea(), false));
    }

    repaint();
}

// The y axis is turned over, as pixels count downwards: in an area of 200 by 100 at the origin,
// the point (0.5, 0.25) lands on (100, 75). Limiting the values to -1 to 2 keeps the conversion to
// int in range, while points outside the area still land outside it.
juce::Point<int> TableEditor::toPixels (GraphPoint point) const
{
    // A centre is the pixel that its value falls in.
    const auto onScreen = [] (float value) { return juce::jlimit (-1.0f, 2.0f, value); };
    const auto area = getTableArea();
    return { (int) (area.getX() + area.getWidth() * onScreen (point.x)), (int) (area.getY() + area.getHeight() * onScreen (1.0f - point.y)) };
}

Table::GraphPoint TableEditor::fromPixels (juce::Point<int> position, float curve, bool keepInside) const
{
    if (keepInside)
        position = { juce::jlimit (1, getWidth() - 1, position.x), juce::jlimit (0, getHeight(), position.y) };

    const auto width = (float) getWidth();
    const auto x = (float) position.x / width;
    const auto y = 1.0f - (float) position.y / (float) getHeight();

    // The first snap position within 10 pixels wins. At a width of 200 that is 0.05 to either
    // side, so pixel 108, or 0.54, goes to a snap at 0.5. Only x snaps; y and the curve are kept.
    for (const auto snap : snapPositions)
        // The snap value itself, not the pixel it falls in: at most widths that pixel would put the point beside it.
        if (juce::Range (snap - 10.0f / width, snap + 10.0f / width).contains (x))
            return { juce::jlimit (0.0f, 1.0f, snap), y, curve };

    return { x, y, curve };
}

// Serves both as the area that the mouse can hit and as the area that the point is painted in.
// Touch devices get larger ones.
juce::Rectangle<int> TableEditor::getPointBounds (int index) const
{
    const auto isTouch = DeviceSimulator::getDeviceType() != DeviceSimulator::DeviceType::Desktop;
    const auto size = isEdgePoint (index) ? (isTouch ? 50 : 20) : (isTouch ? 35 : 14);
    return juce::Rectangle (size, size).withCentre (toPixels (points[index]));
}

// Searches backwards because paint() draws later points over earlier ones, so the one on top is
// found first.
int TableEditor::findPointAt (juce::Point<int> position) const
{
    for (int i = points.size(); --i >= 0;)
        if (getPointBounds (i).contains (position))
            return i;

    return -1;
}

// Returns the index of the point that ends the segment, since that point holds the segment's
// curve, or -1 if there is none. The limits are the left edges of the point bounds, not their
// centres.
int TableEditor::findSegmentEndAt (int x) const
{
    for (int i = 1; i < points.size(); ++i)
        if (getPointBounds (i - 1).getX() <= x && x <= getPointBounds (i).getX())
            return i;

    return -1;
}

// An undo manager takes ownership of the action and runs it; without one the action runs once and
// is deleted on return. Either way it changes the table and not the editor's copy, which therefore
// has to be read back.
void TableEditor::perform (std::unique_ptr<TableAction> action)
{
    if (auto* undoManager = table->getUndoManager())
        undoManager->perform (action.release());
    else
        action->perform();

    rebuildFromTable();
}

void TableEditor::moveDraggedPoint (juce::Point<int> position)
{
    // The hand on the mouse wins over whoever else has changed the table meanwhile.
    if (table->getCopyOfGraphPoints() != points)
        table->setGraphPoints (points, -1, false);

    const auto before = points[draggedPoint];
    const auto isEdge = isEdgePoint (draggedPoint);
    auto after = fromPixels (position, before.curve, true);

    // Unmoved across, a point keeps its exact x: read back from its pixel, an upright drag would shift it by the rounding.
    if (isEdge || position.x == toPixels (before).x)
        after.x = before.x;

    perform (std::make_unique<TableAction> (*table, draggedPoint, before, after, false));

    // Sorting may have moved the point past a neighbour, so its index is looked up again. The
    // search stops before the last inner point, and end() - 2 as the result for "not found" is
    // exactly that point: of 4 points only index 1 is compared, and otherwise it is 2. With 2
    // points there is no inner one, and the search range would be invalid.
    if (! isEdge && points.size() > 2)
        draggedPoint = (int) (std::find (points.begin() + 1, points.end() - 2, after) - points.begin());

    editListeners.call ([&, corner = getPointBounds (draggedPoint).getPosition()] (auto& l) { l.pointMoved (corner, after.x, after.y); });
}

// Moving the mouse up bends the curve up on rising and falling segments alike, which is why the
// sign turns when the segment falls. At a height of 200, 10 pixels up give a delta of 0.2, so the
// curve value changes by 0.02. It stays between 0 and 1.
void TableEditor::bendSegment (int x, float delta)
{
    const auto end = findSegmentEndAt (x);

    if (end < 0)
        return;

    const auto before = points[end];
    auto after = before;
    after.curve = juce::jlimit (0.0f, 1.0f, before.curve + 0.1f * (points[end - 1].y > before.y ? -delta : delta));

    perform (std::make_unique<TableAction> (*table, end, before, after, true));
    editListeners.call ([&, corner = getPointBounds (end).getPosition()] (auto& l) { l.pointCurveChanged (corner, after.curve); });
}

// Ignores -1 and the two edge points, so callers can pass on the result of findPointAt()
// unchecked. Later points move down by one, so the stored indices are dropped.
void TableEditor::deletePoint (int index)
{
    if (index < 0 || isEdgePoint (index))
        return;

    points.remove (index);
    draggedPoint = hoveredPoint = -1;
    table->setGraphPoints (points);
    rebuildFromTable();
}

void TableEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! accepts (e))
        return;

    grabCopyAndPasteFocus();
    // The indices found below have to fit the table as it is now.
    rebuildFromTable();
    lastMouseY = e.y;

    const auto index = findPointAt (e.getPosition());

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        deletePoint (index);
        table->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
    }
    else if (index >= 0)
    {
        draggedPoint = index;
        editListeners.call ([corner = getPointBounds (index).getPosition(), point = points[index]] (auto& l)
                            { l.pointGrabbed (corner, point.x, point.y); });
    }
    else
    {
        // The added point is written back by its action, as undo and redo write it.
        hoverArea = {};
        perform (std::make_unique<TableAction> (*table, 0, std::nullopt, fromPixels (e.getPosition(), 0.5f, false), false));
        return;
    }

    // Every press tells the table's listeners at once; the lookup values wait for the release.
    table->setGraphPoints (points, -1, false);
}

void TableEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! accepts (e))
        return;

    // Shift keeps the column of the press, so the point moves only up and down. After a press that
    // added a point nothing is being dragged, and the new point stays where it is.
    if (draggedPoint >= 0)
        moveDraggedPoint ({ e.mods.isShiftDown() ? e.getMouseDownX() : e.x, e.y });
    else if (e.mods.isRightButtonDown())
        bendSegment (e.x, -4.0f * (float) (e.y - std::exchange (lastMouseY, e.y)) / (float) getHeight());
}

void TableEditor::mouseUp (const juce::MouseEvent& e)
{
    // A drag has to end even if the key went down in the middle of it.
    if (const auto wasDragging = std::exchange (draggedPoint, -1) >= 0; table == nullptr || ! (wasDragging || accepts (e)))
        return;

    // Setting the table's own points once more, this time without holding anything back, brings
    // the lookup values up to date.
    table->setGraphPoints (table->getCopyOfGraphPoints());
    rebuildFromTable();
    editListeners.call ([] (auto& l) { l.pointReleased(); });
}

void TableEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled() && canEdit())
        deletePoint (findPointAt (e.getPosition()));
}

void TableEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto point = findPointAt (e.getPosition());
    const auto end = point < 0 ? findSegmentEndAt (e.x) : -1;
    const auto area =
        end < 0 ? juce::Rectangle<int>() : getLocalBounds().withLeft (toPixels (points[end - 1]).x).withRight (toPixels (points[end]).x);

    // Repaints only when the point or segment under the mouse changes, not with each pixel of
    // movement.
    if (point != hoveredPoint || area != hoverArea)
        repaint();

    hoveredPoint = point;
    hoverArea = area;
}

void TableEditor::mouseExit (const juce::MouseEvent&)
{
    hoveredPoint = -1;
    hoverArea = {};
    repaint();
}

void TableEditor::paint (juce::Graphics& g)
{
    if (table == nullptr)
    {
        g.setFont (14.0f);
        g.setColour (palette::white (0x80));
        g.drawText ("No table", getLocalBounds(), juce::Justification::centred);
        return;
    }

    auto& methods = getDrawingMethods<LookAndFeelMethods>();
    methods.drawTableBackground (g, *this, getTableArea(), displayPosition);
    methods.drawTablePath (g, *this, curvePath, getTableArea(), lineThickness);

    if (draggedPoint >= 0)
        paintValueLabel (g, methods);

    for (int i = 0; i < points.size(); ++i)
    {
        const auto bounds = getPointBounds (i);
        // Restores the clip region and origin after each point, which would otherwise add up from
        // one to the next. drawTablePoint() can thus draw from zero and cannot paint outside the
        // point's bounds.
        const juce::Graphics::ScopedSaveState state (g);

        g.reduceClipRegion (bounds);
        g.setOrigin (bounds.getPosition());
        methods.drawTablePoint (g, *this, bounds.withZeroOrigin().toFloat(), isEdgePoint (i),
                                i == (draggedPoint >= 0 ? draggedPoint : hoveredPoint), false);
    }

    methods.drawTableRuler (g, *this, getTableArea(), lineThickness, displayPosition);
    paintOutline (g);
}

void TableEditor::paintValueLabel (juce::Graphics& g, LookAndFeelMethods& methods)
{
    const auto point = points[draggedPoint];
    const auto centre = toPixels (point);
    const auto text = textFunction ? textFunction (point.x, point.y) : juce::String();
    const auto width = (int) std::ceil (labelFont.getStringWidthFloat (text)) + 10;
    const auto height = (int) labelFont.getHeight() + 10;
    const auto table = getTableArea().toNearestInt();
    // Pushes the label back into the table. With a table from 0 to 200 and a label 60 wide, a
    // point at 10 would put it at -20 and gets 0; a point at 190 would put it at 160 and gets 140.
    const auto moveInto = [] (int position, int start, int end) { return position < start ? start : std::min (position, end); };
    const auto x = moveInto (centre.x - width / 2, table.getX(), table.getRight() - width);
    const auto y = moveInto (centre.y - 20, table.getY(), table.getBottom() - height);

    methods.drawPointValueLabel (g, *this, labelFont, text, { x, y, width, height });
}

void TableEditor::LookAndFeelMethods::drawTableBackground (juce::Graphics& g, TableEditor& editor, Area area, double)
{
    g.setColour (editor.flatStyle ? editor.findColour (backgroundColourId) : palette::lightGrey (0x1a));
    g.fillRect (area);
}

void TableEditor::LookAndFeelMethods::drawTablePath (juce::Graphics& g, TableEditor& editor, const juce::Path& path, Area, float thickness)
{
    if (! editor.flatStyle)
        return GlobalVexaLookAndFeel::fillGlowingPath (g, path);

    g.setColour (editor.findColour (fillColourId));
    g.fillPath (path);
    g.setColour (editor.findColour (lineColourId));
    g.strokePath (path, juce::PathStrokeType (thickness));
}

void TableEditor::LookAndFeelMethods::drawTablePoint (juce::Graphics& g, TableEditor& editor, Area area, bool, bool isHover, bool)
{
    // The square is smaller than the area that reacts to the mouse: bounds of 14 pixels leave a
    // square of 8.
    const auto square = area.reduced (3.0f);
    const auto cornerSize = square.getWidth() * 0.2f;

    if (! editor.flatStyle)
    {
        g.setColour (palette::white (0x4c));
        g.drawRoundedRectangle (square, cornerSize, isHover ? 2.0f : 1.0f);
    }

    g.setColour (editor.flatStyle ? editor.findColour (lineColourId) : palette::white (0x33));
    g.fillRoundedRectangle (square, cornerSize);
}

void TableEditor::LookAndFeelMethods::drawTableRuler (juce::Graphics& g, TableEditor& editor, Area area, float thickness, double position)
{
    const auto x = (float) position * area.getWidth();

    if (! editor.flatStyle)
    {
        g.setColour (palette::lightGrey (0x0d));
        // The band reaches 5 pixels to each side of the ruler. At position 0 its left half would
        // lie outside, so only the 5 pixels on the right are drawn.
        g.fillRect (std::max (0.0f, x - 5.0f), 0.0f, position == 0.0 ? 5.0f : 10.0f, area.getHeight());
    }

    g.setColour (editor.flatStyle ? editor.findColour (rulerColourId) : palette::white (0x99));
    g.drawLine (x, 0.0f, x, area.getHeight(), editor.flatStyle ? thickness : 0.5f);
}

void TableEditor::LookAndFeelMethods::drawPointValueLabel (juce::Graphics& g, TableEditor& editor, const juce::Font& font,
                                                           const juce::String& text, juce::Rectangle<int> area)
{
    // The flag is checked here and not by the caller, so a look and feel that overrides this
    // method decides for itself whether to follow it.
    if (! editor.showValueLabel)
        return;

    g.setColour (editor.findColour (labelBackgroundColourId));
    g.fillRect (area);
    g.setColour (editor.findColour (labelTextColourId));
    g.drawRect (area);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred);
}
} // namespace vexa
