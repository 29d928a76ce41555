/*
 * Carries out the edits of the browser: saving, adding, renaming and deleting items, and storing
 * favourites and notes. An edit that needs an answer passes a callback to showModal(); the dialog
 * closes asynchronously, and on OK the callback changes the disk, then the selection where needed,
 * and has the lists rebuilt. Favourites are one JSON object in memory, keyed by path, which
 * readDatabase() must have set up before setFavorite() changes it, and which is written back whole
 * after a change. Notes are read from and written to the selected preset.
 */
#include "ui/panels/presets/PresetBrowser.h"

#include "base/async/Prompts.h"
#include "base/files/SafeFiles.h"
#include "base/values/Json.h"
#include "core/controller/files/ProjectHandler.h"
#include "core/services/presets/UserPresetFiles.h"

namespace vexa
{
// The key is the path relative to the user presets folder, with forward slashes on every platform,
// as in "Bank/Pads/Warm.preset". It changes when the preset or a folder above it is renamed, which
// is why moveFavorites() exists.
juce::String PresetBrowser::getDatabaseKey (const juce::File& preset) const
{
    return preset.getRelativePathFrom (ProjectHandler::getUserPresetDirectory (controller.getProjectInfo())).replaceCharacter ('\\', '/');
}

void PresetBrowser::readDatabase()
{
    const auto file = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo()).getChildFile (databaseFileName);
    database = file.existsAsFile() ? parseJson (file.loadFileAsString()) : juce::var();

    // From here on the database is an object, even if the file is absent or holds something else,
    // so setFavorite() can use it without a null check. The file itself stays untouched until the
    // next write.
    if (database.getDynamicObject() == nullptr || database.isArray())
        database = new juce::DynamicObject();
}

void PresetBrowser::writeDatabase() const
{
    const auto file = ProjectHandler::getUserPresetDirectory (controller.getProjectInfo()).getChildFile (databaseFileName);

    if (const auto result = replaceFileWithText (file, toJsonOrNull (database)); result.failed())
        controller.getPrompts().showMessage ("Can't save the favorites", result.getErrorMessage(), Prompts::Severity::Warning);
}

bool PresetBrowser::isFavorite (const juce::File& preset) const
{
    // A preset without an entry gives a void value, whose property falls back to false.
    return (bool) database[juce::Identifier (getDatabaseKey (preset))].getProperty ("Favorite", false);
}

void PresetBrowser::setFavorite (const juce::File& preset, bool shouldBeFavorite)
{
    const auto key = getDatabaseKey (preset);

    if (key.isEmpty())
        return;

    auto* object = database.getDynamicObject();

    if (shouldBeFavorite)
    {
        // An existing entry is reused, so other properties in it survive.
        auto entry = object->getProperty (key);

        if (entry.getDynamicObject() == nullptr)
            entry = new juce::DynamicObject();

        entry.getDynamicObject()->setProperty ("Favorite", true);
        object->setProperty (key, entry);
    }
    else
    {
        // A missing entry already means "not a favourite", so nothing is stored for that state.
        object->removeProperty (key);
    }

    writeDatabase();
    // The presets are refreshed after the change, so that their icons follow it.
    refreshColumnsFrom (ColumnKind::Presets);
}

void PresetBrowser::moveFavorites (const juce::File& from, const juce::File& to)
{
    // Favourites are kept by path: a renamed preset, or the presets of a renamed folder, keep theirs.
    const auto oldKey = getDatabaseKey (from), newKey = getDatabaseKey (to);
    auto* object = database.getDynamicObject();

    if (object == nullptr || oldKey.isEmpty() || newKey.isEmpty())
        return;

    // The matches are collected first, because removing and adding properties while iterating over
    // them would invalidate the loop.
    juce::Array<std::pair<juce::Identifier, juce::var>> moved;

    for (const auto& entry : object->getProperties())
    {
        const auto key = entry.name.toString();

        // The slash limits the match to the contents of the folder: "Bank/Pad" takes
        // "Bank/Pad/Warm.preset" along, but not "Bank/Pads/Warm.preset".
        if (key == oldKey || key.startsWith (oldKey + "/"))
            moved.add ({ entry.name, entry.value });
    }

    if (moved.isEmpty())
        return;

    for (const auto& [key, value] : moved)
    {
        object->removeProperty (key);
        // The part after the old key is kept. With "Bank/Pad" renamed to "Bank/Soft", 8 characters
        // are cut from "Bank/Pad/Warm.preset" and the result is "Bank/Soft/Warm.preset". For a
        // preset itself nothing is left over, and the new key stands alone.
        object->setProperty (newKey + key.toString().substring (oldKey.length()), value);
    }

    writeDatabase();
}

//==============================================================================
void PresetBrowser::refreshNotes()
{
    // Without a preset file the editor is emptied. No notification is sent, as showing notes is
    // not an edit.
    notes.setText (selectedPreset.existsAsFile() ? readPresetNotes (selectedPreset) : juce::String(), juce::dontSendNotification);
}

void PresetBrowser::setNotesOfSelectedPreset (const juce::String& text)
{
    // Text that came from the editor itself is not set again, which would disturb the caret while
    // typing.
    if (notes.getText() != text)
        notes.setText (text, juce::dontSendNotification);

    // Unchanged notes are not written, so the preset file is left alone.
    if (! selectedPreset.existsAsFile() || readPresetNotes (selectedPreset) == text)
        return;

    if (const auto result = writePresetNotes (selectedPreset, text); result.failed())
        controller.getPrompts().showMessage ("Can't write the notes", result.getErrorMessage(), Prompts::Severity::Warning);
}

//==============================================================================
void PresetBrowser::showModal (const juce::String& title, const juce::String& text, bool wantsName, const juce::String& initialName,
                               std::function<void (const juce::String&)> onOk)
{
    // One dialog exists at a time: a new one replaces the old, whose callback is then never
    // called. The callback gets the entered name, which a plain question can ignore.
    modalWindow = std::make_unique<ModalWindow> (*this, title, text, wantsName, initialName, std::move (onOk));
    addAndMakeVisible (*modalWindow);
    modalWindow->setBounds (getLocalBounds());

    // A component can take the keyboard focus only while it is on screen.
    if (wantsName && modalWindow->isShowing())
        modalWindow->getNameEditor().grabKeyboardFocus();
}

void PresetBrowser::askToSavePreset()
{
    const auto folder = getFolderOf (ColumnKind::Presets);

    if (! folder.isDirectory())
    {
        // There is no callback here, so OK merely closes the message.
        showModal ("Save Preset", "Select a category first", false, {}, {});
        return;
    }

    // The folder is captured by value: the preset goes where the question was asked, even if the
    // selection changes meanwhile.
    showModal ("Save Preset", "Enter the name of the new preset", true, {}, [this, folder] (const juce::String& name) {
        // The name is checked apart from the path, since an empty one would still give the file
        // name ".preset".
        if (const auto file = getPathBelow (folder, name.trim() + ".preset"); file && name.trim().isNotEmpty())
        {
            PresetHandler::saveUserPresetFile (controller, *file);
            selectedPreset = *file;
            rebuildAllLists();
        }
        else
        {
            controller.getPrompts().showMessage ("Invalid name", "The name \"" + name + "\" can't be used", Prompts::Severity::Warning);
        }
    });
}

void PresetBrowser::addItem (ColumnKind kind)
{
    const auto folder = getFolderOf (kind);

    if (kind == ColumnKind::Presets)
        return askToSavePreset();

    // A category needs an existing bank folder to go into; without one, no question is shown.
    if (kind == ColumnKind::Expansions || ! folder.isDirectory())
        return;

    showModal ("Add " + getKindName (kind), "Enter the name of the new folder", true, {}, [this, folder] (const juce::String& name) {
        if (const auto child = getPathBelow (folder, name.trim()); child && name.trim().isNotEmpty() && child->createDirectory().wasOk())
            rebuildAllLists();
        else
            controller.getPrompts().showMessage ("Invalid name", "The folder \"" + name + "\" can't be made", Prompts::Severity::Warning);
    });
}

void PresetBrowser::renameItem (ColumnKind kind)
{
    auto* column = findColumn (kind);

    if (column == nullptr || kind == ColumnKind::Expansions || ! juce::isPositiveAndBelow (column->getSelectedRow(), column->getEntries().size()))
        return;

    const auto file = column->getEntries()[column->getSelectedRow()];
    // The extension is hidden from the user and put back afterwards: "Lead.preset" is offered as
    // "Lead", and entering "Bass" gives "Bass.preset".
    const auto extension = file.getFileExtension();

    showModal ("Rename " + getKindName (kind), "Enter the new name", true, file.getFileNameWithoutExtension(),
               [this, file, kind, extension] (const juce::String& name) {
                   const auto target = getPathBelow (file.getParentDirectory(), name.trim() + extension);

                   // An existing target is refused before the move, so a rename never replaces
                   // another item.
                   if (! target || name.trim().isEmpty() || target->exists() || ! file.moveFileTo (*target))
                   {
                       controller.getPrompts().showMessage ("Can't rename", "\"" + name + "\" can't be used", Prompts::Severity::Warning);
                       return;
                   }

                   // This comes before the rebuild, because the rows look up their favourites by
                   // the new path.
                   moveFavorites (file, *target);

                   if (kind == ColumnKind::Banks)
                       selection.bank = *target;
                   else if (kind == ColumnKind::Categories)
                       selection.category = *target;
                   else
                       selectedPreset = *target;

                   rebuildAllLists();
               });
}

void PresetBrowser::deleteItem (ColumnKind kind)
{
    auto* column = findColumn (kind);

    if (column == nullptr || kind == ColumnKind::Expansions || ! juce::isPositiveAndBelow (column->getSelectedRow(), column->getEntries().size()))
        return;

    // The file is fixed when the question is asked, so OK deletes the item named in it, whatever
    // row is selected by then.
    const auto file = column->getEntries()[column->getSelectedRow()];

    showModal ("Delete " + getKindName (kind), "Do you want to delete " + file.getFileNameWithoutExtension() + "?", false, {},
               [this, file] (const juce::String&) {
                   // A bank or category goes with everything inside it.
                   if (file.isDirectory() ? file.deleteRecursively() : file.deleteFile())
                   {
                       // The browser must not keep a deleted file as its selected preset.
                       if (file == selectedPreset)
                           selectedPreset = juce::File();

                       rebuildAllLists();
                   }
               });
}

PresetBrowser::ModalWindow::ModalWindow (PresetBrowser& owner, const juce::String& titleText, const juce::String& message, bool asksName,
                                         const juce::String& initialName, std::function<void (const juce::String&)> whenOk)
    : browser (owner), title (titleText), text (message), wantsName (asksName), onOk (std::move (whenOk))
{
    setName ("Dialog");
    nameEditor.setName ("Name");
    nameEditor.setText (initialName, false);
    nameEditor.setFont (browser.getOptions().font.withHeight (18.0f));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::textColourId, browser.getOptions().textColour);
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.onReturnKey = [this] { okButton.triggerClick(); };
    nameEditor.setVisible (wantsName);
    addChildComponent (nameEditor);

    const auto close = [this] (bool ok) {
        // Cancel passes an empty function, so both buttons share one way out. The name is copied
        // too, because the editor is gone by the time the action runs.
        auto action = ok ? std::move (onOk) : nullptr;
        const auto name = nameEditor.getText();
        auto& owner = browser;

        // This window goes with the call; the owner stays.
        juce::MessageManager::callAsync ([safe = juce::WeakReference (&owner), action, name] {
            if (safe == nullptr)
                return;

            // The window goes before the action runs, so an action that opens another dialog does
            // not have it removed again.
            safe->modalWindow.reset();

            if (action)
                action (name);
        });
    };

    okButton.onClick = [close] { close (true); };
    cancelButton.onClick = [close] { close (false); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
}

juce::Rectangle<int> PresetBrowser::ModalWindow::getDialogArea() const
{
    // At 810 by 500 the dialog is 400 by 150; in a browser 300 wide it shrinks to 220, which
    // leaves 40 pixels at each side.
    return getLocalBounds().withSizeKeepingCentre (std::min (getWidth() - 80, 400), std::min (getHeight() - 80, 150));
}

void PresetBrowser::ModalWindow::paint (juce::Graphics& g)
{
    // The title goes above the name's area, which is empty when no name is asked.
    const auto labelArea = wantsName ? nameEditor.getBounds() : nameEditor.getBounds().withHeight (0);
    browser.getPresetBrowserLookAndFeel().drawPresetBrowserDialog (g, getDialogArea(), labelArea, title, text);
}

void PresetBrowser::ModalWindow::resized()
{
    auto area = getDialogArea();
    area.removeFromTop (50);
    // The editor gets its bounds even when it is hidden, since paint() places the title by them.
    // In a height of 150, the 50 above, these 36 and the 32 for the buttons leave 32 free.
    nameEditor.setBounds (area.removeFromTop (36).reduced (20, 0));
    auto buttons = area.removeFromBottom (32);
    okButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (20, 0));
    cancelButton.setBounds (buttons.reduced (20, 0));
}
} // namespace vexa
