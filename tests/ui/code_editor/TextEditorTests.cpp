/*
 * Drives a TextEditor with synthetic keys, clicks, wheel moves and paints, then checks the text,
 * the selections, the view transform or the pixels that result. EditorFixture stacks a
 * CodeDocument, a TextDocument and an editor on each other; a test loads a text, acts on the
 * editor and reads the outcome back through text(), caret() and the document. AutocompleteFixture
 * adds a window, keyboard focus and a token collection, which the completion popup needs. Work
 * that is posted to the message queue shows up after pumpPending or pumpUntil. The system
 * clipboard is shared by the whole process, so a test that pastes fills it first.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/code_editor/Autocomplete.h"
#include "ui/code_editor/HighlightComponent.h"
#include "ui/code_editor/LanguageManager.h"
#include "ui/code_editor/SearchBoxComponent.h"
#include "ui/code_editor/TextEditor.h"
#include "ui/markdown/docs/MarkdownHelpButton.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

#include <gtest/gtest.h>

#include <random>

namespace vxed
{
namespace
{
using P = juce::Point<int>;
using vexa::test::pressKey;
using vexa::test::typeText;

// Positions are points whose x is the line and y the column, both counted from zero, so P (1, 3)
// is the fourth column of the second line. A Selection takes its caret first and its anchor
// second; with one argument it is a bare caret.
struct EditorFixture : public ::testing::Test
{
    // Starts a test from a known text with one caret, by default at (0, 0). The false keeps this
    // caret placement out of the document's caret history; the context menu test passes true where
    // it wants "Back" to have a step to take.
    void load (const juce::String& text, P caret = {})
    {
        code.replaceAllContent (text);
        // Replacing the content is an undoable edit itself. Without this call the tests that undo
        // until nothing is left would go back past the loaded text.
        code.clearUndoHistory();
        doc.setSelections ({ Selection (caret) }, false);
    }

    juce::String text() const { return code.getAllContent(); }
    P caret (int i = 0) const { return doc.getSelection (i).caret; }

    // The result tells whether the editor took the key. A false matters as much as a true here:
    // JUCE then offers the key to the parent components, so tests check it for shortcuts that
    // belong to a window.
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    {
        return pressKey (editor, keyCode, mods, c);
    }

    /** A point on the screen that the editor maps to the position p. */
    juce::Point<float> at (P p) const
    {
        // The point lies a tenth of a cell right of the character's left edge, so a click rounds
        // to column p.y and not to the next one. With a cell from 40 to 48 the centre is 44, and
        // 44 - 3.2 gives 40.8. The shift comes before the transform and so scales with the zoom.
        auto bounds = doc.getCharacterBounds (p, TextDocument::EndMode::afterLastCharacter);
        return bounds.getCentre().translated (-bounds.getWidth() * 0.4f, 0).transformedBy (editor.getTransform());
    }

    /** A press and a double-click callback with the given count, as a third click of a row brings. */
    void pressWithClicks (int clicks, juce::Point<float> where)
    {
        // One event serves both callbacks. Its position equals its mouse-down position and its two
        // times are the same, so it reads as a press that did not move, with the click count given
        // by the caller.
        auto now = juce::Time::getCurrentTime();
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), where,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor,
                            &editor, now, where, now, clicks, false);
        editor.mouseDown (e);
        editor.mouseDoubleClick (e);
    }

    // The order of these three members matters: doc is built on code and editor on doc, and
    // destruction runs the other way, so the editor goes while the documents it uses still exist.
    juce::CodeDocument code;
    TextDocument doc { code };
    TextEditor editor { doc };

    // A new component has no size, and without one there is no text area to click or paint.
    // Several tests count on exactly these numbers, such as a vertical scroll bar that starts at
    // 600 - 14 = 586.
    EditorFixture() { editor.setSize (600, 400); }
};

// JUCE's command modifier is the Command key on macOS and Ctrl elsewhere, so the tests press the
// platform's own shortcut key. The constants are plain enum values: ctrl | shift is an int that
// converts to ModifierKeys where it is passed on.
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;

// Typing "(" inserts the pair and leaves the caret between, at column 2 of "f()". Typing ")" in
// front of a ")" then adds nothing and just moves the caret to column 3.
TEST_F (EditorFixture, BracketsPairAndStepOver)
{
    load ("");
    typeText (editor, "f(");
    EXPECT_EQ (text(), "f()");
    EXPECT_EQ (caret(), P (0, 2));

    typeText (editor, ")");
    EXPECT_EQ (text(), "f()");
    EXPECT_EQ (caret(), P (0, 3));

    typeText (editor, "[");
    // The text is "f()[]" with the caret inside the square pair. One backspace takes both
    // characters, because the closing one was put there by the opening one and nothing stands
    // between them.
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "f()");

    // The less-than sign gets no partner, since in code it is mostly an operator.
    typeText (editor, "<");
    EXPECT_EQ (text(), "f()<");
}

TEST_F (EditorFixture, TheBracketFramesTakeTheEditorsTextColour)
{
    // The caret at column 5 stands behind the ")" of column 4. It is the character before the
    // caret that is matched, here with the "(" of column 2.
    load ("f (x)", P (0, 5));
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff00ff00));
    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_bracket_frames");

    // Two frames, at alpha 0x4c over the background: nothing else there is of that colour.
    auto frame = juce::Colour (0xff282829).interpolatedWith (juce::Colour (0xff00ff00), (float) 0x4c / 255.0f);
    // Blending green at 0x4c / 255, about 0.3, over the background gives roughly (28, 104, 29).
    // The tolerance of 24 leaves room for softened edges and still keeps out the pure green of the
    // text.
    EXPECT_GT (vexa::test::countPixels (image, image.getBounds(), frame, 24), 40);
}

TEST_F (EditorFixture, BracketFramesFindTheirPartnerShowRedWithoutOneAndYieldToASelection)
{
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff00ff00));
    auto frame = juce::Colour (0xff282829).interpolatedWith (juce::Colour (0xff00ff00), (float) 0x4c / 255.0f);
    // Red at about one half over the background comes to roughly (148, 20, 20). It is counted with
    // the wider tolerance of 60, against 24 for the frame colour.
    auto red = juce::Colour (0xff282829).interpolatedWith (juce::Colour (0xffff0000), (float) 0x80 / 255.0f);
    // Paints the editor anew on every call, so a count belongs to the text and selection set just
    // before it.
    auto count = [this, red] (juce::Colour c) {
        auto image = vexa::test::paintToImage (editor);
        return vexa::test::countPixels (image, image.getBounds(), c, c == red ? 60 : 24);
    };

    // The partner of the outer bracket of "(())" is the first one, not the inner one.
    load ("a (()) b", P (0, 6));
    ASSERT_TRUE (editor.isBracketMatchShown());
    auto whole = count (frame);
    EXPECT_GT (whole, 40);
    EXPECT_EQ (count (red), 0);
    // Scans the picture in columns one pixel wide from the left and returns the first that holds
    // the frame colour, which is the left edge of the leftmost frame. With no frame it returns -1,
    // which fails the comparison with any column of the text.
    auto frameLeft = [this, frame] {
        auto image = vexa::test::paintToImage (editor);
        for (int x = 0; x < image.getWidth(); ++x)
            if (vexa::test::countPixels (image, { x, 0, 1, image.getHeight() }, frame, 24) > 0)
                return (float) x;
        return -1.0f;
    };
    // Half a cell of tolerance is enough to tell the outer "(" at column 2 from the inner one at
    // column 3.
    EXPECT_NEAR (frameLeft(), at (P (0, 2)).x, doc.getCharacterCell().getWidth() * 0.5f);

    // A closing quote is matched with the nearest quote before it.
    load ("f (\"ab\", \"cd\")", P (0, 13));
    // The caret at column 13 has the quote of column 12 before it. Quotes have no direction, so
    // the search goes back to the next one, at column 9, and must not run on to those of "ab" at 3
    // and 6.
    ASSERT_TRUE (editor.isBracketMatchShown());
    EXPECT_GT (count (frame), 40);
    EXPECT_NEAR (frameLeft(), at (P (0, 9)).x, doc.getCharacterCell().getWidth() * 0.5f);

    // Without a partner the bracket alone is framed in red.
    load ("a x) b", P (0, 4));
    // The flag is true for a bracket without a partner as well, so it says that something is
    // framed; the colour tells which case it is.
    ASSERT_TRUE (editor.isBracketMatchShown());
    EXPECT_GT (count (red), 10);
    EXPECT_EQ (count (frame), 0);

    // A selection shows no frames.
    load ("a (x) b");
    // The caret stands at column 5, right behind the ")", where a bare caret would show the pair.
    // Having a selection is therefore the one thing that takes the frames away.
    doc.setSelections ({ Selection (P (0, 5), P (0, 2)) }, false);
    EXPECT_EQ (count (frame), 0);

    // At the very start there is no character before the caret to frame.
    load (")x", P (0, 0));
    // The ")" lies after the caret. It is not considered, although it is the character next to it.
    EXPECT_FALSE (editor.isBracketMatchShown());
}

TEST_F (EditorFixture, OpeningBracketWrapsTheSelection)
{
    // A balanced text gets the pair around the selection; an unbalanced one keeps the selection after the bracket.
    struct Case { const char* text; int from, to; const char* typed; const char* expected; };
    // In the last three cases the selected text holds no bracket at all; the surplus one lies
    // outside it, so the balance is judged over more than the selection. In "abc)" the ")" has no
    // partner, so typing "(" adds just the opening one and the result is "(abc)", not "(abc))".
    const Case cases[] = {
        { "abc", 0, 3, "(", "(abc)" },
        { "abc)", 0, 3, "(", "(abc)" },
        { "x [abc", 3, 6, "[", "x [[abc" },
        { "{ a", 2, 3, "{", "{ {a" },
    };

    for (auto& c : cases)
    {
        load (c.text);
        // Caret at the end and anchor at the start, as a drag to the right leaves them.
        doc.setSelections ({ Selection (P (0, c.to), P (0, c.from)) }, false);
        typeText (editor, c.typed);
        EXPECT_EQ (text(), juce::String (c.expected)) << c.text;
    }
}

TEST_F (EditorFixture, ReturnKeepsAndDeepensTheIndentation)
{
    // Column 8 is the end of the line: two tabs and the six characters of "if (x)". After "{" the
    // caret is inside "{}". Return there opens a line with one tab more, three in all, and puts
    // the closing brace on a line of its own with the two tabs of the "if".
    load ("\t\tif (x)", P (0, 8));
    typeText (editor, "{");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "\t\tif (x){\n\t\t\t\n\t\t}");
    EXPECT_EQ (caret(), P (1, 3));

    // The line break after "a;" is not inside a pair of braces, so it just repeats the three tabs
    // of its line.
    typeText (editor, "a;\nb;");
    EXPECT_EQ (text(), "\t\tif (x){\n\t\t\ta;\n\t\t\tb;\n\t\t}");
}

TEST_F (EditorFixture, ShiftReturnEndsTheStatement)
{
    // The caret is between "foo" and "()". Shift+Return does not split the line there: it puts the
    // semicolon at the end of the line and opens a new one below with the same tab.
    load ("\tfoo()", P (0, 4));
    press (juce::KeyPress::returnKey, shift);
    EXPECT_EQ (text(), "\tfoo();\n\t");
}

TEST_F (EditorFixture, CtrlReturnOpensABlockBelowAndOtherShortcutsPassOn)
{
    // The caret is within "if", yet the line stays whole. The block goes below it at the same
    // indentation, and the caret ends on its inner line behind two tabs.
    load ("\tif (x)", P (0, 3));
    EXPECT_TRUE (press (juce::KeyPress::returnKey, ctrl));
    EXPECT_EQ (text(), "\tif (x)\n\t{\n\t\t\n\t}");
    EXPECT_EQ (caret(), P (2, 2));

    // Ctrl+S comes with its character as a real key press does. The editor must neither take the
    // key nor type an "s".
    EXPECT_FALSE (press ('s', ctrl, 's'));
    EXPECT_EQ (text(), "\tif (x)\n\t{\n\t\t\n\t}");
}

TEST_F (EditorFixture, SeveralCaretsTypeAtOnceAndUndoRestores)
{
    const juce::String original ("one\ntwo\nthree");
    load (original, P (0, 3));
    // Alt+Down adds a caret one line below at the same column, so two presses give (0, 3), (1, 3)
    // and (2, 3). In "three" that lies inside the word, hence "thrX()ee" below.
    press (juce::KeyPress::downKey, alt);
    press (juce::KeyPress::downKey, alt);
    ASSERT_EQ (doc.getNumSelections(), 3);

    typeText (editor, "X(");
    // Pairing happens at each of the three carets. A caret started at column 3 and moved by "X"
    // and "(" to 5, with its ")" behind it.
    EXPECT_EQ (text(), "oneX()\ntwoX()\nthrX()ee");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (caret (i), P (i, 5));

    // Each caret stands inside its own empty pair, so one backspace removes three pairs.
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "oneX\ntwoX\nthrXee");

    // How the edits above group into undo steps is not fixed here. The loop stops at the original
    // text and is capped at 10 presses, so a history that never gets there fails the check below
    // and does not hang.
    for (int i = 0; i < 10 && text() != original; ++i)
        press ('z', ctrl);

    EXPECT_EQ (text(), original);
}

TEST_F (EditorFixture, APauseInTypingEndsAnUndoStep)
{
    load ("");
    typeText (editor, "ab");
    // Calls the timer's callback directly to stand for a pause, with no waiting. It closes the
    // current undo step, so "cd" becomes a step of its own; without it one undo could take all
    // four letters.
    editor.timerCallback();
    typeText (editor, "cd");
    press ('z', ctrl);
    EXPECT_EQ (text(), "ab");
    press ('z', ctrl);
    EXPECT_EQ (text(), "");
}

TEST_F (EditorFixture, TwoCaretsOnOneLineEachBreakItAtTheirOwnPlace)
{
    load ("abcd");
    doc.setSelections ({ Selection (P (0, 1)), Selection (P (0, 3)) }, false);
    editor.insert ("\n");
    EXPECT_EQ (text(), "a\nbc\nd");
    EXPECT_EQ (caret (0), P (1, 0));
    EXPECT_EQ (caret (1), P (2, 0));
}

TEST_F (EditorFixture, BackspaceAndDeleteOnSelections)
{
    load ("abcdef\nghijkl");
    // The selection runs over the line end: "cdef", the line break and "gh" go, and the rest of
    // both lines joins to "abijkl".
    doc.setSelections ({ Selection (P (0, 2), P (1, 2)) }, false);
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "abijkl");

    // Here the caret is the left end of the selection. The caret ends at column 1 either way,
    // because it goes to where the deleted text began.
    doc.setSelections ({ Selection (P (0, 1), P (0, 4)) }, false);
    press (juce::KeyPress::deleteKey);
    EXPECT_EQ (text(), "akl");
    EXPECT_EQ (caret(), P (0, 1));

    // With Shift the key is left to others, even though there is text before the caret that could
    // be deleted.
    EXPECT_FALSE (press (juce::KeyPress::backspaceKey, shift));
}

TEST_F (EditorFixture, TabIndentsAndShiftTabRemovesOnlyLeadingWhitespace)
{
    load ("a\n  b\nc");
    // Tab over a selection of several lines indents them and does not replace the text. One tab
    // goes to the start of each line, in front of the two spaces of "  b" as well.
    doc.setSelections ({ Selection (P (2, 1), P (0, 0)) }, false);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (text(), "\ta\n\t  b\n\tc");

    press (juce::KeyPress::tabKey, shift);
    EXPECT_EQ (text(), "a\n  b\nc");

    // A block whose first line starts with code stays where it is.
    EXPECT_TRUE (press (juce::KeyPress::tabKey, shift));
    // The key still counts as taken. Otherwise Shift+Tab would go on to the window, where it moves
    // the keyboard focus.
    EXPECT_EQ (text(), "a\n  b\nc");

    // Otherwise every line that starts with a space or a tab loses that one character, and the rest keep theirs.
    doc.setSelections ({ Selection (P (2, 1), P (1, 0)) }, false);
    press (juce::KeyPress::tabKey, shift);
    EXPECT_EQ (text(), "a\n b\nc");
    EXPECT_EQ (doc.getSelection (0), Selection (P (2, 1), P (1, 0)));

    // The block has an empty line in its middle. It has no character to lose and must not take one
    // from its neighbours or end the loop: "\t\tx" loses one tab and "    y" one of its four
    // spaces.
    load ("\t\tx\n\n    y", P (2, 2));
    doc.setSelections ({ Selection (P (2, 2), P (0, 1)) }, false);
    press (juce::KeyPress::tabKey, shift);
    EXPECT_EQ (text(), "\tx\n\n   y");
}

TEST_F (EditorFixture, SteppingOverAClosingBracketClearsTheOccurrenceHighlights)
{
    load ("f (foo) foo");
    auto point = doc.getCharacterBounds (P (0, 5), TextDocument::EndMode::afterLastCharacter).getCentre().transformedBy (editor.getTransform());
    // The double click at column 5 selects the "foo" in the brackets. The one highlight is its
    // other occurrence, at column 8.
    vexa::test::Mouse (editor).doubleClick (point);
    ASSERT_EQ (editor.getTokenHighlights().size(), 1);

    // Placing the caret from code leaves the highlights alone. The typed ")" then changes no text,
    // since it steps over the one at column 6, so the clearing asserted below cannot come from a
    // text change.
    doc.setSelections ({ Selection (P (0, 6)) }, false);
    ASSERT_EQ (editor.getTokenHighlights().size(), 1);
    typeText (editor, ")");
    EXPECT_EQ (text(), "f (foo) foo");
    EXPECT_EQ (caret(), P (0, 7));
    EXPECT_TRUE (editor.getTokenHighlights().isEmpty());
}

TEST_F (EditorFixture, CtrlLetterKeysTakeTheirModifiersExactly)
{
    load ("one\ntwo", P (1, 1));
    typeText (editor, "x");
    ASSERT_EQ (text(), "one\ntxwo");

    // Another modifier makes it another key press, which the editor leaves to the window.
    EXPECT_FALSE (press ('z', ctrl | alt));
    EXPECT_FALSE (press ('a', ctrl | shift));
    // Ctrl+Y is no redo here; Ctrl+Shift+Z is, as shown below. Were it taken, the typed "x" or the
    // undo history could change unseen.
    EXPECT_FALSE (press ('y', ctrl));
    EXPECT_EQ (text(), "one\ntxwo");
    EXPECT_EQ (doc.getNumSelections(), 1);
    EXPECT_TRUE (doc.getSelection (0).isCollapsed());

    EXPECT_TRUE (press ('z', ctrl));
    EXPECT_EQ (text(), "one\ntwo");
    EXPECT_TRUE (press ('z', ctrl | shift));
    EXPECT_EQ (text(), "one\ntxwo");

    // Ctrl+L selects the caret's line without its line break, Ctrl+A the whole text.
    EXPECT_TRUE (press ('l', ctrl));
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "txwo");
    EXPECT_TRUE (press ('a', ctrl));
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "one\ntxwo");

    // Ctrl with "+" and "-" zooms; "=" is no plus.
    auto zoom = editor.getZoomFactor();
    // The character decides here and not the key code alone. "+" needs Shift on many keyboards, so
    // Shift is allowed with it, while the unshifted "=" of the same key passes on.
    EXPECT_TRUE (press ('+', ctrl | shift, '+'));
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), zoom * 1.1f);
    EXPECT_TRUE (press ('-', ctrl, '-'));
    // The two steps are factors of 1.1 and 0.9, so one in and one out ends at 0.99 of the start
    // and not at the start.
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), zoom * 1.1f * 0.9f);
    EXPECT_FALSE (press ('=', ctrl, '='));
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), zoom * 1.1f * 0.9f);

    // The error rule takes Ctrl+e and Ctrl+Shift+e only.
    auto start = juce::CodeDocument::Position (code, 0, 1).getPosition();
    editor.setCurrentError (std::make_unique<ErrorMarker> (doc, start, start + 2, "Bad"));
    doc.setSelections ({ Selection (P (1, 0)) }, false);
    EXPECT_FALSE (press ('e', ctrl | alt));
    EXPECT_TRUE (doc.getSelection (0).isCollapsed());
    EXPECT_TRUE (press ('e', ctrl | shift));
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "ne");
}

TEST_F (EditorFixture, OwnerKeysComeFirstAndTabsAndWordDeletionsFollowTheirRules)
{
    load ("alpha beta", P (0, 5));
    juce::Array<int> asked;
    // The functions are called in the order they were added, and the first that returns true ends
    // the row: for "q" the list holds 1 alone, and the editor types nothing. For "w" both decline
    // and the letter is typed.
    editor.keyPressFunctions.add ([&asked] (const juce::KeyPress& k) { asked.add (1); return k.getKeyCode() == 'q'; });
    editor.keyPressFunctions.add ([&asked] (const juce::KeyPress&) { asked.add (2); return false; });

    EXPECT_TRUE (press ('q', {}, 'q'));
    EXPECT_EQ (asked, juce::Array<int> ({ 1 }));
    EXPECT_EQ (text(), "alpha beta");
    asked.clearQuick();
    typeText (editor, "w");
    EXPECT_EQ (asked, juce::Array<int> ({ 1, 2 }));
    EXPECT_EQ (text(), "alphaw beta");
    // The functions hold a reference to a local array, while the editor is a fixture member that
    // outlives it. Removing them also keeps the key presses below out of their way.
    editor.keyPressFunctions.clear();

    // A typed tab is inserted only where the editor asks for it.
    EXPECT_FALSE (press (juce::KeyPress::tabKey, {}, '\t'));
    // Without a selection and without the setting the tab passes on, which lets a window use it to
    // move the focus.
    EXPECT_EQ (text(), "alphaw beta");
    editor.insertTabCharacter = true;
    EXPECT_TRUE (press (juce::KeyPress::tabKey, {}, '\t'));
    EXPECT_EQ (text(), "alphaw\t beta");

    // Ctrl+Backspace deletes back to the start of the word, Ctrl+Delete forward to the next one.
    load ("alpha beta gamma", P (0, 8));
    // The caret is inside "beta", at column 8. Back to the start of the word are columns 6 and 7,
    // "be", which leaves "ta".
    EXPECT_TRUE (press (juce::KeyPress::backspaceKey, ctrl));
    EXPECT_EQ (text(), "alpha ta gamma");
    EXPECT_EQ (caret(), P (0, 6));
    EXPECT_TRUE (press (juce::KeyPress::deleteKey, ctrl));
    // From the caret the deletion takes "ta" and leaves the space behind it. That is why two
    // spaces remain between the words.
    EXPECT_EQ (text(), "alpha  gamma");

    // Backspace with Shift is not taken.
    EXPECT_FALSE (press (juce::KeyPress::backspaceKey, shift));
    EXPECT_EQ (text(), "alpha  gamma");
}

TEST_F (EditorFixture, InsertingNothingStopsTheCompletionTimer)
{
    load ("abc", P (0, 3));
    // A minute is far longer than the test runs, so the timer cannot fire by itself and a stopped
    // timer can only be the work of insert.
    editor.getAutocompleteTimer().startTimer (60000);
    // An empty insertion counts as done and changes no text, but it still has to end a completion
    // that was about to open.
    EXPECT_TRUE (editor.insert ({}));
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());
    EXPECT_EQ (text(), "abc");
}

TEST_F (EditorFixture, QuotesInsideAStringAndCommentsOverAMix)
{
    // An odd number of quotes before the caret: one quote, or a step over the quote at the caret.
    load ("x = \"ab", P (0, 7));
    // One quote stands before the caret, at column 4, so the caret is inside a string and the
    // typed quote closes it alone.
    typeText (editor, "\"");
    EXPECT_EQ (text(), "x = \"ab\"");
    load ("x = \"ab\"", P (0, 7));
    // The count before the caret is one again, but now the closing quote is the next character.
    // Typing it moves the caret from 7 to 8.
    typeText (editor, "\"");
    EXPECT_EQ (text(), "x = \"ab\"");
    EXPECT_EQ (caret(), P (0, 8));

    // Outside a string a pair is typed.
    load ("x = ", P (0, 4));
    typeText (editor, "\"");
    EXPECT_EQ (text(), "x = \"\"");
    EXPECT_EQ (caret(), P (0, 5));

    // Commented and uncommented lines together: nothing changes and the key is not taken.
    load ("//a\nb");
    doc.setSelections ({ Selection (P (0, 0)), Selection (P (1, 0)) }, false);
    EXPECT_FALSE (press ('/', ctrl, '/'));
    EXPECT_EQ (text(), "//a\nb");

    // The token command selects the identifier around every caret.
    load ("one two", P (0, 1));
    // Ctrl+W works on each caret: (0, 1) lies in "one" and (0, 5) in "two".
    doc.addSelection (Selection (P (0, 5)));
    EXPECT_TRUE (press ('w', ctrl));
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "one");
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (1)), "two");
}

TEST_F (EditorFixture, CommentsToggleOnAllCaretLines)
{
    load ("a\n\tb\nc");
    doc.setSelections ({ Selection (P (0, 0)), Selection (P (1, 1)), Selection (P (2, 1)) }, false);
    press ('/', ctrl, '/');
    EXPECT_EQ (text(), "//a\n\t//b\n//c");
    press ('/', ctrl, '/');
    EXPECT_EQ (text(), "a\n\tb\nc");
}

TEST_F (EditorFixture, NextOccurrenceAddsOneSelection)
{
    load ("foo\nfoo\nfoo");
    doc.setSelections ({ Selection (P (0, 3), P (0, 0)) }, false);
    press ('d', ctrl);
    ASSERT_EQ (doc.getNumSelections(), 2);
    EXPECT_EQ (doc.getSelection (1).getStart(), P (1, 0));
    press ('d', ctrl);
    press ('d', ctrl);
    EXPECT_EQ (doc.getNumSelections(), 3);

    load ("foo\r\nbar foo\r\n");
    // The caret is left of the anchor here, and the added selection takes the same direction:
    // caret at column 4, anchor at 7. The text has line ends of two characters, which must not
    // shift the columns or positions found.
    doc.setSelections ({ Selection (P (0, 0), P (0, 3)) }, false);
    press ('d', ctrl);
    ASSERT_EQ (doc.getNumSelections(), 2);
    EXPECT_EQ (doc.getSelection (1).caret, P (1, 4));
    EXPECT_EQ (doc.getSelection (1).anchor, P (1, 7));
}

TEST_F (EditorFixture, CutStoresEverySelectionAndPasteGivesEachCaretItsOwn)
{
    load ("ab\ncd");
    doc.setSelections ({ Selection (P (0, 1), P (0, 0)), Selection (P (1, 1), P (1, 0)) }, false);
    press ('x', ctrl);
    EXPECT_EQ (text(), "b\nd");
    // The system clipboard gets the text of the first selection alone. That the second caret
    // receives "c" below shows that the text of each caret is kept apart from it.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "a");

    press ('v', ctrl);
    EXPECT_EQ (text(), "ab\ncd");
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 1)));
    EXPECT_EQ (doc.getSelection (1), Selection (P (1, 1)));

    // Pasted over selected text, each caret ends after its own text.
    doc.setSelections ({ Selection (P (0, 2), P (0, 1)), Selection (P (1, 2), P (1, 1)) }, false);
    press ('v', ctrl);
    EXPECT_EQ (text(), "aa\ncc");
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 2)));
    EXPECT_EQ (doc.getSelection (1), Selection (P (1, 2)));
    // This paste over selected text takes two undo presses to bring back.
    press ('z', ctrl);
    press ('z', ctrl);
    ASSERT_EQ (text(), "ab\ncd");

    // A later copy of one selection replaces what the several ones stored.
    doc.setSelections ({ Selection (P (0, 2), P (0, 0)) }, false);
    // Now a single text, "ab", is stored. Both carets get it whole, in front of what their lines
    // already hold.
    press ('c', ctrl);
    doc.setSelections ({ Selection (P (0, 0)), Selection (P (1, 0)) }, false);
    press ('v', ctrl);
    EXPECT_EQ (text(), "abab\nabcd");
}

TEST_F (EditorFixture, CutOfACaretTakesItsLineAndPerCaretTextsNeedTheirClipboard)
{
    // A caret alone cuts its whole line, however many carets there are.
    load ("aa\n  bb\n  cc\ndd");
    doc.setSelections ({ Selection (P (1, 1)), Selection (P (3, 1)) }, false);
    // Of the two carets, the first one's line goes and "dd" stays. The cut text starts with the
    // line break before the line, which is what joins "aa" to "  cc".
    press ('x', ctrl);
    EXPECT_EQ (text(), "aa\n  cc\ndd");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "\n  bb");
    EXPECT_EQ (caret(), P (1, 0));

    // From column 7 the caret ends at column 4 of the line that moved up, where its code starts;
    // in the case above it went from column 1 to column 0.
    load ("aaaaaaaa\n    bbbbbb\n    cccccc", P (1, 7));
    press ('x', ctrl);
    EXPECT_EQ (text(), "aaaaaaaa\n    cccccc");
    EXPECT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (caret(), P (1, 4));

    // Texts copied from three carets go back one to a caret, unless other text was put on the clipboard since.
    load ("a1\nb2\nc3");
    doc.setSelections ({ Selection (P (0, 1), P (0, 0)), Selection (P (1, 1), P (1, 0)), Selection (P (2, 1), P (2, 0)) }, false);
    press ('c', ctrl);
    // The clipboard now differs from what the copy put there, so the three stored texts are out of
    // date. All carets get "z", behind the two characters of their lines.
    juce::SystemClipboard::copyTextToClipboard ("z");
    doc.setSelections ({ Selection (P (0, 2)), Selection (P (1, 2)), Selection (P (2, 2)) }, false);
    press ('v', ctrl);
    EXPECT_EQ (text(), "a1z\nb2z\nc3z");
}

TEST_F (EditorFixture, CopyTakesTheCaretLineAndPasteFollowsTheIndentation)
{
    load ("zero\n  one\ntwo", P (1, 3));
    // With a bare caret the line is copied with the break in front of it, as a cut stores it.
    press ('c', ctrl);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "\n  one");

    juce::SystemClipboard::copyTextToClipboard ("    a\n        b");
    load ("x\n  \ny", P (1, 2));
    // The caret follows two blanks. The four spaces that both pasted lines share give way to those
    // two and the difference between the lines stays: 4 - 4 + 2 = 2 for "a" and 8 - 4 + 2 = 6 for
    // "b".
    press ('v', ctrl);
    EXPECT_EQ (text(), "x\n  a\n      b\ny");

    load ("x = ", P (0, 4));
    // Behind code the text goes in as it is: "x = " followed by the four spaces of the first line.
    press ('v', ctrl);
    EXPECT_EQ (text(), "x =     a\n        b");

    // Cutting only blanks removes them and keeps the clipboard.
    load ("a   b");
    // The selection holds three spaces. Storing them would lose a useful clipboard for nothing, so
    // the text of the paste above is expected to be still there.
    doc.setSelections ({ Selection (P (0, 4), P (0, 1)) }, false);
    press ('x', ctrl);
    EXPECT_EQ (text(), "ab");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "    a\n        b");
}

/** Offers the names it is given; a call's insert text carries its arguments. */
struct FixedProvider : public TokenCollection::Provider
{
    // A token whose searched text is the bare name, while what gets inserted is the name with its
    // arguments. "print" is matched against the typed word and "print (a, b)" goes into the
    // document.
    struct Call : public TokenCollection::Token
    {
        Call (const juce::String& name, const juce::String& args) : Token (name), arguments (args) {}
        juce::String getInsertText (const juce::String&) const override { return text + arguments; }
        vexa::DocLink getDocLink() const override { return vexa::DocLink::createWithoutRoot ("api/" + text); }
        juce::String arguments;
    };

    explicit FixedProvider (juce::StringArray n) : names (std::move (n)) {}

    // Makes new tokens on every call, so a rebuild of the collection sees the names and help texts
    // as they are at that time.
    void addTokens (TokenCollection::Token::List& list) override
    {
        for (auto& n : names)
        {
            // The first space parts the name from the arguments and goes to the latter: "print (a,
            // b)" becomes "print" and " (a, b)". A name without a space, such as "position", is
            // taken whole and gets empty arguments.
            auto* call = new Call (n.upToFirstOccurrenceOf (" ", false, false), n.fromFirstOccurrenceOf (" ", true, false));
            // For a name with no entry the map's index operator adds an empty string, so such a
            // token has no help text.
            call->helpText = helpTexts[call->text];
            list.add (call);
        }
    }

    juce::StringArray names;
    // Fill this before the collection asks for its tokens: addTokens copies the text into the
    // token, and a later change reaches only tokens made after it.
    std::map<juce::String, juce::String> helpTexts;
};

struct AutocompleteFixture : public EditorFixture
{
    // The popup depends on keyboard focus, which a component gets only while it is on screen, so
    // the window comes first.
    AutocompleteFixture()
    {
        vexa::test::showInWindow (editor);
        editor.grabKeyboardFocus();
        bool pending = true;
        editor.attachTokenCollectionIfLanguage ("VexaScript", collection, pending);
        // The tests count on these names: "pr" finds two entries with "print" first, and "po"
        // finds "position" alone.
        collection->addTokenProvider (new FixedProvider ({ "print (a, b)", "printLine ()", "position" }));
    }

    /** The popup hears the editor's keys first, as a key listener does. */
    bool key (int keyCode, juce::ModifierKeys mods = {})
    {
        // The popup is looked up on every key, because the one before may have closed it. A key
        // that it does not take goes on to the editor; the left arrow closes the popup and moves
        // the caret that way.
        if (auto* popup = editor.getAutocompletePopup())
            if (popup->keyPressed (juce::KeyPress (keyCode, mods, 0), &editor))
                return true;

        return press (keyCode, mods);
    }

    TokenCollection::Ptr collection { new TokenCollection (false) };
};

TEST_F (AutocompleteFixture, AnAcceptedCallTabsThroughItsParameters)
{
    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    auto* popup = editor.getAutocompletePopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getNumItems(), 2);
    EXPECT_EQ (popup->getItem (0)->token->text, "print");

    // Return accepts the entry, but the popup may not be deleted inside its own key callback, so
    // the work is done later and needs the pump below.
    key (juce::KeyPress::returnKey);
    vexa::test::pumpPending();

    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (text(), "x = print (a, b);");
    ASSERT_EQ (editor.getParameterSelections().size(), 2);
    // In "x = print (a, b);" the "a" is column 11 and the "b" column 14. The first stop is
    // selected right away, so that typing replaces it.
    EXPECT_EQ (doc.getSelection (0).getStart(), P (0, 11));
    EXPECT_EQ (doc.getSelection (0).getEnd(), P (0, 12));

    // A painted tab stop is outlined as a selection over its text would be.
    vexa::test::savePicture (vexa::test::paintToImage (editor), "code_editor_tab_stops");

    for (auto* stop : editor.getParameterSelections())
    {
        auto expected = HighlightComponent::getOutlinePath (doc, stop->getSelection()).getBounds().transformedBy (editor.getTransform());
        EXPECT_EQ (stop->area.getBounds(), expected);
    }

    // On a tab stop an opening bracket replaces the "a" and does not wrap it, unlike over an
    // ordinary selection: the result is "[]" and not "[a]".
    typeText (editor, "[");
    EXPECT_EQ (text(), "x = print ([], b);");
    press (juce::KeyPress::backspaceKey);
    typeText (editor, "left");
    EXPECT_EQ (text(), "x = print (left, b);");
    press (juce::KeyPress::tabKey);
    // "left" is three characters longer than "a", and the second stop has moved along from 14 to
    // 17.
    EXPECT_EQ (doc.getSelection (0).getStart(), P (0, 17));
    EXPECT_EQ (doc.getSelection (0).getEnd(), P (0, 18));

    // Tab on the last stop leaves the call: no stop is active and the caret goes behind the ")" of
    // column 18.
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (editor.getCurrentParameterSelection(), nullptr);
    EXPECT_EQ (caret(), P (0, 19));
}

TEST_F (AutocompleteFixture, ReturnOnATabStopFillsItAndMovesOnAndAClickedRowIsAccepted)
{
    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    key (juce::KeyPress::returnKey);
    vexa::test::pumpPending();
    ASSERT_EQ (editor.getCurrentParameterSelection(), editor.getParameterSelections()[0]);
    // Starts a new undo step after the call was inserted. Otherwise the undo below could take the
    // call back together with what was typed into it.
    code.getUndoManager().beginNewTransaction();

    typeText (editor, "po");
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    ASSERT_EQ (editor.getAutocompletePopup()->getSelectedInsertText(), "position");
    key (juce::KeyPress::returnKey);

    // At once, with no stops of its own: the entry fills the first stop and the second becomes the active one.
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (text(), "x = print (position, b);");
    EXPECT_EQ (editor.getCurrentParameterSelection(), editor.getParameterSelections()[1]);
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "b");

    // Undo of that step takes the entry back and makes the first stop the active one again.
    auto stops = editor.getParameterSelections();
    press ('z', ctrl);
    EXPECT_EQ (text(), "x = print (a, b);");
    EXPECT_EQ (editor.getParameterSelections(), stops);
    EXPECT_EQ (editor.getCurrentParameterSelection(), stops[0]);

    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    auto* popup = editor.getAutocompletePopup();
    ASSERT_NE (popup, nullptr);
    auto* row = popup->getItem (1);
    ASSERT_EQ (row->token->text, "printLine");
    // The click goes to the row itself in its own coordinates. After the pump the popup is gone
    // and its rows with it, so neither pointer is used again.
    vexa::test::Mouse (*row).click (row->getLocalBounds().getCentre().toFloat());
    vexa::test::pumpPending();
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (text(), "x = printLine ();");
}

TEST_F (AutocompleteFixture, AClickOnADrawnTabStopMakesItTheActiveOne)
{
    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    key (juce::KeyPress::returnKey);
    vexa::test::pumpPending();
    ASSERT_EQ (editor.getParameterSelections().size(), 2);
    auto second = editor.getParameterSelections()[1];
    ASSERT_EQ (editor.getCurrentParameterSelection(), editor.getParameterSelections()[0]);

    // Every stop is tinted, and the active one outlined.
    auto image = vexa::test::paintToImage (editor);
    // The outline's blue at 0x66 / 255 = 0.4 over the background comes to about (24, 99, 127).
    auto outline = juce::Colour (0xff282829).interpolatedWith (juce::Colour (0xff00bcff), (float) 0x66 / 255.0f);
    // Two pixels are added on all sides, because an outline is drawn along the edge of the box and
    // partly outside it.
    auto near = [] (juce::Rectangle<float> r) { return r.expanded (2.0f).getSmallestIntegerContainer(); };
    EXPECT_GT (vexa::test::countPixels (image, near (editor.getParameterSelections()[0]->area.getBounds()), outline, 30), 10);
    EXPECT_EQ (vexa::test::countPixels (image, near (second->area.getBounds()), outline, 30), 0);

    vexa::test::Mouse (editor).click (second->area.getBounds().getCentre());
    EXPECT_EQ (editor.getCurrentParameterSelection(), second);
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "b");
    EXPECT_EQ (editor.getParameterSelections().size(), 2);

    // A click beside the boxes releases the active one and places a caret.
    vexa::test::Mouse (editor).click (at (P (0, 2)));
    EXPECT_EQ (editor.getCurrentParameterSelection(), nullptr);
    EXPECT_EQ (caret(), P (0, 2));
}

TEST_F (AutocompleteFixture, ANewLineEndsTheTabStopsOfAnAcceptedCall)
{
    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    key (juce::KeyPress::returnKey);
    vexa::test::pumpPending();
    ASSERT_EQ (editor.getParameterSelections().size(), 2);

    // The arrow leaves the caret behind the "a", at column 12, where the line is then broken.
    // Stops spread over two lines are not kept.
    press (juce::KeyPress::rightKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "x = print (a\n, b);");
    EXPECT_TRUE (editor.getParameterSelections().isEmpty());
    EXPECT_EQ (editor.getCurrentParameterSelection(), nullptr);
}

TEST_F (AutocompleteFixture, TheDocumentationLinkIsThatOfThePopupsSelectedEntry)
{
    const auto& documented = static_cast<const vexa::ComponentWithDocumentation&> (editor);
    load ("x = pr;", P (0, 6));
    // Without a popup there is no entry to ask, and the link is not valid.
    EXPECT_FALSE (documented.getDocumentationLink().isValid());

    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    // The popup opens with its first entry selected; one step down reaches index 1, "printLine",
    // whose token builds the link from its own name.
    key (juce::KeyPress::downKey);
    ASSERT_EQ (editor.getAutocompletePopup()->getSelectedIndex(), 1);
    EXPECT_EQ (documented.getDocumentationLink().getLinkText(), juce::String ("api/printLine"));
}

TEST_F (AutocompleteFixture, TheTimerOpensThePopupAndKeysSteerIt)
{
    // Typing in a document of one line starts the timer; loading a whole new text does not.
    load ("", P (0, 0));
    typeText (editor, "po");
    EXPECT_TRUE (editor.isAutocompleteTimerRunning());
    // Runs the timer's callback by hand, so the test need not wait. The timer is expected to have
    // stopped by itself afterwards.
    editor.getAutocompleteTimer().timerCallback();
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (editor.getAutocompletePopup()->getNumItems(), 1);
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());
    code.replaceAllContent ("a\nb");
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());
    load ("po", P (0, 2));

    // Typing on filters the open popup; the only match equal to the word closes it.
    typeText (editor, "sition");
    editor.updateAutocomplete (false);
    vexa::test::pumpPending();
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);

    // Escape closes without inserting; cursor left closes and still moves the caret. The timer that the typing above
    // started ends with the new text, or it would open the popup again after the escape.
    typeText (editor, "n");
    load ("pri", P (0, 3));
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    key (juce::KeyPress::downKey);
    EXPECT_EQ (editor.getAutocompletePopup()->getSelectedIndex(), 1);
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    vexa::test::pumpPending();
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (text(), "pri");

    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    // The popup does not use this key up: it closes, and the caret still goes from column 3 to 2.
    key (juce::KeyPress::leftKey);
    vexa::test::pumpPending();
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_EQ (caret(), P (0, 2));

    // A comment never completes.
    load ("// pri", P (0, 6));
    editor.updateAutocomplete (false);
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
}

TEST_F (AutocompleteFixture, LooksRightWithItsHelpBelow)
{
    auto* provider = new FixedProvider ({ "printValue (value)" });
    // Set before the provider joins the collection and the rebuild runs, since the text is copied
    // into the token at that time.
    provider->helpTexts["printValue"] = "Prints a **value** to the console.";
    collection->addTokenProvider (provider);
    collection->rebuildSynchronously();
    load ("pri", P (0, 3));
    editor.updateAutocomplete (false);
    auto* popup = editor.getAutocompletePopup();
    ASSERT_NE (popup, nullptr);
    // The two "print" names of the fixture and the new one, which comes last. Two steps down from
    // the first row therefore reach it.
    ASSERT_EQ (popup->getNumItems(), 3);
    EXPECT_EQ (popup->getHelpPopup(), nullptr); // no help before a key

    key (juce::KeyPress::downKey);
    key (juce::KeyPress::downKey);
    ASSERT_EQ (popup->getSelectedToken()->text, "printValue");
    auto* help = popup->getHelpPopup();
    ASSERT_NE (help, nullptr);
    EXPECT_TRUE (help->isVisible());
    EXPECT_EQ (help->getPosition(), popup->getBounds().getBottomLeft());
    EXPECT_EQ (help->getWidth(), 300);

    auto* window = editor.getTopLevelComponent();
    auto image = vexa::test::paintToImage (*window);
    vexa::test::savePicture (image, "code_editor_autocomplete");
    // The row's bounds are relative to the popup and the picture shows the whole window, so they
    // are converted before the pixels are counted. The help view below is converted from its
    // parent for the same reason.
    auto selectedRow = window->getLocalArea (popup, popup->getItem (2)->getBounds());
    EXPECT_GT (vexa::test::countPixels (image, selectedRow, juce::Colour (0xff5e5e5e), 10), 100);
    EXPECT_GT (vexa::test::countPixels (image, window->getLocalArea (help->getParentComponent(), help->getBounds()), juce::Colour (0xff333333), 2), 1000);

    // A token without help hides the view.
    key (juce::KeyPress::upKey);
    // The view is hidden and not deleted, so the pointer from above can still be asked.
    EXPECT_FALSE (help->isVisible());
}

TEST_F (AutocompleteFixture, FocusInTheHelpKeepsThePopupAndFocusElsewhereClosesIt)
{
    load ("pr", P (0, 2));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);

    auto* window = editor.getTopLevelComponent();
    vexa::SimpleMarkdownDisplay help;
    juce::Component elsewhere;

    // Both components get the same place and may take the focus, so their type is what tells them
    // apart for the popup.
    for (auto* c : { static_cast<juce::Component*> (&help), &elsewhere })
    {
        c->setBounds (0, 0, 50, 50);
        c->setWantsKeyboardFocus (true);
        window->addAndMakeVisible (c);
    }

    help.grabKeyboardFocus();
    vexa::test::pumpPending();
    EXPECT_NE (editor.getAutocompletePopup(), nullptr);

    // The focus goes back to the editor first. The second case then starts where the first did,
    // with the popup open and the editor focused.
    editor.grabKeyboardFocus();
    elsewhere.grabKeyboardFocus();
    vexa::test::pumpPending();
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
}

TEST_F (AutocompleteFixture, AnAcceptedBlockKeepsTheIndentationAndFolds)
{
    collection->addTokenProvider (new FixedProvider ({ "loop {\n\tstep();\n}" }));
    collection->rebuildSynchronously();
    load ("\tlo", P (0, 3));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    // The false closes at once, and the text is inserted before the call returns, so no pump is
    // needed.
    editor.closeAutocomplete (false, editor.getAutocompletePopup()->getItem (0)->token->getInsertText ("lo"), {});

    // The block's own lines have no knowledge of where they go. Its second and third line get the
    // tab of the line it is accepted on, which makes two tabs before "step" and one before the
    // brace.
    EXPECT_EQ (text(), "\tloop {\n\t\tstep();\n\t}");
    ASSERT_EQ (doc.getFoldManager().getRoots().size(), 1);
    EXPECT_EQ (doc.getFoldManager().getRoots()[0]->getLineRange(), juce::Range<int> (0, 3));
}

TEST_F (AutocompleteFixture, InsideANamespaceItsNameIsDroppedWithTheArgumentRanges)
{
    load ("namespace Foo\n{\n    Fo\n}", P (2, 6));
    // None of the fixture's names contains "Fo". The true asks for the popup all the same, which
    // the test needs in order to close it with a text of its own.
    editor.updateAutocomplete (true);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    // The ranges count from the start of "Foo.bar (x, y)". With the four characters of "Foo."
    // dropped they have to move too: 9 becomes 5 and 12 becomes 8, which are "x" and "y" in "bar
    // (x, y)".
    editor.closeAutocomplete (false, "Foo.bar (x, y)", juce::Array<juce::Range<int>> { juce::Range<int> (9, 10), juce::Range<int> (12, 13) });

    EXPECT_EQ (text(), "namespace Foo\n{\n    bar (x, y)\n}");
    ASSERT_EQ (editor.getParameterSelections().size(), 2);
    EXPECT_EQ (doc.getTextInSelection (editor.getParameterSelections()[0]->getSelection()), "x");
    EXPECT_EQ (doc.getTextInSelection (editor.getParameterSelections()[1]->getSelection()), "y");
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "x");

    // A tab stop's tooltip is its first text, below its box.
    vexa::test::paintToImage (editor);
    auto box = editor.getParameterSelections()[1]->area.getBounds();
    auto tip = editor.getTooltip (box.getCentre());
    // The id carries the index of the stop, so moving the mouse from one stop to the next is seen
    // as another tooltip.
    EXPECT_EQ (tip.id, juce::Identifier ("ps1"));
    EXPECT_EQ (tip.text, "y");
    EXPECT_EQ (tip.relativePosition, box.getBottomLeft());

    // One undo takes the entry and its stops back: the stops before it were none.
    press ('z', ctrl);
    EXPECT_TRUE (editor.getParameterSelections().isEmpty());
    EXPECT_EQ (editor.getCurrentParameterSelection(), nullptr);
    EXPECT_EQ (text(), "namespace Foo\n{\n    Fo\n}");
}

TEST_F (AutocompleteFixture, ThePopupOpensBelowTheWordOrAboveItAtTheBottom)
{
    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    auto* popup = editor.getAutocompletePopup();
    ASSERT_NE (popup, nullptr);
    auto word = doc.getCharacterBounds (P (0, 4), TextDocument::EndMode::lastCharacter).transformedBy (editor.getTransform());
    // The popup lines up with the start of the word at column 4, and not with the caret at column
    // 6.
    EXPECT_NEAR (popup->getX(), word.getX(), 1.0f);
    EXPECT_NEAR (popup->getY(), word.getBottom(), 1.0f);

    juce::String text;
    for (int i = 0; i < 30; ++i)
        text << "line\n";
    load (text + "pr", P (30, 2));
    editor.setSize (600, 200);
    // Far more than the text is high: the view stops at its end, which puts the last line near the
    // bottom of the 200 pixel editor.
    editor.translateView (0.0f, -10000.0f);
    editor.updateAutocomplete (false);
    popup = editor.getAutocompletePopup();
    ASSERT_NE (popup, nullptr);
    word = doc.getCharacterBounds (P (30, 0), TextDocument::EndMode::lastCharacter).transformedBy (editor.getTransform());
    // Makes sure that the case is the intended one: below the word there is not enough room for
    // the popup. Its lower edge then has to meet the top of the word.
    ASSERT_GT (word.getBottom() + (float) popup->getHeight(), (float) editor.getHeight());
    EXPECT_NEAR (popup->getBottom(), word.getY(), 1.0f);
}

TEST_F (AutocompleteFixture, AnAcceptedEntryThatAddsADigitToTheLineNumbersNarrowsTheWrappedText)
{
    editor.setLineBreaksEnabled (true);
    // Loads nine lines with the long one first, and returns how many rows that line is broken into
    // at the current width.
    auto withLine = [this] (int length) {
        load (juce::String::repeatedString ("x", length) + "\n\n\n\n\n\n\n\npr", P (8, 2));
        return doc.getNumRowsForLine (0);
    };

    int longest = 10;
    // Finds the longest line that still fits one row, whatever the width of the font. It ends
    // because the text area is finite.
    while (withLine (longest + 1) == 1)
        ++longest;

    // The loop's last call loaded a line that is one character longer, so the fitting one has to
    // be loaded again.
    withLine (longest);
    editor.updateAutocomplete (true);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    // Two more line breaks take the text from 9 lines to 11. The line numbers get a second digit,
    // the gutter grows, and the line that just fitted now needs two rows.
    editor.closeAutocomplete (false, "print\n\n()", {});
    ASSERT_EQ (code.getNumLines(), 11);
    EXPECT_EQ (doc.getNumRowsForLine (0), 2);
}

TEST_F (AutocompleteFixture, ClosingAtOnceRepaintsTheWholeEditor)
{
    /** Hears every area of the editor that is marked for repainting. */
    struct Marks : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return whole = true; }
        // Once set, the flag stays set. An area counts when it covers the editor completely;
        // several smaller ones that add up to it do not.
        bool invalidate (const juce::Rectangle<int>& area) override { return whole = whole || area.contains (bounds); }
        void releaseResources() override {}
        juce::Rectangle<int> bounds;
        bool whole = false;
    };

    load ("x = pr;", P (0, 6));
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);

    // The component takes ownership of the image it is given, so nothing here deletes it.
    auto* marks = new Marks();
    marks->bounds = editor.getLocalBounds();
    editor.setCachedComponentImage (marks);
    // Setting the image repaints the component, which raises the flag. It is cleared so that what
    // follows is due to closing the popup.
    marks->whole = false;
    editor.closeAutocomplete (false, {}, {});
    EXPECT_EQ (editor.getAutocompletePopup(), nullptr);
    EXPECT_TRUE (marks->whole);
    // Deletes marks, so the flag had to be read before. It also gives the editor its own painting
    // back, since paint of the helper draws nothing.
    editor.setCachedComponentImage (nullptr);
}

TEST_F (EditorFixture, ATokenCollectionJoinsOnlyAnEditorOfItsLanguage)
{
    struct Counting : public VexaScriptLanguageManager
    {
        void addTokenProviders (TokenCollection*) override { ++*calls; }
        // The manager is moved into the editor below, so the count lives outside it, where the
        // test can still read it.
        int* calls;
    };

    int calls = 0;
    auto manager = std::make_unique<Counting>();
    manager->calls = &calls;
    editor.setLanguageManager (std::move (manager));

    TokenCollection::Ptr collection { new TokenCollection (false) };
    bool pending = true;
    // All three calls return false, so pending and the count tell the cases apart. A collection
    // for another language leaves both alone, the first match clears pending and asks for the
    // providers once, and a repeated one does not add them again.
    EXPECT_FALSE (editor.attachTokenCollectionIfLanguage ("XML", collection, pending));
    EXPECT_TRUE (pending);
    EXPECT_EQ (calls, 0);

    EXPECT_FALSE (editor.attachTokenCollectionIfLanguage ("VexaScript", collection, pending));
    EXPECT_FALSE (pending);
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (editor.attachTokenCollectionIfLanguage ("VexaScript", collection, pending));
    EXPECT_EQ (calls, 1);
}

TEST_F (AutocompleteFixture, AnAsyncCloseAfterTheEditorIsGoneDoesNothing)
{
    load ("pr", P (0, 2));
    // A second editor on the same document. If its late close still inserted something after the
    // editor was deleted, it would show up in text().
    auto second = std::make_unique<TextEditor> (doc);
    second->setSize (300, 200);
    vexa::test::showInWindow (*second);
    bool pending = false;
    second->attachTokenCollectionIfLanguage ("VexaScript", collection, pending);
    second->grabKeyboardFocus();
    second->updateAutocomplete (false);
    ASSERT_NE (second->getAutocompletePopup(), nullptr);
    second->closeAutocomplete (true, "print()", {});
    // Asked to close twice before the first request has run. In the second half of the test, where
    // the editor lives on, two requests must insert "print()" once.
    second->closeAutocomplete (true, "print()", {});
    second.reset();
    vexa::test::pumpPending();
    EXPECT_EQ (text(), "pr");

    editor.grabKeyboardFocus();
    editor.updateAutocomplete (false);
    ASSERT_NE (editor.getAutocompletePopup(), nullptr);
    editor.closeAutocomplete (true, "print()", {});
    editor.closeAutocomplete (true, "print()", {});
    vexa::test::pumpPending();
    EXPECT_EQ (text(), "print()");
}

TEST_F (EditorFixture, TextScrolledUnderTheGutterFadesIntoAShadowAtItsEdge)
{
    // A selected line of blanks, too long for whitespace markers, is one flat band to see the shadow on.
    load (juce::String::repeatedString (" ", 450) + "\nx");
    doc.setSelections ({ Selection (P (0, 0), P (0, 450)) }, false);
    auto gutter = (int) editor.getGutterWidth();
    auto y = (int) juce::Point<float> (0.0f, doc.getLineY (0, TextDocument::LinePart::textTop) + 2.0f).transformedBy (editor.getTransform()).y;
    auto brightness = [&] (const juce::Image& image, int x) { return image.getPixelAt (x, y).getBrightness(); };

    auto unscrolled = vexa::test::paintToImage (editor);
    // Unscrolled, a place close to the gutter is as bright as one far from it, so the differences
    // below are due to the scrolling.
    EXPECT_NEAR (brightness (unscrolled, gutter + 12), brightness (unscrolled, gutter + 100), 0.01f);

    vexa::test::Mouse (editor).wheel ({ 200.0f, 100.0f }, 0.0f, -0.5f);
    ASSERT_LT (editor.getTransform().getTranslationX(), -10.0f);
    auto scrolled = vexa::test::paintToImage (editor);
    // Darkest next to the gutter, brighter at 20 pixels, and back to the plain band at 40.
    EXPECT_LT (brightness (scrolled, gutter + 8), brightness (scrolled, gutter + 20));
    EXPECT_LT (brightness (scrolled, gutter + 20), brightness (scrolled, gutter + 100));
    EXPECT_NEAR (brightness (scrolled, gutter + 40), brightness (scrolled, gutter + 100), 0.01f);
}

TEST_F (EditorFixture, TheCurrentErrorTintsItsRowAcrossTheTextArea)
{
    load ("var a = 1;\nfoo (a);\nvar b = 2;");
    // Painted before the error is set. Comparing the same pixels in both pictures leaves out
    // whatever else colours the rows.
    auto plain = vexa::test::paintToImage (editor);
    auto start = juce::CodeDocument::Position (code, 1, 0).getPosition();
    editor.setCurrentError (std::make_unique<ErrorMarker> (doc, start, start + 3, "Unknown function"));
    auto marked = vexa::test::paintToImage (editor);

    auto area = editor.getCurrentError()->getArea().transformedBy (editor.getTransform());
    // 300 pixels right of the gutter lies beyond the end of "foo (a);", so the sample meets
    // background and no letter.
    auto farRight = (int) editor.getGutterWidth() + 300;
    auto inBand = marked.getPixelAt (farRight, (int) area.getCentreY()), before = plain.getPixelAt (farRight, (int) area.getCentreY());

    // Far right of the text, the error's row is reddened and the rows around it are not.
    EXPECT_GT (inBand.getRed(), before.getRed());
    EXPECT_LE (inBand.getGreen(), before.getGreen());
    EXPECT_EQ (marked.getPixelAt (farRight, (int) area.getY() - 6), plain.getPixelAt (farRight, (int) area.getY() - 6));
    EXPECT_EQ (marked.getPixelAt (farRight, (int) area.getBottom() + 6), plain.getPixelAt (farRight, (int) area.getBottom() + 6));
}

TEST_F (EditorFixture, AnErrorFollowsItsTextAndIsSelectedByKey)
{
    load ("var a = 1;\nfoo (a);\n", P (0, 0));
    auto start = juce::CodeDocument::Position (code, 1, 0).getPosition();
    editor.setCurrentError (std::make_unique<ErrorMarker> (doc, start, start + 3, "Unknown function"));

    typeText (editor, "\n");
    press ('e', ctrl);
    EXPECT_EQ (doc.getSelection (0).getStart(), P (2, 0));
    EXPECT_EQ (doc.getSelection (0).getEnd(), P (2, 3));

    auto centre = editor.getCurrentError()->getArea().getCentre().transformedBy (editor.getTransform());
    EXPECT_EQ (editor.getTooltipText (centre), "Unknown function");
    auto errorArea = editor.getCurrentError()->getArea().transformedBy (editor.getTransform());
    EXPECT_EQ (editor.getTooltip (centre).relativePosition, juce::Point<float> (errorArea.getX(), errorArea.getBottom() + 5.0f));
    // 60 pixels further down there is no error, and no function for words has been set yet, so the
    // tooltip is empty.
    EXPECT_EQ (editor.getTooltipText (centre.translated (0, 60.0f)), "");

    editor.tokenTooltipFunction = [] (const juce::String& word, int line) { return word + " @" + juce::String (line); };
    auto onA = doc.getCharacterBounds (P (1, 4), TextDocument::EndMode::afterLastCharacter).getCentre();
    EXPECT_EQ (editor.getTooltipText (onA.transformedBy (editor.getTransform())), "a @1");

    // A word's tooltip points at the word: just below its row.
    auto cellOfA = doc.getCharacterBounds (P (1, 4), TextDocument::EndMode::lastCharacter).transformedBy (editor.getTransform());
    auto wordTip = editor.getTooltip (onA.transformedBy (editor.getTransform()));
    EXPECT_NEAR (wordTip.relativePosition.x, cellOfA.getX(), 0.01f);
    EXPECT_NEAR (wordTip.relativePosition.y, cellOfA.getBottom(), 0.01f);
}

TEST_F (EditorFixture, HiddenEditorsOfALargeSharedDocumentWaitUntilActivated)
{
    juce::StringArray lines;

    for (int i = 0; i < 2001; ++i)
        lines.add ("x");

    load (lines.joinIntoString ("\n"));
    std::vector<std::unique_ptr<TextEditor>> others;

    for (int i = 0; i < 10; ++i)
        others.push_back (std::make_unique<TextEditor> (doc));

    // 2001 lines shared by eleven editors. In a document of this size an editor that is not in use
    // stops following it until it is activated.
    EXPECT_TRUE (editor.isInactive());

    // The click that wakes it also places its caret.
    vexa::test::Mouse (editor).click (at (P (3, 1)));
    EXPECT_EQ (caret(), P (3, 1));

    others.pop_back();
    EXPECT_FALSE (editor.isInactive());
}

TEST_F (EditorFixture, JoiningTheLinesOfABlockRemovesItsFold)
{
    load ("a {\n}\nb");
    ASSERT_EQ (doc.getFoldManager().getRoots().size(), 1);
    // Positions 0 to 2 hold "a {" and position 3 the line break. Without it the braces share one
    // line, and a range of one line has nothing to fold.
    code.deleteSection (3, 4);
    ASSERT_EQ (text(), "a {}\nb");
    EXPECT_TRUE (doc.getFoldManager().getRoots().isEmpty());
}

TEST_F (EditorFixture, AnEditorActivatedAfterEditsItMissedFoldsTheirBlocks)
{
    load (juce::String::repeatedString ("x\n", 2001));
    std::vector<std::unique_ptr<TextEditor>> others;

    for (int i = 0; i < 10; ++i)
        others.push_back (std::make_unique<TextEditor> (doc));

    ASSERT_TRUE (editor.isInactive());
    code.insertText (0, "f() {\n  y;\n}\n");
    // The document keeps the folds, but it takes an active editor to look for them. The inserted
    // block goes unnoticed until activate catches up.
    ASSERT_TRUE (doc.getFoldManager().getRoots().isEmpty());

    editor.activate();
    ASSERT_EQ (doc.getFoldManager().getRoots().size(), 1);
    EXPECT_EQ (doc.getFoldManager().getRoots()[0]->getLineRange(), juce::Range<int> (0, 3));
}

TEST_F (EditorFixture, AClickOnACaretKeepsEveryCaretAndADoubleClickThereSelectsAWordAtEach)
{
    load ("foo bar baz", P (0, 1));
    doc.setSelections ({ Selection (P (0, 1)), Selection (P (0, 9)) }, false);
    // The history of selections belongs to the document and is kept apart from that of the text.
    // It is emptied so that canUndo tells whether the click recorded a step.
    doc.getUndoManager().clearUndoHistory();

    vexa::test::Mouse (editor).click (at (P (0, 9)));
    EXPECT_EQ (doc.getNumSelections(), 2);
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    vexa::test::Mouse (editor).doubleClick (at (P (0, 9)));
    ASSERT_EQ (doc.getNumSelections(), 2);
    // The double click lands on "baz", and yet "foo" is selected too: the caret at column 1 takes
    // part because the click kept both carets.
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "foo");
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (1)), "baz");
}

TEST_F (EditorFixture, TripleClicksAndShiftClicksSelectFromTheRightEnd)
{
    load ("first line\nsecond line\nthird line\nfourth line");
    vexa::test::Mouse (editor).click (at (P (1, 9)));
    pressWithClicks (3, at (P (1, 9)));
    // The end is trimmed because the selection of a whole line may include its line break.
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)).trimEnd(), "second line");
    EXPECT_TRUE (editor.getTokenHighlights().isEmpty());

    // Below the middle line of the selection the click keeps its start as the anchor, above it the end.
    doc.setSelections ({ Selection (P (2, 3), P (0, 2)) }, false);
    vexa::test::Mouse (editor, shift).click (at (P (3, 1)));
    EXPECT_EQ (doc.getSelection (0), Selection (P (3, 1), P (0, 2)));

    doc.setSelections ({ Selection (P (0, 2), P (2, 3)) }, false);
    vexa::test::Mouse (editor, shift).click (at (P (1, 1)));
    EXPECT_EQ (doc.getSelection (0), Selection (P (1, 1), P (2, 3)));
}

TEST_F (EditorFixture, APlainDragSelectsFromTheFirstAnchorAndNeverFromTheGutter)
{
    load ("hello world\nsecond line");
    vexa::test::Mouse mouse (editor);
    mouse.down (at (P (1, 3))).drag (at (P (1, 8)));
    EXPECT_EQ (doc.getSelection (0), Selection (P (1, 8), P (1, 3)));

    // The same drag goes on into the gutter on the line above. The caret takes column 0 of that
    // line and the anchor stays where the button went down.
    mouse.drag ({ 1.0f, at (P (0, 4)).y }).up();
    ASSERT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 0), P (1, 3)));

    // Scrolled sideways, the text under the gutter is not reached: the drag stops at the first column in view.
    load (juce::String::repeatedString ("abcdefghij", 20) + "\nsecond line");
    vexa::test::Mouse (editor).wheel ({ 200.0f, 20.0f }, 0.0f, -0.5f);
    auto inView = editor.positionAt ({ editor.getGutterWidth() + 5.0f, at (P (0, 0)).y });
    // Makes sure that the view is scrolled: the column under the gutter has to be smaller than the
    // first one in view, or both ways of mapping the point would give the same result.
    ASSERT_GT (inView.y, editor.positionAt ({ 1.0f, at (P (0, 0)).y }).y);
    mouse.down (at (P (0, 30)))
        .drag ({ 1.0f, at (P (0, 0)).y })
        .up();
    EXPECT_EQ (doc.getSelection (0).caret, inView);
}

TEST_F (EditorFixture, WithMouseInputOffClicksOnlyClearTheHighlights)
{
    load ("foo foo\nbar");
    vexa::test::Mouse (editor).doubleClick (at (P (0, 1)));
    ASSERT_EQ (editor.getTokenHighlights().size(), 1);
    auto before = doc.getSelection (0);

    editor.mouseInputDisabled = true;
    vexa::test::Mouse (editor).click (at (P (1, 2)));
    // This one effect of a click remains with mouse input off. The drag, double click and triple
    // click after it must leave the selection as it was.
    EXPECT_TRUE (editor.getTokenHighlights().isEmpty());
    vexa::test::Mouse (editor).down (at (P (1, 0))).drag (at (P (1, 3))).up();
    vexa::test::Mouse (editor).doubleClick (at (P (1, 1)));
    pressWithClicks (3, at (P (1, 1)));
    ASSERT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (doc.getSelection (0), before);
}

TEST_F (EditorFixture, TheWheelScrollsBothWaysAndZoomsWithCtrl)
{
    juce::StringArray lines;

    for (int i = 0; i < 100; ++i)
        lines.add (juce::String::repeatedString ("word ", 60));

    load (lines.joinIntoString ("\n"));
    auto tx = [this] { return editor.getTransform().getTranslationX(); };
    auto ty = [this] { return editor.getTransform().getTranslationY(); };
    editor.translateView (0.0f, 0.0f);
    auto gutter = editor.getGutterWidth();
    // At rest the text starts right of the gutter, so the translation equals its width and is not
    // 0.
    ASSERT_FLOAT_EQ (tx(), gutter);

    // A leftward move first hides the gutter's width of text, then moves by 160 pixels a unit.
    vexa::test::Mouse (editor).wheel ({ 200.0f, 100.0f }, 0.0f, -0.5f);
    // The start counts as 0 and not as the gutter's width: 0 - 0.5 * 160 = -80.
    EXPECT_FLOAT_EQ (tx(), -80.0f);
    EXPECT_FLOAT_EQ (ty(), 0.0f);
    // With Shift the vertical wheel moves sideways: -80 + 0.25 * 160 = -40.
    vexa::test::Mouse (editor, shift).wheel ({ 200.0f, 100.0f }, 0.25f);
    EXPECT_FLOAT_EQ (tx(), -40.0f);
    // -40 + 160 would pass the start of the text, so the view goes back to its resting place right
    // of the gutter.
    vexa::test::Mouse (editor, shift).wheel ({ 200.0f, 100.0f }, 1.0f);
    EXPECT_FLOAT_EQ (tx(), gutter);

    vexa::test::Mouse (editor).wheel ({ 200.0f, 100.0f }, -0.5f);
    EXPECT_FLOAT_EQ (ty(), -80.0f);

    // With line breaks on, the shifted wheel scrolls nothing.
    editor.setLineBreaksEnabled (true);
    auto before = editor.getTransform();
    vexa::test::Mouse (editor, shift).wheel ({ 200.0f, 100.0f }, -0.5f);
    EXPECT_EQ (editor.getTransform().getTranslationX(), before.getTranslationX());
    EXPECT_EQ (editor.getTransform().getTranslationY(), before.getTranslationY());

    auto zoom = editor.getZoomFactor();
    vexa::test::Mouse (editor, ctrl).wheel ({ 200.0f, 100.0f }, 0.5f);
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), zoom * 1.1f);
    editor.mouseMagnify (vexa::test::Mouse (editor).getEvent (false), 2.0f);
    // The gesture multiplies what is there: 1.1 from the wheel times 2 gives 2.2.
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), zoom * 2.2f);
}

TEST_F (EditorFixture, ThePointerIsAnArrowOverTheGutterAndABeamOverTheText)
{
    load ("some text");
    vexa::test::showInWindow (editor);
    auto cursorAt = [this] (float x) {
        juce::Desktop::setMousePosition (editor.localPointToGlobal (juce::Point<int> ((int) x, 10)));
        // Moving the pointer reaches the component through the message queue. The cursor is asked
        // for once the editor reports the new position, or it would belong to the old one.
        EXPECT_TRUE (vexa::test::pumpUntil ([&] { return editor.getMouseXYRelative().x == (int) x; }));
        return editor.getMouseCursor();
    };

    EXPECT_EQ (cursorAt (editor.getGutterWidth() - 3.0f), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (cursorAt (editor.getGutterWidth() + 20.0f), juce::MouseCursor (juce::MouseCursor::IBeamCursor));
}

TEST_F (EditorFixture, TheContextMenuOffersItsItemsAndTheOwnersTakeTheirChoices)
{
    load ("abc def", P (0, 3));
    juce::SystemClipboard::copyTextToClipboard ("clip");
    // The true records the step from column 3 to column 7 in the caret history. That is what
    // enables "Back" in the list below, while "Forward" has nothing to go to yet.
    doc.setSelections ({ Selection (P (0, 7)) }, true);
    editor.popupMenuFunctions.add ([] (TextEditor&, juce::PopupMenu& m, const juce::MouseEvent&) { m.addItem (100, "Owner"); });

    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked;
    };

    juce::Array<Item> items;

    auto menu = editor.createContextMenu (vexa::test::Mouse (editor).getEvent (true));

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& i = it.getItem();

        // Separators are left out, and a section header, which has no id of its own to choose, is
        // listed as -100.
        if (! i.isSeparator)
            items.add ({ i.isSectionHeader ? -100 : i.itemID, i.text, i.isEnabled, i.isTicked });
    }

    // Cut and Copy are off because the selection is a bare caret, Undo and Redo because the loaded
    // text has no history. Paste is on since the clipboard was filled above. The owner's item
    // comes last.
    const std::vector<Item> expected {
        { 1, "Cut", false, false },     { 2, "Copy", false, false },
        { 3, "Paste", true, false },    { 4, "Select All", true, false },
        { 5, "Undo", false, false },    { 6, "Redo", false, false },
        { -100, "View options", true, false },
        { 8, "Back", true, false },     { 7, "Forward", false, false },
        { 9, "Fold all", true, false }, { 10, "Unfold all", true, false },
        { 12, "Enable line breaks", true, false },
        { 13, "Autoshow Autocomplete", true, editor.showAutocompleteAutomatically },
        { 14, "Show sticky lines on top", true, false },
        { 100, "Owner", true, false },
    };

    ASSERT_EQ ((size_t) items.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (items[(int) i].id, expected[i].id) << i;
        EXPECT_EQ (items[(int) i].text, expected[i].text) << i;
        EXPECT_EQ (items[(int) i].enabled, expected[i].enabled) << expected[i].text;
        EXPECT_EQ (items[(int) i].ticked, expected[i].ticked) << expected[i].text;
    }

    // Back and Forward walk the caret history, Undo and Redo the text.
    editor.handleContextMenuResult (8);
    EXPECT_EQ (caret(), P (0, 3));
    editor.handleContextMenuResult (7);
    EXPECT_EQ (caret(), P (0, 7));
    typeText (editor, "!");
    editor.handleContextMenuResult (5);
    EXPECT_EQ (text(), "abc def");
    editor.handleContextMenuResult (6);
    EXPECT_EQ (text(), "abc def!");

    editor.handleContextMenuResult (4);
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "abc def!");
    // Cut and Paste here work on the whole text that was selected just before, so the text goes to
    // nothing and comes back.
    editor.handleContextMenuResult (1);
    EXPECT_EQ (text(), "");
    editor.handleContextMenuResult (3);
    EXPECT_EQ (text(), "abc def!");

    // The owner's functions are asked in turn; the first that takes the id ends it.
    juce::Array<int> asked;
    editor.popupMenuResultFunctions.add ([&asked] (TextEditor&, int r) { asked.add (1); return r == 4; });
    editor.popupMenuResultFunctions.add ([&asked] (TextEditor&, int) { asked.add (2); return false; });
    doc.setSelections ({ Selection (P (0, 1)) }, false);
    editor.handleContextMenuResult (4);
    EXPECT_EQ (asked, juce::Array<int> ({ 1 }));
    // Id 4 is "Select All". The caret is still bare, so the editor's own handling did not run
    // after the owner took the id.
    EXPECT_TRUE (doc.getSelection (0).isCollapsed());
    editor.handleContextMenuResult (2);
    EXPECT_EQ (asked, juce::Array<int> ({ 1, 1, 2 }));

    // Outside a full editor the view toggles store nothing and change nothing.
    for (int id : { 12, 13, 14 })
        editor.handleContextMenuResult (id);

    EXPECT_FALSE (editor.isLineBreakEnabled());
    EXPECT_FALSE (editor.showStickyLines);
    // Index 12 of the list is the item with id 13. Its tick was read before the choices were made,
    // so an equal flag means that choosing it changed nothing.
    EXPECT_EQ (items[12].ticked, editor.showAutocompleteAutomatically);
}

TEST_F (EditorFixture, DoubleClickSelectsTheWordAndHighlightsItsOtherWholeOccurrences)
{
    load ("foo foo_bar foo2 (foo)");
    auto point = doc.getCharacterBounds (P (0, 1), TextDocument::EndMode::afterLastCharacter).getCentre().transformedBy (editor.getTransform());
    vexa::test::Mouse (editor).doubleClick (point);

    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "foo");
    auto& highlights = editor.getTokenHighlights();
    ASSERT_EQ (highlights.size(), 2);
    // The underscore ends a word here, so the "foo" of "foo_bar" at column 4 counts. A digit does
    // not, so "foo2" is left out; the last one is at column 18 inside the brackets.
    EXPECT_EQ (highlights[0].getStart(), P (0, 4));
    EXPECT_EQ (highlights[1].getStart(), P (0, 18));

    // Clearing them leaves the selected word.
    editor.clearTokenHighlights();
    EXPECT_TRUE (editor.getTokenHighlights().isEmpty());
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "foo");
}

TEST_F (EditorFixture, ACtrlDoubleClickSelectsAWordAtEveryCaret)
{
    load ("foo bar baz", P (0, 1));
    auto point = doc.getCharacterBounds (P (0, 9), TextDocument::EndMode::afterLastCharacter).getCentre().transformedBy (editor.getTransform());
    // The click adds a caret in "baz" to the one in "foo", and the double click then selects
    // around both.
    vexa::test::Mouse (editor, ctrl).doubleClick (point);

    ASSERT_EQ (doc.getNumSelections(), 2);
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "foo");
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (1)), "baz");

    // Without Ctrl the double click leaves the one word.
    vexa::test::Mouse (editor).doubleClick (point);
    ASSERT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "baz");
}

TEST_F (EditorFixture, CtrlAltArrowsAddCaretsAsAltArrowsDo)
{
    load ("one\ntwo\nthree", P (1, 1));
    EXPECT_TRUE (press (juce::KeyPress::downKey, ctrl | alt));
    EXPECT_TRUE (press (juce::KeyPress::upKey, ctrl | alt));
    ASSERT_EQ (doc.getNumSelections(), 3);
    EXPECT_EQ (doc.getSelection (1).caret, P (2, 1));
    EXPECT_EQ (doc.getSelection (2).caret, P (1, 1));
    EXPECT_EQ (text(), "one\ntwo\nthree");
}

TEST_F (EditorFixture, AnAddedCaretOrOccurrenceClearsTheHighlights)
{
    load ("foo foo\nfoo");
    auto point = doc.getCharacterBounds (P (0, 1), TextDocument::EndMode::afterLastCharacter).getCentre().transformedBy (editor.getTransform());

    // Both kinds of added selection go through the same steps. The casts to int make the pairs the
    // same type, since one key is a character and the other an int.
    for (auto [key, mods] : { std::pair ((int) 'd', juce::ModifierKeys (ctrl)), std::pair ((int) juce::KeyPress::downKey, juce::ModifierKeys (alt)) })
    {
        // A plain double click goes back to a single selection, so the second round is not
        // affected by the first.
        vexa::test::Mouse (editor).doubleClick (point);
        ASSERT_EQ (editor.getTokenHighlights().size(), 2);
        press (key, mods);
        EXPECT_EQ (doc.getNumSelections(), 2);
        EXPECT_TRUE (editor.getTokenHighlights().isEmpty()) << key;
    }
}

TEST_F (EditorFixture, EscapeCollapsesThenKeepsTheLastCaret)
{
    load ("abc\ndef");
    doc.setSelections ({ Selection (P (0, 2), P (0, 0)), Selection (P (1, 1)) }, false);

    // The layers that draw the selections hear of the collapse.
    struct Counter : Selection::Listener
    {
        void selectionsChanged() override { ++calls; }
        int calls = 0;
    } counter;

    doc.addSelectionListener (&counter);
    press (juce::KeyPress::escapeKey);
    // The listener is a local object and the document outlives it, so it has to be removed before
    // the test ends.
    doc.removeSelectionListener (&counter);
    EXPECT_GT (counter.calls, 0);
    // The first press turns the selection into a caret and keeps both. The second leaves the last
    // of them, at (1, 1).
    EXPECT_EQ (doc.getNumSelections(), 2);
    EXPECT_TRUE (doc.getSelection (0).isCollapsed());
    press (juce::KeyPress::escapeKey);
    ASSERT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (caret(), P (1, 1));
}

TEST_F (EditorFixture, GoToDefinitionAsksWithTheExpressionAtTheCaret)
{
    load ("var x;\n\tObj.member (1);", P (1, 7));
    // Without a function to ask, the key is not taken and stays free for others.
    EXPECT_FALSE (press (juce::KeyPress::F12Key));

    juce::String asked;
    editor.gotoDefinition = [&asked] (int, const juce::String& expression) {
        asked = expression;
        return 0;
    };

    EXPECT_TRUE (press (juce::KeyPress::F12Key));
    // The caret is inside "member", but the whole dotted expression around it is passed on.
    EXPECT_EQ (asked, "Obj.member");
    EXPECT_EQ (caret(), P (0, 0));

    // A given selection is asked about at its own anchor; one at (0, 0) stands for the first selection.
    int askedLine = -1;
    editor.gotoDefinition = [&] (int line, const juce::String& expression) {
        asked = expression;
        askedLine = line;
        return 1;
    };
    doc.setSelections ({ Selection (P (0, 3)) }, false);
    EXPECT_TRUE (editor.gotoDefinitionAt (Selection (P (1, 0), P (1, 9))));
    EXPECT_EQ (asked, "Obj.member");
    EXPECT_EQ (askedLine, 1);
    EXPECT_EQ (caret(), P (0, 0));

    doc.setSelections ({ Selection (P (0, 5)), Selection (P (1, 3)) }, false);
    EXPECT_TRUE (editor.gotoDefinitionAt ({}));
    // The caret at column 5 is just behind the "x" of "var x;", which still belongs to it.
    EXPECT_EQ (asked, "x");
    EXPECT_EQ (askedLine, 0);
}

TEST_F (EditorFixture, MenuActionsFoldAllAndAddABookmark)
{
    load ("f() {\n  x;\n}\ng() {\n  y;\n}", P (4, 4));
    editor.performPopupMenuAction (9);
    EXPECT_TRUE (doc.getFoldManager().isHidden (1));
    EXPECT_TRUE (doc.getFoldManager().isHidden (4));
    editor.performPopupMenuAction (10);
    EXPECT_FALSE (doc.getFoldManager().isHidden (4));

    editor.performBookmarkMenuAction (-1);
    // The bookmark takes a line of its own above the caret's line, with its two spaces. The
    // placeholder is selected, ready to be typed over.
    EXPECT_EQ (doc.getLine (4), "  //! Enter bookmark title");
    EXPECT_EQ (doc.getTextInSelection (doc.getSelection (0)), "Enter bookmark title");
    EXPECT_EQ (doc.getCustomBookmarks().size(), 1);
}

TEST_F (EditorFixture, FoldAllFoldsRangesThatStartOnTheSameLineAtOnce)
{
    load ("f() { if (a) {\n  x;\n  }\n}\ng() {\n  y;\n}");
    auto& folds = doc.getFoldManager();
    ASSERT_EQ (folds.getAllRanges().size(), 3);
    ASSERT_EQ (folds.getAllRanges()[1]->getLineRange().getStart(), 0);

    struct Counter : FoldableLineRange::Listener
    {
        void foldingChanged (FoldableLineRange::WeakPtr) override { ++calls; }
        int calls = 0;
    } counter;

    folds.addListener (&counter);

    for (auto [item, folded] : { std::pair (9, true), std::pair (10, false) })
    {
        counter.calls = 0;
        editor.performPopupMenuAction (item);
        // All ranges change in one go, so listeners lay out the text once and not once for each
        // range.
        EXPECT_EQ (counter.calls, 1) << item;

        for (auto* r : folds.getAllRanges())
            EXPECT_EQ (r->isFoldedItself(), folded) << item << " at line " << r->getLineRange().getStart();
    }

    folds.removeListener (&counter);
}

TEST_F (EditorFixture, TheBookmarkMenuListsCustomBookmarksAndTheTopFoldsWithTheirChildren)
{
    struct Case { const char* text; juce::StringArray expected; };
    const Case cases[] = {
        { "x = 1;", { "-1 Add custom bookmark" } },
        { "//! Setup\nf() {\n  if (a) {\n    x;\n  }\n}\ng() {\n  y;\n}",
          { "header Custom Bookmarks", "1 Setup", "-1 Add custom bookmark", "header Automatic bookmarks", "2 f() {",
            "3    if (a) {", "7 g() {" } },
    };

    for (auto& c : cases)
    {
        load (c.text);
        juce::StringArray items;
        auto menu = editor.createBookmarkMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& i = it.getItem(); ! i.isSeparator)
                items.add ((i.isSectionHeader ? juce::String ("header") : juce::String (i.itemID)) + " " + i.text);

        EXPECT_EQ (items, c.expected) << c.text;
    }
}

TEST_F (EditorFixture, AChosenBookmarkComesToTheTopAndChangesNoText)
{
    juce::StringArray lines { "//! First" };

    for (int i = 1; i < 200; ++i)
        lines.add (i == 120 ? "//! Later" : "x = " + juce::String (i) + ";");

    load (lines.joinIntoString ("\n"), P (5, 0));
    auto marks = doc.getCustomBookmarks();
    ASSERT_EQ (marks.size(), 2);

    // Where the top of a line is on the screen; 0 means at the very top of the editor.
    auto screenTop = [this] (int line) {
        return juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::slotTop)).transformedBy (editor.getTransform()).y;
    };

    // The first bookmark's id is 1, which is also "Cut" in the context menu.
    editor.performBookmarkMenuAction (marks[1].line + 1);
    EXPECT_NEAR (screenTop (120), 0.0f, 0.5f);
    editor.performBookmarkMenuAction (marks[0].line + 1);
    EXPECT_NEAR (screenTop (0), 0.0f, 0.5f);
    EXPECT_EQ (text(), lines.joinIntoString ("\n"));
    EXPECT_EQ (caret(), P (5, 0));
}

TEST_F (EditorFixture, TheChildrenShareTheTextAreaLeftOfTheScrollBarAndTheStrip)
{
    load (juce::String::repeatedString ("word ", 60) + "\nshort");
    // Returns the first child that fits, or null. The return type is written out because a pointer
    // and nullptr would not be deduced as one type.
    auto find = [this] (auto predicate) -> juce::Component* {
        for (auto* c : editor.getChildren())
            if (predicate (c))
                return c;
        return nullptr;
    };
    auto* highlight = find ([] (auto* c) { return dynamic_cast<HighlightComponent*> (c) != nullptr; });
    auto* horizontal = find ([] (auto* c) { auto* bar = dynamic_cast<juce::ScrollBar*> (c); return bar != nullptr && ! bar->isVertical(); });
    ASSERT_NE (highlight, nullptr);
    ASSERT_NE (horizontal, nullptr);
    auto g = (int) editor.getGutterWidth();

    EXPECT_EQ (editor.getVerticalScrollBar().getBounds(), juce::Rectangle<int> (586, 0, 14, 400));
    // The vertical bar takes 14 of the 600 pixels, which leaves 586. The caret layer has the full
    // width, so it also lies over the bar.
    EXPECT_EQ (highlight->getBounds(), juce::Rectangle<int> (0, 0, 586, 400));
    EXPECT_EQ (editor.getGutter().getBounds(), juce::Rectangle<int> (0, 0, 586, 400));
    EXPECT_EQ (editor.getCaretLayer().getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_TRUE (horizontal->isVisible());
    EXPECT_EQ (horizontal->getBounds(), juce::Rectangle<int> (g, 386, 600 - g, 14));

    // Line breaks take a strip off the text area and the horizontal bar away, and break the long line.
    auto oneRow = doc.getBounds().getHeight();
    editor.setLineBreaksEnabled (true);
    // The strip is known by its place: 15 pixels wide and left of the bar, 586 - 15 = 571.
    auto* strip = find ([] (auto* c) { return c->isVisible() && c->getBounds() == juce::Rectangle<int> (571, 0, 15, 400); });
    EXPECT_NE (strip, nullptr);
    EXPECT_EQ (highlight->getWidth(), 571);
    EXPECT_FALSE (horizontal->isVisible());
    auto broken = doc.getBounds().getHeight();
    EXPECT_GT (broken, oneRow);

    // Twice the zoom leaves half the width in document pixels: more rows.
    editor.setZoomFactor (2.0f);
    EXPECT_GT (doc.getBounds().getHeight(), broken);
    editor.setZoomFactor (1.0f);
    editor.setLineBreaksEnabled (false);
    EXPECT_FLOAT_EQ (doc.getBounds().getHeight(), oneRow);
    EXPECT_TRUE (horizontal->isVisible());

    // An open search box is a row of the current scale high, at the bottom across the whole width.
    ASSERT_TRUE (press ('f', ctrl));
    auto* box = editor.getSearchBox();
    ASSERT_NE (box, nullptr);
    // With rows 20 pixels high this gives 20 * 1.2 + 5 = 29 at normal size and 20 * 2 * 1.2 + 5 =
    // 53 at twice the zoom. The fraction is cut off.
    auto height = [this] (float scale) { return (int) (doc.getRowHeight() * scale * 1.2f + 5.0f); };
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 400 - height (1.0f), 600, height (1.0f)));
    editor.setZoomFactor (2.0f);
    editor.setSize (500, 300);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 300 - height (2.0f), 500, height (2.0f)));
}

TEST_F (EditorFixture, ZoomIsLimitedAndScrollingStaysInsideTheText)
{
    juce::StringArray lines;

    for (int i = 0; i < 300; ++i)
        lines.add ("line " + juce::String (i));

    load (lines.joinIntoString ("\n"));
    editor.setZoomFactor (3.0f);
    editor.zoomBy (2.0f);
    // 3 * 2 = 6 is cut to the upper limit of 4, and 0.6 * 0.5 = 0.3 is raised to the lower one of
    // 0.5.
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), 4.0f);
    editor.setZoomFactor (0.6f);
    editor.zoomBy (0.5f);
    EXPECT_FLOAT_EQ (editor.getZoomFactor(), 0.5f);
    editor.setZoomFactor (1.0f);

    editor.translateView (0.0f, 1.0e6f);
    EXPECT_EQ (editor.getFirstRowOnScreen(), 0);

    editor.scrollToRow (100);
    EXPECT_NEAR (editor.getFirstRowOnScreen(), 100, 1); // an area starting on a line top takes the line above too

    // Another view asking for a range centres it here.
    doc.goToLine (200, true);
    auto middle = editor.getFirstRowOnScreen() + editor.getNumDisplayedRows() / 2;
    EXPECT_NEAR (middle, 200, 2);

    // The caret brings its row on screen.
    doc.setSelections ({ Selection (P (290, 0)) }, false);
    auto visible = doc.getVisibleLineRange();
    EXPECT_TRUE (visible.contains (290)) << visible.getStart() << " " << visible.getEnd();

    editor.translateView (0.0f, -1.0e7f);
    EXPECT_EQ (doc.getVisibleLineRange().getEnd(), 300);
}

TEST_F (EditorFixture, AShortDocumentDoesNotScrollAndACaretInAFoldOpensIt)
{
    load ("f() {\n  x;\n}\n");
    editor.translateView (0.0f, -500.0f);
    // The whole text fits the editor, so there is no way to scroll and the view stays at 0.
    EXPECT_FLOAT_EQ (editor.getTransform().getTranslationY(), 0.0f);

    doc.getFoldManager().toggleFold (0);
    ASSERT_TRUE (doc.getFoldManager().isHidden (1));
    // A caret on a hidden line could not be seen, so its fold opens by itself.
    doc.setSelections ({ Selection (P (1, 1)) }, false);
    EXPECT_FALSE (doc.getFoldManager().isHidden (1));
}

TEST_F (EditorFixture, ACaretInALongFoldBelowTheViewIsOnScreenOnceTheFoldOpens)
{
    juce::StringArray lines { "f() {" };

    for (int i = 1; i < 200; ++i)
        lines.add ("  x" + juce::String (i) + ";");

    lines.add ("}");
    load (lines.joinIntoString ("\n"));
    doc.getFoldManager().toggleFold (0);
    ASSERT_TRUE (doc.getFoldManager().isHidden (150));

    doc.setSelections ({ Selection (P (150, 2)) }, false);
    ASSERT_FALSE (doc.getFoldManager().isHidden (150));
    auto screen = [this] (TextDocument::LinePart part) {
        return juce::Point<float> (0.0f, doc.getLineY (150, part)).transformedBy (editor.getTransform()).y;
    };
    EXPECT_GE (screen (TextDocument::LinePart::slotTop), 0.0f);
    EXPECT_LE (screen (TextDocument::LinePart::textBottom), (float) editor.getHeight());
}

TEST_F (EditorFixture, ZoomKeepsItsAnchorRowInPlace)
{
    juce::StringArray lines;

    for (int i = 0; i < 300; ++i)
        lines.add ("line " + juce::String (i));

    load (lines.joinIntoString ("\n"));
    auto baseline = [this] (int line) {
        return juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::baseline)).transformedBy (editor.getTransform()).y;
    };

    editor.scrollToRow (100);
    doc.setSelections ({ Selection (P (110, 0)) }, false);
    // The caret's row is the anchor here: its baseline has to stay within a pixel of where it was.
    auto before = baseline (110);
    editor.zoomBy (1.5f);
    EXPECT_NEAR (baseline (110), before, 1.0f);

    // With the caret off screen, the first row on screen stays where it is.
    editor.scrollToRow (200);
    auto first = editor.getFirstRowOnScreen();
    ASSERT_GT (first, 150);
    before = baseline (first);
    editor.zoomBy (0.8f);
    EXPECT_NEAR (baseline (first), before, 1.0f);
}

TEST_F (EditorFixture, TheViewFollowsTheCaretSidewaysAndTheBarAtZeroShowsTheGutter)
{
    load (juce::String::repeatedString ("word ", 100) + "\nshort");
    // The rectangle of one character cell on the screen, taken from the range of a single column.
    auto cell = [this] (P p) {
        auto list = doc.getRangeRectangles (p.x, { p.y, p.y + 1 }, TextDocument::EndMode::afterLastCharacter);
        return list.getRectangle (0).transformedBy (editor.getTransform());
    };

    doc.setSelections ({ Selection (P (0, 480)) }, false);
    // Column 480 is far beyond the width of the editor. The view has to move until the cell ends
    // left of the scroll bar, but not so far that it slides under the gutter.
    EXPECT_LE (cell (P (0, 480)).getRight(), (float) editor.getVerticalScrollBar().getX() + 0.5f);
    EXPECT_GT (cell (P (0, 480)).getX(), editor.getGutterWidth());

    doc.setSelections ({ Selection (P (1, 0)) }, false);
    EXPECT_GE (cell (P (1, 0)).getX(), editor.getGutterWidth() - 0.5f);

    // Scrolled sideways again, the bar moved back to its start puts the text right of the gutter.
    vexa::test::Mouse (editor).wheel ({ 200.0f, 20.0f }, 0.0f, -1.0f);
    ASSERT_LT (editor.getTransform().getTranslationX(), 0.0f);
    juce::ScrollBar* horizontal = nullptr;

    for (auto* c : editor.getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (c); bar != nullptr && ! bar->isVertical())
            horizontal = bar;

    ASSERT_NE (horizontal, nullptr);
    // Notifies at once, so the editor has already followed the bar when the next line reads the
    // transform.
    horizontal->setCurrentRangeStart (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor.getTransform().getTranslationX(), editor.getGutterWidth());

    // The next move starts from there, not from where the view was.
    doc.setSelections ({ Selection (P (0, 480)) }, false);
    EXPECT_LE (cell (P (0, 480)).getRight(), (float) editor.getVerticalScrollBar().getX() + 0.5f);
    EXPECT_GT (cell (P (0, 480)).getX(), editor.getGutterWidth());
}

TEST_F (EditorFixture, LinesMoveUpAndDown)
{
    load ("a\nb\nc", P (0, 0));
    press (juce::KeyPress::downKey, ctrl | shift);
    EXPECT_EQ (text(), "b\na\nc");
    EXPECT_EQ (caret(), P (1, 0));

    // Two lines move up together and stay selected with their columns; the last line joins nothing.
    load ("one\ntwo\nthree\nfour", P (3, 2));
    doc.setSelections ({ Selection (P (3, 2), P (2, 1)) }, false);
    press (juce::KeyPress::upKey, ctrl | shift);
    EXPECT_EQ (text(), "one\nthree\nfour\ntwo");
    EXPECT_EQ (doc.getSelection (0).getStart(), P (1, 1));
    EXPECT_EQ (doc.getSelection (0).getEnd(), P (2, 2));

    // A move out of the document is refused and the keys extend the selection instead.
    load ("one\ntwo", P (1, 1));
    press (juce::KeyPress::downKey, ctrl | shift);
    EXPECT_EQ (text(), "one\ntwo");
    load ("one\ntwo");
    doc.setSelections ({ Selection (P (1, 2), P (0, 1)) }, false);
    press (juce::KeyPress::upKey, ctrl | shift);
    EXPECT_EQ (text(), "one\ntwo");
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 2), P (0, 1)));

    // With two carets no lines move.
    load ("one\ntwo\nthree");
    doc.setSelections ({ Selection (P (1, 0)), Selection (P (2, 0)) }, false);
    press (juce::KeyPress::upKey, ctrl | shift);
    EXPECT_EQ (text(), "one\ntwo\nthree");
}

TEST_F (EditorFixture, ArrowsMoveFromTheCaretAndSelectAroundTakesTheAnchorBack)
{
    // Without Shift a selection collapses where its caret moves to, not onto one of its ends.
    load ("abcdef");
    doc.setSelections ({ Selection (P (0, 4), P (0, 1)) }, false);
    press (juce::KeyPress::rightKey);
    // The selection ends at column 4, but the caret goes on to 5. To the left it goes to 3, and
    // not to the start at column 1.
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 5)));
    doc.setSelections ({ Selection (P (0, 4), P (0, 1)) }, false);
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (doc.getSelection (0), Selection (P (0, 3)));

    // The anchor goes back by the unit and the caret forward, for a word as for a line.
    load ("one two three", P (0, 5));
    editor.selectAroundCarets (TextDocument::Target::identifier);
    // Column 5 is inside "two", which covers columns 4 to 7.
    EXPECT_EQ (doc.getSelection (0).anchor, P (0, 4));
    EXPECT_EQ (doc.getSelection (0).caret, P (0, 7));
}

TEST_F (EditorFixture, APasteOrALineMoveOpensNoCompletion)
{
    juce::SystemClipboard::copyTextToClipboard ("pri");
    load ("a\nb\nc", P (0, 1));
    ASSERT_FALSE (editor.isAutocompleteTimerRunning());

    // Typing starts the timer; a paste and a line move are no typing.
    typeText (editor, "x");
    EXPECT_TRUE (editor.isAutocompleteTimerRunning());

    press ('v', ctrl);
    EXPECT_EQ (text(), "axpri\nb\nc");
    // The timer was running from the typed "x", so the paste not only starts none but also stops
    // this one.
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());

    press (juce::KeyPress::downKey, ctrl | shift);
    EXPECT_EQ (text(), "b\naxpri\nc");
    EXPECT_FALSE (editor.isAutocompleteTimerRunning());
}

TEST_F (EditorFixture, RandomEditsWithSeveralCaretsFollowTheirTextAndUndoRestores)
{
    // A fixed seed. The output of this generator is laid down by the C++ standard, so a failing
    // round comes again on the next run.
    std::mt19937 random (1234);
    juce::StringArray lines;

    for (int i = 0; i < 12; ++i)
        lines.add ("line " + juce::String (i) + " {x}");

    const auto original = lines.joinIntoString ("\n");

    for (int round = 0; round < 30; ++round)
    {
        load (original);

        for (int step = 0; step < 12; ++step)
        {
            // Carets on distinct lines; every one types the same character, which lands at its own place.
            juce::Array<Selection> carets;
            auto n = (int) (random() % 4) + 1;

            for (int i = 0; i < n; ++i)
            {
                auto line = (int) (random() % (unsigned) doc.getLineCount());

                // A line that is taken already is skipped, so there may be fewer carets than n,
                // but at least one.
                if (std::any_of (carets.begin(), carets.end(), [line] (auto& s) { return s.caret.x == line; }))
                    continue;

                // The column may be the length of the line itself, which is the place behind its
                // last character.
                carets.add (Selection (P (line, (int) (random() % (unsigned) (doc.getLineLength (line) + 1)))));
            }

            doc.setSelections (carets, false);

            switch (random() % 5)
            {
                case 0: typeText (editor, "q"); break;
                case 1: press (juce::KeyPress::backspaceKey); break;
                case 2: press (juce::KeyPress::deleteKey); break;
                case 3: press (juce::KeyPress::returnKey); break;
                default: typeText (editor, "(");
            }

            if (step % 4 == 0)
            {
                // Typed at every caret, each on its own line of the text before.
                auto countZ = [this] { return text().length() - text().removeCharacters ("Z").length(); };
                // Counted by how much shorter the text gets without the letter. As many as there
                // are carets have to be added; the letters of earlier steps are in both counts.
                auto zBefore = countZ();
                doc.setSelections (carets, false);
                typeText (editor, "Z");
                EXPECT_EQ (countZ() - zBefore, carets.size());
            }

            for (auto& s : doc.getSelections())
            {
                // The rule after any edit: a caret is on an existing line and at most at its end.
                EXPECT_LT (s.caret.x, doc.getLineCount());
                EXPECT_LE (s.caret.y, doc.getLineLength (s.caret.x));
            }
        }

        // Undoes all there is, with a limit so that a history that never empties ends in a failed
        // comparison.
        for (int i = 0; i < 200 && (code.getUndoManager().canUndo()); ++i)
            press ('z', ctrl);

        ASSERT_EQ (text(), original) << "round " << round;
    }
}

TEST_F (EditorFixture, AFoldedBlockTakesNoHeightIsSkippedAndSurvivesAnEditAbove)
{
    load ("a\nfunction f()\n{\n  x;\n  y;\n}\nb", P (1, 0));
    auto& folds = doc.getFoldManager();
    ASSERT_EQ (folds.getRoots().size(), 1);
    EXPECT_EQ (folds.getRoots()[0]->getLineRange(), juce::Range<int> (1, 6));

    auto lineTop = [this] (int line) { return doc.getLineY (line, TextDocument::LinePart::slotTop); };
    auto rowHeight = lineTop (1) - lineTop (0);
    folds.toggleFold (1);

    for (int line = 2; line <= 6; ++line)
        EXPECT_FLOAT_EQ (lineTop (line), lineTop (1) + rowHeight);

    press (juce::KeyPress::downKey);
    EXPECT_EQ (caret().x, 6);
    press (juce::KeyPress::upKey);
    EXPECT_EQ (caret().x, 1);

    doc.setSelections ({ Selection (P (0, 1)) }, false);
    press (juce::KeyPress::returnKey);
    typeText (editor, "more");
    EXPECT_EQ (folds.getLineState (2), FoldManager::LineState::foldedRangeStart);
    EXPECT_TRUE (folds.isHidden (4));
    EXPECT_FLOAT_EQ (lineTop (7), lineTop (2) + rowHeight);
}

TEST_F (EditorFixture, ClickPlacesTheCaretAndShiftClickSelects)
{
    load ("hello world\nsecond line");
    auto bounds = doc.getCharacterBounds (P (1, 3), TextDocument::EndMode::afterLastCharacter);
    auto point = bounds.getCentre().transformedBy (editor.getTransform());
    // Left of the middle of the cell, so that the click goes to column 3 and not to column 4.
    vexa::test::Mouse (editor).click (point.translated (-bounds.getWidth() * 0.4f, 0));
    EXPECT_EQ (caret(), P (1, 3));

    vexa::test::Mouse (editor, shift).click (doc.getCharacterBounds (P (0, 2), TextDocument::EndMode::afterLastCharacter)
                                                 .getCentre()
                                                 .transformedBy (editor.getTransform())
                                                 .translated (-2.0f, 0));
    EXPECT_EQ (doc.getSelection (0).getStart(), P (0, 2));
    EXPECT_EQ (doc.getSelection (0).getEnd(), P (1, 3));
}

TEST_F (EditorFixture, AnAltDragMakesOneCaretPerLineUpwardsToo)
{
    load ("abcdef\nabcdef\nabcdef\nabcdef");
    auto at = [this] (P p) {
        return doc.getCharacterBounds (p, TextDocument::EndMode::afterLastCharacter).getCentre().translated (-2.0f, 0).transformedBy (editor.getTransform());
    };

    vexa::test::Mouse (editor, alt).down (at (P (3, 4))).drag (at (P (1, 2))).up();
    ASSERT_EQ (doc.getNumSelections(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (doc.getSelection (i).caret, P (i + 1, 2));
        EXPECT_EQ (doc.getSelection (i).anchor, P (i + 1, 4));
    }

    typeText (editor, "X");
    // Columns 2 and 3, "cd", are selected on three lines, and the typed letter replaces them on
    // each.
    EXPECT_EQ (text(), "abcdef\nabXef\nabXef\nabXef");
}

TEST_F (EditorFixture, TheCaretBlinksWithFocusAndItsRowBandNeedsOneEmptySelection)
{
    load ("one\ntwo\nthree", P (1, 1));
    vexa::test::showInWindow (editor);
    editor.grabKeyboardFocus();
    auto& layer = editor.getCaretLayer();
    ASSERT_TRUE (layer.isTimerRunning());
    layer.resetBlink();
    // The blink starts half way and not at full strength. The two waits then see it go out and
    // come back.
    EXPECT_FLOAT_EQ (layer.getBlinkAlpha(), 0.5f);
    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return layer.getBlinkAlpha() == 0.0f; }));
    EXPECT_TRUE (vexa::test::pumpUntil ([&] { return layer.getBlinkAlpha() > 0.9f; }));

    // The band runs along the caret's row to the right edge; with a selection, or two carets, there is none.
    auto bandAt = [&] (int line) {
        // Paints the layer alone, so any pixel that is not transparent was drawn by it. The sample
        // is taken two pixels from the right edge, far from the text and the caret.
        auto image = vexa::test::paintToImage (layer);
        auto y = juce::roundToInt (doc.getCharacterBounds (P (line, 0), TextDocument::EndMode::afterLastCharacter)
                                       .transformedBy (editor.getTransform())
                                       .getCentreY());
        return image.getPixelAt (image.getWidth() - 2, y).getAlpha() > 0;
    };

    EXPECT_TRUE (bandAt (1));
    EXPECT_FALSE (bandAt (0));
    doc.setSelections ({ Selection (P (1, 2), P (1, 0)) }, false);
    EXPECT_FALSE (bandAt (1));
    doc.setSelections ({ Selection (P (1, 1)), Selection (P (2, 1)) }, false);
    EXPECT_FALSE (bandAt (1));
    EXPECT_FALSE (bandAt (2));
}

TEST_F (EditorFixture, AWrappedLineGetsAnArrowOnEveryRowButItsLast)
{
    editor.setLineBreaksEnabled (true);
    load ("short\n" + juce::String::repeatedString ("word ", 200) + "\nend");
    auto rows = doc.getNumRowsForLine (1);
    ASSERT_GE (rows, 3);

    // Two carets draw no row band across the strip.
    doc.setSelections ({ Selection (P (0, 0)), Selection (P (2, 0)) }, false);

    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_wrapped_line");
    // Left of the vertical bar's 14 pixels and 15 wide, which is x = 571 in an editor of 600.
    auto strip = juce::Rectangle<int> (editor.getWidth() - 14 - 15, 0, 15, editor.getHeight());
    auto yOf = [&] (int line) {
        return juce::roundToInt (juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::slotTop)).transformedBy (editor.getTransform()).y);
    };
    // Taken from the strip next to the last line, which is not wrapped and so has no arrow.
    auto background = image.getPixelAt (strip.getCentreX(), yOf (2) + 2);

    /** The arrows drawn between two heights: runs of scanlines of the strip that hold anything. */
    auto arrows = [&] (int from, int to) {
        int runs = 0;
        bool before = false;

        for (int y = from; y < to; ++y)
        {
            auto row = juce::Rectangle<int> (strip.getX(), y, strip.getWidth(), 1);
            auto marked = vexa::test::countPixels (image, row, background, 3) < row.getWidth();
            // Counts a run at its first marked line of pixels. An arrow several pixels high is one
            // run, as long as there is an empty line between it and the next.
            runs += marked && ! before ? 1 : 0;
            before = marked;
        }

        return runs;
    };

    // A line broken into three rows shows two arrows, as its last row does not go on.
    EXPECT_EQ (arrows (yOf (1), yOf (2)), rows - 1);
    EXPECT_EQ (arrows (0, yOf (1)), 0);
    EXPECT_EQ (arrows (yOf (2), editor.getHeight()), 0);
}

TEST (ErrorMarker, ASegmentIsDrawnWhereTheTransformPutsItAndKeepsThatPlace)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    juce::Line<float> segment (10.0f, 20.0f, 30.0f, 20.0f);
    // The line is changed in place: (10, 20) doubled and moved by (5, 7) is (25, 47), and (30, 20)
    // becomes (65, 47).
    ErrorMarker::drawSegment (g, juce::AffineTransform::scale (2.0f).translated (5.0f, 7.0f), segment);

    EXPECT_EQ (segment.getStart(), juce::Point<float> (25.0f, 47.0f));
    EXPECT_EQ (segment.getEnd(), juce::Point<float> (65.0f, 47.0f));
    EXPECT_GT (vexa::test::countPixels (image, { 25, 42, 41, 7 }, juce::Colours::red, 120), 20);
    // Without the transform the line would be at height 20, inside this empty part.
    EXPECT_EQ (vexa::test::countPixels (image, { 0, 0, 100, 40 }, juce::Colours::red, 120), 0);
}

TEST_F (EditorFixture, FurtherMarkersLieOverTheInlineHints)
{
    struct Hints : VexaScriptLanguageManager
    {
        bool getInlineHints (juce::Array<InplaceDebugValue>& hints) override
        {
            if (shown)
                hints.add ({ 0, 1, juce::String::repeatedString ("w", 40) });

            return shown;
        }

        bool shown = false;
    };

    load ("ab          value here");
    auto hints = std::make_unique<Hints>();
    // The editor owns the manager after the move. The reference stays usable while the editor
    // keeps it, and lets the test switch the hint on between two paints.
    auto& language = *hints;
    editor.setLanguageManager (std::move (hints));
    editor.addErrorMarker (std::make_unique<ErrorMarker> (doc, 3, 12, "Unused", true));
    auto alone = vexa::test::paintToImage (editor);
    language.shown = true;
    auto both = vexa::test::paintToImage (editor);
    vexa::test::savePicture (both, "code_editor_hint_and_marker");

    // The hint's box covers the marker. A white tint drawn over the squiggle would add about a twentieth of white
    // to its yellowest pixels; the squiggle drawn over the tint lets little of it through.
    double added = 0.0;
    int pixels = 0;

    for (int y = 0; y < alone.getHeight(); ++y)
        for (int x = 0; x < alone.getWidth(); ++x)
            if (auto c = alone.getPixelAt (x, y); c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < 60)
            {
                added += both.getPixelAt (x, y).getBlue() - c.getBlue();
                ++pixels;
            }

    ASSERT_GT (pixels, 10);
    // A twentieth of white would raise the blue of such pixels by about 10 to 13, so a mean below
    // 6 means that the squiggle lies on top.
    EXPECT_LT (added / pixels, 6.0);
}

TEST_F (EditorFixture, ARepaintLaysOutOnlyTheLinesItCovers)
{
    juce::StringArray lines;

    for (int i = 0; i < 20; ++i)
        lines.add ("var x = 1;");

    load (lines.joinIntoString ("\n"));
    auto rowHeight = doc.getRowHeight();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    {
        juce::Graphics g (image);
        g.reduceClipRegion (0, 0, editor.getWidth(), (int) (rowHeight * 2.0f));
        editor.paint (g);
    }

    // "var" is a keyword once its line was tokenised.
    auto keyword = doc.getTokenType (P (1, 0), -1);
    EXPECT_NE (keyword, 0);
    EXPECT_NE (doc.getTokenType (P (10, 0), -1), keyword);

    vexa::test::paintToImage (editor);
    EXPECT_EQ (doc.getTokenType (P (10, 0), -1), keyword);

    // A comment that opens in a fold range above the view colours the lines on screen.
    lines.clearQuick();
    lines.add ("f() {");
    lines.add ("/*");

    for (int i = 0; i < 200; ++i)
        lines.add ("var x = 1;");

    lines.add ("*/");
    lines.add ("}");
    load (lines.joinIntoString ("\n"));
    // Read before any paint, so it is the type of text that has not been coloured yet. The last
    // check uses it to show that the comment has a type of its own.
    auto untokenised = doc.getTokenType (P (0, 0), -1);
    editor.scrollToRow (150);
    ASSERT_GT (editor.getFirstRowOnScreen(), 100);
    vexa::test::paintToImage (editor);
    EXPECT_NE (doc.getTokenType (P (155, 0), -1), keyword);
    EXPECT_EQ (doc.getTokenType (P (155, 0), -1), doc.getTokenType (P (1, 0), -1));
    EXPECT_NE (doc.getTokenType (P (1, 0), -1), untokenised);
}

TEST_F (EditorFixture, PlainTextTakesOneColourAndDeactivatedCodeItsOwnType)
{
    load ("// note\nvar x = \"s\";");
    editor.tokenColouringEnabled = false;
    auto plain = vexa::test::paintToImage (editor);
    EXPECT_GT (vexa::test::countPixels (plain, plain.getBounds(), juce::Colour (0xffcecece), 40), 30);

    for (auto type : { 1, 2, 7 })
        EXPECT_EQ (vexa::test::countPixels (plain, plain.getBounds(), editor.colourScheme.types[type].colour, 40), 0) << type;

    // Text inside a deactivated range is of the type after the scheme's own.
    editor.tokenColouringEnabled = true;
    auto start = juce::CodeDocument::Position (code, 1, 0).getPosition();
    editor.setPreprocessorDeactivatedRanges ({ juce::Range<int> (start, start + 5) });
    vexa::test::paintToImage (editor);
    EXPECT_EQ (doc.getTokenType (P (1, 1), -1), 12);
    EXPECT_NE (doc.getTokenType (P (1, 9), -1), 12);
    EXPECT_NE (doc.getTokenType (P (0, 3), -1), 12);
}

TEST (TextEditor, InsideAWindowItsCommandsTakeTheWindowsKeysOnly)
{
    // A window with its own key mappings, which the editor inside finds and asks. In the other
    // tests there is no such window, and the editor's own keys, such as Ctrl+W and F12, apply.
    struct Window final : juce::Component, vexa::TopLevelWindowWithKeyMappings
    {
        Window()
        {
            addShortcut ("select_token", juce::KeyPress ('k', juce::ModifierKeys::commandModifier, 0));
            // On purpose a key that the editor uses itself, to see which of the two comes first.
            addShortcut ("comment_line", juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            addAndMakeVisible (editor);
            setSize (400, 200);
        }

        void resized() override { editor.setBounds (getLocalBounds()); }

        juce::CodeDocument code;
        TextDocument doc { code };
        // Declared last, so it is destroyed before the documents it shows.
        TextEditor editor { doc };
    } window;

    window.code.replaceAllContent ("one two");
    window.doc.setSelections ({ Selection (P (0, 5)) }, false);

    // The window has no key for the other commands, and its own key is the only one for this one.
    EXPECT_FALSE (pressKey (window.editor, 'w', ctrl));
    EXPECT_FALSE (pressKey (window.editor, juce::KeyPress::F12Key));
    EXPECT_TRUE (window.doc.getSelection (0).isCollapsed());
    EXPECT_TRUE (pressKey (window.editor, 'k', ctrl));
    EXPECT_EQ (window.doc.getTextInSelection (window.doc.getSelection (0)), "two");

    // The editor's own Ctrl keys come before a command the window maps onto one of them.
    EXPECT_TRUE (pressKey (window.editor, 'a', ctrl));
    // Ctrl+A has selected everything. Had the window's command run, the line would now start with
    // a comment mark.
    EXPECT_EQ (window.code.getAllContent(), "one two");
    EXPECT_EQ (window.doc.getTextInSelection (window.doc.getSelection (0)), "one two");
}

TEST_F (EditorFixture, TheInnerLinesOfADotBlockAreTintedRightOfTheGutter)
{
    load ("a\nb {\n  c\n  d\n}\ne");
    // Replaces the folds with one range of its own making, with or without the dot, and paints.
    // The text is the same both times, so the pictures differ by the tint alone.
    auto paintWith = [this] (bool dotBlock) {
        auto range = new FoldableLineRange (code, { 1, 4 });
        range->setOpensWithDot (dotBlock);
        FoldableLineRange::List roots;
        roots.add (range);
        doc.getFoldManager().setRanges (roots);
        return vexa::test::paintToImage (editor);
    };

    // The two calls run from left to right, so the range with the dot is the one in place when the
    // next line asks about it.
    auto plain = paintWith (false), tinted = paintWith (true);
    ASSERT_TRUE (doc.getFoldManager().isInDotBlock (2));
    auto y = [this] (int line) {
        return (int) juce::Point<float> (0.0f, doc.getLineY (line, TextDocument::LinePart::textTop) + 2.0f).transformedBy (editor.getTransform()).y;
    };
    auto textX = (int) editor.getGutterWidth() + 200, gutterX = 2;

    // An inner line is tinted across the text area and a line outside the block is not. The gutter marks the line
    // with its own tint alone: the text's does not start until the gutter's edge.
    EXPECT_NE (tinted.getPixelAt (textX, y (2)), plain.getPixelAt (textX, y (2)));
    EXPECT_EQ (tinted.getPixelAt (textX, y (5)), plain.getPixelAt (textX, y (5)));
    // 0x0d is an alpha of about a twentieth. Were the tint of the text drawn under the gutter as
    // well, the pixel would be further off than the one step allowed below.
    auto gutterTint = plain.getPixelAt (gutterX, y (2)).overlaidWith (juce::Colour (0xff88bec5).withAlpha ((juce::uint8) 0x0d));
    auto gutterPixel = tinted.getPixelAt (gutterX, y (2));
    EXPECT_NEAR (gutterPixel.getGreen(), gutterTint.getGreen(), 1);
    EXPECT_NEAR (gutterPixel.getBlue(), gutterTint.getBlue(), 1);
}

TEST_F (EditorFixture, TheInactiveOverlayAndTheOccurrenceBoxesAreDrawn)
{
    auto boxes = juce::Colour (0xff282829).interpolatedWith (juce::Colours::white, (float) 0x80 / 255.0f);
    load ("foo bar foo bar foo");
    auto plain = vexa::test::paintToImage (editor);
    vexa::test::Mouse (editor).doubleClick (at (P (0, 1)));
    ASSERT_EQ (editor.getTokenHighlights().size(), 2);
    auto highlighted = vexa::test::paintToImage (editor);
    // Compared with the picture before the double click, because the soft edges of letters also
    // have some pixels of this grey.
    EXPECT_GT (vexa::test::countPixels (highlighted, highlighted.getBounds(), boxes, 30),
               vexa::test::countPixels (plain, plain.getBounds(), boxes, 30) + 40);

    // A hidden editor of a large shared document draws its note alone, over no background.
    juce::StringArray lines;

    for (int i = 0; i < 2001; ++i)
        lines.add ("x");

    load (lines.joinIntoString ("\n"));
    std::vector<std::unique_ptr<TextEditor>> others;

    for (int i = 0; i < 10; ++i)
        others.push_back (std::make_unique<TextEditor> (doc));

    ASSERT_TRUE (editor.isInactive());
    // A transparent image, painted directly. What is not drawn keeps an alpha of 0, so a filled
    // background would show at once.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    {
        juce::Graphics g (image);
        editor.paint (g);
    }

    int inked = 0, opaque = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = image.getPixelAt (x, y);
            inked += c.getAlpha() > 0 ? 1 : 0;
            opaque += c.getAlpha() > 0x66 ? 1 : 0;
        }

    EXPECT_GT (inked, 100);
    // Nothing is stronger than 0x66, an alpha of 0.4, and less than a tenth of the pixels is
    // touched: a faint note, with neither text nor background.
    EXPECT_EQ (opaque, 0);
    EXPECT_LT (inked, image.getWidth() * image.getHeight() / 10);
}

TEST_F (EditorFixture, HighlightedScriptLooksRight)
{
    load ("// Sets the gain of the wet chain\n"
          "const var knob = Content.addKnob (\"Wet\", 10, 20);\n"
          "\n"
          "inline function onKnob (component, value)\n"
          "{\n"
          "    if (value > 0.5)\n"
          "        Console.print (\"loud: \" + value);\n"
          "}\n"
          "\n"
          "function unused()\n"
          "{\n"
          "    return 1;\n"
          "}\n"
          "\n"
          "knob.setControlCallback (onKnob);\n"
          "knob.set (\"text\", undefinedThing);\n");
    doc.getFoldManager().toggleFold (9);

    auto start = juce::CodeDocument::Position (code, 15, 19).getPosition();
    editor.setCurrentError (std::make_unique<ErrorMarker> (doc, start, start + 14, "Unknown identifier"));
    doc.setSelections ({ Selection (P (3, 22), P (3, 16)), Selection (P (14, 33)) }, false);
    editor.setSize (640, 300);
    auto image = vexa::test::paintToImage (editor);
    vexa::test::savePicture (image, "code_editor_script");

    // Comment, keyword and string colours, the selection and the error squiggle all appear.
    auto& scheme = editor.colourScheme.types;
    auto area = image.getBounds();
    EXPECT_GT (vexa::test::countPixels (image, area, scheme[1].colour, 40), 20);
    EXPECT_GT (vexa::test::countPixels (image, area, scheme[2].colour, 40), 20);
    EXPECT_GT (vexa::test::countPixels (image, area, scheme[7].colour, 40), 20);
    // The selection's colour at 0.6 over the background gives about (47, 64, 82), which is counted
    // with a narrow tolerance of 8.
    auto selection = juce::Colour (0xff282829).interpolatedWith (juce::Colour (0xff33506e), 0.6f);
    EXPECT_GT (vexa::test::countPixels (image, area, selection, 8), 50);
    EXPECT_GT (vexa::test::countPixels (image, area, juce::Colours::red, 60), 10);
}
} // namespace
} // namespace vxed
