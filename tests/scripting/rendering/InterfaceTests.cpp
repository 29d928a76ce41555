/*
 * Runs small interface scripts and checks what the user gets from them: controls, value popups,
 * drags, modal panels and rebuilds of the view. Most tests compile a script, act through a
 * synthetic mouse, a property or a line of script, and pump the message loop until the result
 * appears. A check that follows without pumping says that the effect must be there at once.
 * Controls die with each rebuild of the view while script components can be looked up again by
 * name, so tests hold old controls in a SafePointer and fetch new ones through the fixture.
 */
#include "core/controller/FontRegistry.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/services/presets/UserPresetFiles.h"
#include "core/services/presets/UserPresetHandler.h"
#include "core/support/TestModules.h"
#include "scripting/content/components/ComplexDataScriptComponent.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/rendering/InterfaceFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TimeLimits.h"
#include "support/Xlib.h"
#include "ui/controls/MouseCallbackComponent.h"
#include "ui/controls/VxComboBox.h"
#include "ui/controls/VxSlider.h"
#include "ui/controls/VxToggleButton.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/editors/SliderPack.h"
#include "ui/widgets/editors/TableEditor.h"
#include "ui/widgets/web/WebViewWrapper.h"

namespace vexa::test
{
namespace
{
TEST_F (Interface, AKnobShowsItsFrameAndDrivesItsModule)
{
    // Each frame has its number as its red.
    const TemporaryFolder folder;
    // The strip is 130 frames high, so the last frame is number 129, which still fits into the red
    // channel. A pixel's red therefore names the frame that was drawn.
    juce::Image strip (juce::Image::RGB, 40, 40 * 130, true);

    for (int frame = 0; frame < 130; ++frame)
        strip.clear ({ 0, 40 * frame, 40, 40 }, juce::Colour ((juce::uint8) frame, 0, 0));

    // The stream is a temporary that dies at the end of this statement, so the file is written out
    // and closed before the script loads it.
    juce::PNGImageFormat().writeImageToStream (strip, *(folder / "strip.png").createOutputStream());
    // Added before the script is compiled, because the script connects the knob to this module by
    // its id.
    auto* gain = add<GainEffect> (chain().getEffectChain(), "Gain");

    open (R"(const var k = Content.addKnob ("k", 100, 100);
             Content.setPropertiesFromJSON ("k", { width: 40, height: 40, numStrips: 130, showValuePopup: "Above", processorId: "Gain", parameterId: "Gain",
                                        filmstripImage: ")"
          + (folder / "strip.png").getFullPathName() + "\" });");

    // On a range of 0 to 1, the value 0.31 times the last frame's number 129 is 39.99. The
    // expected red of 39 says that the frame number is cut off; rounding would give 40.
    script->setAttribute (0, 0.31f, juce::sendNotificationAsync);
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (120, 120).getRed() == 39; }, 10000));

    WindowMouse mouse (view());
    // From 120 to 70 the mouse goes up 50 pixels. At 250 pixels for the whole range that adds 0.2,
    // so the value goes from 0.31 to about 0.51, clear of the 0.45 that the module has to pass.
    mouse.down ({ 120, 120 }).drag ({ 120, 110 }).drag ({ 120, 70 });
    EXPECT_TRUE (pumpUntil ([&] { return gain->gain > 0.45f; }, 10000));

    ASSERT_NE (findPopup(), nullptr);
    EXPECT_EQ (findPopup()->getY(), 75);
    EXPECT_NEAR (findPopup()->getBounds().getCentreX(), 120, 1);
    EXPECT_TRUE (pumpUntil ([&] { return findPopup()->getText() == juce::String (gain->gain.load(), 2); }, 10000));

    // The popup of a drag that follows at once outlasts the timer of the one before, and is placed by what it shows now.
    auto& knob = control<juce::Slider> ("k");
    mouse.up();
    // Without a notification the value jumps while the popup of the first drag may still be
    // waiting to close. The text for the minimum can then come only from a popup that reads the
    // value anew at the next press.
    knob.setValue (knob.getMinimum(), juce::dontSendNotification);
    // The press is near the knob's lower left corner. The popup must still be centred at 120, the
    // middle of the knob, so its place comes from the control and not from the mouse.
    mouse.down ({ 105, 135 });
    ASSERT_NE (findPopup(), nullptr);
    EXPECT_EQ (findPopup()->getText(), knob.getTextFromValue (knob.getMinimum()));
    EXPECT_NEAR (findPopup()->getBounds().getCentreX(), 120, 1);
    mouse.drag ({ 105, 125 });
    auto hasWaited = false;
    // The wait is longer than the delay after which a released popup closes. If the second press
    // left the first drag's timer running, the popup would be gone by the check that follows.
    juce::Timer::callAfterDelay (300, [&] { hasWaited = true; });
    ASSERT_TRUE (pumpUntil ([&] { return hasWaited; }));
    EXPECT_NE (findPopup(), nullptr);

    mouse.up();
    EXPECT_TRUE (pumpUntil ([&] { return findPopup() == nullptr; }));
}

// Each knob of the script puts one rule to the test, and the table holds what the slider must have
// made of it. The loop compares every slider with its row; the default value, the suffix and the
// tooltip are checked on single knobs after it.
TEST_F (Interface, AKnobTakesItsRangeSensitivityAndTooltipFromTheScript)
{
    open (R"(const var knobs = { tempo: { mode: "TempoSync", min: -5, max: 40 },
                                 tooWide: { min: 0, max: 200000 },
                                 skewed: { min: 0, max: 100, stepSize: 1, middlePosition: 10, defaultValue: 20, suffix: " Hz" },
                                 unskewed: { min: -10, max: 10, stepSize: 1, mouseSensitivity: 0.001 },
                                 slow: { mouseSensitivity: 2.0, tooltip: "at {VALUE}" } };
             for (name in knobs) { Content.addKnob (name, 0, 0); Content.setPropertiesFromJSON (name, knobs[name]); })");

    struct Case
    {
        const char* name;
        VxSlider::Mode mode;
        // An interval of 0 means that the row does not check the interval, as for tooWide.
        double min, max, interval, centre; // the value half way along
        bool enabled;
        int sensitivity;
    };

    // The slider's own sensitivity is 250 pixels; -1 as middle position stands for none.
    for (const auto& knob : { Case { "tempo", VxSlider::Mode::TempoSync, 0.0, 18.0, 1.0, 9.0, true, 250 },
                              Case { "tooWide", VxSlider::Mode::Linear, 0.0, 1.0, 0.0, 0.5, false, 250 },
                              Case { "skewed", VxSlider::Mode::Linear, 0.0, 100.0, 1.0, 10.0, true, 250 },
                              Case { "unskewed", VxSlider::Mode::Linear, -10.0, 10.0, 1.0, 0.0, true, 1 },
                              Case { "slow", VxSlider::Mode::Linear, 0.0, 1.0, 0.01, 0.5, true, 500 } })
    {
        auto& slider = control<VxSlider> (knob.name);
        EXPECT_EQ (slider.getMode(), knob.mode) << knob.name;
        // The tempo knob asks for -5 to 40 but gets 0 to 18, so this mode brings a range of its
        // own. The tooWide knob asks for 0 to 200000, falls back to 0 to 1 and is disabled.
        EXPECT_EQ (slider.getMinimum(), knob.min) << knob.name;
        EXPECT_EQ (slider.getMaximum(), knob.max) << knob.name;

        if (knob.interval > 0.0)
        {
            EXPECT_DOUBLE_EQ (slider.getInterval(), knob.interval) << knob.name;
        }

        // The skew is checked through its effect. For skewed the middle position 10 of 0 to 100
        // must lie half way along the slider; without a middle position it is the plain centre,
        // such as 0 for -10 to 10.
        EXPECT_NEAR (slider.valueToProportionOfLength (knob.centre), 0.5, 1.0e-6) << knob.name;
        EXPECT_EQ (slider.isEnabled(), knob.enabled) << knob.name;
        // The script's factor multiplies the 250 pixels: 2.0 gives 500. A factor of 0.001 would
        // give 0.25, and the expected 1 shows that the result never falls below one pixel.
        EXPECT_EQ (slider.getMouseDragSensitivity(), knob.sensitivity) << knob.name;
    }

    auto& skewed = control<VxSlider> ("skewed");
    EXPECT_TRUE (skewed.isDoubleClickReturnEnabled());
    EXPECT_EQ (skewed.getDoubleClickReturnValue(), 20.0);
    EXPECT_TRUE (skewed.getTextFromValue (20.0).endsWith (" Hz"));

    // The tooltip follows the value.
    auto& slow = control<VxSlider> ("slow");
    EXPECT_EQ (slow.getTooltip(), "at " + slow.getTextFromValue (slow.getValue()));
    // The notification is synchronous, so the tooltip has to be right in the next line without any
    // pumping.
    slow.setValue (0.75, juce::sendNotificationSync);
    EXPECT_EQ (slow.getTooltip(), "at " + slow.getTextFromValue (0.75));
}

TEST_F (Interface, AKnobsValuePopupSitsOnTheSideItNames)
{
    open (R"(for (side in { Left: 0, Right: 0, Below: 0 }) { Content.addKnob (side, 0, 0); }
             Content.setPropertiesFromJSON ("Left", { x: 150, y: 100, width: 40, height: 40, showValuePopup: "Left" });
             Content.setPropertiesFromJSON ("Right", { x: 150, y: 200, width: 40, height: 40, showValuePopup: "Right" });
             Content.setPropertiesFromJSON ("Below", { x: 250, y: 100, width: 100, height: 20, style: "Horizontal", showValuePopup: "Below" });)");

    WindowMouse mouse (view());

    for (const auto* name : { "Left", "Right", "Below" })
    {
        // The bounds are relative to the view and the popup's are relative to the window. They can
        // be compared directly because the view starts at the window's top left corner.
        const auto area = control (name).getBounds();
        mouse.down (area.getCentre().toFloat());
        ASSERT_NE (findPopup(), nullptr) << name;
        const auto popup = findPopup()->getBounds();
        savePicture (paintToImage (*window), juce::String ("popup") + name);

        if (juce::String (name) == "Below")
        {
            // The bar ends at 120, so its popup starts at 130.
            EXPECT_EQ (popup.getY(), area.getBottom() + 10) << "a bar leaves room";
            EXPECT_NEAR (popup.getCentreX(), area.getCentreX(), 1);
        }
        else
        {
            // The gap is ten pixels on either side. The left knob starts at 150, so its popup ends
            // at 140; the right one ends at 190, so its popup starts at 200.
            EXPECT_EQ (juce::String (name) == "Left" ? popup.getRight() : popup.getX(),
                       juce::String (name) == "Left" ? area.getX() - 10 : area.getRight() + 10)
                << name;
            EXPECT_NEAR (popup.getCentreY(), area.getCentreY(), 1) << name;
        }

        mouse.up();
        // findPopup() returns the first popup among the window's children, so the old one has to
        // be gone before the next knob is pressed, or its bounds would be read again.
        ASSERT_TRUE (pumpUntil ([&] { return findPopup() == nullptr; }, 10000));
    }
}

// Three knobs show how the style, the drag direction and the text box come out with and without a
// filmstrip. After that, single properties of one knob are changed to see which of them load the
// frames again.
TEST_F (Interface, AFilmstripKnobTurnsByItsDragDirectionAndIsRebuiltOnlyForAnotherImageCountOrScale)
{
    // Ten frames stacked, each with its number times 20 as its red.
    const TemporaryFolder folder;
    juce::Image frames (juce::Image::RGB, 40, 400, true);

    for (int frame = 0; frame < 10; ++frame)
        frames.clear ({ 0, 40 * frame, 40, 40 }, juce::Colour ((juce::uint8) (20 * frame), 0, 0));

    juce::PNGImageFormat().writeImageToStream (frames, *(folder / "strip.png").createOutputStream());
    const auto strip = (folder / "strip.png").getFullPathName();

    open (R"(Content.addKnob ("bar", 0, 0); Content.addKnob ("upDown", 100, 0); Content.addKnob ("plain", 200, 0);
             const var strip = ")" + strip + R"(";
             Content.setPropertiesFromJSON ("bar", { numStrips: 10, filmstripImage: strip, style: "Horizontal", showTextBox: true });
             Content.setPropertiesFromJSON ("upDown", { width: 40, height: 40, numStrips: 10, filmstripImage: strip,
                                                        dragDirection: "Vertical", showTextBox: false });
             Content.getComponent ("plain").set ("dragDirection", "Vertical");)");

    // A filmstrip is drawn as a knob whatever the style, and has no text box to place.
    for (const auto& [name, style, typedEntry] : { std::tuple { "bar", juce::Slider::RotaryHorizontalVerticalDrag, true },
                                                   { "upDown", juce::Slider::RotaryVerticalDrag, false },
                                                   { "plain", juce::Slider::RotaryVerticalDrag, true } })
    {
        auto& slider = control<VxSlider> (name);
        // The cast chooses the showTextBox() that reports whether an entry was opened.
        // juce::Slider has a method of the same name that returns nothing.
        auto& typing = static_cast<SliderWithShiftTextBox&> (slider);
        EXPECT_EQ (slider.getSliderStyle(), style) << name;
        EXPECT_EQ (typing.showTextBox(), typedEntry) << name;
        // showTextBox() has opened an entry where typing is allowed, so it is closed before the
        // next knob is looked at.
        typing.commitTextBox (false);
    }

    EXPECT_EQ (control<juce::Slider> ("bar").getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (control<juce::Slider> ("upDown").getTextBoxPosition(), juce::Slider::NoTextBox);
    // Attribute 1 is the second component, upDown. Its value of 1 selects the last of the ten
    // frames, number 9, whose red is 9 times 20, or 180.
    script->setAttribute (1, 1.0f, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntil ([&] { return colourAt (120, 20).getRed() == 180; }, 10000));

    // Each change is followed by one of the tooltip, which comes through in the same update.
    const auto change = [&] (const char* property, const juce::var& value, const char* tooltip)
    {
        component ("upDown")->set (property, value);
        component ("upDown")->set ("tooltip", tooltip);
        return pumpUntil ([&] { return control<juce::Slider> ("upDown").getTooltip() == tooltip; }, 10000);
    };

    // Waiting for the tooltip shows that the update has arrived. Without it, an unchanged picture
    // could just mean that the new isVertical had not reached the control yet.
    ASSERT_TRUE (change ("isVertical", false, "one"));
    EXPECT_EQ (colourAt (120, 20).getRed(), 180) << "the direction of the frames alone builds nothing";

    // Side by side, twenty frames of the 40 pixels are 2 wide each.
    ASSERT_TRUE (change ("numStrips", 20, "two"));
    const auto picture = paintToImage (view());
    savePicture (picture, "filmstrip");
    EXPECT_EQ (picture.getPixelAt (120, 20), colourAt (300, 200)) << "the background";
    EXPECT_EQ (control<juce::Slider> ("upDown").getSliderStyle(), juce::Slider::RotaryVerticalDrag) << "a new image keeps the direction";
}

TEST_F (Interface, AButtonDrawsItsFilmstripJoinsItsRadioGroupAndLearnsAsItsLastSwitchSays)
{
    // Two frames of 40 by 40 stacked, with a colour for each quarter: stacked, the second frame shows C at the
    // top left; side by side, the second frame's top left is B.
    const TemporaryFolder folder;
    const juce::Colour a (10, 0, 0), b (60, 0, 0), c (110, 0, 0), d (160, 0, 0);
    juce::Image frames (juce::Image::RGB, 40, 80, true);
    frames.clear ({ 0, 0, 20, 40 }, a);
    frames.clear ({ 20, 0, 20, 40 }, b);
    frames.clear ({ 0, 40, 20, 40 }, c);
    frames.clear ({ 20, 40, 20, 40 }, d);
    juce::PNGImageFormat().writeImageToStream (frames, *(folder / "strip.png").createOutputStream());

    open (R"(Content.addButton ("strip", 0, 0); Content.addButton ("one", 100, 0); Content.addButton ("two", 100, 50);
             Content.setPropertiesFromJSON ("strip", { width: 40, height: 40, numStrips: 2, filmstripImage: ")"
          + (folder / "strip.png").getFullPathName() + R"(" });
             for (b in ["one", "two"]) Content.getComponent (b).set ("radioGroup", 7);)");

    // Attribute 0 is the first button, strip. Switched on, it shows the second frame, whose top
    // left quarter is c while the frames are stacked.
    script->setAttribute (0, 1.0f, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpUntil ([&] { return colourAt (5, 5) == c; }, 10000));

    // Each change is followed by one of the tooltip, which comes through in the same update.
    const auto change = [&] (const char* name, const char* property, const juce::var& value, const char* tooltip)
    {
        component (name)->set (property, value);
        component (name)->set ("tooltip", tooltip);
        return pumpUntil ([&] { return control<juce::Button> (name).getTooltip() == tooltip; }, 10000);
    };

    ASSERT_TRUE (change ("strip", "isVertical", false, "side by side"));
    EXPECT_EQ (colourAt (5, 5), c) << "the direction of the frames alone builds nothing";
    // The scale is a reason to build the strip again, and only then does the isVertical set before
    // take effect. The second frame now starts at x = 20 of the image, so its left edge shows b.
    ASSERT_TRUE (change ("strip", "scaleFactor", 0.5, "smaller"));
    EXPECT_EQ (colourAt (5, 5), b);
    // A frame is half of the 40 pixels, 20 wide, and at scale 0.5 it covers 10. The pixel at 5 is
    // inside it, the one at 15 is beside it.
    EXPECT_EQ (colourAt (15, 5), colourAt (300, 200)) << "a frame of 20 by 40 at half its size";

    WindowMouse mouse (view());
    mouse.click ({ 110, 10 });
    ASSERT_TRUE (pumpUntil ([&] { return control<juce::Button> ("one").getToggleState(); }, 10000));
    mouse.click ({ 110, 60 });
    ASSERT_TRUE (pumpUntil ([&] { return control<juce::Button> ("two").getToggleState(); }, 10000));
    // No pumping here: when the second button is seen to be on, the first of the same radio group
    // has to be off already.
    EXPECT_FALSE (control<juce::Button> ("one").getToggleState());

    // Both properties switch MIDI learn: the one set last holds.
    auto& learning = control<VxToggleButton> ("one");
    EXPECT_TRUE (learning.isMidiLearnEnabled());
    ASSERT_TRUE (change ("one", "saveInPreset", false, "not saved"));
    EXPECT_FALSE (learning.isMidiLearnEnabled());
    ASSERT_TRUE (change ("one", "enableMidiLearn", true, "learns"));
    EXPECT_TRUE (learning.isMidiLearnEnabled());
}

// Compares how far equal drags move two knobs. A plain drag goes by distance, and one with the
// fine-tuning modifier goes by the speed of the mouse, which moves the knob much less for the same
// path.
TEST_F (Interface, AKnobSwapsToVelocityDragsWithTheFirstModifierOfItsFineTuning)
{
    // A right drag fine-tunes the first knob. The second carries modifiers too, but keeps the default fine tuning.
    open (R"(const var fine = Content.addKnob ("fine", 0, 0); fine.setModifiers ("FineTune", 32);
             const var plain = Content.addKnob ("plain", 0, 100); plain.setModifiers ("TextInput", 1);
             for (k in [fine, plain]) k.set ("stepSize", 0.0001);)");

    const auto dragUp = [&] (const char* name, juce::ModifierKeys keys)
    {
        auto& knob = control<juce::Slider> (name);
        const auto before = knob.getValue();
        // The drag is split into two steps of 15 pixels because velocity mode works from the
        // distance between two events. One step of 30 would give another result. Measuring the
        // difference makes the value that the knob starts from irrelevant.
        Mouse (knob, keys).down ({ 20, 40 }).drag ({ 20, 25 }).drag ({ 20, 10 }).up();
        return knob.getValue() - before;
    };

    const auto step = dragUp ("fine", {});
    EXPECT_NEAR (step, 30.0 / 250.0, 0.001) << "30 pixels of the 250 of the whole range";

    // By the speed of the mouse, each step of 15 pixels moves it by 0.2 (1 - cos (0.07 pi)), not by 0.06.
    const auto velocityStep = 2.0 * 0.2 * (1.0 - std::cos (0.07 * juce::MathConstants<double>::pi));
    EXPECT_NEAR (dragUp ("fine", juce::ModifierKeys::rightButtonModifier), velocityStep, 0.001);
    EXPECT_NEAR (dragUp ("plain", juce::ModifierKeys::ctrlModifier), velocityStep, 0.001);
    // Dragging without a key again shows that the velocity mode of the drag before did not stick.
    EXPECT_NEAR (dragUp ("plain", {}), step, 0.001);
    EXPECT_TRUE (control<juce::Slider> ("plain").getVelocityModeIsSwappable());
}

TEST_F (Interface, AValuePopupTakesTheLookThatTheScriptGaveIt)
{
    // The font size is a string and the margin has a fraction on purpose: the sizes expected below
    // are those of 20 and 5.
    open (R"(Content.setValuePopupData ({ fontSize: "20", margin: 5.7, itemColour: 0xff0000ff, itemColour2: 0xff0000ff,
                                        bgColour: 0xffff0000, textColour: 0xff00ff00 });
             Content.addKnob ("k", 100, 100).set ("showValuePopup", "Below");)");

    WindowMouse mouse (view());
    mouse.down ({ 120, 120 }).drag ({ 120, 110 }).drag ({ 120, 100 });
    ASSERT_NE (findPopup(), nullptr);

    // Margins and the font's height are whole pixels; the text's width is rounded up, and 5 added.
    auto& popup = *findPopup();
    const auto font = controller.getFonts().getFontFromString ("Default", 20.0f);
    EXPECT_EQ (popup.getWidth(), 2 * 5 + (int) std::ceil (font.getStringWidthFloat (popup.getText())) + 5);
    EXPECT_EQ (popup.getHeight(), 2 * 5 + (int) font.getHeight());
    // For a rotary knob the popup starts right at the bottom edge, without the ten pixels that a
    // horizontal bar gets.
    EXPECT_EQ (popup.getY(), 100 + control ("k").getHeight());
    EXPECT_NEAR (popup.getBounds().getCentreX(), control ("k").getBounds().getCentreX(), 1);

    const auto picture = paintToImage (popup);
    savePicture (picture, "popup");
    // The two item colours are both blue, so the fill is blue wherever it is sampled. The script's
    // bgColour is the colour of the outline, not of the fill.
    EXPECT_EQ (picture.getPixelAt (3, popup.getHeight() / 2).getBlue(), 0xff) << "the fill";
    EXPECT_EQ (picture.getPixelAt (1, popup.getHeight() / 2), juce::Colour (0xffff0000)) << "the outline, two pixels wide";

    // The text, in its own colour, in the middle of the whole popup.
    juce::Rectangle<int> text;

    // Collects the box around all pixels that are almost pure green. The limits leave out the
    // edges of the letters, where the text's green is blended with the blue fill.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto pixel = picture.getPixelAt (x, y); pixel.getGreen() > 0xc0 && pixel.getRed() < 0x40 && pixel.getBlue() < 0x40)
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), popup.getWidth() / 2, 3);
    EXPECT_NEAR (text.getCentreY(), popup.getHeight() / 2, 4);
    // Released last, because popup is a reference to a component that closes after the mouse goes
    // up.
    mouse.up();
}

// Uses the popup without an interface. Both the look and the text come from functions, so the test
// can swap them under a living popup and see that each update, and each paint, asks again.
TEST_F (Interface, AValuePopupSizesAndPaintsWithTheLookItIsGivenAtThatMoment)
{
    using Properties = ValuePopup::Properties;
    const auto& fonts = controller.getFonts();
    // JSON has no hexadecimal numbers, so the colours are decimal: 4294901760 is 0xffff0000, which
    // is read back below, and 4278255360 is 0xff00ff00.
    Properties::Ptr look = new Properties (fonts, juce::JSON::parse (R"({ "margin": 5, "fontName": "Default", "bgColour": 4294901760 })"));

    ASSERT_EQ (look->getNumDefaultableProperties(), 9);
    EXPECT_EQ (look->getDefaultablePropertyId (8).toString(), "textColour");
    EXPECT_EQ (look->getDefaultProperty (6), juce::var ((juce::int64) 0xaa222222));
    const auto [radius, border, margin] = look->getFrameMetrics();
    EXPECT_EQ (juce::Point (radius, border), juce::Point (2.0f, 2.0f));
    EXPECT_EQ (margin, 5.0f);

    // What it stores leaves its defaults out.
    const auto stored = look->toDynamicObject();
    // Three properties were given, but the font name equals its default, so just the margin and
    // the background colour are stored.
    EXPECT_EQ (stored.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ ((int) stored["margin"], 5);
    EXPECT_EQ (look->getColour (Properties::bgColour), juce::Colour (0xffff0000));

    juce::String shown = "12";
    // Both lambdas refer to the locals above, so those have to be declared first and outlive the
    // popup. Assigning to them is how the test changes what the popup sees.
    ValuePopup popup ([&] { return look; }, [&] { return shown; });
    const auto font = fonts.getFontFromString ("Default", 14.0f);
    EXPECT_EQ (popup.getHeight(), 2 * 5 + (int) font.getHeight());

    look = new Properties (fonts, juce::JSON::parse (R"({ "margin": 10, "textColour": 4278255360 })"));
    shown = "34";
    // The popup picks up the new text by itself while messages are pumped. The size is checked
    // after that, since it is updated along with the text.
    ASSERT_TRUE (pumpUntil ([&] { return popup.getText() == "34"; }));
    EXPECT_EQ (popup.getHeight(), 2 * 10 + (int) font.getHeight()) << "the look of the moment, not the one it was made with";
    EXPECT_EQ (popup.getWidth(), 2 * 10 + (int) std::ceil (font.getStringWidthFloat ("34")) + 5);
    EXPECT_EQ (paintToImage (popup).getPixelAt (1, popup.getHeight() / 2), juce::Colour (0xffffffff)) << "the new look's outline";

    look = nullptr;
    EXPECT_EQ (paintToImage (popup).getPixelAt (1, popup.getHeight() / 2).getAlpha(), 0) << "nothing to paint with";
    // Without a look there is nothing to measure the text with, so the popup keeps empty bounds
    // and does not even take the text 56.
    const ValuePopup unstyled ([] { return Properties::Ptr(); }, [] { return juce::String ("56"); });
    EXPECT_EQ (unstyled.getBounds(), juce::Rectangle<int>()) << "nor to size by";
    EXPECT_EQ (unstyled.getText(), "");
}

// The view is taken out of its tile and put into a plain component. The knob must go on working
// there, but with no tile around it the popup has no place to go.
TEST_F (Interface, AControlOutsideATileShowsNoValuePopup)
{
    open (R"(Content.addKnob ("k", 100, 100).set ("showValuePopup", "Above");)");

    juce::Component holder;
    holder.setSize (400, 300);
    holder.addAndMakeVisible (view());
    showInWindow (holder);

    WindowMouse mouse (view());
    mouse.down ({ 120, 120 }).drag ({ 120, 110 }).drag ({ 120, 70 });
    // Proves that the drag did reach the knob. Otherwise the missing popup would only show that
    // nothing was pressed.
    EXPECT_TRUE (pumpUntil ([&] { return component ("k")->getValue() != juce::var (0.0); }));
    pumpPending();

    // Searches the whole tree below a component, as a popup could have been added at any depth.
    // The lambda is given itself as an argument because it cannot name itself.
    const auto hasPopup = [] (const juce::Component& parent, const auto& self) -> bool
    {
        return std::ranges::any_of (parent.getChildren(),
                                    [&] (const juce::Component* child) { return dynamic_cast<const ValuePopup*> (child) != nullptr || self (*child, self); });
    };

    EXPECT_FALSE (hasPopup (holder, hasPopup));
    EXPECT_FALSE (hasPopup (*window, hasPopup));
    mouse.up();
    // The holder has only borrowed the view and is destroyed before the fixture's window, so the
    // view is taken out of it first.
    holder.removeChildComponent (&view());
}

TEST_F (Interface, ValuePopupsKeepTheLookTheyHadWhenTheInterfaceWasBuilt)
{
    const auto code = R"(Content.addKnob ("k", 100, 100).set ("showValuePopup", "Below");)";
    open (juce::String ("Content.setValuePopupData ({ margin: 2 });") + code);

    // Opens the popup with a drag, measures it and waits until it has closed, so that the next
    // call gets a new one. The checks inside are EXPECT, since an ASSERT returns without a value
    // and cannot be used in a lambda that returns a height; -1 stands for no popup.
    const auto popupHeight = [&]
    {
        WindowMouse mouse (view());
        mouse.down ({ 120, 120 }).drag ({ 120, 110 }).drag ({ 120, 100 });
        EXPECT_TRUE (pumpUntil ([&] { return findPopup() != nullptr && findPopup()->getText().isNotEmpty(); }));
        const auto height = findPopup() != nullptr ? findPopup()->getHeight() : -1;
        mouse.up();
        EXPECT_TRUE (pumpUntil ([&] { return findPopup() == nullptr; }));
        return height;
    };

    const auto built = popupHeight();
    ASSERT_GT (built, 0);

    // Changes the data in the running script without a compilation, so the view is not built again
    // and keeps the look it has.
    evaluate ("Content.setValuePopupData ({ margin: 12 })");
    EXPECT_EQ (popupHeight(), built) << "until the interface is built anew";

    recompile (juce::String ("Content.setValuePopupData ({ margin: 12 });") + code);
    // The larger margin adds 2 times 10 pixels to the height. It shows here since the compilation
    // made a new view.
    EXPECT_GT (popupHeight(), built);
}

// The desktop's animator is one for all the library's windows, and its timer runs until the framework is shut down with
// the last instance, on whichever thread the host lets that go from: nothing of an interface may be left on it.
TEST_F (Interface, AFadeUnderWayEndsWithTheInterface)
{
    const auto& shared = juce::Desktop::getInstance().getAnimator();
    // An animation left by something else would spoil the last check, so the test starts from an
    // idle animator.
    ASSERT_TRUE (pumpUntil ([&] { return ! shared.isAnimating(); }));
    open (R"(Content.addKnob ("k", 100, 100).set ("showValuePopup", "Below");)");

    WindowMouse mouse (view());
    mouse.down ({ 120, 120 }).drag ({ 120, 110 }).drag ({ 120, 100 });
    ASSERT_TRUE (pumpUntil ([&] { return findPopup() != nullptr && findPopup()->isShowing(); }));
    mouse.up();

    // A picture of it fades for a fifth of a second from then.
    ASSERT_TRUE (pumpUntil ([&] { return findPopup() == nullptr; }));
    // Nothing is pumped between the popup's disappearance and the check. The fade would otherwise
    // end by itself, and the check would hold whether or not the window had stopped it.
    window.reset();
    EXPECT_FALSE (shared.isAnimating());
}

// Uses one control of each kind and reads what arrives in onControl, which writes every message as
// an id, an equals sign and the value. Some inputs are given by the mouse and some by the
// control's own setter with a notification.
TEST_F (Interface, ControlsReportTheUsersInput)
{
    // Set before open(), whose compilation then takes it in. The heard that it uses is declared by
    // the fixture at the start of the script.
    setCallback (JavascriptMidiProcessor::onControl, "heard.push (number.getId() + '=' + value);");

    open (R"(Content.addComboBox ("c", 0, 0).set ("items", "A\nB\nC");
             Content.addButton ("b", 0, 40);
             Content.addLabel ("l", 0, 80);
             Content.addSliderPack ("s", 200, 0).set ("stepSequencerMode", false);
             Content.addTable ("t", 200, 150);
             Content.addViewport ("v", 0, 150);
             Content.setPropertiesFromJSON ("v", { useList: true, items: "X\nY", width: 100 });)");

    // Looks for the message anywhere in the list, as further messages may follow it. The parseInt
    // turns the comparison into 1 or 0, so that there is one known text to wait for.
    const auto hears = [&] (const char* text) { return becomes ("parseInt (heard.indexOf ('" + juce::String (text) + "') >= 0)", "1"); };
    WindowMouse mouse (view());

    control<juce::ComboBox> ("c").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (becomes ("parseInt (Content.getComponent ('c').getValue())", "3"));
    // Compares three characters so that the value may be written with or without decimals: both
    // c=3 and c=3.0 pass.
    EXPECT_TRUE (becomes ("heard[heard.length - 1].substring (0, 3)", "c=3"));

    mouse.click ({ 10, 50 });
    EXPECT_TRUE (becomes ("heard[heard.length - 1].substring (0, 3)", "b=1"));

    control<juce::Label> ("l").setText ("typed", juce::sendNotificationSync);
    EXPECT_TRUE (hears ("l=typed"));

    // The list starts at 150, so the click is 45 pixels down. With rows of 30 pixels that is the
    // second row, which has the index 1.
    mouse.click ({ 20, 195 });
    EXPECT_TRUE (hears ("v=1"));

    // Three pixels from the left edge of the pack, so the click falls on its first slider and
    // pulls it down from its start value.
    mouse.click ({ 203, 50 });
    EXPECT_TRUE (pumpUntil ([&] { return control<SliderPack> ("s").getValue (0) < 0.6; }, 10000));

    // Installed while the interface is open, so the popup of the very next drag must already use
    // the function.
    evaluate ("Content.getComponent ('t').setTablePopupFunction (function (x, y) { return 'point'; })");
    // The drag ends one pixel below the table's top, at 151. The curve there must rise above 0.8,
    // which the last check reads back at 0.5 along the table.
    mouse.click ({ 250, 158 }).down ({ 250, 158 }).drag ({ 250, 151 });
    ASSERT_NE (findPopup(), nullptr);
    EXPECT_EQ (findPopup()->getText(), "point");
    mouse.up();
    EXPECT_TRUE (becomes ("parseInt (Content.getComponent ('t').getTableValue (0.5) > 0.8)", "1"));
}

// The script's text function calls one that does not exist, so each popup here has to fall back to
// the editor's own text: the description of the point for a point, and a percentage for a bent
// segment.
TEST_F (Interface, ATablesPopupShowsTheBentCurveAndItsOwnTextWhereTheScriptsFunctionFails)
{
    open (R"(const var t = Content.addTable ("t", 0, 0);
             Content.setPropertiesFromJSON ("t", { width: 200, height: 100 });
             t.setTablePopupFunction (function (x, y) { return noSuchFunction (x, y); });)");

    auto& editor = control<TableEditor> ("t");
    ASSERT_NE (editor.getTable(), nullptr);

    // The first point, at the bottom left.
    WindowMouse (view()).down ({ 2, 98 });
    ASSERT_NE (findPopup(), nullptr);
    EXPECT_EQ (findPopup()->getText(), editor.describePoint (0.0f, 0.0f));
    WindowMouse (view()).up();

    // A right drag over the segment bends it. The popup closes soon after each step, and a new one reads its text at once.
    WindowMouse bending (view(), juce::ModifierKeys::rightButtonModifier);
    bending.down ({ 100, 50 }).drag ({ 100, 45 });
    // Waiting for the popup to close makes sure that the next step opens a new one, whose text
    // cannot be left over from the first.
    ASSERT_TRUE (pumpUntil ([&] { return findPopup() == nullptr; }));

    bending.drag ({ 100, 38 });
    // The bend of a segment is stored with the point at its end, here the last one. A value of 0.5
    // is the untouched curve, so the drag must have moved it; 0.55 would be shown as 55%.
    const auto curve = editor.getTable()->getCopyOfGraphPoints().getLast().curve;
    ASSERT_NE (curve, 0.5f);
    ASSERT_NE (findPopup(), nullptr);
    EXPECT_EQ (findPopup()->getText(), juce::String (juce::roundToInt (curve * 100.0f)) + "%");
    bending.up();
}

// Puts all twelve kinds of component into one interface and runs the same changes of position,
// enabled state and visibility over each. Properties that belong to single kinds are changed at
// the end.
TEST_F (Interface, EveryTypeAppearsAndFollowsItsProperties)
{
    open (
        R"(const var all = [ Content.addKnob ("Knob", 0, 0), Content.addButton ("Button", 130, 0), Content.addComboBox ("ComboBox", 260, 0),
                               Content.addLabel ("Label", 0, 60), Content.addImage ("Image", 130, 60), Content.addPanel ("Panel", 260, 60),
                               Content.addTable ("Table", 0, 120), Content.addSliderPack ("Pack", 130, 120),
                               Content.addAudioWaveform ("Waveform", 260, 120), Content.addViewport ("Viewport", 0, 220),
                               Content.addFloatingTile ("Tile", 130, 220), Content.addWebView ("Web", 260, 220) ];

             for (c in all) { c.set ("width", 120); c.set ("height", 50); })");

    savePicture (paintToImage (view()), "interface");
    // control() throws when the control is of another class, so getting through the call is the
    // check.
    EXPECT_NO_THROW (control<MultiChannelAudioBufferDisplay> ("Waveform"));
    EXPECT_NO_THROW (control<FloatingTile> ("Tile"));
    EXPECT_NO_THROW (control<WebViewWrapper> ("Web"));
    ASSERT_EQ (script->getScriptingContent()->getNumComponents(), 12);

    for (const auto& each : script->getScriptingContent()->getComponents())
    {
        auto* shown = view().findControlFor (each.get());
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isShowing());
        EXPECT_EQ (shown->getBounds(), each->getPosition());

        // Both changes are made before the wait, and the condition needs both, so a control that
        // follows one of them alone fails here under its own name.
        each->set ("x", 7);
        each->set ("enabled", false);
        EXPECT_TRUE (pumpUntil ([&] { return shown->getX() == 7 && ! shown->isEnabled(); }, 10000)) << shown->getName();

        each->set ("visible", false);
        EXPECT_TRUE (pumpUntil ([&] { return ! shown->isVisible(); }, 10000)) << shown->getName();
    }

    component ("Knob")->set ("max", 50.0);
    // The empty line in the middle and the one at the end must not become items, which leaves two.
    component ("ComboBox")->set ("items", "One\n\nTwo\n");
    component ("Label")->set ("text", "Changed");
    component ("Pack")->set ("max", 4.0);
    component ("Tile")->set ("ContentType", "Tabs");

    // The tile was changed last and is the only one waited for. The four others changed before it,
    // so they have to be right by then and are checked without pumping.
    EXPECT_TRUE (pumpUntil ([&] { return control<FloatingTile> ("Tile").getContainer() != nullptr; }, 10000));
    EXPECT_EQ (control<juce::Slider> ("Knob").getMaximum(), 50.0);
    EXPECT_EQ (control<juce::ComboBox> ("ComboBox").getNumItems(), 2);
    EXPECT_EQ (control<juce::Label> ("Label").getText(), "Changed");
    EXPECT_EQ (control<SliderPack> ("Pack").getData()->getRange().getEnd(), 4.0);
}

TEST_F (Interface, ATileBuildsItsPanelAgainForWhatDescribesItAndStartsOneOnAnEmptyTile)
{
    open (R"(const var tile = Content.addFloatingTile ("Tile", 0, 0);)");
    auto& tile = control<FloatingTile> ("Tile");
    ASSERT_TRUE (tile.isEmpty());

    // The panel that the tile shows now is marked: a panel built again has no mark.
    const auto mark = [&] { tile.getCurrentFloatingPanel()->getPanelComponent().getProperties().set ("shown", true); };
    const auto isMarked = [&] { return tile.getCurrentFloatingPanel()->getPanelComponent().getProperties().contains ("shown"); };

    // Every tile starts with the empty panel, and one named later is built there.
    ASSERT_EQ (run ("tile.setContentData ({ Type: 'Tabs' });"), "");
    ASSERT_TRUE (pumpUntil ([&] { return tile.getContainer() != nullptr; }, 10000));

    // The fourth item colour and whether a value applies the description again wait for the next build; the position
    // changed with them tells that they were applied.
    mark();
    // The position serves as the signal. When x has become 5, the two properties set before it
    // have been handled as well, and a mark that is still there proves that they did not build the
    // panel again.
    ASSERT_EQ (run ("tile.set ('itemColour3', 0xFF00FF00); tile.set ('updateAfterInit', false); tile.set ('x', 5);"), "");
    ASSERT_TRUE (pumpUntil ([&] { return tile.getX() == 5; }, 10000));
    EXPECT_TRUE (isMarked());

    for (const auto* change :
         { "tile.set ('bgColour', 0xFF112233);", "tile.set ('textColour', 0xFF445566);", "tile.set ('Font', 'Oxygen');",
           "tile.set ('FontSize', 20);", "tile.set ('Data', '{ \"Title\": \"Here\" }');" })
    {
        mark();
        ASSERT_EQ (run (change), "");
        // The new panel must be one with tabs again. Waiting for the container as well as the
        // missing mark shows that a rebuild does not fall back to the empty panel.
        EXPECT_TRUE (pumpUntil ([&] { return ! isMarked() && tile.getContainer() != nullptr; }, 10000)) << change;
    }
}

TEST_F (Interface, AComboBoxAndAnImageFollowTheirOwnProperties)
{
    open (R"(Content.addComboBox ("c", 0, 0).set ("text", "Pick one");
             Content.addImage ("i", 200, 0);)");

    auto& box = control<VxComboBox> ("c");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Pick one");
    EXPECT_FALSE (box.isUsingCustomPopup());

    // The font's name, style and size: the two built-in names, then one that no custom font has.
    struct FontCase
    {
        const char *name, *style;
        juce::Font expected;
    };

    for (const auto& [name, style, expected] : { FontCase { "Source Code Pro", "plain", fonts::monospace (15.0f) },
                                                 FontCase { "Oxygen", "Bold", fonts::bold (15.0f) },
                                                 FontCase { "Default", "plain", fonts::regular (15.0f) },
                                                 FontCase { "No Such Face", "Italic", juce::Font ("No Such Face", "Italic", 15.0f) } })
    {
        evaluate (juce::String ("Content.setPropertiesFromJSON ('c', { fontSize: 15, fontName: '") + name + "', fontStyle: '" + style
                  + "' })");
        // The font's name is captured by an initialiser because a plain capture by reference does
        // not work for a structured binding on every compiler.
        const auto matches = [&, &expected = expected]
        {
            // Compares names and height instead of whole fonts, so that other attributes of
            // juce::Font do not matter.
            return box.font.getTypefaceName() == expected.getTypefaceName() && box.font.getTypefaceStyle() == expected.getTypefaceStyle()
                   && box.font.getHeight() == 15.0f;
        };

        EXPECT_TRUE (pumpUntil (matches, 10000)) << name << ": " << box.font.toString();
    }

    // The text is set after the popup switch, so the wait for the text also covers the switch,
    // which is checked right after it.
    component ("c")->set ("useCustomPopup", true);
    component ("c")->set ("text", "Another");
    EXPECT_TRUE (pumpUntil ([&] { return box.getTextWhenNothingSelected() == "Another"; }, 10000));
    EXPECT_TRUE (box.isUsingCustomPopup());

    // An image without a file shows the placeholder; a level that is not one of the names means no callbacks.
    auto& image = control<MouseCallbackComponent> ("i");
    const auto background = colourAt (300, 200);
    EXPECT_NE (colourAt (225, 25), background) << "the placeholder";

    component ("i")->set ("allowCallbacks", "Clicks Only");
    EXPECT_TRUE (pumpUntil ([&] { return image.getCallbackLevel() == MouseCallbackComponent::CallbackLevel::ClicksOnly; }, 10000));
    // The level was set to clicks just before, so falling back to no callbacks is a visible change
    // and not the state the image started in.
    component ("i")->set ("allowCallbacks", "Every Other Click");
    EXPECT_TRUE (pumpUntil ([&] { return image.getCallbackLevel() == MouseCallbackComponent::CallbackLevel::NoCallbacks; }, 10000));
}

TEST_F (Interface, AChildFindsAParentThatComesAfterIt)
{
    open (R"(const var child = Content.addButton ("child", 5, 5);
             Content.addPanel ("panel", 50, 50);
             Content.addViewport ("port", 200, 0);
             child.set ("parentComponent", "panel");)");

    // The button was added first and named its parent when the panel already existed in the
    // script, but its control is made before the panel's. The parent has to be right once the view
    // is built, with no pumping.
    EXPECT_EQ (control ("child").getParentComponent(), &control ("panel"));

    component ("child")->set ("parentComponent", "port");
    // A viewport shows one component inside itself, so a child with a viewport as parent becomes
    // its viewed component and not a direct child.
    EXPECT_TRUE (pumpUntil ([&] { return control<juce::Viewport> ("port").getViewedComponent() == &control ("child"); }, 10000));

    component ("child")->set ("parentComponent", "");
    // An empty parent name brings the control back to the view itself, at the position that the
    // script gave it.
    EXPECT_TRUE (pumpUntil ([&] { return control ("child").getParentComponent() == &view(); }, 10000));
    EXPECT_EQ (control ("child").getBounds(), component ("child")->getPosition());
}

// Moves a panel and the button inside it by hand, as something other than the script might, and
// then resizes the view. Both must be put back, including the nested one, whose position is
// relative to the panel.
TEST_F (Interface, AControlMovedByOtherHandsGoesBackToItsScriptPositionWhenTheInterfaceIsResized)
{
    open (R"(Content.addPanel ("panel", 50, 50);
             Content.addButton ("child", 5, 5).set ("parentComponent", "panel");)");

    control ("child").setTopLeftPosition (30, 30);
    control ("panel").setTopLeftPosition (0, 0);
    // The width has to differ, because JUCE calls resized() only when the size changes.
    view().setSize (view().getWidth() + 10, view().getHeight());

    EXPECT_EQ (control ("child").getBounds(), component ("child")->getPosition());
    EXPECT_EQ (control ("panel").getBounds(), component ("panel")->getPosition());
}

TEST_F (Interface, ACompilationShowsItsComponentsAtOnceAndTheirMouseReachesTheViewsParent)
{
    struct Host final : juce::Component
    {
        // The name recorded is that of the component the event came from, not the host's own, so
        // the list tells which control was pressed.
        void mouseDown (const juce::MouseEvent& e) override { heard.add (e.eventComponent->getName()); }
        juce::StringArray heard;
    };

    recompile ("");
    Host host;
    host.setSize (400, 300);
    // The view is made directly from the script and placed in the host, without a tile or panel
    // between them, and before the second compilation. It must therefore build the new components
    // on its own.
    ScriptContentComponent shown (*script);
    host.addAndMakeVisible (shown);
    shown.setBounds (host.getLocalBounds());
    showInWindow (host);

    // The compilation ends on this thread, so nothing needs to be pumped.
    recompile (R"(Content.addButton ("b", 10, 10); Content.addKnob ("k", 200, 10);)");
    ASSERT_NE (shown.findControlFor (component ("b").get()), nullptr);

    // The three clicks fall on the button, the knob and the empty background. The first two are
    // passed on to the parent and the last is not.
    WindowMouse (shown).click ({ 20, 20 }).click ({ 220, 20 }).click ({ 300, 200 });
    EXPECT_EQ (host.heard.joinIntoString (" "), "b k") << "the background is the view's own";
}

TEST_F (Interface, TheViewWantsTheKeysAfterARebuildOnlyWhenTheScriptListensForThem)
{
    // Restores the interface from a copy of its own properties, which makes the view build its
    // controls again. The copy is needed because a ValueTree is a handle to shared data, so the
    // tree being read must not be the one being replaced.
    const auto rebuild = [&] { script->restoreInterfaceData (script->getScriptingContent()->getContentProperties().createCopy()); };

    open (R"(Content.addButton ("b", 10, 10);)");
    rebuild();
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("b").get()) != nullptr; }, 10000));
    EXPECT_FALSE (view().getWantsKeyboardFocus());

    recompile (R"(Content.addButton ("b", 10, 10); Content.setKeyPressCallback ("F1", function (e) {});)");
    rebuild();
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("b").get()) != nullptr; }, 10000));
    EXPECT_TRUE (view().getWantsKeyboardFocus());
}

// Checks the scroll position right after construction, in two kinds of viewport: a list, and one
// that shows a child component. After that it follows the position in both directions, from the
// script to the view and from the user's scrolling to the script.
TEST_F (Interface, AViewportIsAtTheScriptsPositionAsSoonAsItIsShown)
{
    recompile (R"(var lines = []; for (i = 0; i < 40; i++) lines.push ("line " + i);
                  Content.addViewport ("list", 0, 0);
                  Content.setPropertiesFromJSON ("list", { useList: true, items: lines.join ("\n"), width: 150, height: 100,
                                                           viewPositionY: 0.5 });
                  Content.addViewport ("port", 200, 0);
                  Content.setPropertiesFromJSON ("port", { width: 150, height: 100, viewPositionY: 0.5 });
                  Content.addPanel ("inner", 0, 0);
                  Content.setPropertiesFromJSON ("inner", { width: 100, height: 500, parentComponent: "port" });)");

    // Nothing is pumped, so what a later message would do is not seen.
    ScriptContentComponent shown (*script);
    const auto find = [&] (const char* name) { return shown.findControlFor (component (name).get()); };
    auto* list = dynamic_cast<juce::ListBox*> (find ("list"));
    auto* port = dynamic_cast<juce::Viewport*> (find ("port"));
    ASSERT_TRUE (list != nullptr && port != nullptr);

    // The position is a share of the distance that can be scrolled. The 40 rows of 30 pixels are
    // 1200 high, 100 of them are visible, so 1100 remain and 0.5 is 550.
    EXPECT_EQ (list->getViewport()->getViewPositionY(), (40 * 30 - 100) / 2);
    EXPECT_EQ (list->getViewport()->getHorizontalScrollBar().getSingleStepSize(), 20.0);
    EXPECT_EQ (list->getViewport()->getVerticalScrollBar().getSingleStepSize(), 30.0) << "a step is a row";
    ASSERT_EQ (port->getViewedComponent(), find ("inner"));
    // The same rule with a child 500 high: 400 can be scrolled, and half of that is 200. The child
    // must be in place before the position is applied, or there would be nothing to scroll.
    EXPECT_EQ (port->getViewPositionY(), (500 - 100) / 2) << "the child that took the dummy's place is scrolled too";

    component ("port")->set ("viewPositionY", 1.0);
    EXPECT_TRUE (pumpUntil ([&] { return port->getViewPositionY() == 500 - 100; }));

    port->setViewPosition (0, 100); // as the wheel would
    // 100 of the 400 pixels is 0.25. It is read without pumping, so scrolling has to write the
    // property back at once; the second view made below then starts from it.
    EXPECT_EQ ((double) component ("port")->get ("viewPositionY"), 0.25);
    ScriptContentComponent again (*script);
    EXPECT_EQ (dynamic_cast<juce::Viewport&> (*again.findControlFor (component ("port").get())).getViewPositionY(), 100)
        << "a new view keeps where the person scrolled to";
}

TEST_F (Interface, APanelShowsTheScriptsCursorAsSoonAsItIsShownAndEachNewOneAfterwards)
{
    recompile (R"(const var p = Content.addPanel ("p", 0, 0);
                  p.setMouseCursor ("CrosshairCursor", 0xffffffff, [0, 0]);)");

    // Nothing is pumped, so the cursor comes with the panel's own registration.
    ScriptContentComponent shown (*script);
    auto* control = shown.findControlFor (component ("p").get());
    ASSERT_NE (control, nullptr);
    EXPECT_EQ (control->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    // The panel's control exists already, so this change has to reach it through the message loop,
    // unlike the first cursor.
    evaluate (R"(p.setMouseCursor ("PointingHandCursor", 0xffffffff, [0, 0]))");
    EXPECT_TRUE (pumpUntil ([&] { return control->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor); }));
}

// Knobs are nested in panels with and without a cursor of their own. The nearest panel decides:
// deeper sits in inner, which has the normal cursor, so the crosshair of outer two levels up does
// not reach it.
TEST_F (Interface, AControlTakesTheCursorOfTheNearestPanelAroundIt)
{
    recompile (R"(const var outer = Content.addPanel ("outer", 0, 0);
                  outer.setMouseCursor ("CrosshairCursor", 0xffffffff, [0, 0]);
                  Content.addKnob ("inside", 0, 0);
                  Content.setPropertiesFromJSON ("inside", { parentComponent: "outer" });
                  const var inner = Content.addPanel ("inner", 0, 0);
                  Content.setPropertiesFromJSON ("inner", { parentComponent: "outer" });
                  Content.addKnob ("deeper", 0, 0);
                  Content.setPropertiesFromJSON ("deeper", { parentComponent: "inner" });
                  Content.addKnob ("alone", 200, 0);
                  const var icon = Content.createPath();
                  icon.addRectangle ([0, 0, 10, 10]);
                  const var drawn = Content.addPanel ("drawn", 200, 100);
                  drawn.setMouseCursor (icon, 0xffff0000, [0.5, 0.5]);)");

    ScriptContentComponent shown (*script);
    const auto cursorOf = [&] (const char* name) { return shown.findControlFor (component (name).get())->getMouseCursor(); };

    for (const auto& [name, cursor] : { std::pair { "inside", juce::MouseCursor (juce::MouseCursor::CrosshairCursor) },
                                        { "deeper", juce::MouseCursor (juce::MouseCursor::NormalCursor) }, // the panel between sets its own
                                        { "alone", juce::MouseCursor() } })
        EXPECT_EQ (cursorOf (name), cursor) << name;

    // There is no standard type to compare a drawn cursor with, so it has to differ from each one
    // that JUCE offers.
    for (int type = 0; type < juce::MouseCursor::NumStandardCursorTypes; ++type)
        EXPECT_NE (cursorOf ("drawn"), juce::MouseCursor ((juce::MouseCursor::StandardCursorType) type)) << "a path draws its own cursor";
}

TEST_F (Interface, TheViewTakesTheHeightOfEachNewInterfaceAndKeepsItsWidth)
{
    open (R"(Content.addButton ("b", 10, 10);)");
    // Gives the view a position and a width that no interface asked for, so that anything the new
    // interface overwrites can be seen.
    view().setBounds (5, 0, 350, 300);

    // Calls compile() instead of recompile(), since the fixture's prefix would set the size to 400
    // by 300. The new height of 180 is taken over, while the width stays 350 and not 400.
    compile (R"(Content.makeFrontInterface (400, 180); Content.addButton ("b", 10, 10);)");
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("b").get()) != nullptr; }, 10000));
    EXPECT_EQ (view().getBounds(), juce::Rectangle (5, 0, 350, 180));
}

TEST_F (Interface, APanelPaintsItsRoutineAndHearsTheMouse)
{
    // The dot starts at -100 by -100, outside the panel, so no green is painted before the first
    // click moves it.
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             const var spot = { x: -100, y: -100 };
             p.setPosition (10, 10, 200, 100);
             p.set ("allowCallbacks", "Clicks Only");
             p.setPaintRoutine (function (g)
             {
                 g.fillAll (0xff203040);
                 g.setColour (0xffff8000);
                 g.fillRect ([10, 10, 60, 30]);
                 g.setColour (0xffffffff);
                 g.setFont ("Default", 20.0);
                 g.drawAlignedText ("Level", [80, 10, 110, 30], "centred");
                 g.setColour (0xff00ff00);
                 g.fillEllipse ([spot.x - 6, spot.y - 6, 12, 12]);
             });
             p.setMouseCallback (function (e)
             {
                 if (e.clicked)
                 {
                     heard.push (e.x);
                     spot.x = e.x;
                     spot.y = e.y;
                     this.repaint();
                 }
             });)");

    const juce::Colour orange (0xffff8000), green (0xff00ff00);
    // The panel is at 10 by 10, so its orange box covers 20 to 80 across and 20 to 50 down in the
    // view. The pixel at 30 by 30 is in the box, the one at 15 by 15 shows the fill alone.
    ASSERT_TRUE (pumpUntil ([&] { return colourAt (30, 30) == orange; }, 10000));
    EXPECT_EQ (colourAt (15, 15), juce::Colour (0xff203040));
    // The area is the text's box from the script, moved by the panel's position: 80 and 10 become
    // 90 and 20.
    EXPECT_GT (countPixels (paintToImage (view()), { 90, 20, 110, 30 }, juce::Colours::white, 40), 20) << "the text";

    WindowMouse (view()).click ({ 160, 80 });
    // The click at 160 is 150 in the panel's own coordinates, which is what the callback gets. The
    // dot is then drawn around 150 by 70 in the panel, and so around the clicked pixel in the
    // view.
    EXPECT_TRUE (becomes ("heard", "[150]"));
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (160, 80) == green; }, 10000)) << "the routine runs again for the click";
    savePicture (paintToImage (view()), "panel");

    const auto child = dynamic_cast<ScriptPanel&> (*component ("p")).addChildPanel();
    child->setPosition (0, 0, 40, 40);
    // The child covers 10 to 50 in both directions of the view and so hides the orange at 30 by
    // 30. Removing it must bring the parent's painting back.
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (30, 30) != orange; }, 10000));

    child->removeFromParent();
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (30, 30) == orange; }, 10000));
}

// Drives the view's rebuild reports by hand. The start of a rebuild drops the controls at once and
// dims the background; its end lifts the dimming, but the controls come back only with the message
// that a preset was loaded.
TEST_F (Interface, AReportedRebuildEmptiesTheViewUnderAVeilUntilItEnds)
{
    open (R"(Content.addButton ("b", 0, 0);)");
    EXPECT_EQ (view().getScriptProcessor(), static_cast<JavascriptProcessor*> (script));
    const auto background = colourAt (300, 200);

    view().contentRebuildStateChanged (true);
    EXPECT_EQ (view().findControlFor (component ("b").get()), nullptr);
    // The veil must take away more than half of the brightness, a limit that leaves room for its
    // exact shade.
    EXPECT_LT (colourAt (300, 200).getRed(), background.getRed() / 2);

    view().contentRebuildStateChanged (false);
    EXPECT_EQ (colourAt (300, 200), background);
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    EXPECT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("b").get()) != nullptr; }, 10000));

    // The repaint that follows a report finds a view that went meanwhile gone.
    std::make_unique<ScriptContentComponent> (*script)->contentRebuildStateChanged (true);
    auto hasWaited = false;
    juce::Timer::callAfterDelay (200, [&] { hasWaited = true; });
    ASSERT_TRUE (pumpUntil ([&] { return hasWaited; }));

    // A view whose processor is gone has none to give.
    ScriptContentComponent orphan (*script);
    // The fixture's pointer is cleared before the processor is removed, so nothing can reach the
    // processor through it later.
    chain().getMidiProcessorChain().getHandler()->remove (std::exchange (script, nullptr));
    EXPECT_TRUE (pumpUntil ([&] { return orphan.getScriptProcessor() == nullptr; }, 10000));
}

// Counts changes of the view's children to compare rebuilds. One compilation on the message thread
// gives the number for a single rebuild, and two sent from another thread must add up to that same
// number.
TEST_F (Interface, CompilationsReportedTogetherFromAnotherThreadRebuildTheViewOnce)
{
    open (R"(Content.addKnob ("a", 0, 0); Content.addKnob ("b", 0, 100);)");

    struct ChildCounter final : juce::ComponentListener
    {
        void componentChildrenChanged (juce::Component&) override { ++count; }
        int count = 0;
    } counter;

    view().addComponentListener (&counter);

    // On the message thread the view is rebuilt at once.
    controller.sendScriptCompileMessage (script);
    // Reads the count and sets it back to zero in one step. The number itself is not fixed; it
    // only has to be above zero to serve as a measure.
    const auto perRebuild = std::exchange (counter.count, 0);
    ASSERT_GT (perRebuild, 0);

    const juce::Component::SafePointer<juce::Component> old (&control ("a"));
    std::thread compiler (
        [this]
        {
            controller.sendScriptCompileMessage (script);
            controller.sendScriptCompileMessage (script);
        });
    compiler.join();
    // The messages were sent and the thread has ended, but nothing was pumped, so the view must
    // not have been touched from the other thread.
    EXPECT_EQ (counter.count, 0);

    ASSERT_TRUE (pumpUntil ([&] { return old == nullptr; }, 10000));
    // A second rebuild would come in a message after the first. Running everything that is pending
    // gives it the chance to show up in the count.
    pumpPending();
    EXPECT_EQ (counter.count, perRebuild);
    // The counter is a local and goes before the fixture's window does, so the view must not keep
    // it as a listener.
    view().removeComponentListener (&counter);
}

TEST_F (Interface, AModalPanelDimsTheRestUntilAClickBesideIt)
{
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             p.set ("isPopupPanel", true);
             p.setIsModalPopup (true);)");

    const auto background = colourAt (300, 200);
    EXPECT_FALSE (control ("p").isVisible());

    evaluate ("p.showAsPopup (true)");
    ASSERT_TRUE (pumpUntil ([&] { return control ("p").isVisible(); }, 10000));
    EXPECT_LT (colourAt (300, 200).getRed(), background.getRed() / 2);

    WindowMouse mouse (view());
    // Inside the panel, which must stay open. The click at 300 by 200 is beside it and closes it,
    // and the script's component has to agree with the control at once.
    mouse.click ({ 40, 40 });
    EXPECT_TRUE (control ("p").isVisible());

    mouse.click ({ 300, 200 });
    EXPECT_FALSE (control ("p").isVisible());
    EXPECT_FALSE (component ("p")->isShowing());
    EXPECT_EQ (colourAt (300, 200), background);
}

TEST_F (Interface, AModalPanelThatIsNoPopupPanelOpensOverAVeilOnlyWhenShownAsAPopup)
{
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             p.setIsModalPopup (true);)");

    const auto background = colourAt (300, 200);
    EXPECT_FALSE (control ("p").isVisible());

    evaluate ("p.showAsPopup (true)");
    ASSERT_TRUE (pumpUntil ([&] { return control ("p").isVisible(); }, 10000));
    EXPECT_LT (colourAt (300, 200).getRed(), background.getRed() / 2);

    // Closed by the script this time, not by a click, and the veil has to go with the panel.
    evaluate ("p.closeAsPopup()");
    ASSERT_TRUE (pumpUntil ([&] { return ! control ("p").isVisible(); }, 10000));
    EXPECT_EQ (colourAt (300, 200), background);

    // Any change of a property makes the control follow its component again. The panel is closed,
    // so that must not turn it visible, although it is no popup panel.
    evaluate ("p.set ('enabled', false)");
    pumpPending();
    EXPECT_FALSE (control ("p").isVisible()) << "nor does a change of its switches show it";
}

TEST_F (Interface, AClickOnAPanelThatARebuildHasDroppedDoesNotReachTheScript)
{
    // Globals outlive a compilation, while the script's variables do not, so the next script can
    // still reach this panel after its own component has been replaced.
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             p.set ("allowCallbacks", "Clicks Only");
             Globals.dropped = p;)");
    const juce::Component::SafePointer<juce::Component> old (&control ("p"));
    const auto dropped = component ("p");

    // A layout restored on another thread makes its panels anew, and the script compiled after it reaches the one that
    // was dropped. The window shows that one until it is built again on the message thread.
    std::thread (
        [this, layout = script->getScriptingContent()->getContentProperties().createCopy()]
        {
            {
                // The restoring runs off the message thread here, so it takes the script lock to
                // keep other users of the script out while the components are replaced.
                const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
                script->restoreInterfaceData (layout);
            }

            recompile (R"(const var p = Content.addPanel ("p", 10, 10);
                          p.setMouseCallback (function (e) { if (e.clicked) Globals.heard.push ("new"); });
                          Globals.dropped.setMouseCallback (function (e) { if (e.clicked) Globals.heard.push ("old"); });
                          Globals.heard = [];)");
        })
        .join();

    // The script's lock is held for the whole compilation, on the scripting thread: once its last line has run, it is done.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) scaleTimeLimit (10000);

    // Waits without pumping. Pumping would let the message thread build the window again, and the
    // control of the dropped panel, which the click below needs, would be gone.
    while (evaluate ("Globals.heard") != "[]" && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    // Confirms the situation that the test needs: the script has a new component while the window
    // still shows the control of the old one.
    ASSERT_NE (component ("p"), dropped);
    ASSERT_TRUE (old != nullptr && old->isShowing());
    WindowMouse (view()).click ({ 20, 20 });

    ASSERT_TRUE (pumpUntil ([&] { return old == nullptr; }, 10000));
    pumpPending();
    // Neither name may be there. The click on the old control must not run the callback of the
    // dropped panel, nor be passed to the new one in its place.
    EXPECT_EQ (evaluate ("Globals.heard"), "[]");

    WindowMouse (view()).click ({ 20, 20 });
    EXPECT_TRUE (becomes ("Globals.heard", "[new]"));
}

TEST_F (Interface, AModalPanelShownTwiceStaysAndOneHiddenByTheScriptIsClosedUntilShownAgain)
{
    open (R"(const var p = Content.addPanel ("p", 10, 10);
             p.set ("isPopupPanel", true);
             p.setIsModalPopup (true);)");

    const auto background = colourAt (300, 200);
    auto& panel = dynamic_cast<ScriptPanel&> (*component ("p"));
    // The local has the same name as the fixture's method, so the method is called through this.
    auto* control = &this->control ("p");

    evaluate ("p.showAsPopup (true)");
    ASSERT_TRUE (pumpUntil ([&] { return control->isVisible(); }, 10000));
    // Showing it a second time must neither close the panel nor lose its state or its veil.
    view().showModalPopup (panel, *control, true);
    EXPECT_TRUE (control->isVisible());
    EXPECT_TRUE (panel.isShownAsPopup());
    EXPECT_LT (colourAt (300, 200).getRed(), background.getRed() / 2);

    // What showing it left for the content's next tick has run, so that only the hiding can close it.
    script->getScriptingContent()->getUpdateDispatcher().timerCallback();
    evaluate ("p.set ('visible', false)");
    // Hiding the component also ends its state as a popup. If that stayed set, showing it again
    // below could be taken for a panel that is already open.
    EXPECT_TRUE (pumpUntil ([&] { return ! control->isVisible() && ! panel.isShownAsPopup(); }, 10000));
    EXPECT_EQ (colourAt (300, 200), background);

    // Made visible again, it is no popup until it is shown as one.
    evaluate ("p.set ('visible', true)");
    evaluate ("p.showAsPopup (true)");
    ASSERT_TRUE (pumpUntil ([&] { return control->isVisible(); }, 10000));
    EXPECT_TRUE (panel.isShownAsPopup());
    EXPECT_LT (colourAt (300, 200).getRed(), background.getRed() / 2);
}

TEST_F (Interface, APanelTakesEachValueRangeWithALengthAndKeepsItsLastOneOtherwise)
{
    open (R"(const var p = Content.addPanel ("p", 10, 10);)");

    struct Case
    {
        const char* property;
        double value, start, end, interval;
    };

    // Each step builds on those before. A min of 10 with the max at 10 has no length, and a max of
    // 4 with that min is negative, so both keep 2 to 10. A min of 1 then fits the max of 4 that
    // was stored meanwhile, and the range becomes 1 to 4.
    for (const auto& [property, value, start, end, interval] :
         { Case { "max", 10.0, 0.0, 10.0, 0.0 }, { "min", 2.0, 2.0, 10.0, 0.0 }, { "stepSize", 0.5, 2.0, 10.0, 0.5 },
           { "min", 10.0, 2.0, 10.0, 0.5 }, { "max", 4.0, 2.0, 10.0, 0.5 }, { "min", 1.0, 1.0, 4.0, 0.5 } })
    {
        component ("p")->set (property, value);
        // Runs the content's tick by hand, so that every value is applied before the next one is
        // set. Otherwise several could come through together and the steps between would not be
        // seen.
        script->getScriptingContent()->getUpdateDispatcher().timerCallback();
        pumpPending();

        const auto range = control<MouseCallbackComponent> ("p").getValueRange();
        EXPECT_EQ (juce::Point (range.start, range.end), juce::Point (start, end)) << property << " " << value;
        EXPECT_EQ (range.interval, interval) << property << " " << value;
    }
}

TEST_F (Interface, AttachedListenersGetEventsOfTheirOwnAndMenuChoices)
{
    struct : Prompts
    {
        // Answers the menu at once with the second choice and notes each item's text, followed by
        // a comma if it can be chosen and a minus if not.
        void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
        {
            for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
                shown << i.getItem().text << (i.getItem().isEnabled ? "," : "-");

            reply (2);
        }

        juce::String shown;
    } prompts;

    controller.setPrompts (&prompts);
    open (R"(Content.addPanel ("p", 0, 0); function note (c, e) { heard.push (e); })");

    auto* callable = objectAs<WeakCallbackHolder::CallableObject> (script->getScriptEngine()->evaluate ("note"));
    component ("p")->addMouseListener ({ .callable = callable, .callbackLevel = 2 });
    // The functions are given an index that counts from 0. The second entry is the dynamic one,
    // whose text is its index 1, and the third, index 2, is disabled, which gives A,1,B- for the
    // menu.
    component ("p")->addMouseListener ({ .callable = callable,
                                         .callbackLevel = 1,
                                         .enabledFunction = [] (int index) { return index != 2; },
                                         .textFunction = [] (int index) { return index; },
                                         .itemsFunction = [] { return juce::StringArray ("A", "{DYNAMIC}", "B"); } });

    // The listeners were attached after the window was built. The preset message builds the view
    // again, and the new controls pick them up.
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    WindowMouse (view()).click ({ 10, 10 }).click ({ 60, 10 });
    // Two clicks leave four entries, two for each, so the second click starts at index 2. The
    // listener with the menu must not add any for a left click.
    EXPECT_EQ (evaluate ("[heard.length, heard[0].x, heard[2].x]"), "[4, 10, 60]");

    WindowMouse (view(), juce::ModifierKeys::rightButtonModifier).click ({ 10, 40 });
    EXPECT_EQ (prompts.shown, "A,1,B-");
    // The reply was 2, counted from 1, and the script is told the index 1, counted from 0.
    EXPECT_EQ (evaluate ("parseInt (heard.indexOf (1) >= 0)"), "1");
    // The prompts are a local, so the controller has to let go of them before the test ends.
    controller.setPrompts (nullptr);
}

TEST_F (Interface, AListenersMenuCountsOnlyItsChoicesAndMarksThemDisabledOrTicked)
{
    struct : Prompts
    {
        void chooseFromMenu (const juce::PopupMenu& menu, juce::Component*, Reply<int> reply) override
        {
            juce::StringArray items;

            // The second argument makes the iterator go into sub-menus, so their items are listed
            // right after the item that opens them.
            for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
            {
                const auto& item = i.getItem();
                // The list writes a header with #, a separator as a bar, and each choice with its
                // number, then * if it is ticked and - if it is disabled.
                items.add (item.isSectionHeader ? "#" + item.text
                           : item.isSeparator
                               ? juce::String ("|")
                               : item.text + ":" + juce::String (item.itemID) + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-"));
            }

            shown = items.joinIntoString (" ");
            reply (3);
        }

        juce::String shown;
    } prompts;

    controller.setPrompts (&prompts);
    open (R"(Content.addPanel ("p", 0, 0); function note (c, index) { heard.push (index); })");

    auto* callable = objectAs<WeakCallbackHolder::CallableObject> (script->getScriptEngine()->evaluate ("note"));
    // Only real choices are counted, not the title or the separator: A, B, C, D and E have the
    // indices 0 to 4 and the numbers 1 to 5. B and C are disabled by the function, D by the tildes
    // around its name. D is ticked, so the sub-menu is too.
    component ("p")->addMouseListener (
        { .callable = callable,
          .callbackLevel = 1,
          .tickedFunction = [] (int index) { return index == 0 || index == 3; },
          .enabledFunction = [] (int index) { return index != 1 && index != 2; },
          .itemsFunction = [] { return juce::StringArray ("**Title**", "A", "___", "B", "Sub::C", "Sub::~~D~~", "E"); } });

    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("p").get()) != nullptr; }, 10000));
    WindowMouse (view(), juce::ModifierKeys::rightButtonModifier).click ({ 10, 10 });

    // A sub-menu comes after its item, which takes no number and is ticked for a ticked choice inside.
    EXPECT_EQ (prompts.shown, "#Title A:1* | B:2- Sub:0* C:3- D:4*- E:5");
    // Number 3 is C, with the index 2.
    EXPECT_TRUE (becomes ("heard", "[2]"));
    controller.setPrompts (nullptr);
}

// The drag data shared by several tests. Running it starts no drag: a test first presses the mouse
// on p and then calls startInternalDrag. The callback writes 1 or 0 for whether the target was
// valid, followed by the target's name, so a drop on the button gives 1target and one on nothing
// gives 0.
constexpr auto dragScript = R"(const var p = Content.addPanel ("p", 0, 0);
                               Content.addButton ("target", 200, 0);
                               const var drag = { paintRoutine: function (g, o) { g.fillAll (0xffff0000); },
                                                  isValid: function (id) { return id == "target"; },
                                                  dragCallback: function (valid, id) { heard.push (parseInt (valid) + id); } };)";

TEST_F (Interface, ADragTellsTheScriptWhereItEnded)
{
    open (dragScript);
    WindowMouse mouse (view());
    mouse.down ({ 10, 10 }).drag ({ 30, 10 });

    // Starting with an object that has none of the functions comes first on purpose. The proper
    // start after it has to work as if the first had not happened.
    evaluate ("p.startInternalDrag ({})");
    evaluate ("p.startInternalDrag (drag)");
    ASSERT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive(); }, 10000)) << "data without functions must not block the next drag";

    mouse.drag ({ 220, 10 });
    // The button starts at 200, so 220 is over it.
    EXPECT_EQ (evaluate ("Content.getComponentUnderDrag()"), "target");

    mouse.up();
    EXPECT_TRUE (becomes ("heard", "[1target]"));
    ASSERT_TRUE (pumpUntil ([&] { return ! view().isDragAndDropActive(); }, 10000)) << "the image fades";

    // Over no component, and with a second start that is ignored.
    mouse.down ({ 10, 10 }).drag ({ 30, 10 });
    evaluate ("p.startInternalDrag (drag)");
    ASSERT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive(); }, 10000));
    // Starts a drag while one is under way. The list must grow by a single entry at the end, so
    // the second start may not report a drop of its own.
    evaluate ("p.startInternalDrag (drag)");

    // The path crosses the target before it ends over the empty background. What counts is where
    // the mouse is at the end, so the name has to be empty again.
    mouse.drag ({ 220, 10 }).drag ({ 300, 250 });
    EXPECT_EQ (evaluate ("Content.getComponentUnderDrag()"), "");
    savePicture (paintToImage (*window), "drag");

    mouse.up();
    EXPECT_TRUE (becomes ("heard", "[1target, 0]"));
    EXPECT_FALSE (view().isDragAndDropActive());
}

// Removes the processor under a view that was showing its controls. The view must notice, drop its
// processor, and show and accept nothing more.
TEST_F (Interface, AViewWhoseProcessorIsGoneIsEmptyAndTakesNoInput)
{
    recompile (R"(Content.addButton ("b", 10, 10);)");
    ScriptContentComponent view (*script);
    view.setSize (400, 300);
    ASSERT_NE (view.findControlFor (component ("b").get()), nullptr);
    EXPECT_TRUE (view.isEnabled());

    // Clears the fixture's pointer along with the removal, as the processor is not to be used
    // after this.
    chain().getMidiProcessorChain().getHandler()->remove (std::exchange (script, nullptr));
    ASSERT_TRUE (pumpUntil ([&] { return view.getProcessor() == nullptr; }, 10000));
    EXPECT_FALSE (view.isEnabled());
    EXPECT_TRUE (std::none_of (view.getChildren().begin(), view.getChildren().end(), [] (auto* child) { return child->isVisible(); }));
}

// Builds the controls again between the start of a drag and its release. The panel that the drag
// started from is destroyed on the way, so the end of the drag cannot depend on that control.
TEST_F (Interface, ADragUnderWayWhenTheInterfaceIsBuiltAgainStillTellsTheScriptWhereItEnded)
{
    open (dragScript);
    const juce::Component::SafePointer<juce::Component> oldPanel (&control ("p"));
    WindowMouse mouse (view());
    mouse.down ({ 10, 10 }).drag ({ 30, 10 });
    evaluate ("p.startInternalDrag (drag)");
    ASSERT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive(); }, 10000));
    mouse.drag ({ 220, 10 });

    script->restoreInterfaceData (script->getScriptingContent()->getContentProperties().createCopy());
    // Both halves are needed: the old panel has to be gone and the new one has to be there, or the
    // release would not fall on a rebuilt interface.
    ASSERT_TRUE (pumpUntil ([&] { return oldPanel == nullptr && view().findControlFor (component ("p").get()) != nullptr; }, 10000));
    EXPECT_TRUE (view().isDragAndDropActive()) << "the drag goes on over the new controls";

    mouse.up();
    EXPECT_TRUE (becomes ("heard", "[1target]"));
    EXPECT_TRUE (pumpUntil ([&] { return ! view().isDragAndDropActive(); }, 10000));
}

TEST_F (Interface, ADragImageHasTheAreaOfItsDataSitsAtItsOffsetAndIsPaintedAtTheZoomOfTheWindow)
{
    // Red, with a blue stripe half a pixel wide at the left.
    open (R"(const var p = Content.addPanel ("p", 0, 0);
             const var drag = { area: [5, 5, 40, 20], offset: [-10.7, -3.2],
                                paintRoutine: function (g, o) { g.fillAll (0xffff0000); g.setColour (0xff0000ff); g.fillRect ([0, 0, 0.5, 20]); },
                                dragCallback: function (valid, id) { heard.push (id); } };)");

    // The one child of the view that JUCE adds for a drag: on top, and deaf to the mouse.
    const auto findImage = [&]() -> juce::Component*
    {
        for (auto* child : view().getChildren())
        {
            bool takesClicks = true, childrenTakeClicks = true;
            child->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);

            if (child->isAlwaysOnTop() && ! takesClicks && ! childrenTakeClicks)
                return child;
        }

        return nullptr;
    };

    // Takes a picture at twice the size, where half a pixel becomes a whole one. Pure blue next to
    // pure red means that the image was painted with enough pixels; an image painted at the normal
    // scale has a blend of both in its first pixel.
    const auto blueAtTheLeft = [] (juce::Component& image)
    {
        const auto picture = image.createComponentSnapshot (image.getLocalBounds(), true, 2.0f);
        const auto pixel = picture.getPixelAt (0, 10);
        return pixel.getBlue() == 0xff && pixel.getRed() == 0 && picture.getPixelAt (1, 10).getRed() == 0xff;
    };

    // Returns the mouse with its button still down, so the caller goes on with the same drag and
    // decides when to release it.
    const auto startDrag = [&]
    {
        WindowMouse mouse (view());
        mouse.down ({ 10, 10 }).drag ({ 30, 10 });
        evaluate ("p.startInternalDrag (drag)");
        EXPECT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive() && findImage() != nullptr; }, 10000));
        return mouse;
    };

    auto mouse = startDrag();
    ASSERT_NE (findImage(), nullptr);

    // The offset, cut to (-10, -3), puts the image's point (10, 3) under the mouse.
    mouse.drag ({ 40, 20 });
    // The mouse is at (40, 20). Less the (10, 3) of the offset, that puts the image's corner at
    // (30, 17), and its size of 40 by 20 is the one in the script's area.
    EXPECT_EQ (findImage()->getBounds(), juce::Rectangle (30, 17, 40, 20));
    EXPECT_FALSE (blueAtTheLeft (*findImage())) << "at the window's own scale, half a pixel is a blend";

    // The area also leaves an invisible child in the panel, at the place and size that the script
    // named.
    const auto children = control ("p").getChildren();
    EXPECT_TRUE (std::any_of (children.begin(), children.end(),
                              [] (auto* child) { return child->getBounds() == juce::Rectangle (5, 5, 40, 20) && ! child->isVisible(); }))
        << "the area is the source of the drag";

    mouse.up();
    ASSERT_TRUE (becomes ("heard.length", "1"));
    ASSERT_TRUE (pumpUntil ([&] { return ! view().isDragAndDropActive(); }, 10000));

    window->setTransform (juce::AffineTransform::scale (2.0f));
    mouse = startDrag();
    ASSERT_NE (findImage(), nullptr);
    // The image keeps its size in the view's own coordinates although the window is zoomed by 2.
    // The zoom goes into the number of pixels instead.
    EXPECT_EQ (findImage()->getLocalBounds(), juce::Rectangle (0, 0, 40, 20));
    EXPECT_TRUE (blueAtTheLeft (*findImage())) << "an image of twice as many pixels";
    mouse.up();
}

TEST_F (Interface, DataComponentsThatOutliveARebuildTellOnlyTheControlsBuiltAfterIt)
{
    open (R"(const var t = Content.addTable ("t", 0, 0);
             const var s = Content.addSliderPack ("s", 0, 100);
             const var w = Content.addAudioWaveform ("w", 0, 200);
             const var tableData = Engine.createAndRegisterTableData (0);
             const var packData = Engine.createAndRegisterSliderPackData (0);
             const var audioData = Engine.createAndRegisterAudioFile (0);)");

    const juce::Component::SafePointer<juce::Component> oldTable (&control ("t")), oldPack (&control ("s")), oldWaveform (&control ("w"));
    // Builds the view again while the script's components stay. The old controls are then dead,
    // but the components they had been connected to live on.
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    ASSERT_TRUE (pumpUntil ([&] { return oldTable == nullptr && oldPack == nullptr && oldWaveform == nullptr; }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("w").get()) != nullptr; }, 10000));

    // Each component tells its controls that it has other data now. Had an old control stayed
    // connected, this would reach a destroyed object; the new ones have to show the new data.
    evaluate ("t.referToData (tableData); s.referToData (packData); w.referToData (audioData);");
    auto& table = dynamic_cast<ComplexDataScriptComponent&> (*component ("t"));
    auto& pack = dynamic_cast<ComplexDataScriptComponent&> (*component ("s"));
    EXPECT_TRUE (pumpUntil ([&] { return control<TableEditor> ("t").getTable() == table.getUsedDataObject().get(); }, 10000));
    EXPECT_TRUE (pumpUntil ([&] { return control<SliderPack> ("s").getData() == pack.getUsedDataObject().get(); }, 10000));
}

TEST_F (Interface, AComponentsRepaintMessageRepaintsItsWholeControl)
{
    // Stands in for the control's cached picture to see its repaint requests. JUCE calls
    // invalidateAll() for the whole component and invalidate() for a part, so only whole repaints
    // are counted here.
    struct RepaintCounter final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++whole > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}

        int whole = 0;
    };

    open (R"(Content.addKnob ("k", 0, 0);)");
    // The control takes ownership of the counter. The plain pointer is good until the cached image
    // is set to null at the end, which deletes it.
    auto* counter = new RepaintCounter;
    control ("k").setCachedComponentImage (counter);

    const auto isQuiet = [&]
    {
        auto hasWaited = false;
        counter->whole = 0;
        juce::Timer::callAfterDelay (300, [&] { hasWaited = true; });
        return pumpUntil ([&] { return hasWaited; }) && counter->whole == 0;
    };

    // Building the interface may cause repaints for a while. Up to three windows of 300
    // milliseconds are tried, and one without a whole repaint is enough to start from.
    ASSERT_TRUE (isQuiet() || isQuiet() || isQuiet());
    component ("k")->getRepaintBroadcaster().sendMessage (juce::sendNotificationSync, false);
    EXPECT_TRUE (pumpUntil ([&] { return counter->whole > 0; }, 10000));
    control ("k").setCachedComponentImage (nullptr);
}

TEST_F (Interface, AnEmptyViewportShowsAFaintGradientInsideABrightFrame)
{
    // Without scroll bars, nothing but the gradient and the frame is drawn in the viewport.
    open (R"(const var v = Content.addViewport ("v", 50, 50);
             v.set ("width", 100); v.set ("height", 100);
             v.set ("scrollBarThickness", 0);)");

    const auto background = colourAt (20, 20);
    const auto inside = colourAt (52, 52), frame = colourAt (50, 80);

    // White at alpha 0x33 over what lies beneath, where the gradient starts.
    EXPECT_NEAR (inside.getRed(), background.getRed() + (0xff - background.getRed()) * 0x33 / 0xff, 4);
    EXPECT_GT (frame.getRed(), inside.getRed() + 0x40);
    // The viewport covers 50 to 149, so 151 is just outside its right edge.
    EXPECT_EQ (colourAt (151, 80), background);
}

// Rebuilds the interface while as much as possible is going on: a pressed mouse, a drag, an open
// text input, a label being edited and, for one start, a value popup. Each of the two ways to
// rebuild is tried with the mouse on the panel, the knob and the label.
TEST_F (Interface, SurvivesRebuildsInTheMiddleOfEverything)
{
    const auto code = juce::String (dragScript) + R"(Content.addKnob ("k", 0, 100).set ("showValuePopup", "Above");
                                                     Content.addLabel ("l", 200, 100).set ("updateEachKey", true);)";
    open (code);

    // A compilation and the loading of a preset both build the view again, but by different paths,
    // so each has to clean up after what was open.
    const std::function<void()> rebuilds[] { [&] { recompile (code); },
                                             [&] { controller.getLockFreeDispatcher().sendPresetLoadMessage (false); } };

    for (const auto& rebuild : rebuilds)
    {
        for (const auto& start : { juce::Point { 10.0f, 10.0f }, { 20.0f, 120.0f }, { 210.0f, 110.0f } })
        {
            WindowMouse mouse (view());
            mouse.down (start).drag (start.translated (0.0f, 20.0f));
            evaluate ("p.startInternalDrag (drag)");
            evaluate ("Content.showModalTextInput ({ x: 300, y: 250, width: 80, height: 20 }, function (ok, text) { heard.push (text); })");
            ASSERT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive(); }, 10000));
            control<juce::Label> ("l").showEditor();

            const juce::Component::SafePointer<juce::Component> old (&control ("k"));
            rebuild();
            // The old knob being gone is the proof that the rebuild took place. Its popup must
            // have gone with it, as nothing would be left to close it.
            ASSERT_TRUE (pumpUntil ([&] { return old == nullptr; }, 10000));
            EXPECT_EQ (findPopup(), nullptr);

            // The release is sent through the window, since the control that was pressed no longer
            // exists. The drag has to end even so.
            WindowMouse (*window).drag ({ 220, 10 }).up();
            EXPECT_TRUE (pumpUntil ([&] { return ! view().isDragAndDropActive(); }, 10000));
        }
    }
}

// Does the same with loads that run on their own threads, with an audio thread running. The user
// preset keeps the window and restores values; the compilation and the whole preset build it
// again. Each has to finish before the next begins.
TEST_F (Interface, SurvivesPresetsAndCompilationsOnTheirOwnThreadsInTheMiddleOfEverything)
{
    open (juce::String (dragScript) + R"(Content.addKnob ("k", 0, 100).set ("showValuePopup", "Above");
                                        Content.addLabel ("l", 200, 100).set ("updateEachKey", true);)");

    // Set before the user preset and the whole one are taken, so 0.25 is stored in both. A drag
    // changes the knob before the load, and the load must bring this value back.
    component ("k")->setValue (0.25);
    const auto userPreset = createUserPreset (controller);
    const auto container = juce::ValueTree ("extended_snippet", {}, { chain().exportAsValueTree() });
    // Both have to hold: samples may still be loading, or a task may still be waiting for the
    // audio to stop.
    const auto hasFinished = [&]
    { return ! controller.getSampleManager().isPreloading() && ! controller.getKillStateHandler().hasPendingTickets(); };
    const TestAudioThread audio (controller);

    // A compilation ends on the message thread after the thread that compiled has finished, and the window is built again then.
    struct Compilations final : GlobalScriptCompileListener
    {
        void scriptWasCompiled (Processor* processor) override { compiled.push_back (processor); }
        std::vector<Processor*> compiled;
    } compilations;
    controller.addScriptListener (&compilations);
    // Looks for the processor that is first in the chain now. After a whole preset this is another
    // object than before, so a compilation of the old one does not count.
    const auto hasCompiled = [&]
    { return std::ranges::count (compilations.compiled, chain().getMidiProcessorChain().getChildProcessor (0)) > 0; };

    struct Load
    {
        const char* name;
        std::function<void()> start;
        bool rebuildsTheWindow;
    };

    const Load loads[] { { "compilation", [&] { script->compileScript(); }, true },
                         { "user preset", [&] { controller.getUserPresetHandler().loadUserPresetFromValueTree (userPreset, {}, {}); },
                           false },
                         { "whole preset", [&] { controller.loadPresetFromValueTree (container); }, true } };

    for (const auto& load : loads)
    {
        for (const auto& start : { juce::Point { 10.0f, 10.0f }, { 20.0f, 120.0f }, { 210.0f, 110.0f } })
        {
            SCOPED_TRACE (load.name);

            WindowMouse mouse (view());
            mouse.down (start).drag (start.translated (0.0f, -20.0f));
            evaluate ("p.startInternalDrag (drag)");
            evaluate ("Content.showModalTextInput ({ x: 300, y: 250, width: 80, height: 20 }, function (ok, text) { heard.push (text); })");
            ASSERT_TRUE (pumpUntil ([&] { return view().isDragAndDropActive(); }, 10000));
            control<juce::Label> ("l").showEditor();
            typeText (*control<juce::Label> ("l").getCurrentTextEditor(), "typed");

            const juce::Component::SafePointer<juce::Component> old (&control ("k"));
            // Cleared right before the load starts, so that a compilation from an earlier round
            // cannot satisfy the wait.
            compilations.compiled.clear();
            load.start();
            ASSERT_TRUE (pumpUntil (hasFinished));

            // A whole preset makes another processor, which the window finds as the preset's load ends. Until the
            // compilation has ended on the message thread, and what that posted has run, the window may still be built
            // again, which would cut off the next drag.
            if (load.rebuildsTheWindow)
            {
                ASSERT_TRUE (pumpUntil (hasCompiled));
                pumpPending();

                // The fixture's pointer still names the processor from before the load. It is
                // moved to the new one, as evaluate() and component() work through it, and the
                // view is told to build itself for that processor.
                if (script != dynamic_cast<JavascriptMidiProcessor*> (chain().getMidiProcessorChain().getChildProcessor (0)))
                {
                    script = dynamic_cast<JavascriptMidiProcessor*> (chain().getMidiProcessorChain().getChildProcessor (0));
                    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
                }

                ASSERT_TRUE (pumpUntil ([&] { return old == nullptr && view().findControlFor (component ("k").get()) != nullptr; }, 10000));
                EXPECT_EQ (findPopup(), nullptr);
            }

            else
            {
                // The window was not built again, so there is no old control to wait for. The
                // value from the preset tells that the load has been applied.
                EXPECT_TRUE (becomes ("Content.getComponent ('k').getValue()", "0.25"));
            }

            WindowMouse (*window).drag ({ 220, 10 }).up();
            EXPECT_TRUE (pumpUntil ([&] { return ! view().isDragAndDropActive(); }, 10000));
        }
    }

    // The window still works.
    WindowMouse (view()).down ({ 20, 120 }).drag ({ 20, 110 }).drag ({ 20, 60 }).up();
    EXPECT_TRUE (pumpUntil ([&] { return (float) component ("k")->getValue() > 0.3f; }, 10000));
}

// A macro's connection stores the index of a component and its name. Index 0 was connected under a
// name that no component has, so it is released when the interface is built, while index 1 still
// matches j and stays with macro 1.
TEST_F (Interface, AMacroLetsGoOfAnIndexWhoseComponentIsAnotherNow)
{
    const auto code = R"(Content.addKnob ("k", 0, 0); Content.addKnob ("j", 0, 60);)";
    recompile (code);
    chain().addControlledParameter (0, script->getId(), 0, "gone", {});
    chain().addControlledParameter (1, script->getId(), 1, "j", {});

    open (code);
    EXPECT_EQ (chain().getMacroControlIndexForProcessorParameter (script, 0), -1);
    EXPECT_EQ (chain().getMacroControlIndexForProcessorParameter (script, 1), 1);
}

TEST_F (Interface, APanelDragsFilesOutOfTheWindowWithTheSystemsDragUntilTheButtonIsReleased)
{
    // The system's drag grabs the real pointer, and only the display's own button release ends it.
    const auto pointer = [this] (const juce::String& actions)
    {
        // The tool runs as a process of its own, and messages are pumped until it ends, because
        // the window must handle its events meanwhile. The events that are left are then delivered
        // directly.
        juce::ChildProcess xdotool;

        if (! xdotool.start ("xdotool " + actions) || ! pumpUntil ([&] { return ! xdotool.isRunning(); }))
            return false;

        if (window != nullptr && window->getPeer() != nullptr)
            deliverWindowEvents (window->getPeer()->getNativeHandle());

        return true;
    };

    // Releases the button when the test ends in any way, also by a failed ASSERT. The real pointer
    // is shared by the whole display, so a button left down would disturb whatever runs next.
    struct Release
    {
        std::function<bool (const juce::String&)> pointer;
        ~Release() { pointer ("mouseup 1"); }
    };

    const TemporaryFolder folder;
    const auto kick = folder / "kick.wav";
    ASSERT_TRUE (kick.create().wasOk());

    // The callback comes with every movement of the drag, and the test for an empty heard makes
    // sure that only the first one starts the system's drag. JSON::toString adds the quotes and
    // escapes the path, so that it is a valid string in the script.
    open (R"(const var p = Content.addPanel ("p", 0, 0);
             p.set ("width", 200); p.set ("height", 200); p.set ("allowCallbacks", "All Callbacks");
             p.setMouseCallback (function (event)
             {
                 if (event.drag && heard.length == 0)
                     heard.push (this.startExternalFileDrag ()"
          + juce::JSON::toString (kick.getFullPathName()) + R"(, false, function () { heard.push ("ended"); }) ? "started" : "refused");
             });)");

    const auto start = view().getScreenPosition() + juce::Point (50, 50);
    // Created before the button goes down, so that there is no way out of the test with the button
    // held.
    const Release release { pointer };
    ASSERT_TRUE (pointer ("mousemove " + juce::String (start.x) + " " + juce::String (start.y)
                          + " mousedown 1 mousemove_relative -- 10 10 mousemove_relative -- 10 10"));
    ASSERT_TRUE (becomes ("heard.join (',')", "started"));

    // The drag starts on the message thread after the script asked: what is posted now runs after it has started.
    bool posted = false;
    juce::MessageManager::callAsync ([&posted] { posted = true; });
    ASSERT_TRUE (pumpUntil ([&] { return posted; }));
    // The end must not be reported while the button is held, even though the system's drag has
    // started by now.
    EXPECT_EQ (evaluate ("heard.join (',')"), "started") << "the drag lasts while the button is held";

    ASSERT_TRUE (pointer ("mouseup 1"));
    EXPECT_TRUE (becomes ("heard.join (',')", "started,ended"));
}

TEST_F (Interface, AWaveformsFileBrowserStartsInTheFolderThatTheScriptGaveIt)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own chooser would open, which no test can answer";

    const TemporaryFolder folder;
    ASSERT_TRUE ((folder / "samples").createDirectory().wasOk());
    // The script names the folder by way of the temporary directory and the folder's name, so the
    // path is put together by the script's own file functions.
    open (R"(const var w = Content.addAudioWaveform ("w", 0, 0);
             w.set ("width", 300); w.set ("height", 100); w.set ("processorId", "Script");
             w.setDefaultFolder (FileSystem.getFolder (FileSystem.Temp).getChildFile (")"
          + folder.get().getFileName() + R"(").getChildFile ("samples"));)");
    ASSERT_TRUE (pumpUntil ([&] { return view().findControlFor (component ("w").get()) != nullptr; }, 10000));

    WindowMouse (view(), juce::ModifierKeys::rightButtonModifier).click ({ 150, 50 });
    juce::Component* dialog = nullptr;
    // The assignment in the condition keeps the dialog that ended the wait, so it does not have to
    // be looked up a second time.
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = juce::Component::getCurrentlyModalComponent()) != nullptr; }, 10000));

    auto* browser = findDescendant<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot().getFullPathName(), (folder / "samples").getFullPathName());

    // Presses Cancel as a side effect of the search: the comma gives true after the click, which
    // ends the search at that button. The click is handled later, so the dialog's end has to be
    // waited for.
    EXPECT_TRUE (searchComponentTree<juce::TextButton> (*dialog, [] (juce::TextButton& button)
                                                        { return button.getButtonText() == "Cancel" && (button.triggerClick(), true); }));
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST_F (Interface, AScreenshotIsAPictureOfTheAreaAtTheWindowsScale)
{
    const TemporaryFolder folder;
    open (R"(const var p = Content.addPanel ("p", 20, 20);
             p.setPaintRoutine (function (g) { g.fillAll (0xff3070ff); });
             const var shots = FileSystem.getFolder (FileSystem.Temp).getChildFile (")"
          + folder.get().getFileName() + "\");");
    // The screenshot is taken after the panel has been painted once, so that its routine is known
    // to have run.
    ASSERT_TRUE (pumpUntil ([&] { return colourAt (30, 30) == juce::Colour (0xff3070ff); }, 10000));

    // What paints for the picture knows that it does, so that a shader can show its last frame.
    struct Witness final : juce::Component
    {
        void paint (juce::Graphics&) override { sawScreenshot |= ScriptingObjects::ScriptShader::isRenderingScreenshot(); }
        bool sawScreenshot = false;
    } witness;
    // The witness lies inside the area that is photographed, so it is painted for the picture. Its
    // flag only ever goes on, so ordinary paints before or after cannot clear it.
    witness.setBounds (10, 10, 3, 3);
    view().addAndMakeVisible (witness);

    for (const auto scale : { 1, 2 })
    {
        window->setTransform (juce::AffineTransform::scale ((float) scale));
        const auto name = "shot" + juce::String (scale);
        ASSERT_EQ (run ("Content.createScreenshot ([10, 10, 50, 40], shots, '" + name + "');"), "");
        ASSERT_TRUE (pumpUntil ([&] { return (folder / (name + ".png")).existsAsFile(); }, 10000));

        const auto picture = juce::ImageFileFormat::loadFrom (folder / (name + ".png"));
        // The area of 50 by 40 becomes 100 by 80 pixels at scale 2, so the picture has the
        // window's full detail.
        EXPECT_EQ (picture.getBounds(), juce::Rectangle (50 * scale, 40 * scale)) << scale;
        // The picture starts at (10, 10). Its pixel (5, 5) is (15, 15) in the view, before the
        // panel at 20, and its pixel (15, 15) is (25, 25), inside the panel.
        EXPECT_EQ (picture.getPixelAt (5 * scale, 5 * scale), juce::Colour (0xff252525)) << "the background";
        EXPECT_EQ (picture.getPixelAt (15 * scale, 15 * scale), juce::Colour (0xff3070ff)) << "the panel";
    }

    EXPECT_TRUE (witness.sawScreenshot);
    // The state has to end with the screenshot, or later paints would be taken for one.
    EXPECT_FALSE (ScriptingObjects::ScriptShader::isRenderingScreenshot());
}

TEST_F (Interface, TheVisualGuidesAreDrawnOverTheComponentsUntilTheScriptClearsThem)
{
    // A guide of two numbers is a line: [0, 100] lies at y = 100 and [50, 0] at x = 50. Four
    // numbers are a rectangle. The panel fills the whole view, so a guide can be seen only if it
    // is drawn after the components.
    open (R"(const var p = Content.addPanel ("p", 0, 0);
             p.set ("width", 400); p.set ("height", 300);
             p.setPaintRoutine (function (g) { g.fillAll (0xff303030); });
             Content.addVisualGuide ([0, 100], 0xffff0000);
             Content.addVisualGuide ([50, 0], 0xff00ff00);
             Content.addVisualGuide ([200, 150, 40, 20], 0xff0000ff);)");
    ASSERT_TRUE (pumpUntil ([&] { return colourAt (300, 250) == juce::Colour (0xff303030); }, 10000));

    const auto picture = paintToImage (view());
    savePicture (picture, "guides");
    EXPECT_EQ (picture.getPixelAt (300, 100), juce::Colour (0xffff0000)) << "across the whole width";
    EXPECT_EQ (picture.getPixelAt (50, 250), juce::Colour (0xff00ff00)) << "down the whole height";
    EXPECT_EQ (picture.getPixelAt (200, 160), juce::Colour (0xff0000ff)) << "the rectangle's edge";
    EXPECT_EQ (picture.getPixelAt (220, 160), juce::Colour (0xff303030)) << "and not its inside";
    EXPECT_EQ (picture.getPixelAt (300, 101), juce::Colour (0xff303030)) << "a line is one pixel";

    // Two zeros add no guide but remove all that are there, and the pixels go back to the panel's
    // grey.
    ASSERT_EQ (run ("Content.addVisualGuide (0, 0);"), "");
    EXPECT_TRUE (pumpUntil ([&] { return colourAt (300, 100) == juce::Colour (0xff303030); }, 10000));
}

TEST_F (Interface, AnIdleWindowRepaintsNothing)
{
    struct RepaintCounter final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Counts whole and partial repaints alike, because an idle window must ask for neither.
        bool invalidateAll() override { return ++count > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
        void releaseResources() override {}

        int count = 0;
    };

    open (R"(Content.addKnob ("k", 0, 0); Content.addComboBox ("c", 0, 60); Content.addImage ("i", 0, 100);
             Content.addPanel ("p", 200, 0); Content.addAudioWaveform ("w", 200, 100);)");

    auto* counter = new RepaintCounter;
    view().setCachedComponentImage (counter);

    // The building settles, and then ten of the content's ticks pass without a repaint.
    const auto isQuiet = [&]
    {
        auto hasWaited = false;
        counter->count = 0;
        juce::Timer::callAfterDelay (300, [&] { hasWaited = true; });
        return pumpUntil ([&] { return hasWaited; }) && counter->count == 0;
    };

    EXPECT_TRUE (isQuiet() || isQuiet() || isQuiet());

    // Shows that the counter does notice a repaint, so the quiet before it means something.
    component ("k")->setValue (0.5);
    EXPECT_TRUE (pumpUntil ([&] { return counter->count > 0; }, 10000));
}

// Opens the panel before any script has made an interface. It then shows a button that looks for
// one again, and goes on to replace the view with every preset load.
TEST_F (Interface, ThePanelFindsAnInterfaceThatComesLater)
{
    FloatingTile tile (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    auto& panel = dynamic_cast<InterfaceContentPanel&> (*tile.getCurrentFloatingPanel());
    ASSERT_EQ (panel.getNumChildComponents(), 1);
    auto& refresh = dynamic_cast<juce::TextButton&> (*panel.getChildComponent (0));
    EXPECT_EQ (panel.getContentComponent(), nullptr);
    EXPECT_TRUE (refresh.isVisible());
    EXPECT_EQ (refresh.getButtonText(), "Refresh");

    panel.setSize (400, 300);
    // Centred in 400 by 300: half of 400 less 200 is 100, and half of 300 less 30 is 135.
    EXPECT_EQ (refresh.getBounds(), juce::Rectangle<int> (100, 135, 200, 30));

    recompile ({});
    // Calls the handler directly, so the view has to exist when it returns, with the button hidden
    // behind it and the bounds already set.
    refresh.onClick();
    EXPECT_NE (panel.getContentComponent(), nullptr);
    EXPECT_FALSE (refresh.isVisible());
    EXPECT_EQ (panel.getContentComponent()->getBounds(), panel.getLocalBounds());

    // Every load of a preset makes the interface anew, also for the same script processor.
    const juce::Component::SafePointer<juce::Component> before (panel.getContentComponent());
    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    EXPECT_NE (panel.getContentComponent(), nullptr);
    // The SafePointer is null because the old view was destroyed, so the view found now is a new
    // one even though the script processor is the same.
    EXPECT_EQ (before, nullptr);
    EXPECT_FALSE (refresh.isVisible());
}

// The button is made only for a panel that finds nothing at first. The view must be the only
// child, both on opening and after a preset load has replaced it.
TEST_F (Interface, APanelThatFindsItsInterfaceOnOpeningHasNoRefreshButton)
{
    open ({});

    auto& panel = dynamic_cast<InterfaceContentPanel&> (*window->getCurrentFloatingPanel());
    ASSERT_NE (panel.getContentComponent(), nullptr);

    for (auto* child : panel.getChildren())
        EXPECT_EQ (dynamic_cast<juce::TextButton*> (child), nullptr);

    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    ASSERT_NE (panel.getContentComponent(), nullptr);
    EXPECT_EQ (panel.getNumChildComponents(), 1);
}

TEST_F (Interface, WithoutAnInterfaceThePanelSaysSoInTheDefaultTypefaceAtTheTop)
{
    FloatingTile tile (&controller, nullptr, juce::JSON::parse (R"({ "Type": "InterfacePanel" })"));
    auto& panel = dynamic_cast<InterfaceContentPanel&> (*tile.getCurrentFloatingPanel());

    // The text goes into the top 40 pixels, or into the whole height if the panel is lower, so one
    // height on each side of 40 is tried.
    for (const auto height : { 300, 30 })
    {
        panel.setSize (400, height);
        juce::Image painted (juce::Image::ARGB, 400, height, true);
        juce::Image expected (juce::Image::ARGB, 400, height, true);

        {
            // The block ends the Graphics before the image is read.
            juce::Graphics g (painted);
            panel.paint (g);
        }

        {
            juce::Graphics g (expected);
            g.setFont (juce::Font (14.0f));
            g.setColour (juce::Colours::white);
            g.drawText ("No interface found", 0, 0, 400, std::min (height, 40), juce::Justification::centred);
        }

        // Makes sure that the expected picture has text in it. Two empty images would be equal as
        // well and the comparison would say nothing.
        EXPECT_GT (countPixels (expected, expected.getBounds(), juce::Colours::white, 40), 20) << height;
        EXPECT_TRUE (haveSamePixels (painted, expected)) << height;
    }
}

/** A product whose expansions take its place. */
class FullExpansionInterface : public Interface
{
protected:
    FullExpansionInterface() : Interface (fullExpansionProject()) {}

    // Static, because it is called to make the argument for the base class, before any part of
    // this object exists.
    static ProjectInfo fullExpansionProject()
    {
        auto project = makeTestProject();
        project.expansionType = ProjectInfo::ExpansionType::Full;
        return project;
    }
};

TEST_F (FullExpansionInterface, TheInterfaceGoesWithItsScriptProcessor)
{
    open ({});

    auto& panel = dynamic_cast<InterfaceContentPanel&> (*window->getCurrentFloatingPanel());
    ASSERT_NE (panel.getContentComponent(), nullptr);

    // On this kind of project the panel lets the view go during the removal itself, so the next
    // line checks it without pumping.
    chain().getMidiProcessorChain().getHandler()->remove (std::exchange (script, nullptr));
    EXPECT_EQ (panel.getContentComponent(), nullptr);
    // White pixels in the top 40 rows are the message that there is no interface, which has taken
    // the view's place.
    EXPECT_GT (countPixels (paintToImage (panel), { 0, 0, panel.getWidth(), 40 }, juce::Colours::white, 40), 20);

    controller.getLockFreeDispatcher().sendPresetLoadMessage (false);
    // A preset load makes the panel look again, but there is no script processor left to show.
    EXPECT_EQ (panel.getContentComponent(), nullptr);
}
} // namespace
} // namespace vexa::test
