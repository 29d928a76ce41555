/*
 * Checks how TextDocument::navigate moves a point through plain, tabbed, wrapped and tokenised
 * text, and how goToLine scrolls and places a caret. A point holds the line in x and the column in
 * y, both counted from 0. navigate changes the point it is given, so a test either hands it a
 * fresh copy for each case or passes one point on from step to step. The second way matters for
 * moves between rows, where the document remembers a column from one call to the next.
 */
#include "ui/code_editor/TextDocument.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;
using Target = TextDocument::Target;
using Direction = TextDocument::Direction;

TEST (Navigation, TargetsMoveByTheirUnit)
{
    juce::CodeDocument code;
    code.replaceAllContent ("\tfoo.bar (x_1, y);\n\n  second line\nlast");
    TextDocument doc (code);

    struct Case
    {
        P from;
        Target target;
        Direction direction;
        P expected;
    };

    const Case cases[] = {
        { P (0, 2), Target::identifier, Direction::previousColumn, P (0, 1) },
        { P (0, 2), Target::identifier, Direction::nextColumn, P (0, 4) },
        { P (0, 2), Target::dottedIdentifier, Direction::nextColumn, P (0, 8) },
        { P (0, 8), Target::expression, Direction::previousColumn, P (0, 1) },
        { P (0, 1), Target::untilPunctuation, Direction::nextColumn, P (0, 4) },
        { P (0, 1), Target::untilWhitespace, Direction::nextColumn, P (0, 8) },
        { P (0, 1), Target::wordHop, Direction::nextColumn, P (0, 4) },
        { P (0, 8), Target::wordHop, Direction::previousColumn, P (0, 5) },
        { P (0, 4), Target::line, Direction::nextColumn, P (0, 18) },
        { P (0, 4), Target::line, Direction::previousColumn, P (0, 0) },
        { P (2, 9), Target::lineIndent, Direction::previousColumn, P (2, 2) },
        { P (2, 4), Target::lineIndent, Direction::previousColumn, P (2, 2) },
        { P (2, 3), Target::lineIndent, Direction::previousColumn, P (2, 0) }, // only the blanks lie before the caret
        { P (2, 2), Target::lineIndent, Direction::previousColumn, P (2, 0) },
        { P (2, 0), Target::lineIndent, Direction::previousColumn, P (2, 0) },
        { P (1, 0), Target::lineIndent, Direction::nextColumn, P (2, 2) },
        { P (0, 3), Target::paragraph, Direction::nextRow, P (1, 0) },
        { P (2, 3), Target::document, Direction::previousRow, P (0, 0) },
        { P (2, 3), Target::document, Direction::nextColumn, P (3, 4) },
        { P (0, 18), Target::character, Direction::nextColumn, P (1, 0) },
        { P (1, 0), Target::character, Direction::previousColumn, P (0, 18) },
        { P (0, 0), Target::character, Direction::previousColumn, P (0, 0) },
    };

    for (auto& c : cases)
    {
        auto p = c.from;
        doc.navigate (p, c.target, c.direction);
        // The cases share one assertion, so the message gives the start and the target's number to
        // tell which one failed.
        EXPECT_EQ (p, c.expected) << "from " << c.from.x << "," << c.from.y << " target " << (int) c.target;
    }
}

TEST (Navigation, RowsKeepTheVisualColumnAcrossTabs)
{
    juce::CodeDocument code;
    code.replaceAllContent ("\tab\nabcdefg\nxy\n\tabcd");
    TextDocument doc (code);

    P p (0, 2); // visual column 5
    // The tab fills four visual columns and the a one more, which makes 5 for character 2.
    EXPECT_EQ (doc.getVisualColumn (p), 5);
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (1, 5));
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (2, 2)); // clamped to the short line
    // Visual column 5 is turned back into a character here: four for the tab and one for the a
    // give character 2.
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (3, 2)); // the remembered column comes back
}

TEST (Navigation, AMoveToTheLineEndForgetsTheRememberedColumn)
{
    juce::CodeDocument code;
    code.replaceAllContent ("abcdefgh\nabcdefghijkl\nabcdefghijklmnop");
    TextDocument doc (code);

    // Down, End, Down: the second move keeps the column of the line end, not the one before it.
    P p (0, 5);
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (1, 5));
    doc.navigate (p, Target::row, Direction::nextColumn);
    EXPECT_EQ (p, P (1, 12));
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (2, 12));

    // Home likewise.
    doc.navigate (p, Target::character, Direction::previousRow);
    doc.navigate (p, Target::line, Direction::previousColumn);
    EXPECT_EQ (p, P (1, 0));
    doc.navigate (p, Target::character, Direction::previousRow);
    EXPECT_EQ (p, P (0, 0));
}

TEST (Navigation, AnExpressionPassesADoubleColonButNotASingleOne)
{
    juce::CodeDocument code;
    code.replaceAllContent ("a.b(c)[d]\nx = a::b\n{a:b");
    TextDocument doc (code);

    // The first case passes whole bracket pairs from column 9 back to 0. In the second the walk
    // goes over the double colon to the a at column 4, and in the third it stops at 3, just after
    // the single one.
    for (auto [from, expected] : { std::pair (P (0, 9), P (0, 0)), std::pair (P (1, 8), P (1, 4)), std::pair (P (2, 4), P (2, 3)) })
    {
        auto p = from;
        doc.navigate (p, Target::expression, Direction::previousColumn);
        EXPECT_EQ (p, expected) << "from line " << from.x;
    }
}

TEST (Navigation, WrappedLinesAreWalkedRowByRow)
{
    juce::CodeDocument code;
    code.replaceAllContent ("aaaa bbbb cccc dddd\nnext");
    TextDocument doc (code);
    doc.setWrapWidth ((int) (doc.getCharacterCell().getWidth() * 10.0f));
    ASSERT_GT (doc.getNumRowsForLine (0), 1);

    P p (0, 1);
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p.x, 0);
    EXPECT_GT (p.y, 5);

    P end (0, 1);
    // This goes to the end of the row and not of the line, so the column has to stay below the
    // line's length of 19.
    doc.navigate (end, Target::row, Direction::nextColumn);
    EXPECT_EQ (end.x, 0);
    EXPECT_LT (end.y, 19);
}

TEST (Navigation, RunsOfWhitespaceAndOfOneTokenType)
{
    juce::CodeDocument code;
    code.replaceAllContent ("a   b\nabc+def");
    TextDocument doc (code);
    doc.applyTokens ({ 1, 2 }, { Selection (1, 0, 1, 3).withToken (1), Selection (1, 3, 1, 4).withToken (2),
                                 Selection (1, 4, 1, 7).withToken (1) });

    struct Case
    {
        P from;
        Target target;
        Direction direction;
        P expected;
    };

    // Forwards a token run ends at the first column of the next one, so abc gives 3. Backwards
    // from column 6 the expected column is also 3, one before the d at 4, so the two directions do
    // not mirror each other.
    const Case cases[] = {
        { P (0, 1), Target::whitespaceRun, Direction::nextColumn, P (0, 4) },
        { P (0, 4), Target::whitespaceRun, Direction::previousColumn, P (0, 1) },
        { P (0, 0), Target::whitespaceRun, Direction::nextColumn, P (0, 0) }, // on a letter it stays
        { P (1, 0), Target::tokenRun, Direction::nextColumn, P (1, 3) },
        { P (1, 3), Target::tokenRun, Direction::nextColumn, P (1, 4) },
        { P (1, 6), Target::tokenRun, Direction::previousColumn, P (1, 3) },
    };

    for (auto& c : cases)
    {
        auto p = c.from;
        doc.navigate (p, c.target, c.direction);
        EXPECT_EQ (p, c.expected) << "from " << c.from.x << "," << c.from.y << " target " << (int) c.target;
    }
}

TEST (Navigation, WrappedLinesHaveRowStartsAndAreReachedOnTheirLastRowFromBelow)
{
    juce::CodeDocument code;
    code.replaceAllContent ("aaaa bbbb cccc dddd\nnext\nend aaaa bbbb cccc");
    TextDocument doc (code);
    doc.setWrapWidth ((int) (doc.getCharacterCell().getWidth() * 10.0f));
    auto& rows = doc.getGlyphArray().getEntry (0)->rowLengths;
    ASSERT_EQ (rows.size(), 2);
    ASSERT_GT (doc.getNumRowsForLine (2), 1);

    auto secondRowStart = rows[0]; // no tabs: the first row's length in columns is its number of characters

    P p (0, secondRowStart + 2);
    doc.navigate (p, Target::rowStart, Direction::previousColumn);
    EXPECT_EQ (p, P (0, secondRowStart));

    p = { 0, 2 };
    doc.navigate (p, Target::rowStart, Direction::previousColumn);
    EXPECT_EQ (p, P (0, 0));

    // Up between the rows of one line.
    p = { 0, secondRowStart + 2 };
    doc.navigate (p, Target::character, Direction::previousRow);
    EXPECT_EQ (p, P (0, 2));

    // Up from the line below lands on the last row of the wrapped line, at the same visual column.
    p = { 1, 1 };
    doc.navigate (p, Target::character, Direction::previousRow);
    EXPECT_EQ (p, P (0, secondRowStart + 1));

    // Down on the last row of the wrapped last line has nowhere to go: the caret stays.
    auto last = doc.getLineLength (2) - 1;
    p = { 2, last };
    doc.navigate (p, Target::character, Direction::nextRow);
    EXPECT_EQ (p, P (2, last));
}

TEST (TextDocument, GoToLineCentresAndPlacesOneCaret)
{
    juce::CodeDocument code;
    juce::StringArray lines;

    for (int i = 0; i < 200; ++i)
        lines.add ("  line");

    code.replaceAllContent (lines.joinIntoString ("\n"));
    TextDocument doc (code);
    doc.setVisibleLineRange ({ 0, 20 });
    // Starting with two carets lets the checks tell a call that only scrolls from one that also
    // replaces the selections.
    doc.setSelections ({ Selection (P (1, 1)), Selection (P (2, 1)) }, false);

    // With true the view moves and both carets stay. The visible range keeps its length of 20
    // lines in this call and the next.
    EXPECT_TRUE (doc.goToLine (100, true));
    EXPECT_EQ (doc.getVisibleLineRange(), juce::Range<int> (90, 110));
    EXPECT_EQ (doc.getNumSelections(), 2);

    EXPECT_TRUE (doc.goToLine (100, false));
    EXPECT_EQ (doc.getVisibleLineRange(), juce::Range<int> (86, 106));
    ASSERT_EQ (doc.getNumSelections(), 1);
    EXPECT_EQ (doc.getSelection (0).caret, P (99, 2)); // line 100 counted from 1

    // One undo takes back the caret that goToLine placed and brings back the two from before it.
    doc.getUndoManager().undo();
    EXPECT_EQ (doc.getNumSelections(), 2);
}
} // namespace
} // namespace vxed
