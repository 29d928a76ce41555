#pragma once

#include "core/controller/MainController.h"
#include "core/services/presets/UserPresetHandler.h"
#include "ui/style/look_and_feel/PresetBrowserLookAndFeelMethods.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class PresetBrowserColumn;

/** Browses, loads, saves and edits the user presets: banks, categories and presets in up to three columns (with the
    expansions before them), a search bar, tags, notes and favourites. Its questions are overlays of its own, never a
    modal loop. Message thread only.
*/
class PresetBrowser : public juce::Component, public MainController::UserPresetHandler::Listener, private juce::Timer
{
public:
    /** Everything that the preset browser panel stores, handed over whole. */
    struct Options
    {
        juce::Colour backgroundColour { 0xf7000000 }, highlightColour { 0xff90ffb1 }, textColour { juce::Colours::white };
        juce::Font font { 14.0f };
        int numColumns = 3;
        juce::Array<juce::var> columnWidthRatios;
        bool showFolderButton = true, showSaveButton = true, showNotesLabel = true, showEditButtons = true, showFavoriteIcons = true;
        bool showExpansions = false, showAddButton = true, showRenameButton = true, showDeleteButton = true;
        bool buttonsInsideBorder = false;
        int editButtonOffset = 10;
        juce::Array<juce::var> listAreaOffset, columnRowPadding, searchBarBounds, saveButtonBounds, moreButtonBounds,
            favoriteButtonBounds;
    };

    /** What a column lists. */
    enum class ColumnKind
    {
        Expansions,
        Banks,
        Categories,
        Presets
    };

    /** What one entry of a column of that kind is called: "Bank", "Category", "Preset" or "Expansion". */
    static juce::String getKindName (ColumnKind);

    /** A question or a name to enter, over the browser. */
    class ModalWindow;

    PresetBrowser (MainController&, int width = 810, int height = 500);
    ~PresetBrowser() override;

    void setOptions (const Options&);
    const Options& getOptions() const noexcept { return options; }

    /** The folder of the product's presets, or of the expansion chosen in the first column. */
    juce::File getRootFolder() const;

    int getNumColumns() const noexcept { return (int) columns.size(); }
    PresetBrowserColumn& getColumn (int index) const { return *columns.at ((size_t) index); }
    PresetBrowserColumn* findColumn (ColumnKind) const;

    /** A click on a row: a folder opens its contents in the next column, a preset loads. */
    void selectRow (ColumnKind, int row);

    const juce::File& getSelectedPreset() const noexcept { return selectedPreset; }

    void setSearchText (const juce::String&);
    void setTagActive (const juce::String& tag, bool shouldBeActive);
    void setShowFavoritesOnly (bool);
    void setEditingTags (bool);
    bool isEditingTags() const noexcept { return editingTags; }

    /** In tag-edit mode: adds or removes the tag on the selected preset. */
    void toggleTagOfSelectedPreset (const juce::String& tag);

    bool isFavorite (const juce::File& preset) const;
    void setFavorite (const juce::File& preset, bool);

    /** The notes shown are written to the selected preset. */
    void setNotesOfSelectedPreset (const juce::String&);

    /** Asks a name, and saves the current state into the selected category under it. */
    void askToSavePreset();

    /** The edit buttons of a column. */
    void addItem (ColumnKind);
    void renameItem (ColumnKind);

    /** The favourites of a preset, or of the presets of a folder, that has a new path. */
    void moveFavorites (const juce::File& from, const juce::File& to);
    void deleteItem (ColumnKind);

    /** Reads the folders again. */
    void rebuildAllLists();

    /** Null while no question is shown. */
    ModalWindow* getModalWindow() const noexcept { return modalWindow.get(); }

    PresetBrowserLookAndFeelMethods& getPresetBrowserLookAndFeel();

    void presetLoaded (const juce::File&) override;
    void presetSaved (const juce::File&) override { rebuildAllLists(); }
    void presetListRebuilt() override { rebuildAllLists(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** The file below the user presets folder that keeps the favourites. */
    static constexpr auto databaseFileName = "db.json";

private:
    class DefaultLookAndFeel;
    class TagList;

    struct Selection
    {
        juce::File expansionRoot, bank, category;
    };

    void timerCallback() override;
    void showModal (const juce::String& title, const juce::String& text, bool wantsName, const juce::String& initialName,
                    std::function<void (const juce::String&)> onOk);
    juce::File getFolderOf (ColumnKind) const;
    juce::File getParentFolderOf (ColumnKind) const;
    juce::Array<juce::File> listFolder (ColumnKind) const;
    juce::Array<juce::File> filterPresets (const juce::Array<juce::File>&) const;
    juce::StringArray getTagsOf (const juce::File&) const;
    void refreshColumnsFrom (ColumnKind);
    void rebuildColumns();
    void refreshNotes();
    void readDatabase();
    void writeDatabase() const;
    juce::String getDatabaseKey (const juce::File&) const;
    juce::Rectangle<int> getBoundsOption (const juce::Array<juce::var>&, juce::Rectangle<int> fallback) const;

    MainController& controller;
    Options options;
    std::unique_ptr<DefaultLookAndFeel> ownLookAndFeel;

    std::vector<std::unique_ptr<PresetBrowserColumn>> columns;
    juce::TextEditor searchBar, notes;
    std::unique_ptr<TagList> tagList;
    juce::TextButton saveButton { "Save Preset" }, moreButton { "More" }, folderButton { "Folder" }, favoriteButton { "Favorites" };
    std::unique_ptr<ModalWindow> modalWindow;

    Selection selection;
    juce::File selectedPreset;
    juce::String searchText;
    juce::StringArray activeTags;
    bool favoritesOnly = false, editingTags = false;
    juce::String blinkingTag;
    juce::var database;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowser)
};

/** One list of the browser, with its edit buttons. */
class PresetBrowserColumn : public juce::Component, private juce::ListBoxModel
{
public:
    PresetBrowserColumn (PresetBrowser&, PresetBrowser::ColumnKind, int index);

    PresetBrowser::ColumnKind getKind() const noexcept { return kind; }
    int getColumnIndex() const noexcept { return columnIndex; }

    void setEntries (const juce::Array<juce::File>&, const juce::StringArray& expansionNames = {});
    const juce::Array<juce::File>& getEntries() const noexcept { return entries; }
    juce::StringArray getNames() const;

    /** -1 for none. */
    void setSelectedRow (int row);
    int getSelectedRow() const noexcept { return selectedRow; }

    juce::ListBox& getList() noexcept { return list; }
    juce::Button* getEditButton (const juce::String& name) const;

    void setEditButtons (bool add, bool rename, bool remove, int offset, bool insideBorder);
    void setRowPadding (int padding) { list.setRowHeight (30 + padding); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override { return entries.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    PresetBrowser& browser;
    const PresetBrowser::ColumnKind kind;
    const int columnIndex;
    juce::ListBox list;
    juce::Array<juce::File> entries;
    juce::StringArray names;
    int selectedRow = -1;
    std::vector<std::unique_ptr<juce::TextButton>> editButtons;
    int buttonOffset = 10;
    bool buttonsInside = false;
};

class PresetBrowser::ModalWindow : public juce::Component
{
public:
    ModalWindow (PresetBrowser&, const juce::String& title, const juce::String& text, bool wantsName, const juce::String& initialName,
                 std::function<void (const juce::String&)> onOk);

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Rectangle<int> getDialogArea() const;

    PresetBrowser& browser;
    const juce::String title, text;
    const bool wantsName;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    std::function<void (const juce::String&)> onOk;
};
} // namespace vexa
