#pragma once

#include "ui/code_editor/TextDocument.h"

namespace vxed
{
/** Colours the lines on screen with a tokeniser and draws them, one colour and face at a time. Only the lines in
    the area are tokenised, so the cost of a repaint does not grow with the document. Message thread only. */
class TextRenderer
{
public:
    explicit TextRenderer (TextDocument&);

    void setTokeniser (juce::CodeTokeniser*) noexcept;

    /** Draws the text of the document area into a context that already holds the view transform. */
    void draw (juce::Graphics&, juce::Rectangle<float> area, const juce::CodeEditorComponent::ColourScheme&,
               bool coloured);

    /** Writes the token types of a range of lines into the layout cache. */
    void tokenise (juce::Range<int> lines);

private:
    TextDocument& document;
    juce::CodeTokeniser* tokeniser = nullptr;
};
} // namespace vxed
