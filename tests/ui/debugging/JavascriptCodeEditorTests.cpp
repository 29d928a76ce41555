/*
 * Drives a script code editor as a user would, with keys, mouse, drags and paints, and compares
 * the document's text, the caret, the selection or pixels with what is expected. Tests on the
 * EditorWindow fixture call open() first, which fills the document, builds the editor and waits
 * for keyboard focus; only then do caretTo() or select() and the keys have something to act on.
 * Tests that need another parent or holder build the editor themselves. Menu answers, change
 * messages and the hover box arrive through the message loop, so those checks pump it until the
 * result shows.
 */
#include "EditorTesting.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/Painting.h"

namespace vexa
{
using test::EditorWindow;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;

// The caret's place decides what backspace removes: between the two brackets of a fresh pair it
// takes both, so the text is back to what it was before the bracket.
TEST_F (EditorWindow, AnOpeningBracketAtALineEndIsClosedAndBackspaceRemovesThePair)
{
    // The text has 9 characters, so column 9 is the line's end. The pair fills 9 to 11 and the
    // caret stays between its halves, at 10.
    open ("var a = f");
    caretTo (0, 9);
    type ("(");
    EXPECT_EQ (text(), "var a = f()");
    EXPECT_EQ (caret(), 10);

    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "var a = f");

    // A closing bracket typed before one that is there takes its place.
    type ("(x)");
    // The opening bracket has already brought its partner, so the typed closing one only steps
    // over it. Were it inserted, the text would end in two closing brackets.
    EXPECT_EQ (text(), "var a = f(x)");
}

// Two rules meet here. At a line end the new bracket gets its partner whatever the rest of the
// document holds; before other text it gets one only if the brackets of the document were balanced
// until then.
TEST_F (EditorWindow, AnOpeningBracketIsClosedOnceAtALineEndAndElsewhereOnlyWhenTheDocumentIsBalanced)
{
    // One bracket is open already: at a line end the new one is closed once, and nothing more.
    open ("f(\nvar a = g");
    caretTo (1, 9);
    type ("(");
    EXPECT_EQ (text(), "f(\nvar a = g()");

    // The caret stands before " x", so this is no line end, and the bracket of the first line is
    // still open: the new bracket stays alone.
    open ("f(\ng x");
    caretTo (1, 1);
    type ("(");
    EXPECT_EQ (text(), "f(\ng( x");

    // The same place in the second line, but the first line is now balanced, so the partner is
    // added.
    open ("f()\ng x");
    caretTo (1, 1);
    type ("(");
    EXPECT_EQ (text(), "f()\ng() x");
}

TEST_F (EditorWindow, ReturnAfterTheOnlyOpenBraceClosesTheBlockBelowAndIndentsTheCaretLine)
{
    // The line is 14 characters long, so the caret is right after the brace. One key press adds
    // two lines: a blank one indented by 4, where the caret goes, and the closing brace at the
    // indentation of the function.
    open ("function f() {");
    caretTo (0, 14);
    key (juce::KeyPress::returnKey);

    EXPECT_EQ (text(), "function f() {\n    \n}");
    EXPECT_EQ (editor->getCaretPos().getLineNumber(), 1);
    EXPECT_EQ (editor->getCaretPos().getIndexInLine(), 4);
}

TEST_F (EditorWindow, ReturnBeforeAClosingBracePutsItAtTheBlocksIndentation)
{
    // Column 10 lies between the semicolon and the brace: 4 blanks and the 6 characters of the
    // statement. The brace moves down to column 0, where its opening brace stands, and not to the
    // 4 blanks of the line it left.
    open ("function f()\n{\n    var a;}");
    caretTo (2, 10);
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "function f()\n{\n    var a;\n}");
}

TEST_F (EditorWindow, ReturnAfterAConditionWithoutBracesIndentsOneUnitDeeper)
{
    // The new line takes the 4 blanks of the condition and one unit of 4 more, which makes 8,
    // though no brace opens a block.
    open ("    if (a > b)");
    caretTo (0, 14);
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (text(), "    if (a > b)\n        ");
}

TEST_F (EditorWindow, F4TogglesTheCommentMarkOfTheCaretLine)
{
    // The caret is in the middle of the line, yet the mark goes before the first character that is
    // not blank, at column 2, so the indentation stays. The second line must not change.
    open ("  var x = 1;\nvar y;");
    caretTo (0, 6);
    key (juce::KeyPress::F4Key);
    EXPECT_EQ (text(), "  //var x = 1;\nvar y;");
    key (juce::KeyPress::F4Key);
    EXPECT_EQ (text(), "  var x = 1;\nvar y;");
}

TEST_F (EditorWindow, ShiftSevenCommentsSelectedLinesAndGivesThemBackExactly)
{
    // The lines are chosen to tempt a careless removal: one starts with slashes of its own, one
    // with a block comment and ends in blanks. Each gets exactly two slashes more, and only those
    // two may go again.
    const juce::String original ("var a;\n///c\n/*b*/ x;  \nvar d;");
    open (original);
    // Position 18 is inside the third line, which starts at 12. A line that is only partly
    // selected is commented as a whole.
    select (0, 18);
    // The key is 7 with shift and the character is a slash, as on keyboard layouts that have the
    // slash there.
    ASSERT_TRUE (key ('7', shift, '/'));
    EXPECT_EQ (text(), "//var a;\n/////c\n///*b*/ x;  \nvar d;");

    // From the start of the first line to the end of the last, its blanks too.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 28));

    // This press relies on the selection that the first one left. The three commented lines take
    // 8, 6 and 12 characters and two line breaks, which gives the 28 checked above.
    ASSERT_TRUE (key ('7', shift, '/'));
    EXPECT_EQ (text(), original);
}

TEST_F (EditorWindow, CtrlDCollectsOccurrencesThatATypedCharacterChangesTogetherAndEscapeEmptiesThem)
{
    // Each press adds one place, and the selected word counts as one of them: three presses for
    // three occurrences.
    open ("foo + foo + foo + bar");
    select (0, 3);

    for (int i = 0; i < 3; ++i)
        key ('d', ctrl);

    // The places are kept apart from the editor's normal selection, so moving the caret to the end
    // of the first one leaves them in force for the typing that follows.
    ASSERT_EQ (editor->getExtraSelections().size(), 3);
    caretTo (0, 3);
    type ("X");
    EXPECT_EQ (text(), "fooX + fooX + fooX + bar");

    // A paste of several characters follows every place by its length.
    editor->insertTextAtCaret ("YZ");
    // Each insertion moves the places after it. The second word starts at 7 before the paste and
    // at 9 after it, the third at 14 and then at 18; a place that moved by one character only
    // would put the text inside a word.
    EXPECT_EQ (text(), "fooXYZ + fooXYZ + fooXYZ + bar");

    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "fooXY + fooXY + fooXY + bar");

    // With places collected, escape is used up by emptying them: the same press must not open the
    // completion popup as well.
    key (juce::KeyPress::escapeKey);
    EXPECT_TRUE (editor->getExtraSelections().isEmpty());
    EXPECT_EQ (editor->getCompletionPopup(), nullptr);

    // Only a change of the text is asked for, because how many of the edits above one undo takes
    // back depends on how they were grouped into transactions.
    key ('z', ctrl);
    EXPECT_NE (text(), "fooXY + fooXY + fooXY + bar");
}

TEST_F (EditorWindow, BackspaceAtTheStartOfTheOccurrencesLeavesTheOtherPlacesAlone)
{
    // The two words lie at 2 to 5 and 8 to 11, and the blank at 1 belongs to neither. If the key
    // were repeated at every place, the blank before the second word would go too.
    open ("a foo + foo");
    select (2, 5);
    key ('d', ctrl);
    key ('d', ctrl);
    ASSERT_EQ (editor->getExtraSelections().size(), 2);

    // The character before the first place lies outside every place: only it goes.
    caretTo (0, 2);
    key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (text(), "afoo + foo");
}

TEST_F (EditorWindow, CtrlZUndoesEachEdit)
{
    // open() clears the undo history, so the first text can't be undone and the two edits below
    // are all that there is to take back.
    open ("a");
    caretTo (0, 1);
    type ("b");
    // The undo manager takes back a whole transaction at a time. Without this border the typed
    // letter and the comment mark could vanish with one key press.
    document.newTransaction();
    key (juce::KeyPress::F4Key);
    document.newTransaction();
    EXPECT_EQ (text(), "//ab");

    key ('z', ctrl);
    EXPECT_EQ (text(), "ab");
    key ('z', ctrl);
    EXPECT_EQ (text(), "a");
}

TEST_F (EditorWindow, ADropInsertsTheFirstOfItsTwoValuesAndAnyOtherDescriptionNothing)
{
    open ("x");
    caretTo (0, 1);
    juce::Component source;

    // A plain string, an array of one and an array of three are refused: only an array of exactly
    // two values counts as a drop for the editor.
    for (const auto& refused :
         { juce::var ("a"), juce::var (juce::Array<juce::var> { "a" }), juce::var (juce::Array<juce::var> { "a", "b", "c" }) })
        editor->itemDropped ({ refused, &source, {} });

    EXPECT_EQ (text(), "x");

    // The first value is the text to insert at the caret. The second names a block and never
    // reaches the document.
    editor->itemDropped ({ juce::Array<juce::var> { "Inserted", "Block" }, &source, {} });
    EXPECT_EQ (text(), "xInserted");
}

TEST_F (EditorWindow, CtrlXAndCtrlCWithoutASelectionTakeTheWholeLine)
{
    // The whole line includes its line break, so a cut leaves no empty line behind. After it the
    // caret keeps its column, 2, in the line that moved up.
    open ("abc\ndefgh\nij");
    caretTo (0, 2);
    key ('c', ctrl);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "abc\n");
    EXPECT_EQ (text(), "abc\ndefgh\nij");
    EXPECT_EQ (caret(), 2);
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());

    key ('x', ctrl);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "abc\n");
    EXPECT_EQ (text(), "defgh\nij");
    EXPECT_EQ (caret(), 2);

    // On a shorter line below, the caret stops at that line's end.
    caretTo (0, 4);
    key ('x', ctrl);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "defgh\n");
    EXPECT_EQ (text(), "ij");
    EXPECT_EQ (caret(), 2);

    // With a selection the keys keep their usual meaning.
    select (0, 1);
    key ('x', ctrl);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "i");
    EXPECT_EQ (text(), "j");
}

TEST_F (EditorWindow, TheContextMenuListsBookmarksAndOneTakesTheCaretToItsLine)
{
    // The two bookmarks stand far enough down that the editor has to scroll to reach them. One is
    // indented, the other carries signs that its menu text drops.
    std::string lines;

    for (int i = 0; i < 80; ++i)
        lines += i == 60 ? "    //! Setup\n" : (i == 70 ? "//!== Play_back --\n" : "x;\n");

    open (lines);
    caretTo (0, 0);
    prompts.answers.push_back (JavascriptCodeEditor::bookmarkBaseId + 1);
    test::WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click ({ 100.0f, 5.0f });
    ASSERT_EQ (prompts.menus.size(), 1u);

    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (prompts.menus[0]); it.next();)
        if (! it.getItem().isSeparator)
            items.add (it.getItem().text);

    ASSERT_GE (items.size(), 3);
    EXPECT_EQ (items[0], "Code Bookmarks");
    EXPECT_EQ (items[1], " Setup");
    // The equals signs, the underscore and the hyphens are gone while the blanks on both sides
    // stay, so "== Play_back --" becomes a name with a blank at each end.
    EXPECT_EQ (items[2], " Playback ");
    EXPECT_TRUE (items.contains ("Copy"));

    // The menu's answer is posted as a message, so the caret has not moved yet when the click
    // returns.
    ASSERT_TRUE (test::pumpUntil ([&] { return editor->getCaretPos().getLineNumber() == 70; }));
    EXPECT_EQ (editor->getCaretPos().getIndexInLine(), 0);
    EXPECT_LE (editor->getFirstLineOnScreen(), 70);
    EXPECT_GT (editor->getFirstLineOnScreen() + editor->getNumLinesOnScreen(), 70);

    // Without bookmarks the header stands alone above JUCE's items.
    document.replaceAllContent ("x;");
    // The queue of answers is empty by now, so this menu is answered with 0, which picks no item.
    test::WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click ({ 100.0f, 5.0f });
    ASSERT_EQ (prompts.menus.size(), 2u);
    juce::PopupMenu::MenuItemIterator it (prompts.menus[1]);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Code Bookmarks");
    ASSERT_TRUE (it.next());
    EXPECT_NE (it.getItem().itemID, JavascriptCodeEditor::bookmarkBaseId);
    test::pumpPending();
}

TEST_F (EditorWindow, RestingTheMouseOnAKnownWordShowsItsHoverBoxUntilItMovesOn)
{
    test::TestProviderHolder holder;
    holder.hoverTexts["gain"] = "var gain: 0.5";
    open ("var gain = 0.5;\nvar other = 2;", &holder);

    // Column 5 is the second letter of the word, so the mouse is well inside it.
    const auto onGain = editor->getCharacterBounds (juce::CodeDocument::Position (document, 0, 5)).getCentre().toFloat();
    test::WindowMouse (*editor).move (onGain);
    ASSERT_TRUE (test::pumpUntil ([&] { return editor->getHoverText() == "var gain: 0.5"; }));
    EXPECT_EQ (editor->getHoverPosition(), onGain.toInt());

    const auto picture = test::paintToImage (*editor);
    test::savePicture (picture, "CodeEditorHoverBox");
    const auto lineHeight = editor->getLineHeight();
    // The box hangs 5 pixels below the line under the mouse. With a line height of 20 and the
    // mouse at 10, that is 10 - 10 + 20 + 5 = 25. The remainder finds the line's top only because
    // the view is not scrolled.
    const auto boxTop = onGain.toInt().y - onGain.toInt().y % lineHeight + lineHeight + 5;
    EXPECT_GT (test::countPixels (picture, { onGain.toInt().x - 20, boxTop + 2, 40, 10 }, juce::Colour (0xffaaaaaa), 24), 40);

    // The box is as wide as the text in the default typeface at 14, and 20 more: its outline stands at both ends.
    const auto width = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat ("var gain: 0.5")) + 20;
    const auto left = onGain.toInt().x - width / 2;
    // The strip is one pixel high and reaches 3 pixels past the box on each side. Of a box 100
    // wide, 98 pixels are filling, and the outline takes the first and the last.
    EXPECT_EQ (test::countPixels (picture, { left - 3, boxTop + 2, width + 6, 1 }, juce::Colour (0xffaaaaaa), 24), width - 2);
    EXPECT_EQ (test::countPixels (picture, { left, boxTop + 2, 1, 1 }, juce::Colours::black, 24), 1);
    EXPECT_EQ (test::countPixels (picture, { left + width - 1, boxTop + 2, 1, 1 }, juce::Colours::black, 24), 1);

    // Another word drops the box at once; a word without a text shows none.
    const auto onOther = editor->getCharacterBounds (juce::CodeDocument::Position (document, 1, 6)).getCentre().toFloat();
    test::WindowMouse (*editor).move (onOther);
    EXPECT_EQ (editor->getHoverText(), "");
    EXPECT_EQ (editor->getHoverPosition(), juce::Point<int>());
}

TEST_F (EditorWindow, ADragSelectsTheJSONBlockItNamesOrMovesTheCaretWithIt)
{
    open ("var a = 1;\n// [JSON Panel]\nconst data = {};\n// [/JSON Panel]\nvar b;");
    const auto start = (int) juce::String ("var a = 1;\n").length();
    const auto end = start + (int) juce::String ("// [JSON Panel]\nconst data = {};\n// [/JSON Panel]").length();
    // The range runs from the first character of the opening marker to the last of the closing
    // one, without the line break after it: here from 11 to 60.
    EXPECT_EQ (editor->findJSONBlockRange ("Panel"), juce::Range<int> (start, end));
    EXPECT_EQ (editor->findJSONBlockRange ("Other"), juce::Range<int>());
    EXPECT_FALSE (editor->selectJSONBlock ("Other"));

    juce::Component source;
    // The first value is the text for an insertion and the second the name of the block to look
    // for.
    const juce::var named (juce::Array<juce::var> { "Panel", "Panel" });
    EXPECT_TRUE (editor->isInterestedInDragSource ({ named, &source, {} }));
    EXPECT_FALSE (editor->isInterestedInDragSource ({ juce::var ("Panel"), &source, {} }));
    EXPECT_FALSE (editor->isInterestedInDragSource ({ juce::Array<juce::var> { "Panel" }, &source, {} }));
    EXPECT_FALSE (editor->isInterestedInDragSource ({ juce::Array<juce::var> { "Panel", "Panel", "Panel" }, &source, {} }));

    editor->itemDragEnter ({ named, &source, {} });
    EXPECT_EQ (editor->getDragState(), JavascriptCodeEditor::DragState::jsonBlock);
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (start, end));

    // A block that is not in the text leaves the caret to follow the drag.
    const juce::var unnamed (juce::Array<juce::var> { "inserted", "Missing" });
    editor->itemDragEnter ({ unnamed, &source, {} });
    EXPECT_EQ (editor->getDragState(), JavascriptCodeEditor::DragState::insertion);
    // The bounds of the letter b, in the last line, give the drag a point inside the text.
    const auto onB = editor->getCharacterBounds (juce::CodeDocument::Position (document, 4, 4)).getCentre();
    editor->itemDragMove ({ unnamed, &source, onB });
    EXPECT_EQ (editor->getCaretPos().getLineNumber(), 4);
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());

    editor->itemDropped ({ unnamed, &source, onB });
    // The drop lands where the caret followed the drag, directly before the letter b.
    EXPECT_EQ (document.getLine (4).toStdString(), "var insertedb;");
}

TEST (JavascriptCodeEditor, ShowsItsCompletionPopupOnlyInAWindowOfTheEditingViews)
{
    test::TestProviderHolder holder;
    holder.addEntry ("Console");
    juce::CodeDocument document;
    document.replaceAllContent ("Con");
    JavascriptTokeniser tokeniser;
    JavascriptCodeEditor editor (document, &tokeniser, &holder);

    juce::Component plain;
    plain.setSize (300, 200);
    plain.addAndMakeVisible (editor);
    editor.setBounds (plain.getLocalBounds());
    editor.moveCaretTo (juce::CodeDocument::Position (document, 0, 3), false);

    // Escape opens the popup, and a second closes it.
    editor.handleEscapeKey();
    // Without a window of the right kind above the editor the popup still exists, but it has no
    // parent and stays hidden.
    ASSERT_NE (editor.getCompletionPopup(), nullptr);
    EXPECT_EQ (editor.getCompletionPopup()->getParentComponent(), nullptr);
    EXPECT_FALSE (editor.getCompletionPopup()->isVisible());
    editor.handleEscapeKey();
    ASSERT_EQ (editor.getCompletionPopup(), nullptr);

    test::EditingWindow window;
    window.setSize (300, 200);
    // The editor keeps its direct parent and only gains a suitable window further up. The popup
    // must attach to that window and not to the plain component between them.
    window.addAndMakeVisible (plain);
    editor.handleEscapeKey();
    ASSERT_NE (editor.getCompletionPopup(), nullptr);
    EXPECT_EQ (editor.getCompletionPopup()->getParentComponent(), &window);
    EXPECT_TRUE (editor.getCompletionPopup()->isVisible());
}

TEST_F (EditorWindow, AGoneEditorIsNoLongerARepaintTargetOfItsHolder)
{
    test::TestProviderHolder holder;
    open ("var a;", &holder);
    auto& targets = holder.getRepaintUpdater().repaintTargets;
    targets.add (&window);
    targets.add (editor.get());

    // The list is held by reference, so it shows what the editor's destructor leaves: its own
    // entry gone, the window's untouched.
    editor.reset();
    EXPECT_EQ (targets.size(), 1);
    EXPECT_EQ (targets[0], &window);
}

TEST_F (EditorWindow, TheDocumentationLinkIsThePopupsWhileItIsOpen)
{
    test::TestProviderHolder holder;
    holder.addEntry ("Console");
    open ("Con", &holder);
    caretTo (0, 3);
    // With no popup open the editor has no page of its own and returns the same link as an empty
    // DocLink.
    EXPECT_EQ (editor->getDocumentationLink().toString (DocLink::Format::Full), DocLink().toString (DocLink::Format::Full));

    key (juce::KeyPress::escapeKey);
    auto* popup = editor->getCompletionPopup();
    ASSERT_NE (popup, nullptr);
    key (juce::KeyPress::downKey);

    // What asks a component for its page knows it only as documented.
    const auto linkOf = [] (juce::Component* c) { return dynamic_cast<ComponentWithDocumentation&> (*c).getDocumentationLink(); };
    const auto link = linkOf (editor.get()).toString (DocLink::Format::Full);
    EXPECT_TRUE (link.contains ("scripting-api")) << link;
    EXPECT_EQ (link, linkOf (popup).toString (DocLink::Format::Full));
}

TEST_F (EditorWindow, ATooltipSetOnTheEditorIsTheOneTheTooltipWindowReads)
{
    open ("var a;");
    editor->setTooltip ("Script of the interface");

    // The cast starts from a plain Component, as the tooltip window's does. It gives null if the
    // editor is no TooltipClient, and also if it inherits that base twice, since the cast would
    // then be ambiguous.
    auto* client = dynamic_cast<juce::TooltipClient*> (static_cast<juce::Component*> (editor.get()));
    ASSERT_NE (client, nullptr);
    EXPECT_EQ (client->getTooltip(), juce::String ("Script of the interface"));
}

TEST_F (EditorWindow, TheEnclosingNamespaceIsTheNameUpToTheFirstBlankOnlyInsideItsBraces)
{
    // Each source holds the line "    var x;" once, and the search starts there and goes up. A
    // declaration in the very first line yields no name, which is why the other sources begin with
    // a comment.
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "// top\nnamespace Foo\n{\n    var x;\n}\n", "Foo" },
        { "// top\nnamespace Foo {\n    var x;\n}\n", "Foo" },
        { "// top\nnamespace Foo\t{\n    var x;\n}\n", "Foo" },
        { "namespace Foo\n{\n    var x;\n}\n", "" },
        { "// top\nnamespace Foo\n{\n}\n    var x;\n", "" },
        // The first declaration above ends the search, even one without a name; a longer word is none.
        { "// top\nnamespace Outer\n{\nnamespace \n{\n    var x;\n}\n}\n", "" },
        { "// top\nnamespace Outer\n{\nnamespaces\n    var x;\n}\n", "Outer" },
    };

    for (const auto& [source, expected] : cases)
    {
        open (source);
        const auto line = juce::StringArray::fromLines (source).indexOf ("    var x;");
        EXPECT_EQ (editor->findEnclosingNamespace (juce::CodeDocument::Position (document, line, 6)), expected) << source;
    }
}

TEST_F (EditorWindow, AnOpenEditorTakesTheFontSizeItsHolderAnnounces)
{
    test::TestProviderHolder holder;
    open ("var a = 1;", &holder);
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 14.0f);

    holder.fontSize = 22.0f;
    // Changing the number alone tells the editor nothing. The message is delivered later by the
    // message loop, and only then is the new size taken over.
    holder.getEditorFontBroadcaster().sendChangeMessage();
    EXPECT_TRUE (test::pumpUntil ([&] { return editor->getFont().getHeight() == 22.0f; }));
}

using ModuleEditor = test::ScriptFixture;

TEST_F (ModuleEditor, AnOpenEditorOfAModulesScriptFollowsTheCodeFontSizeSetting)
{
    compile ("var a = 1;");
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    JavascriptCodeEditor editor (document, &tokeniser, script);
    EXPECT_EQ (editor.getFont().getHeight(), 17.0f);

    // The size is a whole number, and never below 14.
    const std::vector<std::pair<juce::var, float>> cases { { 22, 22.0f }, { "19.5", 19.0f }, { 9, 14.0f } };

    // Each expected height differs from the one before it, 17, 22, 19 and 14, so every wait proves
    // that this setting arrived.
    for (const auto& [setting, height] : cases)
    {
        controller.getSettingManager().getSettingsObject().setSetting ("CodeFontSize", setting);
        // The height is copied into the capture because a structured binding can't be captured by
        // reference before C++20.
        EXPECT_TRUE (test::pumpUntil ([&, h = height] { return editor.getFont().getHeight() == h; })) << setting.toString();
    }
}

TEST (JavascriptCodeEditor, IsFramedWhileItIsTheTargetOfCopyAndPaste)
{
    struct Window final : juce::Component, CopyPasteTarget::Handler
    {
    };

    Window window;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    JavascriptCodeEditor editor (document, &tokeniser, nullptr);
    window.addAndMakeVisible (editor);
    window.setSize (300, 200);
    editor.setBounds (window.getLocalBounds());

    // The pixel lies in the bottom row, halfway along, where an empty document draws no text: only
    // a frame can change it.
    const auto corner = [&editor] { return test::paintToImage (editor).getPixelAt (150, 199); };
    const auto before = corner();
    editor.grabCopyAndPasteFocus();
    EXPECT_NE (corner(), before);
    EXPECT_EQ (editor.getObjectTypeName(), "Script Editor");
}
TEST_F (EditorWindow, WithoutPromptsTheMenuIsTheWindowsAndOutlivesItsEditorInThePopupLook)
{
    // open() always hands over the queued prompts, so it serves only to show the window here, and
    // the editor is then built again without them.
    open ("var x = 1;");
    editor.reset();
    editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, nullptr, "Editor");
    window.addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 700, 500);

    test::WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click ({ 100.0f, 5.0f });
    ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() != nullptr; }));
    EXPECT_NE (dynamic_cast<PopupLookAndFeel*> (&test::findMenuWindow()->getLookAndFeel()), nullptr);
    EXPECT_TRUE (prompts.menus.empty());

    // The editor goes while its menu is shown; the menu closes later, and its answer reaches nobody.
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (test::pumpUntil ([] { return test::findMenuWindow() == nullptr; }));
}
} // namespace vexa
namespace vexa
{
TEST_F (EditorWindow, TheLineNumbersStandClearOfTheCode)
{
    open ("var a = 1;\nvar b = 2;\n");
    const auto picture = test::paintToImage (*editor);
    test::savePicture (picture.getClippedImage ({ 0, 0, 160, 60 }).rescaled (640, 240, juce::Graphics::lowResamplingQuality), "CodeEditorGutter");

    const auto textStart = editor->getCharacterBounds ({ document, 0, 0 }).getX();
    // Both backgrounds are sampled at a height of 400, far below the two lines of text, where no
    // number or letter can be hit.
    const auto codeBackground = picture.getPixelAt (textStart + 100, 400), gutterBackground = picture.getPixelAt (3, 400);
    auto numbersEnd = -1;

    // Any pixel left of the code that has neither background colour counts as part of a number,
    // and the rightmost one is kept.
    for (int y = 0; y < editor->getLineHeight() * 2; ++y)
        for (int x = 0; x < textStart; ++x)
            if (const auto pixel = picture.getPixelAt (x, y); pixel != codeBackground && pixel != gutterBackground)
                numbersEnd = std::max (numbersEnd, x);

    // The search starts at -1, so this fails if no number was drawn at all; the gap below would
    // then pass without meaning.
    ASSERT_GT (numbersEnd, 10);
    EXPECT_GE (textStart - numbersEnd, 8) << "the numbers end at " << numbersEnd << ", the code begins at " << textStart;
}

TEST_F (EditorWindow, AClickOnTheLineNumbersReachesTheHolder)
{
    struct Holder final : ApiProviderBase::Holder, ScriptEditorHooks
    {
        ApiProviderBase* getProvider() override { return nullptr; }

        void handleGutterClick (const juce::String& editorId, juce::Component*, const juce::MouseEvent& event) override
        {
            clicks.add (editorId + " " + juce::String (event.x));
        }

        juce::StringArray clicks;
    };

    Holder holder;
    open ("var a = 1;\nvar b = 2;\n", &holder);
    // Only the first click is on the line numbers. The second, at 200, lies in the code and must
    // not be reported. The id is the name that open() gives the editor.
    test::WindowMouse (*editor).click ({ 10.0f, 5.0f });
    test::WindowMouse (*editor).click ({ 200.0f, 5.0f });
    EXPECT_EQ (holder.clicks, juce::StringArray { "Editor 10" });
}

TEST_F (EditorWindow, TheHolderHearsOfFocusAndDefinitionsAndMayTakeAKeyFirst)
{
    struct Holder final : ApiProviderBase::Holder, ScriptEditorHooks
    {
        ApiProviderBase* getProvider() override { return nullptr; }
        void noteActiveEditor (JavascriptCodeEditor* e, juce::CodeDocument::Position caret) override
        {
            notes.add (juce::String (e != nullptr ? "editor" : "none") + " " + juce::String (caret.getPosition()));
        }
        void gotoDefinition (const juce::String& token, const juce::String& namespaceId) override { definitions.add (token + " in " + namespaceId); }
        // Returning true takes the key away from the editor; all other characters go on to it.
        bool handleEditorKeyPress (const juce::KeyPress& k, juce::Component*) override { return k.getTextCharacter() == 'q'; }

        juce::StringArray notes, definitions;
    };

    Holder holder;
    open ("// top\nnamespace N\n{\n    gain.value\n}", &holder);
    // Gaining focus in open() gives the first note, with the caret at 0. Moving the caret later
    // adds none.
    EXPECT_EQ (holder.notes, juce::StringArray { "editor 0" }) << holder.notes.joinIntoString ("|");

    caretTo (3, 6);
    key (juce::KeyPress::F12Key);
    // The caret is inside "gain", but the token spans the dot, and the enclosing namespace goes
    // with it.
    EXPECT_EQ (holder.definitions, juce::StringArray { "gain.value in N" }) << holder.definitions.joinIntoString ("|");

    type ("qa");
    // The q is kept by the holder, so only the a arrives, at column 6.
    EXPECT_EQ (text(), "// top\nnamespace N\n{\n    gaain.value\n}");

    juce::Component elsewhere;
    window.addAndMakeVisible (elsewhere);
    elsewhere.setWantsKeyboardFocus (true);
    elsewhere.grabKeyboardFocus();
    // Losing focus gives exactly one more note, and it still names the editor and its caret.
    ASSERT_TRUE (test::pumpUntil ([&] { return holder.notes.size() == 2; }));
    EXPECT_EQ (holder.notes[1], "editor " + juce::String (editor->getCaretPos().getPosition()));
}

TEST_F (EditorWindow, TabAndShiftTabShiftSelectedLinesAndShiftReturnEndsTheStatement)
{
    open ("a\nb");
    select (0, 3);
    // The selection has to survive this press, as the next one shifts the same lines back.
    key (juce::KeyPress::tabKey);
    EXPECT_EQ (text(), "    a\n    b");
    key (juce::KeyPress::tabKey, shift);
    EXPECT_EQ (text(), "a\nb");

    open ("{\n    a = f(x)\n}");
    caretTo (1, 6);
    // The caret is in the middle of the statement, yet the semicolon goes to the line's end and
    // the new line below takes the same indentation.
    key (juce::KeyPress::returnKey, shift);
    EXPECT_EQ (text(), "{\n    a = f(x);\n    \n}");

    // A closing brace typed on a blank line goes to the indentation of its block.
    open ("function f()\n{\n    var a;\n        ");
    caretTo (3, 8);
    type ("}");
    EXPECT_EQ (text(), "function f()\n{\n    var a;\n}");
}

TEST_F (EditorWindow, CtrlF8EmptiesTheAliasesAndF8WithASelectionDoesNothing)
{
    open ("abc");
    // The alias is there so that both presses have something to lose: F8 with a selection must
    // keep it, and F8 with ctrl must remove it.
    editor->tokenAliases.add ({ "Engine.", "Engine.getSampleRate()" });
    select (0, 3);
    EXPECT_TRUE (key (juce::KeyPress::F8Key));
    EXPECT_EQ (text(), "abc");
    EXPECT_EQ (editor->tokenAliases.size(), 1);

    EXPECT_TRUE (key (juce::KeyPress::F8Key, ctrl));
    EXPECT_TRUE (editor->tokenAliases.isEmpty());
}

TEST_F (EditorWindow, KeywordsNamesAndStringsAreDrawnInColoursThatTellThemApart)
{
    open ("const var gain = \"loud\";\n");
    const auto picture = test::paintToImage (*editor);
    test::savePicture (picture.getClippedImage ({ 0, 0, 240, 40 }).rescaled (960, 160, juce::Graphics::lowResamplingQuality), "CodeEditorTokenColours");
    const auto background = editor->findColour (juce::CodeEditorComponent::backgroundColourId);

    // The channels are subtracted as int, so a difference may be negative before it is squared.
    auto distance = [] (juce::Colour a, juce::Colour b) {
        const auto dr = a.getRed() - b.getRed(), dg = a.getGreen() - b.getGreen(), db = a.getBlue() - b.getBlue();
        return std::sqrt ((float) (dr * dr + dg * dg + db * db));
    };

    // The colour of a token's ink: its pixel that stands out most from the background.
    auto inkOf = [&] (int start, int end) {
        auto area = editor->getCharacterBounds ({ document, 0, start });
        area = area.getUnion (editor->getCharacterBounds ({ document, 0, end - 1 }));
        // Starting from the background means that a token drawn without visible ink has a distance
        // of 0 and fails the first check below. Smoothed edges are mixed with the background, so
        // the pixel furthest from it is closest to the true colour.
        auto ink = background;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = picture.getPixelAt (x, y); distance (pixel, background) > distance (ink, background))
                    ink = pixel;

        return ink;
    };

    // The ends are exclusive: "const" is 0 to 5, "gain" 10 to 14, and the string with its quotes
    // 17 to 23.
    const std::pair<const char*, juce::Colour> tokens[] = { { "keyword", inkOf (0, 5) }, { "name", inkOf (10, 14) }, { "string", inkOf (17, 23) } };

    for (const auto& [name, ink] : tokens)
        EXPECT_GT (distance (ink, background), 100.0f) << name << " " << ink.toString();

    // Starting j after i compares each of the three pairs once and no colour with itself.
    for (size_t i = 0; i < std::size (tokens); ++i)
        for (size_t j = i + 1; j < std::size (tokens); ++j)
            EXPECT_GT (distance (tokens[i].second, tokens[j].second), 100.0f)
                << tokens[i].first << " " << tokens[i].second.toString() << ", " << tokens[j].first << " " << tokens[j].second.toString();
}

} // namespace vexa
