/*
 * Holds the rows and columns that a script supplies as data and answers a JUCE table list box from
 * them with row counts, cell values, sort order and cell components. setRowData() keeps two arrays
 * over the same row objects, one in the script's order and one that sortRows() may reorder, so a
 * displayed row can be traced back to its original index. An edit in a button, slider or combo box
 * goes through sendCellChange() into the shared row object and on to the script. The arrays are
 * read and replaced under rowLock, the sort function under callbackLock, and list boxes are
 * refreshed through an asynchronous update because rows may change on another thread.
 */
#include "scripting/graphics/ScriptTableListModel.h"
#include "scripting/graphics/ShiftSlider.h"

#include "base/values/ParameterRange.h"
#include "scripting/graphics/ScriptTableRepainter.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/values/Sorting.h"
#include "ui/widgets/controls/MomentaryToggleButton.h"

namespace vexa
{
namespace
{
// The order must match CellType, because setTableColumns() casts the index found here: "Slider" is
// at 3, which is CellType::Slider. An unknown name gives -1, which is CellType::Invalid.
const juce::StringArray cellTypeNames { "Text", "Button", "Image", "Slider", "ComboBox", "Hidden" };
// The index is cast to ParameterRange::Scheme, so the order matters. Index 0 also decides where a
// slider's range is read from, see updateCell().
const juce::StringArray rangeIdSetNames { "nodalis", "ScriptComponent", "MidiAutomation", "MidiAutomationFull" };
// The positions 0, 1 and 2 are the cases that comboBoxValue() and updateComboBoxValue() switch on.
const juce::StringArray valueModeNames { "ID", "Index", "Text" };

// Each cell component carries its row under this property. The list box reuses components for
// other rows, so the callbacks read the row from here instead of capturing it.
const juce::Identifier rowIndexId ("RowIndex");

/** "Value" is followed through nested objects. */
juce::var getDisplayedValue (juce::var value)
{
    // The depth limit ends the loop for an object that contains itself. { Value: { Value: 3 } }
    // gives 3 after two steps, and an object without "Value" gives void.
    for (int depth = 0; value.getDynamicObject() != nullptr && depth < 64; ++depth)
        value = value.getProperty ("Value", {});

    return value;
}

bool isComparable (const juce::var& value) { return isNumber (value) || value.isString(); }

/** Two texts by their code points, any other pair by their numbers; what is neither counts as equal to everything. */
int defaultTableSort (const juce::var& a, const juce::var& b)
{
    if (! isComparable (a) || ! isComparable (b))
        return 0;

    // Two texts are not read as numbers, so "10" sorts before "9". The limit reduces the result to
    // -1, 0 or 1.
    if (a.isString() && b.isString())
        return juce::jlimit (-1, 1, a.toString().compare (b.toString()));

    // At least one side is a number here, so a text is converted: "10" against 9 gives 1. A text
    // that holds no number counts as 0.
    const auto x = (double) a, y = (double) b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

/** A range of no length at the start, which JUCE's own constructors refuse: every value is the start, and its
    position in the range is 0. */
juce::NormalisableRange<double> makeEmptyRange (double start, double interval)
{
    juce::NormalisableRange<double> range (
        start, start + 1.0, [] (double from, double, double) { return from; }, [] (double, double, double) { return 0.0; },
        [] (double from, double, double) { return from; });
    // The end moves back only after construction, since the constructor needs an end above the
    // start. The three functions ignore the end, so the change does not affect them.
    range.end = start;
    range.interval = interval;
    return range;
}

// With nothing selected the answer is 0 as an ID, -1 as an index, or the box's text. An unknown
// mode gives void.
juce::var comboBoxValue (const juce::ComboBox& box, int valueMode)
{
    switch (valueMode)
    {
        case 0: return box.getSelectedId();
        case 1: return box.getSelectedItemIndex();
        case 2: return box.getText();
        default: return {};
    }
}
} // namespace

namespace ComponentUpdateHelpers
{
// A column without "ValueMode" uses "ID". An unknown name gives -1, which matches no case where
// the mode is used.
int getValueMode (const juce::var& column) { return valueModeNames.indexOf (column.getProperty ("ValueMode", "ID").toString()); }

// Returns false and leaves the box alone when the source has no "items" array, which lets the
// caller try another source. An empty array counts as a list: it empties the box and returns true.
bool updateComboBoxItems (juce::ComboBox& box, const juce::var& source)
{
    const auto items = source.getProperty ("items", {});

    if (! items.isArray())
        return false;

    box.clear (juce::dontSendNotification);

    // IDs start at 1 because JUCE keeps 0 for "nothing selected": the items A and B get the IDs 1
    // and 2.
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i].toString(), i + 1);

    return true;
}

void updateComboBoxValue (juce::ComboBox& box, int valueMode, const juce::var& cellValue)
{
    const auto value = getDisplayedValue (cellValue);

    // A cell without a value shows nothing chosen, also in a box that the list box reuses from another row.
    if (value.isUndefined() || value.isVoid())
    {
        box.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    // A box that the list box reuses for another row must not keep that row's choice.
    switch (valueMode)
    {
        case 0:
        {
            // Relies on the IDs running from 1 to the number of items. In a box of three, 0 or 4
            // clears the selection.
            const int id = value;
            box.setSelectedId (id >= 1 && id <= box.getNumItems() ? id : 0, juce::dontSendNotification);
            break;
        }

        case 1:
        {
            const int index = value;
            box.setSelectedItemIndex (index != -1 && index < box.getNumItems() ? index : -1, juce::dontSendNotification);
            break;
        }

        // A text that equals an item selects that item; any other text is shown without a selected
        // item.
        case 2: box.setText (value.toString(), juce::dontSendNotification); break;
        default: break; // a value mode that is none of the three leaves the box as it is
    }
}

// Returns false without touching the slider when the source is no object, for example when the
// cell holds a plain number. The slider then keeps the range and style it has.
bool updateSliderProperties (ShiftSlider& slider, const juce::var& source, int rangeIdSet, bool callbackOnDrag)
{
    if (source.getDynamicObject() == nullptr)
        return false;

    const auto range = ParameterRange::fromDynamicObject (source, (ParameterRange::Scheme) rangeIdSet);

    // An end at or below the start collapses to the start alone: a range from 10 to 5 leaves 10 as
    // the only value.
    if (range.end > range.start)
        slider.setRange (range.start, range.end, range.interval);
    else
        slider.setNormalisableRange (makeEmptyRange (range.start, range.interval));

    // This follows the range because setNormalisableRange() replaces the whole range, including
    // its skew.
    slider.setSkewFactor (range.skew, false);

    // A missing suffix is read as empty, so a reused slider loses the one from its previous row.
    if (const auto suffix = source.getProperty ("suffix", "").toString(); suffix != slider.getTextValueSuffix())
    {
        slider.setTextValueSuffix (suffix);
        slider.updateText();
    }

    // Without a default a double click resets nothing.
    const auto* object = source.getDynamicObject();
    slider.setDoubleClickReturnValue (object->hasProperty ("defaultValue"), (double) source.getProperty ("defaultValue", 0.0),
                                      juce::ModifierKeys::altModifier);

    slider.setChangeNotificationOnlyOnRelease (! callbackOnDrag);
    slider.enableShiftTextInput (source.getProperty ("showTextBox", true));

    // A missing or unknown style keeps the current one.
    if (const auto style = source.getProperty ("style", "").toString(); style == "Knob")
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    else if (style == "Horizontal")
        slider.setSliderStyle (juce::Slider::LinearBar);
    else if (style == "Vertical")
        slider.setSliderStyle (juce::Slider::LinearBarVertical);

    return true;
}

void updateSliderValue (ShiftSlider& slider, const juce::var& cellValue)
{
    // Only undefined leaves the slider as it is: an object without "Value" sets 0.
    if (const auto shown = getDisplayedValue (cellValue); ! shown.isUndefined())
        slider.setValue ((double) shown, juce::dontSendNotification);
}
} // namespace ComponentUpdateHelpers

/** Refreshes the list boxes on the message thread after a change of rows on any other. */
struct ScriptTableListModel::Refresher final : juce::AsyncUpdater
{
    explicit Refresher (ScriptTableListModel& m) : model (m) {}
    // The update must be cancelled before the object goes, or a queued one could call into a model
    // that is being destroyed. The model owns this object, so the reference stays valid as long as
    // it is needed.
    ~Refresher() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { model.refreshAllTables(); }

    ScriptTableListModel& model;
};

// The metadata is read once, so these modes are fixed for the model's lifetime. An unknown
// "SliderRangeIdSet" gives index -1, which is raised to 0, the same as "nodalis". The model has to
// be owned by a std::shared_ptr, since sortOrderChanged() takes a weak pointer to it.
ScriptTableListModel::ScriptTableListModel (ScriptHost* owner, PooledUIUpdater* updater, const juce::var& tableMetadata)
    : SimpleTimer (updater, false),
      host (owner),
      metadata (tableMetadata),
      multiColumnMode (tableMetadata.getProperty ("MultiColumnMode", false)),
      processSpaceKey (tableMetadata.getProperty ("ProcessSpaceKey", false)),
      callbackOnSliderDrag (tableMetadata.getProperty ("CallbackOnSliderDrag", true)),
      sliderRangeIdSet (std::max (0, rangeIdSetNames.indexOf (tableMetadata.getProperty ("SliderRangeIdSet", "nodalis").toString()))),
      valueCallbackEventTypes { EventType::Click, EventType::DoubleClick, EventType::ReturnKey, EventType::SpaceKey },
      refresher (std::make_unique<Refresher> (*this))
{
}

ScriptTableListModel::~ScriptTableListModel()
{
    startOrStop (false);
    cancelPendingUpdate();

    // Loops over a copy, so that the loop stays valid if detaching a table changes the list. A
    // pointer is null when its list box has already been deleted.
    for (const auto& table : std::vector (tables))
        if (table != nullptr)
            detach (*table);
}

//==============================================================================
void ScriptTableListModel::setTableColumns (const juce::var& columns)
{
    columnData = columns;
    cellTypes.clear();

    if (! columns.isArray())
        return;

    periodicRepaintColumns.clear();

    for (int i = 0; i < columns.size(); ++i)
    {
        const auto column = columns[i];
        const auto type = column.getProperty ("Type", "").toString();
        // A column without a type is a text column.
        cellTypes.push_back (type.isEmpty() ? CellType::Text : (CellType) cellTypeNames.indexOf (type));

        // Stored as column ID, which is the index plus one throughout the model, because
        // timerCallback() passes it to getCellPosition().
        if (column.getProperty ("PeriodicRepaint", false))
            periodicRepaintColumns.push_back (i + 1);
    }

    // The timer runs only while at least one column asks for periodic repainting.
    startOrStop (! periodicRepaintColumns.empty());
}

juce::var ScriptTableListModel::getColumn (int columnIndex) const
{
    // An index outside the columns gives void, on which getProperty() returns its default, so
    // callers need no check of their own.
    const auto* columns = columnData.getArray();
    return columns != nullptr && juce::isPositiveAndBelow (columnIndex, columns->size()) ? columns->getReference (columnIndex)
                                                                                         : juce::var();
}

juce::Identifier ScriptTableListModel::getColumnId (int columnIndex) const
{
    return toIdentifier (getColumn (columnIndex).getProperty ("ID", "").toString());
}

int ScriptTableListModel::getNumColumns() const { return columnData.isArray() ? columnData.size() : 0; }

ScriptTableListModel::CellType ScriptTableListModel::getCellType (int columnIndex) const
{
    return juce::isPositiveAndBelow (columnIndex, (int) cellTypes.size()) ? cellTypes[(size_t) columnIndex] : CellType::Invalid;
}

juce::var ScriptTableListModel::getRow (int rowIndex) const
{
    // The returned var is made while the lock is held and shares the row object by reference
    // count. It stays usable after another thread has replaced the rows.
    const SpinReadWriteLock::ScopedReadLock guard (rowLock);
    const auto* rows = rowData.getArray();
    return rows != nullptr && juce::isPositiveAndBelow (rowIndex, rows->size()) ? rows->getReference (rowIndex) : juce::var();
}

juce::var ScriptTableListModel::getCellValue (int rowIndex, int columnIndex) const
{
    if (! juce::isPositiveAndBelow (columnIndex, getNumColumns()))
        return {};

    const auto row = getRow (rowIndex);
    const auto id = getColumnId (columnIndex);
    // A row that is no object, or a column without a usable "ID", has void cells, and
    // refreshComponentForCell() makes no component for those.
    return row.getDynamicObject() != nullptr && id.isValid() ? row.getProperty (id, {}) : juce::var();
}

int ScriptTableListModel::getNumRows()
{
    const SpinReadWriteLock::ScopedReadLock guard (rowLock);
    return rowData.isArray() ? rowData.size() : 0;
}

void ScriptTableListModel::setRowData (const juce::var& rows)
{
    {
        // Copied before the lock is taken, to keep the time under the lock short. The second array
        // has its own order but refers to the same row objects, so an edit shows in both. Anything
        // but an array leaves no rows.
        const auto copy = cloneValue (rows);
        juce::Array<juce::var> displayed;

        if (const auto* elements = copy.getArray())
            displayed = *elements;

        const SpinReadWriteLock::ScopedWriteLock guard (rowLock);
        originalRowData = copy;
        rowData = std::move (displayed);
        // Tells a sort that is still running on the previous rows that its result is out of date.
        ++rowGeneration;
    }

    // Called after the block has released the lock, because sortRows() takes it itself.
    if (lookAndFeelData.sortColumnId != 0)
        sortRows (lookAndFeelData.sortColumnId, lookAndFeelData.sortForwards);

    // List boxes may only be touched on the message thread. Several calls before the update runs
    // lead to one refresh.
    refresher->triggerAsyncUpdate();
}

int ScriptTableListModel::getOriginalRowIndex (int displayIndex) const
{
    const SpinReadWriteLock::ScopedReadLock guard (rowLock);
    const auto* rows = rowData.getArray();
    const auto* original = originalRowData.getArray();

    if (rows == nullptr || original == nullptr || ! juce::isPositiveAndBelow (displayIndex, rows->size()))
        return -1;

    // Objects compare by identity, so two rows with equal contents are still told apart. With A,
    // B, C as the original order and C, B, A on display, index 0 gives 2. Equal plain values all
    // give the index of the first.
    const auto& row = rows->getReference (displayIndex);

    for (int i = 0; i < original->size(); ++i)
        if (original->getReference (i) == row)
            return i;

    return -1;
}

void ScriptTableListModel::setTableSortFunction (const juce::var& function)
{
    const std::scoped_lock guard (callbackLock);
    // Anything that cannot be called removes the script's order, and defaultTableSort() applies
    // again. The 2 matches the two cell values that sortRows() passes.
    sortCallback = isCallableObject (function) ? WeakCallbackHolder (host, nullptr, function, 2) : WeakCallbackHolder();

    if (sortCallback)
        sortCallback.holdCallableStrongly();
}

void ScriptTableListModel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    bool hasScriptOrder = false;

    {
        const std::scoped_lock guard (callbackLock);
        hasScriptOrder = (bool) sortCallback;
    }

    // The interpreter runs on one thread at a time.
    if (! hasScriptOrder || host == nullptr)
        return sortRows (newSortColumnId, isForwards);

    // The weak pointer lets the queued call do nothing when the model has gone by then. The
    // refresh is triggered because the sort ends on the scripting thread, after the click has been
    // handled.
    host->enqueueCallback (
        [weak = weak_from_this(), newSortColumnId, isForwards]
        {
            if (const auto model = weak.lock())
            {
                model->sortRows (newSortColumnId, isForwards);
                model->refresher->triggerAsyncUpdate();
            }

            return juce::Result::ok();
        },
        ScriptHost::Priority::High);
}

void ScriptTableListModel::sortRows (int newSortColumnId, bool isForwards)
{
    // A column that is gone sorts nothing and leaves the table unsorted; one without an "ID" is the sort column,
    // though it has no values to sort by.
    const auto id = getColumnId (newSortColumnId - 1);
    lookAndFeelData.sortColumnId = juce::isPositiveAndBelow (newSortColumnId - 1, getNumColumns()) ? newSortColumnId : 0;
    lookAndFeelData.sortForwards = isForwards;

    // The rows keep the order they have now; they do not go back to the script's order.
    if (! id.isValid())
        return;

    juce::Array<juce::var> rows;
    juce::uint64 sortedGeneration = 0;

    {
        // The rows and their generation are read under one lock, so that the check at the end
        // refers to exactly these rows.
        const SpinReadWriteLock::ScopedReadLock guard (rowLock);
        sortedGeneration = rowGeneration;

        if (const auto* elements = rowData.getArray())
            rows = *elements;
    }

    if (rows.size() < 2)
        return;

    // A copy, called without the lock: the script's function may set new rows, or another function, while it sorts.
    const auto order = [this]
    {
        const std::scoped_lock guard (callbackLock);
        return sortCallback;
    }();

    // A call that fails falls back to the default order for that pair.
    const auto compare = [&order] (const juce::var& a, const juce::var& b)
    {
        if (order)
        {
            const juce::var arguments[] = { a, b };
            juce::var result;

            // Whatever the function answers is read as a number: nothing, or what is no number, counts as equal.
            if (order.callSynchronously (arguments, 2, &result).wasOk())
                return ApiHelpers::toSafeInt (result);
        }

        return defaultTableSort (a, b);
    };

    // A script's order need not be consistent, so the sort is one that stays in bounds whatever it answers, and runs on a copy.
    sortInBounds (rows.begin(), rows.end(),
                  [&] (const juce::var& a, const juce::var& b)
                  {
                      // Sorting backwards swaps the arguments, so equal values stay equal in both
                      // directions. For 2 and 5 the forward test is compare (2, 5) = -1, which
                      // puts 2 first; the backward test is compare (5, 2) = 1, which does not.
                      const auto x = a.getProperty (id, {}), y = b.getProperty (id, {});
                      return (isForwards ? compare (x, y) : compare (y, x)) < 0;
                  });

    // Rows set meanwhile were sorted when they were set, and are newer than these.
    const SpinReadWriteLock::ScopedWriteLock guard (rowLock);

    // If the sort began at generation 4 and new rows made it 5, the sorted copy is dropped.
    // Without this check the old rows would overwrite the new ones.
    if (rowGeneration == sortedGeneration)
        rowData = std::move (rows);
}

//==============================================================================
void ScriptTableListModel::timerCallback()
{
    // Row 0 serves only to find the column's horizontal position and width; the area is then
    // stretched over the table's full height.
    for (auto& table : tables)
        if (table != nullptr)
            for (const auto column : periodicRepaintColumns)
                if (const auto area = table->getCellPosition (column, 0, true).withY (0).withHeight (table->getHeight()); ! area.isEmpty())
                    table->repaint (area);
}

void ScriptTableListModel::refreshAllTables()
{
    for (auto& table : tables)
    {
        if (table != nullptr)
        {
            // updateContent() asks for the row count and cell components again. The repaint is
            // needed as well for cells that are only painted, whose text can change while the row
            // count stays the same.
            table->updateContent();
            table->repaint();
        }
    }
}

//==============================================================================
juce::Component* ScriptTableListModel::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    const auto type = getCellType (columnId - 1);
    juce::Component* cell = nullptr;

    // Other types get no component. Nor does a cell without a value, so a component reused from
    // another row is deleted below.
    if (type == CellType::Button || type == CellType::Slider || type == CellType::ComboBox)
        if (const auto value = getCellValue (rowNumber, columnId - 1); ! value.isVoid() && ! value.isUndefined())
            cell = updateCell (type, rowNumber, columnId, value, existing);

    // The list box hands the old cell over: what is not given back is ours to delete.
    if (cell != existing)
        delete existing;

    return cell;
}

// Returns the existing component when there is one, even if it is of another class than the type
// needs, and otherwise a new one that the list box takes over. The caller compares the pointers to
// decide whether to delete.
juce::Component* ScriptTableListModel::updateCell (CellType type, int rowNumber, int columnId, const juce::var& value,
                                                   juce::Component* existing)
{
    const auto column = getColumn (columnId - 1);
    // Used only when a component is created: column "Gain" in row 3 gives "Gain3". It does not
    // follow the component to another row, as the row property does.
    const auto name = getColumnId (columnId - 1).toString() + juce::String (rowNumber);
    // With range set 0 the range comes from the cell's own object; with any other set it comes
    // from the keys of the whole row.
    const auto sliderSource = [&] { return sliderRangeIdSet != 0 ? getRow (rowNumber) : value; };

    switch (type)
    {
        case CellType::Button:
        {
            if (existing != nullptr)
            {
                if (auto* button = dynamic_cast<MomentaryToggleButton*> (existing))
                {
                    // A button made for row 3 may now serve row 7, and its click must report row
                    // 7.
                    button->getProperties().set (rowIndexId, rowNumber);
                    button->setToggleState ((bool) getDisplayedValue (value), juce::dontSendNotification);
                }

                return existing;
            }

            auto* button = new MomentaryToggleButton (column.getProperty ("Text", "Button").toString());
            const bool isToggle = column.getProperty ("Toggle", false);
            button->setIsMomentary (! isToggle);
            button->setClickingTogglesState (isToggle);
            button->getProperties().set (rowIndexId, rowNumber);
            button->onClick = [this, button, columnId] { sendCellChange (*button, columnId, button->getToggleState(), EventType::Button); };
            GlobalVexaLookAndFeel::setDefaultColours (*button);

            if (isToggle)
                button->setToggleState ((bool) getDisplayedValue (value), juce::dontSendNotification);

            return button;
        }

        case CellType::Slider:
        {
            auto* slider = dynamic_cast<ComponentUpdateHelpers::ShiftSlider*> (existing);

            if (existing != nullptr && slider == nullptr)
                return existing;

            if (slider == nullptr)
            {
                slider = new ComponentUpdateHelpers::ShiftSlider (name);
                slider->onValueChange = [this, slider, columnId]
                { sendCellChange (*slider, columnId, slider->getValue(), EventType::Slider); };
                GlobalVexaLookAndFeel::setDefaultColours (*slider);
                slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
                // Lets the mouse wheel scroll the table instead of changing the value under the
                // pointer.
                slider->setScrollWheelEnabled (false);

                // A new slider falls back to the column's settings when the cell or row supplies
                // no object.
                const auto source = sliderSource();
                ComponentUpdateHelpers::updateSliderProperties (*slider, source.getDynamicObject() != nullptr ? source : column, sliderRangeIdSet,
                                                                callbackOnSliderDrag);
            }
            else
            {
                ComponentUpdateHelpers::updateSliderProperties (*slider, sliderSource(), sliderRangeIdSet, callbackOnSliderDrag);
            }

            slider->getProperties().set (rowIndexId, rowNumber);

            // Set after the range, because a slider clamps its value: 50 would become 10 while the
            // range still ends at 10.
            ComponentUpdateHelpers::updateSliderValue (*slider, value);

            return slider;
        }

        case CellType::ComboBox:
        {
            const auto valueMode = ComponentUpdateHelpers::getValueMode (column);
            auto* box = dynamic_cast<juce::ComboBox*> (existing);

            if (existing != nullptr && box == nullptr)
                return existing;

            if (box == nullptr)
            {
                box = new juce::ComboBox (name);
                box->setTextWhenNothingSelected (column.getProperty ("Text", "No selection").toString());
                box->onChange = [this, box, columnId, valueMode]
                { sendCellChange (*box, columnId, comboBoxValue (*box, valueMode), EventType::ComboBox); };
                GlobalVexaLookAndFeel::setDefaultColours (*box);

                // Items in the cell's own object take precedence over the column's.
                if (! ComponentUpdateHelpers::updateComboBoxItems (*box, value))
                    ComponentUpdateHelpers::updateComboBoxItems (*box, column);
            }
            else
            {
                ComponentUpdateHelpers::updateComboBoxItems (*box, value);
            }

            box->getProperties().set (rowIndexId, rowNumber);
            // Has to follow the items, since filling them clears the selection and an ID is
            // checked against their number.
            ComponentUpdateHelpers::updateComboBoxValue (*box, valueMode, value);
            return box;
        }

        default: return nullptr;
    }
}

void ScriptTableListModel::sendCellChange (juce::Component& cell, int columnId, const juce::var& value, EventType type)
{
    const int row = cell.getProperties()[rowIndexId];
    const auto id = getColumnId (columnId - 1);

    // The rows may have been replaced by fewer since the cell was made: then nothing is changed or sent.
    const auto rowObject = getRow (row);

    if (rowObject.getDynamicObject() == nullptr)
        return;

    {
        // Released before the script is told. The value replaces the whole entry, so a cell that
        // held an object holds a plain value afterwards. The rows are not sorted again.
        const SpinReadWriteLock::ScopedReadLock guard (rowLock);

        if (id.isValid())
            rowObject.getDynamicObject()->setProperty (id, value);
    }

    // The row is the displayed index. The event is sent for a column without an "ID" too, although
    // nothing was stored for it.
    sendCallback (row, columnId, value, type, juce::sendNotificationAsync);
}
} // namespace vexa
