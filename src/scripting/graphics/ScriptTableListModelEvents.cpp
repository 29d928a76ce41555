/*
 * Turns mouse, key and selection activity in the table into calls of a script function and a
 * native value callback. TableRepainter forwards hover, mouse and key input, while JUCE calls the
 * list model methods directly; both routes share selectedCell and hoverCell, and events end in
 * sendCallback(). That method builds the event object, calls the script and then valueCallback if
 * the type was registered. In multiColumnMode, selections and clicks first wait in pendingEvent
 * for handleAsyncUpdate(), so that a burst yields one event.
 */
#include "scripting/graphics/ScriptTableListModel.h"
#include "scripting/graphics/ScriptTableRepainter.h"

namespace vexa
{
namespace
{
using EventType = ScriptTableListModel::EventType;

// Indexed by the integer value of EventType, so the order must match the enum, and a new type
// needs its name at the same position.
constexpr const char* eventTypeNames[] { "Slider",    "Button",   "ComboBox", "Selection", "Click",    "DoubleClick",
                                         "ReturnKey", "SpaceKey", "SetValue", "Undo",      "DeleteRow" };

struct ValueCallbackName
{
    const char* name;
    EventType type;
    bool allowed;
};

// These are the names accepted in a script's list, and they can differ from the "Type" an event
// reports: "SingleClick" here arrives as "Click". Entries marked false are kept so that they fail
// as illegal instead of unknown.
constexpr ValueCallbackName valueCallbackNames[] {
    { "SliderCallback", EventType::Slider, false },  { "ButtonCallback", EventType::Button, false },
    { "Selection", EventType::Selection, true },     { "SingleClick", EventType::Click, true },
    { "DoubleClick", EventType::DoubleClick, true }, { "ReturnKey", EventType::ReturnKey, true },
    { "SetValue", EventType::SetValue, false },      { "Undo", EventType::Undo, false },
    { "DeleteRow", EventType::DeleteRow, false }
};
} // namespace

void ScriptTableListModel::setTableCallback (const juce::var& function)
{
    // A value that cannot be called leaves the previous callback in place.
    if (! isCallableObject (function))
        return;

    // sendCallback() takes the same lock to test and call the holder, so it cannot meet one that
    // is being replaced.
    const std::scoped_lock guard (callbackLock);
    cellCallback = WeakCallbackHolder (host, nullptr, function, 1);
    cellCallback.holdCallableStrongly();
    cellCallback.registerCallSource (this, "cellCallback");
}

juce::Result ScriptTableListModel::setEventTypesForValueCallback (const juce::var& names)
{
    if (! names.isArray())
        return juce::Result::fail ("event type list is not an array");

    // The old list goes before the new names are checked. With "SingleClick" followed by an
    // unknown name, the call fails but Click stays registered. An argument that is not an array
    // changes nothing.
    valueCallbackEventTypes.clear();

    for (const auto& element : *names.getArray())
    {
        const auto text = element.toString();
        const auto* found = std::find_if (std::begin (valueCallbackNames), std::end (valueCallbackNames),
                                          [&text] (const auto& entry) { return text == entry.name; });

        if (found == std::end (valueCallbackNames))
            return juce::Result::fail ("unknown event type: " + text);

        if (! found->allowed)
            return juce::Result::fail ("illegal event type for value callback: " + text);

        valueCallbackEventTypes.push_back (found->type);
    }

    return juce::Result::ok();
}

void ScriptTableListModel::sendSelectionEvent (SelectionEvent event, int rowIndex, int columnNumber)
{
    // The value true is a stand-by: sendCallback() swaps it for the row's data when the row
    // exists.
    sendCallback (rowIndex, columnNumber, true, event == SelectionEvent::Undo ? EventType::Undo : EventType::SetValue,
                  juce::sendNotificationAsync);
}

void ScriptTableListModel::sendCallback (int rowIndex, int columnId, const juce::var& value, EventType type,
                                         juce::NotificationType notification)
{
    {
        // The lock covers just this test and is taken again for the call. Without a script
        // function nothing further happens, valueCallback included.
        const std::scoped_lock guard (callbackLock);

        if (! cellCallback)
            return;
    }

    // One mouse press can cause both a selection and a click. Each overwrites pendingEvent, so the
    // script gets the later one. Other event types are sent at once even when they ask for an
    // asynchronous notification.
    if (multiColumnMode && (type == EventType::Selection || type == EventType::Click) && notification == juce::sendNotificationAsync)
    {
        pendingEvent = { rowIndex, columnId, value, type };
        triggerAsyncUpdate();
        return;
    }

    auto eventValue = value;

    if (type == EventType::SetValue || type == EventType::Undo)
    {
        // Setting the cell that is already selected sends nothing, so repeating SetValue for row
        // 2, column 1 yields one event as long as the selection has not moved in between.
        if (Cell { columnId, rowIndex } == selectedCell)
            return;

        selectedCell = { columnId, rowIndex };

        if (const auto row = getRow (rowIndex); ! row.isVoid())
            eventValue = row;
    }

    auto* event = new PlainObject;
    // The var takes shared ownership of the new object and releases it on leaving the method, so
    // it must be created right after the allocation.
    const juce::var argument (event);
    event->setProperty ("Type", eventTypeNames[(int) type]);
    event->setProperty ("rowIndex", rowIndex);

    // Events that concern no single column carry no columnID: deleteKeyPressed() passes 0 and
    // backgroundClicked() passes -1.
    if (columnId >= 1 && columnId <= getNumColumns())
        event->setProperty ("columnID", getColumnId (columnId - 1).toString());

    event->setProperty ("value", eventValue);

    {
        const std::scoped_lock guard (callbackLock);
        cellCallback.callWithOneArg (argument);
    }

    // This runs after the script call and outside the lock. The column is counted from 0 here, so
    // id 1 arrives as 0.
    if (valueCallback != nullptr
        && std::find (valueCallbackEventTypes.begin(), valueCallbackEventTypes.end(), type) != valueCallbackEventTypes.end())
        valueCallback (columnId - 1, rowIndex);
}

void ScriptTableListModel::handleAsyncUpdate()
{
    // The slot is emptied before sending, so an event queued by the script during the call is kept
    // for the next update. The synchronous notification stops sendCallback() from queueing this
    // one again.
    const auto event = std::exchange (pendingEvent, {});

    if (event.type != EventType::None)
        sendCallback (event.row, event.column, event.value, event.type, juce::sendNotificationSync);
}

//==============================================================================
void ScriptTableListModel::selectedRowsChanged (int lastRowSelected)
{
    // A row that is already recorded sends no event. keyPressed() gets around this on purpose by
    // clearing the row first.
    if (lastRowSelected == selectedCell.row)
        return;

    selectedCell.row = lastRowSelected;

    if (lastRowSelected != -1)
        sendCallback (lastRowSelected, selectedCell.column, getRow (lastRowSelected), EventType::Selection, juce::sendNotificationAsync);
}

void ScriptTableListModel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // A cell without a value ignores the click: no event, and the selection is not set here.
    if (const auto value = getCellValue (rowNumber, columnId - 1); value.isVoid() || value.isUndefined())
        return;

    selectedCell = { columnId, rowNumber };
    sendCallback (rowNumber, columnId, getRow (rowNumber), EventType::Click, juce::sendNotificationAsync);
}

void ScriptTableListModel::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    selectedCell = { columnId, rowNumber };
    sendCallback (rowNumber, columnId, getRow (rowNumber), EventType::DoubleClick, juce::sendNotificationAsync);
}

void ScriptTableListModel::backgroundClicked (const juce::MouseEvent&)
{
    selectedCell = { 0, 0 };
    sendCallback (-1, -1, juce::Array<juce::var>(), EventType::Selection, juce::sendNotificationAsync);
}

void ScriptTableListModel::returnKeyPressed (int lastRowSelected)
{
    sendCallback (lastRowSelected, selectedCell.column, getRow (lastRowSelected), EventType::ReturnKey, juce::sendNotificationAsync);
}

void ScriptTableListModel::deleteKeyPressed (int lastRowSelected)
{
    sendCallback (lastRowSelected, 0, getRow (lastRowSelected), EventType::DeleteRow, juce::sendNotificationAsync);
}

//==============================================================================
void ScriptTableListModel::updateHover (juce::TableListBox& table, juce::Point<int> position)
{
    auto row = table.getRowContainingPosition (position.x, position.y);

    if (position.x < 0 || position.x >= table.getWidth() || row >= getNumRows())
        row = -1;

    auto column = 0;

    // Column 0 stands for no column. Outside multiColumnMode it stays 0, so moving along a row
    // does not count as a change.
    if (multiColumnMode && row != -1)
    {
        for (int id = 1; id <= getNumColumns(); ++id)
        {
            const auto area = table.getCellPosition (id, row, true);

            if (area.getWidth() < 1 || area.getHeight() < 1)
                break;

            if (area.getX() > position.x)
                continue;

            if (area.contains (position))
            {
                column = id;
                break;
            }
        }
    }

    // Mouse moves within the same cell end here and cause no repaint.
    if (Cell { column, row } == hoverCell)
        return;

    // Both the row being left and the one being entered need repainting, or the old highlight
    // would remain. Painting happens later, when hoverCell already holds the new cell.
    if (hoverCell.row != -1)
        table.repaintRow (hoverCell.row);

    hoverCell = { column, row };

    if (row != -1)
        table.repaintRow (row);
}

void ScriptTableListModel::clearHover (juce::TableListBox& table)
{
    if (hoverCell.row != -1)
        table.repaintRow (hoverCell.row);

    hoverCell = {};
}

void ScriptTableListModel::selectHoveredCell (juce::TableListBox& table, juce::Component* underMouse)
{
    // Buttons and sliders inside cells handle their own clicks, so pressing them must not move the
    // selection. A press on a scroll bar keeps the selection too.
    if (dynamic_cast<juce::Button*> (underMouse) != nullptr || dynamic_cast<juce::Slider*> (underMouse) != nullptr)
        return;

    if (dynamic_cast<juce::ScrollBar*> (underMouse) == nullptr)
        selectedCell = hoverCell;

    if (hoverCell.row != -1)
        table.repaintRow (hoverCell.row);
}

bool ScriptTableListModel::keyPressed (juce::TableListBox& table, const juce::KeyPress& key)
{
    // Returning false leaves the key to the list box, so combinations with modifiers keep their
    // usual effect.
    if (const auto modifiers = key.getModifiers(); modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const auto isLeft = key.isKeyCode (juce::KeyPress::leftKey);

    if (isLeft || key.isKeyCode (juce::KeyPress::rightKey))
    {
        const auto step = isLeft ? -1 : 1;

        // Columns whose Focus is false are skipped: from column 2, the right key lands on 4 if 3
        // has no focus. With no candidate left, the column stays as it was.
        for (int id = selectedCell.column + step; id >= 1 && id <= getNumColumns(); id += step)
        {
            if (getColumn (id - 1).getProperty ("Focus", true))
            {
                selectedCell.column = id;
                break;
            }
        }

        // Clearing the row makes selectedRowsChanged() see a change, so it restores the row and
        // sends a Selection event for the new column. If no row was selected, both values are -1
        // and nothing is sent.
        const auto row = std::exchange (selectedCell.row, -1);
        selectedRowsChanged (row);

        if (row != -1)
            table.repaintRow (row);

        return true;
    }

    if (key.isKeyCode (juce::KeyPress::spaceKey))
    {
        if (! processSpaceKey)
            return false;

        // No event for a row that is not there: none selected, or an empty table.
        if (const auto row = getRow (selectedCell.row); ! row.isVoid())
            sendCallback (selectedCell.row, selectedCell.column, row, EventType::SpaceKey, juce::sendNotificationAsync);

        return true;
    }

    return false;
}

//==============================================================================
ScriptTableListModel::TableRepainter::TableRepainter (juce::TableListBox& box, ScriptTableListModel& owner) : table (&box), model (owner)
{
    // The flag also delivers events from child components such as cells, which is why positions
    // are converted to table coordinates before use.
    box.addMouseListener (this, true);
    box.addKeyListener (this);
}

ScriptTableListModel::TableRepainter::~TableRepainter()
{
    // The safe pointer turns null when the table is deleted first, and then there is nothing left
    // to unregister from.
    if (table != nullptr)
    {
        table->removeMouseListener (this);
        table->removeKeyListener (this);
    }
}

void ScriptTableListModel::TableRepainter::mouseMove (const juce::MouseEvent& e)
{
    if (table != nullptr)
        model.updateHover (*table, e.getEventRelativeTo (table).getPosition());
}

void ScriptTableListModel::TableRepainter::mouseExit (const juce::MouseEvent&)
{
    if (table != nullptr)
        model.clearHover (*table);
}

void ScriptTableListModel::TableRepainter::mouseDown (const juce::MouseEvent& e)
{
    if (table != nullptr)
        model.selectHoveredCell (*table, e.eventComponent);
}

bool ScriptTableListModel::TableRepainter::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return table != nullptr && model.keyPressed (*table, key);
}
} // namespace vexa
