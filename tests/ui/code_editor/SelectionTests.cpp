#include "ui/code_editor/TextDocument.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;

struct Doc
{
    explicit Doc (const juce::String& text) { code.replaceAllContent (text); }

    juce::CodeDocument code;
    TextDocument doc { code };
};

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
    EXPECT_EQ (Selection::extentOfText ("a\nbc").anchor, P (1, 2));
    EXPECT_EQ (Selection::extentOfText ("abc").anchor, P (0, 3));

    Selection s (P (4, 3), P (2, 5));
    EXPECT_FALSE (s.contains (P (2, 5)));
    EXPECT_FALSE (s.contains (P (4, 3)));
    EXPECT_TRUE (s.contains (P (3, 0)));
    EXPECT_EQ (s.getColumnRangeOnLine (2, 9), juce::Range<int> (5, 9));
    EXPECT_EQ (s.getColumnRangeOnLine (3, 9), juce::Range<int> (0, 9));
    EXPECT_EQ (s.getColumnRangeOnLine (4, 9), juce::Range<int> (0, 3));
    EXPECT_EQ (s.getColumnRangeOnLine (5, 9), juce::Range<int>());
    EXPECT_TRUE (s.withToken (3) == s);

    // Whole lines keep the ends' roles and the token.
    Doc d ("zero\none\ntwo\nthree\nfour");
    const auto whole = s.withToken (3).expandedToWholeLines (d.doc);
    EXPECT_EQ (whole.caret, P (4, 4));
    EXPECT_EQ (whole.anchor, P (2, 0));
    EXPECT_EQ (whole.token, 3);
    EXPECT_EQ (Selection (P (2, 5), P (3, 1)).expandedToWholeLines (d.doc), Selection (P (2, 0), P (3, 5)));
}

TEST (Transaction, InsertsMovesOtherCaretsAndReverses)
{
    Doc d ("xyz");
    d.doc.setSelections ({ Selection (P (0, 1)), Selection (P (0, 2)) }, false);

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
    makeEdit (Selection (P (3, 0)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    makeEdit (Selection (P (0, 0)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    makeEdit (Selection (P (2, 4)), juce::String::charToString (Transaction::deleteCharacter)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ab\ncd\nefgh");

    // A selection over several lines whose ends share a column loses its text only.
    makeEdit (Selection (P (0, 1), P (1, 1)), juce::String::charToString (8)).applyToDocument (d.doc);
    EXPECT_EQ (d.code.getAllContent(), "ad\nefgh");
}

TEST (Transaction, TheBoundsOfTheTextFollowAnEdit)
{
    Doc d ("abcdefghij\nab");
    auto cell = d.doc.getCharacterCell().getWidth();
    auto width = [&d] { return d.doc.getBounds().getWidth(); };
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
    d.code.deleteSection (2, 9);
    EXPECT_EQ (d.doc.getLine (0), "ab");
    EXPECT_FLOAT_EQ (width(), 2.0f * cell + 6.0f);
}

TEST (TextDocument, SelectionsAndCharacters)
{
    Doc d ("one\ntwo\n\tthree");
    d.doc.setSelections ({ Selection (P (0, 1)), Selection (P (1, 1)) }, false);
    EXPECT_EQ (d.doc.getSelection (5).caret, P());
    EXPECT_EQ (d.doc.getCharacter (P (3, 0)), '\n');
    EXPECT_EQ (d.doc.getCharacter (P (0, -1)), 0);
    EXPECT_EQ (d.doc.getCharacter (P (0, 3)), '\n');
    EXPECT_EQ (d.doc.getTextInSelection ({ P (0, 1), P (2, 2) }), "ne\ntwo\n\tt");

    d.doc.setSelections ({}, false);
    EXPECT_EQ (d.doc.getNumSelections(), 1);
}

TEST (TextDocument, LinesFollowTheCodeDocument)
{
    Doc d ("a\nb\nc");
    d.code.insertText (juce::CodeDocument::Position (d.code, 1, 1), "X\nY\nZ");
    EXPECT_EQ (d.doc.getGlyphArray().size(), d.code.getNumLines());

    for (int i = 0; i < d.code.getNumLines(); ++i)
        EXPECT_EQ (d.doc.getLine (i), d.code.getLine (i).trimCharactersAtEnd ("\r\n"));

    d.code.deleteSection (2, 9);
    EXPECT_EQ (d.doc.getGlyphArray().size(), d.code.getNumLines());
    EXPECT_EQ (d.doc.getLine (0), d.code.getLine (0).trimCharactersAtEnd ("\r\n"));
}

TEST (CodeDocumentListeners, ReportCharacterRanges)
{
    juce::CodeDocument code;
    code.replaceAllContent ("0123456789abcdef");
    juce::Array<std::tuple<bool, int, int>> calls;
    LambdaCodeDocumentListener listener (code, [&calls] (bool inserted, int a, int b) { calls.add ({ inserted, a, b }); });
    LambdaCodeDocumentListener silent (code);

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
        recorder.heard.clear();
        e.apply();
        EXPECT_EQ (recorder.heard, e.expected);
    }
}

TEST (TextDocument, SingleCaretFollowsTheEdit)
{
    Doc d ("abc");
    d.code.insertText (1, "x");
    EXPECT_EQ (d.doc.getSelection (0).caret, P (0, 2));
    d.code.deleteSection (0, 2);
    EXPECT_EQ (d.doc.getSelection (0).caret, P (0, 0));
}
} // namespace
} // namespace vxed
