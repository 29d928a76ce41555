/*
 * Moves text between the editor's selections and the system clipboard, and swaps a block of lines
 * with its neighbour. Copy and cut put the first selection on the system clipboard and keep the
 * texts of several selections in a list. Paste uses that list only while the system clipboard
 * still equals the text last put there; otherwise it inserts the system text, indented to fit a
 * blank line start. Points hold the line in x and the column in y.
 */
#include "ui/code_editor/EditorClipboard.h"

#include "ui/code_editor/TextEditor.h"

namespace vxed
{
namespace
{
using Target = TextDocument::Target;
using Direction = TextDocument::Direction;

bool isBlank (juce::juce_wchar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True for an empty text as well, so cut() leaves the clipboard alone when there is nothing to
// take.
bool isAllBlank (const juce::String& text)
{
    for (auto c : text)
        if (! isBlank (c))
            return false;

    return true;
}

/** A caret alone stands for its whole line, with the line feed before it. */
Selection widenToLine (const TextDocument& doc, Selection s)
{
    if (! s.isCollapsed())
        return s;

    auto start = s.caret, end = s.caret;
    doc.navigate (start, Target::line, Direction::previousColumn);
    // One character back from the line's start takes in the preceding line feed, so removing the
    // selection leaves no empty line behind.
    doc.navigate (start, Target::character, Direction::previousColumn);
    doc.navigate (end, Target::line, Direction::nextColumn);
    return { start, end };
}
} // namespace

EditorClipboard::EditorClipboard (TextEditor& e) : editor (e) {}

juce::String EditorClipboard::getLeadingWhitespace (const juce::String& text)
{
    int n = 0;

    while (n < text.length() && (text[n] == ' ' || text[n] == '\t'))
        ++n;

    return text.substring (0, n);
}

void EditorClipboard::storeSelections()
{
    auto& doc = editor.getTextDocument();
    multiSelectionClipboard.clear();

    // One copy of a single selection clears what several stored before, so a later paste cannot bring it back.
    if (doc.getNumSelections() != 1)
        for (auto& s : doc.getSelections())
            multiSelectionClipboard.add (doc.getTextInSelection (s));
}

void EditorClipboard::putOnClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
    // Remembered so that paste() can tell whether something else has replaced the clipboard since.
    lastClipboardText = text;
}

bool EditorClipboard::copy()
{
    auto& doc = editor.getTextDocument();
    storeSelections();
    putOnClipboard (doc.getTextInSelection (widenToLine (doc, doc.getSelection (0))));
    return true;
}

bool EditorClipboard::cut()
{
    auto& doc = editor.getTextDocument();
    auto first = doc.getSelection (0);
    // Taken before the selection is widened, since the caret steps after the removal depend on it.
    bool wholeLine = first.isCollapsed();

    if (wholeLine)
    {
        doc.setSelection (0, widenToLine (doc, first), false);
        doc.notifySelectionListeners();
    }

    // Every selection is stored, not only the first, since every one is removed.
    storeSelections();
    auto text = doc.getTextInSelection (doc.getSelection (0));

    // Cutting blank text removes it but leaves the former clipboard content in place.
    if (! isAllBlank (text))
        putOnClipboard (text);

    editor.insert ({});

    if (wholeLine)
    {
        // The removal took the line feed before the line too, so the caret sits at the end of the
        // line above and has to go one row down.
        editor.navigateCarets ({}, Target::character, Direction::nextRow);
        editor.navigateCarets ({}, Target::lineIndent, Direction::previousColumn);
    }

    return true;
}

bool EditorClipboard::paste()
{
    auto& doc = editor.getTextDocument();

    // The texts of several selections go back one to a caret, while the system clipboard still holds what was put
    // there with them.
    if (multiSelectionClipboard.size() == doc.getNumSelections()
        && juce::SystemClipboard::getTextFromClipboard() == lastClipboardText)
    {
        for (int i = 0; i < multiSelectionClipboard.size(); ++i)
        {
            Transaction t;
            t.replacedRange = doc.getSelection (i);
            t.newText = multiSelectionClipboard[i];
            t.makeUndoable (doc, [this, &doc, i] (const Transaction& result) {
                 doc.setSelection (i, Selection (result.replacedRange.anchor), false);
                 editor.ensureCaretVisible();
                 editor.tokenHighlights.clearQuick();
             })->perform();
        }

        editor.repaint();
        return true;
    }

    auto text = juce::SystemClipboard::getTextFromClipboard();
    auto first = doc.getSelection (0);
    auto p = first.caret;
    doc.navigate (p, Target::lineIndent, Direction::previousColumn);
    auto before = doc.getTextInSelection ({ p, first.caret });

    if (first.isCollapsed() && isAllBlank (before))
    {
        // The first line loses its own indentation, since the caret already stands behind some;
        // later lines swap the first line's indentation for `before`. With `before` one tab, the
        // lines "    a" and "      b" become "a" and a tab followed by "  b".
        auto lines = juce::StringArray::fromLines (text);
        auto firstIndent = lines.isEmpty() ? juce::String() : getLeadingWhitespace (lines[0]);

        for (int i = 0; i < lines.size(); ++i)
        {
            auto line = lines[i];

            if (firstIndent.isNotEmpty() && line.startsWith (firstIndent))
                line = line.substring (firstIndent.length());

            lines.set (i, i == 0 ? line.trimCharactersAtStart (" \t") : before + line);
        }

        text = lines.joinIntoString ("\n");
    }

    return editor.insert (text);
}

bool EditorClipboard::moveLines (bool down)
{
    auto& doc = editor.getTextDocument();
    auto s = doc.getSelection (0);
    auto first = s.getStart().x, last = s.getEnd().x;

    if (doc.getNumSelections() != 1 || (down ? last >= doc.getLineCount() - 1 : first < 1))
        return false;

    // The block and its neighbour change places in one edit, so one undo puts them back.
    auto other = down ? last + 1 : first - 1;
    auto from = juce::jmin (first, other), to = juce::jmax (last, other);
    auto block = doc.getTextInSelection ({ juce::Point<int> (first, 0), juce::Point<int> (last, doc.getLineLength (last)) });
    auto neighbour = doc.getLine (other);

    doc.setSelections ({ Selection ({ to, doc.getLineLength (to) }, { from, 0 }) }, false);
    editor.insert (down ? neighbour + "\n" + block : block + "\n" + neighbour);

    auto d = down ? 1 : -1;
    doc.setSelections ({ Selection (s.caret.translated (d, 0), s.anchor.translated (d, 0)) }, true);
    return true;
}
} // namespace vxed
