#include "ui/code_editor/TextEditor.h"

#include "ui/code_editor/TextRenderer.h"
#include "ui/markdown/CodeBlockHtml.h"

namespace vxed
{
namespace
{
constexpr juce::uint32 backgroundColour = 0xff262626, gutterColour = 0xff2b2b2b, selectionColour = 0xff33506e,
                       caretColour = 0xffdddddd, lineNumberColour = 0xff808080, currentLineColour = 0xff2e2e2e,
                       bracketColour = 0x60ffffff, foldColour = 0xffaaaaaa;
}

void TextEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    auto area = getVisibleDocumentArea();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds().withLeft ((int) getGutterWidth()));
        g.addTransform (transform);

        for (auto& s : document.getSelections())
        {
            if (s.isCollapsed())
            {
                auto line = s.caret.x;
                auto top = document.getLineY (line, TextDocument::LinePart::slotTop);
                g.setColour (juce::Colour (currentLineColour));
                g.fillRect (juce::Rectangle<float> (area.getX(), top, area.getWidth(),
                                                    document.getRowHeight() * (float) document.getNumRowsForLine (line)));
            }
        }

        paintSelections (g);
        paintBracketMatch (g);
        renderer->draw (g, area, colourScheme, tokenColouringEnabled);
    }

    paintLineNumbers (g);
}

void TextEditor::paintSelections (juce::Graphics& g)
{
    auto area = getVisibleDocumentArea();
    g.setColour (juce::Colour (selectionColour));

    for (auto& s : document.getSelections())
        if (! s.isCollapsed())
            g.fillRectList (document.getSelectionArea (s, area));

    g.setColour (juce::Colour (selectionColour).withAlpha (0.5f));

    for (auto& s : tokenHighlights)
        g.fillRectList (document.getSelectionArea (s, area));
}

void TextEditor::paintBracketMatch (juce::Graphics& g)
{
    // The partner of a bracket just before the caret, found by counting on the lines in view.
    auto caret = document.getSelections().getLast().caret;
    auto before = document.getCharacter ({ caret.x, caret.y - 1 });

    if (! vexa::isClosingCharacter (before) || before == '"' || caret.y == 0)
        return;

    auto open = before == ')' ? '(' : before == ']' ? '[' : before == '}' ? '{' : '<';
    juce::Point<int> p (caret.x, caret.y - 1);
    auto first = document.getVisibleLineRange().getStart();
    int depth = 0;

    while (document.stepCharacter (p, false) && p.x >= first)
    {
        auto c = document.getCharacter (p);

        if (c == before)
            ++depth;
        else if (c == open && depth-- == 0)
        {
            g.setColour (juce::Colour (bracketColour));

            for (auto q : { p, juce::Point<int> (caret.x, caret.y - 1) })
                g.drawRect (document.getCharacterBounds (q, TextDocument::EndMode::afterLastCharacter), 1.0f);

            document.resetRememberedColumn();
            return;
        }
    }

    document.resetRememberedColumn();
}

void TextEditor::paintLineNumbers (juce::Graphics& g)
{
    auto gutter = getLocalBounds().toFloat().withWidth (getGutterWidth());
    g.setColour (juce::Colour (gutterColour));
    g.fillRect (gutter);

    auto lines = document.getVisibleLineRange();
    auto& folds = document.getFoldManager();
    g.setFont (document.getFont().withHeight (document.getFontHeight() * zoomFactor * 0.85f));
    auto cell = document.getCharacterCell().getWidth() * zoomFactor;

    for (int line = lines.getStart(); line < lines.getEnd(); ++line)
    {
        if (folds.isHidden (line))
            continue;

        auto y = juce::Point<float> (0.0f, document.getLineY (line, TextDocument::LinePart::slotTop)).transformedBy (transform).y;
        auto row = juce::Rectangle<float> (0.0f, y, gutter.getWidth() - cell * 1.5f, document.getRowHeight() * zoomFactor);
        g.setColour (juce::Colour (lineNumberColour));
        g.drawText (juce::String (line + 1), row, juce::Justification::centredRight, false);

        auto state = folds.getLineState (line);

        if (state == FoldManager::LineState::rangeStart || state == FoldManager::LineState::foldedRangeStart)
        {
            auto marker = juce::Rectangle<float> (gutter.getWidth() - cell * 1.2f, y, cell, row.getHeight()).reduced (cell * 0.15f);
            juce::Path p;
            bool folded = state == FoldManager::LineState::foldedRangeStart;
            p.addTriangle (marker.getTopLeft(), folded ? marker.getBottomLeft() : marker.getTopRight(),
                           folded ? juce::Point<float> (marker.getRight(), marker.getCentreY())
                                  : juce::Point<float> (marker.getCentreX(), marker.getBottom()));
            g.setColour (juce::Colour (foldColour));
            g.fillPath (p, juce::AffineTransform::scale (0.7f, 0.7f, marker.getCentreX(), marker.getCentreY()));
        }
    }
}

void TextEditor::paintOverChildren (juce::Graphics& g)
{
    paintParameterSelections (g);
    paintCarets (g);
}

void TextEditor::paintCarets (juce::Graphics& g)
{
    if (! caretVisible || ! hasKeyboardFocus (true))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (getLocalBounds().withLeft ((int) getGutterWidth()));
    g.addTransform (transform);
    g.setColour (juce::Colour (caretColour));

    for (auto& s : document.getSelections())
    {
        auto r = document.getCharacterBounds (s.caret, TextDocument::EndMode::afterLastCharacter);
        g.fillRect (r.withWidth (2.0f).withHeight (document.getRowHeight()));
    }
}
} // namespace vxed
