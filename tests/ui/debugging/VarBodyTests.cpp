/*
 * Checks the small bodies a debugger paints for script values, the rows built from them, and the
 * entries that describe a value as text. The value bodies read through a getter or a shared array,
 * so a test changes the source, calls timerCallback by hand in place of a running timer, then
 * looks at the text, the size, the flash or the painted pixels. The component tests compile a
 * script first and take the component out of its engine. Where an item must tick by itself or a
 * component must go away, the test pumps the message loop.
 */
#include "support/Painting.h"
#include "ui/debugging/VarBodies.h"
#include "ui/style/Fonts.h"

#include <gtest/gtest.h>

namespace vexa
{
TEST (VarBodies, ALiveColourBodyDrawsItsNameAndABoxInTheColourAndFadesOutAfterAChange)
{
    // The literal is too large for an int and so is unsigned, for which juce::var has no
    // constructor of its own; the cast picks the 64-bit one. The top byte ff makes the red opaque.
    juce::var colour ((juce::int64) 0xffff0000);
    // The getter captures by reference, so a later assignment to the variable is what the body
    // reads at its next tick. The variable has to outlive the body.
    LiveUpdateVarBody body (nullptr, "bgColour", [&colour] (const juce::Identifier&) { return colour; });
    body.setSize (body.getPreferredWidth() + 40, 40);

    EXPECT_EQ (body.getDisplayType(), LiveUpdateVarBody::DisplayType::Colour);
    // Nothing follows the colon because the value appears as a filled box, which the pixel count
    // below looks for.
    EXPECT_EQ (body.getDisplayText(), "bgColour: ");

    const auto image = test::paintToImage (body);
    test::savePicture (image, "LiveUpdateVarBodyColour");
    EXPECT_GT (test::countPixels (image, image.getBounds(), juce::Colour (0xffff0000)), 20);

    // A tick with the same value must leave the flash at zero, or each idle row would keep
    // lighting up.
    body.timerCallback();
    EXPECT_EQ (body.getFlashAlpha(), 0.0f) << "no change, no flash";

    colour = (juce::int64) 0xff00ff00;
    body.timerCallback();
    // The tick that sees the change also takes the first fading step. A step of 0.05 fits both
    // numbers here: 0.95 after the first tick and 0 after the twentieth.
    EXPECT_FLOAT_EQ (body.getFlashAlpha(), 0.95f);
    const auto flashed = test::paintToImage (body);
    EXPECT_GT (test::countPixels (flashed, flashed.getBounds(), juce::Colour (0xff00ff00)), 20);

    // Starts at 1 to count the tick above that noticed the change.
    int ticks = 1;

    // The limit of 100 turns a flash that never fades into a failed count instead of an endless
    // loop.
    while (body.getFlashAlpha() > 0.0f && ticks < 100)
    {
        body.timerCallback();
        ++ticks;
    }

    EXPECT_EQ (ticks, 20);
}

TEST (VarBodies, ABooleanBodyFillsItsBoxWhileTrueAndATextBodyGrowsWithItsText)
{
    juce::var on (true);
    LiveUpdateVarBody flag (nullptr, "visible", [&on] (const juce::Identifier&) { return on; });
    EXPECT_EQ (flag.getDisplayType(), LiveUpdateVarBody::DisplayType::Bool);
    EXPECT_EQ (flag.getDisplayText(), "visible: ");

    juce::var text ("a");
    LiveUpdateVarBody label (nullptr, "text", [&text] (const juce::Identifier&) { return text; });
    const auto narrow = label.getPreferredWidth();
    text = "a much longer text";
    // The width is read again after a tick and has followed the longer text, unlike the array body
    // further down, which keeps its first size.
    label.timerCallback();
    EXPECT_GT (label.getPreferredWidth(), narrow);
    EXPECT_EQ (label.getDisplayText(), "text: a much longer text");
}

TEST (VarBodies, SizesOfThePlainBodies)
{
    SimpleVarBody simple (juce::var (12));
    EXPECT_EQ (simple.getPreferredWidth(), 128);
    EXPECT_EQ (simple.getPreferredHeight(), 32);

    // With no elements just the margin of 16 pixels is left.
    PrimitiveArrayDisplay empty (nullptr, juce::Array<juce::var>());
    EXPECT_EQ (empty.getPreferredHeight(), 16);

    PrimitiveArrayDisplay three (nullptr, juce::Array<juce::var> { 1, 2, 3 });
    // A loose lower bound of 46 pixels, which leaves the font's real line height open; the next
    // test checks the exact sum.
    EXPECT_GT (three.getPreferredHeight(), 16 + 3 * 10);
    three.setSize (three.getPreferredWidth(), three.getPreferredHeight());
    test::savePicture (test::paintToImage (three), "PrimitiveArrayDisplay");
}

TEST (VarBodies, AnArrayBodyIsSizedOnceForItsWidestElementAndShowsChangedAndAddedElementsAtItsNextTick)
{
    // Copies of a juce::var that holds an array share that array, so edits made through this
    // variable can reach the body.
    juce::var values (juce::Array<juce::var> { 1, "abcdef", 3 });
    PrimitiveArrayDisplay body (nullptr, values);

    const auto font = fonts::monospace (14.0f);
    const auto width = [&font] (const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); };
    const auto lineHeight = juce::roundToInt (font.getHeight());
    // The width is that of the widest element, "abcdef", plus the name "data" and 80 pixels. The
    // index and equals sign of a painted line are not measured separately.
    EXPECT_EQ (body.getPreferredWidth(), width ("abcdef") + width ("data") + 80);
    EXPECT_EQ (body.getPreferredHeight(), 3 * lineHeight + 16);

    // Room for five lines and 100 more pixels across, so that the longer value and the fourth
    // element can be painted although the preferred size covers three lines.
    body.setSize (body.getPreferredWidth() + 100, 5 * lineHeight + 16);
    // Walks over the size of the first image alone, so both must be equally large for a full
    // comparison.
    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;

        return false;
    };

    const auto before = test::paintToImage (body);
    // Changes the shared array in place. Assigning a new array to the variable would leave a body
    // that holds the old one unaffected.
    values.getArray()->set (0, "a changed value");
    values.append (4);
    EXPECT_FALSE (differs (before, test::paintToImage (body))) << "shown as copied until the next tick";

    body.timerCallback();
    const auto after = test::paintToImage (body);
    EXPECT_TRUE (differs (before, after));

    // The first line shows the new value, and a fourth line the new element.
    const juce::Rectangle<int> firstValue (8 + width ("data[0] = "), 8, 100, lineHeight),
        fourthLine (8, 8 + 3 * lineHeight, 100, lineHeight);
    // The rectangle starts after the width of "data[0] = ", so a difference inside it comes from
    // the value and not from the label.
    EXPECT_TRUE (differs (before.getClippedImage (firstValue), after.getClippedImage (firstValue)));
    // Each pixel of the fourth line is transparent before the tick, which also shows that the body
    // paints no background there.
    EXPECT_EQ (test::countPixels (before, fourthLine, juce::Colours::transparentBlack), fourthLine.getWidth() * fourthLine.getHeight());
    EXPECT_LT (test::countPixels (after, fourthLine, juce::Colours::transparentBlack), fourthLine.getWidth() * fourthLine.getHeight());

    // The size stays as first measured, though "a changed value" has 15 characters against 6 and
    // there are now four elements.
    EXPECT_EQ (body.getPreferredWidth(), width ("abcdef") + width ("data") + 80);
    EXPECT_EQ (body.getPreferredHeight(), 3 * lineHeight + 16);
}
} // namespace vexa

#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/processors/ScriptFixture.h"
#include "ui/debugging/ComponentValueDisplay.h"
#include "support/MessageLoop.h"

namespace vexa
{
using ComponentBodies = test::ScriptFixture;

TEST_F (ComponentBodies, AValueBarIsAtLeastEightPixelsAndAtMostThirtyNine)
{
    compile ("const var k = Content.addKnob (\"Knob\", 0, 0); k.set (\"max\", 10); k.set (\"text\", \"Gain\");");
    // The cast gives null both for a missing object and for one of another type, so the assertion
    // below covers either case.
    auto* knob = dynamic_cast<ScriptComponent*> (script->getScriptEngine()->evaluate ("k").getObject());
    ASSERT_NE (knob, nullptr);

    ComponentValueDisplay display (knob);
    EXPECT_EQ (display.getPreferredWidth(), 170);
    EXPECT_EQ (display.getPreferredHeight(), 52);
    display.timerCallback();
    EXPECT_EQ (display.getBarWidth(), 8);

    // The test takes an empty string from run as a script that finished without an error.
    ASSERT_EQ (run ("k.setValue (2);"), "");
    display.timerCallback();
    EXPECT_EQ (display.getBarWidth(), 39);
    EXPECT_FLOAT_EQ (display.getFlashAlpha(), 0.95f);
    test::savePicture (test::paintToImage (display), "ComponentValueDisplay");

    ComponentPropertyMapItem properties (knob, { "text", "visible", "max" });
    EXPECT_EQ (properties.children.size(), 3);
    int rows = 0;

    for (auto* row : properties.children)
        rows += row->getPreferredHeight();

    // The rows add up their own heights, and the item adds 29 pixels around them.
    EXPECT_EQ (properties.getPreferredHeight(), rows + 24 + 5);
}

// An item ticks on its component's pooled updater, never without one, and keeps its size once the component has gone.
TEST_F (ComponentBodies, AnItemTicksWithItsComponentsUpdaterAndOutlivesTheComponent)
{
    // The using declarations make getComponent callable from the test and take over the base
    // constructors; the counter shows whether the timer callback arrives.
    struct Item final : MapItemWithScriptComponentConnection
    {
        using MapItemWithScriptComponentConnection::getComponent;
        using MapItemWithScriptComponentConnection::MapItemWithScriptComponentConnection;
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };

    // The child is held in a var, not a const var, because the script must later set it to
    // undefined to let go of it.
    compile ("const var p = Content.addPanel (\"Panel\", 0, 0); var c = p.addChildPanel();");
    auto* child = dynamic_cast<ScriptComponent*> (script->getScriptEngine()->evaluate ("c").getObject());
    ASSERT_NE (child, nullptr);

    Item connected (child, 120, 30), alone (nullptr, 60, 20);
    EXPECT_TRUE (connected.isTimerRunning());
    EXPECT_FALSE (alone.isTimerRunning());
    EXPECT_TRUE (test::pumpUntil ([&] { return connected.ticks > 0; }));
    // This item existed during the same pumping, so zero ticks means that it has no updater and
    // not that it had no time.
    EXPECT_EQ (alone.ticks, 0);

    // Both holders let go, the parent panel and the script variable. From here on the raw child
    // pointer must not be used.
    ASSERT_EQ (run ("c.removeFromParent(); c = undefined;"), "");
    ASSERT_TRUE (test::pumpUntil ([&] { return connected.getComponent() == nullptr; }));
    EXPECT_EQ (connected.getPreferredWidth(), 120);
    EXPECT_EQ (connected.getPreferredHeight(), 30);
}

TEST_F (ComponentBodies, AWatchedPropertyOfADeletedComponentReadsEmpty)
{
    compile ("const var p = Content.addPanel (\"Panel\", 0, 0); var c = p.addChildPanel(); c.set (\"text\", \"Shown\");");
    auto* child = dynamic_cast<ScriptComponent*> (script->getScriptEngine()->evaluate ("c").getObject());
    ASSERT_NE (child, nullptr);

    ComponentPropertyMapItem properties (child, { "text" });
    auto* row = dynamic_cast<LiveUpdateVarBody*> (properties.children[0]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getDisplayText(), "text: Shown");

    ASSERT_EQ (run ("c.removeFromParent(); c = undefined;"), "");
    // Ticks the row by hand on each attempt, since its text changes when it reads the property
    // again. The name stays and the value becomes empty.
    ASSERT_TRUE (test::pumpUntil (
        [&]
        {
            row->timerCallback();
            return row->getDisplayText() == "text: ";
        }));
}

TEST_F (ComponentBodies, AValueFarOutOfRangeOrNotANumberStillDrawsABarAndLetsTheFlashFade)
{
    compile ("const var k = Content.addKnob (\"Knob\", 0, 0);");
    auto* knob = dynamic_cast<ScriptComponent*> (script->getScriptEngine()->evaluate ("k").getObject());
    ASSERT_NE (knob, nullptr);
    ComponentValueDisplay display (knob);

    // Huge finite values stop at the nearer limit, 39 or 8. The square root of -1 and 1.0 / 0.0
    // both expect 8, so the latter does not count as a very large value.
    const std::pair<const char*, int> cases[] = { { "1.0e12", 39 }, { "-1.0e12", 8 }, { "Math.sqrt (-1)", 8 }, { "1.0 / 0.0", 8 } };

    for (const auto& [value, width] : cases)
    {
        ASSERT_EQ (run (juce::String ("k.setValue (") + value + ");"), "");

        // 25 ticks are more than the 20 a flash needs. NaN differs even from itself, so a plain
        // comparison would see a change at each tick and start the flash again.
        for (int tick = 0; tick < 25; ++tick)
            display.timerCallback();

        EXPECT_EQ (display.getBarWidth(), width) << value;
        EXPECT_EQ (display.getFlashAlpha(), 0.0f) << value << " keeps the display flashing";
    }
}
} // namespace vexa

#include "scripting/language/debug/DebugEntries.h"

namespace vexa
{
TEST (DebugEntries, APropertyEntryReadsItsHolderHidesTheLibrariesAndSaysDanglingWithoutOne)
{
    juce::DynamicObject::Ptr holder (new juce::DynamicObject());
    holder->setProperty ("x", 3);
    holder->setProperty ("Libraries", juce::Array<juce::var> { 1 });

    // Both entries share one holder and one kind, so the hidden one differs just in the property
    // it names.
    DynamicObjectDebugInformation x (holder, "x", DebugInformation::Variables), libraries (holder, "Libraries", DebugInformation::Variables);
    EXPECT_EQ (x.getNameText(), "x");
    EXPECT_EQ (x.getKindText(), "int");
    EXPECT_EQ (x.getValueText(), "3");
    EXPECT_TRUE (x.isShownInWatchTable());
    EXPECT_FALSE (libraries.isShownInWatchTable());

    holder->setProperty ("x", 0.5);
    EXPECT_EQ (x.getKindText(), "double") << "read anew on each request";

    // Without a holder the kind says so, while the value reads as empty text and as undefined.
    DynamicObjectDebugInformation dangling (nullptr, "x", DebugInformation::Variables);
    EXPECT_EQ (dangling.getKindText(), "dangling");
    EXPECT_EQ (dangling.getValueText(), "");
    EXPECT_TRUE (dangling.getValueCopy().isUndefined());
}

TEST (DebugEntries, AFunctionsDescriptionNamesItsParametersInTheCodeFaceInDarkBlue)
{
    const auto text = createFunctionDescription ("Adds two.", { "a", "b" });
    EXPECT_EQ (text.getText(), "Description: Adds two.\nParameters: a, b");
    EXPECT_EQ (text.getJustification(), juce::Justification::topLeft);
    // Stops the test here on another count, because the loop below indexes six runs. The comma
    // between the two parameters is a run of its own.
    ASSERT_EQ (text.getNumAttributes(), 6);

    // Each run: its text, its height, its colour, and whether it is in the code face.
    struct Run
    {
        const char* text;
        float height;
        juce::uint32 colour;
        bool isCode;
    };

    const Run runs[] { { "Description: ", 14.0f, 0xff000000, false }, { "Adds two.", 13.0f, 0xff333333, false },
                       { "\nParameters: ", 14.0f, 0xff000000, false }, { "a", 14.0f, 0xff00008b, true },
                       { ", ", 14.0f, 0xff000000, false },            { "b", 14.0f, 0xff00008b, true } };
    const auto codeFace = juce::Font (juce::Font::getDefaultMonospacedFontName(), "Regular", 14.0f).getTypefaceName();

    for (int i = 0; i < 6; ++i)
    {
        const auto& attribute = text.getAttribute (i);
        // The end of a range is exclusive, as substring expects: "Description: " covers 0 to 13
        // and "Adds two." covers 13 to 22.
        EXPECT_EQ (text.getText().substring (attribute.range.getStart(), attribute.range.getEnd()), runs[i].text);
        EXPECT_EQ (attribute.font.getHeight(), runs[i].height) << runs[i].text;
        EXPECT_EQ (attribute.colour, juce::Colour (runs[i].colour)) << runs[i].text;
        EXPECT_EQ (attribute.font.getTypefaceName() == codeFace, runs[i].isCode) << runs[i].text;
    }
}
} // namespace vexa
