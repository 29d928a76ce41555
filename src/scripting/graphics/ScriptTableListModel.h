#pragma once

#include "base/async/PooledUIUpdater.h"
#include "base/threads/SpinReadWriteLock.h"
#include "scripting/content/ContentSeams.h"
#include "scripting/language/objects/WeakCallbackHolder.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"

namespace vexa
{
namespace ComponentUpdateHelpers
{
class ShiftSlider;
}

/** What a scripted viewport shows in table mode: the columns, rows and metadata that the script gives as data, the cells
    that edit them, and the events that user actions send to the script's table callback.

    The rows may be set from any thread; everything that touches a list box, its cells or the look runs on the message thread.
    The table callback runs later on the scripting thread, with an event object of its own.
*/
class ScriptTableListModel final : public juce::TableListBoxModel,
                                   public TableModel,
                                   public TableView,
                                   public DebugableObjectBase,
                                   public std::enable_shared_from_this<ScriptTableListModel>,
                                   private PooledUIUpdater::SimpleTimer,
                                   private juce::AsyncUpdater
{
public:
    enum class CellType
    {
        Invalid = -1,
        Text = 0,
        Button = 1,
        Image = 2,
        Slider = 3,
        ComboBox = 4,
        Hidden = 5
    };

    enum class EventType
    {
        Slider = 0,
        Button,
        ComboBox,
        Selection,
        Click,
        DoubleClick,
        ReturnKey,
        SpaceKey,
        SetValue,
        Undo,
        DeleteRow,
        None
    };

    /** The state and style that the look draws rows, cells and the header with. */
    struct LookAndFeelData
    {
        int sortColumnId = 0;
        bool sortForwards = true;
        juce::Font font { 14.0f };
        juce::Justification justification = juce::Justification::centredLeft;
        juce::Colour textColour, bgColour, itemColour1, itemColour2;
    };

    /** How rows and cells are drawn. The model holds it weakly. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Greys even and selected rows over the background. */
        virtual void drawTableRowBackground (juce::Graphics&, const LookAndFeelData&, int rowNumber, int width, int height,
                                             bool rowIsSelected, bool rowIsHovered);

        /** The column index starts at 0. */
        virtual void drawTableCell (juce::Graphics&, const LookAndFeelData&, const juce::String& text, int rowNumber, int columnIndex,
                                    int width, int height, bool rowIsSelected, bool cellIsClicked, bool cellIsHovered);

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (LookAndFeelMethods)
    };

    /** The model's own look, which also draws the header from the data of the model that its list box shows. */
    class DefaultLookAndFeel final : public GlobalVexaLookAndFeel, public LookAndFeelMethods
    {
    public:
        void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
        void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width,
                                    int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;
    };

    /** The data of the model whose list box holds the header, or the defaults. */
    static LookAndFeelData findHeaderData (juce::Component& header);

    /** The header as the model's own look draws it, from the data that findHeaderData() gives. */
    static void drawDefaultHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&);
    static void drawDefaultHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId,
                                         int width, int height);

    /** Null controller: no periodic repaint. The metadata is an object of optional keys, such as "MultiColumnMode". */
    ScriptTableListModel (ScriptHost*, PooledUIUpdater*, const juce::var& metadata);
    ~ScriptTableListModel() override;

    juce::Identifier getObjectName() const override { return "TableModel"; }

    //==============================================================================
    void setTableColumns (const juce::var&) override;

    /** Keeps a copy, sorted if a sort column is set. Any thread. */
    void setRowData (const juce::var&) override;

    void setTableCallback (const juce::var& function) override;
    void setTableSortFunction (const juce::var& function) override;
    juce::Result setEventTypesForValueCallback (const juce::var& names) override;

    /** The index in the script's order of a displayed row, or -1 if there is no such row. */
    int getOriginalRowIndex (int displayIndex) const override;
    void setTooltip (const juce::String& text) override { tooltip = text; }
    bool isMultiColumn() const override { return multiColumnMode; }
    void setValueFunction (std::function<void (int columnIndex, int rowIndex)> f) override { valueCallback = std::move (f); }
    void sendSelectionEvent (SelectionEvent, int rowIndex, int columnNumber) override;

    /** Void outside the rows and columns. The column index starts at 0. Any thread. */
    juce::var getCellValue (int rowIndex, int columnIndex) const;
    CellType getCellType (int columnIndex) const;

    //==============================================================================
    void initialiseListBox (juce::TableListBox&) override;
    void detach (juce::TableListBox&) override;
    void setStyle (const ListStyle&) override;

    /** Null gives the model's own look back. */
    void setLookAndFeel (LookAndFeelMethods*);
    void setCellLookAndFeel (juce::LookAndFeel*) override;
    const LookAndFeelData& getLookAndFeelData() const noexcept { return lookAndFeelData; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existing) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    /** A script's order is asked on the scripting thread, so with one a click on the header sorts a little later. */
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    juce::String getCellTooltip (int, int) override { return tooltip; }
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

private:
    class TableRepainter;
    struct Cell
    {
        int column = 0, row = -1;
        bool operator== (const Cell&) const = default;
    };

    void sortRows (int columnId, bool forwards);
    void sendCallback (int rowIndex, int columnId, const juce::var& value, EventType, juce::NotificationType);
    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** Sets the value in the row object, under the read lock, and tells the script. */
    void sendCellChange (juce::Component& cell, int columnId, const juce::var& value, EventType);

    juce::var getColumn (int columnIndex) const;
    juce::Identifier getColumnId (int columnIndex) const;
    int getNumColumns() const;
    juce::var getRow (int rowIndex) const;
    void refreshAllTables();
    LookAndFeelMethods& getLookAndFeel();

    juce::Component* updateCell (CellType, int rowNumber, int columnId, const juce::var& value, juce::Component* existing);

    // Called by the repainters, on the message thread.
    void updateHover (juce::TableListBox&, juce::Point<int> positionInTable);
    void clearHover (juce::TableListBox&);
    void selectHoveredCell (juce::TableListBox&, juce::Component* underMouse);
    bool keyPressed (juce::TableListBox&, const juce::KeyPress&);

    ScriptHost* const host;
    const juce::var metadata;
    const bool multiColumnMode, processSpaceKey, callbackOnSliderDrag;
    const int sliderRangeIdSet;

    juce::String tooltip;
    struct PendingEvent
    {
        int row = -1, column = -1;
        juce::var value;
        EventType type = EventType::None;
    } pendingEvent;

    std::vector<int> periodicRepaintColumns;
    std::vector<EventType> valueCallbackEventTypes;
    std::function<void (int, int)> valueCallback;
    std::vector<CellType> cellTypes;
    std::vector<std::unique_ptr<TableRepainter>> repainters;
    std::vector<juce::Component::SafePointer<juce::TableListBox>> tables;

    LookAndFeelData lookAndFeelData;
    DefaultLookAndFeel defaultLookAndFeel;
    juce::WeakReference<LookAndFeelMethods> customLookAndFeel;
    Cell hoverCell, selectedCell { 0, 0 };

    juce::var columnData;
    mutable SpinReadWriteLock rowLock;
    juce::var rowData, originalRowData;
    juce::uint64 rowGeneration = 0; // counts the replacements of the rows, under the lock

    mutable std::mutex callbackLock; // for the two holders, which the script replaces while the message thread calls them
    WeakCallbackHolder cellCallback, sortCallback;

    struct Refresher;
    std::unique_ptr<Refresher> refresher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptTableListModel)
};
} // namespace vexa
