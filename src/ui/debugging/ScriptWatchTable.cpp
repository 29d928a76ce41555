#include "ui/debugging/ScriptWatchTable.h"

#include "base/async/Prompts.h"
#include "base/values/Json.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/controls/DebugViewerTable.h"

namespace vexa
{
namespace
{
constexpr int maximumRowDepth = 10;
constexpr int dataTypeBaseId = 70000, toggleAllId = 80000;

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

juce::String blanks (int count) { return juce::String::repeatedString (" ", count); }
} // namespace

//==============================================================================
ScriptWatchTable::Info::Info (DebugInformationBase::Ptr entry, Info* parentRow, int rowDepth)
    : entryType (entry->getEntryType()), kindText (entry->getKindText()), name (entry->getNameText()), source (entry), depth (rowDepth),
      parent (parentRow)
{
    if (parentRow != nullptr)
        name = replaceParentPlaceholder (name, parentRow->name);

    name = blanks (depth) + name.trim();

    if (depth >= maximumRowDepth)
        return;

    const auto numChildren = source->countChildElements();

    for (int i = 0; i < numChildren; ++i)
        if (const auto child = source->getChildElement (i); child != nullptr && child->isShownInWatchTable())
            children.add (new Info (child, this, depth + 1));
}

bool ScriptWatchTable::Info::visit (const Function& function, bool force)
{
    if (function (*this))
        return true;

    if (! force && ! expanded)
        return false;

    for (auto* child : children)
        if (child->visit (function, force))
            return true;

    return false;
}

bool ScriptWatchTable::Info::refreshValue()
{
    if (source == nullptr)
        return false;

    if (! valueRead)
    {
        valueText = source->getValueText();
        valueRead = true;
    }

    const auto now = source->getValueText();

    if (now == valueText)
        return false;

    valueText = now;
    return true;
}

juce::String ScriptWatchTable::Info::getCachedValueText()
{
    if (! valueRead && source != nullptr)
    {
        valueText = source->getValueText();
        valueRead = true;
    }

    return valueText;
}

//==============================================================================
ScriptWatchTable::ViewSettings::ViewSettings (ScriptWatchTable& table) : owner (table)
{
    static constexpr const char* names[] { "Register", "Variables", "Constant", "InlineFunction", "Globals",
                                           "Callback", "ApiObject", "ExternalFunction", "Namespace" };

    for (int i = 0; i < (int) std::size (names); ++i)
        dataTypes.add ({ i, names[i], true });
}

juce::var ScriptWatchTable::ViewSettings::exportAsVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("Root", root);

    const auto toArray = [] (const juce::StringArray& names)
    {
        juce::Array<juce::var> values;

        for (const auto& n : names)
            values.add (n);

        return values;
    };

    object->setProperty ("DebugEntries", toArray (loggedEntries));
    object->setProperty ("PinnedEntries", toArray (pinnedEntries));
    object->setProperty ("ExpandedEntries", toArray (expandedEntries));

    juce::StringArray shown;

    for (const auto& type : dataTypes)
        if (type.shown)
            shown.add (type.name);

    object->setProperty ("DataTypes", toArray (shown));
    return object;
}

void ScriptWatchTable::ViewSettings::restoreFromVar (const juce::var& value)
{
    for (auto* l : lists)
        l->clear();

    root = {};
    expandAll = pinnedOnly = false;

    for (auto& type : dataTypes)
        type.shown = true;

    if (value.isObject())
    {
        const auto append = [&value] (const char* member, juce::StringArray& target)
        {
            if (const auto* values = value[member].getArray())
                for (const auto& v : *values)
                    target.add (v.toString());
        };

        append ("DebugEntries", loggedEntries);
        append ("PinnedEntries", pinnedEntries);
        append ("ExpandedEntries", expandedEntries);
        root = value["Root"].toString();

        if (const auto* shown = value["DataTypes"].getArray())
            for (auto& type : dataTypes)
                type.shown = shown->contains (type.name);
    }

    owner.rebuildAllRows();
}

void ScriptWatchTable::ViewSettings::clearList (List which)
{
    lists[which]->clear();
    owner.rebuildAllRows();
}

void ScriptWatchTable::ViewSettings::toggleInList (const Info& row, List which)
{
    auto& names = *lists[which];

    if (names.contains (row.name))
        names.removeString (row.name);
    else
        names.add (row.name);
}

bool ScriptWatchTable::ViewSettings::isInList (const Info& row, List which) const { return lists[which]->contains (row.name); }

void ScriptWatchTable::ViewSettings::toggleExpandAll()
{
    expandAll = ! expandAll;
    owner.refilterRows();
}

void ScriptWatchTable::ViewSettings::setPinnedOnly (bool shouldBeOn)
{
    pinnedOnly = shouldBeOn;
    owner.refilterRows();
}

bool ScriptWatchTable::ViewSettings::isDataTypeShown (const Info& row) const
{
    for (const auto& type : dataTypes)
        if (type.typeNumber == row.entryType)
            return type.shown;

    return true;
}

bool ScriptWatchTable::ViewSettings::isInsideRoot (const Info& row) const
{
    if (root.isEmpty())
        return true;

    for (auto* walk = &row; walk != nullptr; walk = walk->parent.get())
        if (walk->name == root)
            return true;

    return false;
}

void ScriptWatchTable::ViewSettings::toggleRoot (const Info& row)
{
    root = root == row.name ? juce::String() : row.name;
    owner.refilterRows();
}

void ScriptWatchTable::ViewSettings::addDataTypeItems (juce::PopupMenu& menu) const
{
    bool anyShown = false;

    for (const auto& type : dataTypes)
    {
        menu.addItem (dataTypeBaseId + type.typeNumber, type.name, true, type.shown);
        anyShown = anyShown || type.shown;
    }

    menu.addItem (toggleAllId, "Toggle all", true, anyShown);
}

bool ScriptWatchTable::ViewSettings::handleDataTypeMenuResult (int result)
{
    if (result < dataTypeBaseId)
        return false;

    if (result == toggleAllId)
    {
        for (auto& type : dataTypes)
            type.shown = ! type.shown;
    }
    else
    {
        for (auto& type : dataTypes)
        {
            if (type.typeNumber == result - dataTypeBaseId)
            {
                type.shown = ! type.shown;
                break;
            }
        }
    }

    owner.refilterRows();
    return true;
}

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
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    for (auto* button : { &refreshButton, &menuButton, &expandButton, &pinnedButton })
        addAndMakeVisible (button);

    pinnedButton.enableToggleMode();
    rebuildAllRows();
    restartRefreshTimer();
}

ScriptWatchTable::~ScriptWatchTable()
{
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

void ScriptWatchTable::rebuildAllRows()
{
    bool rootFound = settings.root.isEmpty();
    allRows.clear();
    visibleRows.clear();

    auto* provider = getProvider();

    if (provider != nullptr)
    {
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
            row->visit (restoreExpansion, true);
        }
    }

    if (! rootFound)
        settings.root = {};

    refilterRows();
}

bool ScriptWatchTable::addIfInsideRoot (Info& row)
{
    if (settings.isInsideRoot (row) && ! visibleRows.contains (&row))
        visibleRows.add (&row);

    return false;
}

void ScriptWatchTable::refilterRows()
{
    visibleRows.clear();

    if (! settings.pinnedEntries.isEmpty())
    {
        const Info::Function addPinnedRow = [this] (Info& row)
        {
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
        const bool force = text.isNotEmpty() || settings.expandAll;

        const Info::Function filterRow = [this, text] (Info& row)
        {
            if (settings.isDataTypeShown (row) && settings.isInsideRoot (row)
                && (text.isEmpty() || row.name.containsIgnoreCase (text) || row.kindText.containsIgnoreCase (text)))
                visibleRows.add (&row);

            return false;
        };

        for (auto* row : allRows)
            row->visit (filterRow, force);
    }

    list.updateContent();

    if (fitHeightToContent)
        setSize (getWidth(), list.getHeaderHeight() + visibleRows.size() * list.getRowHeight() + 24);

    repaint();
}

void ScriptWatchTable::updateValues()
{
    if (getProvider() == nullptr)
        return;

    const auto previous = changedRows;
    changedRows.clear();

    for (int j = 0; j < visibleRows.size(); ++j)
    {
        auto* row = visibleRows[j].get();

        if (! row->refreshValue())
            continue;

        if (logFunction != nullptr && settings.loggedEntries.contains (row->name))
            logFunction (row->name + ": " + row->getCachedValueText());

        changedRows.setBit (j);
    }

    if (changedRows != previous)
        repaint();
}

juce::String ScriptWatchTable::getCellText (int columnId, const Info* row, bool full) const
{
    if (row == nullptr)
        return {};

    if (columnId == KindColumn)
        return row->kindText;

    if (columnId == NameColumn)
    {
        if (full || settings.isInList (*row, ViewSettings::Pinned))
            return row->name.trimStart();

        if (row->name.containsChar ('.'))
            return blanks (row->depth) + row->name.fromLastOccurrenceOf (".", false, false);

        return row->name;
    }

    auto text = const_cast<Info*> (row)->getCachedValueText();

    if (columnId == ValueColumn && ! full && settings.isInList (*row, ViewSettings::Logged))
        text << "*";

    return text;
}

DebugInformationBase::Ptr ScriptWatchTable::getLiveObjectForRow (int row) const
{
    auto* info = visibleRows[row].get();
    return info != nullptr ? info->source : nullptr;
}

void ScriptWatchTable::refreshListContent()
{
    list.updateContent();
    repaint();
}

void ScriptWatchTable::restartRefreshTimer()
{
    tickCounter = 0;
    startTimer (valueRefreshInterval);
}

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

void ScriptWatchTable::providerWasCleared()
{
    allRows.clear();
    visibleRows.clear();

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<ScriptWatchTable> (this)]
        {
            if (weakThis != nullptr)
                weakThis->refreshListContent();
        });
}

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

    if (result >= dataTypeBaseId)
    {
        settings.handleDataTypeMenuResult (result);
    }
    else if (result == exportId)
    {
        prompts.chooseFile ({ Prompts::FileRequest::Kind::Save, "Save watch table configuration", "*.json", {} },
                            [weakThis] (std::optional<juce::File> file)
                            {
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

void ScriptWatchTable::showContextMenu (juce::Point<int> position)
{
    const auto listPosition = list.getLocalPoint (this, position);
    const auto rowIndex = list.getRowContainingPosition (listPosition.x, listPosition.y);
    const auto selected = getSelectedRows();
    auto* first = selected.getFirst();

    std::unique_ptr<juce::Component> viewer;

    if (auto entry = getLiveObjectForRow (rowIndex))
        if (auto* object = entry->getLiveObject())
            viewer = DebugViewerTable::getInstance().createViewer (*object, entry->getCodeExpression(),
                                                                   holder.get());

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

            refilterRows();
            break;

        default:
            break;
    }
}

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

//==============================================================================
void ScriptWatchTable::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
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

    auto* provider = getProvider();
    auto* row = visibleRows[rowNumber].get();

    if (provider == nullptr || row == nullptr)
        return;

    const auto dim = juce::Colours::white.withAlpha ((juce::uint8) 0xcc);

    if (columnId == IconColumn)
    {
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

    g.setColour (columnId == ValueColumn && changedRows[rowNumber] ? juce::Colour (0xffffffdd) : dim);
    g.setFont (fonts::monospace ((float) list.getRowHeight() * 0.7f));
    g.drawText (getCellText (columnId, row, false), 5, 0, width - 10, height, juce::Justification::centredLeft, true);
}

juce::String ScriptWatchTable::getCellTooltip (int row, int columnId)
{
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
    search.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    search.scaleToFit (4.0f, 4.0f, 16.0f, 16.0f, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillPath (search);

    if (visibleRows.isEmpty())
    {
        juce::String text;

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
    list.getHeader().resizeAllColumnsToFit (getWidth());

    const auto barHeight = std::min (getHeight(), 23);
    const auto iconWidth = std::min (getWidth(), 24);
    auto rest = getWidth() - iconWidth;
    auto right = getWidth();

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

    for (int columnId = 0; columnId <= ValueColumn; ++columnId)
    {
        const auto cell = list.getCellPosition (columnId, rowIndex, true);

        if (! cell.contains (inList))
            continue;

        if (tooltip != nullptr)
        {
            if (tooltip->columnId == columnId && tooltip->row == rowIndex)
                return;

            tooltip.reset();
            repaint();
        }

        const auto text = getCellText (columnId, visibleRows[rowIndex].get(), true);
        const auto textWidth = std::ceil (fonts::monospace ((float) list.getRowHeight() * 0.7f).getStringWidthFloat (text));

        if ((float) (cell.getWidth() - 30) < textWidth)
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

void ScriptWatchTable::paintOverChildren (juce::Graphics& g)
{
    if (tooltip != nullptr)
        tooltip->draw (g);
}

ScriptWatchTable::TooltipInfo::TooltipInfo (ScriptWatchTable& owner, juce::Rectangle<int> cellArea, int column, int rowNumber,
                                            const juce::String& fullText)
    : table (owner), text (fullText), columnId (column), row (rowNumber), area (cellArea)
{
    startTimer (800);
}

void ScriptWatchTable::TooltipInfo::timerCallback()
{
    shown = true;
    table.repaint();
    stopTimer();
}

juce::Font ScriptWatchTable::TooltipInfo::getFont() const
{
    return fonts::bold ((float) std::max (0, area.getHeight() + 6) * 0.7f);
}

juce::Rectangle<int> ScriptWatchTable::TooltipInfo::getBoxArea() const
{
    const auto width = (int) std::ceil (getFont().getStringWidthFloat (text)) + 10;
    const auto height = area.getHeight() + 6;
    auto x = area.getX() - 3 + (std::max (0, area.getWidth() + 6) - width) / 2;
    const auto y = area.getY() <= table.getHeight() / 2 ? area.getY() - 3 + area.getHeight() + 6 : area.getY() - 3 - area.getHeight() - 6;

    if (x + width > table.getWidth())
        x = table.getWidth() - 2 - width;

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
    if (event.eventComponent == &list.getHeader() || list.getHeader().isParentOf (event.eventComponent))
        return;

    const auto inList = event.getEventRelativeTo (&list).getPosition();
    const auto rowIndex = juce::isPositiveAndBelow (inList.x, list.getWidth()) ? list.getRowContainingPosition (inList.x, inList.y) : -1;
    auto* row = visibleRows[rowIndex].get();

    if (inList.x <= 29)
    {
        if (row != nullptr)
        {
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

    if (auto entry = getLiveObjectForRow (selected[0]))
        if (auto* object = entry->getLiveObject())
            object->onDoubleClick();
}

void ScriptWatchTable::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! event.mods.isCtrlDown())
        return;

    const auto height = list.getRowHeight() + (wheel.deltaY > 0 ? 1 : -1);
    list.setRowHeight (height < 24 ? 24 : std::min (height, 60));
}

bool ScriptWatchTable::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        list.deselectAllRows();

    return false;
}

//==============================================================================
juce::Path ScriptWatchTable::IconFactory::createPath (const juce::String& name) const
{
    juce::Path path;

    if (name == "expand")
    {
        juce::Path line;
        line.startNewSubPath (0.0f, 0.0f);
        line.lineTo (1.0f, 0.5f);
        line.lineTo (0.0f, 1.0f);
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
        path.addCentredArc (0.5f, 0.5f, 0.45f, 0.45f, 0.0f, 0.4f, 5.6f, true);
        juce::Path ring;
        juce::PathStrokeType (0.12f).createStrokedPath (ring, path);
        ring.addTriangle (0.7f, 0.0f, 0.95f, 0.25f, 0.6f, 0.35f);
        return ring;
    }

    return path;
}
} // namespace vexa
