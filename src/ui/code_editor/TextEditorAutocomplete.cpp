#include "ui/code_editor/TextEditor.h"

namespace vxed
{
void TextEditor::setAutocompletePopup (std::unique_ptr<juce::Component> popup)
{
    currentAutoComplete = std::move (popup);

    if (currentAutoComplete != nullptr && currentAutoComplete->getParentComponent() == nullptr)
        addAndMakeVisible (*currentAutoComplete);
}

void TextEditor::closeAutocomplete (bool async, const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (! autocompleteEnabled || currentAutoComplete == nullptr)
        return;

    if (! async)
    {
        closeAutocompleteNow (text, ranges);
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
            auto rowStart = juce::Point<int> (line, 0);
            auto indentEnd = juce::Point<int> (line, document.getLineLength (line));
            document.navigate (indentEnd, Target::lineIndent, Direction::previousColumn);
            auto indent = document.getTextInSelection ({ rowStart, indentEnd });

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

        if (parameterSelections.isEmpty() || currentParameterSelection == nullptr)
        {
            setParameterSelections ({}, nullptr, true);

            if (! ranges.isEmpty())
            {
                ParameterSelection::List stops;
                auto base = pos.getPosition() - n;

                for (auto r : ranges)
                    stops.add (new ParameterSelection (document.getCodeDocument(), base + r.getStart(), base + r.getEnd()));

                setParameterSelections (stops, stops.getFirst(), true);
            }

            parameterSelectionEnd = std::make_unique<juce::CodeDocument::Position> (pos);
            parameterSelectionEnd->setPositionMaintained (true);
        }

        if (currentParameterSelection != nullptr)
            document.setSelections ({ currentParameterSelection->getSelection() }, false);

        updateViewTransform();
    }

    autocompleteRange = {};
}

//======================================================================================================================

TextEditor::Action::Action (TextEditor& e, const ParameterSelection::List& list, ParameterSelection::Ptr current)
    : editor (&e), oldSelections (e.parameterSelections), newSelections (list), oldCurrent (e.currentParameterSelection),
      newCurrent (current)
{
}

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
    setParameterSelections (parameterSelections, parameterSelections[index], true);
    return true;
}

void TextEditor::clearParameterSelections() { setParameterSelections ({}, nullptr, true); }

} // namespace vxed
