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
    bool moveLines (bool down);

private:
    /** The texts of all selections; a caret alone stands for its whole line with the line feed before it. */
    juce::StringArray collect (bool forCut);

    TextEditor& editor;

    /** One text per selection of the last copy of several selections; a later single copy clears it. */
    juce::StringArray multiSelectionClipboard;
};
} // namespace vxed
