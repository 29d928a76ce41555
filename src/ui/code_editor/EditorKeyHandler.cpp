/*
 * Turns key presses into caret moves and edits. A key runs through an ordered chain of tests in
 * dispatch(), and the first match decides whether it was used. The edits mostly set the document's
 * selections and then let the editor insert at them, where an empty insert deletes. Code that
 * replaces the selections for an edit first saves positions that move with the text. Typing a
 * bracket sets lastBracketAutoClosed, which a later deletion reads.
 */
#include "ui/code_editor/EditorKeyHandler.h"

#include "ui/code_editor/TextEditor.h"
#include "ui/markdown/CodeBlockHtml.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

namespace vxed
{
namespace
{
// The double quote is its own partner, so it counts as opening, and a typed quote reaches
// typeOpening() before typeClosing(). Zero means that the character opens nothing.
juce::juce_wchar partnerOf (juce::juce_wchar c)
{
    switch (c)
    {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        case '"': return '"';
        default: return 0;
    }
}

bool isOpeningCharacter (juce::juce_wchar c) { return partnerOf (c) != 0; }

juce::String asText (juce::juce_wchar c) { return juce::String::charToString (c); }

/** The keys that stand for the commands when no window maps them. */
juce::KeyPress getDefaultKey (juce::StringRef commandId)
{
    constexpr auto ctrl = juce::ModifierKeys::commandModifier;

    if (commandId == juce::StringRef ("show_autocomplete"))
        return juce::KeyPress (juce::KeyPress::escapeKey);
    if (commandId == juce::StringRef ("goto_definition"))
        return juce::KeyPress (juce::KeyPress::F12Key);
    if (commandId == juce::StringRef ("select_token"))
        return juce::KeyPress ('w', ctrl, 0);
    if (commandId == juce::StringRef ("show_search"))
        return juce::KeyPress ('f', ctrl, 0);
    if (commandId == juce::StringRef ("comment_line"))
        return juce::KeyPress ('/', ctrl, 0);

    return {};
}
bool isSpaceOrTab (juce::juce_wchar c) { return c == ' ' || c == '\t'; }

/** Ctrl with a letter, or Ctrl+Shift with it, and no other modifier: Ctrl+Alt+z is not Ctrl+z. */
bool isLetterKey (const juce::KeyPress& key, char letter, bool withShift = false)
{
    // The held modifiers must equal the wanted ones exactly, while the key code is lowered first:
    // Ctrl+Shift+Z with the code 'Z' matches 'z' when withShift is true and fails when it is
    // false.
    auto wanted = juce::ModifierKeys::commandModifier | (withShift ? juce::ModifierKeys::shiftModifier : 0);
    auto held = key.getModifiers().withoutMouseButtons().getRawFlags();
    return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == (juce::juce_wchar) letter && held == wanted;
}
} // namespace

bool EditorKeyHandler::matchesCommand (const juce::KeyPress& key, const char* commandId) const
{
    if (vexa::TopLevelWindowWithKeyMappings::getFromComponent (&editor) != nullptr)
        return vexa::TopLevelWindowWithKeyMappings::matchesKeyPress (&editor, key, commandId);

    // No window around the editor maps its commands: the usual keys, else search, comments and definitions had none.
    auto fallback = getDefaultKey (commandId);
    return fallback.isValid() && fallback.getKeyCode() == key.getKeyCode() && fallback.getModifiers() == key.getModifiers();
}

EditorKeyHandler::EditorKeyHandler (TextEditor& e) : editor (e), document (e.getTextDocument()) {}

bool EditorKeyHandler::keyPressed (const juce::KeyPress& key)
{
    // A tab lies below 32, so without this flag dispatch() would refuse it as a control character.
    bool typedTab = key.getTextCharacter() == '\t' && editor.insertTabCharacter;
    return dispatch (key, typedTab);
}

juce::String EditorKeyHandler::getLeadingWhitespace (int line) const
{
    auto& text = document.getLine (line);
    return text.substring (0, text.length() - text.trimStart().length());
}

// The order of the tests matters. Ctrl with an arrow has to be met before the plain arrow tests
// further down, which do not look at Ctrl and would move by one character. False hands the key
// back as unused.
bool EditorKeyHandler::dispatch (const juce::KeyPress& key, bool typedTab)
{
    auto mods = key.getModifiers();
    auto code = key.getKeyCode();
    auto ctrl = mods.isCommandDown();

    if (matchesCommand (key, "show_autocomplete"))
        return collapseSelections();

    if (ctrl)
    {
        if (mods.isAltDown() && code == juce::KeyPress::downKey)
            return addCaret (true);
        if (mods.isAltDown() && code == juce::KeyPress::upKey)
            return addCaret (false);
        if (code == juce::KeyPress::rightKey)
            return editor.navigateCarets (mods, Target::wordHop, Direction::nextColumn);
        if (code == juce::KeyPress::leftKey)
            return editor.navigateCarets (mods, Target::wordHop, Direction::previousColumn);
        if (code == juce::KeyPress::downKey)
            return editor.navigateCarets (mods, Target::whitespaceRun, Direction::nextColumn)
                   && editor.navigateCarets (mods, Target::paragraph, Direction::nextRow);
        if (code == juce::KeyPress::upKey)
            return editor.navigateCarets (mods, Target::whitespaceRun, Direction::previousColumn)
                   && editor.navigateCarets (mods, Target::paragraph, Direction::previousRow);
        if (code == juce::KeyPress::backspaceKey)
            return editor.extendSelections (Target::wordHop, Direction::previousColumn) && editor.insert ({});
        if (isLetterKey (key, 'e', mods.isShiftDown()) && editor.currentError != nullptr)
        {
            document.setSelections ({ editor.currentError->getSelection() }, true);
            return true;
        }

        // With text in the first selection, Ctrl+Delete goes on to the plain Delete branch below.
        if (code == juce::KeyPress::deleteKey && document.getSelection (0).isCollapsed())
        {
            document.navigateSelections (Target::wordHop, Direction::nextColumn, 0);
            return editor.insert ({});
        }

        editor.closeAutocomplete (true, {}, {});
    }

    // tab() declines a plain caret without Shift when there is no parameter to go to. The key then
    // travels on to the last line of this method, which inserts the tab if typedTab is set.
    if (code == juce::KeyPress::tabKey && tab (mods.isShiftDown()))
        return true;

    if (matchesCommand (key, "goto_definition"))
        return editor.gotoDefinitionAt ({});

    if (code == juce::KeyPress::backspaceKey)
        return ! (mods.isShiftDown() || ctrl || mods.isAltDown()) && deleteCharacter (Direction::previousColumn);

    if (code == juce::KeyPress::endKey)
        return editor.navigateCarets (mods, Target::row, Direction::nextColumn);
    if (code == juce::KeyPress::homeKey)
        return editor.navigateCarets (mods, Target::rowStart, Direction::previousColumn);
    if (code == juce::KeyPress::leftKey)
        return editor.navigateCarets (mods, Target::character, Direction::previousColumn);
    if (code == juce::KeyPress::rightKey)
        return editor.navigateCarets (mods, Target::character, Direction::nextColumn);
    if (code == juce::KeyPress::upKey)
        return mods.isAltDown() ? addCaret (false) : editor.navigateCarets (mods, Target::character, Direction::previousRow);
    if (code == juce::KeyPress::downKey)
        return mods.isAltDown() ? addCaret (true) : editor.navigateCarets (mods, Target::character, Direction::nextRow);

    if (code == juce::KeyPress::deleteKey)
    {
        // Without this reset, Delete inside an automatically closed pair would take the pair
        // branch in deleteCharacter() and remove the opening character too.
        lastBracketAutoClosed = false;
        return deleteCharacter (Direction::nextColumn);
    }

    auto c = key.getTextCharacter();

    if (ctrl)
    {
        // The comma operator makes the result true whatever zoomBy() gives.
        if (c == '+' || code == '+')
            return editor.zoomBy (1.1f), true;
        if (c == '-' || code == '-')
            return editor.zoomBy (0.9f), true;

        if (isLetterKey (key, 'a'))
            return editor.selectAroundCarets (Target::document);
        if (isLetterKey (key, 'd'))
            return selectNextOccurrence();
        if (isLetterKey (key, 'l'))
            return editor.selectAroundCarets (Target::line);
        if (isLetterKey (key, 'z'))
            return editor.undo();
        if (isLetterKey (key, 'z', true))
            return editor.redo();
    }

    // These two commands are asked before cut, copy and paste, so a window can map one of them to
    // Ctrl+X. Ctrl+A, D, L and Z have already returned above.
    if (matchesCommand (key, "select_token"))
        return selectToken();

    if (matchesCommand (key, "comment_line"))
        return toggleComments();

    if (ctrl)
    {
        if (isLetterKey (key, 'x'))
            return editor.cut();
        if (isLetterKey (key, 'c'))
            return editor.copy();
        if (isLetterKey (key, 'v'))
            return editor.paste();
    }

    if (matchesCommand (key, "show_search"))
        return editor.showSearch();

    if (code == juce::KeyPress::returnKey)
        return insertNewLine (mods);

    // Other shortcuts belong to the windows around the editor, whatever character the key carries.
    if (ctrl)
        return false;

    if (isOpeningCharacter (c))
        return typeOpening (c);

    if (vexa::isClosingCharacter (c))
        return typeClosing (c);

    // Keys without a printable character carry zero or a control code here and are left unused.
    if (c < 32 && ! typedTab)
        return false;

    return editor.insert (asText (c));
}

bool EditorKeyHandler::deleteCharacter (Direction d)
{
    auto s = document.getSelections().getLast();
    auto before = document.getCharacter ({ s.caret.x, s.caret.y - 1 });
    auto at = document.getCharacter (s.caret);

    if (lastBracketAutoClosed && isOpeningCharacter (before) && partnerOf (before) == at)
    {
        // With the caret in "(|)" one end goes back over the opening character and the other
        // forward over its partner, so the empty insert removes both.
        document.navigateSelections (Target::character, Direction::previousColumn, 1);
        document.navigateSelections (Target::character, Direction::nextColumn, 0);
        return editor.insert ({});
    }

    // Only a collapsed selection grows by one character; one with text loses just its text.
    if (s.isCollapsed())
        editor.extendSelections (Target::character, d);

    return editor.insert ({});
}

bool EditorKeyHandler::insertNewLine (juce::ModifierKeys mods)
{
    // A new line ends the filling in of an accepted call's parameters.
    editor.clearParameterSelections();

    auto moveToLineEnd = [this] { document.navigateSelections (Target::line, Direction::nextColumn, 2); };
    auto backIntoBlock = [this] {
        // From behind the closing brace, the line's start and one character back give the end of
        // the line above, which is the indented middle line.
        document.navigateSelections (Target::line, Direction::previousColumn, 2);
        document.navigateSelections (Target::character, Direction::previousColumn, 2);
    };

    if (mods.isCommandDown())
    {
        auto indent = getLeadingWhitespace (document.getSelections().getLast().caret.x);
        moveToLineEnd();
        // With an indentation of one tab, the three new lines hold a tab and "{", two tabs, and a
        // tab and "}". The caret ends behind the two tabs.
        editor.insert ("\n" + indent + "{\n" + indent + "\t\n" + indent + "}");
        backIntoBlock();
        return true;
    }

    if (mods.isShiftDown())
        moveToLineEnd();

    auto p = document.getSelections().getLast().caret;
    auto before = document.getCharacter ({ p.x, p.y - 1 });

    // At column 0 nothing precedes the caret, so the test of p.y makes the outcome independent of
    // what getCharacter() returns for column -1.
    if (before != '{' || p.y == 0)
    {
        // Only the indentation before the caret is repeated. At column 2 of a line indented by
        // four spaces the insert adds two, and the two behind the caret move down with the text,
        // which so stays at column 4.
        auto upToCaret = document.getLine (p.x).substring (0, p.y);
        auto indent = upToCaret.substring (0, upToCaret.length() - upToCaret.trimStart().length());
        return editor.insert ((mods.isShiftDown() ? ";\n" : "\n") + indent);
    }

    auto indent = getLeadingWhitespace (p.x);
    // The first insert opens the indented middle line and the second pushes what followed the
    // caret onto a third, so "{|}" becomes a brace, a tab and a brace on three lines.
    editor.insert ("\n\t" + indent);
    editor.insert ("\n" + indent);
    backIntoBlock();
    return true;
}

bool EditorKeyHandler::tab (bool shiftDown)
{
    // Comes before indenting, since a parameter being filled in can be selected text, which the
    // code below would indent.
    if (editor.currentParameterSelection != nullptr && editor.selectNextParameter())
        return true;

    auto s = document.getSelection (0);

    if (s.isCollapsed() && ! shiftDown)
        return false;

    auto& code = document.getCodeDocument();
    auto caretPos = Selection::toCodeDocumentPosition (s.caret, code);
    auto anchorPos = Selection::toCodeDocumentPosition (s.anchor, code);
    // Maintained positions shift with the edits, so the original ends can be selected again once
    // the per-line selections have done their work.
    caretPos.setPositionMaintained (true);
    anchorPos.setPositionMaintained (true);

    auto start = s.getStart(), end = s.getEnd();

    if (! shiftDown)
    {
        juce::Array<Selection> lineCarets;

        // One caret at column 0 of each touched line, so a selection within a single line indents
        // that line instead of being replaced by the tab.
        for (int line = start.x; line <= end.x; ++line)
            lineCarets.add (Selection (juce::Point<int> (line, 0)));

        document.setSelections (lineCarets, false);
        editor.insert ("\t");
    }
    else
    {
        // Only a block whose first line is indented moves left. Each of its lines loses its first character where
        // that is a space or a tab; a line that starts with code keeps it.
        if (! isSpaceOrTab (document.getLine (start.x)[0]))
            return true;

        juce::Array<Selection> leading;

        // The first line passed the test above, so the list gets at least one entry. An empty line
        // yields the terminating zero at [0] and is left out.
        for (int line = start.x; line <= end.x; ++line)
            if (isSpaceOrTab (document.getLine (line)[0]))
                leading.add (Selection ({ line, 1 }, { line, 0 }));

        document.setSelections (leading, false);
        editor.insert ({});
    }

    document.setSelections ({ Selection (juce::Point<int> (caretPos.getLineNumber(), caretPos.getIndexInLine()),
                                         juce::Point<int> (anchorPos.getLineNumber(), anchorPos.getIndexInLine())) },
                            false);
    editor.tokenHighlights.clearQuick();
    return true;
}

bool EditorKeyHandler::addCaret (bool below)
{
    auto s = document.getSelections().getLast();
    auto direction = below ? Direction::nextRow : Direction::previousRow;
    // `s` is a copy, so moving both of its ends one row leaves the original selection where it
    // was.
    document.navigate (s.caret, Target::character, direction);
    document.navigate (s.anchor, Target::character, direction);
    document.addSelection (s);
    editor.ensureCaretVisible();
    editor.tokenHighlights.clearQuick();
    return true;
}

bool EditorKeyHandler::selectNextOccurrence()
{
    auto s = document.getSelections().getLast();
    // Kept so that the new selection has its caret on the same side as the present one.
    auto caretAtStart = s.caret == s.getStart();
    auto word = document.getTextInSelection (s);

    // Nothing selected is nothing to look for: a search for the empty text would add a caret one character on.
    if (word.isEmpty())
        return true;

    // The lines as the document holds them, joined by line feeds whatever line ends the code has.
    juce::String all;
    // The offset at which each line begins in `all`: the lines "ab" and "cd" give 0 and 3.
    juce::Array<int> lineStarts;

    for (int line = 0; line < document.getLineCount(); ++line)
    {
        lineStarts.add (all.length());
        all << document.getLine (line) << "\n";
    }

    auto toPoint = [&lineStarts] (int index) {
        auto line = (int) (std::upper_bound (lineStarts.begin(), lineStarts.end(), index) - lineStarts.begin()) - 1;
        return juce::Point<int> (line, index - lineStarts[line]);
    };

    auto start = s.getStart();
    // Starting one character past the selection's start keeps it from finding itself. The search
    // respects case and does not wrap to the top, so after the last occurrence nothing changes.
    auto found = all.indexOf (lineStarts[start.x] + start.y + 1, word);

    if (found < 0)
        return true;

    auto pa = toPoint (found), pb = toPoint (found + word.length());
    document.addSelection (caretAtStart ? Selection (pa, pb) : Selection (pb, pa));
    editor.ensureCaretVisible();
    editor.tokenHighlights.clearQuick();
    return true;
}

bool EditorKeyHandler::toggleComments()
{
    int commented = 0;

    // Only the line of each caret counts, not every line that a selection spans.
    for (auto& s : document.getSelections())
        commented += document.getLine (s.caret.x).trimStart().startsWith ("//") ? 1 : 0;

    // A mix of commented and uncommented lines is left as it is.
    if (commented != 0 && commented != document.getNumSelections())
        return false;

    auto& code = document.getCodeDocument();
    // The code document keeps the addresses of maintained positions, so each one is allocated on
    // its own and stays put while the array grows.
    juce::OwnedArray<juce::CodeDocument::Position> carets;

    for (auto& s : document.getSelections())
    {
        carets.add (new juce::CodeDocument::Position (Selection::toCodeDocumentPosition (s.caret, code)));
        carets.getLast()->setPositionMaintained (true);
    }

    // Every caret to where its line's text starts (column 0 on a blank line), also when one character follows
    // the indentation.
    juce::Array<Selection> starts;

    for (auto& s : document.getSelections())
    {
        auto text = document.getLine (s.caret.x);
        auto indent = text.length() - text.trimStart().length();
        starts.add (Selection (juce::Point<int> (s.caret.x, indent < text.length() ? indent : 0)));
    }

    document.setSelections (starts, false);

    if (commented == 0)
    {
        editor.insert ("//");
    }
    else
    {
        // Two single deletions take the two slashes. The pair branch cannot step in, since no
        // opening character has a slash as its partner.
        deleteCharacter (Direction::nextColumn);
        deleteCharacter (Direction::nextColumn);
    }

    juce::Array<Selection> restored;

    // Only the carets were kept, so selections with text come back collapsed.
    for (auto* p : carets)
        restored.add (Selection (juce::Point<int> (p->getLineNumber(), p->getIndexInLine())));

    document.setSelections (restored, false);
    return true;
}

bool EditorKeyHandler::typeOpening (juce::juce_wchar c)
{
    if (c == '<')
        return editor.insert ("<");

    auto e = partnerOf (c);
    auto all = document.getCodeDocument().getAllContent();
    bool close;

    if (c == '"')
    {
        auto anchor = document.getSelection (0).anchor;
        auto before = document.getTextInSelection ({ juce::Point<int>(), anchor });
        // The loss in length is the number of quotes. An even number before the anchor means that
        // a string starts here; after a single quote, the one typed now ends a string.
        auto quotesBefore = before.length() - before.removeCharacters ("\"").length();
        close = ! all.containsChar ('"') || quotesBefore % 2 == 0;
    }
    else
    {
        // Counted over the whole document: equal numbers earn a partner, while with one "(" more
        // than ")" the next "(" comes alone.
        auto opened = all.length() - all.removeCharacters (asText (c)).length();
        auto closed = all.length() - all.removeCharacters (asText (e)).length();
        close = opened == closed;
    }

    if (! close && c == '"')
        return typeClosing (c);

    auto first = document.getSelection (0);
    auto t = asText (c);

    // A selected text is wrapped, unless it is the tab stop being filled in: that is typed over. It is kept after
    // a bracket that is not closed too, which would otherwise delete it.
    auto* stop = editor.currentParameterSelection.get();
    auto isStop = stop != nullptr && first.normalised() == stop->getSelection().normalised();

    if (! first.isCollapsed() && ! isStop)
        t << document.getTextInSelection (first);

    if (! close)
        return editor.insert (t);

    t << asText (e);
    editor.insert (t);
    lastBracketAutoClosed = true;
    // One character back puts the caret before the partner: with "ab" selected, typing "(" gives
    // "(ab|)".
    document.navigateSelections (Target::character, Direction::previousColumn, 2);
    editor.tokenHighlights.clearQuick();
    return true;
}

bool EditorKeyHandler::typeClosing (juce::juce_wchar e)
{
    auto caret = document.getSelection (0).caret;

    if (document.getCharacter (caret) == e)
    {
        int sum = 0;

        // Openers of this kind add one and other closing characters take one. In "(((|)" three
        // openers and one closer give 2, so the typed ")" is inserted; in "(|)" the sum is 0 and
        // the caret steps over the one already there.
        for (auto ch : document.getLine (caret.x))
        {
            // A quote would count as its own opener. Skipping it keeps the sum from rising, so an
            // existing quote is stepped over.
            if (ch == e && e == '"')
                continue;

            if (partnerOf (ch) == e)
                ++sum;
            else if (vexa::isClosingCharacter (ch))
                --sum;
        }

        if (sum < 2)
        {
            document.navigateSelections (Target::character, Direction::nextColumn, 2);
            editor.tokenHighlights.clearQuick();
            return true;
        }
    }

    return editor.insert (asText (e));
}

// Each call undoes one stage: selected text collapses with every caret kept, then the extra carets
// go, then the search box closes, and only with none of these left is the autocomplete updated.
bool EditorKeyHandler::collapseSelections()
{
    editor.clearParameterSelections();
    auto selections = document.getSelections();

    if (std::any_of (selections.begin(), selections.end(), [] (auto& s) { return ! s.isCollapsed(); }))
    {
        for (auto& s : selections)
            s.anchor = s.caret;

        // Notified, so that the carets, highlights and brackets on screen follow.
        document.setSelections (selections, false);
        editor.tokenHighlights.clearQuick();
        return true;
    }

    if (selections.size() > 1)
    {
        document.setSelections ({ selections.getLast() }, true);
        editor.tokenHighlights.clearQuick();
    }
    else if (editor.getSearchBox() != nullptr)
        editor.closeSearch();
    else
        editor.updateAutocomplete (true);

    return true;
}

bool EditorKeyHandler::selectToken()
{
    // The two ends move apart, one towards the identifier's start and the other towards its end.
    document.navigateSelections (Target::identifier, Direction::previousColumn, 0);
    document.navigateSelections (Target::identifier, Direction::nextColumn, 1);
    editor.tokenHighlights.clearQuick();
    return true;
}
} // namespace vxed
