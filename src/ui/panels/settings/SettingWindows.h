#pragma once

#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
class MainController;

/** The settings of the controller's settings data, a tab for each category, in a property panel. Every edit is undoable;
    "Save" keeps the edits and saves the categories that have files, "Cancel" undoes them all. Message thread only.
*/
class SettingWindows : public juce::Component, private juce::ValueTree::Listener, private juce::ChangeListener, private juce::ComponentListener
{
public:
    explicit SettingWindows (MainController&);

    /** Saves each category when it was closed with "Save", else undoes every recorded edit. */
    ~SettingWindows() override;

    /** Opens one over the component, which owns it until it is closed. */
    static SettingWindows& show (MainController&, juce::Component& over);

    /** Called after "Save" or "Cancel"; a window that show() opened deletes itself then. */
    std::function<void()> onClose;

    void setCurrentTab (int index);
    int getCurrentTab() const { return tabs.getCurrentTabIndex(); }

    void saveCategory (const juce::Identifier& category);
    void createPropertyComponent (const juce::ValueTree& setting, juce::Array<juce::PropertyComponent*>& rows);
    void addCategoryToPanel (const juce::Identifier& category, juce::PropertyPanel&);
    juce::ValueTree getCategoryTree (const juce::Identifier& category) const;
    juce::String getCategoryTitle (const juce::Identifier& category) const;

    juce::PropertyPanel& getPropertyPanel() noexcept { return panel; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::TextButton& getButton (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void close (bool shouldSave);
    void refreshPanel();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refreshPanel(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refreshPanel(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshPanel(); }
    void componentBeingDeleted (juce::Component&) override;

    MainController& controller;
    juce::ValueTree root;
    juce::UndoManager undoManager;
    BlackTextButtonLookAndFeel buttonLookAndFeel;
    std::unique_ptr<juce::LookAndFeel> windowLookAndFeel;
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::PropertyPanel panel;
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" }, undoButton { "Undo" };
    juce::Component::SafePointer<juce::Component> host;
    bool saveOnClose = false;
};
} // namespace vexa
