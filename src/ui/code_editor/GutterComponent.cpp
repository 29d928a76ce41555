/*
 * Draws the strip left of the text and turns clicks on it into folds and breakpoints. Painting
 * asks the document for the lines in the clip area, draws them in passes and notes the one under
 * the mouse in hoveredLine, which mouseDown refreshes and the call-outs use for their place. A
 * breakpoint keeps its settings in juce::Value objects: the popup writes them, and the gutter
 * hears of it in valueChanged and passes it on through sendBreakpointChange. Widths, markers and
 * click areas scale with the zoom from setViewTransform. Lines are zero-based, but stop lines and
 * blinks are one-based.
 */
#include "ui/code_editor/GutterComponent.h"

#include "ui/code_editor/TextEditor.h"
#include "ui/style/Fonts.h"
#include "ui/style/PathFactory.h"
#include "ui/style/PixelSnappedGraphics.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vxed
{
namespace
{
// The zoom as the mean of the two axis scales, with the sign dropped: 2 and 2 give 2, 1 and 2 give
// 1.5. Translation has no part in it, so scrolling leaves the result alone.
float scaleOf (const juce::AffineTransform& t) { return (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f; }

// Call it before setText: juce::TextEditor uses a new text colour or font for text inserted
// afterwards and leaves the text it already holds as it was.
void setupCodeField (juce::TextEditor& e)
{
    e.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    e.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    e.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    e.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x6690ffb1));
    e.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xcc90ffb1));
    e.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    e.setFont (vexa::fonts::fromName ("Consolas", 14.0f));
}

/** The form that edits one breakpoint in a call-out box. The toggles change it at once; the texts on Return. */
struct Popup : public juce::Component, public juce::TextEditor::Listener, public juce::Value::Listener
{
    explicit Popup (GutterComponent::Breakpoint::Ptr b) : breakpoint (b)
    {
        setLookAndFeel (&laf);
        laf.setDefaultSansSerifTypeface (juce::Font (14.0f).getTypefacePtr());
        breakpoint->useCondition.addListener (this);

        setupField (conditionEditor, breakpoint->condition);
        // After referTo the button shares the breakpoint's value, so a click writes the setting
        // directly and the gutter, which listens to it, is told. The text fields only get a copy,
        // which goes back on Return.
        useConditionButton.getToggleStateValue().referTo (breakpoint->useCondition);
        addAndMakeVisible (useConditionButton);
        setupField (logEditor, breakpoint->logExpression);
        breakButton.getToggleStateValue().referTo (breakpoint->breakWhenHit);
        blinkButton.getToggleStateValue().referTo (breakpoint->blinkWhenHit);
        addAndMakeVisible (breakButton);
        addAndMakeVisible (blinkButton);
        // Comes last because setSize calls resized, which lays out the children added above.
        setSize (300, 178);
    }

    ~Popup() override
    {
        // The gutter's list can keep the breakpoint alive after the popup has closed, and its
        // value would then call a deleted listener.
        breakpoint->useCondition.removeListener (this);
        // The look-and-feel is a member and dies with this object, so the component has to let go
        // of it first.
        setLookAndFeel (nullptr);
    }

    void setupField (juce::TextEditor& e, juce::Value& v)
    {
        e.addListener (this);
        setupCodeField (e);
        e.setText (v.toString(), false);
        e.setSelectAllWhenFocused (true);
        addAndMakeVisible (e);
    }

    void paint (juce::Graphics& g) override
    {
        g.setFont (juce::Font (14.0f));
        g.setColour (juce::Colours::white);
        g.drawText ("Edit condition for breakpoint", 0, 0, getWidth(), juce::jmin (getHeight(), 20), juce::Justification::centred, true);
    }

    void resized() override
    {
        auto a = getLocalBounds().reduced (5);
        // Cuts a slice off the top of what is left, and no more than is left, so a small component
        // gets empty slices instead of negative heights. The slices below add up to 150 of the 168
        // pixels that the set size leaves inside the margin.
        auto take = [&a] (int h) { return a.removeFromTop (juce::jmin (h, a.getHeight())); };

        // Keeps the fields clear of the title that paint draws at the top.
        take (20);
        conditionEditor.setBounds (take (28));
        take (8);
        useConditionButton.setBounds (take (20));
        take (18);
        logEditor.setBounds (take (28));
        take (8);
        auto row = take (20);
        breakButton.setBounds (row.removeFromLeft (row.getWidth() / 2));
        blinkButton.setBounds (row);
    }

    // Stores only the field in which Return was pressed, then closes the box; unconfirmed text in
    // the other field is dropped. The assignment reaches the gutter through its listener on the
    // value.
    void textEditorReturnKeyPressed (juce::TextEditor& e) override
    {
        if (&e == &conditionEditor)
            breakpoint->condition = e.getText();
        else
            breakpoint->logExpression = e.getText();

        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }

    void valueChanged (juce::Value&) override
    {
        auto t = useConditionButton.getToggleState();
        conditionEditor.setColour (juce::TextEditor::textColourId, t ? juce::Colours::white : juce::Colour (0xff808080));
        // Setting the same text again makes the new colour show, since a colour change alone
        // doesn't touch text already in the field. The false keeps the field from reporting this
        // as an edit.
        conditionEditor.setText (conditionEditor.getText(), false);
        conditionEditor.setEnabled (t);
    }

    // Declared before the editors and buttons, so it is destroyed after them.
    juce::LookAndFeel_V4 laf;
    GutterComponent::Breakpoint::Ptr breakpoint;
    juce::TextEditor conditionEditor;
    juce::ToggleButton useConditionButton { "Use Condition" };
    juce::TextEditor logEditor;
    juce::ToggleButton breakButton { "Break when hit" }, blinkButton { "Blink when hit" };
};
} // namespace

//======================================================================================================================

GutterComponent::Breakpoint::Breakpoint (juce::Value::Listener* listener, int line, juce::CodeDocument& doc)
    : position (doc, line, 0)
{
    // Registers the position with the document, which then shifts it when text is inserted or
    // deleted above it; without this the breakpoint would stay at its old line number.
    position.setPositionMaintained (true);

    if (listener != nullptr)
        for (auto* v : getValues())
            v->addListener (listener);
}

GutterComponent::Breakpoint::~Breakpoint() { position.setPositionMaintained (false); }

// The text "true" doubles as the mark for no condition: getInjectedCode compares with it to leave
// out the if, and Console.stop takes it as its argument.
juce::String GutterComponent::Breakpoint::getCondition() const
{
    return (bool) useCondition.getValue() ? condition.toString() : juce::String ("true");
}

// Goes by the text alone, so a condition that is switched off still gives the diamond icon.
bool GutterComponent::Breakpoint::hasCondition() const { return condition.toString() != "true"; }

juce::Path GutterComponent::Breakpoint::createIcon() const
{
    juce::Path p;

    if (hasCondition())
    {
        p.startNewSubPath (0.0f, 0.5f);
        p.lineTo (0.5f, 0.0f);
        p.lineTo (1.0f, 0.5f);
        p.lineTo (0.5f, 1.0f);
        p.closeSubPath();
    }
    else
        p.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);

    return p;
}

// Builds one run of code with no line break of its own, so that the code in front doesn't push
// lineCode to another line. With the condition "i > 3", the log expression "i" and break on, the
// result is "if(i > 3){ Console.print(i); }Console.stop(i > 3); " and then lineCode. A new
// breakpoint with its default settings gives "Console.stop(true); ".
juce::String GutterComponent::Breakpoint::getInjectedCode (const juce::String& lineCode) const
{
    if (! (bool) enabled.getValue())
        return lineCode;

    juce::String result;
    auto log = logExpression.toString();
    auto blink = (bool) blinkWhenHit.getValue();

    if (log.isNotEmpty() || blink)
    {
        auto c = getCondition();

        if (c != "true")
            result << "if(" << c << "){ ";
        if (blink)
            result << "Console.blink(); ";
        if (log.isNotEmpty())
            result << "Console.print(" << log << "); ";
        if (c != "true")
            result << "}";
    }

    // Stands outside the if block because Console.stop gets the condition as its argument. It also
    // comes after the log and the blink, so these run before the stop.
    if ((bool) breakWhenHit.getValue())
        result << "Console.stop(" << getCondition() << "); ";

    return result + lineCode;
}

//======================================================================================================================

GutterComponent::GutterComponent (TextDocument& d) : document (d)
{
    // The timer callback uses owner without a null check, so it has to be set before blinkLine can
    // start the timer.
    blinker.owner = this;
    document.getFoldManager().addListener (this);
}

GutterComponent::~GutterComponent()
{
    // The callback repaints the gutter through a raw pointer, so no tick may come once destruction
    // has begun.
    blinker.stopTimer();
    document.removeFoldListener (this);

    // An open edit popup may keep a breakpoint, and change it, after the gutter has gone.
    for (auto* b : breakpoints)
        for (auto* v : b->getValues())
            v->removeListener (this);
}

float GutterComponent::getGutterWidth() const
{
    auto cell = document.getCharacterCell();
    auto lines = document.getCodeDocument().getNumLines();
    // One less than the number of digits: 1234 lines give 3, so the strip is 7 character cells
    // wide before scaling. The test for zero lines is needed because the logarithm of 0 is minus
    // infinity, which can't be converted to an int.
    auto d = lines > 0 ? (int) std::floor (std::log10 ((double) lines)) : 0;
    // The extra room for icons appears with the first breakpoint and goes with the last. That is
    // why the methods that change the list end in finishClick, which lets the editor move its
    // text.
    auto b = breakpoints.isEmpty() ? 0.0f : 0.6f * cell.getHeight();
    return (b + (float) (d + 4) * cell.getWidth()) * scaleFactor;
}

juce::Rectangle<float> GutterComponent::getLineNumberArea (float gutterWidth, float scale, float y, float height)
{
    // The strip holds three cells more than the digits, and the fold column takes about two of them: a box with a
    // fixed margin on both sides would be narrower than one digit, and a number that doesn't fit isn't drawn at all.
    // So the box starts at the strip's edge, and its margin to the fold column scales with the zoom like the rest.
    auto u = juce::jmax (gutterWidth, 0.0f);
    // At scale 1 a strip 100 wide gives 100 - 15 - 5 = 80 as the right edge. A strip narrower than
    // that margin gives a negative edge, which the next line turns into an empty box.
    auto right = u - juce::jmin (u, scale * 15.0f) - scale * 5.0f;
    return { 0.0f, y, juce::jmax (right, 0.0f), juce::jmax (height, 0.0f) };
}

juce::GlyphArrangement GutterComponent::getLineNumberGlyphs (int line) const
{
    juce::GlyphArrangement glyphs;
    // The x position and the height are fixed and no view transform is applied, so the caller has
    // to do the scaling. The huge width keeps the number from being shortened with an ellipsis.
    glyphs.addCurtailedLineOfText (document.getFont().withHeight (12.0f), juce::String (line + 1), 8.0f,
                                   document.getLineY (line, TextDocument::LinePart::baseline), 1.0e10f, false);
    return glyphs;
}

void GutterComponent::setViewTransform (const juce::AffineTransform& t)
{
    transform = t;
    scaleFactor = scaleOf (t);
    repaint();
}

// Takes only y and height from the transformed row and spans the strip from x = 0, so scrolling
// sideways doesn't move it. The result is in component coordinates, ready to compare with mouse
// positions.
juce::Rectangle<float> GutterComponent::getLineBounds (const TextDocument::LineArea& area) const
{
    auto w = juce::jmax (getGutterWidth(), 0.0f);

    if (area.rectangles.getNumRectangles() == 1)
    {
        auto r = area.rectangles.getRectangle (0);
        // The 2.6 comes off before scaling: a row 20 high at scale 2 becomes (20 - 2.6) * 2 = 34.8
        // pixels.
        r = r.withHeight (r.getHeight() - juce::jmin (r.getHeight(), 2.6f)).transformedBy (transform);
        return { 0.0f, r.getY(), w, r.getHeight() };
    }

    auto n = area.rectangles.getNumRectangles();
    auto top = n > 0 ? area.rectangles.getRectangle (0).getY() : 0.0f;
    // For a line with several rectangles the height is computed from their number: three of them
    // take two font heights and one row height, measured from the top of the first.
    auto r = juce::Rectangle<float> (0.0f, top, 0.0f, (float) (n - 1) * document.getFontHeight() + document.getRowHeight())
                 .transformedBy (transform);
    return { 0.0f, r.getY(), w, r.getHeight() };
}

// Returns the first match, or null. The pointer is borrowed from the list, so code that keeps it
// past a removal needs a Breakpoint::Ptr, as showMenu does.
GutterComponent::Breakpoint* GutterComponent::getBreakpointAt (int line) const
{
    for (auto* b : breakpoints)
        if (b->isAtLine (line))
            return b;

    return nullptr;
}

// Doesn't look for a breakpoint already on the line; mouseDown checks that first. The new one is
// in the list before the listeners are called, so they can read it there.
void GutterComponent::addBreakpoint (int line)
{
    breakpoints.add (new Breakpoint (this, line, document.getCodeDocument()));
    sendBreakpointChange();
    finishClick();
}

void GutterComponent::removeBreakpointsAt (int line)
{
    // Goes on after a match because deleting the text between two breakpoints can bring them onto
    // the same line. Counting down keeps the remaining indices valid while items are removed.
    for (int i = breakpoints.size(); --i >= 0;)
        if (breakpoints[i]->isAtLine (line))
            breakpoints.remove (i);

    sendBreakpointChange();
    finishClick();
}

void GutterComponent::clearBreakpoints()
{
    breakpoints.clear();
    finishClick();
}

void GutterComponent::addBreakpointListener (BreakpointListener* l)
{
    breakpointListeners.add (l);
}

void GutterComponent::sendBreakpointChange()
{
    if (recompileOnBreakpointChange)
        breakpointListeners.call ([this] (BreakpointListener& l) { l.breakpointsChanged (*this); });

    repaint();
}

// Starts at full opacity and loses a fifth of it on each 30 ms tick, so it falls below 0.001 after
// 31 ticks, a little under a second. A second call for the same line adds another flash on top of
// the first.
void GutterComponent::blinkLine (int oneBasedLine)
{
    blinker.entries.add ({ oneBasedLine, 1.0f });
    blinker.startTimer (30);
    repaint();
}

void GutterComponent::setStopLine (int oneBasedLine)
{
    stopPosition.reset();

    if (oneBasedLine > 0)
    {
        stopPosition = std::make_unique<juce::CodeDocument::Position> (document.getCodeDocument(), oneBasedLine - 1, 0);
        stopPosition->setPositionMaintained (true);
    }

    repaint();
}

int GutterComponent::getStopLine() const { return stopPosition != nullptr ? stopPosition->getLineNumber() + 1 : 0; }

// Only changes the drawing: the icons lose their fill and keep their outline, while the
// breakpoints and the code they inject stay as they are.
void GutterComponent::disarmBreakpoints()
{
    breakpointsArmed = false;
    repaint();
}

void GutterComponent::BlinkAnimator::timerCallback()
{
    // Counts down so that removing a faded entry doesn't make the loop skip its neighbour.
    for (int i = entries.size(); --i >= 0;)
    {
        auto& e = entries.getReference (i);
        e.alpha *= 0.8f;

        if (e.alpha < 0.001f)
            entries.remove (i);
    }

    owner->repaint();

    // The timer runs only while something fades; blinkLine starts it again.
    if (entries.isEmpty())
        stopTimer();
}

// Limits the mouse to the strip although the component is wider, because the stop band and the
// flashes are painted across its full width.
bool GutterComponent::hitTest (int x, int) { return (float) x < getGutterWidth(); }

void GutterComponent::paint (juce::Graphics& g)
{
    auto gw = getGutterWidth();
    auto& folds = document.getFoldManager();
    g.setColour (juce::Colour (0xff2f2f2f));
    g.fillRect (0, 0, juce::jmin (getWidth(), (int) gw), getHeight());
    g.setColour (juce::Colour (0xff272727));
    g.drawVerticalLine ((int) (gw - 1.0f), 0.0f, (float) getHeight());

    // The clip area is mapped back into document coordinates, so only lines that need painting are
    // fetched. findArea below therefore returns null for lines outside it.
    auto areas = document.getLineAreas (g.getClipBounds().toFloat().transformedBy (transform.inverted()));
    auto s = scaleOf (transform);
    g.setFont (document.getFont().withHeight (document.getFontHeight() * s * 0.8f));

    const vexa::PixelSnappedGraphics pixels (g, *this);
    const auto thickness = pixels.getLineThickness();
    // Row bounds start at x = 0, so the point (-1, -1) lies in none of them and nothing is lit
    // while the mouse is elsewhere.
    auto mouse = isMouseOverOrDragging (true) ? getMouseXYRelative().toFloat() : juce::Point<float> (-1.0f, -1.0f);
    auto baseMarker = findColour (juce::CodeEditorComponent::lineNumberTextId).withBrightness (0.35f);

    for (auto& area : areas)
    {
        auto l = area.line;
        auto r = getLineBounds (area);
        auto state = folds.getLineState (l);
        auto k = juce::jmin (r.getWidth(), s * 15.0f);
        auto suppressed = false;

        if (r.contains (mouse))
        {
            hoveredLine = area;

            if (auto range = folds.getRangeContaining (l))
            {
                auto lr = range->getLineRange();
                auto span = state == FoldManager::LineState::foldedRangeStart
                                ? juce::Range<int> (l, l + 1)
                                : juce::Range<int> (lr.getStart(), juce::jmax (lr.getStart(), lr.getEnd() + 1));

                for (auto& m : areas)
                {
                    if (! span.contains (m.line) || folds.isHidden (m.line))
                        continue;

                    auto b = getLineBounds (m);
                    auto mk = juce::jmin (b.getWidth(), s * 15.0f);
                    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));

                    if (state == FoldManager::LineState::foldedRangeStart)
                    {
                        g.fillRect (juce::Rectangle<float> (0.0f, b.getY(), juce::jmax (gw, 0.0f), b.getHeight()));
                        // The band for selected rows below is opaque and would paint over the
                        // highlight just drawn.
                        suppressed = true;
                    }
                    else
                        g.fillRect (juce::Rectangle<float> (b.getRight() - mk, b.getY(), mk, b.getHeight()));
                }
            }
        }

        if ((area.touchedBySelection || l == markedLine) && ! suppressed)
        {
            g.setColour (juce::Colour (0xff2f2f2f).contrasting (0.1f));
            g.fillRect (r.withHeight (juce::jmax (document.getRowHeight() * scaleFactor, r.getHeight(), 0.0f)));
        }

        auto x0 = r.getRight() - k, cx = x0 + k * 0.5f, top = r.getY(), bottom = r.getBottom();
        auto marker = baseMarker;

        if (folds.isInDotBlock (l))
        {
            g.setColour (juce::Colour (0xff88bec5).withAlpha ((juce::uint8) 0x0d));
            g.fillRect (r);
            marker = juce::Colour (0xff88bec5);
        }

        using State = FoldManager::LineState;

        if (state == State::rangeStart || state == State::foldedRangeStart)
        {
            // The line that opens a range can lie just above the dot block, so the line after it
            // decides the colour as well.
            if (folds.isInDotBlock (l + 1))
                marker = juce::Colour (0xff88bec5);

            // As wide as whole physical pixels make it.
            auto b = k - 4.0f * s;
            // At scale 1 the fold column k is 15 wide and b is 11, which leaves 2 on either side
            // of the box before its left edge is snapped to a pixel.
            juce::Rectangle<float> box (pixels.snapX (x0 + (k - b) * 0.5f), top + (r.getHeight() - b) * 0.5f, std::floor (b) * thickness, b);
            g.setColour (marker);

            if (state == State::foldedRangeStart)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
                g.fillRect (box);
                // The editor's line-number colour rather than the gutter's own, so that its owner can colour it.
                auto* parent = getParentComponent();
                auto colour = (parent != nullptr ? parent : this)->findColour (juce::CodeEditorComponent::lineNumberTextId);
                g.setColour (colour.withBrightness (0.7f));
            }

            g.drawRect (box, 1.0f);

            // The horizontal bar of the sign, drawn for open and folded ranges alike; the upright
            // bar further down turns it into a plus when folded. Both are left out when the box is
            // too small to hold them.
            if (box.getWidth() - 4.0f * s > 0.0f)
                g.fillRect (juce::Rectangle<float> (box.getX() + 2.0f * s,
                                                    (float) (int) (box.getY() + 2.0f * s + juce::jmax (b - 4.0f * s, 0.0f) * 0.5f),
                                                    box.getWidth() - 4.0f * s, 1.0f));

            if (state == State::foldedRangeStart)
            {
                g.fillRect (juce::Rectangle<float> (pixels.snapX (0.0f), pixels.snapY (r.getBottom()), pixels.snapX (r.getRight()) - pixels.snapX (0.0f), thickness));

                if (b - 4.0f * s > 0.0f)
                    g.fillRect (juce::Rectangle<float> ((float) (int) (box.getX() + 2.0f * s + (box.getWidth() - 4.0f * s) * 0.5f),
                                                        box.getY() + 2.0f * s, 1.0f, b - 4.0f * s));
            }
        }
        else if (state == State::insideRange)
        {
            g.setColour (marker);
            g.fillRect (juce::Rectangle<float> (pixels.snapX (cx), pixels.snapY (top), thickness, pixels.snapY (bottom) - pixels.snapY (top)));
        }
        else if (state == State::rangeEnd)
        {
            g.setColour (marker);
            // The line stops short of the row's bottom and turns right into a short foot, which
            // closes the bracket of the range.
            auto end = pixels.snapY (bottom - 2.0f * s);
            g.fillRect (juce::Rectangle<float> (pixels.snapX (cx), pixels.snapY (top), thickness, end - pixels.snapY (top)));
            g.fillRect (juce::Rectangle<float> (pixels.snapX (cx), end, pixels.snapX (x0 + k - 3.0f * s) - pixels.snapX (cx), thickness));
        }
    }

    auto numberColour = findColour (juce::CodeEditorComponent::lineNumberTextId);
    numberColour = numberColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (numberColour.getAlpha() * 0.4f)));
    g.setColour (numberColour);

    for (auto& area : areas)
    {
        if (folds.isHidden (area.line))
            continue;

        // Uses the first rectangle only, so the number of a line with several rows stands beside
        // its first row.
        auto r = area.rectangles.isEmpty() ? juce::Rectangle<float>() : area.rectangles.getRectangle (0).transformedBy (transform);
        g.drawText (juce::String (area.line + 1), getLineNumberArea (gw, s, r.getY(), r.getHeight()), juce::Justification::right, false);
    }

    auto findArea = [&areas] (int line) -> const TextDocument::LineArea* {
        const TextDocument::LineArea* found = nullptr;

        for (auto& a : areas)
            if (a.line == line)
                found = &a;

        return found;
    };

    auto rowHeight = juce::jmax (document.getRowHeight() * scaleFactor, 0.0f);
    auto stopLine = getStopLine();

    if (stopLine > 0)
    {
        if (auto* a = findArea (stopLine - 1))
        {
            auto r = getLineBounds (*a);
            g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x0d));
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), (float) juce::jmax (getWidth(), 0), rowHeight));
        }
    }

    for (auto* bp : breakpoints)
    {
        auto* a = findArea (bp->getLineNumber());

        if (a == nullptr || folds.getLineState (bp->getLineNumber()) == FoldManager::LineState::insideFoldedRange)
            continue;

        auto r = getLineBounds (*a);
        auto d = 6.0f * scaleFactor;
        // At scale 1 a row 20 high leaves an icon of 20 - 2 * 6 = 8. Rows of 12 or less leave
        // nothing, hence the check before the path is scaled.
        auto side = juce::jmax (rowHeight - 2.0f * d, 0.0f);
        juce::Rectangle<float> box (r.getX() + d, r.getY() + d, side, side);
        auto icon = bp->createIcon();

        if (vexa::PathFactory::canScalePathToArea (icon, box))
            vexa::PathFactory::scalePath (icon, box);

        if ((bool) bp->enabled.getValue() && breakpointsArmed)
        {
            // The fill tells breakpoints that stop the script from those that only log or blink.
            g.setColour (juce::Colour ((bool) bp->breakWhenHit.getValue() ? 0xff683333 : 0xff333368));
            g.fillPath (icon);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.strokePath (icon, juce::PathStrokeType (1.0f));

        if (stopLine == bp->getLineNumber() + 1)
        {
            g.strokePath (icon, juce::PathStrokeType (1.0f));
            g.setColour (juce::Colours::white);
            juce::Path arrow;
            arrow.addArrow ({ 0.0f, 0.0f, 1.0f, 0.0f }, 0.3f, 1.0f, 0.5f);
            auto inner = box.reduced (juce::jmin (2.0f * scaleFactor, box.getWidth() * 0.5f));

            if (vexa::PathFactory::canScalePathToArea (arrow, inner))
                vexa::PathFactory::scalePath (arrow, inner);

            g.fillPath (arrow);
        }
    }

    for (auto& e : blinker.entries)
    {
        if (e.alpha == 0.0f)
            continue;

        if (auto* a = findArea (e.line - 1))
        {
            auto r = getLineBounds (*a);
            // Limits the value to 0 to 255 before the cast to eight bits, where anything larger
            // would wrap round.
            auto alpha = e.alpha <= 0.0f ? 0 : e.alpha >= 1.0f ? 255 : juce::roundToInt (e.alpha * 255.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alpha));
            g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), (float) getWidth(), r.getHeight()));
        }
    }
}

void GutterComponent::mouseDown (const juce::MouseEvent& e)
{
    auto x = (float) juce::roundToInt (e.position.x);
    auto gw = getGutterWidth();

    // Clicks use the line that painting found under the mouse; refresh it for a click without a move first.
    for (auto& area : document.getLineAreas (getLocalBounds().toFloat().transformedBy (transform.inverted())))
        if (getLineBounds (area).contains (e.position))
            hoveredLine = area;

    // The distance from the strip's right edge in unscaled units: at scale 1 a strip 100 wide
    // folds from x = 82, at scale 2 one 200 wide from x = 164. The lower limit on the scale avoids
    // a division by zero.
    if ((gw - x) / juce::jmax (scaleFactor, 0.001f) <= 18.0f)
    {
        document.getFoldManager().toggleFold (hoveredLine.line);
        return;
    }

    auto n = hoveredLine.line;

    // The order of the tests matters: a modifier key clears the list whatever the line holds, and
    // a right click opens the menu only on an existing breakpoint. A right click on a line without
    // one adds it, like a left click.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown())
        clearBreakpoints();
    else if (auto* b = getBreakpointAt (n); b != nullptr && e.mods.isRightButtonDown())
        return showMenu (*b);
    else if (b != nullptr)
        removeBreakpointsAt (n);
    else
        addBreakpoint (n);

    finishClick();
}

// Does without the editor when the gutter has no TextEditor above it, and then only repaints. The
// class meant is the one from this namespace, not juce::TextEditor.
void GutterComponent::finishClick()
{
    // The strip may have changed its width, and the text starts after it.
    if (auto* editor = findParentComponentOfClass<TextEditor>())
        editor->translateView (0.0f, 0.0f);

    repaint();
}

void GutterComponent::showMenu (Breakpoint& b)
{
    juce::PopupMenu m;
    m.addItem (1, (bool) b.enabled.getValue() ? "Disable Breakpoint" : "Enable Breakpoint");
    m.addItem (2, "Edit breakpoint");
    m.addItem (5, "Show injected code");
    m.addSeparator();
    m.addItem (3, "Delete all breakpoints");
    m.addItem (4, "Recompile when breakpoints change", true, recompileOnBreakpointChange);

    Breakpoint::Ptr target (&b);

    // The answer can come after the gutter has gone, hence the weak reference. The counted pointer
    // keeps the breakpoint alive even if it leaves the list while the menu is open.
    vexa::WindowPrompts::findFor (*this).chooseFromMenu (m, this, [safe = juce::WeakReference<GutterComponent> (this), target] (int result) {
        auto* gutter = safe.get();

        if (gutter == nullptr)
            return;

        switch (result)
        {
            case 1:
                target->enabled = ! (bool) target->enabled.getValue();
                gutter->repaint();
                break;
            // Returns without reporting a change, since nothing has changed yet; the popup's edits
            // report themselves through valueChanged.
            case 2: return gutter->showEditPopup (*target);
            case 5: gutter->showInjectedCode (*target); break;
            case 3: gutter->breakpoints.clear(); break;
            // The flag flips before sendBreakpointChange reads it, so switching it on tells the
            // listeners at once and switching it off leaves them alone.
            case 4: gutter->recompileOnBreakpointChange = ! gutter->recompileOnBreakpointChange; break;
            default: break;
        }

        gutter->sendBreakpointChange();
        gutter->finishClick();
    });
}

// A square as high as the row at the strip's left edge, where the icon is drawn. It is converted
// to the top-level component's coordinates because the call-out box is opened with that component
// as its parent.
juce::Rectangle<int> GutterComponent::getIconAreaOnTopLevel() const
{
    auto r = getLineBounds (hoveredLine);
    auto h = juce::roundToInt (r.getHeight());
    juce::Rectangle<int> a (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), h, h);
    return getTopLevelComponent()->getLocalArea (this, a);
}

void GutterComponent::showEditPopup (Breakpoint& b)
{
    // The box owns the popup, and the popup holds its own counted reference, so the breakpoint may
    // be deleted from the list while it is being edited.
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<Popup> (&b), getIconAreaOnTopLevel(), getTopLevelComponent());
    box.setColour (1, juce::Colours::white);
}

void GutterComponent::showInjectedCode (Breakpoint& b)
{
    auto view = std::make_unique<juce::TextEditor>();
    setupCodeField (*view);
    view->setReadOnly (true);
    // An empty line of code leaves just the generated part to show; a disabled breakpoint gives an
    // empty text.
    auto text = b.getInjectedCode ({});
    view->setText (text, false);
    view->setSize ((int) std::ceil (view->getFont().getStringWidthFloat (text)) + 20, 24);
    juce::CallOutBox::launchAsynchronously (std::move (view), getIconAreaOnTopLevel(), getTopLevelComponent());
}
} // namespace vxed
