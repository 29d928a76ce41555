#include "ui/debugging/JavascriptCodeEditor.h"

#include "base/text/Regex.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/dialogs/WindowPrompts.h"
#include "ui/widgets/layout/GlContextHolder.h"

namespace vexa
{
namespace
{
ScriptEditorHooks defaultHooks;

juce::String lineBreakOf (const juce::CodeDocument& document) { return document.getNewLineCharacters(); }

/** A drag that the editor takes has two values: the text to drop, and the id of the JSON block that the drag highlights. */
const juce::Array<juce::var>* getDraggedPair (const juce::var& description)
{
    const auto* values = description.getArray();
    return values != nullptr && values->size() == 2 ? values : nullptr;
}
} // namespace

JavascriptCodeEditor::JavascriptCodeEditor (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser,
                                            ApiProviderBase::Holder* providerHolder, const juce::String& editorId, Prompts* menuPrompts)
    : CodeEditorComponent (document, tokeniser),
      ApiComponentBase (providerHolder),
      holder (providerHolder),
      editorIdentifier (editorId),
      prompts (menuPrompts)
{
    setFont (fonts::monospace (providerHolder != nullptr ? providerHolder->getEditorFontSize() : 15.0f));

    if (providerHolder != nullptr)
        providerHolder->getEditorFontBroadcaster().addChangeListener (this);
}

JavascriptCodeEditor::~JavascriptCodeEditor()
{
    if (auto* h = holder.get())
    {
        h->getEditorFontBroadcaster().removeChangeListener (this);
        h->removeRepaintTarget (this);
    }

    hoverTimer.stopTimer();
    currentPopup.reset();
}

void JavascriptCodeEditor::changeListenerCallback (SafeChangeBroadcaster*)
{
    if (auto* h = holder.get())
        setFont (fonts::monospace (h->getEditorFontSize()));
}

ScriptEditorHooks* JavascriptCodeEditor::getHooks() const
{
    if (auto* hooks = dynamic_cast<ScriptEditorHooks*> (holder.get()))
        return hooks;

    return &defaultHooks;
}

juce::String JavascriptCodeEditor::getIndentUnit() const
{
    return areSpacesInsertedForTabs() ? juce::String::repeatedString (" ", getTabSize()) : juce::String ("\t");
}

//==============================================================================
bool JavascriptCodeEditor::isTokenCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '"' || c == '.' || c == '[' || c == ']' || c == '_';
}

juce::Range<int> JavascriptCodeEditor::getTokenRangeAtCaret() const
{
    auto& document = getDocument();
    const auto caret = getCaretPos();
    auto end = caret, start = caret;

    while (isTokenCharacter (end.getCharacter()))
        end.moveBy (1);

    while (start.getIndexInLine() > 0)
    {
        auto previous = start.movedBy (-1);

        if (! isTokenCharacter (previous.getCharacter()))
            break;

        start = previous;
    }

    juce::ignoreUnused (document);
    return { start.getPosition(), std::max (start.getPosition(), end.getPosition()) };
}

juce::String JavascriptCodeEditor::getCurrentToken() const
{
    const auto range = getTokenRangeAtCaret();
    return getDocument().getTextBetween (juce::CodeDocument::Position (getDocument(), range.getStart()),
                                         juce::CodeDocument::Position (getDocument(), range.getEnd()));
}

juce::String JavascriptCodeEditor::getTokenAt (juce::CodeDocument::Position position) const
{
    auto end = position, start = position;

    while (isTokenCharacter (end.getCharacter()))
        end.moveBy (1);

    while (start.getIndexInLine() > 0 && isTokenCharacter (start.movedBy (-1).getCharacter()))
        start.moveBy (-1);

    return getDocument().getTextBetween (start, end);
}

int JavascriptCodeEditor::countBraceBalance (const juce::String& line)
{
    int balance = 0;
    juce::juce_wchar quote = 0;

    for (int i = 0; i < line.length(); ++i)
    {
        const auto c = line[i];

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '/' && line[i + 1] == '/')
            break;
        else if (c == '{')
            ++balance;
        else if (c == '}')
            --balance;
    }

    return balance;
}

juce::String JavascriptCodeEditor::getLeadingWhitespace (juce::String line)
{
    line = line.removeCharacters ("\r\n");
    int i = 0;

    while (i < line.length() && (line[i] == ' ' || (line[i] >= 9 && line[i] <= 13)))
        ++i;

    return line.substring (0, i);
}

JavascriptCodeEditor::BlockIndentation JavascriptCodeEditor::findBlockIndentation (juce::CodeDocument::Position position,
                                                                                   const juce::String& indentUnit) const
{
    BlockIndentation result;
    bool lineIndentationFound = false;
    int sum = 0;

    for (int line = position.getLineNumber() - 1; line >= 0; --line)
    {
        const auto text = getDocument().getLine (line);
        sum += countBraceBalance (text.trimStart());

        if (! lineIndentationFound && text.trim().isNotEmpty())
        {
            result.line = getLeadingWhitespace (text);
            lineIndentationFound = true;

            if (sum > 0)
            {
                result.block = getLeadingWhitespace (text);
                result.line = result.block + indentUnit;
                result.found = true;
                return result;
            }

            continue;
        }

        if (sum > 0)
        {
            result.block = getLeadingWhitespace (text);
            result.found = true;
            return result;
        }
    }

    return result;
}

juce::String JavascriptCodeEditor::findEnclosingNamespace (juce::CodeDocument::Position position) const
{
    auto& document = getDocument();

    for (int line = position.getLineNumber(); line > 0; --line)
    {
        const auto text = document.getLine (line);

        if (! text.startsWith ("namespace"))
            continue;

        // The nearest declaration above ends the search, even one whose name is empty.
        const auto match = regexGetMatches ("namespace\\s+(\\S*)", text);

        if (match.size() < 2)
            continue;

        const auto name = match[1];

        juce::CodeDocument::Position walk (document, line, std::min (position.getIndexInLine(), document.getLine (line).length()));
        int count = 0;

        while (walk.getPosition() < position.getPosition())
        {
            const auto c = walk.getCharacter();

            if (c == '{')
                ++count;
            else if (c == '}' && --count == 0)
                return {};

            walk.moveBy (1);
        }

        return count > 0 ? name : juce::String();
    }

    return {};
}

juce::Range<int> JavascriptCodeEditor::findJSONBlockRange (const juce::String& id) const
{
    const auto text = getDocument().getAllContent();
    const auto start = text.indexOf ("// [JSON " + id + "]");
    const juce::String endMarker ("// [/JSON " + id + "]");
    const auto end = start >= 0 ? text.indexOf (start, endMarker) : -1;

    if (start < 0 || end < 0)
        return {};

    return { start, std::max (start, end + endMarker.length()) };
}

bool JavascriptCodeEditor::selectJSONBlock (const juce::String& id)
{
    const auto range = findJSONBlockRange (id);

    if (range.isEmpty())
        return false;

    setHighlightedRegion (range);
    return true;
}

juce::String JavascriptCodeEditor::resolveTokenAlias (const juce::String& token) const
{
    if (! token.containsChar ('.'))
        return {};

    const auto prefix = token.upToLastOccurrenceOf (".", false, false);

    for (const auto& [aliasPrefix, text] : tokenAliases)
        if (aliasPrefix == prefix)
            return text;

    return {};
}

//==============================================================================
bool JavascriptCodeEditor::keyPressed (const juce::KeyPress& key)
{
    handleBracketPair (key, '(', ')');
    handleBracketPair (key, '[', ']');
    handleBracketPair (key, '"', '"');

    if (currentPopup != nullptr && currentPopup->handleKeyFromEditor (key))
        return true;

    if (getHooks()->handleEditorKeyPress (key, this))
        return true;

    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const bool hasSelection = ! getHighlightedRegion().isEmpty();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::tabKey && hasSelection && (mods.isShiftDown() || plain))
    {
        mods.isShiftDown() ? unindentSelection() : indentSelection();
        return true;
    }

    if (code == '7' && mods.isShiftDown() && hasSelection)
    {
        toggleLineComments();
        return true;
    }

    if (code == juce::KeyPress::returnKey && mods.isShiftDown())
    {
        moveCaretToEndOfLine (false);
        const auto indentation = findBlockIndentation (getCaretPos(), getIndentUnit());
        CodeEditorComponent::insertTextAtCaret (";" + lineBreakOf (getDocument()) + indentation.line);
        return true;
    }

    if ((code == 68 || code == 100) && mods.isCtrlDown())
    {
        addNextOccurrence();
        return true;
    }

    if (code == juce::KeyPress::F8Key && mods.isCtrlDown())
    {
        tokenAliases.clear();
        return true;
    }

    if (code == juce::KeyPress::F8Key && hasSelection)
        return true;

    if (code == juce::KeyPress::F4Key)
    {
        toggleCaretLineComment();
        return true;
    }

    if (code == juce::KeyPress::F12Key)
    {
        getHooks()->gotoDefinition (getCurrentToken(), findEnclosingNamespace (getCaretPos()));
        return true;
    }

    if (code == juce::KeyPress::backspaceKey && plain)
        mirrorBackspaceIntoExtraSelections();

    if ((code == 88 || code == 120 || code == 67 || code == 99) && mods.isCtrlDown() && ! hasSelection)
    {
        cutOrCopyCaretLine (code == 88 || code == 120);
        return true;
    }

    return CodeEditorComponent::keyPressed (key);
}

void JavascriptCodeEditor::handleBracketPair (const juce::KeyPress& key, juce::juce_wchar open, juce::juce_wchar close)
{
    auto& document = getDocument();
    const auto typed = key.getTextCharacter();
    auto caret = getCaretPos();

    if (typed == open)
    {
        const auto atCaret = caret.getCharacter();

        if (atCaret == '\n' || atCaret == '\r' || atCaret == 0)
        {
            document.insertText (caret, juce::String::charToString (close));
            moveCaretTo (caret, false);
        }
        else
        {
            const auto text = document.getAllContent();
            int count = 0;

            for (auto c : text)
                if (c == open || c == close)
                    ++count;

            if (count % 2 == 0)
            {
                document.insertText (caret, juce::String::charToString (close));
                moveCaretTo (caret, false);
            }
        }
    }
    else if (typed == close && caret.getCharacter() == close)
    {
        document.deleteSection (caret, caret.movedBy (1));
    }

    if (key.getKeyCode() == juce::KeyPress::backspaceKey && getHighlightedRegion().isEmpty() && caret.getPosition() > 0
        && caret.movedBy (-1).getCharacter() == open && caret.getCharacter() == close)
        document.deleteSection (caret, caret.movedBy (1));
}

void JavascriptCodeEditor::toggleLineComments()
{
    auto& document = getDocument();
    const auto selection = getHighlightedRegion();
    const juce::CodeDocument::Position first (document, selection.getStart()), last (document, selection.getEnd());
    const auto firstLine = first.getLineNumber(), lastLine = last.getLineNumber();

    juce::StringArray lines;
    lines.addLines (document.getAllContent());

    if (lastLine >= lines.size())
        return;

    const bool uncomment = lines[firstLine].startsWith ("//");

    for (int i = firstLine; i <= lastLine; ++i)
        lines.set (i, uncomment ? (lines[i].startsWith ("//") ? lines[i].substring (2) : lines[i]) : "//" + lines[i]);

    const auto lineBreak = lineBreakOf (document);
    document.newTransaction();
    document.replaceAllContent (lines.joinIntoString (lineBreak));
    document.newTransaction();

    const juce::CodeDocument::Position start (document, firstLine, 0);
    const juce::CodeDocument::Position end (document, lastLine, document.getLine (lastLine).trimCharactersAtEnd ("\r\n").length());
    setHighlightedRegion ({ start.getPosition(), end.getPosition() });
}

void JavascriptCodeEditor::cutOrCopyCaretLine (bool cut)
{
    const auto before = getCaretPos();
    const auto column = before.getIndexInLine();

    moveCaretToStartOfLine (false);
    moveCaretDown (true);

    if (! cut)
    {
        copyToClipboard();
        moveCaretTo (before, false);
        return;
    }

    cutToClipboard();

    // The caret keeps its column on what is now its line, or goes to that line's end.
    const auto start = getCaretPos();
    const auto lineLength = getDocument().getLine (start.getLineNumber()).trimCharactersAtEnd ("\r\n").length();
    moveCaretTo (juce::CodeDocument::Position (getDocument(), start.getLineNumber(),
                                               std::min (lineLength, start.getIndexInLine() + column)),
                 false);
}

void JavascriptCodeEditor::toggleCaretLineComment()
{
    auto& document = getDocument();
    juce::CodeDocument::Position kept (document, getCaretPos().getPosition());
    kept.setPositionMaintained (true);

    moveCaretToStartOfLine (false);
    const auto start = getCaretPos();

    if (document.getTextBetween (start, start.movedBy (2)) == "//")
        document.deleteSection (start, start.movedBy (2));
    else
        document.insertText (start, "//");

    moveCaretTo (kept, false);
}

//==============================================================================
void JavascriptCodeEditor::handleReturnKey()
{
    auto& document = getDocument();
    const auto returnLine = getCaretPos().getLineNumber();
    const auto unit = getIndentUnit();

    insertTextAtCaret (lineBreakOf (document));

    const auto indentation = findBlockIndentation (getCaretPos(), unit);
    auto caret = getCaretPos();
    const auto rest = document.getLine (caret.getLineNumber());
    const auto existing = getLeadingWhitespace (rest);

    if (existing.isNotEmpty())
        document.deleteSection (caret, caret.movedBy (existing.length()));

    const bool closes = rest.trimStart().startsWithChar ('}');
    CodeEditorComponent::insertTextAtCaret (closes ? indentation.block : indentation.line);

    const auto trimmed = document.getLine (returnLine).trim();

    for (auto* opener : { "if ", "if(", "for ", "for(", "while(", "while " })
    {
        if (trimmed.startsWith (opener) && trimmed.endsWithChar (')'))
        {
            CodeEditorComponent::insertTextAtCaret (unit);
            break;
        }
    }

    if (trimmed.endsWithChar ('{'))
    {
        int open = 0;

        for (auto c : document.getAllContent())
            open += c == '{' ? 1 : (c == '}' ? -1 : 0);

        if (open == 1)
        {
            const auto back = getCaretPos();
            document.insertText (back, "\n" + indentation.block + "}");
            moveCaretTo (back, false);
        }
    }

    resized();
}

void JavascriptCodeEditor::insertTextAtCaret (const juce::String& text)
{
    auto& document = getDocument();
    const bool hasSelection = ! getHighlightedRegion().isEmpty();
    const auto caret = getCaretPos();

    if (! hasSelection && (text == "{" || text == "}") && caret.getLineNumber() > 0
        && document.getLine (caret.getLineNumber()).trim().isEmpty())
    {
        const auto indentation = findBlockIndentation (caret, getIndentUnit());
        moveCaretToStartOfLine (true);

        if (indentation.found)
        {
            CodeEditorComponent::insertTextAtCaret (indentation.block);

            if (text == "{")
                insertTabAtCaret();
        }
    }

    if (! extraSelections.isEmpty())
    {
        const auto first = extraSelections.getFirst();
        const auto position = getCaretPos().getPosition();

        // Every range grows by what is typed, and each one after moves by what went into those before it.
        if (position >= first.getStart() && position <= first.getEnd())
        {
            const auto offset = position - first.getStart();
            const auto length = text.length();

            // From the last range back, so that the places not yet edited keep their offsets.
            for (int k = extraSelections.size(); --k >= 1;)
                document.insertText (juce::CodeDocument::Position (document, extraSelections[k].getStart() + offset), text);

            for (int k = 0; k < extraSelections.size(); ++k)
            {
                const auto moved = extraSelections[k].getStart() + k * length;
                extraSelections.set (k, { moved, moved + first.getLength() + length });
            }

            repaint();
        }
    }

    CodeEditorComponent::insertTextAtCaret (text);
}

void JavascriptCodeEditor::mirrorBackspaceIntoExtraSelections()
{
    if (extraSelections.isEmpty())
        return;

    auto& document = getDocument();
    const auto first = extraSelections.getFirst();
    const auto position = getCaretPos().getPosition();

    if (position < first.getStart() || position > first.getEnd() || position == first.getStart())
        return;

    const auto offset = position - first.getStart();

    for (int k = extraSelections.size(); --k >= 1;)
    {
        const juce::CodeDocument::Position at (document, extraSelections[k].getStart() + offset - 1);
        document.deleteSection (at, at.movedBy (1));
    }

    for (int k = 0; k < extraSelections.size(); ++k)
    {
        const auto start = extraSelections[k].getStart() - k;
        extraSelections.set (k, { start, start + first.getLength() - 1 });
    }

    repaint();
}

void JavascriptCodeEditor::addNextOccurrence()
{
    extraSelections.removeIf ([] (const juce::Range<int>& r) { return r.isEmpty(); });
    const auto selection = getHighlightedRegion();

    if (! selection.isEmpty() && extraSelections.isEmpty())
    {
        extraSelections.add (selection);
        moveCaretTo (juce::CodeDocument::Position (getDocument(), selection.getStart()), false);
        repaint();
        return;
    }

    const auto last = extraSelections.isEmpty() ? juce::Range<int>() : extraSelections.getLast();
    const auto text = getDocument().getAllContent();
    const auto searched = text.substring (last.getStart(), last.getEnd());

    if (searched.isEmpty())
        return;

    const auto found = text.indexOf (last.getEnd(), searched);

    if (found >= 0)
    {
        const juce::Range<int> next (found, found + searched.length());

        if (! extraSelections.contains (next))
            extraSelections.add (next);
    }

    repaint();
}

void JavascriptCodeEditor::handleEscapeKey()
{
    if (! extraSelections.isEmpty())
    {
        extraSelections.clear();
        repaint();
        return;
    }

    if (currentPopup == nullptr)
        showCompletionPopup();
    else
        closeCompletionPopup ({});
}

//==============================================================================
void JavascriptCodeEditor::showCompletionPopup()
{
    const auto range = getTokenRangeAtCaret();
    const auto token = getCurrentToken();
    const auto caret = getCaretPos();

    currentPopup = std::make_unique<AutoCompletePopup> ((int) getFont().getHeight(), *this, holder.get(), token);

    if (currentPopup->getNumAllRows() == 0)
    {
        currentPopup.reset();
        return;
    }

    // The popup is shown in a window of the editing views; elsewhere it stays with the editor, unseen.
    auto* root = dynamic_cast<juce::Component*> (TopLevelWindowWithOptionalOpenGL::findRoot (this));

    if (root == nullptr)
        return;

    root->addAndMakeVisible (*currentPopup);
    const auto tokenStart = getCharacterBounds (juce::CodeDocument::Position (getDocument(), range.getStart()));
    const auto area = root->getLocalArea (this, tokenStart);

    const auto y = root->getHeight() - currentPopup->getHeight() < area.getY() ? std::max (0, area.getY() - currentPopup->getHeight())
                                                                                : area.getBottom();
    currentPopup->setTopLeftPosition (area.getX(), y);
    moveCaretTo (caret, false);
}

void JavascriptCodeEditor::closeCompletionPopup (const juce::String& textToInsert)
{
    auto popup = std::move (currentPopup);

    if (popup == nullptr)
        return;

    if (popup->isVisible())
        popupFader.fadeOut (popup.get(), 200);

    popup->setVisible (false);

    if (textToInsert.isNotEmpty())
    {
        auto& document = getDocument();
        auto text = textToInsert;
        const auto namespaceId = findEnclosingNamespace (getCaretPos());

        if (namespaceId.isNotEmpty() && text.startsWith (namespaceId))
            text = text.replace (namespaceId + ".", {});

        const auto range = getTokenRangeAtCaret();
        const juce::CodeDocument::Position start (document, range.getStart()), end (document, range.getEnd());
        document.replaceSection (start.getPosition(), end.getPosition(), text);

        const juce::CodeDocument::Position after (document, range.getStart() + text.length());
        moveCaretTo (after, false);

        const auto selection = popup->findSelectionAfterInsert (after);

        if (! selection.isEmpty())
            setHighlightedRegion (selection);
        else if (selection.getStart() != 0)
            moveCaretTo (juce::CodeDocument::Position (document, selection.getStart()), false);
    }
}

//==============================================================================
void JavascriptCodeEditor::paintOverChildren (juce::Graphics& g)
{
    CodeEditorComponent::paintOverChildren (g);
    paintOutline (g);

    if (getHooks()->getActiveEditor() == this)
    {
        g.setColour (juce::Colour (0xff90ffb1));
        g.fillRect (0, 0, 4, 4);
    }

    const auto characterWidth = getCharWidth();

    for (const auto& range : extraSelections)
    {
        const juce::CodeDocument::Position start (getDocument(), range.getStart());
        const auto line = start.getLineNumber() - getFirstLineOnScreen();

        if (line < 0 || line >= getNumLinesOnScreen())
            continue;

        const auto cell = getCharacterBounds (start).toFloat();
        const juce::Rectangle<float> box (cell.getX() - 1.0f, cell.getY(), (float) range.getLength() * characterWidth + 2.0f,
                                          cell.getHeight());
        g.setColour (juce::Colours::green.withAlpha ((juce::uint8) 0x66));
        g.fillRect (box);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.drawRect (box, 1.0f);
    }

    getHooks()->drawEditorGutter (editorIdentifier, g, this);
    paintHoverBox (g);
}

void JavascriptCodeEditor::paintHoverBox (juce::Graphics& g) const
{
    if (hoverText.isEmpty())
        return;

    const juce::Font font (14.0f);
    const auto width = (int) std::ceil (font.getStringWidthFloat (hoverText)) + 20;
    const auto height = (int) font.getHeight() + 15;
    const auto lineHeight = std::max (1, getLineHeight());
    const auto lineTop = hoverPosition.y - hoverPosition.y % lineHeight;
    const juce::Rectangle<int> box (hoverPosition.x - width / 2, lineTop + lineHeight + 5, width, height);

    g.setColour (juce::Colour (0xeeaaaaaa));
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (hoverText, box, juce::Justification::centred);
    g.drawRect (box, 1);
}

void JavascriptCodeEditor::mouseMove (const juce::MouseEvent& event)
{
    CodeEditorComponent::mouseMove (event);
    const auto token = getTokenAt (getPositionAt (event.x, event.y));

    if (token == hoverTimer.token)
        return;

    hoverTimer.stopTimer();
    hoverText.clear();
    hoverPosition = {};
    repaint();
    hoverTimer.position = event.getPosition();
    hoverTimer.token = token;
    hoverTimer.startTimer (700);
}

void JavascriptCodeEditor::HoverTimer::timerCallback()
{
    auto* provider = editor.holder != nullptr ? editor.holder->getProvider() : nullptr;

    if (provider == nullptr)
    {
        stopTimer();
        return;
    }

    editor.hoverText = provider->getHoverText (token);

    if (editor.hoverText.isEmpty())
    {
        editor.hoverPosition = {};
        stopTimer();
        editor.repaint();
        return;
    }

    editor.hoverPosition = position;
    editor.repaint();
    startTimer (300);
}

void JavascriptCodeEditor::resized()
{
    CodeEditorComponent::resized();

    // JUCE sets the line numbers against the right edge of its gutter, a few pixels from the code. The gutter is drawn
    // narrower, so that the code stands clear of them; the code still begins where JUCE puts it. A click on the gutter
    // goes to the editor, which hands it to the holder.
    if (auto* gutter = findLineNumberGutter())
    {
        gutter->setInterceptsMouseClicks (false, false);
        gutter->setSize (std::max (0, gutter->getWidth() - lineNumberMargin), gutter->getHeight());
    }
}

juce::Component* JavascriptCodeEditor::findLineNumberGutter() const
{
    // The one child of JUCE's editor that is neither a scroll bar nor the caret; there is none while line numbers are hidden.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ScrollBar*> (child) == nullptr && dynamic_cast<juce::CaretComponent*> (child) == nullptr)
            return child;

    return nullptr;
}

void JavascriptCodeEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        // As JUCE opens its menu, but asked through the prompts: a click without a selection selects the token under it.
        if (getHighlightedRegion().isEmpty())
        {
            juce::CodeDocument::Position start, end;
            getDocument().findTokenContaining (getPositionAt (event.x, event.y), start, end);

            if (start.getPosition() < end.getPosition())
                selectRegion (start, end);
        }

        juce::PopupMenu menu;
        addPopupMenuItems (menu, &event);
        auto& asked = prompts != nullptr ? *prompts : WindowPrompts::findFor (*this);
        asked.chooseFromMenu (menu, this,
                              [safe = juce::Component::SafePointer<JavascriptCodeEditor> (this), look = menuLook] (int chosen)
                              {
                                  if (safe != nullptr && chosen != 0)
                                      safe->performPopupMenuAction (chosen);
                              });
    }
    else
    {
        CodeEditorComponent::mouseDown (event);
    }

    if (event.x <= 34)
        getHooks()->handleGutterClick (editorIdentifier, this, event);
}

void JavascriptCodeEditor::focusGained (FocusChangeType) { getHooks()->noteActiveEditor (this, getCaretPos()); }
void JavascriptCodeEditor::focusLost (FocusChangeType) { getHooks()->noteActiveEditor (this, getCaretPos()); }

void JavascriptCodeEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* event)
{
    menu.setLookAndFeel (&menuLook.get());
    rebuildBookmarks();
    menu.addSectionHeader ("Code Bookmarks");

    for (size_t i = 0; i < bookmarks.size(); ++i)
        menu.addItem (bookmarkBaseId + (int) i, bookmarks[i].label, true);

    if (! bookmarks.empty())
        menu.addSeparator();

    CodeEditorComponent::addPopupMenuItems (menu, event);

    if (event != nullptr)
        getHooks()->addEditorMenuItems (menu, this, *event);
}

void JavascriptCodeEditor::performPopupMenuAction (int menuItemID)
{
    if (getHooks()->performEditorMenuAction (menuItemID, this))
        return;

    // A bookmark that the holder did not take puts the caret at the start of its line, scrolled into view.
    if (const auto index = menuItemID - bookmarkBaseId; juce::isPositiveAndBelow (index, (int) bookmarks.size()))
    {
        moveCaretTo (juce::CodeDocument::Position (getDocument(), bookmarks[(size_t) index].line, 0), false);
        scrollToKeepCaretOnScreen();
        return;
    }

    CodeEditorComponent::performPopupMenuAction (menuItemID);
}

void JavascriptCodeEditor::rebuildBookmarks()
{
    bookmarks.clear();
    auto& document = getDocument();

    for (int line = 0; line < document.getNumLines(); ++line)
        if (const auto text = document.getLine (line).trim(); text.startsWith ("//!"))
            bookmarks.push_back ({ text.removeCharacters ("/!=-_"), line });
}

DocLink JavascriptCodeEditor::getDocumentationLink() const
{
    return currentPopup != nullptr ? currentPopup->getDocumentationLink() : DocLink();
}

//==============================================================================
bool JavascriptCodeEditor::isInterestedInDragSource (const SourceDetails& details)
{
    return getDraggedPair (details.description) != nullptr;
}

void JavascriptCodeEditor::itemDragEnter (const SourceDetails& details)
{
    const auto* values = getDraggedPair (details.description);
    const auto id = values != nullptr ? (*values)[1].toString() : juce::String();
    dragState = id.isNotEmpty() && selectJSONBlock (id) ? DragState::jsonBlock : DragState::insertion;
    repaint();
}

void JavascriptCodeEditor::itemDragMove (const SourceDetails& details)
{
    if (dragState != DragState::insertion)
        return;

    const auto position = getPositionAt (details.localPosition.x, details.localPosition.y);
    moveCaretTo (position, false);
    setHighlightedRegion ({ position.getPosition(), position.getPosition() });
    repaint();
}

void JavascriptCodeEditor::itemDropped (const SourceDetails& details)
{
    if (const auto* values = getDraggedPair (details.description))
        insertTextAtCaret ((*values)[0].toString());
}
} // namespace vexa
