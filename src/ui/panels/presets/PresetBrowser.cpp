#include "ui/panels/presets/PresetBrowser.h"

#include "base/async/Prompts.h"
#include "base/platform/Platform.h"
#include "core/controller/OverlayMessageBroadcaster.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/services/presets/PresetTagIndex.h"
#include "core/services/presets/UserPresetFiles.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
constexpr int tagHeight = 30, notesHeight = 60, barHeight = 32;

juce::Array<juce::File> findSubFolders (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    auto found = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false);
    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return found;
}
} // namespace

juce::String PresetBrowser::getKindName (ColumnKind kind)
{
    switch (kind)
    {
        case ColumnKind::Expansions: return "Expansion";
        case ColumnKind::Banks: return "Bank";
        case ColumnKind::Categories: return "Category";
        default: return "Preset";
    }
}

/** The browser's own look, for a window whose look cannot draw it. */
class PresetBrowser::DefaultLookAndFeel : public juce::LookAndFeel_V3, public PresetBrowserLookAndFeelMethods
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override
    {
        drawPresetBrowserButtonBackground (g, button);
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isDown) override
    {
        drawPresetBrowserButtonText (g, button, isMouseOver, isDown);
    }
};

/** One button a tag of the index. A click narrows the list, or in tag-edit mode sets the tag on the selected preset. */
class PresetBrowser::TagList : public juce::Component
{
public:
    explicit TagList (PresetBrowser& b) : browser (b) {}

    void setTags (const juce::StringArray& names)
    {
        tags = names;
        repaint();
    }

    juce::Rectangle<int> getTagArea (int index) const
    {
        const auto width = tags.isEmpty() ? 0 : getWidth() / tags.size();
        return { index * width, 0, width, getHeight() };
    }

    void paint (juce::Graphics& g) override
    {
        auto& look = browser.getPresetBrowserLookAndFeel();
        const auto selectedTags = browser.getTagsOf (browser.selectedPreset);

        for (int i = 0; i < tags.size(); ++i)
        {
            const auto& tag = tags[i];
            const auto active = browser.editingTags ? selectedTags.contains (tag) : browser.activeTags.contains (tag);
            look.drawPresetBrowserTag (g, browser.blinkingTag == tag, active, browser.editingTags, tag, getTagArea (i));
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        for (int i = 0; i < tags.size(); ++i)
        {
            if (! getTagArea (i).contains (e.getPosition()))
                continue;

            if (browser.editingTags)
                browser.toggleTagOfSelectedPreset (tags[i]);
            else
                browser.setTagActive (tags[i], ! browser.activeTags.contains (tags[i]));
        }
    }

    const juce::StringArray& getTags() const noexcept { return tags; }

private:
    PresetBrowser& browser;
    juce::StringArray tags;
};

//==============================================================================
PresetBrowser::PresetBrowser (MainController& owner, int width, int height) : controller (owner)
{
    try
    {
        ownLookAndFeel = std::make_unique<DefaultLookAndFeel>();
        tagList = std::make_unique<TagList> (*this);

        searchBar.setName ("Search");
        searchBar.setTextToShowWhenEmpty ("Search presets", juce::Colours::grey);
        searchBar.onTextChange = [this] { setSearchText (searchBar.getText()); };
        searchBar.setIndents (30, 6);

        // The hint is drawn from the top indent and the text from below the border: without a border at the top, both
        // stand on one line.
        auto border = searchBar.getBorder();
        border.setTop (0);
        searchBar.setBorder (border);

        notes.setName ("Notes");
        notes.setMultiLine (true);
        notes.setReturnKeyStartsNewLine (true);
        notes.setTextToShowWhenEmpty ("Notes", juce::Colours::grey);
        notes.onFocusLost = [this] { setNotesOfSelectedPreset (notes.getText()); };

        saveButton.onClick = [this] { askToSavePreset(); };
        folderButton.onClick = [this] { platform::revealFile (getRootFolder()); };
        favoriteButton.setClickingTogglesState (true);
        favoriteButton.onClick = [this] { setShowFavoritesOnly (favoriteButton.getToggleState()); };
        moreButton.onClick = [this] {
            juce::PopupMenu menu;
            menu.addItem (1, "Edit Tags", true, editingTags);
            menu.addItem (2, "Refresh");
            controller.getPrompts().chooseFromMenu (menu, &moreButton, [safe = juce::WeakReference (this)] (int result) {
                if (safe == nullptr)
                    return;

                if (result == 1)
                    safe->setEditingTags (! safe->editingTags);
                else if (result == 2)
                    safe->rebuildAllLists();
            });
        };

        for (auto* child : std::initializer_list<juce::Component*> { &searchBar, &notes, tagList.get(), &saveButton, &moreButton,
                                                                      &folderButton, &favoriteButton })
            addAndMakeVisible (child);

        controller.getUserPresetHandler().addListener (this);
        readDatabase();
        setSize (width, height);
        setOptions (options);
        startTimer (400);
    }
    catch (const std::exception& e)
    {
        controller.sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, e.what());
    }
    catch (const juce::String& message)
    {
        controller.sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage, message);
    }
}

PresetBrowser::~PresetBrowser()
{
    controller.getUserPresetHandler().removeListener (this);
    modalWindow.reset();

    // Taken first, so that the change of look below does not give it back to the browser as it goes.
    const auto own = std::move (ownLookAndFeel);
    setLookAndFeel (nullptr);
}

PresetBrowserLookAndFeelMethods& PresetBrowser::getPresetBrowserLookAndFeel()
{
    if (auto* found = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&getLookAndFeel()))
        return *found;

    return *ownLookAndFeel;
}

void PresetBrowser::lookAndFeelChanged()
{
    // JUCE's default look draws none of the browser; then its own look takes over.
    if (dynamic_cast<PresetBrowserLookAndFeelMethods*> (&getLookAndFeel()) == nullptr && ownLookAndFeel != nullptr)
        setLookAndFeel (ownLookAndFeel.get());
}

void PresetBrowser::setOptions (const Options& newOptions)
{
    options = newOptions;

    auto& look = getPresetBrowserLookAndFeel();
    look.backgroundColour = options.backgroundColour;
    look.highlightColour = options.highlightColour;
    look.textColour = options.textColour;
    look.font = options.font;

    for (auto* editor : { &searchBar, &notes })
    {
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::outlineColourId, options.highlightColour.withAlpha (0.3f));
        editor->setColour (juce::TextEditor::textColourId, options.textColour);
        editor->setFont (options.font);
    }

    saveButton.setVisible (options.showSaveButton);
    folderButton.setVisible (options.showFolderButton);
    notes.setVisible (options.showNotesLabel);
    favoriteButton.setVisible (options.showFavoriteIcons);

    rebuildColumns();
    resized();
    repaint();
}

juce::File PresetBrowser::getRootFolder() const
{
    if (selection.expansionRoot != juce::File())
        return selection.expansionRoot;

    if (auto* full = FullInstrumentExpansion::getCurrentFullExpansion (&controller))
        return full->getSubDirectory (FileHandlerBase::UserPresets);

    return ProjectHandler::getUserPresetDirectory (controller.getProjectInfo());
}

PresetBrowserColumn* PresetBrowser::findColumn (ColumnKind kind) const
{
    for (const auto& column : columns)
        if (column->getKind() == kind)
            return column.get();

    return nullptr;
}

void PresetBrowser::rebuildColumns()
{
    std::vector<ColumnKind> kinds;

    if (options.showExpansions && controller.getExpansionHandler().getNumExpansions() > 0)
        kinds.push_back (ColumnKind::Expansions);

    const auto numColumns = std::clamp (options.numColumns, 1, 3);

    if (numColumns == 3)
        kinds.push_back (ColumnKind::Banks);

    if (numColumns >= 2)
        kinds.push_back (ColumnKind::Categories);

    kinds.push_back (ColumnKind::Presets);

    const auto unchanged = kinds.size() == columns.size()
                           && std::equal (kinds.begin(), kinds.end(), columns.begin(), [] (auto kind, const auto& c) { return c->getKind() == kind; });

    if (! unchanged)
    {
        columns.clear();

        for (size_t i = 0; i < kinds.size(); ++i)
            addAndMakeVisible (*columns.emplace_back (std::make_unique<PresetBrowserColumn> (*this, kinds[i], (int) i)));
    }

    const auto padding = options.columnRowPadding.size() > 0 ? (int) options.columnRowPadding[0] : 0;

    for (auto& column : columns)
    {
        column->setEditButtons (options.showEditButtons && options.showAddButton, options.showEditButtons && options.showRenameButton,
                                options.showEditButtons && options.showDeleteButton, options.editButtonOffset, options.buttonsInsideBorder);
        column->setRowPadding (padding);
    }

    rebuildAllLists();
}

juce::File PresetBrowser::getFolderOf (ColumnKind kind) const
{
    const auto numColumns = std::clamp (options.numColumns, 1, 3);

    switch (kind)
    {
        case ColumnKind::Banks: return getRootFolder();
        case ColumnKind::Categories: return numColumns == 3 ? selection.bank : getRootFolder();
        case ColumnKind::Presets: return numColumns == 1 ? getRootFolder() : selection.category;
        default: return {};
    }
}

juce::File PresetBrowser::getParentFolderOf (ColumnKind kind) const { return getFolderOf (kind); }

juce::Array<juce::File> PresetBrowser::listFolder (ColumnKind kind) const
{
    const auto folder = getFolderOf (kind);

    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    if (kind == ColumnKind::Presets)
        return filterPresets (findPresetFiles (folder, std::clamp (options.numColumns, 1, 3) == 1));

    return findSubFolders (folder);
}

juce::StringArray PresetBrowser::getTagsOf (const juce::File& preset) const
{
    juce::StringArray tags;

    if (preset == juce::File())
        return tags;

    for (const auto& entry : controller.getUserPresetHandler().getTagIndex().getEntries())
        if (entry.hash == preset.hashCode64())
            for (const auto& tag : entry.tags)
                tags.add (tag.toString());

    return tags;
}

juce::Array<juce::File> PresetBrowser::filterPresets (const juce::Array<juce::File>& presets) const
{
    juce::Array<juce::File> kept;

    for (const auto& preset : presets)
    {
        const auto tags = getTagsOf (preset);

        if (searchText.isNotEmpty() && ! preset.getFileNameWithoutExtension().containsIgnoreCase (searchText)
            && ! tags.joinIntoString (" ").containsIgnoreCase (searchText))
            continue;

        if (! editingTags && ! std::all_of (activeTags.begin(), activeTags.end(), [&] (const auto& tag) { return tags.contains (tag); }))
            continue;

        if (favoritesOnly && ! isFavorite (preset))
            continue;

        kept.add (preset);
    }

    return kept;
}

void PresetBrowser::rebuildAllLists()
{
    auto& index = controller.getUserPresetHandler().getTagIndex();
    index.setRootDirectory (getRootFolder());
    index.rebuildIfNeeded (true);
    tagList->setTags (index.getTagNames());

    if (auto* expansions = findColumn (ColumnKind::Expansions))
    {
        juce::Array<juce::File> folders;
        juce::StringArray names;

        for (auto* expansion : controller.getExpansionHandler().getExpansions())
        {
            folders.add (expansion->getSubDirectory (FileHandlerBase::UserPresets));
            names.add (expansion->getName());
        }

        expansions->setEntries (folders, names);
        expansions->setSelectedRow (folders.indexOf (selection.expansionRoot));
    }

    // Keep what is selected where it still exists.
    if (! selection.bank.isDirectory())
        selection.bank = juce::File();

    if (! selection.category.isDirectory())
        selection.category = juce::File();

    refreshColumnsFrom (ColumnKind::Banks);
}

void PresetBrowser::refreshColumnsFrom (ColumnKind first)
{
    for (auto& column : columns)
    {
        if (column->getKind() == ColumnKind::Expansions || (int) column->getKind() < (int) first)
            continue;

        const auto entries = listFolder (column->getKind());
        column->setEntries (entries);

        const auto& selected = column->getKind() == ColumnKind::Banks        ? selection.bank
                               : column->getKind() == ColumnKind::Categories ? selection.category
                                                                              : selectedPreset;
        column->setSelectedRow (entries.indexOf (selected));
    }

    refreshNotes();
    repaint();
}

void PresetBrowser::selectRow (ColumnKind kind, int row)
{
    auto* column = findColumn (kind);

    if (column == nullptr || ! juce::isPositiveAndBelow (row, column->getEntries().size()))
        return;

    const auto file = column->getEntries()[row];

    switch (kind)
    {
        case ColumnKind::Expansions:
            selection = { file, {}, {} };
            rebuildAllLists();
            return;
        case ColumnKind::Banks:
            selection.bank = file;
            selection.category = juce::File();
            break;
        case ColumnKind::Categories: selection.category = file; break;
        case ColumnKind::Presets:
            selectedPreset = file;
            column->setSelectedRow (row);
            refreshNotes();
            tagList->repaint();
            loadUserPresetWithLog (controller, file);
            return;
    }

    refreshColumnsFrom ((ColumnKind) ((int) kind + 1));
    column->setSelectedRow (row);
}

void PresetBrowser::presetLoaded (const juce::File& file)
{
    if (file == selectedPreset)
        return;

    // A preset loaded from elsewhere is shown where it lies.
    const auto root = getRootFolder();

    if (! file.isAChildOf (root))
        return;

    selectedPreset = file;

    if (std::clamp (options.numColumns, 1, 3) >= 2)
        selection.category = file.getParentDirectory();

    if (options.numColumns >= 3)
        selection.bank = selection.category.getParentDirectory();

    refreshColumnsFrom (ColumnKind::Banks);
}

void PresetBrowser::setSearchText (const juce::String& text)
{
    searchText = text.trim();

    if (searchBar.getText() != text)
        searchBar.setText (text, juce::dontSendNotification);

    refreshColumnsFrom (ColumnKind::Presets);
}

void PresetBrowser::setTagActive (const juce::String& tag, bool shouldBeActive)
{
    if (shouldBeActive)
        activeTags.addIfNotAlreadyThere (tag);
    else
        activeTags.removeString (tag);

    tagList->repaint();
    refreshColumnsFrom (ColumnKind::Presets);
}

void PresetBrowser::setShowFavoritesOnly (bool shouldShowOnly)
{
    favoritesOnly = shouldShowOnly;
    favoriteButton.setToggleState (shouldShowOnly, juce::dontSendNotification);
    refreshColumnsFrom (ColumnKind::Presets);
}

void PresetBrowser::setEditingTags (bool shouldEdit)
{
    editingTags = shouldEdit;
    tagList->repaint();
    refreshColumnsFrom (ColumnKind::Presets);
}

void PresetBrowser::toggleTagOfSelectedPreset (const juce::String& tag)
{
    if (! editingTags || ! selectedPreset.existsAsFile())
        return;

    auto tags = readPresetTags (selectedPreset);

    if (tags.contains (tag))
        tags.removeString (tag);
    else
        tags.add (tag);

    tags.removeEmptyStrings();

    if (const auto result = writePresetTags (selectedPreset, tags); result.failed())
        controller.getPrompts().showMessage ("Can't write the tags", result.getErrorMessage(), Prompts::Severity::Warning);

    controller.getUserPresetHandler().getTagIndex().rebuildIfNeeded (true);
    blinkingTag = tag;
    tagList->repaint();
}

void PresetBrowser::timerCallback()
{
    if (blinkingTag.isNotEmpty())
    {
        blinkingTag = {};
        tagList->repaint();
    }
}

//==============================================================================
juce::Rectangle<int> PresetBrowser::getBoundsOption (const juce::Array<juce::var>& list, juce::Rectangle<int> fallback) const
{
    if (list.size() != 4)
        return fallback;

    return { (int) list[0], (int) list[1], (int) list[2], (int) list[3] };
}

void PresetBrowser::paint (juce::Graphics& g)
{
    auto& look = getPresetBrowserLookAndFeel();
    look.drawPresetBrowserBackground (g, *this);

    if (searchBar.isVisible() && ! searchBar.getBounds().isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (searchBar.getPosition());
        look.drawPresetBrowserSearchBar (g, searchBar.getLocalBounds());
    }
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds().reduced (10);
    auto top = area.removeFromTop (barHeight);

    // From the left: the folder button, the search bar, then Favorites, Save Preset and More, each the same gap from the
    // next; a hidden button takes neither room nor a gap. A bar with no room for a search bar wide enough to be of use
    // leaves it out and stretches or shrinks the buttons alike until they fill the bar, so that the gaps stay the same.
    constexpr int gap = 4, minimumSearchWidth = 40;

    struct BarItem
    {
        juce::Component* component;
        const juce::Array<juce::var>* bounds;
        int width;
    };

    const juce::Array<juce::var> noBounds;
    std::vector<BarItem> items;
    auto wanted = 0;

    const auto add = [&] (juce::Component& component, const juce::Array<juce::var>& bounds, int width, bool shown) {
        component.setBounds ({});

        if (shown)
        {
            items.push_back ({ &component, &bounds, width });
            wanted += width;
        }
    };

    add (folderButton, noBounds, 60, options.showFolderButton);
    add (favoriteButton, options.favoriteButtonBounds, 80, options.showFavoriteIcons);
    add (saveButton, options.saveButtonBounds, 100, options.showSaveButton);
    add (moreButton, options.moreButtonBounds, 60, true);

    const auto searchWidth = top.getWidth() - wanted - gap * (int) items.size();
    const auto hasSearchBar = searchWidth >= minimumSearchWidth;
    searchBar.setBounds (getBoundsOption (options.searchBarBounds, {}));

    if (hasSearchBar)
        items.insert (items.begin() + (options.showFolderButton ? 1 : 0), { &searchBar, &options.searchBarBounds, searchWidth });

    // Without a search bar the buttons share what the gaps leave. Each edge is rounded from the widths before it, so that
    // the rounding never piles up into a gap.
    const auto fill = hasSearchBar ? wanted : std::max (0, top.getWidth() - gap * ((int) items.size() - 1));
    auto x = top.getX(), wantedSoFar = 0, filledSoFar = 0;

    for (const auto& item : items)
    {
        auto width = item.width;

        if (item.component != &searchBar)
        {
            wantedSoFar += item.width;
            const auto filled = (int) ((int64_t) wantedSoFar * fill / std::max (1, wanted));
            width = filled - filledSoFar;
            filledSoFar = filled;
        }

        item.component->setBounds (getBoundsOption (*item.bounds, top.withX (x).withWidth (width)));
        x += width + gap;
    }

    // The hint and the text of the search bar stand on the line of the buttons' texts: the look centres those in the bar in
    // its font for buttons, on a baseline that is drawn at the nearest whole pixel.
    auto& look = getLookAndFeel();
    const auto buttonFont = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&look) != nullptr ? getPresetBrowserLookAndFeel().font
                                                                                               : look.getTextButtonFont (moreButton, barHeight);
    const auto baseline = std::round (((float) barHeight + buttonFont.getAscent() - buttonFont.getDescent()) * 0.5f);
    searchBar.setIndents (30, std::max (0, juce::roundToInt (baseline - searchBar.getFont().getAscent())));

    area.removeFromTop (6);
    tagList->setVisible (tagList->getTags().size() > 0);

    if (tagList->isVisible())
        tagList->setBounds (area.removeFromTop (tagHeight));

    if (options.showNotesLabel)
        notes.setBounds (area.removeFromBottom (notesHeight).withTrimmedTop (6));

    if (options.listAreaOffset.size() == 4)
        area = { area.getX() + (int) options.listAreaOffset[0], area.getY() + (int) options.listAreaOffset[1],
                 std::max (0, area.getWidth() - (int) options.listAreaOffset[0] + (int) options.listAreaOffset[2]),
                 std::max (0, area.getHeight() - (int) options.listAreaOffset[1] + (int) options.listAreaOffset[3]) };

    // The ratios are for the bank, category and preset columns; an expansion column takes an equal share.
    std::vector<double> shares;

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto ratioIndex = (int) i - (findColumn (ColumnKind::Expansions) != nullptr ? 1 : 0);
        const auto& ratio = options.columnWidthRatios[ratioIndex];
        shares.push_back (ratioIndex >= 0 && (ratio.isDouble() || ratio.isInt()) ? (double) ratio : 1.0 / (double) columns.size());
    }

    const auto total = std::accumulate (shares.begin(), shares.end(), 0.0);
    const auto fullWidth = area.getWidth();

    for (size_t i = 0; i < columns.size(); ++i)
    {
        const auto width = i + 1 == columns.size() ? area.getWidth() : juce::roundToInt (fullWidth * shares[i] / std::max (total, 1e-6));
        columns[i]->setBounds (area.removeFromLeft (width).reduced (2, 0));
    }

    if (modalWindow != nullptr)
        modalWindow->setBounds (getLocalBounds());
}

} // namespace vexa
