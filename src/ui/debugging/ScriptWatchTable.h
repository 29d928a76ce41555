#pragma once

#include "base/debug/ApiProviderBase.h"
#include "ui/style/PathFactory.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/controls/VexaShapeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class Prompts;

/** The live variables of a script: a row for each entry of its holder's provider and each child, with kind, name and value,
    refreshed on a timer. Rows can be searched, expanded, pinned, logged, made the root, and hidden by data type; these
    view settings are kept by row name and can be saved to a file. Message thread.
*/
class ScriptWatchTable : public juce::Component,
                         public juce::TableListBoxModel,
                         public juce::Timer,
                         public juce::SettableTooltipClient,
                         public juce::TextEditor::Listener,
                         public juce::Button::Listener,
                         public ApiProviderBase::ApiComponentBase
{
public:
    /** One row; its name, with a blank per depth level, is its key in the view settings. */
    class Info : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Info>;
        using Function = std::function<bool (Info&)>;

        Info (DebugInformationBase::Ptr entry, Info* parent, int depth);

        /** True as soon as the function is; the children of a collapsed row only when forced. */
        bool visit (const Function&, bool force);

        /** Whether the value text changed since the last read; never on the first. */
        bool refreshValue();
        juce::String getCachedValueText();

        int entryType;
        juce::String kindText, name;
        DebugInformationBase::Ptr source;
        int depth;
        bool expanded = false;
        juce::ReferenceCountedArray<Info> children;
        juce::WeakReference<Info> parent;

    private:
        bool valueRead = false;
        juce::String valueText;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Info)
    };

    struct DataTypeEntry
    {
        int typeNumber;
        juce::String name;
        bool shown = true;
    };

    /** What the user chose to see, by row name. */
    class ViewSettings
    {
    public:
        enum List
        {
            Logged = 0,
            Pinned = 1,
            Expanded = 2
        };

        explicit ViewSettings (ScriptWatchTable&);

        juce::var exportAsVar() const;

        /** A value that is no object resets everything. Rebuilds the rows. */
        void restoreFromVar (const juce::var&);
        void reset() { restoreFromVar ({}); }

        void clearList (List);
        void toggleInList (const Info&, List);
        bool isInList (const Info&, List) const;
        bool hasItems (List list) const { return ! lists[list]->isEmpty(); }

        bool getSwitch (int index) const { return index == 0 ? expandAll : pinnedOnly; }
        void toggleExpandAll();
        void setPinnedOnly (bool);

        bool isDataTypeShown (const Info&) const;
        bool isRootRow (const Info& row) const { return row.name == root; }
        bool isInsideRoot (const Info&) const;
        void toggleRoot (const Info&);

        void addDataTypeItems (juce::PopupMenu&) const;
        bool handleDataTypeMenuResult (int result);

        juce::StringArray loggedEntries, pinnedEntries, expandedEntries;
        juce::String root;
        juce::Array<DataTypeEntry> dataTypes;
        bool expandAll = false, pinnedOnly = false;

    private:
        ScriptWatchTable& owner;
        std::array<juce::StringArray*, 3> lists { &loggedEntries, &pinnedEntries, &expandedEntries };
    };

    /** The full text of a cell too narrow for it, shown in a box beside the cell once the mouse rested on it for 800 ms. */
    class TooltipInfo final : public juce::Timer
    {
    public:
        TooltipInfo (ScriptWatchTable&, juce::Rectangle<int> cellArea, int columnId, int row, const juce::String& text);

        void timerCallback() override;
        void draw (juce::Graphics&) const;

        /** Where draw() puts the box, in table coordinates. */
        juce::Rectangle<int> getBoxArea() const;

        ScriptWatchTable& table;
        const juce::String text;
        const int columnId, row;
        const juce::Rectangle<int> area;
        bool shown = false;

    private:
        juce::Font getFont() const;
    };

    enum ColumnId
    {
        IconColumn = 1,
        TypeColumn,
        KindColumn,
        NameColumn,
        ValueColumn
    };

    /** The holder may be null; menus and file dialogs go through the prompts. */
    ScriptWatchTable (ApiProviderBase::Holder*, Prompts&);
    ~ScriptWatchTable() override;

    //==============================================================================
    void rebuildAllRows();
    void refilterRows();
    void updateValues();
    juce::String getCellText (int columnId, const Info*, bool full) const;
    DebugInformationBase::Ptr getLiveObjectForRow (int row) const;
    void refreshListContent();
    void restartRefreshTimer();
    void handleRefreshRateChoice (int menuItemId);

    /** The settings menu and the context menu of the rows; both ask the prompts and act on the answer. */
    void showSettingsMenu();
    void showContextMenu (juce::Point<int> positionInTable);
    juce::PopupMenu createSettingsMenu() const;

    Info* getVisibleRow (int index) const { return visibleRows[index].get(); }
    int getNumVisibleRows() const noexcept { return visibleRows.size(); }
    juce::TableListBox& getList() noexcept { return list; }
    ViewSettings& getViewSettings() noexcept { return settings; }
    juce::Array<Info*> getSelectedRows() const;
    const TooltipInfo* getHoverTooltip() const noexcept { return tooltip.get(); }

    //==============================================================================
    void timerCallback() override;
    void providerWasRebuilt() override { rebuildAllRows(); }
    void providerWasCleared() override;
    void textEditorTextChanged (juce::TextEditor&) override { refilterRows(); }
    void buttonClicked (juce::Button*) override;

    int getNumRows() override { return visibleRows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::String getCellTooltip (int row, int columnId) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool useStandardTooltips = false;
    bool fitHeightToContent = false;
    int valueRefreshInterval = 500;
    int listRefreshTicks = 0;

    /** Gets the value changes of logged rows, as "name: value". */
    std::function<void (const juce::String&)> logFunction;

    /** Shows a viewer, which it then owns, beside the list at a position in table coordinates. */
    std::function<void (std::unique_ptr<juce::Component>, juce::Component& list, juce::Point<int>)> popupFunction;

    juce::Colour backgroundColour { 0xff262626 };
    juce::BigInteger changedRows;

    struct IconFactory final : PathFactory
    {
        juce::Path createPath (const juce::String& name) const override;
    };

private:
    bool addIfInsideRoot (Info&);

    /** Fits the columns into what the list shows beside its vertical bar. Fitted to the whole width, they would need a
        horizontal bar as soon as the vertical one comes, and that bar would lie over the last row. */
    void fitColumnsToList();

    /** Takes away the hover box once the cell under it no longer shows the text that the box completes. */
    void dropStaleTooltip();
    void applyContextMenuResult (int result, juce::Point<int> position, std::unique_ptr<juce::Component> viewer);
    void applySettingsMenuResult (int result);

    /** Draws the menus. One look is shared by every table and kept alive by the answer of each open menu, so that a
        menu still shown after its table has gone never points at a look that went with it. */
    using MenuLook = juce::SharedResourcePointer<PopupLookAndFeel>;
    MenuLook menuLook;

    const juce::WeakReference<ApiProviderBase::Holder> holder;
    Prompts& prompts;
    int tickCounter = 0;
    std::unique_ptr<TooltipInfo> tooltip;
    juce::TextEditor searchField;
    IconFactory icons;
    juce::ReferenceCountedArray<Info> allRows, visibleRows;
    ViewSettings settings { *this };
    juce::TableListBox list { "Watch", this };
    VexaShapeButton refreshButton { "refresh", this, icons }, menuButton { "menu", this, icons },
        expandButton { "expand", this, icons }, pinnedButton { "pinned", this, icons };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptWatchTable)
};
} // namespace vexa
