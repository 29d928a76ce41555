/*
 * Exercises the full editor with its two side panels: the code map, a small picture of the text,
 * and the fold map, a list of foldable ranges. Both follow the shared TextDocument, through which
 * clicks and keys in a panel move the caret or the view. Settings go through
 * FullEditor::saveSetting, which writes them to a JSON file and applies them to the editor around
 * the given component. Button clicks, glides and fades need the message loop, so tests pump it
 * before they look at the outcome. Many checks then compare painted pixels with colours and
 * positions taken from the components.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "ui/code_editor/FullEditor.h"
#include "ui/widgets/dialogs/WindowPrompts.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

#include <gtest/gtest.h>

namespace vxed
{
namespace
{
using P = juce::Point<int>;
using Type = FoldMap::Item::Type;

const char* script = "// The wet chain\n"
                     "namespace Wet\n"
                     "{\n"
                     "    const var Gain = 0.5;\n"
                     "\n"
                     "    inline function process(value)\n"
                     "    {\n"
                     "        if (value > Gain)\n"
                     "        {\n"
                     "            Console.print(\"Loud: \" + value);\n"
                     "        }\n"
                     "\n"
                     "        return value * Gain;\n"
                     "    }\n"
                     "}\n"
                     "\n"
                     "function integrate(x)\n"
                     "{\n"
                     "    return Wet.process(x) + 1;\n"
                     "}\n";

// Each test gets its own settings file in a temporary folder, so it starts from the defaults and
// cannot see what another one stored.
struct FullEditorFixture : public ::testing::Test
{
    FullEditorFixture()
    {
        // The editor and its maps already exist here, as members are built before this body runs,
        // so they see the text arrive as a change.
        code.replaceAllContent (script);
        full.setSize (700, 360);
        vexa::test::showInWindow (full);
    }

    juce::CodeDocument code;
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    // Declared last because it uses both the document and the folder, and so is destroyed before
    // them.
    FullEditor full { doc, folder / "editor.json" };
};

TEST (FoldMapItem, TitlesAndKinds)
{
    struct Case
    {
        const char* line;
        Type type;
        const char* title;
    };

    // Leading words are stripped in a fixed order: "static inline void process(float x)" loses all
    // three, but "void static process()" loses just the void. Indentation does not hide a loop,
    // yet it does keep "    class Foo" from being read as a class.
    for (auto c : { Case { "  for (int i = 0; i < n; i++)", Type::ignored, "" },
                    Case { "class Foo : public Bar", Type::classOrStruct, "Foo : public Bar" },
                    Case { "namespace detail", Type::namespaceType, "detail" },
                    Case { "enum Mode", Type::enumType, "Mode" },
                    Case { "static inline void process(float x)", Type::other, "process(float x)" },
                    Case { "void static process()", Type::other, "static process()" },
                    Case { "template <typename T> struct Box", Type::classOrStruct, "Box" },
                    Case { "template", Type::other, "" },
                    Case { "    class Foo", Type::other, "    class Foo" },
                    // Keywords are whole words: these are names that begin like one.
                    Case { "format()", Type::other, "format()" },
                    Case { "integrate()", Type::other, "integrate()" },
                    Case { "classify()", Type::other, "classify()" },
                    Case { "/* comment", Type::ignored, "" } })
    {
        // The string is passed by reference and comes back changed: getItemType cuts the keywords
        // off and leaves the title in it.
        juce::String text (c.line);
        auto type = FoldMap::Item::getItemType (text);
        EXPECT_EQ (type, c.type) << c.line;

        // The text left over for an ignored line gets no row, so its content is not checked.
        if (type != Type::ignored)
        {
            EXPECT_EQ (text, c.title) << c.line;
        }
    }
}

TEST_F (FullEditorFixture, TheFoldMapListsRangesAndKeysMoveTheCaret)
{
    full.foldMapButton.triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until the loop has run.
    vexa::test::pumpPending();
    ASSERT_TRUE (full.foldMap.isVisible());
    EXPECT_FALSE (full.codeMap.isVisible());

    auto& items = full.foldMap.getItems();
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0]->text, "Wet");
    EXPECT_EQ (items[0]->type, Type::namespaceType);
    ASSERT_EQ (items[0]->children.size(), 1);
    EXPECT_EQ (items[0]->children[0]->text, "process(value)");
    EXPECT_TRUE (items[0]->children[0]->children.isEmpty()); // the "if" block gives no row
    EXPECT_EQ (items[1]->text, "integrate(x)");

    doc.setSelections ({ Selection (P (3, 0)) }, false);
    EXPECT_TRUE (items[0]->caretInside);
    EXPECT_TRUE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (doc.getSelection (0).caret.x, 5);
    EXPECT_TRUE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (doc.getSelection (0).caret.x, 16);
    // The caret is on the last row's line. The key is reported as not handled, so it can go on to
    // another component.
    EXPECT_FALSE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));

    // Up goes to the row before the innermost one that holds the caret, and stops at the first.
    EXPECT_TRUE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (doc.getSelection (0).caret.x, 5);
    EXPECT_TRUE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (doc.getSelection (0).caret.x, 1);
    EXPECT_FALSE (full.foldMap.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (doc.getSelection (0).caret.x, 1);

    // Several carets leave the marks where they were.
    doc.setSelections ({ Selection (P (17, 0)), Selection (P (18, 0)) }, false);
    EXPECT_TRUE (items[0]->caretInside);
    EXPECT_FALSE (items[1]->caretInside);

    // Rows lying wholly or partly on screen are marked so; one inside the shown lines but not at their top is both.
    doc.setVisibleLineRange (items[0]->getLineRange());
    EXPECT_TRUE (items[0]->fullyShown);
    EXPECT_FALSE (items[0]->partlyShown);
    EXPECT_FALSE (items[1]->fullyShown);
    EXPECT_FALSE (items[1]->partlyShown);
    doc.setVisibleLineRange ({ 0, 30 });
    EXPECT_TRUE (items[0]->fullyShown);
    EXPECT_TRUE (items[0]->partlyShown);
    doc.setVisibleLineRange ({ 4, 18 });
    EXPECT_FALSE (items[0]->fullyShown);
    EXPECT_TRUE (items[0]->partlyShown);
    EXPECT_TRUE (items[0]->children[0]->fullyShown);
    EXPECT_TRUE (items[1]->partlyShown);

    // A row too narrow for its text offers it as a tooltip, below and left of the row.
    EXPECT_TRUE (items[1]->getTooltip ({ 5.0f, 5.0f }).text.isEmpty());
    auto textWidth = juce::Font (14.0f).getStringWidthFloat (items[1]->text);
    // Makes the row 30 pixels narrower than its text. The tooltip's x is the row's width less the
    // text's, about -30, so the popup's right end lines up with the row's.
    items[1]->setSize (juce::roundToInt (textWidth) - 30, 24);
    auto tip = items[1]->getTooltip ({ 5.0f, 5.0f });
    EXPECT_EQ (tip.text, items[1]->text);
    EXPECT_NEAR (tip.relativePosition.x, -30.0f, 1.0f);
    // The row's height, so the popup starts just below it.
    EXPECT_EQ (tip.relativePosition.y, 24.0f);

    // Collapsing an item shrinks it.
    auto height = items[0]->getHeight();
    // A press on the item itself collapses it; its children then no longer take up height.
    items[0]->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                           0.0f, items[0], items[0], {}, {}, {}, 1, false));
    EXPECT_LT (items[0]->getHeight(), height);
}

TEST_F (FullEditorFixture, ARowsTooltipWiderThanTheMapLiesWhollyInsideTheFullEditor)
{
    // The title has to be wider than the map yet fit into the full editor's 300 pixels, or the
    // containment check below would prove little.
    code.replaceAllContent ("function aFunctionWhoseTitleIsFarWiderThanTheEditorAroundIt(x)\n{\n    return x;\n}\n");
    full.setSize (300, 200);
    full.foldMapButton.triggerClick();
    vexa::test::pumpPending();

    auto& row = *full.foldMap.getItems()[0];
    // Without this the row would have no tooltip to offer and the wait below could not succeed.
    ASSERT_LT (row.getWidth(), juce::Font (14.0f).getStringWidthFloat (row.text));

    // The mouse comes to rest over the row.
    vexa::test::WindowMouse (full).move (full.getLocalPoint (&row, row.getLocalBounds().getCentre()).toFloat());
    auto& tooltip = full.foldMap.getTooltip();
    // The popup comes up some time after the mouse has stopped, so it is waited for.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return tooltip.getPopup() != nullptr; }));

    const auto& popup = *tooltip.getPopup();
    // Its parent is the full editor and not the map, since a child is clipped to its parent and
    // the map is too narrow for it.
    EXPECT_EQ (popup.getParentComponent(), &full);
    EXPECT_TRUE (full.getLocalBounds().contains (popup.getBounds())) << popup.getBounds().toString();
    EXPECT_GT (popup.getWidth(), full.foldMap.getWidth() / 2) << "not cut down to the map";
    vexa::test::savePicture (full.createComponentSnapshot (full.getLocalBounds()), "fold-map-tooltip");

    // Outside a full editor the popup stays in the map, and inside it.
    FoldMap alone (doc);
    alone.setSize (100, 200);
    // Builds the rows by hand, as this map has no button that would do it.
    alone.rebuild();
    ASSERT_FALSE (alone.getItems().isEmpty());
    auto& lone = *alone.getItems()[0];
    // Shows the tooltip directly, without a mouse or the wait before it.
    alone.getTooltip().showFor (lone, lone, {});
    ASSERT_NE (alone.getTooltip().getPopup(), nullptr);
    EXPECT_EQ (alone.getTooltip().getPopup()->getParentComponent(), &alone);
    EXPECT_TRUE (alone.getLocalBounds().contains (alone.getTooltip().getPopup()->getBounds()));
}

TEST_F (FullEditorFixture, TheButtonsExcludeEachOtherAndSettingsAreStored)
{
    // The code map is on by default and stands in for the vertical scroll bar, which returns when
    // the map is switched off.
    EXPECT_TRUE (full.codeMap.isVisible());
    EXPECT_FALSE (full.editor.getVerticalScrollBar().isVisible());

    full.mapButton.triggerClick();
    vexa::test::pumpPending();
    EXPECT_FALSE (full.codeMap.isVisible());
    EXPECT_TRUE (full.editor.getVerticalScrollBar().isVisible());
    // The file is read straight after the click, so the setting has to be written on the change
    // and not when the editor closes.
    auto stored = juce::JSON::parse (folder / "editor.json");
    EXPECT_FALSE ((bool) stored["EnableMap"]);

    // A file that holds no object is replaced by one with the new key.
    (folder / "editor.json").replaceWithText ("[1, 2]");
    // The component serves to find the full editor around it, so any part of that editor will do.
    // The call stores the value and also applies it, as mapWidth shows.
    FullEditor::saveSetting (&full.codeMap, "MapWidth", 75);
    stored = juce::JSON::parse (folder / "editor.json");
    ASSERT_NE (stored.getDynamicObject(), nullptr);
    EXPECT_EQ ((int) stored["MapWidth"], 75);
    EXPECT_EQ (full.mapWidth, 75);

    // A new full editor starts with what was stored.
    FullEditor again (doc, folder / "editor.json");
    EXPECT_EQ (again.mapWidth, 75);

    FullEditor::saveSetting (&full, "MapWidth", 10); // outside any full editor: nothing
    // Still 75 and not 10: the search starts above the given component, and the full editor itself
    // has no other one around it.
    EXPECT_EQ ((int) juce::JSON::parse (folder / "editor.json")["MapWidth"], 75);
}

TEST_F (FullEditorFixture, StoredViewSettingsReachTheEditorAndItsMenuStoresThem)
{
    // Parses the file anew on each call, so it reports what is on disk and not what the editor
    // holds in memory.
    auto stored = [this] (const char* key) { return juce::JSON::parse (folder / "editor.json")[key]; };

    // The next three calls set values that differ from the defaults or matter to the menu below,
    // each handed in through another part of the editor or the map.
    FullEditor::saveSetting (&full.editor, "LineBreaks", true);
    EXPECT_TRUE (full.editor.isLineBreakEnabled());
    FullEditor::saveSetting (&full.editor, "AutoAutocomplete", false);
    EXPECT_FALSE (full.editor.showAutocompleteAutomatically);
    FullEditor::saveSetting (&full.codeMap, "EnableHover", false);
    EXPECT_FALSE (full.codeMap.allowHover);

    // The context menu's toggles store the other value and apply it.
    full.editor.performPopupMenuAction (12);
    // The entry toggles: line breaks were on, so they go off, and the file must agree with the
    // editor.
    EXPECT_FALSE (full.editor.isLineBreakEnabled());
    EXPECT_FALSE ((bool) stored ("LineBreaks"));
    full.editor.performPopupMenuAction (13);
    EXPECT_TRUE (full.editor.showAutocompleteAutomatically);
    EXPECT_TRUE ((bool) stored ("AutoAutocomplete"));
    // Sticky lines were never stored in this test, so the entry starts from their default, off,
    // and turns them on.
    full.editor.performPopupMenuAction (14);
    EXPECT_TRUE (full.editor.showStickyLines);
    EXPECT_TRUE ((bool) stored ("ShowStickyLines"));

    // The file keeps one key a line, with line feeds only.
    auto text = (folder / "editor.json").loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));
    // Four keys were stored above, and with a line for each plus the braces there are at least
    // five lines. Written as one line the count would be 1.
    EXPECT_GE (juce::StringArray::fromLines (text).size(), 5);
}

TEST_F (FullEditorFixture, TheMapButtonsSitInTheTopRightCornerAndTheMapTurnsTheFoldMapOff)
{
    // At a width of 700 the map button ends at 654 + 24 = 678, which leaves 22 pixels at the
    // right, and the fold map button ends at 622 + 24 = 646, 8 pixels before it.
    EXPECT_EQ (full.mapButton.getBounds(), juce::Rectangle<int> (654, 4, 24, 24));
    EXPECT_EQ (full.foldMapButton.getBounds(), juce::Rectangle<int> (622, 4, 24, 24));

    // The fold map narrows the editor by its width.
    full.mapButton.triggerClick();
    vexa::test::pumpPending();
    ASSERT_FALSE (full.codeMap.isVisible());
    // With neither map shown the editor has the full width, which gives the starting point for the
    // subtraction below.
    EXPECT_EQ (full.editor.getWidth(), 700);
    full.foldMapButton.triggerClick();
    vexa::test::pumpPending();
    ASSERT_TRUE (full.foldMap.isVisible());
    EXPECT_GT (full.foldMap.getWidth(), 0);
    EXPECT_EQ (full.editor.getWidth(), 700 - full.foldMap.getWidth());

    full.mapButton.triggerClick();
    vexa::test::pumpPending();
    EXPECT_TRUE (full.codeMap.isVisible());
    EXPECT_FALSE (full.foldMap.isVisible());
    // The button must be switched off along with its map; otherwise the next click on it would
    // turn off a map that is already hidden.
    EXPECT_FALSE (full.foldMapButton.getToggleState());

    // The offsets used above would put the buttons at -26 and -58 in so narrow an editor. They get
    // no width instead.
    full.setSize (20, 360);
    EXPECT_EQ (full.mapButton.getWidth(), 0);
    EXPECT_EQ (full.foldMapButton.getWidth(), 0);
}

TEST (FullEditor, TheFoldMapKeyOpensTheFoldMapOverTheEditorAsAClickWould)
{
    struct Window final : juce::Component, vexa::TopLevelWindowWithKeyMappings
    {
        Window (TextDocument& doc, const juce::File& file) : full (doc, file)
        {
            // Registers the key on the window, so it is found from whichever child has the focus.
            addShortcut ("show_fold_map", key);
            addAndMakeVisible (full);
            setSize (700, 360);
        }

        // Called from setSize in the constructor; full exists by then because members are built
        // first.
        void resized() override { full.setBounds (getLocalBounds()); }

        const juce::KeyPress key { 'm', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0 };
        FullEditor full;
    };

    juce::CodeDocument code;
    code.replaceAllContent (script);
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    Window window (doc, folder / "editor.json");
    vexa::test::showInWindow (window);
    auto& full = window.full;
    full.editor.grabKeyboardFocus();
    // Key presses go to the focused component first, and focus arrives through the message loop,
    // so the test must not send one earlier.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return full.editor.hasKeyboardFocus (true); }));

    int clicks = 0;
    // Counts clicks, to show that the key works through the button. The fold map still opens with
    // this handler set, so its opening does not depend on onClick.
    full.foldMapButton.onClick = [&] { ++clicks; };
    auto offLook = vexa::test::paintToImage (full.foldMapButton);
    auto editorWidth = full.editor.getWidth();

    // Sent through the window's peer, the way a real key arrives, so focus and the shortcut lookup
    // take part.
    ASSERT_TRUE (window.getPeer()->handleKeyPress (window.key));
    EXPECT_TRUE (full.foldMapButton.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (vexa::test::haveSamePixels (vexa::test::paintToImage (full.foldMapButton), offLook));
    EXPECT_TRUE (full.foldMap.isVisible());
    // Here the two ways differ: a click on the button hides the code map and narrows the editor,
    // whereas the key leaves both as they are and lays the fold map on top.
    EXPECT_TRUE (full.codeMap.isVisible());
    EXPECT_EQ (full.editor.getWidth(), editorWidth);
    // The flag is already down again although the map still lies over the editor, so it cannot be
    // used to ask how the map is being shown.
    EXPECT_FALSE (full.foldMapOverlay);

    // Opening by key moves the focus into the fold map. The second press is sent from there, so
    // the shortcut has to work with the focus in either place.
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return full.foldMap.hasKeyboardFocus (true); }));
    ASSERT_TRUE (window.getPeer()->handleKeyPress (window.key));
    EXPECT_FALSE (full.foldMapButton.getToggleState());
    EXPECT_EQ (clicks, 2);
    EXPECT_TRUE (vexa::test::haveSamePixels (vexa::test::paintToImage (full.foldMapButton), offLook));
    EXPECT_FALSE (full.foldMap.isVisible());
}

TEST_F (FullEditorFixture, TheCodeMapDrawsCellsAndScrollsTheEditor)
{
    auto& map = full.codeMap;
    map.rebuild();
    // One rectangle for each character, spaces and line breaks included, which makes the list as
    // long as the text.
    EXPECT_EQ (map.getColouredRectangles().size(), code.getNumCharacters());

    // A short document stretches its lines over the height.
    auto last = map.getColouredRectangles().getLast();
    // The lines share the height evenly, so the bottom of line n lies at height * (n + 1) / number
    // of lines.
    EXPECT_NEAR (last.area.getBottom(), (float) map.getHeight() * (float) (last.lineNumber + 1) / (float) code.getNumLines(), 0.5f);

    // A click and a quick release jump to the line.
    auto y = map.getYForLine (16) + 1.0f;
    juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &map,
                        &map, {}, { 10.0f, y }, {}, 1, false);
    map.mouseDown (e);
    // The release follows before any timer can fire, so this is a jump and not the glide that a
    // held press starts.
    map.mouseUp (e);
    EXPECT_TRUE (doc.getVisibleLineRange().contains (16));

    // An empty document, a tiny map and a huge document leave the map blank without dividing by zero.
    code.replaceAllContent ({});
    map.rebuild();
    // A height of one pixel is the other extreme, as half of it rounds down to no line at all.
    map.setSize (20, 1);
    map.rebuild();
    EXPECT_TRUE (map.getColouredRectangles().isEmpty());
    // The picture is not looked at; painting an empty map merely has to come to an end.
    vexa::test::paintToImage (map);

    map.setSize (150, 300);
    // This many line feeds give maxLines + 1 lines, as the last one is followed by an empty line.
    // At that size the map draws no cells.
    code.replaceAllContent (juce::String::repeatedString ("x\n", CodeMap::maxLines));
    map.rebuild();
    EXPECT_TRUE (map.getColouredRectangles().isEmpty());
}

TEST_F (FullEditorFixture, AHeldPressGlidesTheViewUntilTheLineIsInItsMiddle)
{
    // Six copies give 120 lines and the empty last one, so the lines used below have enough text
    // around them to be centred.
    code.replaceAllContent (juce::String::repeatedString (script, 6));
    auto& map = full.codeMap;
    map.rebuild();

    // Goes down, further down and back up, so the glide is tried in both directions and from a
    // different starting point each time.
    for (auto line : { 40, 90, 60 })
    {
        auto at = map.getYForLine (line) + 1.0f;
        juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, at }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &map, &map, {}, { 10.0f, at }, {}, 1, false);
        // Takes the line from the same press and cuts off the fraction, so the expectation does
        // not suffer from rounding in getYForLine.
        auto target = (int) map.getLineForY (press);
        map.mouseDown (press);
        ASSERT_TRUE (map.isTimerRunning());
        // The glide has to stop by itself while the button is still held; the release comes after
        // the check.
        ASSERT_TRUE (vexa::test::pumpUntil ([&] { return ! map.isTimerRunning(); })) << line;
        auto range = doc.getVisibleLineRange();
        // The middle is the start plus half the length: a range of 20 lines centred on 40 starts
        // at 30.
        EXPECT_EQ (range.getStart() + range.getLength() / 2, target) << line;
        map.mouseUp (press);
    }
}

/** A press on the map at a height, with the given buttons; dragged when it lies away from where it went down. */
juce::MouseEvent mapEvent (CodeMap& map, float y, juce::ModifierKeys mods = {}, float downY = -1.0f)
{
    // A negative downY means a plain press at y. Any other value marks the event as dragged from
    // that height, so a drag cannot be described as starting above the map.
    auto downAt = juce::Point<float> (10.0f, downY < 0.0f ? y : downY);
    return { juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &map, &map, {},
             downAt, {}, 1, downY >= 0.0f };
}

TEST (CodeMap, DraggingPastItsEndsAsksForTheViewCentredOnTheFirstLineOrTheLineCount)
{
    juce::CodeDocument code;
    code.replaceAllContent (juce::String::repeatedString (script, 6));
    TextDocument doc { code };
    // The 20 shown lines give a half length of 10, which is the distance seen in the expected
    // ranges below. The map reads the range from the document, so no editor is needed.
    doc.setVisibleLineRange ({ 40, 60 });
    CodeMap map { doc };
    map.setSize (150, 300);
    auto numLines = code.getNumLines();

    auto middle = (float) map.getHeight() * 0.5f;
    map.mouseDown (mapEvent (map, middle));
    map.mouseDrag (mapEvent (map, -50.0f, {}, middle));
    // The press may start a glide; the drag must stop it, or the timer would move the view away
    // from where the mouse put it.
    EXPECT_FALSE (map.isTimerRunning());
    EXPECT_EQ (doc.getVisibleLineRange(), juce::Range<int> (-10, 10));

    map.mouseDrag (mapEvent (map, (float) map.getHeight() + 50.0f, {}, middle));
    // Past the lower end the centre is the line count itself, 121 here, which gives 111 to 131.
    EXPECT_EQ (doc.getVisibleLineRange(), juce::Range<int> (numLines - 10, numLines + 10));
    map.mouseUp (mapEvent (map, (float) map.getHeight() + 50.0f, {}, middle));
}

TEST_F (FullEditorFixture, TheMapFramesTheShownLinesInSpareOnesAndAHugeDocumentIgnoresThem)
{
    code.replaceAllContent (juce::String::repeatedString (script, 30));
    auto& map = full.codeMap;
    map.rebuild();
    auto numLines = code.getNumLines();
    // The map gives a line at least two pixels of height, so it shows half as many lines as it has
    // pixels, or the whole document if that is shorter.
    auto shown = juce::jmin (map.getHeight() / 2, numLines);
    // If the whole document fitted there would be no spare lines to split, and the loop would test
    // nothing.
    ASSERT_LT (shown, numLines);

    // The spare lines split above and below in the proportion of where the shown ones lie.
    for (auto start : { 0, numLines / 4, numLines / 2, numLines - 20 })
    {
        map.setVisibleRange ({ start, start + 20 });
        auto around = map.getSurroundingLines();
        EXPECT_EQ (around.getLength(), shown) << start;
        EXPECT_TRUE (around.contains (juce::Range<int> (start, start + 20))) << start;
        EXPECT_GE (around.getStart(), 0);
        EXPECT_LE (around.getEnd(), numLines);

        // At the end the frame is shifted back inside the document.
        if (start + 20 < numLines)
        {
            // Example for 601 lines with 180 of them shown: there are 160 spare lines, and a start
            // at 150 puts 160 * 150 / 601, about 39, of them above.
            EXPECT_NEAR (start - around.getStart(), (shown - 20) * start / numLines, 1) << start;
        }
        else
        {
            // Example with the same numbers: a start at 581 puts 154 lines above, so the frame
            // would run from 427 to 607. It is moved back to end at 601.
            EXPECT_EQ (around.getEnd(), numLines);
        }
    }

    code.replaceAllContent (juce::String::repeatedString ("x\n", CodeMap::maxLines));
    map.rebuild();
    auto before = map.getSurroundingLines();
    map.setVisibleRange ({ 5000, 5020 });
    // The map has given up on a document this long, so a new visible range must leave its frame
    // untouched.
    EXPECT_EQ (map.getSurroundingLines(), before);
}

TEST (CodeMap, ItsMenuTicksTheWidthItHasAndStoresTheChoice)
{
    struct Host final : juce::Component, vexa::WindowPrompts::Holder, private vexa::Prompts
    {
        vexa::Prompts& getPrompts() override { return *this; }

        void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
        {
            // Cleared for each menu, so the result holds the ticks of the latest one.
            ticked.clear();

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().isTicked)
                    ticked.add (it.getItem().itemID);

            // The ticks are collected before this reply, which runs the chosen action. They
            // therefore show the state before the choice.
            reply (choice);
        }

        juce::Array<int> ticked;
        int choice = 0;
    };

    juce::CodeDocument code;
    code.replaceAllContent (script);
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    Host host;
    // Declared after host, so it is destroyed first and takes itself out of its parent.
    FullEditor full { doc, folder / "editor.json" };
    host.addAndMakeVisible (full);
    host.setSize (800, 400);
    full.setBounds (host.getLocalBounds());
    auto& map = full.codeMap;
    auto rightClick = [&] (int choice) {
        host.choice = choice;
        map.mouseDown (mapEvent (map, 20.0f, juce::ModifierKeys::rightButtonModifier));
        return host.ticked;
    };

    FullEditor::saveSetting (&map, "MapWidth", 75);
    ASSERT_EQ (map.getWidth(), 75);
    // Entry 1 is ticked for the width of 75 and entry 3 for the hover preview. Choosing 2 sets the
    // width to 150, which moves the first tick on the next opening.
    EXPECT_EQ (rightClick (2), juce::Array<int> ({ 1, 3 }));
    EXPECT_EQ (map.getWidth(), 150);
    EXPECT_EQ ((int) juce::JSON::parse (folder / "editor.json")["MapWidth"], 150);
    EXPECT_EQ (rightClick (3), juce::Array<int> ({ 2, 3 }));
    // Entry 3 is a toggle, so choosing it while ticked switches the preview off.
    EXPECT_FALSE (map.allowHover);
    EXPECT_FALSE ((bool) juce::JSON::parse (folder / "editor.json")["EnableHover"]);

    FullEditor::saveSetting (&map, "MapWidth", 100);
    ASSERT_EQ (map.getWidth(), 100);
    // A width of 100 belongs to neither entry and the preview is off, so nothing is ticked.
    EXPECT_EQ (rightClick (1), juce::Array<int>());
    EXPECT_EQ (map.getWidth(), 75);
}

TEST_F (FullEditorFixture, TheMapTintsTheSelectedColumnsAndLeavesFoldedRowsEmpty)
{
    auto& map = full.codeMap;
    map.rebuild();
    // Finds the cell of one character by its line and its position in the text. If there is none
    // the result is an empty rectangle, which the caller has to check for.
    auto rectOf = [&] (int line, int column) {
        for (auto& r : map.getColouredRectangles())
            if (r.lineNumber == line && r.position == juce::CodeDocument::Position (code, line, column).getPosition())
                return r.area;
        return juce::Rectangle<float>();
    };

    /** The horizontal extent of the pixels that differ between two pictures in one row of the map. */
    auto changed = [] (const juce::Image& a, const juce::Image& b, int y) {
        // A first differing pixel gives the range x to x + 1, but getUnionWith extends it just to
        // x. The end of a longer run is therefore one short, which the tolerance of 1 below
        // covers.
        juce::Range<int> xs;
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                xs = xs.isEmpty() ? juce::Range<int> (x, x + 1) : xs.getUnionWith (x);
        return xs;
    };

    auto plain = vexa::test::paintToImage (map);
    doc.setSelections ({ Selection (P (3, 5), P (3, 2)) }, false);
    auto selected = vexa::test::paintToImage (map);
    // Column 5 is the higher end of the selection, so the right edge of its cell is where the tint
    // should stop.
    auto cell = rectOf (3, 5);
    ASSERT_FALSE (cell.isEmpty());
    auto band = changed (plain, selected, juce::roundToInt (cell.getCentreY()));
    EXPECT_EQ (band.getStart(), 0);
    EXPECT_NEAR (band.getEnd(), cell.getRight(), 1.0f);
    EXPECT_TRUE (changed (plain, selected, juce::roundToInt (rectOf (4, 4).getCentreY())).isEmpty());

    // The folded lines leave their rows empty and the lines below keep theirs.
    doc.setSelections ({ Selection (P (0, 0)) }, false);
    doc.getFoldManager().toggleFold (1);
    ASSERT_TRUE (doc.getFoldManager().isHidden (5));
    auto folded = vexa::test::paintToImage (map);
    // The map keeps the cells of folded lines in its list, so the row can still be located after
    // the fold.
    auto hiddenRow = juce::roundToInt (rectOf (5, 4).getCentreY());
    EXPECT_FALSE (changed (plain, folded, hiddenRow).isEmpty());
    // Two pixels on each side are left out, so anything drawn along the edges does not count as
    // content of the row.
    auto inside = juce::Rectangle<int> (0, hiddenRow, map.getWidth(), 1).reduced (2, 0);
    // The row is empty if each pixel in it has exactly the colour of the middle one, which avoids
    // naming the background colour.
    EXPECT_EQ (vexa::test::countPixels (folded, inside, folded.getPixelAt (inside.getCentreX(), hiddenRow), 0), inside.getWidth());
    EXPECT_TRUE (changed (plain, folded, juce::roundToInt (rectOf (16, 2).getCentreY())).isEmpty());
}

TEST (CodeMap, ShowsAFreshlyOpenedDocumentAtOnce)
{
    juce::CodeDocument code;
    // The text is set before the editor exists, the opposite of the fixture's order, so no change
    // message can prompt the map to build itself.
    code.replaceAllContent (script);
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    FullEditor full { doc, folder / "editor.json" };
    full.setSize (1200, 800);
    vexa::test::showInWindow (full);
    vexa::test::pumpPending();

    // No call to rebuild comes before this, so the cells must have been made by opening and
    // showing the editor.
    EXPECT_EQ (full.codeMap.getColouredRectangles().size(), code.getNumCharacters());

    auto image = vexa::test::paintToImage (full);
    vexa::test::savePicture (image, "code_editor_map_freshly_opened");
    EXPECT_GT (vexa::test::countPixels (image, full.codeMap.getBounds(), full.editor.colourScheme.types[2].colour, 60), 10);
}

TEST (FoldMap, AFreshlyOpenedDocumentShowsItsRowsTheFirstTimeTheMapIsSwitchedOn)
{
    // The ranges are built before the editor exists, so the map has no rows until the button is clicked.
    juce::CodeDocument code;
    code.replaceAllContent (script);
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    FullEditor full { doc, folder / "editor.json" };
    full.setSize (700, 360);
    vexa::test::showInWindow (full);
    // Makes sure the test starts from a map without rows; otherwise the click below would have
    // nothing to prove.
    ASSERT_TRUE (full.foldMap.getItems().isEmpty());

    auto symbolPixels = [&] {
        auto image = vexa::test::paintToImage (full);
        // Returns the picture with the count, so the caller can save the very image that was
        // measured.
        return std::pair { image, vexa::test::countPixels (image, full.foldMap.getBounds(), juce::Colour (0xffa0916c), 10) };
    };

    full.foldMapButton.triggerClick();
    vexa::test::pumpPending();
    auto& items = full.foldMap.getItems();
    ASSERT_EQ (items.size(), 2);
    // The map takes the width its rows ask for, which can be known only once they have been built.
    EXPECT_EQ (full.foldMap.getWidth(), full.foldMap.getBestWidth());
    EXPECT_GT (full.foldMap.getWidth(), 100);

    // Rows made while the map was still hidden could have been left without a width, so they are
    // checked one by one.
    for (auto* item : items)
        EXPECT_GT (item->getWidth(), 100) << item->text;

    auto [image, pixels] = symbolPixels();
    vexa::test::savePicture (image, "code_editor_fold_map_first_shown");
    EXPECT_GT (pixels, 10);

    // A resize keeps the rows as wide as the map.
    full.setSize (800, 400);
    // The same rows are used as before the resize, so the layout has to reach them without a
    // rebuild.
    for (auto* item : items)
        EXPECT_GT (item->getWidth(), 100) << item->text;
    EXPECT_GT (symbolPixels().second, 10);
}

TEST (CodeMap, TheHoverPreviewSitsLeftOfTheMapWhereverTheEditorIs)
{
    juce::CodeDocument code;
    code.replaceAllContent (juce::String::repeatedString (script, 4));
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    FullEditor full { doc, folder / "editor.json" };
    juce::Component host;
    host.setSize (1000, 600);
    host.addAndMakeVisible (full);
    // The offset inside host matters: a preview placed in the wrong component's coordinates would
    // be off by 100 and 40 pixels.
    full.setBounds (100, 40, 800, 500);
    vexa::test::showInWindow (host);

    auto& map = full.codeMap;
    vexa::test::WindowMouse (map).move ({ 20.0f, 100.0f });
    auto* preview = map.getPreview();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->getParentComponent(), &full);
    // The preview and the map have the same parent, so their edges can be compared directly.
    EXPECT_EQ (preview->getRight(), map.getX());
    EXPECT_TRUE (full.getLocalBounds().contains (preview->getBounds()));
    auto rows = preview->getRows();
    ASSERT_FALSE (rows.isEmpty());
    // Takes the rectangles of a line past the end of the reported rows. They must still fit into
    // the text area, so the lowest row is not cut off.
    auto below = doc.getRangeRectangles (rows.getEnd() + 1, { 0, doc.getLineLength (rows.getEnd() + 1) }, TextDocument::EndMode::lastCharacter);
    EXPECT_TRUE (preview->getTextArea().contains (below.getBounds()));

    // It follows the mouse while it fades in, and stays where the mouse left it.
    vexa::test::WindowMouse (map).move ({ 20.0f, 300.0f });
    // Taken while the preview is still fading in, to compare with its place once the fade is done.
    auto bounds = preview->getBounds();
    EXPECT_GT (bounds.getY(), 100);
    ASSERT_TRUE (vexa::test::pumpUntil ([&] { return preview->getAlpha() == 1.0f; }));
    // The fade must change the opacity alone and not carry the preview on to another place.
    EXPECT_EQ (preview->getBounds(), bounds);
    vexa::test::savePicture (vexa::test::paintToImage (host), "code_editor_map_hover_preview");

    // Moving to a point outside the map removes the preview at once, with no fade to wait for.
    vexa::test::WindowMouse (host).move ({ 10.0f, 10.0f });
    EXPECT_EQ (map.getPreview(), nullptr);
}

TEST (CodeMap, TheHoverPreviewDrawsOnlyTheTextAndWithoutATokeniserInOneColour)
{
    juce::CodeDocument code;
    code.replaceAllContent (juce::String::repeatedString (script, 4));
    TextDocument doc { code };
    vexa::test::TemporaryFolder folder;
    FullEditor full { doc, folder / "editor.json" };
    full.setSize (800, 500);
    vexa::test::showInWindow (full);

    auto& map = full.codeMap;
    vexa::test::WindowMouse (map).move ({ 20.0f, 100.0f });
    auto* preview = map.getPreview();
    ASSERT_NE (preview, nullptr);

    // The selection and its whitespace marks belong to the editor, not to the preview.
    auto plain = vexa::test::paintToImage (*preview);
    // Selects from the last line back to the start, so whichever lines the preview shows are
    // covered by the selection.
    doc.setSelections ({ Selection ({ doc.getLineCount() - 1, 0 }, { 0, 0 }) }, false);
    auto selected = vexa::test::paintToImage (*preview);
    int differing = 0;

    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            differing += plain.getPixelAt (x, y) != selected.getPixelAt (x, y) ? 1 : 0;

    // The tolerance is zero: one tinted pixel or whitespace mark would show that the editor's
    // selection is painted here as well.
    EXPECT_EQ (differing, 0);

    full.editor.setLanguageManager (nullptr);
    // Without a language manager the editor has no tokeniser, so nothing sorts the text into types
    // and it is drawn in the colour of type 0.
    ASSERT_EQ (full.editor.getTokeniser(), nullptr);
    auto image = vexa::test::paintToImage (*preview);
    vexa::test::savePicture (image, "code_editor_map_preview_plain");
    auto first = full.editor.colourScheme.types.getReference (0).colour;
    EXPECT_GT (vexa::test::countPixels (image, image.getBounds(), first, 40), 100);

    for (int type = 1; type < full.editor.colourScheme.types.size(); ++type)
    {
        // Types that share the first colour are skipped, as their pixels are bound to be found.
        if (auto other = full.editor.colourScheme.types.getReference (type).colour; other != first)
        {
            EXPECT_EQ (vexa::test::countPixels (image, image.getBounds(), other, 2), 0) << type;
        }
    }
}

TEST_F (FullEditorFixture, StickyLinesNestWhenSwitchedOn)
{
    // The low window leaves the document taller than the view, so that scrolling to row 7 can move
    // it.
    full.setSize (700, 120);
    full.editor.scrollToRow (7);
    EXPECT_TRUE (full.editor.getStickyLines().isEmpty());

    FullEditor::saveSetting (&full.editor, "ShowStickyLines", true);
    EXPECT_TRUE (full.editor.showStickyLines);
    full.editor.scrollToRow (7);
    EXPECT_EQ (full.editor.getStickyLines(), juce::Array<int> ({ 1, 5 }));

    doc.setSelections ({ Selection (P (19, 0)) }, false);
    full.editor.scrollToRow (7);
    auto image = vexa::test::paintToImage (full);
    vexa::test::savePicture (image, "code_editor_sticky_lines");
    EXPECT_GT (vexa::test::countPixels (image, { 0, 0, 500, 10 }, juce::Colour (0xff333333), 2), 100);
}

TEST_F (FullEditorFixture, TheStickyHeaderShowsTwoRowsAtMostAndGivesWayToACaret)
{
    code.replaceAllContent ("namespace A\n{\n  namespace B\n  {\n    inline function f()\n    {\n      a = 1;\n      b = 2;\n"
                            "      c = 3;\n      d = 4;\n      e = 5;\n      f = 6;\n    }\n  }\n}\n");
    FullEditor::saveSetting (&full.editor, "ShowStickyLines", true);
    full.setSize (700, 200);
    doc.setSelections ({ Selection (P (14, 0)) }, false);
    full.editor.scrollToRow (6);
    // The list names the heads of all three ranges around row 6, though just two of them will be
    // drawn.
    ASSERT_EQ (full.editor.getStickyLines(), juce::Array<int> ({ 0, 2, 4 }));

    // The row height is in document units, so it is scaled to get the distance between header rows
    // in pixels.
    auto rowPitch = juce::roundToInt (doc.getRowHeight() * full.editor.getTransform().mat00);
    auto gw = juce::roundToInt (full.editor.getGutterWidth());
    auto header = [&] (int row) {
        auto image = vexa::test::paintToImage (full.editor);
        // Counts the header's background in one row, starting right of the gutter and three pixels
        // inside the row's top and bottom, so borders and neighbouring rows stay out.
        return vexa::test::countPixels (image, { gw + 2, row * rowPitch + 3, 300, rowPitch - 6 }, juce::Colour (0xff333333), 2);
    };

    EXPECT_GT (header (0), 100);
    EXPECT_GT (header (1), 100);
    // A small count is allowed instead of zero, as blended edges of the text can happen to match
    // the header's colour.
    EXPECT_LT (header (2), 20);

    // A caret under the header hides it.
    doc.setSelections ({ Selection (P (7, 1)) }, false);
    full.editor.scrollToRow (6);
    ASSERT_FALSE (full.editor.getStickyLines().isEmpty());
    EXPECT_LT (header (0), 20);
}

TEST_F (FullEditorFixture, AStickyLineOfFewerThanThreeCharactersGetsNoRow)
{
    FullEditor::saveSetting (&full.editor, "ShowStickyLines", true);
    full.setSize (700, 200);

    for (auto [title, drawn] : { std::pair ("ab()", true), std::pair ("ab", false) })
    {
        juce::String text (title);
        text << "\n{\n";

        for (int i = 0; i < 30; ++i)
            text << "    x = " << i << ";\n";

        code.replaceAllContent (text + "}\n");
        doc.setSelections ({ Selection (P (31, 0)) }, false);
        full.editor.scrollToRow (6);
        // Both titles are in the list; the length matters when the header is drawn, so the
        // difference can be seen in the pixels alone.
        ASSERT_EQ (full.editor.getStickyLines(), juce::Array<int> ({ 0 })) << title;

        auto rowPitch = juce::roundToInt (doc.getRowHeight() * full.editor.getTransform().mat00);
        auto image = vexa::test::paintToImage (full.editor);
        auto header = vexa::test::countPixels (image, { juce::roundToInt (full.editor.getGutterWidth()) + 2, 3, 300, rowPitch - 6 },
                                               juce::Colour (0xff333333), 2);
        EXPECT_EQ (header > 100, drawn) << title << ": " << header;
    }
}

TEST_F (FullEditorFixture, StickyLineNumbersShowInTheNarrowStripOfAShortScript)
{
    // Eight lines need one digit, which makes the strip as narrow as it gets and leaves the least
    // room for the numbers.
    code.replaceAllContent ("namespace A\n{\n    inline function f()\n    {\n        x = 1;\n        y = 2;\n    }\n}");
    FullEditor::saveSetting (&full.editor, "ShowStickyLines", true);
    full.setSize (700, 70);
    doc.setSelections ({ Selection (P (7, 0)) }, false);
    full.editor.scrollToRow (3);
    ASSERT_EQ (full.editor.getStickyLines(), juce::Array<int> ({ 0, 2 }));

    auto image = vexa::test::paintToImage (full.editor);
    vexa::test::savePicture (image, "code_editor_sticky_lines_short");
    auto rowPitch = juce::roundToInt (doc.getRowHeight() * full.editor.getTransform().mat00);
    auto gw = full.editor.getGutterWidth();
    // Covers two header rows and stops where the fold column begins, so fold boxes are not counted
    // as numbers.
    auto numbers = juce::Rectangle<int> (0, 0, juce::roundToInt (gw - 15.0f * full.editor.getTransform().mat00), 2 * rowPitch);

    // Counts the pixels clearly brighter than the header's background, whatever their exact
    // colour.
    auto inked = [&image] (juce::Rectangle<int> area) {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > juce::Colour (0xff333333).getBrightness() + 0.1f ? 1 : 0;

        return n;
    };

    // Each header row shows its number in light grey left of the fold column.
    EXPECT_GT (inked (numbers.removeFromTop (rowPitch)), 5);
    // removeFromTop has cut the first row off the rectangle, so this looks at the second row
    // alone.
    EXPECT_GT (inked (numbers), 5);
}

TEST_F (FullEditorFixture, LooksRightWithGutterMapsAndTokens)
{
    full.editor.getGutter().addBreakpoint (12);
    full.editor.getGutter().breakpointsArmed = true;
    doc.setSelections ({ Selection (P (5, 20), P (5, 27)) }, false);
    // The breakpoint widened the gutter, so the parts are laid out again before the picture is
    // taken.
    full.resized();
    full.codeMap.rebuild();

    auto image = vexa::test::paintToImage (full);
    vexa::test::savePicture (image, "code_editor_full_with_map");

    full.foldMapButton.triggerClick();
    vexa::test::pumpPending();
    auto withFolds = vexa::test::paintToImage (full);
    vexa::test::savePicture (withFolds, "code_editor_full_with_fold_map");

    // The code map has been hidden by now, but its bounds are applied to the earlier picture. This
    // relies on its keeping its place while hidden.
    auto mapArea = full.codeMap.getBounds();
    auto& scheme = full.editor.colourScheme.types;
    EXPECT_GT (vexa::test::countPixels (image, mapArea, scheme[2].colour, 60), 10);
    EXPECT_GT (vexa::test::countPixels (image, image.getBounds(), juce::Colour (0xff683333), 20), 0);
    EXPECT_GT (vexa::test::countPixels (withFolds, full.foldMap.getBounds(), juce::Colour (0xffa0916c), 10), 10);
}
} // namespace
} // namespace vxed
