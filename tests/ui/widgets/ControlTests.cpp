/*
 * Exercises the small widgets of the interface without a user, mostly by turning what a widget
 * holds or draws into something that compares at a glance: a menu or token run into a short
 * string, a painted component into counted pixels. Many checks are tables, where an input stands
 * beside its expected text. The tests act as the message thread, so work that a widget posts for
 * later, such as a triggered click, shows up only after pumpPending() or pumpUntil() has let it
 * run. Much of the state carries over from one step to the next within a test, so the order of the
 * checks matters.
 */
#include "support/TemporaryFolder.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/controls/ComponentForDebugInformation.h"
#include "ui/widgets/controls/ComponentWithHelp.h"
#include "ui/widgets/controls/FileNameValuePropertyComponent.h"
#include "ui/widgets/controls/MomentaryToggleButton.h"
#include "ui/widgets/controls/NiceLabel.h"
#include "ui/widgets/controls/NumberTag.h"
#include "ui/widgets/controls/SliderWithShiftTextBox.h"
#include "ui/widgets/controls/SubmenuComboBox.h"
#include "ui/widgets/controls/ToggleButtonList.h"
#include "ui/widgets/controls/TooltipBar.h"
#include "ui/widgets/controls/TouchAndHoldComponent.h"
#include "ui/widgets/controls/VexaShapeButton.h"
#include "ui/widgets/dialogs/ModalBaseWindow.h"

#include <thread>

namespace vexa
{
namespace
{
using Keys = juce::ModifierKeys;

/** As in "Group*(one=1* two=2~) #Header -", where a star is a tick and a tilde a disabled item. */
juce::String describe (const juce::PopupMenu& menu)
{
    // A submenu calls describe() again for its own items, so nesting of any depth becomes nested
    // brackets. A submenu is written without an ID, and its tick is the one on the parent entry
    // itself.
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        // The kinds are tested in order and the first match wins, so an entry that has a submenu
        // never reaches the last branch, and a disabled submenu would get no tilde.
        const auto& item = i.getItem();
        const juce::String tick (item.isTicked ? "*" : "");

        parts.add (item.isSeparator          ? juce::String ("-")
                   : item.isSectionHeader    ? "#" + item.text
                   : item.subMenu != nullptr ? item.text + tick + "(" + describe (*item.subMenu) + ")"
                                             : item.text + "=" + juce::String (item.itemID) + tick + (item.isEnabled ? "" : "~")
                                                   + (item.shouldBreakAfter ? "|" : ""));
    }

    return parts.joinIntoString (" ");
}

// The texts split at spaces, and the active index 1 counts from zero, so it ticks the item with ID
// 2 and the submenus around it. IDs follow the finished menu, not the input: in "A::one B A::two"
// the grouped "two" gets 2 and B gets 3. %SKIP% uses up an ID without an item, which leaves
// nothing to tick in "a %SKIP% b". Headers, separators and the incomplete "A::" and "::x" use
// none. A leading separator goes, and two in a row become one.
TEST (SubmenuMenu, ReadsItsMarkers)
{
    for (const auto& [texts, expected] : { std::pair ("A::one B A::two", "A*(one=1 two=2*) B=3"),
                                           { "A::B::x A::y", "A(y=1 B*(x=2*))" },
                                           { "a %SKIP% b", "a=1 b=3" },
                                           { "___ **~~H** ~~a~~ ___~~ ___ b|", "#~~H a=1~ - b=2*|" },
                                           { "A:: ::x b A::c", "A(c=1) b=2*" } })
        EXPECT_EQ (describe (buildSubmenuPopupMenu (juce::StringArray::fromTokens (texts, false), { 1 })), expected);
}

TEST (SubmenuComboBox, ArrangesItsItemsAndGivesThemBack)
{
    SubmenuComboBox box;
    box.addItemList ({ "A::one", "A::two", "B" }, 1);
    // Only the submenu that holds the selected item gets a tick in the arranged menu. The item
    // "two" itself stays unticked, as the expected text below shows.
    box.setSelectedId (2, juce::dontSendNotification);

    box.setUseCustomPopup (true);
    box.rebuildPopupMenu();
    EXPECT_EQ (describe (*box.getRootMenu()), "A*(one=1 two=2) B=3");
    EXPECT_EQ (box.getText(), "two");

    box.rebuildPopupMenu();
    EXPECT_EQ (describe (*box.getRootMenu()), "A*(one=1 two=2) B=3") << "an arranged menu is arranged again from its own items";

    // The box shows the short name "two" while the menu is arranged, so leaving that mode has to
    // bring back the full "A::two".
    box.setUseCustomPopup (false);
    EXPECT_EQ (box.getText(), "A::two");

    IndexComboBox index;
    // The first item keeps its place, the other plain names are sorted after it, and the folders
    // follow, sorted both among themselves and inside. IDs stay those of the original positions:
    // "fx/b" is third in the list and remains 3 although "fx/a", number 4, now stands before it.
    index.addItemList ({ "Disconnect", "z", "fx/b", "fx/a", "c", "d", "e", "env/10" }, 1);
    index.rebuildPopupMenu();
    EXPECT_EQ (describe (*index.getRootMenu()), "Disconnect=1 c=5 d=6 e=7 z=2 env(10=8) fx(a=4 b=3)");
}

TEST (SubmenuComboBox, ItsUpdaterRefreshesTheTicksOnTheMessageThreadOnly)
{
    const auto makeBox = []
    {
        auto box = std::make_unique<SubmenuComboBox>();
        box->addItemList ({ "A::one", "A::two", "B" }, 1);
        box->setSelectedId (2, juce::dontSendNotification);
        box->setUseCustomPopup (true);
        box->rebuildPopupMenu();
        // The selection moves to B after the menu was built, so the tick on A is out of date when
        // the box is handed over. Without this step a refresh would have nothing visible to
        // change.
        box->setSelectedId (3, juce::dontSendNotification);
        return box;
    };

    auto box = makeBox();
    ASSERT_EQ (describe (*box->getRootMenu()), "A*(one=1 two=2) B=3") << "the ticks wait for a refresh";
    box->getUpdater().triggerRefresh();
    EXPECT_EQ (describe (*box->getRootMenu()), "A(one=1 two=2) B=3") << "at once on the message thread";

    box->setSelectedId (1, juce::dontSendNotification);
    // Joining the thread makes sure the request has been made before the next check. That check
    // can still see the old ticks because no message has been handled in between.
    std::thread ([&] { box->getUpdater().triggerRefresh(); }).join();
    EXPECT_EQ (describe (*box->getRootMenu()), "A(one=1 two=2) B=3") << "not on the thread that asked";
    EXPECT_TRUE (test::pumpUntil ([&] { return describe (*box->getRootMenu()) == "A*(one=1 two=2) B=3"; }));

    // A refresh that finds its box gone does nothing; the sanitizers would see it touch the freed box.
    auto doomed = makeBox();
    // Asking from another thread leaves the refresh waiting in the queue, so the box is destroyed
    // before pumpPending() delivers it. Asked on this thread, it would have run at once and proved
    // nothing.
    std::thread ([&] { doomed->getUpdater().triggerRefresh(); }).join();
    doomed.reset();
    test::pumpPending();
}

// Each expected string has one letter per token. In the first text "&&=" is a single operator,
// "-1" a single integer and "@x" a single identifier, while "Server" is a keyword only as a whole
// word, so "Servers" is not. With scoped statements on, ".lock" counts as one only at the head of
// a block: a comment may come before it, but after "a = 1;" or outside the braces it falls back to
// punctuation and identifier. An unknown name such as ".foo" is an error, yet its brackets and
// semicolon keep the scoped type.
TEST (JavascriptTokeniser, ColoursPlainAndScopedText)
{
    // A letter for each type, in their order.
    const auto tokenise = [] (const char* text, bool scoped)
    {
        JavascriptTokeniser tokeniser;
        tokeniser.setUseScopedStatements (scoped);
        juce::CodeDocument document;
        document.replaceAllContent (text);
        std::string letters;

        for (juce::CodeDocument::Iterator i (document); ! i.isEOF();)
            letters += "!ckoinfsbp#S"[tokeniser.readNextToken (i)];

        return letters;
    };

    for (const auto& [text, scoped, expected] : { std::tuple ("a &&= b-- -1 .5 += Server Servers @x", false, "ioionfokii"),
                                                  { "#on\n'a\\'b' /* x */ / $ // rest", false, "#sco!c" },
                                                  { "{ .lock(x); }", false, "bpibibpb" },
                                                  { "{ .lock(x); }", true, "bSSiSSb" },
                                                  { "{ /**/ .if(a.b):print(f(1)); }", true, "bcSSipiSSibnbSSb" },
                                                  { "{ .foo(); }", true, "b!SSSb" },
                                                  { "{ a = 1; .lock(x); }", true, "bionppibibpb" },
                                                  { "{} .lock", true, "bbpi" } })
        EXPECT_EQ (tokenise (text, scoped), expected) << text;
}

// Normally a space belongs to the token after it, as in "[ b]". An opening brace and the semicolon
// of a scoped statement take the space behind them instead, and so does the brace that closes the
// statement's block. In the long case the block of .set brings the count of .lock down to zero as
// well, so the next closing brace takes its space for .lock, and the outermost one has no
// statement left to end and leaves its space to the dot.
TEST (JavascriptTokeniser, OnlyTheBraceThatEndsAStatementsBlockTakesTheSpaceAfterIt)
{
    // Each token as its type's letter and, in brackets, all the text it took.
    const auto tokenise = [] (const char* text)
    {
        JavascriptTokeniser tokeniser;
        tokeniser.setUseScopedStatements (true);
        juce::CodeDocument document;
        document.replaceAllContent (text);
        juce::StringArray tokens;

        for (juce::CodeDocument::Iterator i (document); ! i.isEOF();)
        {
            // The position is copied before the token is read, since readNextToken() moves the
            // iterator. The text between the two positions is exactly what the token took, spaces
            // included.
            const auto start = i.toPosition();
            const auto type = tokeniser.readNextToken (i);
            tokens.add (juce::String::charToString ("!ckoinfsbp#S"[type]) + "[" + document.getTextBetween (start, i.toPosition()) + "]");
        }

        return tokens.joinIntoString (" ");
    };

    for (const auto& [text, expected] : {
             std::pair ("{ a } b", "b[{ ] i[a] b[ }] i[ b]"),
             { "{ .lock(x); } b", "b[{ ] S[.lock] S[(] i[x] S[)] S[; ] b[} ] i[b]" },
             { "{ .lock(x); { } } b", "b[{ ] S[.lock] S[(] i[x] S[)] S[; ] b[{ ] b[}] b[ } ] i[b]" },
             // A brace counts for the statement on top when it opens, and for every one when it closes.
             { "{ .lock(x); { .set(y); { } } { } } .z", "b[{ ] S[.lock] S[(] i[x] S[)] S[; ] b[{ ] S[.set] S[(] i[y] S[)] S[; ] b[{ ] b[}] b[ } ] "
                                                         "b[{ ] b[} ] b[}] p[ .] i[z]" },
             { "{ .lock(x); } .lock", "b[{ ] S[.lock] S[(] i[x] S[)] S[; ] b[} ] p[.] i[lock]" },
         })
        EXPECT_EQ (tokenise (text), juce::String (expected)) << text;
}

// A backslash continues the line only when a line break follows it, whether "\n" or "\r\n". In the
// middle of a line, or at the very end of the text, it is ordinary content. Slashes inside quotes
// and a single slash do not end the token either, so "a//b" stays whole and only the later "// c"
// starts a comment.
TEST (JavascriptTokeniser, APreprocessorLineEndsBeforeACommentAndGoesOnAfterABackslash)
{
    // Each token as its type's letter and, in brackets, its text without the space before it.
    const auto tokenise = [] (const char* text)
    {
        JavascriptTokeniser tokeniser;
        juce::CodeDocument document;
        document.replaceAllContent (text);
        juce::StringArray tokens;

        for (juce::CodeDocument::Iterator i (document); ! i.isEOF();)
        {
            const auto start = i.toPosition();
            const auto type = tokeniser.readNextToken (i);
            // trim() cuts both ends, so this test does not settle which token owns the space
            // between a directive and its comment.
            const auto piece = document.getTextBetween (start, i.toPosition()).trim();
            tokens.add (juce::String::charToString ("!ckoinfsbp#S"[type]) + "[" + piece + "]");
        }

        return tokens.joinIntoString (" ");
    };

    for (const auto& [text, expected] : {
             std::pair ("#define A // the note\nx", "#[#define A] c[// the note] i[x]"),
             { "#if B /* one */ y", "#[#if B] c[/* one */] i[y]" },
             { "#define A \\\n    B\nx", "#[#define A \\\n    B] i[x]" },
             { "#define A \\\r\n B \\\n C\r\nx", "#[#define A \\\r\n B \\\n C] i[x]" },
             { "#a \\ b\nx", "#[#a \\ b] i[x]" },
             { "#include \"a//b\" // c\nx", "#[#include \"a//b\"] c[// c] i[x]" },
             { "#x / 2\ny", "#[#x / 2] i[y]" },
             { "#end \\", "#[#end \\]" },
         })
        EXPECT_EQ (tokenise (text), juce::String (expected)) << text;
}

TEST (JavascriptTokeniser, APassFromTheStartForgetsTheBracesOfTheLastOne)
{
    // Both passes share this one tokeniser, unlike the tests above that make a new one for each
    // text, because the subject is what it remembers from one document to the next.
    JavascriptTokeniser tokeniser;
    tokeniser.setUseScopedStatements (true);

    const auto types = [&tokeniser] (const char* text)
    {
        juce::CodeDocument document;
        document.replaceAllContent (text);
        juce::Array<int> found;

        for (juce::CodeDocument::Iterator i (document); ! i.isEOF();)
            found.add (tokeniser.readNextToken (i));

        return found;
    };

    // The first pass ends just after an opening brace, inside a scoped statement.
    EXPECT_EQ (types ("{ .lock(x); {"), (juce::Array<int> { 8, 11, 11, 4, 11, 11, 8 }));
    // The dot is punctuation (9) and the word an identifier (4). If the brace left open by the
    // first pass still counted, the same text would stand at the head of a block and could come
    // out as a scoped statement (11).
    EXPECT_EQ (types (".lock"), (juce::Array<int> { 9, 4 }));
}

TEST (JavascriptTokeniser, ItsSchemeNamesEachTypeAtItsIndexAndGivesWordsAndStringsHuesOfTheirOwn)
{
    const auto scheme = JavascriptTokeniser().getDefaultColourScheme();
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffbb3333 },      { "Comment", 0xff77cc77 },     { "Keyword", 0xff77aaff },           { "Operator", 0xffcccccc },
        { "Identifier", 0xffdddddd }, { "Integer", 0xffddaadd },     { "Float", 0xffeeaa00 },             { "String", 0xffdd8855 },
        { "Bracket", 0xffffffff },    { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 }, { "ScopedStatement", 0xff88bec5 },
        { "Preprocessor Deactive", 0xff444444 }
    };

    // This must stop the test on a mismatch, because the loop below indexes the scheme up to 12.
    ASSERT_EQ (scheme.types.size(), 13);

    for (int type = 0; type < 13; ++type)
    {
        EXPECT_EQ (scheme.types[type].name, expected[type].first) << type;
        EXPECT_EQ (scheme.types[type].colour.getARGB(), expected[type].second) << expected[type].first;
    }

    // A keyword, a name and a string must not read as one colour.
    const auto keyword = scheme.types[2].colour, identifier = scheme.types[4].colour, string = scheme.types[7].colour;
    // Hues run from 0 to 1. The keyword blue 0x77aaff lies near 0.60 and the string orange
    // 0xdd8855 near 0.06, so they are about 0.54 apart. The identifier is a grey with no
    // saturation, which is why it is checked by that and not by its hue.
    EXPECT_GT (std::abs (keyword.getHue() - string.getHue()), 0.2f);
    EXPECT_LT (identifier.getSaturation(), 0.05f);
    EXPECT_GT (keyword.getSaturation(), 0.3f);
    EXPECT_GT (string.getSaturation(), 0.3f);
}

// performModifierAction() answers whether it used the click. A plain click, an alt click and a
// ctrl double-click are left alone, a plain double-click resets to 3, and a shift click opens a
// text box.
TEST (SliderWithShiftTextBox, GivesClicksTheirMeanings)
{
    struct Knob final : juce::Slider, SliderWithShiftTextBox
    {
    } knob;

    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setSize (80, 80);
    knob.setDoubleClickReturnValue (true, 3.0);

    const auto click = [&] (int keys, bool twice = false)
    { return knob.performModifierAction (test::Mouse (knob, keys).getEvent (true), twice); };

    // All three calls have to return false for this to pass, so the || never cuts the list short
    // and each click is really tried.
    EXPECT_FALSE (click (0) || click (Keys::altModifier) || click (Keys::ctrlModifier, true));
    EXPECT_TRUE (click (0, true));
    EXPECT_EQ (knob.getValue(), 3.0);

    // The rows run on one knob and build on each other: the first sets 10, the second enters a
    // number above the slider's default maximum of 10, and the third types 5 but leaves with
    // escape, so 10 must survive.
    for (const auto& [typed, key, expected] : { std::tuple ("10", juce::KeyPress::returnKey, 10.0),
                                                { "11", juce::KeyPress::returnKey, 10.0 },
                                                { "5", juce::KeyPress::escapeKey, 10.0 } })
    {
        ASSERT_TRUE (click (Keys::shiftModifier));
        EXPECT_EQ (knob.getChildComponent (0)->getBounds(), juce::Rectangle (0, 0, 80, 20));
        test::typeText (*knob.getChildComponent (0), typed);
        test::pressKey (*knob.getChildComponent (0), key);
        // The box is looked for again only after the pending messages have run, and it must be
        // gone after return and escape alike. Otherwise the next row would find the old box as
        // child 0.
        test::pumpPending();
        EXPECT_EQ (knob.getValue(), expected);
        EXPECT_EQ (knob.getNumChildComponents(), 0);
    }

    // With fine tuning on ctrl alone, an alt double-click is still no reset: the reset wants no key held.
    knob.setModifierEntry (SliderWithShiftTextBox::Action::FineTune, { Keys::ctrlModifier });
    EXPECT_FALSE (click (Keys::altModifier, true) || click (Keys::altModifier));
    EXPECT_TRUE (click (0, true));
    // The value was still 10 from the typed entries, so 3 shows that the double-click did reset
    // it.
    EXPECT_EQ (knob.getValue(), 3.0);

    // Too narrow for a box to type into.
    knob.setSize (25, 80);
    EXPECT_FALSE (click (Keys::shiftModifier));
    EXPECT_EQ (knob.getNumChildComponents(), 0);
}

TEST (Buttons, FollowTheirToggleState)
{
    MomentaryToggleButton push;
    push.setIsMomentary (true);
    test::Mouse mouse (push);
    mouse.down ({});
    EXPECT_TRUE (push.getToggleState());
    mouse.up();
    EXPECT_FALSE (push.getToggleState());

    VexaShapeButton icon ("gain", nullptr, ChainBarPathFactory(), "midi");
    icon.enableToggleMode();
    icon.setSize (48, 48);
    const auto off = test::paintToImage (icon);

    // triggerClick() only posts the click, so the icon has not toggled until the messages are
    // pumped.
    icon.triggerClick();
    test::pumpPending();
    EXPECT_GT (test::getBrightness (test::takePicture (icon, "shape-button"), 38, 30), 0xc0);

    // The click may leave the button in another mouse state, which changes its colours too. Going
    // back to normal makes the toggle state the only thing that could differ from the first
    // picture.
    icon.setState (juce::Button::buttonNormal);
    icon.setToggleStateAndUpdateIcon (false);
    EXPECT_TRUE (test::haveSamePixels (test::paintToImage (icon), off));
}

TEST (Buttons, AShapeButtonShowsItsStateInItsColoursAndAnUpdateOfItsIconTellsNobody)
{
    // Gives the same square for any name, so the pictures compared below can differ only in
    // colour.
    struct Square final : PathFactory
    {
        juce::Path createPath (const juce::String&) const override
        {
            juce::Path square;
            square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
            return square;
        }
    };

    struct Counter final : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } counter;

    // The first using declaration makes clicked() callable from the test, which passes its own
    // modifier keys further down. The second takes over the constructors.
    struct Icon final : VexaShapeButton
    {
        using VexaShapeButton::clicked;
        using VexaShapeButton::VexaShapeButton;
    } icon ("square", &counter, Square());

    icon.setSize (48, 48);

    // The same pixels as a plain shape button with the colours of each state.
    const auto looksLike = [&] (juce::Colour normal, juce::Colour over, juce::Colour down)
    {
        juce::ShapeButton plain ("plain", normal, over, down);
        plain.setShape (Square().createPath ({}), false, true, true);
        plain.setSize (48, 48);

        // Both buttons are put in the same state before each comparison, so one call covers the
        // normal, hovered and pressed colours. The icon goes back to normal at the end because the
        // next call starts from it.
        for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            icon.setState (state);
            plain.setState (state);

            if (! test::haveSamePixels (test::paintToImage (icon), test::paintToImage (plain)))
                return false;
        }

        icon.setState (juce::Button::buttonNormal);
        return true;
    };

    const juce::Colour white (juce::Colours::white), accent (0xff90ffb1);
    EXPECT_TRUE (looksLike (white.withAlpha ((juce::uint8) 0x80), white.withAlpha ((juce::uint8) 0xcc), white));

    icon.setToggleStateAndUpdateIcon (true);
    EXPECT_TRUE (icon.getToggleState());
    EXPECT_TRUE (looksLike (accent.withAlpha ((juce::uint8) 0xcc), accent, accent));
    // The toggle state has changed by now, yet the listener has heard nothing, so code that
    // mirrors outside state in the icon cannot set off its own click handler.
    EXPECT_EQ (counter.clicks, 0);

    icon.clicked (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (icon.getLastClickModifiers().isShiftDown() && icon.getLastClickModifiers().isRightButtonDown());
}

// Until a number is set the tag paints nothing, so all 100 x 20 = 2000 pixels are empty. The badge
// is 14 wide and inset by 2, so its left edge is at 100 - 2 - 14 = 84 and its top at 2. The first
// 75 columns, 75 x 20 = 1500 pixels, lie beyond its glow and stay empty.
TEST (NumberTag, SitsInTheTopRightCorner)
{
    NumberTag tag (2.0f, 14.0f, juce::Colours::red);
    tag.setSize (100, 20);
    EXPECT_EQ (test::countPixels (test::paintToImage (tag), { 100, 20 }, {}, 0), 2000);

    tag.setNumber (3);
    EXPECT_EQ (test::countPixels (test::paintToImage (tag), { 75, 20 }, {}, 0), 1500);
    EXPECT_EQ (test::countPixels (test::paintToImage (tag), { 84, 2, 14, 14 }, {}, 0), 0);
}

TEST (NumberTag, GlowsAsFarAsItIsInset)
{
    // The glow's radius is twice the inset, so one inset by 2 glows just beside it. A shadow needs some radius: a badge in the
    // corner keeps one of 1.
    NumberTag corner (0.0f, 14.0f, juce::Colours::red), inset (2.0f, 14.0f, juce::Colours::red), small (2.0f, 14.0f, juce::Colours::red);
    corner.setSize (20, 20);
    inset.setSize (100, 20);
    small.setSize (10, 10);

    for (auto* tag : { &corner, &inset, &small })
        tag->setNumber (1);

    // With no inset the 14-pixel badge covers x from 6 and y up to 14 in the 20 x 20 tag. A glow
    // of radius 1 reaches one pixel further, to column 5 and row 14, so columns 0 to 4 and rows 15
    // to 19 must stay empty.
    const auto cornerImage = test::paintToImage (corner);
    EXPECT_EQ (test::countPixels (cornerImage, { 5, 20 }, {}, 0), 5 * 20);
    EXPECT_EQ (test::countPixels (cornerImage, { 0, 15, 20, 5 }, {}, 0), 20 * 5);
    EXPECT_EQ (test::countPixels (cornerImage, { 6, 0, 14, 14 }, {}, 0), 0);

    // Here the badge starts at 84 and its glow has a radius of 4, so the two columns beside it are
    // painted.
    EXPECT_EQ (test::countPixels (test::paintToImage (inset), { 82, 6, 2, 8 }, {}, 0), 0);
    // A tag of 10 x 10 has no room for 14 pixels. The badge shrinks to what the inset leaves on
    // both sides, 10 - 2 x 2 = 6.
    EXPECT_EQ (test::countPixels (test::paintToImage (small), { 2, 2, 6, 6 }, {}, 0), 0);
}

TEST (TooltipBar, ShowsTheTipUnderTheMouseAndFades)
{
    struct Window : juce::Component, ModalBaseWindow
    {
    } window;

    TooltipBar bar;
    NiceLabel label;
    label.setTooltip ("The level of the reverb");
    window.setSize (300, 100);
    window.addAndMakeVisible (bar);
    window.addAndMakeVisible (label);
    bar.setBounds (0, 76, 300, 24);
    label.setBounds (0, 0, 300, 50);
    test::showInWindow (window);

    // Calls the timer by hand, exactly numTicks times, so the fade does not depend on real time.
    // The ticks add up from one call to the next.
    const auto getAlphaAfter = [&] (int numTicks)
    {
        while (--numTicks >= 0)
            bar.timerCallback();

        return test::paintToImage (bar).getPixelAt (290, 12).getAlpha();
    };

    test::WindowMouse (window).move ({ 20, 20 });
    EXPECT_EQ (getAlphaAfter (1), 255);
    test::takePicture (bar, "tooltip-bar");

    // This point is on the bar itself, below the label, so no tip is under the mouse any more. The
    // text stays in full for 20 ticks and then fades over about 12: after 6 of them the alpha is
    // near 255 / 2, and after 6 more it is 0.
    test::WindowMouse (window).move ({ 20, 90 });
    EXPECT_EQ (getAlphaAfter (20), 255);
    EXPECT_NEAR (getAlphaAfter (6), 128, 2);
    EXPECT_EQ (getAlphaAfter (6), 0);
}

TEST (TooltipBar, RepaintsForANewTextOrOneThatComesBackWhileItFades)
{
    /** Each repaint of the bar reaches its cached image first. */
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (int& counter) : count (counter) {}

        void paint (juce::Graphics&) override {}
        // Returning true lets the repaint carry on as usual after it has been counted.
        bool invalidateAll() override { return ++count, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
        void releaseResources() override {}

        int& count;
    };

    TooltipBar bar;
    auto numRepaints = 0;
    bar.setSize (300, 24);
    // JUCE ignores repaints of a hidden component, so the bar must be visible to be counted at
    // all. The counter goes in afterwards, so the repaints of this setup are not part of any
    // figure.
    bar.setVisible (true);
    bar.setCachedComponentImage (new RepaintCounter (numRepaints));

    const auto repaintsOf = [&] (auto&& change)
    {
        const auto before = numRepaints;
        change();
        return numRepaints - before;
    };

    EXPECT_EQ (repaintsOf ([&] { bar.setNewText ("Gain"); }), 1);
    EXPECT_EQ (repaintsOf ([&] { bar.setNewText ("Gain"); }), 0) << "the same text, shown in full";
    EXPECT_EQ (repaintsOf ([&] { bar.setNewText ("Pan"); }), 1);
    EXPECT_EQ (repaintsOf ([&] { bar.clearText(); }), 1);
    // The text equals the one before clearText(), so comparing texts alone would skip this repaint
    // and leave the half-faded picture on screen.
    EXPECT_EQ (repaintsOf ([&] { bar.setNewText ("Pan"); }), 1) << "the faded picture goes";
    EXPECT_EQ (repaintsOf ([&] { bar.setNewText ("Pan"); }), 0);
    // The bar owns the counter and is declared before numRepaints, so it is destroyed after it.
    // Removing the counter here keeps it from writing to an integer that no longer exists.
    bar.setCachedComponentImage (nullptr);
}

TEST (ComponentWithHelp, AComponentAndItsHandlerMayGoInEitherOrder)
{
    auto handler = std::make_unique<ComponentWithHelp::GlobalHandler>();
    auto first = std::make_unique<ComponentWithHelp> (handler.get());
    auto second = std::make_unique<ComponentWithHelp> (handler.get());

    // Reads through the handler, so it must not be called once the handler has been reset below.
    const auto count = [&]
    {
        auto numComponents = 0;
        handler->forEachHelpComponent ([&] (ComponentWithHelp&) { ++numComponents; });
        return numComponents;
    };

    EXPECT_EQ (count(), 2);
    first.reset();
    EXPECT_EQ (count(), 1);

    // The component outlives its handler, and lets go of it without touching it.
    handler.reset();
    second.reset();
}

// The list has three options, so it may change only bits 0 to 2. Starting from 1000'0001, the
// click on A clears bit 0 and the click on C sets bit 2, while bit 7, which has no button, has to
// come through unchanged.
TEST (PropertyRows, AListOfOptionsEditsABitMask)
{
    juce::Value mask (juce::var ((juce::int64) 0b1000'0001));
    ToggleButtonListPropertyComponent row ("Inputs", mask, { "A", "B", "C" });

    for (const auto index : { 0, 2 })
        dynamic_cast<juce::Button&> (*row.getChildComponent (0)->getChildComponent (index)).triggerClick();

    test::pumpPending();
    EXPECT_EQ ((juce::int64) mask.getValue(), 0b1000'0100);
}

TEST (PropertyRows, APathIsTypedOrChosen)
{
    const test::TemporaryFolder folder;
    juce::Value path ("before");
    test::AnsweringWindow window;
    FileNameValuePropertyComponent row ("Samples", FileNameValuePropertyComponent::Mode::Folders, path);
    window.addAndMakeVisible (row);

    // Enters text as a user would, and returns the value that results. A refused entry leaves the
    // value from the last accepted one, so each expectation depends on the calls before it:
    // "relative" gives back "before".
    const auto enter = [&] (const juce::String& text)
    {
        auto& field = dynamic_cast<juce::TextEditor&> (*row.getChildComponent (0));
        field.setText (text);
        field.onReturnKey();
        return path.toString();
    };

    EXPECT_EQ (enter ("relative"), "before");
    EXPECT_EQ (enter (folder.get().getFullPathName()), folder.get().getFullPathName());
    EXPECT_EQ (enter ({}), "");

    const auto file = folder / "file.txt";
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_EQ (enter (file.getFullPathName()), "") << "a file is no folder";

    auto& browse = dynamic_cast<juce::Button&> (*row.getChildComponent (1));
    // The window answers the next file request with this path. The folder is not created here, and
    // the value takes the path all the same.
    window.fileChoice = folder / "chosen";
    browse.onClick();
    EXPECT_EQ (path.toString(), window.fileChoice->getFullPathName());
    EXPECT_EQ (window.lastRequest.kind, Prompts::FileRequest::Kind::Folder);
    EXPECT_EQ (window.lastRequest.title, "Select Folder");

    window.fileChoice.reset();
    browse.onClick();
    EXPECT_EQ (path.toString(), (folder / "chosen").getFullPathName()) << "a cancelled chooser changes nothing";
}

TEST (TouchAndHold, AnswersARestingFingerOnATouchDevice)
{
    struct Control final : TouchAndHoldComponent
    {
        void touchAndHold (juce::Point<int> position) override { held = position; }
        std::optional<juce::Point<int>> held;
    } underMouse, moved, resting;

    // Started while the device is still a desktop, so it must never report a hold. The device type
    // counts at the moment the touch starts, which is why it can be switched back before any hold
    // is reported.
    underMouse.startTouch ({});
    DeviceSimulator::setDeviceType (DeviceSimulator::DeviceType::iPad);
    moved.startTouch ({});
    moved.setDragDistance (8.0f);
    resting.startTouch ({ 3, 4 });
    DeviceSimulator::setDesktop();

    // The resting touch started last, so when it reports, the other two have had at least as much
    // time and their silence means something.
    ASSERT_TRUE (test::pumpUntil ([&] { return resting.held == juce::Point (3, 4); }));
    EXPECT_FALSE (underMouse.held || moved.held);

    // A new press has not moved yet, however far the last one went.
    DeviceSimulator::setDeviceType (DeviceSimulator::DeviceType::iPad);
    moved.startTouch ({ 1, 2 });
    DeviceSimulator::setDesktop();
    EXPECT_TRUE (test::pumpUntil ([&] { return moved.held == juce::Point (1, 2); }));
}

TEST (ComponentForDebugInformation, FindsItsObjectAgainAfterARecompile)
{
    // Stands in for a script engine with a single debug entry. Each compile() replaces the object
    // and frees the one before it, so a view must look its object up again through the provider
    // and not hold on to the old one.
    struct Engine final : ApiProviderBase, ApiProviderBase::Holder
    {
        void compile (const char* name)
        {
            object = std::make_unique<DynamicDebugableObjectWrapper> (new juce::DynamicObject(), "Task", name);
        }

        ApiProviderBase* getProvider() override { return this; }
        int countDebugEntries() const override { return 1; }
        DebugInformationBase::Ptr getDebugEntry (int) override { return new ObjectDebugInformation (object.get(), 0); }

        std::unique_ptr<DebugableObjectBase> object;
    } engine;

    engine.compile ("task");
    // The object has to be compiled first, since the view is built from a reference to it.
    ComponentForDebugInformation view (*engine.object, "task", &engine);

    // After the first recompile no entry is called "task", so the title is the bare name. The
    // second brings the name back, and the same view has to find the new object and show the
    // longer title.
    for (const auto& [name, title] : { std::pair ("other", "task"), { "task", "task: task" } })
    {
        engine.compile (name);
        view.refreshDebugObject();
        EXPECT_EQ (view.getTitle(), title);
    }
}
} // namespace
} // namespace vexa
