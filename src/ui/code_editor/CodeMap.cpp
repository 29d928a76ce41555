/*
 * Paints a document as a column of tiny cells and turns mouse positions on it into scrolling.
 * rebuild() lays out a cell per character on a grid as tall as all the lines, setVisibleRange()
 * chooses the slice of lines around the shown ones that fits the height, and paint() shifts that
 * slice to the top. getYForLine() and getLineForY() convert within the slice, so they rely on
 * setVisibleRange() having run. Edits and selection changes reach rebuild() through a delay timer;
 * clicks and drags reach the document through centreOn().
 */
#include "ui/code_editor/CodeMap.h"

#include "ui/code_editor/FullEditor.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vxed
{
CodeMap::CodeMap (TextDocument& d) : document (d)
{
    document.getCodeDocument().addListener (this);
    document.addSelectionListener (this);
}

CodeMap::~CodeMap()
{
    // Listeners go first, since an edit or selection change heard later would start the rebuild
    // timer again.
    document.getCodeDocument().removeListener (this);
    document.removeSelectionListener (this);
    colouredRectangles.clear();
    preview.reset();
    rebuildTimer.stopTimer();
    stopTimer();
}

bool CodeMap::isActive() const { return document.getCodeDocument().getNumLines() < maxLines; }

int CodeMap::getNumLinesToShow() const { return juce::jmin (getHeight() / 2, document.getCodeDocument().getNumLines()); }

juce::CodeTokeniser* CodeMap::getTokeniser() const
{
    if (auto* full = findParentComponentOfClass<FullEditor>())
        return full->editor.getTokeniser();

    return nullptr;
}

const juce::CodeEditorComponent::ColourScheme* CodeMap::getColourScheme() const
{
    if (auto* full = findParentComponentOfClass<FullEditor>())
        return &full->editor.colourScheme;

    return nullptr;
}

void CodeMap::rebuild()
{
    colouredRectangles.clearQuick();
    auto& code = document.getCodeDocument();
    auto numLines = code.getNumLines();

    // A hidden map only notes that work is due, and visibilityChanged() picks it up. The old cells
    // are already cleared by then.
    if (numLines >= maxLines || ! isShowing())
    {
        rebuildPending = true;
        return;
    }

    rebuildPending = false;

    // An empty document or a map too small for a line of two pixels has nothing to divide by.
    auto rowsShown = juce::jmin (getHeight() / 2, numLines);

    if (numLines == 0 || rowsShown <= 0)
    {
        setVisibleRange (displayedLines);
        return;
    }

    int longest = 0;

    for (int i = 0; i < numLines; ++i)
        longest = juce::jmax (longest, code.getLine (i).trimCharactersAtEnd ("\r\n").length());

    // Three pixels stay free on each side. At width 150 a longest line of 40 gives 3.6 pixels per
    // character, and 80 or more gives 1.8, so longer lines run past the right edge.
    auto charWidth = (float) (getWidth() - 6) / (float) juce::jlimit (1, 80, longest);
    // Height 400 has room for 200 rows of two pixels: 1000 lines get 2 pixels each, while 50 lines
    // share the height at 8 each.
    auto lineHeight = (float) getHeight() / (float) rowsShown;

    auto* scheme = getColourScheme();

    if (scheme == nullptr)
        return;

    if (auto* tokeniser = getTokeniser())
    {
        juce::CodeDocument::Iterator it (code);

        while (! it.isEOF())
        {
            juce::CodeDocument::Position start (code, it.getPosition());
            auto type = tokeniser->readNextToken (it);
            auto colour = juce::isPositiveAndBelow (type, scheme->types.size()) ? scheme->types.getReference (type).colour
                                                                               : juce::Colours::white;
            auto endIndex = it.getPosition();

            // A tokeniser that reads nothing would otherwise keep this loop going for ever.
            if (endIndex <= start.getPosition())
                break;

            for (auto p = start; p.getPosition() < endIndex; p.moveBy (1))
            {
                auto c = p.getCharacter();
                ColouredRectangle r;
                r.upperCase = std::iswupper ((wint_t) c) != 0;

                // Whitespace still gets a cell, because paint() needs it to tint selected spaces
                // and line ends.
                if (std::iswspace ((wint_t) c) != 0)
                    r.colour = juce::Colours::transparentBlack;
                else
                {
                    // The same character has the same opacity everywhere. A remainder of 100 gives
                    // about 0.72, and from 188 upwards the cell is opaque.
                    auto h = ((juce::uint32) c * 120954801u) % 313u;
                    r.colour = colour.withAlpha (juce::jmin (1.0f, 0.4f + (float) h / 313.0f));
                }

                r.position = p.getPosition();
                r.lineNumber = p.getLineNumber();
                // The y counts from the first line of the document and can lie far below the
                // component; paint() takes the offset away.
                r.area = { 3.0f + (float) p.getIndexInLine() * charWidth, (float) r.lineNumber * lineHeight, charWidth, lineHeight };
                colouredRectangles.add (r);

                if (p.getPosition() >= code.getNumCharacters())
                    break;
            }
        }
    }

    // Worked out again for the same shown lines, because the height or line count that sizes the
    // slice may have changed.
    setVisibleRange (displayedLines);
    repaint();
}

void CodeMap::setVisibleRange (juce::Range<int> r)
{
    if (! isActive())
        return;

    displayedLines = r;
    auto numLines = document.getCodeDocument().getNumLines();

    if (numLines > 0)
    {
        // n is how many rows remain around the shown lines, split by how far down the document
        // they start. With 200 rows, 1000 lines and 500 to 540 shown, n is 160 and e is 0.5, so
        // the slice is 420 to 620. At the top all the spare rows go below.
        auto n = juce::jmin (getHeight() / 2, numLines) - r.getLength();
        auto e = (float) r.getStart() / (float) numLines;
        auto s = r.getStart() - juce::roundToInt ((float) n * e);
        auto t = r.getEnd() + juce::roundToInt ((1.0f - e) * (float) n);
        surroundingLines = { s, juce::jmax (s, t) };

        if (surroundingLines.getStart() < 0)
            surroundingLines = surroundingLines.movedToStartAt (0);
        if (surroundingLines.getEnd() > numLines)
            surroundingLines = surroundingLines.movedToEndAt (numLines);
        if (r.getEnd() > numLines)
            displayedLines = displayedLines.movedToEndAt (numLines);
    }

    repaint();
}

float CodeMap::getYForLine (int line) const
{
    if (line < surroundingLines.getStart())
        return 0.0f;
    if (line >= surroundingLines.getEnd() || surroundingLines.isEmpty())
        return (float) getHeight();

    return (float) (line - surroundingLines.getStart()) / (float) surroundingLines.getLength() * (float) getHeight();
}

float CodeMap::getLineForY (const juce::MouseEvent& e) const
{
    // The inverse of getYForLine() within the slice, but without its limits: a mouse dragged off
    // the map gives lines outside the slice.
    return e.position.y / (float) juce::jmax (1, getHeight()) * (float) surroundingLines.getLength() + (float) surroundingLines.getStart();
}

void CodeMap::paint (juce::Graphics& g)
{
    if (! isActive())
        return;

    auto& code = document.getCodeDocument();
    juce::SparseSet<int> selected;

    for (auto& s : document.getSelections())
    {
        if (s.isCollapsed())
            continue;

        // A selection point holds the line in x and the column in y. Both are limited to the
        // present text.
        auto toIndex = [&code] (juce::Point<int> p) {
            auto line = juce::jlimit (0, juce::jmax (0, code.getNumLines() - 1), p.x);
            return juce::CodeDocument::Position (code, line, juce::jlimit (0, code.getLine (line).length(), p.y)).getPosition();
        };

        selected.addRange ({ toIndex (s.getStart()), toIndex (s.getEnd()) + 1 });
    }

    auto& folds = document.getFoldManager();
    juce::RectangleList<float> bands;
    bool first = true;
    float firstY = 0.0f;

    for (auto& r : colouredRectangles)
    {
        if (folds.isHidden (r.lineNumber) || ! surroundingLines.contains (r.lineNumber))
            continue;

        // Cells come in text order, so the first one drawn is the topmost and its y is the offset
        // for the rest.
        if (first)
        {
            firstY = (float) (int) r.area.getY();
            first = false;
        }

        auto area = r.area.translated (0.0f, -firstY);

        // Tested before whitespace is skipped, and drawn from the left edge to the cell, so a band
        // also covers the indentation.
        if (selected.contains (r.position))
            bands.addWithoutMerging ({ 0.0f, area.getY(), juce::jmax (0.0f, area.getRight()), area.getHeight() });

        if (r.isWhitespace())
            continue;

        auto displayed = displayedLines.contains (r.lineNumber);
        g.setColour (r.colour.withMultipliedAlpha (displayed ? 1.0f : 0.4f));
        auto cell = area.withSize (area.getWidth() * 0.8f, area.getHeight() * 0.75f);

        if (! r.upperCase)
        {
            auto shift = cell.getHeight() * 0.33f;
            cell = cell.withTrimmedTop (shift);
        }

        g.fillRect (cell);
    }

    g.setColour (juce::Colour (0xff0000ff).withAlpha ((juce::uint8) 0x66));
    g.fillRectList (bands);

    auto y1 = getYForLine (displayedLines.getStart()), y2 = getYForLine (displayedLines.getEnd());
    juce::Rectangle<float> frame (0.0f, y1, (float) getWidth(), y2 - y1);
    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (frame, 1.0f);
    g.drawRoundedRectangle (frame, 1.0f, 1.0f);

    if (hoveredLine != -1 && ! isDragging)
    {
        auto h = displayedLines.getLength() / 2;
        auto top = getYForLine (hoveredLine - h), bottom = getYForLine (hoveredLine + h);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (juce::Rectangle<float> (0.0f, top, (float) getWidth(), bottom - top));
    }
}

void CodeMap::visibilityChanged()
{
    // The watcher calls this too when a parent appears. rebuild() stays pending if the map is
    // still off the screen.
    if (isVisible() && rebuildPending)
        rebuild();
}

void CodeMap::closePreview()
{
    if (preview == nullptr)
        return;

    // The animator fades a snapshot of the component, so the preview itself can be deleted
    // straight away.
    if (preview->isShowing())
        previewFader.fadeOut (preview.get(), 200);

    preview->setVisible (false);
    preview.reset();
}

void CodeMap::centreOn (int line)
{
    auto length = document.getVisibleLineRange().getLength();
    document.setVisibleLineRange ({ line - length / 2, line - length / 2 + length });
}

void CodeMap::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu m;
        m.addItem (1, "Small Width", true, getWidth() < 100);
        m.addItem (2, "Normal Width", true, getWidth() > 100);
        m.addItem (3, "Enable Hover Preview", true, allowHover);

        vexa::WindowPrompts::findFor (*this).chooseFromMenu (m, this, [safe = juce::Component::SafePointer<CodeMap> (this)] (int result) {
            if (auto* map = safe.getComponent())
            {
                if (result == 1)
                    FullEditor::saveSetting (map, "MapWidth", 75);
                else if (result == 2)
                    FullEditor::saveSetting (map, "MapWidth", 150);
                else if (result == 3)
                    FullEditor::saveSetting (map, "EnableHover", ! map->allowHover);
            }
        });

        return;
    }

    closePreview();
    currentAnimatedLine = (float) (displayedLines.getStart() + displayedLines.getLength() / 2);
    // Worked out once, because the scrolling moves the slice and the same y would then mean
    // another line.
    targetAnimatedLine = getLineForY (e);
    startTimer (60);
}

void CodeMap::timerCallback()
{
    // Halves the distance every 60 ms: 100 lines become 50, then 25, and the 14th step falls below
    // 0.01 and ends it.
    currentAnimatedLine = (currentAnimatedLine + targetAnimatedLine) * 0.5f;

    // Halving alone never lands on the target in floating point; the last step does.
    if (std::abs (currentAnimatedLine - targetAnimatedLine) < 0.01f)
    {
        currentAnimatedLine = targetAnimatedLine;
        stopTimer();
    }

    if (auto c = (int) currentAnimatedLine; c >= 0)
        centreOn (c);
}

void CodeMap::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown() && ! isDragging)
    {
        isDragging = true;
        // Without this the easing would pull back to the clicked line, and mouseUp() would jump
        // there after the drag.
        stopTimer();
    }

    if (isDragging)
    {
        auto numLines = document.getCodeDocument().getNumLines();
        auto line = juce::jlimit (0.0f, (float) numLines, e.position.y / (float) juce::jmax (1, getHeight()) * (float) numLines);
        centreOn ((int) line);
    }

    hoveredLine = (int) getLineForY (e);
    repaint();
}

void CodeMap::mouseUp (const juce::MouseEvent&)
{
    isDragging = false;

    // Still running means the button was released before the easing ended and without a drag, so
    // the rest is done in one jump.
    if (isTimerRunning())
    {
        stopTimer();
        centreOn ((int) targetAnimatedLine);
    }
}

void CodeMap::mouseMove (const juce::MouseEvent& e)
{
    hoveredLine = (int) getLineForY (e);

    if (allowHover && preview == nullptr && getParentComponent() != nullptr)
    {
        preview = std::make_unique<HoverPreview> (*this, hoveredLine);
        preview->setAlpha (0.0f);
        getParentComponent()->addAndMakeVisible (*preview);
    }

    if (preview != nullptr)
    {
        auto bounds = getPreviewBounds (e);
        preview->setBounds (bounds);

        // A fade ends by putting the component where the fade was told it goes: each new place becomes the end of
        // the fade, which goes on at the pace of 600 ms from transparent to opaque.
        if (preview->getAlpha() < 1.0f)
            previewFader.animateComponent (preview.get(), bounds, 1.0f, juce::roundToInt ((1.0f - preview->getAlpha()) * 600.0f), false,
                                           1.0, 1.0);

        // Has to follow setBounds(), because the row count comes from the preview's height.
        preview->setCenterRow ((int) getLineForY (e));
    }

    repaint();
}

void CodeMap::mouseExit (const juce::MouseEvent&)
{
    hoveredLine = -1;
    closePreview();
    repaint();
}

juce::Rectangle<int> CodeMap::getPreviewBounds (const juce::MouseEvent& e) const
{
    auto* full = findParentComponentOfClass<FullEditor>();

    if (full == nullptr || getParentComponent() == nullptr)
        return {};

    // In the coordinates of the preview's parent, which is the map's, not those of the full editor's own parent.
    auto b = getParentComponent()->getLocalArea (full, full->getLocalBounds()).toFloat();
    auto W = b.getWidth(), H = b.getHeight();
    auto mapW = juce::jmin ((float) getWidth(), W);
    // At 1200 by 800 with a map 150 wide, w is 400 and h0 is 267, in the editor's proportions.
    // With the mouse halfway down, free is 533, top is 267 and the height stays 267, so the box
    // slides with the mouse without leaving the editor.
    auto w = juce::jmin (W / 3.0f, 600.0f, W - mapW);
    auto h0 = W > 0.0f ? w * H / W : 0.0f;
    auto ny = e.position.y / (float) juce::jmax (1, getHeight());
    auto free = H - h0;
    auto top = juce::jmin (H, free * ny);
    auto height = (H - top) - juce::jmin (H - top, (1.0f - ny) * free);
    return juce::Rectangle<float> (b.getX() + W - mapW - w, b.getY() + top, w, height).toNearestInt();
}

//======================================================================================================================

CodeMap::HoverPreview::HoverPreview (CodeMap& p, int centreLine) : parent (p), renderer (p.document)
{
    setInterceptsMouseClicks (false, false);
    // The height is still zero here, so the rows stay empty until mouseMove() sets the bounds and
    // centres again.
    setCenterRow (centreLine);
}

void CodeMap::HoverPreview::setCenterRow (int line)
{
    centreRow = line;
    auto half = (float) getHeight() / parent.document.getFontHeight() * 0.5f;
    auto start = (int) ((float) line - half), end = (int) ((float) line + half);
    rows = { start, juce::jmax (start, end) };

    if (start < 0)
        rows = rows.movedToStartAt (0);

    repaint();
}

juce::Rectangle<float> CodeMap::HoverPreview::getTextArea() const
{
    auto& doc = parent.document;
    juce::Rectangle<float> area;

    for (int line = rows.getStart(); line <= rows.getEnd() + 1 && line < doc.getLineCount(); ++line)
    {
        auto rects = doc.getRangeRectangles (line, { 0, doc.getLineLength (line) }, TextDocument::EndMode::lastCharacter);
        area = area.isEmpty() ? rects.getBounds() : area.getUnion (rects.getBounds());
    }

    return area;
}

void CodeMap::HoverPreview::paint (juce::Graphics& g)
{
    auto area = getTextArea();

    g.setColour (juce::Colour (0xee333333));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 4.0f, 1.0f);

    auto* scheme = parent.getColourScheme();

    if (scheme == nullptr)
        return;

    // Only the text, in its token colours: without a tokeniser all of it in the first colour.
    auto& doc = parent.document;
    auto lines = juce::Range<int> (rows.getStart(), rows.getEnd() + 1);

    if (auto* tokeniser = parent.getTokeniser())
    {
        renderer.setTokeniser (tokeniser);
        renderer.tokenise (lines);
    }
    else
    {
        auto first = doc.getFoldManager().getNearestFoldStart (lines.getStart());
        doc.clearTokens (juce::Range<int> (first, juce::jmax (first, lines.getEnd())).getIntersectionWith ({ 0, doc.getLineCount() }));
    }

    juce::Graphics::ScopedSaveState state (g);
    auto s = 1.5f / scaleFactor;
    // Maps the text area's corner to 10 / 1.5, about 6.7 pixels from the top left, and shrinks the
    // text to two thirds.
    g.addTransform (juce::AffineTransform::scale (s).translated (area.getX() - 10.0f, area.getY() - 10.0f).inverted());

    // Needs the token step above, since glyphs are fetched by token type, one colour at a time.
    for (int type = 0; type < scheme->types.size(); ++type)
    {
        g.setColour (scheme->types.getReference (type).colour);
        doc.getGlyphsInArea (area, type).draw (g);
    }
}
} // namespace vxed
