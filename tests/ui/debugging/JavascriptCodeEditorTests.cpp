#include "EditorTesting.h"

namespace vexa
{
using test::EditorWindow;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;

TEST_F (EditorWindow, AnOpeningBracketAtALineEndIsClosedAndBackspaceRemovesThePair)
{
    open ("var a = f");
    caretTo (0, 9);
    type ("(");
    EXPECT_EQ (text(), "var a = f()");
    EXPECT_EQ (caret(), 10);

    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "var a = f");

    // A closing bracket typed before one that is there takes its place.
    type ("(x)");
    EXPECT_EQ (text(), "var a = f(x)");
}

TEST_F (EditorWindow, ReturnAfterTheOnlyOpenBraceClosesTheBlockBelowAndIndentsTheCaretLine)
{
    open ("function f() {");
    caretTo (0, 14);
    key (juce::KeyPress::returnKey);

    EXPECT_EQ (text(), "function f() {\n    \n}");
    EXPECT_EQ (editor->getCaretPos().getLineNumber(), 1);
    EXPECT_EQ (editor->getCaretPos().getIndexInLine(), 4);
}

TEST_F (EditorWindow, ReturnAfterAConditionWithoutBracesIndentsOneUnitDeeper)
{
    open ("    if (a > b)");
    caretTo (0, 14);
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "    if (a > b)\n        ");
}

TEST_F (EditorWindow, F4TogglesTheCommentMarkOfTheCaretLine)
{
    open ("  var x = 1;\nvar y;");
    caretTo (0, 6);
    key (juce::KeyPress::F4Key);
    EXPECT_EQ (text(), "  //var x = 1;\nvar y;");
    key (juce::KeyPress::F4Key);
    EXPECT_EQ (text(), "  var x = 1;\nvar y;");
}

TEST_F (EditorWindow, ShiftSevenCommentsSelectedLinesAndGivesThemBackExactly)
{
    const juce::String original ("var a;\n///c\n/*b*/ x;\nvar d;");
    open (original);
    select (0, 18);
    ASSERT_TRUE (key ('7', shift, '/'));
    EXPECT_EQ (text(), "//var a;\n/////c\n///*b*/ x;\nvar d;");

    ASSERT_TRUE (key ('7', shift, '/'));
    EXPECT_EQ (text(), original);
}

TEST_F (EditorWindow, CtrlDCollectsOccurrencesThatATypedCharacterChangesTogetherAndEscapeEmptiesThem)
{
    open ("foo + foo + foo + bar");
    select (0, 3);

    for (int i = 0; i < 3; ++i)
        key ('d', ctrl);

    ASSERT_EQ (editor->getExtraSelections().size(), 3);
    caretTo (0, 3);
    type ("X");
    EXPECT_EQ (text(), "fooX + fooX + fooX + bar");

    // A paste of several characters follows every place by its length.
    editor->insertTextAtCaret ("YZ");
    EXPECT_EQ (text(), "fooXYZ + fooXYZ + fooXYZ + bar");

    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "fooXY + fooXY + fooXY + bar");

    key (juce::KeyPress::escapeKey);
    EXPECT_TRUE (editor->getExtraSelections().isEmpty());
    EXPECT_EQ (editor->getCompletionPopup(), nullptr);

    key ('z', ctrl);
    EXPECT_NE (text(), "fooXY + fooXY + fooXY + bar");
}

TEST_F (EditorWindow, CtrlZUndoesEachEdit)
{
    open ("a");
    caretTo (0, 1);
    type ("b");
    document.newTransaction();
    key (juce::KeyPress::F4Key);
    document.newTransaction();
    EXPECT_EQ (text(), "//ab");

    key ('z', ctrl);
    EXPECT_EQ (text(), "ab");
    key ('z', ctrl);
    EXPECT_EQ (text(), "a");
}

TEST_F (EditorWindow, ADropInsertsTheThirdValueOfItsDescriptionOrNothing)
{
    open ("x");
    caretTo (0, 1);
    juce::Component source;

    editor->itemDropped ({ juce::Array<juce::var> { "a", "b" }, &source, {} });
    EXPECT_EQ (text(), "x");

    editor->itemDropped ({ juce::Array<juce::var> { "a", "b", "Inserted" }, &source, {} });
    EXPECT_EQ (text(), "xInserted");
}
} // namespace vexa
