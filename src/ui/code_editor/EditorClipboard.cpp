#include "ui/code_editor/EditorClipboard.h"

#include "ui/code_editor/TextEditor.h"

namespace vxed
{
EditorClipboard::EditorClipboard (TextEditor& e) : editor (e) {}

juce::StringArray EditorClipboard::collect (bool forCut)
{
    auto& doc = editor.getTextDocument();
    juce::StringArray texts;
    auto selections = doc.getSelections();

    for (auto& s : selections)
    {
        if (s.isCollapsed())
        {
            // Nothing selected: the whole line, with the line feed before it.
            auto start = s.caret, end = s.caret;
            doc.navigate (start, TextDocument::Target::line, TextDocument::Direction::previousColumn);
            doc.navigate (start, TextDocument::Target::character, TextDocument::Direction::previousColumn);
            doc.navigate (end, TextDocument::Target::line, TextDocument::Direction::nextColumn);
            s = Selection (end, start);
        }

        texts.add (doc.getTextInSelection (s));
    }

    if (forCut)
        doc.setSelections (selections, false);

    return texts;
}

bool EditorClipboard::copy()
{
    auto texts = collect (false);

    if (texts.size() > 1)
        multiSelectionClipboard = texts;
    else
        multiSelectionClipboard.clear();

    juce::SystemClipboard::copyTextToClipboard (texts.joinIntoString ("\n"));
    return true;
}

bool EditorClipboard::cut()
{
    auto texts = collect (true);
    multiSelectionClipboard.clear();

    if (texts.size() > 1)
        multiSelectionClipboard = texts;

    juce::SystemClipboard::copyTextToClipboard (texts.joinIntoString ("\n"));
    return editor.insert ({});
}

bool EditorClipboard::paste()
{
    auto text = juce::SystemClipboard::getTextFromClipboard().replace ("\r\n", "\n");
    auto& doc = editor.getTextDocument();

    // One text per caret when the clipboard still holds what several selections copied.
    if (multiSelectionClipboard.size() == doc.getNumSelections() && multiSelectionClipboard.joinIntoString ("\n") == text)
    {
        auto all = doc.getSelections();

        for (int i = 0; i < all.size(); ++i)
        {
            Transaction t;
            t.replacedRange = doc.getSelection (i);
            t.newText = multiSelectionClipboard[i];
            t.makeUndoable (doc, [&doc, i] (const Transaction& r) {
                 doc.setSelection (i, Selection (r.replacedRange.anchor), false);
             })->perform();
        }

        editor.ensureCaretVisible();
        return true;
    }

    return editor.insert (text);
}

bool EditorClipboard::moveLines (bool down)
{
    auto& doc = editor.getTextDocument();
    auto s = doc.getSelections().getLast();
    auto first = s.getStart().x, last = s.getEnd().x;

    if ((down && last >= doc.getLineCount() - 1) || (! down && first <= 0))
        return true;

    auto other = down ? last + 1 : first - 1;
    auto block = doc.getTextInSelection ({ juce::Point<int> (first, 0), juce::Point<int> (last, doc.getLineLength (last)) });
    auto neighbour = doc.getLine (other);
    auto from = juce::jmin (first, other), to = juce::jmax (last, other);
    auto replacement = down ? neighbour + "\n" + block : block + "\n" + neighbour;

    doc.setSelections ({ Selection ({ to, doc.getLineLength (to) }, { from, 0 }) }, false);
    editor.insert (replacement);

    auto shift = down ? 1 : -1;
    doc.setSelections ({ Selection ({ s.caret.x + shift, s.caret.y }, { s.anchor.x + shift, s.anchor.y }) }, false);
    return true;
}
} // namespace vxed
