/*
 * Parses a message and measures its height in layOut(), then paints that same document in draw(),
 * so layOut() comes first.
 */
#include "ui/markdown/MarkdownMessageRenderer.h"

namespace vexa
{
float MarkdownMessageRenderer::layOut (const juce::String& text, const MarkdownStyleData& style, float width)
{
    renderer.setStyleData (style);
    renderer.setNewText (text);
    return renderer.getHeightForWidth (width);
}

void MarkdownMessageRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area) { renderer.draw (g, area); }
} // namespace vexa
