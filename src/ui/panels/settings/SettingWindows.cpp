/*
 * Shows the settings as one tab per category, with property rows for the selected one, and writes
 * them to files when the window closes with saving. The rows are bound through undoManager
 * straight to the controller's live settings tree, so an edit is in the tree at once and
 * valueTreePropertyChanged reacts to it. Saving or taking back is left to the destructor: close
 * only notes the choice in saveOnClose, hides the window and calls onClose. A window made by show
 * deletes itself, either after close or along with the component it was opened over.
 */
#include "ui/panels/settings/SettingWindows.h"

#include "base/async/Prompts.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/controller/settings/AutoSaver.h"
#include "core/services/log/DebugLogger.h"
#include "ui/controls/GlobalLookAndFeel.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"
#include "ui/widgets/controls/FileNameValuePropertyComponent.h"
#include "ui/widgets/controls/ToggleButtonList.h"

namespace vexa
{
namespace
{
// Ids that get a path chooser instead of a text box; ExternalEditorPath picks a file, the others a
// folder.
const juce::StringArray pathSettings { "VexaPath",   "GlobalScriptPath", "RedirectSampleFolder", "CustomNodePath",
                                       "FaustPath",  "GlobalSamplePath", "ExternalEditorPath",   "DocRepository" };

VexaSettings::Data& getSettings (MainController& controller) { return controller.getSettingManager().getSettingsObject(); }
} // namespace

SettingWindows::SettingWindows (MainController& owner) : controller (owner), root (getSettings (owner).getRoot())
{
    setName ("Settings");
    windowLookAndFeel = createAlertWindowLookAndFeel (controller);
    setLookAndFeel (windowLookAndFeel.get());

    for (const auto& id : VexaSettings::Data::getCategoryIds())
        tabs.addTab (VexaSettings::getSettingDisplayName (id), juce::Colours::transparentBlack, -1);

    tabs.addChangeListener (this);
    addAndMakeVisible (tabs);
    addAndMakeVisible (panel);

    saveButton.onClick = [this] { close (true); };
    cancelButton.onClick = [this] { close (false); };
    undoButton.onClick = [this] { undoManager.undo(); };

    for (auto* button : { &saveButton, &cancelButton, &undoButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        addAndMakeVisible (button);
    }

    // A listener on the root also hears changes in the trees below it, so this one registration
    // covers the settings of all categories.
    root.addListener (this);
    setCurrentTab (0);
    setSize (700, 500);
}

SettingWindows::~SettingWindows()
{
    root.removeListener (this);

    if (host != nullptr)
        host->removeComponentListener (this);

    // The rows are bound to the trees and to undoManager, so they go before either is worked on
    // below.
    panel.clear();

    if (saveOnClose)
    {
        for (const auto& id : VexaSettings::Data::getCategoryIds())
            saveCategory (id);
    }
    else
    {
        // Edits went into the shared tree as they were made, so closing without saving means
        // undoing the recorded steps, newest first.
        while (undoManager.canUndo())
            undoManager.undo();
    }

    for (auto* button : { &saveButton, &cancelButton, &undoButton })
        button->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

// The caller gets a reference but no ownership, and must not use it once the window has closed or
// the component below it is gone.
SettingWindows& SettingWindows::show (MainController& controller, juce::Component& over)
{
    auto* window = new SettingWindows (controller);
    window->host = &over;
    over.addComponentListener (window);
    over.addAndMakeVisible (window);
    window->setBounds (over.getLocalBounds().withSizeKeepingCentre (std::min (700, over.getWidth()), std::min (500, over.getHeight())));

    // close runs inside a button's onClick, and deleting the window there would destroy that
    // button during its own callback. The deletion is therefore posted; if the window is gone by
    // then, the SafePointer gives null and the delete does nothing.
    window->onClose = [window] {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SettingWindows> (window)] { delete safe.getComponent(); });
    };

    return *window;
}

// Clearing host keeps the destructor from calling removeComponentListener on a component that is
// itself being destroyed. The window is deleted at once here, as a posted deletion would come too
// late.
void SettingWindows::componentBeingDeleted (juce::Component&)
{
    // The component it was opened over goes: close without saving.
    host = nullptr;
    delete this;
}

void SettingWindows::close (bool shouldSave)
{
    saveOnClose = shouldSave;
    setVisible (false);

    if (onClose)
        onClose();
}

juce::TextButton& SettingWindows::getButton (const juce::String& text)
{
    for (auto* button : { &saveButton, &cancelButton, &undoButton })
        if (button->getButtonText() == text)
            return *button;

    throw std::out_of_range (text.toStdString());
}

void SettingWindows::setCurrentTab (int index)
{
    // The false suppresses the change message, so the panel is refreshed directly.
    tabs.setCurrentTabIndex (index, false);
    refreshPanel();
}

void SettingWindows::refreshPanel()
{
    panel.clear();
    const auto ids = VexaSettings::Data::getCategoryIds();

    // The tabs were added in the order of getCategoryIds, so a tab index is also a category index.
    // The range check covers -1, which means no tab is selected.
    if (juce::isPositiveAndBelow (tabs.getCurrentTabIndex(), ids.size()))
        addCategoryToPanel (ids[tabs.getCurrentTabIndex()], panel);
}

juce::ValueTree SettingWindows::getCategoryTree (const juce::Identifier& category) const { return root.getChildWithName (category); }

juce::String SettingWindows::getCategoryTitle (const juce::Identifier& category) const
{
    const auto tree = getCategoryTree (category);
    return tree.isValid() ? VexaSettings::getSettingDisplayName (tree.getType()) : juce::String();
}

void SettingWindows::saveCategory (const juce::Identifier& category)
{
    const auto id = category.toString();

    if (id == "MidiSettings" || id == "AudioSettings" || id == "GeneralSettings")
        return;

    auto tree = getCategoryTree (category);

    // A toggle stores a bool while the file gets words: true becomes "Yes" and false becomes "No".
    // The loop variable shares its data with the tree, so the change lands there, and the nullptr
    // keeps it out of the undo history.
    for (auto setting : tree)
        if (setting["options"].toString() == "Yes&#10;No")
            setting.setProperty ("value", (bool) setting["value"] ? "Yes" : "No", nullptr);

    const auto xml = VexaSettings::settingsCategoryToXml (tree);
    const auto file = VexaSettings::getSettingsFileForId (controller.getProjectInfo(), category);

    if (xml == nullptr || file == juce::File())
        return;

    // The old file stays when the new one can't be written; the user has to know that the edits are not kept.
    if (const auto result = VexaSettings::writeSettingsFile (file, *xml); result.failed())
    {
        const auto message = "The settings file " + file.getFullPathName() + " can't be written: " + result.getErrorMessage();
        controller.getDebugLogger().logMessage (message + "\n");
        controller.getPrompts().showMessage ("Settings not saved", message, Prompts::Severity::Error);
    }
}

// Picks the control by id first and by options second: path ids and MidiInput are sorted out
// before the options count. After that, no options means a text box, a first option of "Yes" a
// toggle, and anything else a choice box.
void SettingWindows::createPropertyComponent (const juce::ValueTree& setting, juce::Array<juce::PropertyComponent*>& rows)
{
    auto tree = setting;
    // Writes through this Value are recorded by undoManager, which the undo button and closing
    // without saving rely on.
    const auto value = tree.getPropertyAsValue ("value", &undoManager);
    const auto id = tree.getType().toString();
    const auto name = VexaSettings::getSettingDisplayName (tree.getType());
    const auto options = VexaSettings::getSettingOptions (tree.getType());

    if (pathSettings.contains (id))
    {
        const auto mode = id == "ExternalEditorPath" ? FileNameValuePropertyComponent::Mode::Files : FileNameValuePropertyComponent::Mode::Folders;
        rows.add (new FileNameValuePropertyComponent (name, mode, value));
    }
    else if (id == "MidiInput")
    {
        rows.add (new ToggleButtonListPropertyComponent (name, value, options));
    }
    else if (options.isEmpty())
    {
        // At most 1024 characters; a name that contains "Extra" gets a multi-line editor.
        rows.add (new juce::TextPropertyComponent (value, name, 1024, name.contains ("Extra")));
    }
    else if (options[0] == "Yes")
    {
        auto* row = new juce::BooleanPropertyComponent (value, name, "Enabled");
        row->setColour (juce::BooleanPropertyComponent::backgroundColourId, juce::Colours::transparentBlack);
        row->setColour (juce::BooleanPropertyComponent::outlineColourId, juce::Colours::transparentBlack);

        for (auto* child : row->getChildren())
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                toggle->setLookAndFeel (&buttonLookAndFeel);

        rows.add (row);
    }
    else
    {
        // The stored value is the option's text itself, so values repeats options entry for entry.
        juce::Array<juce::var> values;

        for (const auto& option : options)
            values.add (option);

        rows.add (new juce::ChoicePropertyComponent (value, name, options, values));
    }
}

void SettingWindows::addCategoryToPanel (const juce::Identifier& category, juce::PropertyPanel& target)
{
    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& setting : getCategoryTree (category))
        createPropertyComponent (setting, rows);

    if (rows.isEmpty())
        return;

    // From here the panel owns the rows and deletes them in clear.
    target.addSection (VexaSettings::getSettingDisplayName (category), rows, true);

    for (auto* row : rows)
    {
        // The help key is the row's name without spaces, so "Enable Autosave" would look up
        // "EnableAutosave".
        const auto help = VexaSettings::getSettingHelpText (row->getName().removeCharacters (" "));

        if (help.isEmpty())
            continue;

        // The button belongs to the row's parent, and goes with it.
        auto* button = new MarkdownHelpButton();
        button->setFontSize (15.0f);
        button->setHelpText (help);
        button->attachTo (row, HelpButtonPlacement::Left);
    }
}

// Also runs for steps of the undo button, so taking back an autosave change applies the old value
// again. The notification arrives while the undo manager is still performing the edit and has not
// yet filed it, so beginNewTransaction puts this very edit into a new step. During undo or redo no
// step is started.
void SettingWindows::valueTreePropertyChanged (juce::ValueTree& setting, const juce::Identifier& property)
{
    if (property != juce::Identifier ("value"))
        return;

    // Each edit is one step of "Undo".
    if (! undoManager.isPerformingUndoRedo())
        undoManager.beginNewTransaction();

    const auto id = setting.getType().toString();
    auto& settings = getSettings (controller);

    if (id == "EnableAutosave" || id == "AutosaveInterval")
        controller.getAutoSaver().applySettings();
    else if (id == "AudioThreadGuardEnabled")
        controller.getKillStateHandler().setReportIllegalCalls (settings.getSetting ("AudioThreadGuardEnabled"));

    // A change of "EnableOptimizations" recompiles the scripts through the controller's own watcher of the settings.
}

void SettingWindows::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRect (getLocalBounds());
}

void SettingWindows::resized()
{
    // Strips are cut off the edges and the panel gets the rest: at 700 by 500, the 480 left inside
    // the margin less 30, 32 and 8 make it 410 high.
    auto area = getLocalBounds().reduced (10);
    tabs.setBounds (area.removeFromTop (30));
    auto buttons = area.removeFromBottom (32);
    area.removeFromBottom (8);
    panel.setBounds (area);

    // Taken from the right, so saveButton is rightmost, then cancelButton, then undoButton.
    for (auto* button : { &saveButton, &cancelButton, &undoButton })
        button->setBounds (buttons.removeFromRight (90).reduced (4, 0));
}
} // namespace vexa
