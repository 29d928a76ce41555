/*
 * Checks how functions that a script registers on a look-and-feel object take over the painting of
 * components, and what is drawn when a function is absent, fails, or has lost its object. The
 * usual path is to compile a script whose functions store their argument in the script variable
 * last, wrap the script object in a local look, paint a component or call a draw method directly,
 * and compare pixels and stored keys. A component holds a weak reference to its look, and JUCE
 * asserts in debug builds when a look dies while still in use, so tests that attach one take it
 * off again. The threaded tests hold the thread pool's lookup lock, which painting reads, to show
 * when a function runs and when an earlier recording is replayed.
 */
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "support/SyntheticInput.h"
#include "support/TemporaryFolder.h"
#include "scripting/api/Engine.h"
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "base/threads/SpinReadWriteLock.h"
#include "ui/controls/GlobalLookAndFeel.h"

namespace vexa::test
{
namespace
{
using ScriptingObjects::ScriptedLookAndFeel;

/** A script whose look-and-feel objects keep the draw object of each call in "last", by function name. */
class LookAndFeelTest : public GraphicsFixture
{
protected:
    LookAndFeelTest()
    {
        // The global-object test calls Engine.createGlobalScriptLookAndFeel, so its script needs a
        // native object registered under the name Engine. The hook gets the engine as an argument,
        // while module and controller come from the fixture through the captured this.
        module->addObjects = [this] (VexaJavascriptEngine& engine)
        { engine.addNativeObject ("Engine", new ScriptingApi::Engine (module, controller)); };
    }

    /** The code has the local object "laf"; keep ('name') in it registers a function that fills red and keeps its object. */
    void compileLook (juce::String code)
    {
        // Expands one shorthand per pass and searches again from the beginning. The loop ends
        // because the text put in contains no further "keep ('", so each pass leaves one fewer. A
        // shorthand must be closed by "');" exactly, since that is what the next search looks for.
        for (int start; (start = code.indexOf ("keep ('")) >= 0;)
        {
            const auto end = code.indexOf (start, "');");
            // The opening "keep ('" is 7 characters long. For "keep ('drawComboBox');" at position
            // 0 the name starts at 7, end is 19, and the section replaced is 19 + 3 - 0 = 22
            // characters, which includes the closing quote, bracket and semicolon.
            const auto name = code.substring (start + 7, end);
            // The name is used twice, as the registered function name and as a property after
            // "last.", so it has to be a valid script identifier. A later call of the same
            // function overwrites the object kept from the one before, so a test reads the state
            // of the latest call.
            code = code.replaceSection (start, end + 3 - start,
                                        "laf.registerFunction ('" + name + "', function (g, obj) { g.fillAll (0xFFFF0000); last." + name
                                            + " = obj; });");
        }

        // Starting with a new, empty last on every compile means that an object kept before a
        // recompile cannot satisfy a check made after it. The two declarations come first because
        // the code that follows refers to both names.
        compile ("var last = {};\nconst var laf = Content.createLocalLookAndFeel();\n" + code);
    }

    // The result is a plain reference and holds no share in the object; the script variable does.
    // It must therefore not be used after a recompile or after the engine has been dropped. The
    // name may be any script expression, not just a variable.
    ScriptedLookAndFeel& object (const juce::String& name = "laf")
    {
        auto* found = objectAs<ScriptedLookAndFeel> (evaluate (name));

        // Throwing lets the function return a reference without a null case. GoogleTest reports
        // the exception as a failure of the running test and leaves its body, so nothing after the
        // call works on a missing object.
        if (found == nullptr)
            throw std::runtime_error ("not a look-and-feel");

        return *found;
    }

    // Makes a new look over the same script object on each call, as components do when they create
    // their own. Since compileLook makes a new script object, a look made before a recompile does
    // not see the functions registered by it.
    std::unique_ptr<ScriptedLookAndFeel::LocalLaf> makeLocal (const juce::String& name = "laf")
    {
        return std::make_unique<ScriptedLookAndFeel::LocalLaf> (object (name));
    }

    juce::var last (const juce::String& function, const juce::String& key) { return evaluate ("last." + function + "." + key); }
    // A name whose function has not run since last was created evaluates to undefined, for which
    // isObject is false. Tests use this to tell "not called" from "called, but the key has another
    // value".
    bool wasCalled (const juce::String& function) { return evaluate ("last." + function).isObject(); }

    // Compares exactly, alpha included, so a blended or half-transparent red does not count. The
    // point must lie inside the image: JUCE gives a transparent colour for one outside it, which
    // would read as "not red" whatever was painted.
    static bool isRed (const juce::Image& image, int x = 2, int y = 2) { return image.getPixelAt (x, y) == juce::Colour (0xffff0000); }
};

// One row of the rotary test: the slider's range and skew, the value it is given, and the
// valueNormalized that the script should receive.
struct SliderCase
{
    double start, end, skew, value, normalised;
};

TEST_F (LookAndFeelTest, RotarySlidersAreDrawnByTheScriptWithTheirValueNormalised)
{
    compileLook ("keep ('drawRotarySlider');");
    auto look = makeLocal();

    // The second row shows the skew: 2.5 in 0 to 10 is a proportion of 0.25, and 0.25 to the power
    // of 0.5 is 0.5. Values outside the range are pulled to its ends, so 20 gives 1 and -3 gives
    // 0. In the last row 5 lies 15 above -10 in a range 20 long, which is 0.75.
    for (const auto& c : { SliderCase { 0, 10, 1.0, 2.5, 0.25 }, SliderCase { 0, 10, 0.5, 2.5, 0.5 }, SliderCase { 0, 10, 1.0, 20.0, 1.0 },
                           SliderCase { 0, 10, 1.0, -3.0, 0.0 }, SliderCase { -10, 10, 1.0, 5.0, 0.75 } })
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        slider.setLookAndFeel (look.get());
        slider.setSize (60, 60);
        slider.setComponentID ("Knob");

        // The range has to be in place before the value, because setValue limits the value to the
        // range that is current at that moment.
        slider.setRange (c.start, c.end);

        slider.setSkewFactor (c.skew);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setColour ((int) 0xff123533, juce::Colour (0xff112233));

        EXPECT_TRUE (isRed (paintToImage (slider)));
        EXPECT_NEAR ((double) last ("drawRotarySlider", "valueNormalized"), c.normalised, 1e-9) << c.value << " skew " << c.skew;
        EXPECT_EQ (text ("last.drawRotarySlider.id"), "Knob");
        // The comparison is made in 64 bits because an opaque colour such as 0xff112233 is larger
        // than a signed 32-bit integer can hold.
        EXPECT_EQ ((juce::int64) last ("drawRotarySlider", "itemColour1"), 0xff112233);
        // No background colour was given to this slider, and the script is told so with 0 rather
        // than with a colour taken from the look.
        EXPECT_EQ ((juce::int64) last ("drawRotarySlider", "bgColour"), 0);

        // A knob drawn by a script shows no text box of its own.
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        slider.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, TwoValueSlidersGiveTheirRangeAndOthersTheProportionsOfZeroAndOne)
{
    // The same function serves both sliders. The first picture's object is read before the second
    // is painted, as the second call replaces it in last.
    compileLook ("keep ('drawLinearSlider');");
    auto look = makeLocal();

    juce::Slider range (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    range.setLookAndFeel (look.get());
    range.setSize (100, 20);
    range.setRange (0.0, 10.0);
    range.setMinAndMaxValues (2.0, 8.0, juce::dontSendNotification);
    // The picture itself is not looked at. Painting is what makes the look call the script
    // function, which fills last for the checks below.
    paintToImage (range);

    // Scripts get the number of the JUCE slider style. TwoValueHorizontal is the tenth entry of
    // that enumeration, which counts from 0.
    EXPECT_EQ ((int) last ("drawLinearSlider", "style"), 9);
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "valueRangeStyleMin"), 2.0);
    // The upper value 8 in the range 0 to 10 has the proportion 0.8.
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "valueRangeStyleMaxNormalized"), 0.8);

    juce::Slider plain (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    plain.setLookAndFeel (look.get());
    plain.setSize (100, 20);
    plain.setRange (0.0, 100.0);
    paintToImage (plain);

    // A slider with a single value has no lower and upper value to hand over, so the constants 0
    // and 1 stand in for them. Only their proportions depend on the range: 1 in 0 to 100 is 0.01.
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "valueRangeStyleMax"), 1.0);
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "valueRangeStyleMaxNormalized"), 0.01);

    range.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ARangeSliderIsDrawnAtItsRealPositionsAndHandsItsLowerValue)
{
    // The second object gets no function, so one compiled script gives both a look that draws by
    // script and one that falls back to the defaults.
    compileLook ("keep ('drawLinearSlider');\nconst var plain = Content.createLocalLookAndFeel();");

    juce::Slider range (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    range.setSize (100, 20);
    range.setRange (0.0, 10.0);
    range.setMinAndMaxValues (2.0, 8.0, juce::dontSendNotification);

    // Without a function the range bar stands where the plain look puts it, between the two values.
    auto withoutFunction = makeLocal ("plain");
    range.setLookAndFeel (withoutFunction.get());
    const auto scripted = paintToImage (range);
    GlobalVexaLookAndFeel usual;
    range.setLookAndFeel (&usual);
    EXPECT_TRUE (haveSamePixels (scripted, paintToImage (range)));
    savePicture (scripted, "RangeSliderWithoutAFunction");

    auto look = makeLocal();
    range.setLookAndFeel (look.get());
    paintToImage (range);
    // juce::Slider::getValue is not meant for styles with two values, so the plain value keys
    // carry the lower one: 2, which is 0.2 of the range 0 to 10.
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "value"), 2.0);
    EXPECT_DOUBLE_EQ ((double) last ("drawLinearSlider", "valueNormalized"), 0.2);
    range.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ASliderInAPackTakesThePacksNameAndColoursAndItsOwnMouseState)
{
    compileLook ("keep ('drawLinearSlider');");
    auto look = makeLocal();

    SliderPack pack;
    pack.setName ("Steps");
    pack.setSize (100, 40);
    pack.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000001));
    pack.setColour (juce::Slider::thumbColourId, juce::Colour (0xff000002));
    pack.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff000003));
    pack.setColour (juce::Slider::trackColourId, juce::Colour (0xff000004));

    // This slider is given a name and a thumb colour that differ from the pack's. If the look read
    // them from the slider instead of its parent, the checks on "Steps" and on itemColour1 would
    // fail.
    juce::Slider slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    slider.setName ("Own name");
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffaaaaaa));
    slider.setBounds (0, 0, 20, 40);
    slider.setLookAndFeel (look.get());
    // Being a child of the pack is what makes the look take the name and colours from there, so
    // this has to come before the first paint.
    pack.addAndMakeVisible (slider);

    paintToImage (slider);
    EXPECT_EQ (text ("last.drawLinearSlider.text"), "Steps");

    // Four neighbouring colours, one for each id, so that two keys read from swapped ids would
    // show up as a wrong last digit. The failing key is printed with the result.
    for (const auto& [key, colour] : { std::pair { "bgColour", 0xff000001 }, std::pair { "itemColour1", 0xff000002 },
                                       std::pair { "itemColour2", 0xff000003 }, std::pair { "textColour", 0xff000004 } })
        EXPECT_EQ ((juce::int64) last ("drawLinearSlider", key), (juce::int64) colour) << key;

    EXPECT_FALSE ((bool) last ("drawLinearSlider", "hover"));
    EXPECT_FALSE ((bool) last ("drawLinearSlider", "clicked"));

    // The first paint had no mouse over it, so hover and clicked were false. Pressing needs the
    // pack to be in a window, since the simulated mouse is aimed at the slider there. The point
    // 10, 20 is the middle of the 20 by 40 slider, and clicked must follow the slider's own state,
    // not the pack's.
    showInWindow (pack);
    WindowMouse mouse (slider);
    mouse.down ({ 10, 20 });
    paintToImage (slider);
    EXPECT_TRUE ((bool) last ("drawLinearSlider", "clicked"));
    mouse.up();
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, WithoutAFunctionTheDefaultDrawsAndNoGraphicsObjectIsMade)
{
    compileLook ("");
    auto look = makeLocal();
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (look.get());
    slider.setSize (60, 60);

    const auto scripted = paintToImage (slider);
    GlobalVexaLookAndFeel plain;
    slider.setLookAndFeel (&plain);
    const auto usual = paintToImage (slider);

    // Compares a grid of 9 by 9 points, at 0, 7 and so on up to 56. The slider is painted at the
    // same size with both looks, so equal coordinates show the same part of the knob.
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 60; x += 7)
            EXPECT_EQ (scripted.getPixelAt (x, y), usual.getPixelAt (x, y));

    EXPECT_NE (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The plain look was declared after the slider and is therefore destroyed before it, so the
    // slider has to let go of it here.
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ComboBoxesHideTheirLabelAndShowTheirTextToTheScript)
{
    compileLook ("keep ('drawComboBox');");
    auto look = makeLocal();

    juce::ComboBox box;
    box.setLookAndFeel (look.get());
    box.setSize (200, 30);
    box.setTextWhenNoChoicesAvailable ("Nothing here");
    // JUCE's combo box asks its look to place the label whenever it is resized, which gives the
    // look the occasion to hide the label so that the text is not painted over the script's
    // drawing.
    box.resized();

    EXPECT_TRUE (isRed (paintToImage (box)));
    EXPECT_EQ (text ("last.drawComboBox.text"), "Nothing here");
    // The box itself was not disabled. With no items in it, enabled still reaches the script as
    // false, and the text is the one set for having no choices.
    EXPECT_FALSE ((bool) last ("drawComboBox", "enabled"));

    box.addItem ("Covered In Light", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    paintToImage (box);
    EXPECT_EQ (text ("last.drawComboBox.text"), "Covered In Light");
    EXPECT_TRUE ((bool) last ("drawComboBox", "active"));

    // The label is an internal child of the combo box without an accessor, so it is found by its
    // type among the children.
    for (auto* child : box.getChildren())
    {
        if (dynamic_cast<juce::Label*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
    }

    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ComboBoxLabelsArePlacedByHeightWithoutAFunction)
{
    compileLook ("");
    auto look = makeLocal();
    juce::Label label;

    // The label starts at 5 and is 25 narrower than the box, 175 of 200. Its vertical margin
    // depends on the height: a box 30 high leaves 5 above and below, 30 - 10 = 20, while one 16
    // high leaves 2, 16 - 4 = 12.
    for (const auto& [height, expected] : { std::pair { 30, juce::Rectangle<int> (5, 5, 175, 20) }, std::pair { 16, juce::Rectangle<int> (5, 2, 175, 12) } })
    {
        juce::ComboBox box;
        box.setSize (200, height);
        look->positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), expected);
    }
}

TEST_F (LookAndFeelTest, PopupMenuItemSizesFollowTheValueFunction)
{
    compileLook ("var answer; laf.registerFunction ('getIdealPopupMenuItemSize', function (obj) { last.size = obj; return answer; });\n"
                 "const var plain = Content.createLocalLookAndFeel();");
    auto look = makeLocal();

    // The answer is script source and not a value, so "'tall'" with its inner quotes becomes a
    // string and "undefined" the undefined value.
    struct Case
    {
        const char* answer;
        int width, height;
    };

    int usualWidth = 0, usualHeight = 0;
    // The default size is asked from an object without the function, using the same item and menu
    // height, so the expected numbers need not be written down here and follow the default if it
    // changes.
    makeLocal ("plain")->getIdealPopupMenuItemSize ("Item", false, 20, usualWidth, usualHeight);

    // An array of two gives width and height, and a single number gives the height alone. An array
    // that is too short, a string, undefined and a plain object are not usable as a size, and all
    // of them must lead to the default for both values.
    for (const auto& c : { Case { "[120, 24]", 120, 24 }, Case { "30", 77, 30 }, Case { "[40]", usualWidth, usualHeight },
                           Case { "'tall'", usualWidth, usualHeight }, Case { "undefined", usualWidth, usualHeight },
                           Case { "{ size: 5 }", usualWidth, usualHeight } })
    {
        // The function returns the script variable answer, so changing the variable is enough to
        // change the result, with no new registration or compile.
        run (juce::String ("answer = ") + c.answer + ";");
        // The width starts at 77 so that a width left alone can be told from one that was set. For
        // the answer 30 the caller's 77 stays, while the height becomes 30.
        int width = 77, height = 0;
        look->getIdealPopupMenuItemSize ("Item", false, 20, width, height);
        EXPECT_EQ (width, c.width) << c.answer;
        EXPECT_EQ (height, c.height) << c.answer;
    }

    EXPECT_EQ ((int) evaluate ("last.size.standardMenuHeight"), 20);
}

TEST_F (LookAndFeelTest, ScrollBarsHandTheirThumbAsAHandle)
{
    compileLook ("keep ('drawScrollbar');");
    auto look = makeLocal();

    for (const auto vertical : { true, false })
    {
        juce::ScrollBar bar (vertical);
        bar.setLookAndFeel (look.get());
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);

        // The draw method is called directly so that the thumb's start 50 and size 40 are exact,
        // rather than worked out by the scroll bar from its range.
        if (vertical)
            look->drawScrollbar (g, bar, 0, 0, 10, 200, true, 50, 40, false, false);
        else
            look->drawScrollbar (g, bar, 0, 0, 200, 10, false, 50, 40, false, false);

        // The thumb is turned into a rectangle of x, y, width and height. In a vertical bar 10
        // wide it is 0, 50, 10, 40, and in a horizontal bar 10 high it is 50, 0, 40, 10. The
        // numbers are floating point, hence the ".0" when the script joins them.
        EXPECT_EQ (text ("last.drawScrollbar.handle.join (',')"), vertical ? "0.0,50.0,10.0,40.0" : "50.0,0.0,40.0,10.0");
        bar.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, AfterAFailedDrawFunctionTheObjectDrawsDefaultsWhileAnotherStillDraws)
{
    // The first function paints green and then fails, which shows that a drawing begun before the
    // error is thrown away. The rotary function on the same object works, so when it is not called
    // the reason must be the earlier error. The second object has its own function to show that
    // the error belongs to one object.
    compileLook ("laf.registerFunction ('drawToggleButton', function (g, obj) { g.fillAll (0xFF00FF00); undefinedFunction(); });\n"
                 "keep ('drawRotarySlider');\n"
                 "const var other = Content.createLocalLookAndFeel();\n"
                 "other.registerFunction ('drawRotarySlider', function (g, obj) { g.fillAll (0xFF0000FF); });\n"
                 "laf.registerFunction ('getIdealPopupMenuItemSize', function (obj) { return [120, 24]; });");
    auto look = makeLocal();
    auto otherLook = makeLocal ("other");

    juce::ToggleButton button ("Toggle");
    button.setLookAndFeel (look.get());
    button.setSize (40, 40);
    // This paint runs the failing function. From here on the object's draw functions are out of
    // use, which the slider check below relies on, so the button has to be painted before the
    // slider.
    const auto first = paintToImage (button);
    EXPECT_FALSE (object().getLastDrawError().isEmpty());
    EXPECT_NE (first.getPixelAt (2, 2), juce::Colour (0xff00ff00)); // the failed run's drawing is not shown

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (60, 60);
    slider.setLookAndFeel (look.get());
    EXPECT_FALSE (isRed (paintToImage (slider)));
    EXPECT_FALSE (wasCalled ("drawRotarySlider"));

    slider.setLookAndFeel (otherLook.get());
    EXPECT_EQ (paintToImage (slider).getPixelAt (2, 2), juce::Colour (0xff0000ff));

    // Value functions go on working, and one that fails gives the default.
    int width = 0, height = 0;
    look->getIdealPopupMenuItemSize ("Item", false, 20, width, height);
    EXPECT_EQ (width, 120);

    // Registering under the same name replaces the working function by one that throws. The other
    // object has no such function and so supplies the default height for the comparison.
    run ("laf.registerFunction ('getIdealPopupMenuItemSize', function (obj) { return noSuchFunction (obj); });");
    int usualWidth = 0, usualHeight = 0, failedWidth = 0, failedHeight = 0;
    otherLook->getIdealPopupMenuItemSize ("Item", false, 20, usualWidth, usualHeight);
    look->getIdealPopupMenuItemSize ("Item", false, 20, failedWidth, failedHeight);
    EXPECT_EQ (failedHeight, usualHeight);

    button.setLookAndFeel (nullptr);
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, DrawObjectsTakeTheComponentsPropertiesButNeverOverTheirOwnKeys)
{
    compileLook ("keep ('drawToggleButton');");
    auto look = makeLocal();

    juce::Component parent;
    parent.setName ("Holder");
    juce::ToggleButton button ("Own text");
    parent.addAndMakeVisible (button);
    button.setSize (30, 30);
    // This property has the same name as a key that the draw object sets itself, and the object's
    // own value must win. The next one, extra, has no such rival and must come through unchanged.
    button.getProperties().set ("text", "property text");
    button.getProperties().set ("extra", 7);
    button.setColour (juce::ToggleButton::tickColourId, juce::Colours::red); // stored as a "jcclr" property
    button.setLookAndFeel (look.get());
    paintToImage (button);

    EXPECT_EQ (text ("last.drawToggleButton.text"), "Own text");
    EXPECT_EQ ((int) last ("drawToggleButton", "extra"), 7);
    EXPECT_EQ (text ("last.drawToggleButton.parentName"), "Holder");

    // The value returned by evaluate is a temporary, but the object it points to is also held by
    // the script's last, so the property set being walked stays alive for the whole loop.
    for (const auto& property : evaluate ("last.drawToggleButton").getDynamicObject()->getProperties())
        EXPECT_FALSE (property.name.toString().contains ("jcclr"));
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, OneGraphicsObjectForEachComponentAndNameEachReplayingItsOwn)
{
    // The function reads a script variable for its colour, so a picture shows whether the function
    // ran again or an old recording was replayed: the variable can change while the recording
    // cannot.
    compileLook ("var colour = 0xFFFF0000; laf.registerFunction ('drawToggleButton', function (g, obj) { g.fillAll (colour); });");
    auto look = makeLocal();

    juce::ToggleButton a, b;

    for (auto* button : { &a, &b })
    {
        button->setLookAndFeel (look.get());
        button->setSize (20, 20);
    }

    // The first button records red, then the variable changes and the second records green. If
    // both shared one graphics object, the second recording would replace the first and the replay
    // checks below would see the same colour twice.
    EXPECT_TRUE (isRed (paintToImage (a)));
    run ("colour = 0xFF00FF00;");
    EXPECT_EQ (paintToImage (b).getPixelAt (2, 2), juce::Colour (0xff00ff00));

    // While a compilation holds the paint lock, each replays its own last recording.
    auto& lock = controller.getService<JavascriptThreadPool>().getLookupLock();
    std::atomic<bool> held { false }, release { false };
    // The flags are captured by reference, so the thread has to be joined before they go out of
    // scope. Between here and the join the test uses EXPECT and not ASSERT, since leaving the
    // function with a thread that can still be joined would end the program.
    std::thread writer ([&]
                        {
                            const SpinReadWriteLock::ScopedWriteLock write (lock);
                            held = true;

                            while (! release)
                                std::this_thread::yield();
                        });

    // Waits until the other thread really has the lock. Painting earlier could still find it free
    // and run the function, which would spoil the replay being tested.
    while (! held)
        std::this_thread::yield();

    // The variable is now blue, yet neither button may show it: with the lock held elsewhere the
    // paint does not enter the script, and the recordings give red and green.
    run ("colour = 0xFF0000FF;");
    EXPECT_TRUE (isRed (paintToImage (a)));
    EXPECT_EQ (paintToImage (b).getPixelAt (2, 2), juce::Colour (0xff00ff00));
    release = true;
    writer.join();

    // With the lock free again the function runs once more, and the button takes up the blue that
    // was set while it was replaying.
    EXPECT_EQ (paintToImage (a).getPixelAt (2, 2), juce::Colour (0xff0000ff));

    for (auto* button : { &a, &b })
        button->setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, APaintLockThatIsSwitchedOffOrHeldByThePaintingThreadLetsTheFunctionDraw)
{
    compileLook ("var colour = 0xFFFF0000; laf.registerFunction ('drawToggleButton', function (g, obj) { g.fillAll (colour); });");
    auto look = makeLocal();
    juce::ToggleButton button;
    button.setLookAndFeel (look.get());
    button.setSize (20, 20);
    EXPECT_TRUE (isRed (paintToImage (button)));

    auto& lock = controller.getService<JavascriptThreadPool>().getLookupLock();
    // A lock that is switched off does not keep the painting out, so the function runs and shows
    // the new green at once instead of the recorded red. It has to be switched on again for the
    // second half of the test.
    lock.setEnabled (false);
    run ("colour = 0xFF00FF00;");
    EXPECT_EQ (paintToImage (button).getPixelAt (2, 2), juce::Colour (0xff00ff00));
    lock.setEnabled (true);

    {
        // Here the thread that holds the lock for writing is the one that paints. It cannot be in
        // its own way, so the function draws blue, in contrast to the previous test, where another
        // thread held the lock and the old recording was shown.
        const SpinReadWriteLock::ScopedWriteLock write (lock);
        run ("colour = 0xFF0000FF;");
        EXPECT_EQ (paintToImage (button).getPixelAt (2, 2), juce::Colour (0xff0000ff));
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, DrawAndValueFunctionsThatCallTheObjectsOwnMethodsGoOnAndTheChangesHold)
{
    const TemporaryFolder folder;
    juce::Image picture (juce::Image::RGB, 4, 4, true);
    // The output stream is a temporary that is destroyed at the end of the statement, which
    // flushes and closes it, so the file is complete before a script loads it.
    juce::PNGImageFormat().writeImageToStream (picture, *(folder / "face.png").createOutputStream());
    const auto face = (folder / "face.png").getFullPathName();
    controller.getService<JavascriptThreadPool>(); // whose lookup lock is the paint lock

    // One method call to be made from inside a running function, and a script expression that must
    // be true afterwards. Calls whose effect is checked from C++ leave the expression unused.
    struct Case
    {
        juce::String call, holds;
    };

    // Each runs while the painting thread reads the paint lock, first from a draw function, then from a value function.
    for (const auto& c : { Case { "laf.registerFunction ('drawComboBox', function (g, obj) {});", "" },
                           Case { "laf.setGlobalFont ('Sans', 20.0);", "" },
                           Case { "laf.loadImage ('" + face + "', 'face');", "laf.isImageLoaded ('face')" },
                           Case { "laf.unloadAllImages();", "! laf.isImageLoaded ('old')" } })
    {
        for (const bool fromValueFunction : { false, true })
        {
            SCOPED_TRACE (c.call + (fromValueFunction ? " (value function)" : " (draw function)"));
            // The call goes into one of the two functions and the other is left without it. It
            // stands before the fill or the return, so a red picture or the height 40 proves that
            // the function went on after the call. The image 'old' is loaded first so that
            // unloadAllImages has something to remove.
            compileLook ("laf.loadImage ('" + face + "', 'old');\nlaf.registerFunction ('drawToggleButton', function (g, obj) { "
                         + (fromValueFunction ? juce::String() : c.call) + " g.fillAll (0xFFFF0000); });\n"
                         + "laf.registerFunction ('getIdealPopupMenuItemSize', function (obj) { " + (fromValueFunction ? c.call : juce::String())
                         + " return 40; });");
            auto look = makeLocal();
            juce::ToggleButton button;
            button.setSize (20, 20);
            button.setLookAndFeel (look.get());

            int width = 0, height = 0;

            if (fromValueFunction)
            {
                look->getIdealPopupMenuItemSize ("Item", false, 20, width, height);
                EXPECT_EQ (height, 40);
            }
            else
            {
                EXPECT_TRUE (isRed (paintToImage (button)));
            }

            // Checks that the change made during the call is still there after the function has
            // finished: a registered function through the object, the font through the look, and
            // images by evaluating the case's expression.
            if (c.call.contains ("registerFunction"))
                EXPECT_TRUE (object().hasFunction ("drawComboBox"));
            else if (c.call.contains ("setGlobalFont"))
                EXPECT_FLOAT_EQ (look->getAlertWindowFont().getHeight(), 20.0f);
            else
                EXPECT_TRUE ((bool) evaluate (c.holds));

            button.setLookAndFeel (nullptr);
        }
    }
}

TEST_F (LookAndFeelTest, ALocalLookWhoseObjectHasGoneDrawsDefaultsInTheDefaultFont)
{
    compileLook ("keep ('drawToggleButton'); laf.setGlobalFont ('Sans', 20.0);");
    auto look = makeLocal();
    // Confirms that the script's font is in use first; otherwise the height of 14 after the drop
    // could also come from a font that had never been set.
    EXPECT_FLOAT_EQ (look->getAlertWindowFont().getHeight(), 20.0f);

    // Takes the script away while the look is still held here, as happens when an interface
    // outlives the script that gave it its looks. The look stays usable: it reports no object,
    // returns the default font and draws without calling a function.
    module->dropEngineAndContent();
    EXPECT_EQ (look->getScriptObject().get(), nullptr);
    EXPECT_FLOAT_EQ (look->getAlertWindowFont().getHeight(), 14.0f);

    juce::ToggleButton button;
    button.setSize (20, 20);
    button.setLookAndFeel (look.get());
    EXPECT_FALSE (isRed (paintToImage (button)));
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ALocalLookNeverTakesHoldOfAnObjectThatAnotherThreadIsDestroying)
{
    auto& lock = controller.getService<JavascriptThreadPool>().getLookupLock();

    // Whether the two threads meet at a critical moment depends on timing, so the sequence is
    // repeated with a new object in each round to give different interleavings a chance.
    for (int round = 0; round < 200; ++round)
    {
        ScriptedLookAndFeel::Ptr target = new ScriptedLookAndFeel (module, &controller, false);
        // A weak reference does not keep the object alive, so it shows exactly when the object is
        // deleted. The look made next does hold a share, which is why the object outlives the
        // script's own pointer.
        const juce::WeakReference<ScriptedLookAndFeel> weak (target.get());
        auto look = std::make_unique<ScriptedLookAndFeel::LocalLaf> (*target);
        std::atomic<bool> dropped { false };

        // As a compilation drops the old script's objects while the interface still paints with their looks.
        std::thread other (
            [&]
            {
                // The last script-side pointer is let go under the write lock. This thread does
                // not touch target again after starting the other one; it reaches the object
                // through the look until the join.
                const SpinReadWriteLock::ScopedWriteLock write (lock);
                target = nullptr;
                dropped = true;
            });

        // Holding it must never raise a count that has reached nought: the object would be deleted twice.
        while (! dropped)
            look->getScriptObject();

        other.join();
        // Two facts hold together here: the look no longer hands the object out, although the
        // object still exists because the look keeps it. Destroying the look must then be what
        // deletes it, once.
        EXPECT_EQ (look->getScriptObject().get(), nullptr) << "the script has let go of it";
        EXPECT_NE (weak.get(), nullptr);
        look.reset();
        EXPECT_EQ (weak.get(), nullptr) << "it went with its last look";
    }
}

TEST_F (LookAndFeelTest, TheGlobalObjectIsOneAndBecomesTheControllersLook)
{
    compile ("const var a = Engine.createGlobalScriptLookAndFeel();\n"
             "const var b = Engine.createGlobalScriptLookAndFeel();\n"
             "a.registerFunction ('drawAlertWindow', function (g, obj) { g.fillAll (0xFFFF0000); });");

    // The second call returns the object that the first one made, so a function registered through
    // either variable applies to both.
    EXPECT_TRUE ((bool) evaluate ("a == b"));
    EXPECT_TRUE (object ("a").isGlobal());
    EXPECT_EQ (controller.getCurrentScriptLookAndFeel().get(), &object ("a"));

    auto& global = controller.getService<GlobalLookAndFeel>();
    EXPECT_TRUE (global.isScripted());
    // The look returned by the call is a temporary that lives until the end of this statement,
    // long enough for the cast. It shows that alert windows of this controller get the scripted
    // type of look.
    EXPECT_NE (dynamic_cast<ScriptedLookAndFeel::Laf*> (createAlertWindowLookAndFeel (controller).get()), nullptr);

    // A prompt of this instance draws through the object; one of another instance does not.
    TestController otherInstance;
    // Paints an alert window with the look that the given controller supplies. The window is
    // detached before the picture is returned, because the look belongs to this call and ends with
    // it.
    const auto drawAlert = [] (MainController& owner)
    {
        auto look = createAlertWindowLookAndFeel (owner);
        juce::AlertWindow window ("Title", "Message", juce::MessageBoxIconType::NoIcon);
        window.setLookAndFeel (look.get());
        window.setSize (200, 100);
        const auto image = paintToImage (window);
        window.setLookAndFeel (nullptr);
        return image;
    };

    EXPECT_TRUE (isRed (drawAlert (controller)));
    EXPECT_FALSE (isRed (drawAlert (otherInstance)));

    // Removing the object from the controller must also take the scripted state off the shared
    // global look, so that it does not go on drawing through an object that is no longer
    // installed.
    controller.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_FALSE (global.isScripted());
}

TEST_F (LookAndFeelTest, ALocalObjectReachesAComponentAndItsChildrenAndAnythingElseClearsIt)
{
    // The button is made a child before the look is set on the panel. The look is handed down at
    // the moment of that call, so the order matters: the loop below relies on the button having
    // received it.
    compileLook ("const var P = Content.addPanel ('P', 0, 0);\n"
                 "const var B = Content.addButton ('B', 0, 0); B.set ('parentComponent', 'P');\n"
                 "P.setLocalLookAndFeel (laf);");

    EXPECT_FALSE (object().isGlobal());
    EXPECT_EQ (controller.getCurrentScriptLookAndFeel(), nullptr) << "a local object installs nothing";

    for (const auto* name : { "P", "B" })
    {
        // Every component creates its own look, so the looks themselves differ. What they have in
        // common is the script object behind them, and that is what is compared.
        auto made = get (name).createLocalLookAndFeel();
        const auto* local = dynamic_cast<ScriptedLookAndFeel::LocalLaf*> (made.get());
        ASSERT_NE (local, nullptr) << name;
        EXPECT_EQ (local->getScriptObject().get(), &object()) << name;
    }

    for (const auto* other : { "5", "'laf'", "Content.createPath()", "undefined" })
    {
        // The look is set again first, so each round starts with a panel and a child that both
        // have it, whatever the round before cleared. A number, a string, an object of another
        // type and undefined must all clear the panel.
        run ("P.setLocalLookAndFeel (laf); P.setLocalLookAndFeel (" + juce::String (other) + ");");
        EXPECT_EQ (get ("P").createLocalLookAndFeel(), nullptr) << other;
        EXPECT_NE (get ("B").createLocalLookAndFeel(), nullptr) << "the child keeps what it was given";
    }
}

TEST_F (LookAndFeelTest, AnIconFunctionThatSetsTheTypeToMinusOneRemovesTheIcon)
{
    // The function answers through the object it was given, by writing to obj.type, and not
    // through a return value. The original type is stored in last.icon before it is overwritten,
    // so the test can still read it. The fill comes last and shows in the one icon whose type is
    // left alone.
    compileLook ("laf.registerFunction ('drawAlertWindowIcon', function (g, obj) { last.icon = obj.type; if (obj.type == 'Warning') obj.type = -1; if (obj.type == 'Info') obj.type = '-1'; g.fillAll (0xFFFF0000); });");
    auto look = makeLocal();

    EXPECT_FALSE (look->createIconImage (MessageWithIcon::Kind::Warning).isValid());
    EXPECT_EQ (text ("last.icon"), "Warning");
    EXPECT_FALSE (look->createIconImage (MessageWithIcon::Kind::Info).isValid()) << "a text that reads as -1";

    const auto error = look->createIconImage (MessageWithIcon::Kind::Error);
    ASSERT_TRUE (error.isValid());
    EXPECT_TRUE (isRed (error));

    // A plain message has no default icon to draw over, and the function is not asked for one.
    run ("last.icon = 'not asked';");
    // The marker text was placed in last.icon just before, so finding it unchanged proves that the
    // function was not run for this kind of message.
    EXPECT_FALSE (look->createIconImage (MessageWithIcon::Kind::Plain).isValid());
    EXPECT_EQ (text ("last.icon"), "not asked");
}

TEST_F (LookAndFeelTest, MessageStylesReadWhatTheFunctionReturns)
{
    compileLook ("var answer; laf.registerFunction ('getAlertWindowMarkdownStyleData', function (obj) { last.style = obj; return answer; });");
    auto look = makeLocal();

    run ("answer = { fontSize: 16 };");
    auto style = look->getMessageStyleData();
    // An answer that is an object is read key by key. The text colour it leaves out becomes an
    // empty colour, not the default one, while the function itself was handed the default size of
    // 14 to start from.
    EXPECT_FLOAT_EQ (style.fontSize, 16.0f);
    EXPECT_EQ (style.textColour, juce::Colour());
    EXPECT_EQ ((int) evaluate ("last.style.fontSize"), 14);

    // With no object returned, the whole default style is used instead: size 14 and the default
    // text colour that the partial answer above did not get.
    run ("answer = undefined;");
    style = look->getMessageStyleData();
    EXPECT_FLOAT_EQ (style.fontSize, 14.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xccffffff));

    // Fonts that the answer leaves out are the project's default font; those it names are looked up by name.
    controller.getFonts().setGlobalFont ("Globally Set");
    run ("answer = { fontSize: 12 };");
    style = look->getMessageStyleData();
    EXPECT_EQ (style.font.getTypefaceName(), "Globally Set");
    EXPECT_EQ (style.boldFont.getTypefaceName(), "Globally Set");
    EXPECT_FLOAT_EQ (style.font.getHeight(), MarkdownStyleData().font.getHeight()) << "at its previous height";

    run ("laf.setGlobalFont ('Default', 20.0);");
    EXPECT_FLOAT_EQ (look->getAlertWindowFont().getHeight(), 20.0f);

    // Names given in the answer go before both the project's default font and the look's own font
    // set above. The key font goes to the normal font and headlineFont to the bold one. Only the
    // names are compared.
    run ("answer = { fontSize: 12, font: 'Body Face', headlineFont: 'Head Face' };");
    style = look->getMessageStyleData();
    EXPECT_EQ (style.font.getTypefaceName(), "Body Face");
    EXPECT_EQ (style.boldFont.getTypefaceName(), "Head Face");
}

TEST_F (LookAndFeelTest, ADialogButtonHandsItsBackgroundAndTheLooksTextColour)
{
    compileLook ("keep ('drawDialogButton');");
    auto look = makeLocal();

    juce::TextButton button ("OK");
    button.setSize (80, 24);
    juce::Image image (juce::Image::ARGB, 80, 24, true);
    juce::Graphics g (image);
    // The background colour is an argument of the draw method, so bgColour must equal it and not a
    // colour of the button. The two flags at the end are true and false, and must arrive as over
    // and down in that order.
    look->drawButtonBackground (g, button, juce::Colour (0xff123456), true, false);

    EXPECT_TRUE (isRed (image));
    EXPECT_EQ ((juce::int64) last ("drawDialogButton", "bgColour"), 0xff123456);
    EXPECT_EQ ((juce::int64) last ("drawDialogButton", "textColour"), 0xe6ffffff);
    EXPECT_EQ (text ("last.drawDialogButton.text"), "OK");
    EXPECT_TRUE ((bool) last ("drawDialogButton", "over"));
    EXPECT_FALSE ((bool) last ("drawDialogButton", "down"));
}

TEST_F (LookAndFeelTest, ADialogButtonsTextIsLeftToItsFunctionEvenOnceTheFunctionHasFailed)
{
    // The function draws nothing and fails just for the button labelled 'Fail'. A button labelled
    // "OK" therefore tests the same function before and after the failure, and any pixel it shows
    // was drawn by something other than the script.
    compileLook ("laf.registerFunction ('drawDialogButton', function (g, obj) { if (obj.text == 'Fail') undefinedFunction(); });\n"
                 "const var plain = Content.createLocalLookAndFeel();");
    const auto scripted = makeLocal(), plain = makeLocal ("plain");

    const auto paintButton = [] (juce::LookAndFeel& look, const juce::String& text)
    {
        juce::TextButton button (text);
        button.setLookAndFeel (&look);
        button.setSize (80, 24);
        const auto image = paintToImage (button);
        button.setLookAndFeel (nullptr);
        return image;
    };

    const juce::Image nothing (juce::Image::ARGB, 80, 24, true);
    EXPECT_TRUE (haveSamePixels (paintButton (*scripted, "OK"), nothing)) << "the function drew nothing, nor did anything else";

    const auto usual = paintButton (*plain, "OK");
    juce::Image background (juce::Image::ARGB, 80, 24, true);
    {
        juce::TextButton button ("OK");
        button.setSize (80, 24);
        juce::Graphics g (background);
        // Draws the default background alone, with the button's own colour and both state flags
        // false, to match a button painted at rest. It is the reference for a button without its
        // text.
        plain->drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), false, false);
    }

    // A guard for the final comparison: if the default text left no mark, a picture with text
    // would equal the background too and the last check would prove nothing.
    ASSERT_FALSE (haveSamePixels (usual, background)) << "the default draws a text over its background";

    paintButton (*scripted, "Fail");
    ASSERT_TRUE (object().getLastDrawError().isNotEmpty());
    // The function would not fail for this label, but the object's draw functions are out of use
    // since the error, so the default background appears. The text stays away because the function
    // for it is still registered.
    const auto failed = paintButton (*scripted, "OK");
    savePicture (failed, "DialogButtonAfterAFailure");
    EXPECT_TRUE (haveSamePixels (failed, background)) << "the default background, but no text";
}

TEST_F (LookAndFeelTest, PresetBrowserTagsHandTheirStateAndMenuItemsTheirIconsPath)
{
    compileLook ("keep ('drawPresetBrowserTag'); keep ('drawPopupMenuItem');");
    auto look = makeLocal();
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);

    for (const bool active : { true, false })
    {
        // The two states are given opposite values in both rounds, so a mix-up of value and
        // selected would be noticed in either of them.
        look->drawPresetBrowserTag (g, false, active, ! active, "Warm", { 0, 0, 60, 20 });
        EXPECT_EQ ((bool) last ("drawPresetBrowserTag", "value"), active);
        EXPECT_EQ ((bool) last ("drawPresetBrowserTag", "selected"), ! active);
    }

    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 5.0f, 8.0f);
    juce::DrawablePath icon;
    icon.setPath (triangle);
    look->drawPopupMenuItem (g, { 0, 0, 60, 20 }, false, true, false, false, false, "Item", {}, &icon, nullptr);
    EXPECT_EQ (text ("last.drawPopupMenuItem.path.getBounds (1.0).join (',')"), "0.0,0.0,10.0,8.0") << "a copy of the icon's path";

    // Draws the same item again without an icon. The new object replaces the one in last, so a
    // path that was still found here could not be left over from the first call.
    look->drawPopupMenuItem (g, { 0, 0, 60, 20 }, false, true, false, false, false, "Item", {}, nullptr, nullptr);
    EXPECT_EQ (text ("typeof last.drawPopupMenuItem.path"), "undefined") << "no icon, no path";
}

TEST_F (LookAndFeelTest, RenderOptionsChangeOnlyWhatTheFunctionSets)
{
    compileLook ("laf.registerFunction ('getThumbnailRenderOptions', function (obj) { return { displayGain: 2.0 }; });");
    auto look = makeLocal();

    VexaAudioThumbnail thumbnail;
    // The current options are given two unusual values that the function's answer does not
    // mention. If the look started from default options instead of these, the comparison with the
    // expected set would fail.
    VexaAudioThumbnail::RenderOptions current;
    current.drawHorizontalLines = true;
    current.multithreadThreshold = 99;

    auto expected = current;
    expected.displayGain = 2.0f;
    EXPECT_EQ (look->getThumbnailRenderOptions (thumbnail, current), expected);
}

TEST_F (LookAndFeelTest, RenderOptionsThatAreNoNumbersBecomeNothing)
{
    compileLook ("var answer; laf.registerFunction ('getThumbnailRenderOptions', function (obj) { return answer; });");
    auto look = makeLocal();
    VexaAudioThumbnail thumbnail;

    // The first two overflow a double and become plus and minus infinity, and the third is not a
    // number. The last is a valid double but lies below the smallest normal float, about 1.2e-38.
    // All of them must become 0, for the sampling factor as well as the gain.
    for (const auto* value : { "Math.pow (10, 400)", "-Math.pow (10, 400)", "Math.sqrt (-1)", "1.0e-40" })
    {
        run (juce::String ("answer = { manualDownSampleFactor: ") + value + ", displayGain: " + value + " };");
        const auto options = look->getThumbnailRenderOptions (thumbnail, {});
        EXPECT_EQ (options.manualDownSampleFactor, 0.0f) << value;
        EXPECT_EQ (options.displayGain, 0.0f) << value;
    }

    // Ordinary numbers must still pass unchanged, so the filter above may not simply replace every
    // answer by 0.
    run ("answer = { manualDownSampleFactor: 3, displayGain: 0.5 };");
    EXPECT_EQ (look->getThumbnailRenderOptions (thumbnail, {}).manualDownSampleFactor, 3.0f);
    EXPECT_EQ (look->getThumbnailRenderOptions (thumbnail, {}).displayGain, 0.5f);
}

TEST_F (LookAndFeelTest, PresetBrowserIconsComeFromTheScriptWhenItReturnsAPath)
{
    // The function returns a path for one icon and a string for the others. A result that is not a
    // path makes the look use the default icon of that name, which the second check compares by
    // its bounds.
    compileLook ("const var p = Content.createPath(); p.addRectangle ([0, 0, 10, 5]);\n"
                 "laf.registerFunction ('createPresetBrowserIcons', function (id) { return id == 'searchIcon' ? p : 'no'; });");
    auto look = makeLocal();

    EXPECT_EQ (look->createPresetBrowserIcons ("searchIcon").getBounds(), juce::Rectangle<float> (0, 0, 10, 5));
    EXPECT_EQ (look->createPresetBrowserIcons ("favorite_on").getBounds(),
               PresetBrowserLookAndFeelMethods().createPresetBrowserIcons ("favorite_on").getBounds());
}

TEST_F (LookAndFeelTest, TheDefaultSearchBarDrawsThePathThatTheIconFunctionReturns)
{
    compileLook ("const var square = Content.createPath(); square.addRectangle ([0, 0, 10, 10]);\n"
                 "laf.registerFunction ('createPresetBrowserIcons', function (id) { return id == 'searchIcon' ? square : undefined; });\n"
                 "const var plain = Content.createLocalLookAndFeel();");

    const auto drawBar = [] (ScriptedLookAndFeel::Laf& look)
    {
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        look.drawPresetBrowserSearchBar (g, { 0, 0, 200, 30 });
        return image;
    };

    // The icon is scaled into 6, 5, 18 by 18: the square fills it, the framework's magnifier does not.
    auto look = makeLocal();
    const juce::Colour highlight = look->highlightColour;
    // The region counted is 16 by 16, or 256 pixels, and lies one pixel inside the icon's square
    // so that blurred edges do not matter. A filled square covers nearly all of it, more than 250,
    // while the magnifier's ring and handle leave enough open to stay below 200.
    EXPECT_GT (countPixels (drawBar (*look), { 7, 6, 16, 16 }, highlight), 250);
    EXPECT_LT (countPixels (drawBar (*makeLocal ("plain")), { 7, 6, 16, 16 }, highlight), 200);
}

TEST_F (LookAndFeelTest, DotSetsFadeByTheirIndexWhichIsKeptWithinTheSixSets)
{
    compileLook ("");
    auto look = makeLocal();
    AhdsrGraph display;

    struct Case
    {
        int index;
        juce::uint8 alpha;
    };

    // The display's colour 13 with its alpha replaced by 1.0, 0.5, 0.3, 0.2, 0.1 or 0.05, rounded half to even.
    for (const auto& c : { Case { 0, 255 }, Case { 1, 128 }, Case { 2, 76 }, Case { 3, 51 }, Case { 4, 26 }, Case { 5, 13 }, Case { 9, 13 },
                           Case { -2, 255 } })
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        juce::RectangleList<float> dots;
        // The dot covers whole pixels from 2 up to 6, so the pixel at 3, 3 lies fully inside it
        // and its alpha is not reduced by a soft edge.
        dots.add ({ 2.0f, 2.0f, 4.0f, 4.0f });
        look->drawGonioMeterDots (g, display, dots, c.index);
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), c.alpha) << c.index;
    }
}

TEST_F (LookAndFeelTest, TableCellsAndHeadersCountColumnsFromZero)
{
    compileLook ("keep ('drawTableCell'); keep ('drawTableHeaderColumn');");
    auto look = makeLocal();

    ScriptTableListModel model (module, nullptr, {});
    model.setTableColumns (juce::JSON::parse (R"([{ "ID": "first" }, { "ID": "second" }])"));
    model.setRowData (juce::JSON::parse (R"([{ "first": "a", "second": "b" }])"));
    model.setLookAndFeel (look.get());

    juce::Image image (juce::Image::ARGB, 50, 20, true);
    juce::Graphics g (image);
    // JUCE numbers table columns from 1, so column 1 here is the first, "a" in the data, and the
    // script must see it as index 0.
    model.paintCell (g, 0, 1, 50, 20, false);
    EXPECT_EQ ((int) last ("drawTableCell", "columnIndex"), 0);
    EXPECT_EQ (text ("last.drawTableCell.text"), "a");

    juce::TableHeaderComponent header;
    look->drawTableHeaderColumn (g, header, "first", 1, 50, 20, false, false, 0);
    EXPECT_EQ ((int) last ("drawTableHeaderColumn", "columnIndex"), 0);
    // No column of this header is sorted, for which JUCE reports the id 0 and forwards as the
    // direction.
    EXPECT_EQ ((int) last ("drawTableHeaderColumn", "sortColumnId"), 0);
    EXPECT_TRUE ((bool) last ("drawTableHeaderColumn", "sortForwards"));
    model.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, TheDebuggerListsOneChildForEachFunction)
{
    // Four registrations, but two children: the names of both keep calls count, even the one that
    // the look does not know, while a value that is not a function is not taken as one. The child
    // at index 1 is the second registered.
    compileLook ("keep ('drawToggleButton'); keep ('drawNoSuchThing'); laf.registerFunction ('drawComboBox', 5);\n"
                 "laf.registerFunction ('', function (g, obj) {});");

    auto& look = object();
    ASSERT_EQ (look.getChildCount(), 2);
    EXPECT_EQ (look.getChildElement (1)->getNameText(), "%PARENT%.drawNoSuchThing");
    // The count and the position of an entry are fixed here on purpose of comparison, counting
    // from 0. A change to the list of overridable names, or to its order, has to be carried into
    // these two checks.
    EXPECT_EQ (ScriptedLookAndFeel::getOverridableFunctionNames().size(), 55);
    EXPECT_EQ (ScriptedLookAndFeel::getOverridableFunctionNames()[6].toString(), "drawRotarySlider");
}
TEST_F (LookAndFeelTest, KeysDropAreasHandlesAndMetersHandTheirStateToTheScript)
{
    compileLook ("keep ('drawWhiteNote'); keep ('drawBlackNote'); keep ('drawMidiDropper'); keep ('drawFilterDragHandle'); keep ('drawMatrixPeakMeter'); keep ('drawWavetablePath');");
    auto look = makeLocal();
    juce::Component component;
    component.setSize (80, 40);
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (image);

    // The methods are called directly on one shared image, as the states to be handed over are
    // plain arguments. The kept object is looked at after each call, under that function's own
    // name, so the calls do not disturb one another.
    look->drawWhiteNote (juce::Colours::red, component, 60, g, 0, 0, 10, 40, true, false, {}, {});
    EXPECT_EQ ((int) last ("drawWhiteNote", "noteNumber"), 60);
    EXPECT_TRUE ((bool) last ("drawWhiteNote", "down"));
    EXPECT_EQ ((juce::int64) last ("drawWhiteNote", "keyColour"), 0xffff0000);
    EXPECT_TRUE (isRed (image));

    look->drawBlackNote ({}, component, 61, g, 10, 0, 6, 20, false, true, {});
    EXPECT_TRUE ((bool) last ("drawBlackNote", "hover"));

    MidiFileDragAndDropperLookAndFeelMethods::State state;
    state.active = true;
    look->drawMidiDropper (g, { 0, 0, 80, 40 }, "Drop MIDI file here", component, state);
    EXPECT_EQ (text ("last.drawMidiDropper.text"), "Drop MIDI file here");
    EXPECT_TRUE ((bool) last ("drawMidiDropper", "active"));

    FilterDragOverlayLookAndFeelMethods::DragData band;
    band.q = 2.0f;
    band.type = "High Shelf";
    look->drawFilterDragHandle (g, component, 3, { 10, 10, 8, 8 }, band, juce::Font (12.0f));
    EXPECT_EQ ((int) last ("drawFilterDragHandle", "index"), 3);
    EXPECT_EQ ((double) last ("drawFilterDragHandle", "Q"), 2.0);
    EXPECT_EQ (text ("last.drawFilterDragHandle.type"), "High Shelf");

    // There are two peaks but three maxima. The number of channels follows the peaks, so the
    // script gets the first two maxima and the third is dropped.
    const float peaks[] { 0.5f, 0.25f }, maxima[] { 0.75f, 0.5f, 0.1f };
    look->drawMatrixPeakMeter (g, peaks, maxima, false, 2.0f, 1.0f, component);
    EXPECT_EQ ((int) last ("drawMatrixPeakMeter", "numChannels"), 2);
    EXPECT_EQ (text ("last.drawMatrixPeakMeter.maxPeaks.join (',')"), "0.75,0.5");
    EXPECT_FALSE (evaluate ("last.drawMatrixPeakMeter").getDynamicObject()->hasProperty ("processorId")) << "no panel above it";

    juce::Path line;
    line.addRectangle (0, 10, 80, 2);
    look->drawWavetablePath (g, component, line, 2, true, 5, 8);
    EXPECT_EQ ((int) last ("drawWavetablePath", "currentTableIndex"), 5);
    // The area handed to the script is the bounding box of the path that was passed in, not the
    // component's size of 80 by 40.
    EXPECT_EQ (text ("last.drawWavetablePath.area.join (',')"), "0.0,10.0,80.0,2.0");
}

TEST_F (LookAndFeelTest, PaintingWhileAnotherThreadChangesTheFunctionsUnderThePaintLockIsClean)
{
    compileLook ("keep ('drawToggleButton');\nconst var green = function (g, obj) { g.fillAll (0xFF00FF00); };");
    auto look = makeLocal();
    auto& target = object();
    // The script function is fetched as a value before the thread starts, so the other thread can
    // register it from C++ without evaluating any script.
    const auto green = evaluate ("green");

    juce::ToggleButton button;
    button.setSize (20, 20);
    button.setLookAndFeel (look.get());

    // As compilations do: the changes happen while the thread holds the lock for writing.
    auto& lock = controller.getService<JavascriptThreadPool>().getLookupLock();
    std::atomic<bool> done { false };
    std::thread compiler (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                // The lock is taken anew in each pass and released at its end, which lets the
                // painting thread in between two changes. The font changes as well, with heights
                // from 12 to 15, so both kinds of state are altered while looks are read.
                const SpinReadWriteLock::ScopedWriteLock write (lock);
                target.registerFunction ("drawToggleButton", green);
                target.setGlobalFont ("Sans", 12.0f + (float) (i % 4));
            }

            done = true;
        });

    while (! done)
        paintToImage (button);

    compiler.join();
    // After the join the last registration is the green function, so green is certain here,
    // whatever the paints during the loop showed. An error left behind would mean that one of
    // those paints met the functions in a broken state.
    EXPECT_EQ (paintToImage (button).getPixelAt (2, 2), juce::Colour (0xff00ff00));
    EXPECT_TRUE (target.getLastDrawError().isEmpty());
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, DataEditorsAndTagsHandTheirStateToTheScript)
{
    compileLook ("keep ('drawNumberTag'); keep ('drawTablePoint'); keep ('drawSliderPackRightClickLine'); keep ('drawThumbnailRuler');");
    auto look = makeLocal();
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (image);

    NumberTag tag (3.0f, 14.0f, juce::Colours::green);
    tag.setColour ((int) 0xff123533, juce::Colour (0xff445566));
    // Tags are numbered from 1 while the script counts macros from 0, so the final argument 1
    // arrives as macroIndex 0.
    look->drawNumberTag (g, tag, juce::Colours::green, { 0, 0, 20, 20 }, 3, 14, 1);
    EXPECT_EQ ((int) last ("drawNumberTag", "macroIndex"), 0);
    EXPECT_EQ ((juce::int64) last ("drawNumberTag", "itemColour1"), 0xff445566);

    // The table editor's "itemColour" is its colour 0x402, as scripts know it.
    TableEditor editor;
    editor.setColour (0x402, juce::Colour (0xff010203));
    look->drawTablePoint (g, editor, { 0, 0, 8, 8 }, true, false, true);
    EXPECT_TRUE ((bool) last ("drawTablePoint", "isEdge"));
    EXPECT_FALSE ((bool) last ("drawTablePoint", "clicked"));
    EXPECT_EQ ((juce::int64) last ("drawTablePoint", "itemColour"), 0xff010203);

    SliderPack pack;
    pack.setName ("Pack");
    // The line is given as start and end point, x1, y1, x2 and y2, so 30 is the x of its end. The
    // id comes from the pack's name.
    look->drawSliderPackRightClickLine (g, pack, { 1.0f, 2.0f, 30.0f, 4.0f });
    EXPECT_EQ ((double) last ("drawSliderPackRightClickLine", "x2"), 30.0);
    EXPECT_EQ (text ("last.drawSliderPackRightClickLine.id"), "Pack");

    VexaAudioThumbnail thumbnail;
    thumbnail.setSize (80, 40);
    look->drawThumbnailRuler (g, thumbnail, 12);
    EXPECT_EQ ((int) last ("drawThumbnailRuler", "xPosition"), 12);
}

TEST_F (LookAndFeelTest, TheDataEditorsDrawTheirOwnDefaultsWithoutAFunction)
{
    compileLook ("");
    auto look = makeLocal();
    // Gives the paint function a fresh transparent image of 100 by 60, the size of the components
    // below, so every picture shows the result of a single draw call.
    const auto drawn = [] (auto&& paint)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    };

    // A table editor's background is left out altogether.
    TableEditor editor;
    editor.setSize (100, 60);
    const auto background = drawn ([&] (juce::Graphics& g) { look->drawTableBackground (g, editor, { 0.0f, 0.0f, 100.0f, 60.0f }, 0.5); });
    // All 6000 pixels must still be fully transparent. An opaque black background would fail as
    // well, since the tolerance is 0.
    EXPECT_EQ (countPixels (background, background.getBounds(), juce::Colours::transparentBlack, 0), 100 * 60);

    // A flash is white, invisible at or below nothing and opaque at or above one.
    SliderPack pack;
    pack.setSize (100, 60);

    // The intensity is limited to 0 to 1 before it becomes the alpha, so 1.5 gives 255 and -0.2
    // gives 0, while 0.5 of 255 is rounded up to 128.
    for (const auto& [intensity, alpha] : { std::pair { 1.5f, 255 }, std::pair { 1.0f, 255 }, std::pair { 0.5f, 128 }, std::pair { 0.0f, 0 },
                                            std::pair { -0.2f, 0 } })
    {
        const auto flash = drawn ([&] (juce::Graphics& g) { look->drawSliderPackFlashOverlay (g, pack, 2, { 20, 10, 10, 30 }, intensity); });
        EXPECT_EQ (flash.getPixelAt (25, 20).getAlpha(), alpha) << intensity;
        // The bar is 10 by 30, or 300 pixels. At alpha 0 nothing is drawn and the pixels stay
        // transparent black, which does not match a white of alpha 0, hence the expected 0. The
        // cast selects the overload of withAlpha that takes 0 to 255 instead of a fraction.
        EXPECT_EQ (countPixels (flash, { 20, 10, 10, 30 }, juce::Colours::white.withAlpha ((juce::uint8) alpha), 2), alpha > 0 ? 300 : 0)
            << intensity;
        EXPECT_EQ (flash.getPixelAt (25, 5).getAlpha(), 0) << "only the bar's bounds";
    }

    // The right-click line, and a small handle at each of its ends.
    const auto line = drawn ([&] (juce::Graphics& g) { look->drawSliderPackRightClickLine (g, pack, { 10.0f, 20.5f, 60.0f, 20.5f }); });
    {
        juce::Image onBlack (juce::Image::RGB, 100, 60, true);
        juce::Graphics (onBlack).drawImageAt (line, 0, 0);
        savePicture (onBlack.rescaled (400, 240, juce::Graphics::lowResamplingQuality), "SliderPackRightClickLine");
    }
    EXPECT_EQ (countPixels (line, { 35, 20, 1, 1 }, juce::Colour (0x99ffffff), 2), 1);

    // Row 22 is below the line itself, so what is found there at x 10 and 60 belongs to the
    // handles, which are fainter than the line. Halfway along, at x 35, rows 18 and 22 must be
    // empty.
    for (const auto x : { 10, 60 })
    {
        EXPECT_GT (line.getPixelAt (x, 22).getAlpha(), 0) << x;
        EXPECT_LT (line.getPixelAt (x, 22).getAlpha(), 0x99) << x;
    }

    EXPECT_EQ (line.getPixelAt (35, 22).getAlpha(), 0);
    EXPECT_EQ (line.getPixelAt (35, 18).getAlpha(), 0);

    // With a function, the flash's area runs the pack's whole height.
    compileLook ("keep ('drawSliderPackFlashOverlay');");
    auto scripted = makeLocal();
    drawn ([&] (juce::Graphics& g) { scripted->drawSliderPackFlashOverlay (g, pack, 2, { 20, 10, 10, 30 }, 0.5f); });
    // The bar starts at y 10 and is 30 high, but the script gets 0 and the pack's height of 60.
    // The horizontal position and the width are kept.
    EXPECT_EQ (text ("last.drawSliderPackFlashOverlay.area.join (',')"), "20.0,0.0,10.0,60.0");
    EXPECT_EQ ((int) last ("drawSliderPackFlashOverlay", "displayIndex"), 2);

    // Its colours are the slider's, by the pack's own keys; one that is not set is 0.
    pack.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff010203));
    pack.setColour (juce::Slider::thumbColourId, juce::Colour (0xff040506));
    pack.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff070809));
    drawn ([&] (juce::Graphics& g) { scripted->drawSliderPackFlashOverlay (g, pack, 2, { 20, 10, 10, 30 }, 0.5f); });

    // The suffix makes all four pairs the same type, which the initializer list needs, and wide
    // enough for an opaque colour. The track colour was not set on this pack, so textColour is 0.
    for (const auto& [key, expected] : { std::pair { "bgColour", 0xff010203ll }, std::pair { "itemColour", 0xff040506ll },
                                         std::pair { "itemColour2", 0xff070809ll }, std::pair { "textColour", 0ll } })
        EXPECT_EQ ((juce::int64) last ("drawSliderPackFlashOverlay", key), expected) << key;
}

TEST_F (LookAndFeelTest, ANumberTagOfMinusOneOrWithoutAFunctionIsTheTagsOwn)
{
    NumberTag tag (3.0f, 14.0f, juce::Colours::green);
    tag.setSize (20, 20);
    // Takes the interface that the scripted look shares with the tag's own drawing, so both are
    // painted through the same call and their pictures can be compared pixel by pixel.
    const auto drawn = [&tag] (NumberTag::LookAndFeelMethods& methods, int number)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        methods.drawNumberTag (g, tag, juce::Colours::green, { 0, 0, 20, 20 }, 3, 14, number);
        return image;
    };

    NumberTag::LookAndFeelMethods own;

    compileLook ("");
    auto plain = makeLocal();
    EXPECT_TRUE (haveSamePixels (drawn (*plain, 4), drawn (own, 4)));

    compileLook ("keep ('drawNumberTag');");
    auto look = makeLocal();
    // The function is registered, but the number -1 must pass it by. This comes before the call
    // with 4, as wasCalled would be true after that one.
    EXPECT_TRUE (haveSamePixels (drawn (*look, -1), drawn (own, -1)));
    EXPECT_FALSE (wasCalled ("drawNumberTag"));

    EXPECT_TRUE (isRed (drawn (*look, 4)));
    EXPECT_EQ ((int) last ("drawNumberTag", "macroIndex"), 3);
}

TEST_F (LookAndFeelTest, EachFamilyHandsItsComponentsColoursUnderItsOwnKeys)
{
    compileLook ("keep ('drawAhdsrBackground'); keep ('drawFilterBackground'); keep ('drawAnalyserBackground'); keep ('drawMatrixPeakMeter');\n"
                 "keep ('drawWavetableBackground'); keep ('drawThumbnailBackground');");
    auto look = makeLocal();

    // Every colour id gets a colour of its own, so that a key shows which id it was read from.
    const auto colourOf = [] (int id) { return (juce::int64) (0xff000000u | (((juce::uint32) id & 0xffffffu) + 1u)); };
    const auto paintWith = [&] (juce::Component& c)
    {
        for (const auto id : { 0, 1, 2, 3, 12, 13, 14, 0x400, 0x401, 0x402, 0x403, 0x404, (int) 0xff123532, (int) 0xff123533, (int) 0xff123535,
                               (int) 0xff123536 })
            c.setColour (id, juce::Colour ((juce::uint32) colourOf (id)));
    };

    AhdsrGraph envelope;
    FilterGraph filter;
    juce::Component meter, waterfall;
    VexaAudioThumbnail thumbnail;

    for (auto* c : std::initializer_list<juce::Component*> { &envelope, &filter, &meter, &waterfall, &thumbnail })
    {
        c->setSize (40, 40);
        paintWith (*c);
    }

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    const float peaks[] { 0.5f };
    look->drawAhdsrBackground (g, envelope);
    look->drawFilterBackground (g, filter);
    // The analyser's ids 12 to 14 do not overlap with the envelope's 0 to 3, so the one display
    // can stand for both families.
    look->drawAnalyserBackground (g, envelope, { 0.0f, 0.0f, 40.0f, 40.0f });
    look->drawMatrixPeakMeter (g, peaks, {}, true, 2.0f, 1.0f, meter);
    look->drawWavetableBackground (g, waterfall, true);
    look->drawThumbnailBackground (g, thumbnail, true, { 0, 0, 40, 40 });

    struct Case
    {
        const char *function, *key;
        int id;
    };

    // The keys do not follow the order of the ids in every family. The peak meter reads itemColour
    // from 2 and itemColour2 from 1, and the thumbnail takes itemColour from 2 and textColour from
    // 1, so tidying these rows into a sequence would break what scripts receive.
    for (const auto& c : { Case { "drawAhdsrBackground", "bgColour", 0 }, Case { "drawAhdsrBackground", "itemColour", 1 },
                           Case { "drawAhdsrBackground", "itemColour2", 2 }, Case { "drawAhdsrBackground", "itemColour3", 3 },
                           Case { "drawFilterBackground", "bgColour", 0x400 }, Case { "drawFilterBackground", "itemColour1", 0x401 },
                           Case { "drawFilterBackground", "itemColour2", 0x402 }, Case { "drawFilterBackground", "itemColour3", 0x403 },
                           Case { "drawFilterBackground", "textColour", 0x404 }, Case { "drawAnalyserBackground", "bgColour", 12 },
                           Case { "drawAnalyserBackground", "itemColour1", 13 }, Case { "drawAnalyserBackground", "itemColour2", 14 },
                           Case { "drawMatrixPeakMeter", "bgColour", 0 }, Case { "drawMatrixPeakMeter", "itemColour", 2 },
                           Case { "drawMatrixPeakMeter", "itemColour2", 1 }, Case { "drawMatrixPeakMeter", "textColour", 3 },
                           Case { "drawWavetableBackground", "bgColour", (int) 0xff123532 },
                           Case { "drawWavetableBackground", "itemColour", (int) 0xff123533 },
                           Case { "drawWavetableBackground", "itemColour2", (int) 0xff123535 },
                           Case { "drawWavetableBackground", "textColour", (int) 0xff123536 },
                           Case { "drawThumbnailBackground", "bgColour", 0 }, Case { "drawThumbnailBackground", "itemColour", 2 },
                           Case { "drawThumbnailBackground", "textColour", 1 } })
        EXPECT_EQ ((juce::int64) last (c.function, c.key), colourOf (c.id)) << c.function << " " << c.key;
}

TEST_F (LookAndFeelTest, TheDisplaysDrawTheirOwnColoursWithoutAFunction)
{
    compileLook ("");
    auto look = makeLocal();

    // Background, fill and line are the display's own colours 12, 13 and 14.
    struct Display : AhdsrGraph
    {
        // The colours are supplied by overriding this method rather than by setting them, so the
        // defaults pass only if they ask the display itself for ids 12, 13 and 14.
        juce::Colour getColourFor (int id) override
        {
            return id == backgroundColour ? juce::Colours::red : id == fillColour ? juce::Colours::lime : id == lineColour ? juce::Colours::blue : juce::Colour();
        }
    } display;

    display.setSize (100, 60);
    juce::Image image (juce::Image::ARGB, 100, 60, true);

    {
        juce::Graphics g (image);
        look->drawAnalyserBackground (g, display, { 0.0f, 0.0f, 50.0f, 20.0f });

        juce::Path fill;
        fill.addRectangle (60.0f, 0.0f, 20.0f, 20.0f);
        look->drawAnalyserPath (g, display, fill);

        juce::Path grid;
        // At 30.5 a line one pixel wide fills exactly row 30. The checks below can then demand the
        // pure colour in that row and nothing in rows 29 and 31. The count leaves out the first
        // and last pixel.
        grid.startNewSubPath (0.0f, 30.5f);
        grid.lineTo (100.0f, 30.5f);
        look->drawAnalyserGrid (g, display, grid);
    }

    savePicture (image, "AnalyserDefaults");
    EXPECT_EQ (countPixels (image, { 0, 0, 50, 20 }, juce::Colours::red, 0), 50 * 20);
    EXPECT_EQ (countPixels (image, { 60, 0, 20, 20 }, juce::Colours::lime, 0), 20 * 20);
    EXPECT_EQ (countPixels (image, { 1, 30, 98, 1 }, juce::Colours::blue, 0), 98) << "a line one pixel wide";
    EXPECT_EQ (countPixels (image, { 0, 29, 100, 1 }, juce::Colours::transparentBlack, 0), 100);
    EXPECT_EQ (countPixels (image, { 0, 31, 100, 1 }, juce::Colours::transparentBlack, 0), 100);

    // The envelope's background covers the whole display, wherever the display stands.
    display.setTopLeftPosition (30, 30);
    juce::Image envelope (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (envelope);
        look->drawAhdsrBackground (g, display);
    }
    EXPECT_EQ (countPixels (envelope, envelope.getBounds(), juce::Colours::red, 0), 100 * 60);
}

TEST_F (LookAndFeelTest, WithoutADrawingFunctionTheLookDrawsItsOwnDefaults)
{
    compileLook ("");
    auto look = makeLocal();
    // One image holds all the pictures: the ranges at the top, the rulers from y 50, the keyboards
    // from 100 and the menu from 125. The coordinates in the checks are in the whole image, so
    // they include these offsets.
    juce::Image image (juce::Image::ARGB, 200, 150, true);
    const auto alphaAt = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

    {
        juce::Graphics g (image);
        VexaAudioThumbnail thumbnail;
        thumbnail.setSize (200, 40);

        // A range fills what it may draw on, faintly, and outlines its own area.
        {
            const juce::Graphics::ScopedSaveState state (g);
            // The faint fill covers the whole clip region, so without this limit the enabled range
            // would also tint the right half, where the disabled one is measured.
            g.reduceClipRegion (0, 0, 100, 40);
            look->drawThumbnailRange (g, thumbnail, { 10.0f, 10.0f, 30.0f, 20.0f }, 0, juce::Colours::red, true);
        }

        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (100, 0, 100, 40);
            look->drawThumbnailRange (g, thumbnail, { 110.0f, 10.0f, 30.0f, 20.0f }, 1, juce::Colours::red, false);
        }

        // Rulers below them: five pixels wide at the start, ten anywhere else.
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, 50);
            // The ruler at 0 covers x 3 but not 7, and the one at 40 covers 48 but not 52. The
            // checks read row 60, which is row 10 of the thumbnail after the shift by 50.
            look->drawThumbnailRuler (g, thumbnail, 0);
            look->drawThumbnailRuler (g, thumbnail, 40);
        }

        // A keyboard's edge shadows, which the flat style leaves out.
        juce::Component keyboard;
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, 100);
            look->drawKeyboardBackground (g, keyboard, 90, 20);
            look->useFlatStyle = true;
            // Origins add up, so this moves from 0, 100 to 100, 100 and draws the flat version
            // beside the first. The flag is put back afterwards because the same look goes on
            // drawing.
            g.setOrigin (100, 0);
            look->drawKeyboardBackground (g, keyboard, 90, 20);
            look->useFlatStyle = false;
        }

        // A section header in white, and the menu's background from the look's own colour.
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, 125);
            g.reduceClipRegion (0, 0, 100, 25);
            look->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff204080));
            look->drawPopupMenuBackground (g, 100, 25);
            look->drawPopupMenuSectionHeader (g, { 0, 0, 100, 25 }, "HEADER");
        }
    }

    savePicture (image, "LookAndFeelDefaults");

    EXPECT_EQ (alphaAt (70, 5), 26) << "an enabled range";
    EXPECT_EQ (alphaAt (170, 5), 5) << "a disabled range";
    // The outline must add clearly to the fill, by more than 40 on top of 26 or 5. The point 25,
    // 20 lies inside the first range and still has 26, so the range's area is not filled a second
    // time.
    EXPECT_GT (alphaAt (10, 20), 26 + 40) << "the outline";
    EXPECT_GT (alphaAt (110, 20), 5 + 40);
    EXPECT_EQ (alphaAt (25, 20), 26) << "no fill inside beyond the faint one";

    EXPECT_EQ (alphaAt (3, 60), 13);
    EXPECT_EQ (alphaAt (7, 60), 0);
    EXPECT_EQ (alphaAt (48, 60), 13);
    EXPECT_EQ (alphaAt (52, 60), 0);

    // The keyboard is 90 wide: the shadows are at its left and right edge, at 1 and 88, and the
    // middle at 45 stays clear. The flat one is read at the same places moved by 100.
    EXPECT_GT (alphaAt (1, 110), 0);
    EXPECT_GT (alphaAt (88, 110), 0);
    EXPECT_EQ (alphaAt (45, 110), 0);
    EXPECT_EQ (alphaAt (101, 110), 0) << "no shadows in the flat style";
    EXPECT_EQ (alphaAt (188, 110), 0);

    EXPECT_EQ (image.getPixelAt (2, 127), juce::Colour (0xff204080));
    EXPECT_GT (countPixels (image, { 12, 125, 88, 20 }, juce::Colours::white, 60), 10) << "the header's name";
    EXPECT_EQ (countPixels (image, { 0, 125, 11, 25 }, juce::Colours::white, 60), 0) << "indented by 12";

    // Once a dialog function has failed, the button gets the default background, but its text stays off.
    const auto paintButton = [] (juce::LookAndFeel& l, const juce::String& text)
    {
        juce::TextButton button (text);
        button.setSize (80, 24);
        button.setLookAndFeel (&l);
        const auto painted = paintToImage (button);
        button.setLookAndFeel (nullptr);
        return painted;
    };

    compileLook ("laf.registerFunction ('drawDialogButton', function (g, obj) { undefinedFunction(); });");
    auto failing = makeLocal();
    // The first paint runs the function, which throws, and shows the empty recording. The second
    // finds the drawing out of use and takes the default path, so the two pictures of the same
    // button differ and their order matters.
    const auto first = paintButton (*failing, "OK");
    const auto afterFailure = paintButton (*failing, "OK");
    // A recompile replaces the script object, so both pictures of the failing look have to be
    // taken before this line.
    compileLook ("");
    auto withoutFunction = makeLocal();

    EXPECT_TRUE (haveSamePixels (afterFailure, paintButton (*withoutFunction, ""))) << "the default background without the text";
    EXPECT_EQ (first.getPixelAt (40, 12).getAlpha(), 0) << "the failing run stands in with its recording, which is empty";
    EXPECT_FALSE (haveSamePixels (paintButton (*withoutFunction, "OK"), paintButton (*withoutFunction, ""))) << "the default text";
}

TEST_F (LookAndFeelTest, ImagesAreKeptByTheirPrettyNameAndDrawnByTheFunctions)
{
    const TemporaryFolder folder;
    // Writes a 20 by 20 picture in one colour and returns its path. The stream is a temporary that
    // closes when its statement ends, so the file can be loaded as soon as the path is returned.
    const auto write = [&] (const char* name, juce::Colour colour)
    {
        juce::Image image (juce::Image::RGB, 20, 20, true);
        image.clear (image.getBounds(), colour);
        juce::PNGImageFormat().writeImageToStream (image, *(folder / name).createOutputStream());
        return (folder / name).getFullPathName();
    };

    const auto red = write ("red.png", juce::Colours::red), blue = write ("blue.png", juce::Colours::blue);
    // The file none.png was not written, so its name must not count as loaded, and the attempt
    // must not keep the rest of the script from running: the draw function is registered after it.
    compileLook ("laf.loadImage ('" + red + "', 'face');\nlaf.loadImage ('" + (folder / "none.png").getFullPathName()
                 + "', 'missing');\nlaf.registerFunction ('drawToggleButton', function (g, obj) { g.drawImage ('face', obj.area, 0, 0); });");
    auto look = makeLocal();

    EXPECT_TRUE ((bool) evaluate ("laf.isImageLoaded ('face')"));
    // Names are compared with their case, so 'Face' does not find the image kept as 'face'.
    EXPECT_FALSE ((bool) evaluate ("laf.isImageLoaded ('Face')"));
    EXPECT_FALSE ((bool) evaluate ("laf.isImageLoaded ('missing')"));

    juce::ToggleButton button;
    button.setSize (20, 20);
    button.setLookAndFeel (look.get());
    EXPECT_EQ (paintToImage (button).getPixelAt (5, 5), juce::Colours::red);

    // Another file under the same name takes the entry's place.
    run ("laf.loadImage ('" + blue + "', 'face');");
    // The draw function is still the one from the first compile. It looks the image up by name
    // when it runs, so the replaced entry shows without registering anything again.
    EXPECT_EQ (paintToImage (button).getPixelAt (5, 5), juce::Colours::blue);

    run ("laf.unloadAllImages();");
    EXPECT_FALSE ((bool) evaluate ("laf.isImageLoaded ('face')"));
    button.setLookAndFeel (nullptr);
}

} // namespace
} // namespace vexa::test
