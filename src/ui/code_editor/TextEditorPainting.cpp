/*
 * Draws the editor in layers: highlight and text first, then parameter stops, bracket frames,
 * markers and hints, and finally the dot blocks and sticky lines over the child components. The
 * text is drawn under the view transform; the other layers transform their shapes themselves and
 * draw in editor coordinates, so their lines keep their width at every zoom. updateBracketMatch
 * prepares the pair that paint frames, and paintParameterSelections stores the outlines that mouse
 * handling tests later.
 */
#include "ui/code_editor/TextEditor.h"

#include "ui/code_editor/TextRenderer.h"
#include "ui/markdown/CodeBlockHtml.h"

namespace vxed
{
namespace
{
constexpr juce::uint32 backgroundColour = 0xff282829;

// Other characters are returned unchanged, which makes a quote its own partner.
juce::juce_wchar openingPartner (juce::juce_wchar c)
{
    return c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : c == '>' ? '<' : c;
}

float getScale (const juce::AffineTransform& t) { return (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f; }
} // namespace

// Three conditions have to meet: more than 2000 lines, not on screen, and more than 10 change
// listeners on the document. An editor that is showing is therefore never inactive.
bool TextEditor::isInactive() const
{
    auto& code = document.getCodeDocument();
    return code.getNumLines() > 2000 && ! isShowing() && document.getNumChangeListeners() > 10;
}

void TextEditor::activate()
{
    if (isInactive())
        updateAfterTextChange ({});

    if (isShowing())
        grabKeyboardFocus();
}

void TextEditor::paint (juce::Graphics& g)
{
    if (isInactive())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.setFont (juce::Font (14.0f));
        g.drawText ("Editor is inactive. Click to activate", getLocalBounds().toFloat(), juce::Justification::centred, true);
        return;
    }

    g.fillAll (juce::Colour (backgroundColour));

    {
        // The clip is set before the transform is added, so it is in editor coordinates and keeps
        // text scrolled sideways out of the gutter. Both end with this block; the layers after it
        // draw untransformed.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds().withLeft ((int) getGutterWidth()));
        g.addTransform (transform);

        // Only the lines that this repaint covers are laid out and drawn.
        auto area = g.getClipBounds().toFloat();

        // A tab stop shows as its own box, not as a selection.
        if (highlight.isVisible())
            highlight.paintHighlight (g);
        renderer->draw (g, area, colourScheme, tokenColouringEnabled && ! tokenColouringSuppressed.load());
    }

    paintParameterSelections (g);

    if (bracketMatchShown && document.getSelection (0).isCollapsed())
    {
        // A default Selection means that no partner was found. A found one has its caret behind
        // the bracket, so at column 1 or later, and cannot be mistaken for it.
        if (matchingBracket != Selection())
        {
            g.setColour (findColour (juce::CodeEditorComponent::defaultTextColourId).withAlpha ((juce::uint8) 0x4c));
            g.drawRoundedRectangle (getBracketFrame (matchingBracket.caret), 2.0f, 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x80));
        }

        // The colour comes from the branch above: the text colour if there is a partner, red if
        // there is none.
        g.drawRoundedRectangle (getBracketFrame (caretBracket.caret), 2.0f, 1.0f);
    }

    paintTokenHighlights (g);
    paintCurrentError (g);
    paintInlineHints (g);

    // The further markers lie over the hints.
    for (auto& marker : errorMarkers)
        marker->draw (g, transform, juce::Colour (marker->useWarningColour ? 0xffffff00 : 0xffff0000));

    auto gutter = getGutterWidth();

    // Text scrolled sideways fades out beside the gutter. The threshold grows with the zoom: at
    // scale 2 the offset has to pass -20.
    if (xOffset < -10.0f * getScale (transform))
    {
        auto x = juce::jmin ((float) getWidth(), gutter);
        auto w = juce::jmin ((float) getWidth() - x, 30.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (backgroundColour).withAlpha ((juce::uint8) 0x99), x, 0.0f,
                                                 juce::Colour (backgroundColour).withAlpha (0.0f), x + w, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (x, 0.0f, w, (float) getHeight()));
    }
}

void TextEditor::paintTokenHighlights (juce::Graphics& g)
{
    for (auto& s : tokenHighlights)
    {
        auto r = document.getSelectionArea (s, {}).getBounds();
        // The frame is inset by 0.8 above and below, so a row of 20 gives a height of 18.4, and
        // frames on neighbouring rows do not touch.
        r = juce::Rectangle<float> (r.getX(), r.getY() + 0.8f, r.getWidth(), juce::jmax (document.getRowHeight() - 1.6f, 0.0f));
        juce::Path p;
        p.addRoundedRectangle (r.transformedBy (transform), 3.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.strokePath (p, juce::PathStrokeType (1.0f));
    }
}

void TextEditor::paintCurrentError (juce::Graphics& g)
{
    if (currentError == nullptr)
        return;

    currentError->draw (g, transform, juce::Colour (0xffff0000));
    auto a = currentError->getArea().transformedBy (transform);
    auto gutter = getGutterWidth();
    g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x14));
    g.fillRect (juce::Rectangle<float> (juce::jmin ((float) getWidth(), gutter), a.getY(),
                                        juce::jmax ((float) getWidth() - gutter, 0.0f), a.getHeight()));
}

void TextEditor::paintInlineHints (juce::Graphics& g)
{
    juce::Array<LanguageManager::InplaceDebugValue> hints;

    if (languageManager == nullptr || ! languageManager->getInlineHints (hints) || hints.isEmpty())
        return;

    // Hints are drawn outside the transform, so the zoom goes into the font: a height of 16 at
    // zoom 1.5 gives 16.8, which is 70 percent of the text.
    auto font = document.getFont().withHeight (document.getFontHeight() * zoomFactor * 0.7f);
    g.setFont (font);

    for (auto& h : hints)
    {
        auto list = document.getRangeRectangles (h.line, { h.column, h.column + 1 }, TextDocument::EndMode::afterLastCharacter);
        auto r = (list.isEmpty() ? juce::Rectangle<float>() : list.getRectangle (0))
                     .translated (document.getCharacterCell().getWidth(), 0.0f)
                     .transformedBy (transform);
        // room is what is left up to the right edge. The pill is the text plus 10 on either side,
        // cut to room; the text box is 20 narrower than room, and a longer value ends in an
        // ellipsis.
        auto left = juce::jmin ((float) getWidth(), r.getX());
        auto room = juce::jmax ((float) getWidth() - r.getX(), 0.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
        g.fillRoundedRectangle ({ left, r.getY(), juce::jmin (room, font.getStringWidthFloat (h.value) + 20.0f), r.getHeight() },
                                r.getHeight() * 0.5f);
        g.setColour (juce::Colour (0xff90ffb1).withAlpha ((juce::uint8) 0x80));
        g.drawText (h.value, juce::Rectangle<float> (left + 10.0f, r.getY(), juce::jmax (room - 20.0f, 0.0f), r.getHeight()),
                    juce::Justification::left, true);
    }
}

// Frames the character before p, so a caret behind a bracket at column 7 is passed as column 8.
// The margin of 1 is added after the transform and does not grow with the zoom.
juce::Rectangle<float> TextEditor::getBracketFrame (juce::Point<int> p) const
{
    auto list = document.getRangeRectangles (p.x, { p.y - 1, p.y }, TextDocument::EndMode::lastCharacter);
    auto r = (list.isEmpty() ? juce::Rectangle<float>() : list.getRectangle (0)).transformedBy (transform);
    return { r.getX() - 1.0f, r.getY() - 1.0f, juce::jmax (r.getWidth() + 2.0f, 0.0f), juce::jmax (r.getHeight() + 2.0f, 0.0f) };
}

void TextEditor::updateBracketMatch()
{
    auto first = document.getSelection (0);
    auto& code = document.getCodeDocument();
    juce::CodeDocument::Position p (code, first.caret.x, first.caret.y);
    p.moveBy (-1);
    auto c = p.getCharacter();

    // Reset before the early return, so the last pair does not stay framed when the caret moves
    // away.
    matchingBracket = caretBracket = {};
    bracketMatchShown = false;

    // At the very start no character stands before the caret: the one after it would be framed in red.
    if (! vexa::isClosingCharacter (c) || first.caret == juce::Point<int>())
        return;

    caretBracket = first;
    bracketMatchShown = true;
    auto open = openingPartner (c);
    int depth = 0;

    // Walks back and counts nested pairs. In "f(a(b))" with the caret at the end, the inner )
    // raises depth to 1, the inner ( lowers it to 0, and the ( at index 1 takes it to -1, which is
    // the match. A quote cannot nest, so the nearest earlier one is taken. Without a match the
    // walk ends at position 0 and the partner stays unset.
    while (p.getPosition() > 0)
    {
        p.moveBy (-1);
        auto d = p.getCharacter();

        if (d == open && (c == '"' || --depth < 0))
        {
            matchingBracket = Selection (juce::Point<int> (p.getLineNumber(), p.getIndexInLine() + 1));
            return;
        }

        if (d == c)
            ++depth;
    }
}

void TextEditor::paintDotBlocks (juce::Graphics& g)
{
    // The clip is on screen; the lines are looked up where the scrolled and zoomed text has them.
    auto clip = g.getClipBounds().toFloat().transformedBy (transform.inverted());
    auto lines = document.getLinesInArea (clip);
    g.setColour (juce::Colour (0xff88bec5).withAlpha ((juce::uint8) 8));

    for (int line = lines.getStart(); line < lines.getEnd(); ++line)
    {
        if (! document.getFoldManager().isInDotBlock (line))
            continue;

        auto top = document.getLineY (line, TextDocument::LinePart::slotTop);
        auto bottom = document.getLineY (line, TextDocument::LinePart::textBottom);
        auto r = juce::Rectangle<float> (0.0f, top, (float) getWidth(), bottom - top).transformedBy (transform);
        g.fillRect (r);
    }
}

void TextEditor::paintOverChildren (juce::Graphics& g)
{
    if (isInactive())
        return;

    // The sticky lines come second because they have to cover the tint of the dot blocks beneath
    // them.
    paintDotBlocks (g);
    paintStickyLines (g);
}

void TextEditor::paintStickyLines (juce::Graphics& g)
{
    if (stickyLines.isEmpty())
        return;

    auto s = getScale (transform);
    auto width = (float) getWidth();
    auto numberFont = document.getFont().withHeight (document.getFontHeight() * s * 0.8f);
    auto codeFont = document.getFont().withHeight (document.getFontHeight() * s);
    auto rowPitch = document.getRowHeight() * s;
    auto headerHeight = juce::jmin ((float) getHeight(), (float) stickyLines.size() * rowPitch);

    // A caret under the header stays visible instead.
    for (auto r : caret.getCaretRectangles())
        if (r.intersects (juce::Rectangle<float> (0.0f, 0.0f, width, headerHeight)))
            return;

    auto& code = document.getCodeDocument();
    float y = 0.0f, remaining = (float) getHeight();

    for (int i = 0; i < juce::jmin (2, stickyLines.size()); ++i)
    {
        auto line = stickyLines[i];
        juce::CodeDocument::Iterator it (juce::CodeDocument::Position (code, line, 0));

        juce::AttributedString text;
        int numCharacters = 0, previousColumn = 0;
        auto lineText = code.getLine (line).trimCharactersAtEnd ("\r\n");

        while (! it.isEOF() && it.getLine() == line)
        {
            auto before = it.getPosition();
            auto type = tokeniser != nullptr ? tokeniser->readNextToken (it) : juce::CppTokeniserFunctions::readNextToken (it);
            auto column = it.getLine() == line ? it.toPosition().getIndexInLine() : lineText.length();
            auto tokenText = lineText.substring (previousColumn, column);
            numCharacters += tokenText.length();
            auto colour = juce::isPositiveAndBelow (type, colourScheme.types.size()) ? colourScheme.types.getReference (type).colour
                                                                                    : juce::Colours::transparentBlack;
            text.append (tokenText.replace ("\t", "    "), codeFont, colour);
            previousColumn = column;

            // A tokeniser that does not advance would otherwise keep this loop running forever.
            if (it.getPosition() <= before || it.getLine() != line)
                break;
        }

        // Short lines such as a lone brace get no row. Spaces count, so an indented brace can
        // still pass.
        if (numCharacters < 3)
            continue;

        auto h = juce::jmin (remaining, rowPitch);
        g.setColour (juce::Colour (0xff333333));
        g.fillRect (juce::Rectangle<float> (-0.2f, y - 0.2f, width + 0.4f, h + 0.4f));
        auto gw = juce::jmin (width, getGutterWidth());
        g.setFont (numberFont);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        // In the gutter's own number box, which a number never overflows.
        g.drawText (juce::String (line + 1), GutterComponent::getLineNumberArea (gw, s, y, h), juce::Justification::right, true);
        text.draw (g, { gw + 6.0f * s, y + 3.0f * s, width - gw, h });
        g.setColour (juce::Colour (0x44333333));
        g.fillRect (juce::Rectangle<float> (gw, y, width - gw, h));
        // y and remaining always add up to the editor's height. With a row of 20 the first pass
        // leaves y at 21, and near the bottom the row and separator shrink to what is left.
        auto separator = juce::jmin (remaining - h, 1.0f);
        g.setColour (juce::Colour (0xff454545));
        g.fillRect (juce::Rectangle<float> (0.0f, y + h, width, separator));
        y += h + separator;
        remaining -= h + separator;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x4c), 0.0f, y,
                                             juce::Colours::transparentBlack, 0.0f, y + 10.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, y, width, juce::jmin (remaining, 10.0f)));
}

// Besides drawing, this stores each outline in editor coordinates. mouseDown and getTooltip test
// against it, so after a scroll or an edit the stops are hit where they were last painted.
void TextEditor::paintParameterSelections (juce::Graphics& g)
{
    for (auto* p : parameterSelections)
    {
        // The outline a selection over the same text has; a collapsed stop has none.
        p->area = HighlightComponent::getOutlinePath (document, p->getSelection());
        p->area.applyTransform (transform);

        g.setColour (juce::Colour (0x1100bcff));
        g.fillPath (p->area);

        if (p == currentParameterSelection.get())
        {
            g.setColour (juce::Colour (0x6600bcff));
            g.strokePath (p->area, juce::PathStrokeType (1.0f));
        }
    }
}
} // namespace vxed
