/*
 * Drives the range editor that opens over a knob with simulated mouse and key input, and checks
 * what it writes to the parameter's tree. The fixture builds two gain knobs with the range 0..1,
 * and its helpers open a sticky editor, type into it or drag its handles. Menus are answered by a
 * prompts object that picks an item by its text and posts the reply. The knob follows its tree
 * later, through messages, so a test reads the tree for the result of a gesture and pumps until
 * the knob agrees before it goes on.
 */
#include "nodes/editor/EditorFixture.h"
#include "nodes/editor/ParameterSlider.h"
#include "nodes/editor/ranges/RangeComponent.h"
#include "support/Painting.h"
#include "ui/widgets/ComponentTree.h"

namespace vexa::test
{
using namespace nodalis;
using Range = ParameterSlider::RangeComponent;

namespace
{
/** Answers each menu with the id of the item of a text, searched in its sub-menus too, and keeps the menus. */
struct MenuPrompts final : TestPrompts
{
    void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
    {
        // A copy is kept, so the test can look at the items after the caller's menu has gone.
        menus.push_back (menu);
        const auto* item = findItem (menu, answer);
        // The reply is posted, not called here, so a test can still act between the opening of the
        // menu and its answer, for instance close the window. A text that is not found gives 0,
        // the id that JUCE uses for a menu dismissed without a choice.
        juce::MessageManager::callAsync ([reply, id = item != nullptr ? item->itemID : 0] { reply (id); });
    }

    // The returned pointer leads into the menu passed in, so it is valid only while that menu
    // lives unchanged. Entries that open a sub-menu are skipped, so a heading with the searched
    // text can't be taken for the choice. Null means that no item matched.
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu == nullptr)
                return &it.getItem();

        return nullptr;
    }

    juce::String answer;
    std::vector<juce::PopupMenu> menus;
};

struct RangeEditors : EditorFixture
{
    RangeEditors()
    {
        // A preset file left by an earlier run would add items to the menus and change what the
        // save tests find.
        presetFile.deleteFile();
        // The prompts are in place before an editor exists that could ask for a menu.
        controller.setPrompts (&prompts);

        auto a = makeNode ("core.gain", "a"), b = makeNode ("core.gain", "b");
        build (makeNode ("container.chain", "net", { a, b }));

        // A linear 0..1 range makes the handles' arithmetic plain.
        for (const auto* id : { "a", "b" })
        {
            auto tree = gainTree (id);
            // The null undo manager keeps this setup out of the undo history, so the tests can't
            // undo into it. With a skew of 1 a proportion of the width equals the value, so half
            // the width is 0.5.
            tree.setProperty ("MinValue", 0.0, nullptr);
            tree.setProperty ("MaxValue", 1.0, nullptr);
            tree.setProperty ("StepSize", 0.0, nullptr);
            tree.setProperty ("SkewFactor", 1.0, nullptr);
            tree.setProperty ("Value", 0.5, nullptr);
        }

        showEditor();
    }

    ~RangeEditors() override
    {
        prompts.menus.clear(); // they point at the knobs' look
        window.reset();
        host.reset();
        // Runs what closing the window and host left posted, while the menu prompts are still
        // installed and alive. Only then does the controller get its own prompts back, because
        // this fixture's member is destroyed after the destructor's body.
        pumpPending();
        controller.setPrompts (&controller.testPrompts);
        presetFile.deleteFile();
    }

    // A ValueTree is a handle to shared data, so setting a property on the returned copy changes
    // the parameter itself.
    juce::ValueTree gainTree (const juce::String& id) const { return node (id)->findParameterById ("Gain")->getTreeWithValue(); }

    // Searches the showing components anew on each call, so the editor must be shown first. Node
    // and name are both compared, since the two gain nodes have a parameter of the same name.
    ParameterSlider& knob (const juce::String& id) const
    {
        juce::Array<ParameterSlider*> knobs;
        collectShowingComponents (knobs, *getGraph());

        for (auto* k : knobs)
            if (k->getNode() == node (id) && k->getName() == "Gain")
                return *k;

        ADD_FAILURE() << "no knob";
        return *knobs.getFirst();
    }

    /** A sticky editor from a click on the range button, once it has faded in; null, with the failure told, if none
        opens or it stays faint. */
    Range* openSticky (const juce::String& id)
    {
        auto& button = knob (id).getRangeButton();
        WindowMouse (button).click (button.getLocalBounds().getCentre().toFloat());
        // The editor must exist as soon as the click returns; only its fade-in needs messages to
        // be pumped.
        auto* editor = knob (id).getRangeComponent();

        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor opened";
            return nullptr;
        }

        EXPECT_FALSE (editor->isTemporary());

        if (! pumpUntil ([&] { return editor->getAlpha() == 1.0f; }))
        {
            ADD_FAILURE() << "the editor did not fade in";
            return nullptr;
        }

        return editor;
    }

    /** A Shift-click at a point of the editor, the text typed into the value editor that it opens, and Return, until
        that editor has gone. Its failures are fatal: call it through ASSERT_NO_FATAL_FAILURE. */
    void typeAt (Range& editor, juce::Point<float> where, const juce::String& text)
    {
        WindowMouse (editor, juce::ModifierKeys::shiftModifier).click (where);
        ASSERT_NE (editor.getTextEditor(), nullptr);
        // Keys sent before the value editor has the focus would not reach it.
        ASSERT_TRUE (pumpUntil ([&] { return isTyping (editor); }));
        type (text);
        press (juce::KeyPress::returnKey);
        // The value editor goes some time after Return. Waiting here keeps a following call from
        // finding the old one and typing into it.
        ASSERT_TRUE (pumpUntil ([&] { return editor.getTextEditor() == nullptr; }));
    }

    /** Whether the value editor is open and takes the keys; it goes as soon as it loses them. */
    static bool isTyping (const Range& editor)
    {
        const auto* text = editor.getTextEditor();
        return text != nullptr && text->hasKeyboardFocus (false);
    }

    /** A press at a point of the editor, a drag in steps by the offset, and the release. */
    static void dragBy (Range& editor, juce::Point<float> start, juce::Point<float> offset, juce::ModifierKeys mods = {})
    {
        WindowMouse mouse (editor, mods);
        mouse.move (start).down (start);

        // Four steps at a quarter, a half, three quarters and the whole of the offset: -300
        // becomes -75, -150, -225 and -300. A handle thus sees a moving pointer, and its limits
        // are met during the drag as well as at its end.
        for (int i = 1; i <= 4; ++i)
            mouse.drag (start + offset * ((float) i / 4.0f));

        mouse.up();
    }

    // Reads the tree, which can be ahead of the knob's own minimum, maximum and skew. A missing
    // property reads as 0.
    double property (const juce::String& id, const char* name) const { return (double) gainTree (id)[name]; }

    MenuPrompts prompts;
    // Initialised before the constructor's body, which deletes this file first of all.
    juce::File presetFile = RangePresets::getRangePresetFile();
};

// The selection runs in proportions of the width. The exact comparison asks that the glide ends on
// 0 and 1 themselves, not just close to them.
bool isSelectionFull (const Range& editor) { return editor.getSelection().start == 0.0 && editor.getSelection().end == 1.0; }
} // namespace

TEST_F (RangeEditors, AltOverAKnobOpensATemporaryEditorAndClosesTheOtherTemporaryOne)
{
    auto& a = knob ("a");
    WindowMouse (a, juce::ModifierKeys::altModifier).move ({ 50.0f, 20.0f }).move ({ 52.0f, 22.0f });
    auto* first = a.getRangeComponent();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isTemporary());
    // The editor lies exactly over its knob as a sibling of it, so a point inside the knob is the
    // same point inside the editor.
    EXPECT_EQ (first->getBounds(), a.getBounds());
    EXPECT_EQ (first->getParentComponent(), a.getParentComponent());

    auto& b = knob ("b");
    WindowMouse (b, juce::ModifierKeys::altModifier).move ({ 50.0f, 20.0f }).move ({ 52.0f, 22.0f });
    ASSERT_NE (b.getRangeComponent(), nullptr);
    EXPECT_TRUE (b.getRangeComponent()->isTemporary());

    // Opening the editor on b makes the one on a go, though not at once, hence the wait. Knob a
    // must then be fully visible again.
    ASSERT_TRUE (pumpUntil ([&] { return a.getRangeComponent() == nullptr; }));
    EXPECT_NE (b.getRangeComponent(), nullptr);
    EXPECT_EQ (a.getAlpha(), 1.0f);

    // Once the pointer has left it, the temporary one goes too.
    ASSERT_TRUE (pumpUntil ([&] { return b.getRangeComponent()->getAlpha() == 1.0f; }));
    // A move inside the editor with Alt held leaves it open; the moves over the bare graph after
    // it are what close it.
    WindowMouse (*b.getRangeComponent(), juce::ModifierKeys::altModifier).move ({ 40.0f, 30.0f });
    EXPECT_NE (b.getRangeComponent(), nullptr);
    WindowMouse (*getGraph()).move ({ 5.0f, 5.0f }).move ({ 6.0f, 6.0f });
    ASSERT_TRUE (pumpUntil ([&] { return b.getRangeComponent() == nullptr; }));
}

TEST_F (RangeEditors, ADoubleClickMakesATemporaryEditorStickyOnlyWithAltHeld)
{
    for (const auto alt : { true, false })
    {
        auto& k = knob (alt ? "a" : "b");
        const juce::Point<float> p { 52.0f, 22.0f };
        WindowMouse (k, juce::ModifierKeys::altModifier).move ({ 50.0f, 20.0f }).move (p);
        auto* editor = k.getRangeComponent();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return editor->getAlpha() == 1.0f && ! editor->isAnimating(); }));

        // At the same point, so that no move without Alt closes it first.
        const auto mods = alt ? juce::ModifierKeys::altModifier : juce::ModifierKeys();
        WindowMouse (*editor, mods).click (p).click (p);
        // The double-click ends the temporary state in both cases, so this check can't tell them
        // apart. The animation does: with Alt the editor stays still, and without it the editor is
        // already on its way out.
        EXPECT_FALSE (editor->isTemporary()) << alt;
        EXPECT_EQ (editor->isAnimating(), ! alt) << alt;

        if (! alt)
        {
            EXPECT_TRUE (pumpUntil ([&] { return k.getRangeComponent() == nullptr; }));
        }
    }
}

TEST_F (RangeEditors, HandlesStopAFifthOfATenthApartMoveInQuartersWithCtrlAndGlideBack)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getSelectionArea (true);
    const auto y = area.getCentreY();

    // Puts the drag in a transaction of its own, so the single undo below takes back the drag and
    // nothing before it.
    undo().beginNewTransaction();
    dragBy (*editor, { area.getRight(), y }, { -300.0f, 0.0f });
    // The drag aims far past the minimum, but the handle stops 0.05 above it, a twentieth of the
    // range.
    EXPECT_DOUBLE_EQ (property ("a", "MaxValue"), 0.05);
    EXPECT_DOUBLE_EQ (property ("a", "MinValue"), 0.0);

    // Released, the box glides back to the full width and stops there.
    EXPECT_FALSE (isSelectionFull (*editor));
    ASSERT_TRUE (pumpUntil ([&] { return isSelectionFull (*editor) && ! editor->isAnimating(); }));
    ASSERT_TRUE (undo().undo());
    EXPECT_DOUBLE_EQ (property ("a", "MaxValue"), 1.0);
    // The tree is already back at 1. The next drag waits for the knob too, so that it starts from
    // the restored range 0..1.
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getMaximum() == 1.0; }));

    // 30 % of the width with Ctrl is a quarter of the range.
    const auto width = (float) editor->getWidth() - 6.0f;
    // With Ctrl the end lands on multiples of a quarter: 0.3 / 0.25 = 1.2, which goes to 1 and
    // gives 0.25.
    dragBy (*editor, { editor->getSelectionArea (true).getX(), y }, { 0.3f * width, 0.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (property ("a", "MinValue"), 0.25);
    EXPECT_DOUBLE_EQ (property ("a", "MaxValue"), 1.0);
    // Moving in quarters affects the dragged end and must not leave a step size in the range.
    EXPECT_DOUBLE_EQ (property ("a", "StepSize"), 0.0);
}

TEST_F (RangeEditors, ASkewDragUpByTheRangeAreasHeightDoublesTheSkew)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getSelectionArea (true);
    const auto h = editor->getRangeArea().getHeight();
    // If the centre belonged to another zone, the drags below would change something other than
    // the skew.
    ASSERT_EQ (editor->getHoverZone (area.getCentre()), Range::Zone::skew);

    dragBy (*editor, area.getCentre(), { 0.0f, -h });
    EXPECT_NEAR (property ("a", "SkewFactor"), 2.0, 1e-9);
    // The drag back starts from the skew in force, so the knob must have taken 2 first. Down by
    // the same height then brings 2 back to 1.
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getSkewFactor() == 2.0; }));
    savePicture (paintToImage (*editor, 4.0f), "range_editor");

    dragBy (*editor, area.getCentre(), { 0.0f, h });
    EXPECT_NEAR (property ("a", "SkewFactor"), 1.0, 1e-9);
}

TEST_F (RangeEditors, TheMenuLoadsAPresetInOneStepTicksItInvertsAndResetsTheSkew)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    const auto rightClick = [&]
    {
        WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click (editor->getSelectionArea (true).getCentre());
        // The reply to the menu is posted, so the chosen command can run only once messages are
        // pumped.
        pumpPending();
    };

    prompts.answer = "Decibel Gain";
    undo().beginNewTransaction();
    rightClick();
    ASSERT_EQ (prompts.menus.size(), 1u);
    // The skew is still 1, so there is nothing to reset, and no other parameter drives this knob,
    // so there is no source to copy to.
    EXPECT_FALSE (MenuPrompts::findItem (prompts.menus[0], "Reset skew")->isEnabled);
    EXPECT_FALSE (MenuPrompts::findItem (prompts.menus[0], "Copy range to source")->isEnabled);
    EXPECT_TRUE (MenuPrompts::findItem (prompts.menus[0], "Inverted 0-1") != nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return property ("a", "MinValue") == -100.0; }));
    EXPECT_EQ (property ("a", "MaxValue"), 0.0);
    EXPECT_EQ (property ("a", "StepSize"), 0.1);
    EXPECT_NEAR (property ("a", "SkewFactor"), 5.42227, 1e-5);
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getSkewFactor() != 1.0; }));
    // Checks the skew by its effect. The middle of the knob is 0.5 ^ (1 / 5.42227), about 0.88 of
    // the range, and -100 + 0.88 * 100 = -12.
    EXPECT_NEAR (knob ("a").proportionOfLengthToValue (0.5), -12.0, 0.05);

    // The next menu ticks it, and offers to reset the skew.
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getMinimum() == -100.0; }));
    prompts.answer = "Invert range";
    rightClick();
    EXPECT_TRUE (MenuPrompts::findItem (prompts.menus[1], "Decibel Gain")->isTicked);
    EXPECT_FALSE (MenuPrompts::findItem (prompts.menus[1], "0-1")->isTicked);
    EXPECT_TRUE (MenuPrompts::findItem (prompts.menus[1], "Reset skew")->isEnabled);
    // Inverting swaps the ends, so the minimum is now above the maximum: 0 and -100.
    ASSERT_TRUE (pumpUntil ([&] { return property ("a", "MinValue") == 0.0; }));
    EXPECT_EQ (property ("a", "MaxValue"), -100.0);

    // Each choice is one undo step.
    ASSERT_TRUE (undo().undo());
    // The test began no transaction between the two choices, so the code under test has to
    // separate them. In one step, this undo would have gone straight back to 0..1.
    EXPECT_EQ (property ("a", "MinValue"), -100.0);
    EXPECT_EQ (property ("a", "MaxValue"), 0.0);
    ASSERT_TRUE (undo().undo());
    // Loading the preset wrote four properties, and one undo has to restore them all.
    EXPECT_EQ (property ("a", "MinValue"), 0.0);
    EXPECT_EQ (property ("a", "MaxValue"), 1.0);
    EXPECT_EQ (property ("a", "StepSize"), 0.0);
    EXPECT_EQ (property ("a", "SkewFactor"), 1.0);
}

TEST_F (RangeEditors, ResetRangeBringsBackTheOpeningRangeAndUntickingStickyLetsTheEditorGo)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getSelectionArea (true);
    dragBy (*editor, { area.getRight(), area.getCentreY() }, { -40.0f, 0.0f });
    ASSERT_LT (property ("a", "MaxValue"), 1.0);
    // The glide must be over and the knob must have the narrower range before the menu opens, so
    // that the reset starts from a settled state.
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->isAnimating() && knob ("a").getMaximum() < 1.0; }));

    // Apart, so that the two right-clicks make no double-click.
    const auto choose = [&] (const char* item, float x)
    {
        prompts.answer = item;
        WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click ({ x, editor->getSelectionArea (true).getCentreY() });
    };

    choose ("Reset Range", 20.0f);
    ASSERT_TRUE (pumpUntil ([&] { return property ("a", "MaxValue") == 1.0; }));
    EXPECT_EQ (property ("a", "MinValue"), 0.0);

    // The item is a toggle. An editor opened by the range button is already sticky, so choosing it
    // makes the editor temporary, and it fades out.
    choose ("Make sticky", 60.0f);
    ASSERT_TRUE (pumpUntil ([&] { return editor->isTemporary(); }));
    EXPECT_TRUE (editor->isFadingOut());
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getRangeComponent() == nullptr; }));
}

TEST_F (RangeEditors, ATypedMidValueSetsTheSkewAndOneOutsideTheRangeIsIgnored)
{
    gainTree ("a").setProperty ("SkewFactor", 2.0, nullptr);
    // The editor is opened once the knob has the skew of 2, where its middle stands at the square
    // root of 0.5, about 0.707.
    ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getSkewFactor() == 2.0; }));
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);

    // The typed number becomes the value at the middle of the knob. The skew is ln 0.5 / ln p,
    // with p the place of the number in the range; here p is 0.5, which gives 1.
    ASSERT_NO_FATAL_FAILURE (typeAt (*editor, editor->getSelectionArea (true).getCentre(), "0.5"));
    EXPECT_NEAR (property ("a", "SkewFactor"), 1.0, 1e-12);

    // The ends themselves count as outside, since no finite skew above zero puts an end of the
    // range in the middle. The skew has to stay at the 1 set before.
    for (const auto* outside : { "1", "0", "-3", "nonsense" })
    {
        ASSERT_NO_FATAL_FAILURE (typeAt (*editor, editor->getSelectionArea (true).getCentre(), outside)) << outside;
        EXPECT_NEAR (property ("a", "SkewFactor"), 1.0, 1e-12) << outside;
    }
}

TEST_F (RangeEditors, ShiftClicksTypeTheValueAndTheEndsAndAnEndPastTheOtherIsIgnored)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getSelectionArea (true);

    // Each typed end reaches the knob before the next is typed.
    const auto typeEnd = [&] (juce::Point<float> where, const juce::String& text)
    {
        // A fatal failure in a lambda ends just the lambda, so the calls of this one are wrapped
        // in the same macro to stop the test.
        ASSERT_NO_FATAL_FAILURE (typeAt (*editor, where, text));
        ASSERT_TRUE (pumpUntil (
            [&]
            { return knob ("a").getMinimum() == property ("a", "MinValue") && knob ("a").getMaximum() == property ("a", "MaxValue"); }));
    };

    // The left and right edges at mid-height stand for the two ends, and a point 4 pixels above
    // the bottom for the value.
    const juce::Point<float> minimum { area.getX(), area.getCentreY() }, maximum { area.getRight(), area.getCentreY() },
        value { area.getCentreX(), (float) editor->getHeight() - 4.0f };

    ASSERT_NO_FATAL_FAILURE (typeEnd (value, "0.25"));
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (property ("a", "Value") - 0.25) < 1e-9; }));

    const struct
    {
        juce::Point<float> where;
        const char* text;
        // The cases build on one another, so their order matters. 0.3 is taken as the minimum, 0.2
        // as a maximum lies below it and is dropped, 0.8 is taken, and 0.9 as a minimum lies above
        // that and is dropped.
        double min, max;
    } cases[] { { minimum, "0.3", 0.3, 1.0 }, { maximum, "0.2", 0.3, 1.0 }, { maximum, "0.8", 0.3, 0.8 }, { minimum, "0.9", 0.3, 0.8 } };

    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE (typeEnd (c.where, c.text)) << c.text;
        EXPECT_DOUBLE_EQ (property ("a", "MinValue"), c.min) << c.text;
        EXPECT_DOUBLE_EQ (property ("a", "MaxValue"), c.max) << c.text;
    }

    EXPECT_FALSE (editor->isTemporary());
}

TEST_F (RangeEditors, ASavedPresetIsInTheFileAndInAnEditorOpenedLater)
{
    {
        auto* editor = openSticky ("a");
        ASSERT_NE (editor, nullptr);
        prompts.answer = "Save Range Preset";
        // The name that the save command asks for after the menu; it becomes the ID of the preset
        // in the file.
        prompts.textAnswers.add ("X");
        WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click (editor->getSelectionArea (true).getCentre());
        // Choosing the item, naming the preset and writing the file take several messages, so the
        // file itself is watched for the result.
        ASSERT_TRUE (pumpUntil ([&] { return presetFile.loadFileAsString().contains ("ID=\"X\""); }));
        editor->close (false);
        ASSERT_TRUE (pumpUntil ([&] { return knob ("a").getRangeComponent() == nullptr; }));
    }

    auto* later = openSticky ("b");
    ASSERT_NE (later, nullptr);
    prompts.answer = {};
    WindowMouse (*later, juce::ModifierKeys::rightButtonModifier).click (later->getSelectionArea (true).getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return prompts.menus.size() == 2u; }));
    // The first menu came from the editor on a, so the second is the one that must list the new
    // preset.
    EXPECT_NE (MenuPrompts::findItem (prompts.menus[1], "X"), nullptr);
}

TEST_F (RangeEditors, SavingIntoAFileThatDoesNotParseLeavesItAndSaysSo)
{
    // Adding a preset to a file that can't be parsed would mean replacing it. The text must
    // survive unchanged, and the user must get a message.
    ASSERT_TRUE (presetFile.replaceWithText ("not <xml"));
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    prompts.answer = "Save Range Preset";
    prompts.textAnswers.add ("X");
    WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click (editor->getSelectionArea (true).getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return prompts.titles.contains ("Range preset not saved"); }));
    EXPECT_EQ (presetFile.loadFileAsString(), "not <xml");
}

TEST_F (RangeEditors, ClosingTheWindowWhileAnEditorsMenuTextEditorAndCloseArePostedIsClean)
{
    auto* editor = openSticky ("a");
    ASSERT_NE (editor, nullptr);
    // An inversion that still ran would move the maximum from 1 to 0, so comparing with this value
    // reveals it.
    const auto before = property ("a", "MaxValue");

    WindowMouse (*editor, juce::ModifierKeys::shiftModifier).click (editor->getSelectionArea (true).getCentre());
    ASSERT_NE (editor->getTextEditor(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return isTyping (*editor); }));
    press (juce::KeyPress::escapeKey);

    prompts.answer = "Invert range";
    WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click (editor->getSelectionArea (true).getCentre());
    // The menu is recorded at the click itself, while its reply is still waiting. Nothing may pump
    // messages from here until the host has gone, or the case is no longer tested.
    ASSERT_EQ (prompts.menus.size(), 1u);
    editor->close (false);

    // The knob and its editor go before any of the three posted calls runs; each finds them gone.
    auto tree = gainTree ("a");
    // The handle taken above keeps the parameter's data alive without the host. The menus must go
    // before the host, because they refer to the look of its knobs.
    prompts.menus.clear();
    host.reset();
    pumpPending();
    EXPECT_EQ ((double) tree["MaxValue"], before);
}

TEST_F (EditorFixture, ARangeEditorOnADrivenKnobSetsTheValueOnlyByAPressAndCopiesItsRangeToTheMacro)
{
    // Declared before the scope guard, so it is destroyed after the guard has run and put the
    // controller's own prompts back.
    MenuPrompts prompts;
    controller.setPrompts (&prompts);
    RangePresets::getRangePresetFile().deleteFile();

    // However the test ends, the window goes while the prompts that it may still reach are there.
    const juce::ScopeGuard ending { [&]
                                    {
                                        prompts.menus.clear(); // they point at the knobs' look
                                        host.reset();
                                        pumpPending();
                                        controller.setPrompts (&controller.testPrompts);
                                        RangePresets::getRangePresetFile().deleteFile();
                                    } };

    auto chain = makeNode ("container.chain", "chain1", { makeNode ("core.gain", "g") });
    chain.setProperty ("ShowParameters", true, nullptr);
    // The connection makes the macro of the inner chain drive the gain of g, which is what gives
    // the knob a source.
    juce::ValueTree connection ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" } });
    juce::ValueTree macro ("Parameter", { { "ID", "Macro" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.5 } },
                           { juce::ValueTree ("Connections", {}, { connection }) });
    chain.appendChild (juce::ValueTree ("Parameters", {}, { macro }), nullptr);
    build (makeNode ("container.chain", "net", { chain }));
    showEditor();

    juce::Array<ParameterSlider*> knobs;
    collectShowingComponents (knobs, *getGraph());
    ParameterSlider* knob = nullptr;

    for (auto* k : knobs)
        if (k->getNode() == node ("g") && k->getName() == "Gain")
            knob = k;

    ASSERT_NE (knob, nullptr);
    const auto target = vexa::ParameterRange::fromValueTree (node ("g")->findParameterById ("Gain")->getTreeWithValue());
    // If the two ranges were equal from the start, the check after the copy would pass without
    // anything being copied.
    ASSERT_NE (target, vexa::ParameterRange::fromValueTree (macro));

    WindowMouse (knob->getRangeButton()).click (knob->getRangeButton().getLocalBounds().getCentre().toFloat());
    auto* editor = knob->getRangeComponent();
    ASSERT_NE (editor, nullptr);

    // While driven, a press on the lower area sets the value once, and a drag from there changes nothing more.
    auto gain = node ("g")->findParameterById ("Gain")->getTreeWithValue();
    const auto before = (double) gain["Value"];
    const auto y = (float) editor->getHeight() - 4.0f;
    // One mouse object is kept for the whole gesture, so that the button stays down while the test
    // waits between the press and the drag.
    WindowMouse mouse (*editor);
    mouse.move ({ 20.0f, y }).down ({ 20.0f, y });
    ASSERT_TRUE (pumpUntil ([&] { return (double) gain["Value"] != before; }));
    const auto pressed = (double) gain["Value"];
    mouse.drag ({ 60.0f, y }).drag ({ 80.0f, y }).up();
    pumpPending();
    EXPECT_EQ ((double) gain["Value"], pressed);

    prompts.answer = "Copy range to source";
    undo().beginNewTransaction();
    WindowMouse (*editor, juce::ModifierKeys::rightButtonModifier).click (editor->getSelectionArea (true).getCentre());
    // The handle made above shares its data with the chain's parameter, so the copied range shows
    // up in it.
    ASSERT_TRUE (pumpUntil ([&] { return vexa::ParameterRange::fromValueTree (macro) == target; }));
    ASSERT_EQ (prompts.menus.size(), 1u);
    // Enabled here because the knob has a source; the same item is disabled on the undriven knob.
    EXPECT_TRUE (MenuPrompts::findItem (prompts.menus[0], "Copy range to source")->isEnabled);

    ASSERT_TRUE (undo().undo());
    // The copy changed the macro as one step, so a single undo restores its range of 0..1.
    EXPECT_EQ ((double) macro["MinValue"], 0.0);
    EXPECT_EQ ((double) macro["MaxValue"], 1.0);
}

TEST_F (RangeEditors, AKnobDeletedWhileItsEditorsCloseIsPostedIsLeftAlone)
{
    // A parent of its own lets the test delete the knob alone, while the fixture's window stays
    // open.
    juce::Component parent;
    parent.setSize (200, 100);
    auto k = std::make_unique<ParameterSlider> (node ("a"), 0);
    parent.addAndMakeVisible (*k);
    k->setBounds (0, 0, 100, 66);
    k->showRangeComponent (false);
    ASSERT_NE (k->getRangeComponent(), nullptr);

    k->getRangeComponent()->close (false);
    // The close is already posted when the knob goes, so pumping afterwards runs it without a
    // knob.
    k.reset();
    pumpPending();
    // The range editor is a sibling of its knob, so zero children means that the editor has gone
    // along with it.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
} // namespace vexa::test
