/*
 * Drives the display of a script broadcaster as a user would and compares it with what the
 * broadcaster holds and what its script listeners received. open compiles the script, fetches the
 * broadcaster and shows the display in a window; typing and clicking then go through that window.
 * Refreshing is done by calling timerCallback directly, so the state before and after a tick can
 * be told apart without waiting. Text that has no accessor is checked by counting pixels of its
 * colour over a dark background.
 */
#include "scripting/broadcaster/BroadcasterItems.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/debugging/ScriptBroadcasterDisplay.h"

namespace vexa
{
namespace
{
using ScriptingObjects::ScriptBroadcaster;

// The fixture holds a counted reference to the broadcaster, which keeps it alive across a
// recompile. A test that needs it gone has to clear that member first.
class BroadcasterDisplay : public test::ScriptFixture
{
protected:
    void open (const juce::String& onInit)
    {
        compile (onInit);
        broadcaster = get ("bc");
        ASSERT_NE (broadcaster, nullptr);
        // The display gets the expression "bc" beside the object itself, so scripts passed to open
        // must declare their broadcaster under that name.
        display = std::make_unique<ScriptBroadcaster::Display> (*broadcaster, "bc", script, controller.getGlobalUIUpdater());
        test::showInWindow (*display);
    }

    void TearDown() override
    {
        if (display != nullptr)
            display->removeFromDesktop();

        // The display was given the script and the controller's updater, so it is destroyed here,
        // off the desktop and while both still exist, rather than with the fixture's members.
        display.reset();
    }

    ScriptBroadcaster::Ptr get (const juce::String& name)
    {
        // The script lock is held while the engine evaluates the name. The returned reference is
        // made before the lock is released, so the object cannot vanish in between.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return objectAs<ScriptBroadcaster> (script->getScriptEngine()->evaluate (name));
    }

    /** Clicks into the value field, types the text through the window and confirms it with Return. */
    void enter (const juce::String& text)
    {
        auto& field = display->valueField;
        test::WindowMouse (*display).click (field.getBounds().getCentre().toFloat());
        // The click turns the label into an editor, which exists and takes the focus only once the
        // message loop has run. Keys sent earlier would go elsewhere.
        ASSERT_TRUE (test::pumpUntil ([&] { return field.getCurrentTextEditor() != nullptr; }));
        auto* editor = field.getCurrentTextEditor();
        ASSERT_TRUE (test::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }));
        // With the whole text selected, the first typed character replaces the old content.
        // Otherwise the new text would be mixed with the values already shown.
        editor->selectAll();

        // The keys go to the window's peer and from there to the focused component, as real ones
        // do. Return then ends the editing, so the editor pointer is not used after it.
        for (auto c : text)
            display->getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));

        display->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void clickOn (juce::Component& button)
    {
        // The centre is converted from the button's own coordinates to the display's, so the same
        // call serves buttons of the display and those nested in a row.
        test::WindowMouse (*display).click (display->getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat());
    }

    ScriptBroadcaster::Ptr broadcaster;
    std::unique_ptr<ScriptBroadcaster::Display> display;
};

/** The display draws no background of its own: it lies on the dark panel of a debugging view. */
juce::Image onDarkPanel (juce::Component& component)
{
    // Painted alone, the component leaves its background transparent. Laying it over an opaque
    // colour gives translucent text the brightness it has in use, which the pixel counts depend
    // on.
    const auto drawn = test::paintToImage (component);
    juce::Image image (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff262626));
    g.drawImageAt (drawn, 0, 0);
    return image;
}

/** The pixels of the top bar's middle that are as bright as its text: where "Source: " would stand. */
int countSourceTextPixels (juce::Component& display)
{
    // The panel's grey is 0x26, a brightness of 38 / 255 or about 0.15, far below the limit of
    // 0.6, so background pixels do not count.
    const auto image = onDarkPanel (display);
    auto count = 0;

    for (int y = 4; y < 24; ++y)
        for (int x = 100; x < 300; ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

    return count;
}

// The listener overwrites got with its arguments, so got holds the last message received and stays
// [] until there is one.
constexpr auto recordingScript = R"(var got = [];
const var bc = Engine.createBroadcaster({ id: "bc", args: ["a", "b"] });
bc.addListener("first", "record", function(a, b) { got = [a, b]; });)";

// Covers both ways that typed text can go: a list reaches the listener and the stored values,
// anything else opens a message and leaves both as they were.
TEST_F (BroadcasterDisplay, SendsWhatIsTypedAsAListAndRefusesWhatIsNoList)
{
    open (recordingScript);
    EXPECT_EQ (display->getName(), "Broadcaster: bc");
    EXPECT_EQ (display->getWidth(), 400);
    // One target gives one row of 28 pixels, and the remaining 60 hold the parts that do not
    // depend on the number of targets.
    EXPECT_EQ (display->getHeight(), 28 + 60);

    // The user types the list without its brackets: 1, "a" is read as [1, "a"].
    enter ("1, \"a\"");
    ASSERT_TRUE (test::pumpUntil ([&] { return evaluate ("got") == "[1, a]"; })) << evaluate ("got");
    // The printed form [1, a] leaves out the quotes, so the type is checked separately to tell a
    // string from something that merely prints alike.
    EXPECT_EQ (evaluate ("typeof got[1]"), "string");
    EXPECT_EQ (broadcaster->getCurrentValues(), (juce::Array<juce::var> { 1, "a" }));
    EXPECT_TRUE (controller.testPrompts.titles.isEmpty());

    display->timerCallback();
    // The tick writes the current values back into the field in the notation in which they are
    // typed, quotes included, so that confirming the field again would send the same list.
    EXPECT_EQ (display->valueField.getText(), "1, \"a\"");

    enter ("word");
    test::pumpPending();
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray { "Error at evaluating input" });

    // The window tells what the reader found wrong.
    juce::var unread;
    // The expected message is taken from the JSON parser itself, fed with the same text in
    // brackets, so the test does not depend on the parser's wording.
    const auto parserSays = juce::JSON::parse ("[word]", unread).getErrorMessage();
    ASSERT_TRUE (parserSays.isNotEmpty());
    EXPECT_EQ (controller.testPrompts.texts, juce::StringArray { parserSays });
    // The refused text has changed neither the stored values nor what the listener last received.
    EXPECT_EQ (broadcaster->getCurrentValues(), (juce::Array<juce::var> { 1, "a" }));
    EXPECT_EQ (evaluate ("got"), "[1, a]");
}

// Reading the text comes before finding a receiver, so bad input is reported even when there is no
// broadcaster left to send to.
TEST_F (BroadcasterDisplay, TextThatIsNoListIsRefusedAloudOnceTheBroadcasterHasGone)
{
    open (recordingScript);
    broadcaster = nullptr;
    compile ("var unrelated = 1;");
    // The fixture's reference was cleared before the recompile, and the new script declares no bc,
    // so nothing here keeps the old broadcaster alive. "Dangling" in the next check confirms that
    // it is really gone.
    display->timerCallback();
    ASSERT_EQ (display->getRow (0)->getText(), "Dangling");

    enter ("word");
    test::pumpPending();
    EXPECT_EQ (controller.testPrompts.titles, juce::StringArray { "Error at evaluating input" });
}

// Rows are built at a tick, but a row's text is read from its target at the moment of asking. So a
// new target shows late and a vanished one at once.
TEST_F (BroadcasterDisplay, ANewTargetAddsARowAtTheNextTickAndAGoneOneReadsDangling)
{
    open (recordingScript);
    ASSERT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (display->getRow (0)->getText(), "first");

    // The code below goes straight to the engine, so the test takes the script lock itself and
    // keeps it to its end.
    const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
    ASSERT_EQ (script->getScriptEngine()->runCode ("bc.addListener({ x: 1.5 }, \"second\", function(a, b) {});").getErrorMessage(), "");
    // The target exists by now, but without a tick the display still has its old rows.
    EXPECT_EQ (display->getNumRows(), 1);

    display->timerCallback();
    ASSERT_EQ (display->getNumRows(), 2);
    EXPECT_EQ (display->getHeight(), 2 * 28 + 60);
    // Rows are stacked with a height of 28. The second starts at 56, which leaves room above it
    // for the first row and another 28 pixels at the top.
    EXPECT_EQ (display->getRow (1)->getBounds(), juce::Rectangle<int> (0, 56, 400, 28));
    // A target whose metadata is an object rather than a name is shown as that object's JSON.
    EXPECT_EQ (display->getRow (0)->getText() + "|" + display->getRow (1)->getText(), "first|{\"x\": 1.5}");

    // The pointer is taken before the targets are removed and stays usable because no tick
    // follows: the row is still there, only its target is not.
    auto* first = display->getRow (0);
    ASSERT_EQ (script->getScriptEngine()->runCode ("bc.removeAllListeners();").getErrorMessage(), "");
    EXPECT_EQ (first->getText(), "Dangling");
}

// Presses the buttons in the window and reads the effect from the broadcaster and from the calls
// that reached the listener, not from the buttons alone.
TEST_F (BroadcasterDisplay, ItsButtonsResetTheBroadcasterSetItsBreakpointAndSwitchATarget)
{
    open (R"(var calls = [];
const var bc = Engine.createBroadcaster({ id: "bc", args: { a: 0, b: "x" } });
bc.addListener("t", "record", function(a, b) { calls.push([a, b]); });)");
    // Adding the listener has already called it once with the defaults, so the later counts start
    // from one call and not from zero.
    ASSERT_EQ (evaluate ("calls"), "[[0, x]]");

    broadcaster->sendMessageInternal (juce::Array<juce::var> { 4, "y" }, true);
    clickOn (display->resetButton);
    // The second entry comes from the message above, the third from the reset button, which sends
    // the defaults 0 and "x" to the listener.
    EXPECT_EQ (evaluate ("calls"), "[[0, x], [4, y], [0, x]]");
    // The reset reaches the listeners without replacing the stored values: they remain those of
    // the last message.
    EXPECT_EQ (broadcaster->getCurrentValues(), (juce::Array<juce::var> { 4, "y" }));

    clickOn (display->breakpointButton);
    EXPECT_TRUE (broadcaster->breakpointEnabled);
    clickOn (display->breakpointButton);
    EXPECT_FALSE (broadcaster->breakpointEnabled);

    auto* row = display->getRow (0);
    const auto target = broadcaster->getTargets().front();
    EXPECT_TRUE (row->enableButton.getToggleState());
    clickOn (row->enableButton);
    EXPECT_FALSE (target->enabled);
    clickOn (row->workspaceButton);
    EXPECT_FALSE (target->enabled);
    // Opening the workspace neither switches the target nor sends anything: the count is still the
    // three calls from before.
    EXPECT_EQ (evaluate ("calls.length"), "3");
    clickOn (row->enableButton);
    EXPECT_TRUE (target->enabled);
}

TEST_F (BroadcasterDisplay, FlashesOnAMessageAndFadesByAFifthEachTick)
{
    open (recordingScript);
    // The starting level is read rather than assumed, since opening the display may already have
    // made it flash. The fading is then checked in proportion: 0.8 after one tick, 0.8 * 0.8 =
    // 0.64 after two.
    const auto before = display->getFlashAlpha();
    display->timerCallback();
    EXPECT_FLOAT_EQ (display->getFlashAlpha(), before * 0.8f);
    display->timerCallback();
    EXPECT_FLOAT_EQ (display->getFlashAlpha(), before * 0.64f);

    broadcaster->sendMessageInternal (juce::Array<juce::var> { 2, 3 }, true);
    display->timerCallback();
    // The tick that notices a new message sets the level back to full and does not fade it in the
    // same step, otherwise 0.8 would be read here.
    EXPECT_FLOAT_EQ (display->getFlashAlpha(), 1.0f);
    EXPECT_EQ (display->valueField.getText(), "2, 3");
    EXPECT_EQ (countSourceTextPixels (*display), 0) << "a broadcaster without a source names none";
}

/** The pixels of the line below the value field that are drawn in the error's red. */
int countErrorPixels (juce::Component& display)
{
    // The error line is the lowest 24 pixels. High red with limited green singles out its colour:
    // the panel's grey fails the first condition and white text the second.
    const auto image = onDarkPanel (display);
    auto count = 0;

    for (int y = display.getHeight() - 24; y < display.getHeight(); ++y)
        for (int x = 0; x < display.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 160 && c.getGreen() < 140)
                ++count;

    return count;
}

TEST_F (BroadcasterDisplay, ShowsTheLastErrorToldOnItsChannelBelowTheValueField)
{
    // The listener calls a method that does not exist, so it compiles without complaint and fails
    // only once a message is delivered.
    open (R"(var k = Content.addKnob("k", 0, 0);
const var bc = Engine.createBroadcaster({ id: "bc", args: ["x"] });
bc.addListener("", "second", function(x) { var u = x; u.missingMethod(); });)");
    display->timerCallback();
    // Without an error the line takes no space at all: the height is still that of one row plus
    // 60.
    EXPECT_EQ (display->getErrorText(), "");
    EXPECT_EQ (display->getHeight(), 28 + 60);
    EXPECT_EQ (countErrorPixels (*display), 0);

    struct Case
    {
        const char *code, *shownStart;
    };

    // Both cases run on the same display, one after the other, so the second also shows that a
    // later error takes the place of an earlier one.
    for (const auto& [code, shownStart] :
         { Case { "bc.sendSyncMessage(5);", "second: bc: " },
           Case { "bc.attachToComponentValue('k', 'value');", "value: If you want to attach a broadcaster to value events, it needs two "
                                                              "parameters (component, value)" } })
    {
        {
            // The inner block gives the lock back before the display ticks and paints, so it is
            // held just for the script call.
            const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
            // The engine reports success although the call went wrong. The error travels by the
            // broadcaster's own channel, which is where the display has to pick it up.
            ASSERT_EQ (script->getScriptEngine()->runCode (code).getErrorMessage(), "");
        }

        display->timerCallback();
        EXPECT_TRUE (display->getErrorText().startsWith (shownStart)) << display->getErrorText();
        // The error adds 24 pixels: 28 + 60 + 24 = 112. The value field must then end at 112 - 24
        // = 88 or higher, so that the line does not overlap it.
        EXPECT_EQ (display->getHeight(), 28 + 60 + 24) << code;
        EXPECT_LE (display->valueField.getBottom(), display->getHeight() - 24) << code;
        EXPECT_GT (countErrorPixels (*display), 20) << code;
    }
}

TEST_F (BroadcasterDisplay, APictureWithASourceAndADelayedTarget)
{
    open (R"(const var bc = Engine.createBroadcaster({ id: "bc", args: ["sampleRate", "blockSize"] });
bc.attachToProcessingSpecs("");
bc.addListener("plain target", "first", function(a, b) {});
bc.addDelayedListener(100000, "delayed target", "second", function(a, b) {});)");
    // Attaching to a source adds no row, so the two rows are the plain and the delayed target.
    ASSERT_EQ (display->getNumRows(), 2);
    broadcaster->sendMessageInternal (juce::Array<juce::var> { 48000, 256 }, true);
    display->timerCallback();

    auto* delayed = dynamic_cast<ScriptBroadcaster::DelayedItem*> (broadcaster->getTargets()[1].get());
    ASSERT_NE (delayed, nullptr);
    // The delay of 100000 far outlasts the test, so the call is still waiting when the picture is
    // taken and the row is painted in its pending state.
    EXPECT_TRUE (delayed->hasPendingCall());
    // The counterpart of the zero count for a broadcaster without a source: here the same region
    // of the top bar must contain text.
    EXPECT_GT (countSourceTextPixels (*display), 20);
    test::savePicture (onDarkPanel (*display), "BroadcasterDisplay");
}
} // namespace
} // namespace vexa
