#pragma once

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
class TextEditor;

/** The editor's key map and the edits behind it: deleting, new lines that keep the indentation, bracket pairs,
    block indentation, comment toggling, extra carets and the next occurrence. Message thread only. */
class EditorKeyHandler
{
public:
    explicit EditorKeyHandler (TextEditor&);

    /** True when the key was used. */
    bool keyPressed (const juce::KeyPress&);

    /** Looks the command up in the window's key mappings; outside such a window the usual key stands for it. */
    bool matchesCommand (const juce::KeyPress&, const char* commandId) const;

    /** The last typed opening character got its partner, so Backspace removes both. */
    bool lastBracketAutoClosed = false;

private:
    using Target = TextDocument::Target;
    using Direction = TextDocument::Direction;

    bool dispatch (const juce::KeyPress&, bool typedTab);
    bool deleteCharacter (Direction);
    bool insertNewLine (juce::ModifierKeys);
    bool tab (bool shiftDown);
    bool addCaret (bool below);
    bool selectNextOccurrence();
    bool toggleComments();
    bool collapseSelections();
    bool selectToken();
    bool typeOpening (juce::juce_wchar);
    bool typeClosing (juce::juce_wchar);

    juce::String getLeadingWhitespace (int line) const;

    TextEditor& editor;
    TextDocument& document;
};
} // namespace vxed
