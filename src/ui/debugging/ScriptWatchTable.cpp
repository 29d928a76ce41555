/*
 * Lists the debug entries of a script as a table whose values are polled. rebuildAllRows() makes a
 * tree of rows from the provider's entries, refilterRows() picks from it the flat list that is
 * shown, and updateValues() reads the shown values on each timer tick. The rows are replaced on
 * each rebuild, so pins, logging, expansion and the root are kept in the settings by name and
 * matched again. Menus and file choosers answer later, through callbacks that hold the table
 * weakly. When the provider is cleared, the rows have to go at once, and the list catches up
 * afterwards.
 */
#include "ui/debugging/ScriptWatchTable.h"

#include "base/async/Prompts.h"
#include "base/values/Json.h"
#include "data/VariantBuffer.h"
#include "ui/debugging/ScriptWatchTableShared.h"
#include "scripting/language/debug/DebugEntries.h"
#include "scripting/language/values/ScriptValues.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/JSONEditor.h"
#include "ui/widgets/controls/DebugViewerTable.h"

namespace vexa
{
namespace
{
using watch_table::blanks;
using watch_table::dataTypeBaseId;

// The refresh rates use their own numbers from 50 upwards as ids in the settings menu, where 10001
// is the list rate of ten seconds. The same number stands for setAsRootId in the context menu.
// They don't clash because each menu has its own handler, so an id must not be passed to the other
// one.
enum MenuId
{
    exportId = 1,
    importId = 2,
    resetId = 4,
    onlyOnCompilationId = 49,
    logId = 1000,
    clearLoggedId = 1001,
    pinId = 1010,
    clearPinnedId = 1011,
    viewInPopupId = 10000,
    setAsRootId = 10001
};
} // namespace

//==============================================================================
ScriptWatchTable::ScriptWatchTable (ApiProviderBase::Holder* providerHolder, Prompts& promptsToUse)
    : ApiComponentBase (providerHolder), holder (providerHolder), prompts (promptsToUse)
{
    addAndMakeVisible (searchField);
    searchField.addListener (this);
    searchField.setTextToShowWhenEmpty ("Search...", juce::Colours::grey);
    searchField.setFont (fonts::regular (13.0f));

    auto& header = list.getHeader();
    header.addColumn ({}, IconColumn, 24, 24, 24, juce::TableHeaderComponent::notResizable);
    header.addColumn ({}, TypeColumn, 24, 24, 24, juce::TableHeaderComponent::notResizable);
    header.addColumn ("Kind", KindColumn, 80, 30, -1);
    header.addColumn ("Name", NameColumn, 120, 30, -1);
    header.addColumn ("Value", ValueColumn, 160, 30, -1);
    header.setStretchToFitActive (true);
    list.setRowHeight (24);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    // The second argument includes the list's children. Its rows and header are components of
    // their own, and the table would not hear of a click on them otherwise.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    for (auto* button : { &refreshButton, &menuButton, &expandButton, &pinnedButton })
        addAndMakeVisible (button);

    pinnedButton.enableToggleMode();
    // Fills the table before the timer starts, so that the first tick has rows to read.
    rebuildAllRows();
    restartRefreshTimer();
}

// The list is a member and outlives this body, so it must stop calling the table as listener and
// model before the rest is destroyed.
ScriptWatchTable::~ScriptWatchTable()
{
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

// Makes all rows anew from the provider, and is also what the refresh button and the list refresh
// run. Since no old row survives, the state of each is found again by its name. The shown list is
// then filled by refilterRows().
void ScriptWatchTable::rebuildAllRows()
{
    // Starts as true without a root, so that only a root that was set and is not met during the
    // walk gets dropped below.
    bool rootFound = settings.root.isEmpty();
    allRows.clear();
    visibleRows.clear();

    auto* provider = getProvider();

    // Without a provider there is nothing to hold the root against, and so it stays for the next rebuild.
    if (provider == nullptr)
    {
        refreshListContent();
        return;
    }

    const Info::Function restoreExpansion = [this, &rootFound] (Info& row)
    {
        if (row.name == settings.root)
            rootFound = true;

        if (settings.expandedEntries.contains (row.name))
            row.expanded = true;

        return false;
    };

    for (int i = 0; i < provider->countDebugEntries(); ++i)
    {
        const auto entry = provider->getDebugEntry (i);

        if (entry == nullptr || ! entry->isShownInWatchTable())
            continue;

        auto* row = allRows.add (new Info (entry, nullptr, 0));
        // The walk is forced into closed rows, because a root or an expanded entry can lie below a
        // parent that is closed.
        row->visit (restoreExpansion, true);
    }

    // The entry has gone from the script. Kept as the root, it would leave a table in which no row
    // lies inside it.
    if (! rootFound)
        settings.root = {};

    refilterRows();
}

// The check for duplicates is for nested pins. With "a" and "a.b" both pinned and "a" open, the
// visit of "a" adds both rows, and the later visit of "a.b" has to add nothing.
bool ScriptWatchTable::addIfInsideRoot (Info& row)
{
    if (settings.isInsideRoot (row) && ! visibleRows.contains (&row))
        visibleRows.add (&row);

    return false;
}

// The pinned rows come first, in the order of the tree, and the rows that pass the filters follow.
// The search text and the data types apply only to the second part, so a pinned row stays on top
// during a search. A pinned row that passes them is listed in both parts.
void ScriptWatchTable::refilterRows()
{
    visibleRows.clear();

    if (! settings.pinnedEntries.isEmpty())
    {
        const Info::Function addPinnedRow = [this] (Info& row)
        {
            // Brings the open children of a pinned row along. This inner visit is not forced, so
            // closed ones stay hidden, while the outer one below is forced and finds pins inside
            // closed parents.
            if (settings.pinnedEntries.contains (row.name))
                row.visit ([this] (Info& r) { return addIfInsideRoot (r); }, false);

            return false;
        };

        for (auto* row : allRows)
            row->visit (addPinnedRow, true);
    }

    if (! settings.pinnedOnly)
    {
        const auto text = searchField.getText();
        // A search has to look into closed rows too, or a match below a closed parent would not be
        // found.
        const bool force = text.isNotEmpty() || settings.expandAll;

        const Info::Function filterRow = [this, text] (Info& row)
        {
            // The text may match the name or the kind, in either case of letters.
            if (settings.isDataTypeShown (row) && settings.isInsideRoot (row)
                && (text.isEmpty() || row.name.containsIgnoreCase (text) || row.kindText.containsIgnoreCase (text)))
                visibleRows.add (&row);

            return false;
        };

        for (auto* row : allRows)
            row->visit (filterRow, force);
    }

    // Rows that come or go can bring or take the vertical bar.
    list.updateContent();
    fitColumnsToList();

    // Ten rows of 24 pixels give 240, to which the header and a further 24 are added. The width is
    // left as it is.
    if (fitHeightToContent)
        setSize (getWidth(), list.getHeaderHeight() + visibleRows.size() * list.getRowHeight() + 24);

    dropStaleTooltip();
    repaint();
}

void ScriptWatchTable::fitColumnsToList()
{
    list.getHeader().resizeAllColumnsToFit (list.getVisibleContentWidth());

    // The list hears of its header's new widths only later; until then it would keep the horizontal bar.
    list.setMinimumContentWidth (list.getHeader().getTotalWidth());
}

// Reads the rows in visibleRows only, so an entry that the filters hide is neither refreshed nor
// logged. changedRows holds the indices of the rows whose value differs from the last reading, and
// it is filled anew on each call.
void ScriptWatchTable::updateValues()
{
    if (getProvider() == nullptr)
        return;

    const auto previous = changedRows;
    changedRows.clear();

    for (int j = 0; j < visibleRows.size(); ++j)
    {
        auto* row = visibleRows[j].get();

        // The refresh comes before the log line, which takes its text from the row's cache.
        if (! row->refreshValue())
            continue;

        if (logFunction != nullptr && settings.loggedEntries.contains (row->name))
            logFunction (row->name + ": " + row->getCachedValueText());

        changedRows.setBit (j);
    }

    if (changedRows != previous)
        repaint();
}

// The full form gives the plain name or value, without the indentation, the shortening and the
// star that the cells add for display. A null row gives empty text.
juce::String ScriptWatchTable::getCellText (int columnId, const Info* row, bool full) const
{
    if (row == nullptr)
        return {};

    if (columnId == KindColumn)
        return row->kindText;

    if (columnId == NameColumn)
    {
        // A pinned row stands apart from its parents, and so it shows its whole path.
        if (full || settings.isInList (*row, ViewSettings::Pinned))
            return row->name.trimStart();

        // Within the tree only the last part is shown, moved in by the depth: "a.b" at depth 1
        // becomes "b" behind the blanks for one level.
        if (row->name.containsChar ('.'))
            return blanks (row->depth) + row->name.fromLastOccurrenceOf (".", false, false);

        return row->name;
    }

    // The cast is needed because the getter of the cached text is not const. Columns other than
    // kind and name end up here, but only the value column marks a logged row.
    auto text = const_cast<Info*> (row)->getCachedValueText();

    if (columnId == ValueColumn && ! full && settings.isInList (*row, ViewSettings::Logged))
        text << "*";

    return text;
}

// An index without a row, such as the -1 for a click beside the rows, gives null. Callers have to
// test for it.
DebugInformationBase::Ptr ScriptWatchTable::getLiveObjectForRow (int row) const
{
    auto* info = visibleRows[row].get();
    return info != nullptr ? info->source : nullptr;
}

void ScriptWatchTable::refreshListContent()
{
    list.updateContent();
    dropStaleTooltip();
    repaint();
}

// The counter starts again as well, so that the next list refresh is a full period away. Starting
// a timer that already runs just gives it the new interval.
void ScriptWatchTable::restartRefreshTimer()
{
    tickCounter = 0;
    startTimer (valueRefreshInterval);
}

// Rates of the values are ids that end in 0, and rates of the list are the period plus one: 500
// sets the values to 500 ms, while 501 sets the list. With values at 50 ms, 501 / 50 is 10.02,
// which rounds to 10 ticks. Zero ticks stand for a list that the timer does not rebuild. Other ids
// change nothing and leave the timer alone.
void ScriptWatchTable::handleRefreshRateChoice (int id)
{
    if (id == onlyOnCompilationId)
        listRefreshTicks = 0;
    else if (id >= 50 && id % 10 != 0)
        listRefreshTicks = (int) std::nearbyint ((double) id / (double) valueRefreshInterval);
    else if (id >= 50)
        valueRefreshInterval = id;
    else
        return;

    restartRefreshTimer();
}

// Values are read only while the table is showing, but the list is rebuilt on its period even when
// hidden. That period is counted in ticks of the value timer: 10 ticks of 50 ms are 500 ms.
void ScriptWatchTable::timerCallback()
{
    if (isShowing())
        updateValues();

    if (listRefreshTicks != 0 && ++tickCounter >= listRefreshTicks)
    {
        tickCounter = 0;
        rebuildAllRows();
    }
}

// The rows are dropped right away, since they hold on to entries of the provider. The list itself
// is updated from the message loop, and the weak reference covers a table that is deleted before
// then. In between, a lookup by row index finds nothing.
void ScriptWatchTable::providerWasCleared()
{
    allRows.clear();
    visibleRows.clear();
    dropStaleTooltip();

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<ScriptWatchTable> (this)]
        {
            if (weakThis != nullptr)
                weakThis->refreshListContent();
        });
}

// The selection is kept in ascending order, so the first row returned is the topmost one. An index
// whose row has gone is left out.
juce::Array<ScriptWatchTable::Info*> ScriptWatchTable::getSelectedRows() const
{
    juce::Array<Info*> rows;
    const auto selected = list.getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        if (auto* row = visibleRows[selected[i]].get())
            rows.add (row);

    return rows;
}

//==============================================================================
juce::PopupMenu ScriptWatchTable::createSettingsMenu() const
{
    juce::PopupMenu menu, values, lists;
    menu.addSectionHeader ("Refresh Rate");

    for (const auto& [id, text] : std::initializer_list<std::pair<int, const char*>> {
             { 50, "50 ms" }, { 100, "100 ms" }, { 500, "500 ms" }, { 1000, "1000 ms" }, { 2000, "2000 ms" } })
        values.addItem (id, text, true, valueRefreshInterval == id);

    lists.addItem (onlyOnCompilationId, "Only on compilation", true, listRefreshTicks == 0);

    // A period shorter than the value interval is disabled, as it can't be counted in whole ticks:
    // 501 at 2000 ms would round to 0, which means no refresh at all. The tick is worked out
    // backwards, so 10 ticks at 50 ms mark the entry of 500 ms.
    for (const auto& [period, text] : std::initializer_list<std::pair<int, const char*>> {
             { 50, "50 ms" }, { 100, "100 ms" }, { 500, "500 ms" }, { 1000, "1000 ms" }, { 2000, "2000 ms" }, { 10000, "10 seconds" } })
        lists.addItem (period + 1, text, valueRefreshInterval <= period,
                       listRefreshTicks != 0 && listRefreshTicks * valueRefreshInterval == period);

    menu.addSubMenu ("Value Refresh rate", values);
    menu.addSubMenu ("List refresh rate", lists);
    menu.addSeparator();
    menu.addSectionHeader ("Displayed Data Types");
    settings.addDataTypeItems (menu);
    menu.addSeparator();
    menu.addSectionHeader ("Load / Save Configuration");
    menu.addItem (resetId, "Reset view settings");
    menu.addItem (exportId, "Export view settings");
    menu.addItem (importId, "Import view settings");
    return menu;
}

void ScriptWatchTable::showSettingsMenu()
{
    auto menu = createSettingsMenu();
    menu.setLookAndFeel (&menuLook.get());
    // The callback carries its own share of the look, which the menu only points to, so the look
    // lasts as long as the callback even if the table goes first.
    prompts.chooseFromMenu (menu, &menuButton,
                            [weakThis = juce::WeakReference<ScriptWatchTable> (this), look = menuLook] (int result)
                            {
                                if (weakThis != nullptr)
                                    weakThis->applySettingsMenuResult (result);
                            });
}

void ScriptWatchTable::applySettingsMenuResult (int result)
{
    const juce::WeakReference<ScriptWatchTable> weakThis (this);

    // This test has to stay in front of the one for 50 and above, which would take these ids for
    // refresh rates. A result of 0, from a menu closed without a choice, matches no branch.
    if (result >= dataTypeBaseId)
    {
        settings.handleDataTypeMenuResult (result);
    }
    else if (result == exportId)
    {
        prompts.chooseFile ({ Prompts::FileRequest::Kind::Save, "Save watch table configuration", "*.json", {} },
                            [weakThis] (std::optional<juce::File> file)
                            {
                                // The settings are written as they are when the file is chosen,
                                // and not as they were when the menu was open. A cancelled chooser
                                // gives no file, and nothing is written.
                                if (weakThis != nullptr && file.has_value())
                                    file->replaceWithText (juce::JSON::toString (weakThis->settings.exportAsVar(), false, 15), false,
                                                           false, "\n");
                            });
    }
    else if (result == importId)
    {
        prompts.chooseFile ({ Prompts::FileRequest::Kind::Open, "Load watch table configuration", "*.json", {} },
                            [weakThis] (std::optional<juce::File> file)
                            {
                                // The file is outside input: read with the bounded parser.
                                if (weakThis != nullptr && file.has_value())
                                    weakThis->settings.restoreFromVar (parseJson (file->loadFileAsString()));
                            });
    }
    else if (result == resetId)
    {
        settings.reset();
    }
    else if (result == onlyOnCompilationId || result >= 50)
    {
        handleRefreshRateChoice (result);
    }
}

namespace
{
/** A script's own object or array, as JSON. A native object that has no viewer of its own has none. */
std::unique_ptr<juce::Component> createValueViewer (DebugInformationBase& entry, const juce::String& name)
{
    auto* information = dynamic_cast<DebugInformation*> (&entry);
    const auto value = information != nullptr ? information->getValueCopy() : juce::var();
    // A debuggable object is ruled out here even if it is a dynamic object as well. A buffer is
    // turned away below in the same manner, and so are plain numbers and strings, which the table
    // shows in full.
    const auto isPlainObject = value.getDynamicObject() != nullptr && objectAs<DebugableObjectBase> (value) == nullptr;

    if (objectAs<VariantBuffer> (value) != nullptr || ! (value.isArray() || isPlainObject))
        return nullptr;

    auto viewer = std::make_unique<JSONEditor> (toViewableForm (value));
    viewer->setName ((value.isArray() ? "Show Array: " : "Show Object: ") + name);
    viewer->setSize (500, 500);
    return viewer;
}
} // namespace

// The row under the mouse decides what can be viewed, while the root, pin and log items go by the
// selection. The position is relative to the table and has to be converted before the list is
// asked for a row.
void ScriptWatchTable::showContextMenu (juce::Point<int> position)
{
    const auto listPosition = list.getLocalPoint (this, position);
    const auto rowIndex = list.getRowContainingPosition (listPosition.x, listPosition.y);
    const auto selected = getSelectedRows();
    auto* first = selected.getFirst();

    // The viewer is made before the menu opens, because whether there is one decides if its item
    // is enabled. An object's own viewer is tried first, and the JSON view is the fallback.
    std::unique_ptr<juce::Component> viewer;

    if (auto entry = getLiveObjectForRow (rowIndex))
    {
        if (auto* object = entry->getLiveObject())
            viewer = DebugViewerTable::getInstance().createViewer (*object, entry->getCodeExpression(),
                                                                   holder.get());

        if (viewer == nullptr)
            viewer = createValueViewer (*entry, getVisibleRow (rowIndex)->name);
    }

    juce::PopupMenu menu;
    menu.addItem (viewInPopupId, "View in popup", viewer != nullptr);
    menu.addItem (setAsRootId, "Set as root", first != nullptr, first != nullptr && settings.isRootRow (*first));
    menu.addSeparator();
    menu.addItem (pinId, "Pin value", first != nullptr, first != nullptr && settings.isInList (*first, ViewSettings::Pinned));
    menu.addItem (clearPinnedId, "Clear all pinned values", settings.hasItems (ViewSettings::Pinned));
    menu.addSeparator();
    menu.addItem (logId, "Log value changes", first != nullptr, first != nullptr && settings.isInList (*first, ViewSettings::Logged));
    menu.addItem (clearLoggedId, "Clear all value changes", settings.hasItems (ViewSettings::Logged));

    menu.setLookAndFeel (&menuLook.get());
    // A lambda that holds a unique_ptr can't be copied, so the viewer travels inside a shared one.
    // If another item is chosen or the table has gone, it is deleted along with its last holder.
    auto shared = std::make_shared<std::unique_ptr<juce::Component>> (std::move (viewer));
    prompts.chooseFromMenu (menu, this,
                            [weakThis = juce::WeakReference<ScriptWatchTable> (this), position, shared, look = menuLook] (int result)
                            {
                                if (weakThis != nullptr)
                                    weakThis->applyContextMenuResult (result, position, std::move (*shared));
                            });
}

void ScriptWatchTable::applyContextMenuResult (int result, juce::Point<int> position, std::unique_ptr<juce::Component> viewer)
{
    // Asked for again and not carried over from the menu, since a rebuild while it was open
    // replaces the rows. It is also taken before the cases below clear the selection, which would
    // leave nothing to toggle.
    const auto selected = getSelectedRows();

    switch (result)
    {
        case setAsRootId:
            if (! selected.isEmpty())
                settings.toggleRoot (*selected.getFirst());
            break;

        case viewInPopupId:
            if (popupFunction != nullptr && viewer != nullptr)
                popupFunction (std::move (viewer), list, { getWidth() / 2, position.y + 16 });
            break;

        case clearLoggedId:
        case clearPinnedId:
            list.deselectAllRows();
            settings.clearList (result == clearLoggedId ? ViewSettings::Logged : ViewSettings::Pinned);
            break;

        case logId:
        case pinId:
            list.deselectAllRows();

            for (auto* row : selected)
                settings.toggleInList (*row, result == logId ? ViewSettings::Logged : ViewSettings::Pinned);

            // Once is enough after all toggles. It moves newly pinned rows to the top block and
            // takes released ones out of it.
            refilterRows();
            break;

        default:
            break;
    }
}

// The two toggles only change the settings, whereas a refresh asks the provider for its entries
// again and so also finds new ones.
void ScriptWatchTable::buttonClicked (juce::Button* button)
{
    if (button == &refreshButton)
        rebuildAllRows();
    else if (button == &expandButton)
        settings.toggleExpandAll();
    else if (button == &pinnedButton)
        settings.setPinnedOnly (pinnedButton.getToggleState());
    else if (button == &menuButton)
        showSettingsMenu();
}
} // namespace vexa
