#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vxed
{
class TextEditor;

/** Cut, copy and paste with one text per caret, and moving lines up and down. Message thread only. */
class EditorClipboard
{
public:
    explicit EditorClipboard (TextEditor&);

    bool cut();
    bool copy();
    bool paste();
    /** Moves the lines of the one selection up or down; false when there is no room or several selections. */
    bool moveLines (bool down);

    /** The leading run of spaces and tabs. */
    static juce::String getLeadingWhitespace (const juce::String&);

private:
    void storeSelections();
    void putOnClipboard (const juce::String&);

    TextEditor& editor;

    /** One text per selection of the last copy or cut of several selections; a later single copy clears it. */
    juce::StringArray multiSelectionClipboard;
    juce::String lastClipboardText;
};
} // namespace vxed
