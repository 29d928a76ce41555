/*
 * Paints the text of an area after tokenising the lines it needs. draw() takes the lines from the
 * document, tokenise() stores the token types there, and draw() then fetches and paints the glyphs
 * one type at a time, the type being the index into the scheme's colours. The tokeniser and the
 * deactivated ranges are plain pointers that may be null.
 */
#include "ui/code_editor/TextRenderer.h"

namespace vxed
{
TextRenderer::TextRenderer (TextDocument& d) : document (d) {}

void TextRenderer::setTokeniser (juce::CodeTokeniser* t) noexcept { tokeniser = t; }

bool TextRenderer::isDeactivated (int index) const
{
    if (deactivated == nullptr)
        return false;

    // The start is inclusive, the end exclusive, and a last position without a partner is ignored:
    // 10, 20, 35 covers 10 to 19.
    for (size_t i = 0; i + 1 < deactivated->size(); i += 2)
        if (index >= (*deactivated)[i]->getPosition() && index < (*deactivated)[i + 1]->getPosition())
            return true;

    return false;
}

void TextRenderer::tokenise (juce::Range<int> lines)
{
    auto& code = document.getCodeDocument();
    auto first = document.getFoldManager().getNearestFoldStart (lines.getStart());
    lines = juce::Range<int> (first, juce::jmax (lines.getEnd(), first)).getIntersectionWith ({ 0, code.getNumLines() });

    if (lines.isEmpty())
        return;

    document.clearTokens (lines);

    // Column of a character index, from the start index of its line, which the code document finds directly.
    auto toPoint = [&code, lineStart = -1, startIndex = 0] (int line, int index) mutable {
        if (line != lineStart)
        {
            lineStart = line;
            startIndex = juce::CodeDocument::Position (code, line, 0).getPosition();
        }

        // x is the line and y the column: index 57 on a line that starts at 50 gives column 7.
        return juce::Point<int> (line, index - startIndex);
    };

    juce::CodeDocument::Iterator it (juce::CodeDocument::Position (code, lines.getStart(), 0));
    juce::Array<Selection> zones;

    while (! it.isEOF() && it.getLine() < lines.getEnd())
    {
        auto start = toPoint (it.getLine(), it.getPosition());
        int type;

        if (isDeactivated (it.getPosition()))
        {
            // The token is read to move the iterator on; its own type is dropped.
            juce::CppTokeniserFunctions::readNextToken (it);
            type = deactivatedToken;
        }
        else
        {
            type = tokeniser != nullptr ? tokeniser->readNextToken (it) : juce::CppTokeniserFunctions::readNextToken (it);
        }

        auto end = toPoint (it.getLine(), it.getPosition());

        // A tokeniser that consumes nothing would otherwise keep this loop running for good.
        if (end == start)
            break;

        zones.add (Selection (end, start).withToken (type));
    }

    document.applyTokens (lines, zones);
}

void TextRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area,
                         const juce::CodeEditorComponent::ColourScheme& scheme, bool coloured)
{
    auto lines = document.getLinesInArea (area);

    if (! coloured)
    {
        g.setColour (juce::Colour (0xffcecece));
        document.getGlyphsInArea (area, -1).draw (g);
        return;
    }

    tokenise (lines);

    for (int line = lines.getStart(); line < lines.getEnd(); ++line)
        document.drawWhitespaceMarkers (line, g);

    // A type without an entry in the scheme is not drawn, so deactivatedToken, which is 12, needs
    // at least 13 entries.
    for (int type = 0; type < scheme.types.size(); ++type)
    {
        auto glyphs = document.getGlyphsInArea (area, type);

        if (glyphs.getNumGlyphs() == 0)
            continue;

        g.setColour (scheme.types.getReference (type).colour);
        glyphs.draw (g);
    }
}
} // namespace vxed
