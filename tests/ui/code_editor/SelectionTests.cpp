/*
 * Checks what lies beneath the text editor: how a Selection shifts when text comes or goes, how a
 * Transaction writes to the document and hands back its reverse, and how TextDocument keeps lines,
 * carets and bounds in step with its juce::CodeDocument. Edits reach the text through a
 * transaction or straight through the code document, and several tests use the second way to show
 * that the TextDocument follows. In a point x is the line and y the column. A Selection takes its
 * caret first and its anchor second, and either may be the earlier end.
 */
#include "ui/code_editor/TextDocument.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;

// The members are built before the constructor's body runs, so doc starts on an empty code
// document and gets the text as an edit that it has to follow. code must stay declared before doc,
// which is built on it.
struct Doc
{
    explicit Doc (const juce::String& text) { code.replaceAllContent (text); }

    juce::CodeDocument code;
    TextDocument doc { code };
};

// Sets only the range and the text; the other fields of the transaction keep their defaults.
Transaction makeEdit (Selection range, const juce::String& text)
{
    Transaction t;
    t.replacedRange = range;
    t.newText = text;
    return t;
}

TEST (Selection, ShiftsFollowTheirText)
{
    struct Case
    {
        Selection removed;
        P point, expected;
    };

    const Case cases[] = {
        { { P (0, 1), P (2, 3) }, P (2, 5), P (0, 3) }, // after a multi-line range, on its end line
        { { P (0, 1), P (2, 3) }, P (3, 4), P (1, 4) }, // on a later line
        { { P (1, 2), P (1, 5) }, P (0, 7), P (0, 7) }, // before the range
        { { P (1, 2), P (3, 0) }, P (2, 1), P (1, 2) }, // inside goes to the start
        { { P (1, 2), P (1, 5) }, P (1, 9), P (1, 6) },
    };

    for (auto& c : cases)
        EXPECT_EQ (Selection::shiftPointForRemoval (c.point, c.removed), c.expected);

    EXPECT_EQ (Selection::shiftPointForInsertion (P (0, 2), { P (0, 1), P (0, 3) }), P (0, 4));
    EXPECT_EQ (Selection::shiftPointForInsertion (P (2, 0), { P (0, 1), P (1, 2) }), P (3, 0));
    EXPECT_EQ (Selection::shiftPointForInsertion (P (0, 0), { P (0, 1), P (1, 2) }), P (0, 0));
}

TEST (Selection, QueriesAndExtents)
{
    // The extent is returned in the anchor: the number of line feeds, then the number of
    // characters after the last one.
    EXPECT_EQ (Selection::extentOfText ("a\nbc").anchor, P (1, 2));
    EXPECT_EQ (Selection::extentOfText ("abc").anchor, P (0, 3));

    // The caret is the later end here, so the queries have to sort the ends themselves. Neither
    // end counts as contained, only what lies between them.
    Selection s (P (4, 3), P (2, 5));
    EXPECT_FALSE (s.contains (P (2, 5)));
    EXPECT_FALSE (s.contains (P (4, 3)));
    EXPECT_TRUE (s.contains (P (3, 0)));
    // The second argument is the number of columns in the line. The first line runs from the start
    // column to that number, a line in between is covered whole, the last runs up to the end
    // column, and a line outside gives an empty range.
    EXPECT_EQ (s.getColumnRangeOnLine (2, 9), juce::Range<int> (5, 9));
    EXPECT_EQ (s.getColumnRangeOnLine (3, 9), juce::Range<int> (0, 9));
    EXPECT_EQ (s.getColumnRangeOnLine (4, 9), juce::Range<int> (0, 3));
    EXPECT_EQ (s.getColumnRangeOnLine (5, 9), juce::Range<int>());
    // The token takes no part in comparing two selections, which is why it is checked by itself
    // further down.
    EXPECT_TRUE (s.withToken (3) == s);

    // Whole lines keep the ends' roles and the token.
    Doc d ("zero\none\ntwo\nthree\nfour");
    const auto whole = s.withToken (3).expandedToWholeLines (d.doc);
    EXPECT_EQ (whole.caret, P (4, 4));
    EXPECT_EQ (whole.anchor, P (2, 0));
    EXPECT_EQ (whole.token, 3);
    // With the caret at the earlier end, it is the caret that goes to column 0 and the anchor that
    // goes to the end of three, at column 5.
    EXPECT_EQ (Selection (P (2, 5), P (3, 1)).expandedToWholeLines (d.doc), Selection (P (2, 0), P (3, 5)));
}

TEST (Selection, OrdersByItsStartAlone)
{
    // Line first, then column, whichever end is the caret.
    EXPECT_TRUE (Selection (P (1, 9), P (1, 2)) < Selection (P (1, 3)));
    EXPECT_TRUE (Selection (P (0, 9)) < Selection (P (1, 0), P (5, 0)));
    EXPECT_FALSE (Selection (P (1, 3)) < Selection (P (1, 9), P (1, 2)));

    // The same start, whatever the end: neither comes first.
    Selection a (P (2, 4), P (2, 1)), b (P (2, 1), P (7, 0));
    EXPECT_FALSE (a < b);
    EXPECT_FALSE (b < a);

    EXPECT_FALSE (Selection (P (2, 2)).contains (P (2, 2)));
    // The selection starts at column 7, past the 4 columns given for the line. The result is an
    // empty range at 7 and not one from 7 back to 4.
    EXPECT_EQ (Selection (P (3, 1), P (2, 7)).getColumnRangeOnLine (2, 4), juce::Range<int> (7, 7));
}

TEST (Transaction, InsertsMovesOtherCaretsAndReverses)
{
    Doc d ("xyz");
    d.doc.setSelections ({ Selection (P (0, 1)), Selection (P (0, 2)) }, false);

    // Two characters go in at column 1, so the reverse is to replace columns 1 to 3 with nothing.
    // The other caret was at column 2, behind the insertion, and moves on to 4.
    auto reverse = makeEdit (Selection (P (0, 1)), "ab").applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "xabyz");
    EXPECT_EQ (d.doc.getLastEditedLines(), "xabyz");
    EXPECT_EQ (reverse.replacedRange.getStart(), P (0, 1));
    EXPECT_EQ (reverse.replacedRange.getEnd(), P (0, 3));
    EXPECT_TRUE (reverse.newText.isEmpty());
    EXPECT_EQ (d.doc.getSelection (1).caret, P (0, 4));

    reverse.applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "xyz");
}

TEST (Transaction, BackspaceAndDelete)
{
    Doc d ("ab\ncd\nef\ngh");
    // Character 8 as the new text stands for the backspace key. At column 0 it takes the line
    // break before it, so ef and gh join.
    makeEdit (Selection (P (3, 0)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    // There is nothing before the start of the text, so the key changes nothing.
    makeEdit (Selection (P (0, 0)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    makeEdit (Selection (P (2, 4)), juce::String::charToString (Transaction::deleteCharacter)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    // A selection over several lines whose ends share a column loses its text only.
    makeEdit (Selection (P (0, 1), P (1, 1)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ad\nefgh");
}

TEST (Transaction, ADeleteAtTheEndOfTheTextRemovesNothingAndItsReverseAddsNothing)
{
    Doc d ("ab\ncd");
    auto reverse = makeEdit (Selection (P (1, 2)), juce::String::charToString (Transaction::deleteCharacter)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd");

    // Even an edit that removed nothing gives back a reverse, and applying that must not put in a
    // character which was never taken out.
    reverse.applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd");
}

TEST (Selection, MovesAndShiftsOverSeveralLines)
{
    // A range over lines keeps its line count and its end column when moved.
    const auto moved = Selection (P (2, 1), P (0, 0)).withToken (4).movedToStart (P (4, 2));
    EXPECT_EQ (moved.caret, P (6, 1));
    EXPECT_EQ (moved.anchor, P (4, 2));
    EXPECT_EQ (moved.token, 4);

    // A removal of the range undoes its insertion for every position.
    const Selection range (P (3, 0), P (5, 4));
    // In the first pair the point shares the line of the insertion: 3 + 2 = 5 for the line and 6 -
    // 0 + 4 = 10 for the column. The last pair has the point exactly at the start of the range,
    // where an insertion pushes it to the range's end.
    const std::pair<P, P> cases[] = { { P (3, 6), P (5, 10) }, { P (7, 1), P (9, 1) }, { P (2, 3), P (2, 3) }, { P (3, 0), P (5, 4) } };

    for (const auto& [before, after] : cases)
    {
        EXPECT_EQ (Selection::shiftPointForInsertion (before, range), after);
        EXPECT_EQ (Selection::shiftPointForRemoval (after, range), before);
    }

    // Only a line feed ends a line, and a character of several bytes counts once.
    EXPECT_EQ (Selection::extentOfText ("a\rb").anchor, P (0, 3));
    EXPECT_EQ (Selection::extentOfText (juce::String (juce::CharPointer_UTF8 ("x\n\xc3\xa9\xe2\x82\xac"))).anchor, P (1, 2));
}

TEST (Transaction, ResolvesItsDeletionKeysWithoutWriting)
{
    const auto backspace = juce::String::charToString (Transaction::backspaceCharacter);
    const auto del = juce::String::charToString (Transaction::deleteCharacter);

    struct Case
    {
        Selection range;
        juce::String text;
        Selection expected;
        juce::String expectedText;
    };

    const Case cases[] = {
        { Selection (P (1, 2)), backspace, Selection (P (1, 1), P (1, 2)), {} },
        { Selection (P (1, 0)), backspace, Selection (P (0, 2), P (1, 0)), {} }, // to the end of the line above
        { Selection (P (0, 0)), backspace, Selection (P (0, 0)), {} },
        { Selection (P (0, 2)), del, Selection (P (1, 0), P (0, 2)), {} },       // over the line end
        { Selection (P (0, 1), P (1, 2)), del, Selection (P (0, 1), P (1, 2)), {} },
        { Selection (P (1, 1)), backspace + "q", Selection (P (1, 1)), backspace + "q" }, // not the last character
    };

    Doc d ("ab\ncd");

    for (const auto& c : cases)
    {
        auto edit = makeEdit (c.range, c.text);
        // These two fields get values that differ from an ordinary edit's, so that the checks can
        // see them carried over to the resolved one.
        edit.repaintArea = { 1.0f, 2.0f, 3.0f, 4.0f };
        edit.isReverse = true;

        const auto resolved = edit.withDeletionKeysResolved (d.doc);
        // The ends are compared one by one, because it matters which of them is the caret. The
        // message gives the length of the text, since the key characters themselves cannot be read
        // in print.
        EXPECT_EQ (resolved.replacedRange.caret, c.expected.caret) << c.text.length();
        EXPECT_EQ (resolved.replacedRange.anchor, c.expected.anchor);
        EXPECT_EQ (resolved.newText, c.expectedText);
        EXPECT_EQ (resolved.repaintArea, edit.repaintArea);
        EXPECT_TRUE (resolved.isReverse);
    }

    EXPECT_EQ (d.code.getAllContent(), "ab\ncd");
}

TEST (Transaction, AnUndoableAppliesOnlyWhenPerformedAndUndoesToo)
{
    Doc d ("one\ntwo");
    juce::Array<Transaction> reported;
    // The callback is handed the reverse of what has just been applied. The tests below read from
    // it what a later undo or redo would do.
    auto action = makeEdit (Selection (P (1, 0)), "new ").makeUndoable (d.doc, [&] (const Transaction& t) { reported.add (t); });
    EXPECT_EQ (d.code.getAllContent(), "one\ntwo") << "made, not applied";

    ASSERT_TRUE (action->perform());
    EXPECT_EQ (d.code.getAllContent(), "one\nnew two");
    ASSERT_EQ (reported.size(), 1);
    EXPECT_EQ (reported[0].replacedRange, Selection (P (1, 0), P (1, 4)));
    EXPECT_TRUE (reported[0].newText.isEmpty());
    EXPECT_TRUE (reported[0].isReverse);
    // The area to repaint has the largest float as its width, so it has no limit to the right.
    EXPECT_EQ (reported[0].repaintArea.getWidth(), std::numeric_limits<float>::max());

    ASSERT_TRUE (action->undo());
    EXPECT_EQ (d.code.getAllContent(), "one\ntwo");
    ASSERT_EQ (reported.size(), 2);
    // The undo reports the opposite edit, which puts the text back in, and it is marked as a
    // forward edit again.
    EXPECT_EQ (reported[1].newText, "new ");
    EXPECT_FALSE (reported[1].isReverse);

    ASSERT_TRUE (action->perform()) << "again, from what the undo gave back";
    EXPECT_EQ (d.code.getAllContent(), "one\nnew two");
}

TEST (TextDocument, CaretsStayInsideTheTextWhenAnUndoOfTheCodeDocumentShortensTheirLines)
{
    Doc d ("abc\ndef");
    d.doc.setSelections ({ Selection (P (0, 3)), Selection (P (1, 3)) }, false);

    // Text typed before both line ends moves the carets on; the code document's own undo then takes it away.
    d.code.newTransaction();
    makeEdit (Selection (P (0, 0)), "XY").applyToDocument (d.doc);
    makeEdit (Selection (P (1, 0)), "XY").applyToDocument (d.doc);
    ASSERT_EQ (d.code.getAllContent(), "XYabc\nXYdef");
    // The caret has moved from column 3 to 5. After the undo the line has only 3 characters, so a
    // caret left at 5 would lie outside the text.
    ASSERT_EQ (d.doc.getSelection (0).caret, P (0, 5));

    d.code.undo();
    ASSERT_EQ (d.code.getAllContent(), "abc\ndef");

    for (auto& s : d.doc.getSelections())
        for (auto p : { s.caret, s.anchor })
        {
            EXPECT_LT (p.x, d.doc.getLineCount());
            // A caret may stand right after the last character, so a column equal to the line's
            // length is allowed.
            EXPECT_LE (p.y, d.doc.getLineLength (p.x)) << "line " << p.x;
        }
}

TEST (Transaction, TheBoundsOfTheTextFollowAnEdit)
{
    Doc d ("abcdefghij\nab");
    auto cell = d.doc.getCharacterCell().getWidth();
    auto width = [&d] { return d.doc.getBounds().getWidth(); };
    // The width is that of the longest line plus 6, the x at which the text starts.
    EXPECT_FLOAT_EQ (width(), 10.0f * cell + 6.0f);

    // Within one line, longer and then shorter than before.
    makeEdit (Selection (P (0, 10)), "kl").applyToDocument (d.doc);
    EXPECT_FLOAT_EQ (width(), 12.0f * cell + 6.0f);

    makeEdit (Selection (P (0, 3), P (0, 12)), {}).applyToDocument (d.doc);
    EXPECT_EQ (d.doc.getLine (0), "abc");
    EXPECT_FLOAT_EQ (width(), 3.0f * cell + 6.0f);

    // Edits of the code document that no transaction makes, as its undo does, likewise.
    d.code.insertText (3, "defghi");
    EXPECT_EQ (d.doc.getLine (0), "abcdefghi");
    EXPECT_FLOAT_EQ (width(), 9.0f * cell + 6.0f);
    // Offsets 2 to 9 are the seven characters after ab, so both lines now have two.
    d.code.deleteSection (2, 9);
    EXPECT_EQ (d.doc.getLine (0), "ab");
    EXPECT_FLOAT_EQ (width(), 2.0f * cell + 6.0f);
}

TEST (TextDocument, SelectionsAndCharacters)
{
    Doc d ("one\ntwo\n\tthree");
    d.doc.setSelections ({ Selection (P (0, 1)), Selection (P (1, 1)) }, false);
    // An index past the last selection gives a default one at the start of the text.
    EXPECT_EQ (d.doc.getSelection (5).caret, P());
    // A line past the end of the text reads as a line feed, as does the column just after a line's
    // last character. A column before the line gives 0.
    EXPECT_EQ (d.doc.getCharacter (P (3, 0)), '\n');
    EXPECT_EQ (d.doc.getCharacter (P (0, -1)), 0);
    EXPECT_EQ (d.doc.getCharacter (P (0, 3)), '\n');
    EXPECT_EQ (d.doc.getTextInSelection ({ P (0, 1), P (2, 2) }), "ne\ntwo\n\tt");

    d.doc.setSelections ({}, false);
    // An empty list still leaves one selection, so the document is not left without a caret.
    EXPECT_EQ (d.doc.getNumSelections(), 1);
}

// Counts the two kinds of callback separately. The tests take it off the document's list before it
// goes out of scope.
struct SelectionCounter : Selection::Listener
{
    void selectionsChanged() override { ++changes; }
    void visibleLinesChanged (juce::Range<int>) override { ++visibleChanges; }

    int changes = 0, visibleChanges = 0;
};

TEST (TextDocument, SettingOneSelectionNotifiesOnceOrTwiceAndKeepsTheColumnWithoutUndo)
{
    Doc d ("abcdefgh\nab\nabcdefgh");
    SelectionCounter counter;
    d.doc.addSelectionListener (&counter);

    // A move down through the short line remembers column 5.
    P p (0, 5);
    d.doc.navigate (p, TextDocument::Target::character, TextDocument::Direction::nextRow);
    ASSERT_EQ (p, P (1, 2));

    // With false as the last argument the change is made directly, with a single notification, and
    // the remembered column survives it.
    d.doc.setSelection (0, Selection (p), false);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (d.doc.getSelection (0).caret, P (1, 2));

    auto below = p;
    d.doc.navigate (below, TextDocument::Target::character, TextDocument::Direction::nextRow);
    EXPECT_EQ (below, P (2, 5)) << "the remembered column is kept";

    // Going up and down again brings the caret back to the same place with column 5 remembered
    // once more, so that the next part starts like the first.
    d.doc.navigate (p, TextDocument::Target::character, TextDocument::Direction::previousRow);
    d.doc.navigate (p, TextDocument::Target::character, TextDocument::Direction::nextRow);
    ASSERT_EQ (p, P (1, 2));
    counter.changes = 0;
    d.doc.setSelection (0, Selection (p), true);
    EXPECT_EQ (counter.changes, 2);

    d.doc.navigate (p, TextDocument::Target::character, TextDocument::Direction::nextRow);
    EXPECT_EQ (p, P (2, 2)) << "a selection change through the undo manager forgets the column";

    d.doc.removeSelectionListener (&counter);
}

TEST (TextDocument, AnAddedSelectionIsUndoneAndAnActionOutlivingItsDocumentDoesNothing)
{
    Doc d ("one\ntwo");
    d.doc.setSelections ({ Selection (P (0, 1)) }, false);
    // Starting a transaction here makes the undo below take back the added selection alone.
    d.doc.getUndoManager().beginNewTransaction();
    d.doc.addSelection (Selection (P (1, 2)));
    ASSERT_EQ (d.doc.getNumSelections(), 2);
    EXPECT_EQ (d.doc.getSelection (1).caret, P (1, 2));

    d.doc.getUndoManager().undo();
    ASSERT_EQ (d.doc.getNumSelections(), 1);
    EXPECT_EQ (d.doc.getSelection (0).caret, P (0, 1));

    auto other = std::make_unique<Doc> ("text");
    TextDocument::SelectionAction action (other->doc, { Selection (P (0, 2)) });
    other.reset();
    // The action outlives the document it was made for, so it must notice that and do nothing. It
    // still has to report success: juce::UndoManager clears its history when an action's undo
    // returns false.
    EXPECT_TRUE (action.perform());
    EXPECT_TRUE (action.undo());
}

TEST (TextDocument, TheVisibleRangeNotifiesOnlyWhenItChanges)
{
    Doc d ("a\nb\nc");
    SelectionCounter counter;
    d.doc.addSelectionListener (&counter);

    d.doc.setVisibleLineRange ({ 0, 2 });
    EXPECT_EQ (counter.visibleChanges, 1);
    // Setting the same range again must not call the listener a second time.
    d.doc.setVisibleLineRange ({ 0, 2 });
    EXPECT_EQ (counter.visibleChanges, 1);
    d.doc.setVisibleLineRange ({ 1, 3 });
    EXPECT_EQ (counter.visibleChanges, 2);

    d.doc.removeSelectionListener (&counter);
}

TEST (TextDocument, SelectionSegmentsRunAlongEachLineAtTheHeightOfTheirKind)
{
    Doc d ("ab\n\ncdef");
    auto cw = d.doc.getCharacterCell().getWidth();
    auto fh = d.doc.getFontHeight();
    auto spacing = d.doc.getLineSpacing();
    auto top = [&d] (int line) { return d.doc.getLineY (line, TextDocument::LinePart::slotTop); };
    Selection s (P (0, 1), P (2, 2));

    struct Kind
    {
        int kind;
        float offset;
    };

    // The offset is measured from the top of the line's slot. With a font height of 10 and a
    // spacing of 1.5, kinds 1 and 2 would lie at (15 + 10) / 2 + 2 = 14.5 and kind 3 at 15. Kind 0
    // lies at the top, and so does 7.
    for (auto [kind, offset] : { Kind { 0, 0.0f }, Kind { 1, (fh * spacing + fh) * 0.5f + 2.0f },
                                 Kind { 2, (fh * spacing + fh) * 0.5f + 2.0f }, Kind { 3, fh * spacing }, Kind { 7, 0.0f } })
    {
        auto segments = d.doc.getSelectionSegments (s, kind);
        ASSERT_EQ (segments.size(), 3) << "kind " << kind;

        const juce::Line<float> expected[] = {
            { 6.0f + cw, top (0) + offset, 6.0f + 2.0f * cw, top (0) + offset },
            { 6.0f, top (1) + offset, 6.0f + cw / 2.0f, top (1) + offset }, // the empty line's short mark
            { 6.0f, top (2) + offset, 6.0f + 2.0f * cw, top (2) + offset },
        };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ (segments[i].getStartX(), expected[i].getStartX()) << "kind " << kind << " line " << i;
            EXPECT_FLOAT_EQ (segments[i].getEndX(), expected[i].getEndX()) << "kind " << kind << " line " << i;
            EXPECT_FLOAT_EQ (segments[i].getStartY(), expected[i].getStartY()) << "kind " << kind << " line " << i;
        }
    }

    // A caret on the empty line marks nothing there.
    auto caret = d.doc.getSelectionSegments (Selection (P (1, 0)), 0);
    ASSERT_EQ (caret.size(), 1);
    EXPECT_FLOAT_EQ (caret[0].getLength(), 0.0f);
}

TEST (TextDocument, LinesFollowTheCodeDocument)
{
    Doc d ("a\nb\nc");
    // The text becomes the five lines a, bX, Y, Z and c.
    d.code.insertText (juce::CodeDocument::Position (d.code, 1, 1), "X\nY\nZ");
    EXPECT_EQ (d.doc.getGlyphArray().size(), d.code.getNumLines());

    for (int i = 0; i < d.code.getNumLines(); ++i)
        EXPECT_EQ (d.doc.getLine (i), d.code.getLine (i).trimCharactersAtEnd ("\r\n"));

    // Offsets 2 to 9 run from the b up to the c, three line breaks included, which leaves the
    // lines a and c.
    d.code.deleteSection (2, 9);
    EXPECT_EQ (d.doc.getGlyphArray().size(), d.code.getNumLines());
    EXPECT_EQ (d.doc.getLine (0), d.code.getLine (0).trimCharactersAtEnd ("\r\n"));
}

TEST (CodeDocumentListeners, ReportCharacterRanges)
{
    juce::CodeDocument code;
    code.replaceAllContent ("0123456789abcdef");
    juce::Array<std::tuple<bool, int, int>> calls;
    // The listener is made after the text is loaded, so it hears only the two edits below.
    LambdaCodeDocumentListener listener (code, [&calls] (bool inserted, int a, int b) { calls.add ({ inserted, a, b }); });
    // A listener without a callback has to get through the same edits.
    LambdaCodeDocumentListener silent (code);

    // The é takes two bytes but counts as one character, so the insertion ends at 10 + 3 = 13.
    code.insertText (10, juce::String::fromUTF8 ("x\xc3\xa9y"));
    code.deleteSection (4, 9);

    ASSERT_EQ (calls.size(), 2);
    EXPECT_EQ (calls[0], std::make_tuple (true, 10, 13));
    EXPECT_EQ (calls[1], std::make_tuple (false, 4, 9));
}

TEST (CodeDocumentListeners, HearTheLinesOfAnEditBeforeItsText)
{
    juce::CodeDocument code;
    code.replaceAllContent ("ab\ncd\nef");

    // Both callbacks write to one string, so comparing it checks their order as well as their
    // values.
    struct Recorder : CoallescatedCodeDocumentListener
    {
        using CoallescatedCodeDocumentListener::CoallescatedCodeDocumentListener;

        void linesChanged (juce::Range<int> r, bool added) override
        {
            heard << "lines " << r.getStart() << ".." << r.getEnd() << (added ? " added" : " removed") << "; ";
        }

        void textChanged (bool inserted, int a, int) override { heard << (inserted ? "inserted " : "deleted ") << a << "; "; }

        juce::String heard;
    } recorder (code);

    struct Edit
    {
        std::function<void()> apply;
        const char* expected;
    };

    const Edit edits[] = {
        { [&] { code.insertText (1, "X\nY\n"); }, "lines 0..3 added; inserted 1; " }, // "aX", "Y", "b", "cd", "ef"
        { [&] { code.insertText (9, "Z"); }, "lines 3..4 added; inserted 9; " },
        { [&] { code.deleteSection (2, 5); }, "lines 0..2 removed; deleted 2; " }, // "\nY\n", over two line breaks
        { [&] { code.deleteSection (0, 1); }, "lines 0..0 removed; deleted 0; " }, // within one line
    };

    for (auto& e : edits)
    {
        // Clearing the string leaves only what the next edit causes.
        recorder.heard.clear();
        e.apply();
        EXPECT_EQ (recorder.heard, e.expected);
    }
}

TEST (TextDocument, SingleCaretFollowsTheEdit)
{
    Doc d ("abc");
    // The caret goes to the end of the inserted text, 1 + 1 = 2. After the deletion below it is at
    // the place where the text was taken out.
    d.code.insertText (1, "x");
    EXPECT_EQ (d.doc.getSelection (0).caret, P (0, 2));
    d.code.deleteSection (0, 2);
    EXPECT_EQ (d.doc.getSelection (0).caret, P (0, 0));
}
} // namespace
} // namespace vxed
