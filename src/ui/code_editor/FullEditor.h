#pragma once

#include "ui/code_editor/CodeMap.h"
#include "ui/code_editor/FoldMap.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/controls/VexaShapeButton.h"

namespace vxed
{
/** The whole code-editing component: a text editor with a code map and a fold map beside it, two buttons that show
    them, and a JSON file that remembers the view options. Message thread only. */
class FullEditor : public juce::Component, public juce::Button::Listener, public vexa::PathFactory
{
public:
    /** Applies the options stored in the settings file, which need not exist yet. */
    FullEditor (TextDocument&, const juce::File& settingsFile);
    ~FullEditor() override;

    /** Stores a view option for the full editor around the component and applies it; nothing outside one. */
    static void saveSetting (juce::Component* source, const juce::Identifier& key, const juce::var& value);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&) override;
    juce::Path createPath (const juce::String& name) const override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** Called when the editor, or a part of it, takes the keyboard focus: whoever shows it may remember it as the one
        that last had it. */
    std::function<void()> onFocusGained;

    TextEditor editor;
    int mapWidth = 150;
    bool foldMapOverlay = false;
    vexa::VexaShapeButton mapButton { "goggles", this, *this }, foldMapButton { "toc", this, *this };
    CodeMap codeMap;
    FoldMap foldMap;
    juce::File settingsFile;

private:
    void apply (const juce::Identifier& key, const juce::var& value);
    static void showState (vexa::VexaShapeButton&, bool on);
};
} // namespace vxed
