/*
 * Sets up a label that starts editing on a single click, and carries its look over to the text
 * editor made for the edit.
 */
#pragma once

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

namespace vexa
{
/** A white label that a click turns into an editor of the same look. */
class NiceLabel : public juce::Label
{
public:
    explicit NiceLabel (const juce::String& name = {}) : Label (name)
    {
        setFont (fonts::bold());
        setJustificationType (juce::Justification::centred);
        setEditable (true);

        setColour (textColourId, juce::Colours::white);
        setColour (textWhenEditingColourId, juce::Colours::white);
        setColour (backgroundWhenEditingColourId, {});
        setColour (outlineWhenEditingColourId, palette::accent);
        // The label does not draw with these itself; the base class copies the colours set here to
        // the editor.
        setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha (0.5f));
        setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
        setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    }

protected:
    juce::TextEditor* createEditorComponent() override
    {
        auto* editor = Label::createEditorComponent();
        // The base class does not copy the justification, so without this the text would jump when
        // editing starts.
        editor->setJustification (getJustificationType());
        editor->setIndents (0, 0);
        return editor;
    }
};
} // namespace vexa
