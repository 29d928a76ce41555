/*
 * Runs the completion popup and the parameter stops that an inserted entry can bring along.
 * updateAutocomplete reads the word and expression around the caret, decides whether a popup is
 * wanted, then creates, feeds and places it; closing it may insert the chosen entry. Insertion
 * replaces autocompleteRange, which the last update recorded and closing resets, so an update has
 * to come first. The stops live in parameterSelections and change through undoable Actions. Points
 * hold the line in x and the column in y.
 */
#include "ui/code_editor/TextEditor.h"

#include "base/async/SafeAsyncCall.h"
#include "ui/code_editor/Autocomplete.h"
#include "ui/widgets/layout/GlContextHolder.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

namespace vxed
{
void TextEditor::updateAutocomplete (bool force)
{
    if (! autocompleteEnabled)
        return;

    if (document.getNumSelections() != 1)
    {
        closeAutocomplete (true, {}, {});
        return;
    }

    auto c = document.getSelection (0).getEnd();

    if (c == juce::Point<int>())
        return;

    auto wordStart = c, wordEnd = c, indentPos = c;
    document.navigate (wordStart, Target::identifier, Direction::previousColumn);
    document.navigate (wordEnd, Target::identifier, Direction::nextColumn);
    document.navigate (indentPos, Target::lineIndent, Direction::previousColumn);
    auto lineText = document.getTextInSelection ({ indentPos, c });

    if (lineText.contains ("//") || lineText.startsWith ("/*"))
    {
        closeAutocomplete (true, {}, {});
        return;
    }

    // The range covers the whole identifier, including the part right of the caret, so an accepted
    // entry replaces the word instead of splitting it.
    autocompleteRange = Selection (wordStart, wordEnd);
    auto input = document.getTextInSelection ({ wordStart, wordEnd });
    auto exprStart = wordStart;
    document.navigate (exprStart, Target::expression, Direction::previousColumn);
    auto previousToken = document.getTextInSelection ({ exprStart, wordStart });
    // A dot after a digit belongs to a number: "12." before the word starts with a digit and is no
    // member access, while "foo." is one.
    auto memberAccess = ! juce::CharacterFunctions::isDigit (previousToken[0]) && previousToken.endsWithChar ('.');

    // A child is clipped to its parent, so a top-level window is preferred, where the popup may
    // reach beyond the editor; the editor itself is the last resort.
    juce::Component* popupParent = dynamic_cast<juce::Component*> (vexa::TopLevelWindowWithOptionalOpenGL::findRoot (this));

    if (popupParent == nullptr)
        popupParent = dynamic_cast<juce::Component*> (findParentComponentOfClass<vexa::TopLevelWindowWithKeyMappings>());

    if (popupParent == nullptr)
        popupParent = this;

    if (tokenCollection != nullptr && ! tokenCollection->isUsingBackgroundThread())
        tokenCollection->rebuildSynchronously();

    if (! force)
    {
        auto show = (input.isNotEmpty() && tokenCollection != nullptr
                     && tokenCollection->hasAnyMatch (input, previousToken, c.x))
                    || memberAccess;

        if (! show)
        {
            if (currentAutoComplete != nullptr)
                closeAutocompleteNow ({}, {});

            repaint();
            return;
        }
    }

    if (! hasKeyboardFocus (true))
    {
        if (currentAutoComplete != nullptr)
        {
            // The component keeps its key listeners as plain pointers, so the popup is
            // unregistered before it is destroyed.
            removeKeyListener (currentAutoComplete.get());
            currentAutoComplete.reset();
        }

        return;
    }

    if (currentAutoComplete != nullptr)
        currentAutoComplete->setInput (input, previousToken, c.x);
    else if (tokenCollection != nullptr)
    {
        currentAutoComplete = std::make_unique<Autocomplete> (tokenCollection, input, previousToken, c.x, *this);
        popupParent->addAndMakeVisible (*currentAutoComplete);
        addKeyListener (currentAutoComplete.get());
    }

    if (currentAutoComplete == nullptr)
        return;

    auto anchor = input.isNotEmpty() ? wordStart : juce::Point<int> (c.x, c.y + 1);
    auto rects = document.getRangeRectangles (anchor.x, { anchor.y, anchor.y + 1 }, TextDocument::EndMode::lastCharacter);
    auto r = rects.isEmpty() ? juce::Rectangle<float>() : rects.getRectangle (0);
    auto p = juce::Point<float> ((float) juce::roundToInt (r.getX()), (float) juce::roundToInt (r.getBottom()))
                 .transformedBy (transform)
                 .toInt();

    if (popupParent != this)
        p = popupParent->getLocalPoint (this, p);

    currentAutoComplete->setTopLeftPosition (p);

    auto bounds = currentAutoComplete->getBoundsInParent();

    if (! currentAutoComplete->getTransform().isIdentity())
        bounds = bounds.transformedBy (currentAutoComplete->getTransform());

    // If it would hang below the parent, the popup moves above the row. With p.y 580, a popup 200
    // high and a row of 20 at zoom 1, the top becomes 360, so its bottom at 560 meets the top of
    // the row.
    if (bounds.getBottom() > popupParent->getHeight())
        currentAutoComplete->setTopLeftPosition (
            p.x, p.y - currentAutoComplete->getHeight() - (int) (r.getHeight() * zoomFactor));
}

// closeAutocomplete does nothing once the flag is off, so the popup is taken down here directly,
// without a fade.
void TextEditor::disableAutocomplete()
{
    autocompleteEnabled = false;

    if (currentAutoComplete != nullptr)
        removeKeyListener (currentAutoComplete.get());

    currentAutoComplete.reset();
}

bool TextEditor::attachTokenCollectionIfLanguage (const juce::Identifier& languageId, TokenCollection::Ptr collection,
                                                  bool& providersPending)
{
    if (languageManager == nullptr || languageManager->getLanguageId() != languageId)
        return false;

    if (tokenCollection != collection)
    {
        if (tokenCollection != nullptr)
            tokenCollection->removeListener (this);

        tokenCollection = collection;
    }

    if (tokenCollection != nullptr)
    {
        tokenCollection->addListener (this);

        // The flag belongs to the caller and is cleared with the first real collection, so later
        // calls sharing it do not add the providers again.
        if (providersPending)
        {
            languageManager->addTokenProviders (tokenCollection.get());
            providersPending = false;
        }
    }

    return false;
}

// paint loads this flag and leaves out the token colours while a rebuild runs; the repaint is
// posted rather than made directly.
void TextEditor::rebuildStateChanged (bool isRunning)
{
    tokenColouringSuppressed = isRunning;
    vexa::SafeAsyncCall::repaint (this);
}

vexa::DocLink TextEditor::getDocumentationLink() const
{
    if (currentAutoComplete != nullptr)
        if (auto token = currentAutoComplete->getSelectedToken())
            return token->getDocLink();

    return {};
}

// An open popup follows typing after 30 ms, a closed one waits for a pause of 400 ms. startTimer
// begins the countdown anew, so fast typing keeps postponing the update.
void TextEditor::AutocompleteTimer::restart()
{
    if (editor.currentAutoComplete != nullptr)
        startTimer (30);
    else if (editor.showAutocompleteAutomatically)
        startTimer (400);
}

void TextEditor::AutocompleteTimer::timerCallback()
{
    stopTimer();
    editor.updateAutocomplete (false);
}

// The ranges are offsets into text. If no popup is open, the text is not inserted either. The
// direct path destroys the popup before it returns, so code running inside one of the popup's own
// callbacks needs async.
void TextEditor::closeAutocomplete (bool async, const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (! autocompleteEnabled || currentAutoComplete == nullptr)
        return;

    if (! async)
    {
        closeAutocompleteNow (text, ranges);
        repaint();
        return;
    }

    // Two posts, or an editor deleted meanwhile, must find nothing to close.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TextEditor> (this), text, ranges] {
        if (auto* editor = safe.getComponent(); editor != nullptr && editor->currentAutoComplete != nullptr)
            editor->closeAutocompleteNow (text, ranges);
    });

    repaint();
}

void TextEditor::closeAutocompleteNow (const juce::String& entry, juce::Array<juce::Range<int>> ranges)
{
    if (currentAutoComplete != nullptr)
    {
        removeKeyListener (currentAutoComplete.get());

        if (currentAutoComplete->isShowing())
            autocompleteFader.fadeOut (currentAutoComplete.get(), 300);

        currentAutoComplete->setVisible (false);

        if (auto* parent = currentAutoComplete->getParentComponent())
            parent->removeChildComponent (currentAutoComplete.get());

        currentAutoComplete.reset();
    }

    auto text = entry;

    if (text.isNotEmpty())
    {
        // Inside a namespace its own name is not written again.
        auto line = autocompleteRange.caret.x;

        // The first range that holds the line decides, whether or not its prefix fits. For the
        // bookmark "namespace Math" the entry "Math.sin(x)" becomes "sin(x)", and its range 9 to
        // 10 becomes 4 to 5.
        for (auto* range : document.getFoldManager().getAllRanges())
        {
            if (! range->getLineRange().contains (line))
                continue;

            auto prefix = range->getBookmark().text.replace ("namespace ", "");

            if (prefix.containsChar ('('))
                prefix = prefix.upToFirstOccurrenceOf ("(", false, false);

            prefix << ".";

            if (text.startsWith (prefix))
            {
                auto n = prefix.length();
                text = text.substring (n);

                for (auto& r : ranges)
                    r = { r.getStart() - n, juce::jmax (r.getStart() - n, r.getEnd() - n) };
            }

            break;
        }

        if (text.containsChar ('\n'))
        {
            // The whole indentation of the line, however little text follows it; a blank line gives none.
            auto lineText = document.getLine (line);
            auto indent = lineText.trim().isEmpty() ? juce::String()
                                                    : lineText.substring (0, lineText.length() - lineText.trimStart().length());

            if (indent.isNotEmpty())
                text = text.replace ("\n", "\n" + indent);
        }

        {
            juce::ScopedValueSetter<bool> inserting (insertingAutocomplete, true);
            document.setSelections ({ autocompleteRange }, false);
            insert (text);
        }

        auto end = document.getSelection (0).getEnd();
        juce::CodeDocument::Position pos (document.getCodeDocument(), end.x, end.y);
        auto n = text.length();

        // An entry accepted while a stop is current keeps the outer stops, and its own ranges are
        // dropped.
        if (parameterSelections.isEmpty() || currentParameterSelection == nullptr)
        {
            setParameterSelections ({}, nullptr, true);

            if (! ranges.isEmpty())
            {
                ParameterSelection::List stops;
                // pos stands behind the insertion, so base is its first character: position 120
                // after 6 characters gives 114, and a range 4 to 5 becomes 118 to 119.
                auto base = pos.getPosition() - n;

                for (auto r : ranges)
                    stops.add (new ParameterSelection (document.getCodeDocument(), base + r.getStart(), base + r.getEnd()));

                setParameterSelections (stops, stops.getFirst(), true);
            }

            parameterSelectionEnd = std::make_unique<juce::CodeDocument::Position> (pos);
            // The position moves along as text is typed into the stops, so selectNextParameter can
            // still jump behind the entry.
            parameterSelectionEnd->setPositionMaintained (true);
        }

        if (currentParameterSelection != nullptr)
            document.setSelections ({ currentParameterSelection->getSelection() }, false);

        // The change itself was ignored while inserting; lines that came with the entry may open ranges.
        if (text.containsChar ('\n'))
            rebuildFoldRanges();

        // More lines may widen the gutter, and with it narrow the wrapped text.
        updateLineBreakWidth();
        document.rebuildLinePositions();
        translateView (0.0f, 0.0f);
    }

    autocompleteRange = {};
}

//======================================================================================================================

TextEditor::Action::Action (TextEditor& e, const ParameterSelection::List& list, ParameterSelection::Ptr current)
    : editor (&e), oldSelections (e.parameterSelections), newSelections (list), oldCurrent (e.currentParameterSelection),
      newCurrent (current)
{
}

// The editor may be gone while the action is still in the undo history, hence the check. Passing
// false applies the state directly; true would record another action from within this one.
bool TextEditor::Action::perform()
{
    if (auto* e = editor.get())
    {
        e->setParameterSelections (newSelections, newCurrent, false);
        return true;
    }

    return false;
}

bool TextEditor::Action::undo()
{
    if (auto* e = editor.get())
    {
        e->setParameterSelections (oldSelections, oldCurrent, false);
        return true;
    }

    return false;
}

// With useUndo the change is wrapped in an Action, which the undo manager owns and performs at
// once, coming back here with useUndo false. A null current keeps the stops in the list with none
// selected.
void TextEditor::setParameterSelections (const ParameterSelection::List& list, ParameterSelection::Ptr current, bool useUndo)
{
    if (useUndo)
    {
        document.getCodeDocument().getUndoManager().perform (new Action (*this, list, current));
        return;
    }

    parameterSelections = list;
    currentParameterSelection = current;

    if (current != nullptr)
    {
        document.resetRememberedColumn();
        document.setSelections ({ current->getSelection() }, false);
    }

    if (isShowing())
        grabKeyboardFocus();

    repaint();
}

// False tells the caller that no stop was current. With 3 stops the index goes 0, 1, 2; then 3 is
// out of range, no stop is current and the caret jumps to parameterSelectionEnd.
bool TextEditor::selectNextParameter()
{
    if (currentParameterSelection == nullptr)
        return false;

    auto index = parameterSelections.indexOf (currentParameterSelection);

    if (juce::isPositiveAndBelow (index + 1, parameterSelections.size()))
    {
        setParameterSelections (parameterSelections, parameterSelections[index + 1], true);
        return true;
    }

    setParameterSelections (parameterSelections, nullptr, true);

    if (parameterSelectionEnd != nullptr)
        document.setSelections ({ Selection (juce::Point<int> (parameterSelectionEnd->getLineNumber(),
                                                               parameterSelectionEnd->getIndexInLine())) },
                                true);

    return true;
}

bool TextEditor::setCurrentParameter (int index)
{
    // An index out of range gives a null stop, so afterwards none is current.
    setParameterSelections (parameterSelections, parameterSelections[index], true);
    return true;
}

void TextEditor::clearParameterSelections() { setParameterSelections ({}, nullptr, true); }

} // namespace vxed
