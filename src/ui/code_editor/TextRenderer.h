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

    /** Writes the token types of a range of lines into the layout cache, from the start of the fold range that holds
        the first line, since a block comment may open there. */
    void tokenise (juce::Range<int> lines);

    /** Pairs of maintained positions; text between them gets the deactivated preprocessor type. */
    void setDeactivatedRanges (const std::vector<std::unique_ptr<juce::CodeDocument::Position>>* ranges) noexcept
    {
        deactivated = ranges;
    }

    static constexpr int deactivatedToken = 12;

private:
    bool isDeactivated (int characterIndex) const;

    const std::vector<std::unique_ptr<juce::CodeDocument::Position>>* deactivated = nullptr;
    TextDocument& document;
    juce::CodeTokeniser* tokeniser = nullptr;
};
} // namespace vxed
