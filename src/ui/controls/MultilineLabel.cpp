/*
 * Draws a label's text as stars in password mode, and gives its text editor the same masking and
 * the multiline setting.
 */
#include "ui/controls/MultilineLabel.h"

namespace vexa
{
void MultilineLabel::setPasswordMode (bool shouldHideText)
{
    passwordMode = shouldHideText;
    repaint();
}

void MultilineLabel::paint (juce::Graphics& g)
{
    if (! passwordMode)
        return Label::paint (g);

    g.fillAll (findColour (backgroundColourId));

    // During an edit the editor shows the text itself.
    if (! isBeingEdited())
    {
        g.setColour (findColour (textColourId));
        g.setFont (getFont());
        // One star per character, so "abc" becomes "***".
        g.drawFittedText (juce::String::repeatedString ("*", getText().length()), getBorderSize().subtractedFrom (getLocalBounds()),
                          getJustificationType(), 1);
    }

    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds(), 2);
}

juce::TextEditor* MultilineLabel::createEditorComponent()
{
    // Label creates an editor for each edit, so changed settings apply from the next one.
    auto* textEditor = Label::createEditorComponent();
    textEditor->setMultiLine (multiline);
    textEditor->setReturnKeyStartsNewLine (multiline);

    if (passwordMode)
        textEditor->setPasswordCharacter ('*');

    return textEditor;
}
} // namespace vexa
