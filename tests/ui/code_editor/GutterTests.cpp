/*
 * Drives the strip left of the code, and the caret layer, through a real TextEditor and checks
 * both their state and the pixels they paint. Presses are synthetic mouse events handed straight
 * to the gutter, so folding and setting breakpoints need no window. Positions start in document
 * coordinates and pass through the editor's transform before they are compared with pixels.
 * Breakpoint settings are values whose listeners hear of a change later, so a test that depends on
 * such a reaction runs the message loop first. Breakpoint and fold lines count from 0, while
 * blinkLine counts from 1.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using Breakpoint = GutterComponent::Breakpoint;

struct GutterFixture : public ::testing::Test
{
    GutterFixture()
    {
        code.replaceAllContent ("function f()\n{\n    a = 1;\n    b = 2;\n}\n\nx = 3;\ny = 4;\n");
        editor.setSize (500, 300);
    }

    /** A press on a line, at a distance from the strip's right edge in unscaled pixels. */
    void click (int line, float fromRight, juce::ModifierKeys mods = {})
    {
        auto& gutter = editor.getGutter();
        // The line's top is in document coordinates; two units are added to land inside the row
        // rather than on its border, and the editor's transform then turns the result into the
        // gutter's y at the current scroll and zoom.
        auto y = juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::textTop) + 2.0f).transformedBy (editor.getTransform()).y;
        // Measuring from the right edge keeps the target the same when the strip widens. The tests
        // use 10, which lands in the fold column, and 25, which lands left of it where breakpoints
        // are set.
        juce::Point<float> p (gutter.getGutterWidth() - fromRight, y);
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &gutter,
                            &gutter, {}, p, {}, 1, false);
        // The handler is called directly, with no release afterwards, so whatever the tests see
        // happens on the press itself.
        gutter.mouseDown (e);
    }

    struct Counter : public GutterComponent::BreakpointListener
    {
        // Counts calls and nothing else, so a test can tell one notification from two, or from
        // none.
        void breakpointsChanged (GutterComponent&) override { ++calls; }
        int calls = 0;
    };

    // The order of these three matters: doc refers to code and editor refers to doc, so each is
    // built after the one it needs and destroyed before it.
    juce::CodeDocument code;
    TextDocument doc { code };
    TextEditor editor { doc };
};

TEST_F (GutterFixture, WidensWithDigitsAndTheFirstBreakpoint)
{
    auto& gutter = editor.getGutter();
    auto cell = doc.getCharacterCell();
    // No line feed follows the 9, so the document has exactly nine lines and its highest number
    // has one digit: 1 digit + 3 cells of space = 4 cells.
    code.replaceAllContent ("1\n2\n3\n4\n5\n6\n7\n8\n9");
    EXPECT_FLOAT_EQ (gutter.getGutterWidth(), 4.0f * cell.getWidth());
    // Appending a tenth line takes the highest number to two digits, so the width becomes 2 + 3 =
    // 5 cells. The gutter has to notice the edit by itself, as the test makes no call to refresh
    // it.
    code.insertText (code.getNumCharacters(), "\n10");
    EXPECT_FLOAT_EQ (gutter.getGutterWidth(), 5.0f * cell.getWidth());
    // The first breakpoint adds room for its marker, 0.6 of a cell's height, on top of the five
    // cells.
    gutter.addBreakpoint (2);
    EXPECT_FLOAT_EQ (gutter.getGutterWidth(), 5.0f * cell.getWidth() + 0.6f * cell.getHeight());
}

TEST_F (GutterFixture, LineNumberGlyphsSitOnTheLinesBaseline)
{
    auto glyphs = editor.getGutter().getLineNumberGlyphs (6);
    ASSERT_EQ (glyphs.getNumGlyphs(), 1);
    EXPECT_EQ (glyphs.getGlyph (0).getCharacter(), '7');
    EXPECT_FLOAT_EQ (glyphs.getGlyph (0).getLeft(), 8.0f);
    EXPECT_FLOAT_EQ (glyphs.getGlyph (0).getBaselineY(), doc.getLineY (6, TextDocument::LinePart::baseline));
    // A line past the end of the document still gets its number: 99 gives "100", three glyphs. The
    // method does not clamp its argument to the document.
    EXPECT_EQ (editor.getGutter().getLineNumberGlyphs (99).getNumGlyphs(), 3);
}

TEST_F (GutterFixture, ClicksFoldOrSetBreakpointsAndListenersHearOfIt)
{
    auto& gutter = editor.getGutter();
    Counter counter;
    gutter.addBreakpointListener (&counter);

    // This press is on the head of the function's range, in the fold column. It must fold and must
    // not also set a breakpoint; the second press unfolds again.
    click (0, 10.0f);
    EXPECT_TRUE (doc.getFoldManager().isHidden (2));
    EXPECT_TRUE (gutter.getBreakpoints().isEmpty());
    click (0, 10.0f);
    EXPECT_FALSE (doc.getFoldManager().isHidden (2));

    click (6, 25.0f);
    ASSERT_NE (gutter.getBreakpointAt (6), nullptr);
    EXPECT_EQ (counter.calls, 1);
    click (6, 25.0f);
    EXPECT_EQ (gutter.getBreakpointAt (6), nullptr);
    EXPECT_EQ (counter.calls, 2);

    // Shift-click clears them all without telling anyone.
    gutter.addBreakpoint (2);
    gutter.addBreakpoint (3);
    // Read after the two additions, because they notify the listener as well; only calls made by
    // the shift-click would then show up as a difference.
    auto before = counter.calls;
    click (7, 25.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (gutter.getBreakpoints().isEmpty());
    EXPECT_EQ (counter.calls, before);

    gutter.recompileOnBreakpointChange = false;
    gutter.addBreakpoint (7);
    EXPECT_EQ (counter.calls, before);

    // A line inserted above moves the breakpoint with its line.
    code.insertText (0, "// new\n");
    EXPECT_NE (gutter.getBreakpointAt (8), nullptr);
}

TEST_F (GutterFixture, BreakpointsAndTheStopBandFollowLinesTypedAbove)
{
    auto& gutter = editor.getGutter();
    gutter.addBreakpoint (6);
    // The stop line is a plain number held by the gutter, not a breakpoint, yet it has to move
    // with the text in the same way.
    gutter.setStopLine (8);

    doc.setSelections ({ Selection (juce::Point<int> (2, 0)) }, false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_NE (gutter.getBreakpointAt (7), nullptr);
    EXPECT_EQ (gutter.getStopLine(), 9);

    // Backspace joins the two lines again, so both numbers must come back exactly, without
    // drifting after a round trip.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_NE (gutter.getBreakpointAt (6), nullptr);
    EXPECT_EQ (gutter.getStopLine(), 8);

    // Zero is accepted as a value of its own and comes back unchanged.
    gutter.setStopLine (0);
    EXPECT_EQ (gutter.getStopLine(), 0);
}

TEST (Gutter, ABreakpointThatOutlivesItsGutterCanStillChange)
{
    // An open edit popup holds its breakpoint while the editor under it may go.
    juce::CodeDocument code;
    code.replaceAllContent ("a = 1;\nb = 2;\n");
    TextDocument doc { code };
    // Declared outside the inner block so that this pointer keeps the breakpoint alive after the
    // gutter's own list is gone.
    Breakpoint::Ptr kept;

    {
        // The editor and its gutter end with this block, while the document they worked on lives
        // on.
        TextEditor editor { doc };
        editor.getGutter().addBreakpoint (1);
        kept = editor.getGutter().getBreakpointAt (1);
    }

    // juce::Value tells its listeners asynchronously, so this line alone would not show a callback
    // that still reaches for the destroyed gutter.
    kept->breakWhenHit = 0;
    // Delivers the pending change now, while the breakpoint is still held. Without it the test
    // could end before the callback had run.
    vexa::test::pumpPending();
    EXPECT_FALSE ((bool) kept->breakWhenHit.getValue());
}

TEST_F (GutterFixture, InjectedCodeFollowsTheSettings)
{
    // Built without a gutter, since the injected code depends on the breakpoint's own settings. By
    // default it stops unconditionally, which gives "Console.stop(true); " before the line.
    Breakpoint b (nullptr, 2, code);
    EXPECT_EQ (b.getInjectedCode ("a = 1;"), "Console.stop(true); a = 1;");

    b.condition = "a > 1";
    b.logExpression = "a";
    b.blinkWhenHit = 1;
    // Blinking and printing share one if block, in that order, while the stop call takes the
    // condition as its argument. That is why "a > 1" appears twice, and why no space stands
    // between the closing brace and Console.stop.
    EXPECT_EQ (b.getInjectedCode ("a = 1;"), "if(a > 1){ Console.blink(); Console.print(a); }Console.stop(a > 1); a = 1;");

    // Without "Use Condition" the diamond stays but the condition reads "true".
    b.useCondition = 0;
    EXPECT_EQ (b.getCondition(), "true");
    // hasCondition goes by the stored text "a > 1", which is still there; getCondition also looks
    // at the switch and so falls back to "true".
    EXPECT_TRUE (b.hasCondition());
    // The icon is a path in a unit square, which whoever draws it has to scale to the marker's
    // size.
    EXPECT_EQ (b.createIcon().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));

    b.blinkWhenHit = 0;
    b.logExpression = juce::var();
    b.breakWhenHit = 0;
    // With blinking, logging and stopping all off nothing is left to inject, so the line comes
    // back as it was, with no empty if block or stray space.
    EXPECT_EQ (b.getInjectedCode ("x"), "x");

    // Stopping is turned on again first, so that the unchanged line below can be put down to the
    // enabled switch alone.
    b.breakWhenHit = 1;
    b.enabled = 0;
    EXPECT_EQ (b.getInjectedCode ("x"), "x");
}

TEST_F (GutterFixture, CaretsSitOnCellEdgesAndSkipFoldedLines)
{
    using P = juce::Point<int>;
    auto& layer = editor.getCaretLayer();
    // Gives the expected character cell in the editor's pixels; a caret belongs on the left edge
    // of the cell at its column.
    auto cell = [&] (P p) { return doc.getCharacterBounds (p, TextDocument::EndMode::afterLastCharacter).transformedBy (editor.getTransform()); };

    doc.setSelections ({ Selection (P (2, 0)), Selection (P (2, 7)) }, false);
    auto rects = layer.getCaretRectangles();
    ASSERT_EQ (rects.size(), 2);
    EXPECT_NEAR (rects[0].getX(), cell (P (2, 0)).getX(), 0.01f);
    // At column 7 the caret is centred on the cell's edge, but at column 0 its left side lies on
    // the edge, so the comparison uses getX for the first and getCentreX for the second.
    EXPECT_NEAR (rects[1].getCentreX(), cell (P (2, 7)).getX(), 0.01f);
    EXPECT_FLOAT_EQ (layer.getBlinkAlpha(), 0.6f);

    doc.getFoldManager().toggleFold (0);
    EXPECT_TRUE (layer.getCaretRectangles().isEmpty());
}

TEST_F (GutterFixture, DrawsNumbersMarkersAndBreakpoints)
{
    auto& gutter = editor.getGutter();
    gutter.breakpointsArmed = true;
    gutter.addBreakpoint (2);
    // A condition changes the marker's shape to a diamond, so the picture holds one breakpoint
    // with a condition and one without.
    gutter.getBreakpointAt (2)->condition = "a > 0";
    gutter.addBreakpoint (6);
    gutter.setStopLine (7);
    gutter.blinkLine (8);
    editor.translateView (0.0f, 0.0f);

    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_gutter");
    auto strip = juce::Rectangle<int> (0, 0, (int) gutter.getGutterWidth(), image.getHeight());
    // Looks for the colour of an armed breakpoint's marker. The tolerance of 20 lets in pixels
    // that blending has shifted a little.
    EXPECT_GT (vexa::test::countPixels (image, strip, juce::Colour (0xff683333), 20), 0);
    EXPECT_GT (vexa::test::countPixels (image, strip, juce::Colour (0xff2f2f2f), 2), 1000);
}
TEST_F (GutterFixture, EveryLineNumberShowsWholeLeftOfTheFoldColumn)
{
    auto& gutter = editor.getGutter();

    // The counts sit on both sides of a step in digits, 9 and 10, and run from one digit to four.
    for (auto lines : { 1, 9, 10, 99, 1000 })
    {
        juce::String text;

        for (int i = 0; i < lines; ++i)
            text << "x = " << i << ";\n";

        // The trailing line feed is cut off; left in, it would add an empty line and the last
        // number would be one higher than the count.
        code.replaceAllContent (text.trimEnd());

        for (auto zoom : { 0.5f, 1.0f, 2.0f })
        {
            editor.setZoomFactor (zoom);
            // A distance far beyond the document's length leaves the view at its end, where the
            // last row can be inspected.
            editor.translateView (0.0f, -1.0e6f);

            auto image = vexa::test::paintToImage (editor);
            auto s = editor.getTransform().mat00;
            auto gw = gutter.getGutterWidth();
            // The fold column is 15 units wide, scaled by the zoom. The jmin keeps its left edge
            // from going below 0 if the strip were narrower than that.
            auto foldColumn = juce::roundToInt (gw - juce::jmin (gw, 15.0f * s));
            // The numbers are drawn at 0.8 of the code's font height, so the expected width has to
            // be measured with the same font.
            auto numberFont = doc.getFont().withHeight (doc.getFontHeight() * s * 0.8f);
            auto last = lines - 1;

            // The last line has the widest number; look at its row left of the fold column, away from the caret's band.
            auto row = juce::Rectangle<float> (0.0f, doc.getLineY (last, TextDocument::LinePart::textTop), 1.0f, doc.getFontHeight())
                           .transformedBy (editor.getTransform())
                           .getSmallestIntegerContainer();
            auto number = juce::String (lines);
            // The extremes start the wrong way round, so the first bright pixel sets both. If none
            // is found right stays -1, which the first check below reports as a missing number.
            int left = image.getWidth(), right = -1;

            for (int y = juce::jmax (row.getY(), 0); y < juce::jmin (row.getBottom(), image.getHeight()); ++y)
            {
                // Between the number and the fold column the row shows its own background.
                auto background = image.getPixelAt (foldColumn - 1, y).getBrightness();

                // The scan covers the whole strip, fold column included, so that a digit running
                // into that column pushes right up to or past foldColumn and fails the test.
                for (int x = 0; x < juce::roundToInt (gw); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > background + 0.05f)
                        left = juce::jmin (left, x), right = juce::jmax (right, x);
            }

            auto what = juce::String (lines) + " lines at zoom " + juce::String (zoom);
            EXPECT_GE (right, 0) << what << ": no number";
            EXPECT_LT (right, foldColumn) << what;
            // The ink of a number is narrower than its advance width, so 60 percent is asked for.
            // A number cut off at the left still passes the fold column check but falls short
            // here.
            EXPECT_GE (right - left + 1, juce::roundToInt (numberFont.getStringWidthFloat (number) * 0.6f)) << what;
        }
    }
}

TEST_F (GutterFixture, FoldLinesAreWholePhysicalPixelsWideWhenZoomed)
{
    auto& gutter = editor.getGutter();
    editor.translateView (0.0f, 0.0f);
    // The fold lines are painted in the gutter's line number colour at a fixed brightness, so the
    // test derives the colour in the same way instead of repeating a constant.
    auto marker = gutter.findColour (juce::CodeEditorComponent::lineNumberTextId).withBrightness (0.35f);

    // Line 2 lies inside the function's range: its row holds only the vertical fold line.
    auto y = juce::Point<float> (0.0f, doc.getLineY (2, TextDocument::LinePart::textTop) + 4.0f).transformedBy (editor.getTransform()).y;

    // The scale enlarges the painted picture, as a high-density display does; the editor's own
    // zoom and transform stay as they are.
    for (auto scale : { 1.0f, 2.0f, 3.0f })
    {
        auto image = vexa::test::paintToImage (editor, scale);
        auto row = juce::Rectangle<int> (0, juce::roundToInt (y * scale), juce::roundToInt (gutter.getGutterWidth() * scale), 1);
        // The row is one pixel high and crosses one vertical line, so the number of matching
        // pixels is the line's width: 1, 2 and 3. A line placed between pixels would be smeared
        // and match fewer.
        EXPECT_EQ (vexa::test::countPixels (image, row, marker, 12), (int) scale) << scale;
    }
}


TEST_F (GutterFixture, AFoldBoxIsAWholeNumberOfPhysicalPixelsWide)
{
    auto& gutter = editor.getGutter();
    editor.translateView (0.0f, 0.0f);
    auto marker = gutter.findColour (juce::CodeEditorComponent::lineNumberTextId).withBrightness (0.35f);
    auto row = juce::Rectangle<float> (0.0f, doc.getLineY (0, TextDocument::LinePart::textTop), 1.0f, doc.getFontHeight())
                   .transformedBy (editor.getTransform());

    // The scale of 1.5 is the hard case, where one logical pixel is not a whole number of physical
    // ones.
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        // A row between the box's top and its minus sign crosses only its two sides.
        auto image = vexa::test::paintToImage (editor, scale);
        auto y = juce::roundToInt ((row.getY() + row.getHeight() * 0.35f) * scale);
        int first = -1, last = -1;

        auto s = editor.getTransform().mat00;
        auto right = gutter.getGutterWidth();

        // Walks the fold column one physical pixel at a time. The first match sets both first and
        // last, later ones move last alone, so the two end up on the box's left and right sides.
        for (int x = juce::roundToInt ((right - 15.0f * s) * scale); x < juce::roundToInt (right * scale); ++x)
            if (vexa::test::countPixels (image, { x, y, 1, 1 }, marker, 40) == 1)
                last = first < 0 ? (first = x) : x;

        ASSERT_GE (first, 0) << scale;
        // The box is the column less 4 units. With s = 1 and a scale of 1.5, b is 11 and p is 1 /
        // 1.5, so the expected width is 11 * p * 1.5 = 11 physical pixels; at a scale of 2 it is
        // 22.
        auto b = 15.0f * s - 4.0f * s;
        auto p = std::floor (scale) / scale;
        EXPECT_NEAR ((float) (last - first), std::floor (b) * p * scale, 1.5f) << scale;
    }
}

TEST_F (GutterFixture, AFoldedRangeDrawsItsBoxInTheEditorsLineNumberColour)
{
    auto& gutter = editor.getGutter();
    // Set on the editor and not on the gutter, so the two components give different answers for
    // the same colour id.
    editor.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xffff0000));
    doc.getFoldManager().toggleFold (0);
    editor.translateView (0.0f, 0.0f);

    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_gutter_folded");
    auto s = editor.getTransform().mat00;
    auto gw = gutter.getGutterWidth();
    auto row = juce::Rectangle<float> (0.0f, doc.getLineY (0, TextDocument::LinePart::textTop), 1.0f, doc.getFontHeight())
                   .transformedBy (editor.getTransform())
                   .getSmallestIntegerContainer();
    auto foldColumn = juce::Rectangle<int> (juce::roundToInt (gw - 15.0f * s), row.getY(), juce::roundToInt (15.0f * s), row.getHeight());

    // The gutter's own colour is white; the folded box follows the editor's.
    auto boxColour = juce::Colour (0xffff0000).withBrightness (0.7f);
    EXPECT_GT (vexa::test::countPixels (image, foldColumn, boxColour, 24), 10);
}

/** A window around the editor whose user picks a menu entry that is set in advance. */
struct MenuWindow final : juce::Component, vexa::WindowPrompts::Holder, private vexa::Prompts
{
    // The content is added as a child by reference and is not owned; in the test it belongs to the
    // fixture, which outlives this window.
    explicit MenuWindow (juce::Component& content)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }

    vexa::Prompts& getPrompts() override { return *this; }
    // Answers at once instead of opening a menu, so the chosen action has been started by the time
    // the click returns. The choice must therefore be set before the click.
    void chooseFromMenu (const juce::PopupMenu&, juce::Component*, Reply<int> reply) override { reply (choice); }

    // Walks depth first through the children in their order, a parent before what it contains, so
    // indexes into the result follow the order of the components on the popup.
    template <typename Type>
    juce::Array<Type*> find() const
    {
        juce::Array<Type*> found;
        // Held in a std::function because a lambda has no name by which it could call itself.
        std::function<void (const juce::Component&)> walk = [&] (const juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<Type*> (child))
                    found.add (t);

                walk (*child);
            }
        };
        walk (*this);
        return found;
    }

    int choice = 0;
};

TEST_F (GutterFixture, TheBreakpointMenuEditsTheBreakpointAndShowsItsCode)
{
    MenuWindow window (editor);
    vexa::test::showInWindow (window);
    auto& gutter = editor.getGutter();
    gutter.addBreakpoint (2);
    // A counted pointer, so the checks after the menu's actions do not depend on the gutter still
    // listing the breakpoint.
    Breakpoint::Ptr b (gutter.getBreakpointAt (2));

    auto openFromMenu = [&] (int choice) {
        window.choice = choice;
        click (2, 25.0f, juce::ModifierKeys::rightButtonModifier);
        return vexa::test::pumpUntil ([&] { return ! window.find<juce::CallOutBox>().isEmpty(); });
    };

    // The code the breakpoint puts before its line, alone and read-only.
    ASSERT_TRUE (openFromMenu (5));
    auto views = window.find<juce::TextEditor>();
    ASSERT_EQ (views.size(), 1);
    EXPECT_EQ (views[0]->getText(), "Console.stop(true); ");
    EXPECT_TRUE (views[0]->isReadOnly());
    EXPECT_EQ (views[0]->getHeight(), 24);
    window.find<juce::CallOutBox>()[0]->dismiss();
    // A dismissed box goes away through the message loop. Without this wait the next find would
    // still see the old box and its text field.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return window.find<juce::CallOutBox>().isEmpty(); }));

    ASSERT_TRUE (openFromMenu (2));
    auto editors = window.find<juce::TextEditor>();
    auto buttons = window.find<juce::ToggleButton>();
    ASSERT_EQ (editors.size(), 2);
    ASSERT_EQ (buttons.size(), 3);
    auto& condition = *editors[0];
    auto& log = *editors[1];
    EXPECT_EQ (buttons[0]->getButtonText(), "Use Condition");
    EXPECT_EQ (condition.getText(), "true");
    vexa::test::savePicture (vexa::test::paintToImage (window), "code_editor_breakpoint_popup");

    // Typed text is stored only on Return; a toggle changes the breakpoint at once.
    condition.setText ("a > 1");
    EXPECT_EQ (b->condition.toString(), "true");
    // The synchronous notification makes the button's change reach the breakpoint before the next
    // line reads it.
    buttons[0]->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) b->useCondition.getValue());
    // The text field follows the breakpoint's value, whose listeners are told later, so its
    // enabled state has to be waited for.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return ! condition.isEnabled(); }));
    EXPECT_EQ (condition.findColour (juce::TextEditor::textColourId), juce::Colour (0xff808080));
    buttons[0]->setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return condition.isEnabled(); }));
    EXPECT_EQ (condition.findColour (juce::TextEditor::textColourId), juce::Colours::white);

    log.setText ("a");
    // Return stores the text and closes the popup. The references condition and log point into
    // that popup, so they must not be used once it is gone.
    log.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return window.find<juce::CallOutBox>().isEmpty(); }));
    EXPECT_EQ (b->logExpression.toString(), "a");
    EXPECT_EQ (b->getInjectedCode ("x"), "Console.print(a); Console.stop(true); x");
    // Return in the log field stored that field alone: "a > 1" was typed into the other one
    // without Return and has not reached the breakpoint.
    EXPECT_EQ (b->condition.toString(), "true");

    // The first entry switches the breakpoint off.
    window.choice = 1;
    click (2, 25.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE ((bool) b->enabled.getValue());
    EXPECT_EQ (b->getInjectedCode ("x"), "x");

    // The fourth keeps the listeners out of changes, and turned on again tells them at once; the third removes all.
    Counter counter;
    gutter.addBreakpointListener (&counter);
    gutter.addBreakpoint (6);
    ASSERT_EQ (counter.calls, 1);
    window.choice = 4;
    click (2, 25.0f, juce::ModifierKeys::rightButtonModifier);
    // Switching the notifications off is itself silent, so the count stays at 1, as it does for
    // the breakpoint added next.
    EXPECT_FALSE (gutter.recompileOnBreakpointChange);
    EXPECT_EQ (counter.calls, 1);
    gutter.addBreakpoint (7);
    EXPECT_EQ (counter.calls, 1);
    click (2, 25.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (gutter.recompileOnBreakpointChange);
    EXPECT_EQ (counter.calls, 2);

    window.choice = 3;
    click (2, 25.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (gutter.getBreakpoints().isEmpty());
    // Unlike a shift-click, removing them all through the menu tells the listeners.
    EXPECT_EQ (counter.calls, 3);
}

TEST_F (GutterFixture, AFlashFadesAwayAndAFoldedBreakpointIsNotDrawn)
{
    auto& gutter = editor.getGutter();
    editor.translateView (0.0f, 0.0f);
    // The row of a line over the full width of the strip, in the editor's pixels.
    auto rowOf = [&] (int line) {
        return juce::Rectangle<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::textTop), 1.0f, doc.getFontHeight())
            .transformedBy (editor.getTransform())
            .getSmallestIntegerContainer()
            .withWidth ((int) gutter.getGutterWidth());
    };

    auto white = [&] { return vexa::test::countPixels (vexa::test::paintToImage (editor), rowOf (7), juce::Colours::white, 40); };
    // The row may hold near-white pixels without a flash, so the flash is judged against this
    // count and not against zero.
    auto unlit = white();
    gutter.blinkLine (8);
    EXPECT_GT (white(), unlit + 100);
    // Each round paints the editor anew until the row is back to its exact starting count, which
    // shows that the flash ends and leaves nothing behind.
    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return white() == unlit; }));

    gutter.breakpointsArmed = true;
    gutter.addBreakpoint (3);
    auto strip = juce::Rectangle<int> (0, 0, (int) gutter.getGutterWidth(), editor.getHeight());
    EXPECT_GT (vexa::test::countPixels (vexa::test::paintToImage (editor), strip, juce::Colour (0xff683333), 20), 0);
    doc.getFoldManager().toggleFold (0);
    EXPECT_EQ (vexa::test::countPixels (vexa::test::paintToImage (editor), strip, juce::Colour (0xff683333), 20), 0);
}

} // namespace
} // namespace vxed
