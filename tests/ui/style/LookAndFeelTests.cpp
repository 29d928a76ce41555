/*
 * Paints controls into off-screen images and checks their pixels, together with the fonts,
 * colours, layouts and menu options that the look-and-feel classes return. There are two ways to
 * an image: draw() hands a bare graphics context to a single drawing method, while
 * test::paintToImage() renders a whole component with its look attached. Expected pixels come from
 * known colours, from a second drawing that must match, or from counts of untouched pixels. The
 * simulated device is set through static calls and so outlives a test, which is why the tests that
 * change it end by going back to the desktop. The last test also saves a sheet of controls as a
 * picture.
 */
#include "base/platform/DeviceSimulator.h"
#include "support/Painting.h"
#include "ui/style/Fonts.h"
#include "ui/style/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/style/look_and_feel/FilmstripLookAndFeel.h"
#include "ui/style/look_and_feel/GlobalVexaLookAndFeel.h"
#include "ui/style/look_and_feel/NodalisComboBoxLookAndFeel.h"
#include "ui/style/look_and_feel/PresetBrowserLookAndFeelMethods.h"
#include "ui/style/look_and_feel/TableHeaderLookAndFeel.h"
#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
/** Each frame's red is its index. */
juce::Image makeStrip (int numFrames, int size, bool vertical)
{
    juce::Image strip (juce::Image::ARGB, vertical ? size : size * numFrames, vertical ? size * numFrames : size, true);

    // Frame i starts at pixel i * size along the strip, so with a size of 10 frame 64 starts at
    // 640. The index is cut to 8 bits, which keeps up to 256 frames apart.
    for (int i = 0; i < numFrames; ++i)
        strip.clear ({ vertical ? 0 : i * size, vertical ? i * size : 0, size, size }, juce::Colour ((juce::uint8) i, 0, 0));

    return strip;
}

// The image starts out transparent, so a pixel that the function leaves alone stays equal to a
// default Colour. The tests rely on this when they count pixels of the colour {} with a tolerance
// of 0: the result is the number of untouched pixels in the area.
template <typename Draw>
juce::Image draw (int width, int height, Draw&& function)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    function (g);
    return image;
}

struct Filmstrip : testing::Test
{
    Filmstrip()
    {
        knob.setLookAndFeel (&laf);
        knob.setRange (0.0, 100.0);
        // The knob is larger than the frames used here, so a test can tell where the drawn frame
        // ends.
        knob.setSize (128, 128);
    }

    // Renders the knob anew on each call, so it shows the value, strip and enablement of that
    // moment. The default point lies inside a 10 pixel frame drawn at the top left corner.
    juce::Colour getPixel (int x = 5, int y = 5) { return test::paintToImage (knob).getPixelAt (x, y); }

    // Declared before the knob so that it is destroyed after it: the knob is never detached and
    // refers to this look until its own end.
    FilmstripLookAndFeel laf;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};

TEST_F (Filmstrip, PicksTheFrameByTruncation)
{
    for (const auto vertical : { true, false })
    {
        laf.setFilmstripImage (makeStrip (130, 10, vertical), 130, vertical);

        // The proportion is scaled by the last index, 129, and cut off: 0.5 gives 64.5 and thus
        // frame 64, and 0.999 gives 128.87 and thus 128. Rounding would turn the latter into 129,
        // which is reached at the full value alone.
        for (const auto& [value, frame] : { std::pair (0.0, 0), { 50.0, 64 }, { 99.9, 128 }, { 100.0, 129 } })
        {
            knob.setValue (value);
            EXPECT_EQ (getPixel(), juce::Colour ((juce::uint8) frame, 0, 0)) << value;
        }
    }

    // A skew of 0.5 takes the square root of the proportion, so 25 of 100 becomes 0.5 and lands on
    // frame 64 again. Without the skew it would be frame 32. The strip is still the horizontal one
    // from the last pass of the loop.
    knob.setSkewFactor (0.5);
    knob.setValue (25.0);
    EXPECT_EQ (getPixel().getRed(), 64);
}

TEST_F (Filmstrip, ScalesFromTheCornerAndDimsWhenDisabled)
{
    laf.setFilmstripImage (makeStrip (2, 110, true), 2);
    // 110 pixels at 0.7 make 77, so the frame covers the pixels 0 to 76 and the first empty one is
    // 77. Centred in the 128 pixel knob, it would reach well past that.
    laf.setScaleFactor (0.7f);

    EXPECT_TRUE (getPixel (76, 76).isOpaque());
    EXPECT_TRUE (getPixel (77, 5).isTransparent());
    EXPECT_TRUE (getPixel (5, 77).isTransparent());

    knob.setEnabled (false);
    // Disabled, the opaque frame is drawn at about half its alpha; the tolerance leaves room for
    // rounding.
    EXPECT_NEAR (getPixel().getAlpha(), 0x80, 2);
}

TEST_F (Filmstrip, StaysInsideTheImageForValuesOutsideTheRange)
{
    laf.setFilmstripImage (makeStrip (130, 10, true), 130);

    const auto getFrame = [this] (double value)
    {
        // Assigning to the value object skips the clamping that setValue() does. The slider's own
        // reaction to the change is asynchronous, so the direct drawing call right after it still
        // sees the raw number.
        knob.getValueObject() = value;
        return draw (10, 10, [this] (auto& g) { laf.drawRotarySlider (g, 0, 0, 10, 10, 0, 0, 0, knob); }).getPixelAt (5, 5);
    };

    // Taken as it is, 250 in a range up to 100 would ask for frame 2.5 * 129 = 322 of a strip that
    // ends at 129. Values beyond either end must stop at the nearest frame, and a NaN, which
    // compares with nothing, must give the first.
    EXPECT_EQ (getFrame (250.0), juce::Colour (129, 0, 0));
    EXPECT_EQ (getFrame (-250.0), juce::Colour (0, 0, 0));
    EXPECT_EQ (getFrame (std::nan ("")), juce::Colour (0, 0, 0));
}

TEST_F (Filmstrip, ButtonsTakeTwoOrSixFrames)
{
    juce::ToggleButton button;
    button.setSize (100, 30);
    button.setToggleState (true, juce::dontSendNotification);

    // The look is a parameter so that the same button can also be drawn by the plain look, for the
    // comparison at the end.
    const auto paint = [&] (juce::LookAndFeel& l, bool hover, bool down)
    { return draw (100, 30, [&] (auto& g) { l.drawToggleButton (g, button, hover, down); }); };

    // The button is on throughout. Two frames hold just off and on, so the mouse makes no
    // difference. With six, the on state has frame 1 at rest, 5 under the mouse and 3 while
    // pressed, and pressed wins over hovering.
    for (const auto& [numFrames, hover, down, frame] :
         { std::tuple (2, true, true, 1), { 6, false, false, 1 }, { 6, true, false, 5 }, { 6, true, true, 3 } })
    {
        laf.setFilmstripImage (makeStrip (numFrames, 10, true), numFrames);
        EXPECT_EQ (paint (laf, hover, down).getPixelAt (5, 5).getRed(), frame);
    }

    GlobalVexaLookAndFeel plain;
    // Three frames fit neither layout, so the strip is ignored and the button must look exactly as
    // the global look draws it.
    laf.setFilmstripImage (makeStrip (3, 10, true), 3);
    EXPECT_TRUE (test::haveSamePixels (paint (laf, false, false), paint (plain, false, false)));
}

TEST (GlobalLookAndFeel, TheKnobPointsAtItsValue)
{
    // The pointer is a gap in a bright ring.
    const auto isGapAt = [] (double value, float degrees)
    {
        const auto image = draw (160, 160,
                                 [&] (auto& g) {
                                     GlobalVexaLookAndFeel::drawArcKnob (g, { 160.0f, 160.0f }, { .value = value });
                                 });
        // Angles run clockwise from the top, so -135 is at the lower left and 135 at the lower
        // right. The radius of 52 runs through the bright ring, where any other colour than the
        // ring's means the pointer.
        const auto p = juce::Point (80.0f, 80.0f).getPointOnCircumference (52.0f, juce::degreesToRadians (degrees)).roundToInt();
        return image.getPixelAt (p.x, p.y) != juce::Colour (0xffaaaaaa);
    };

    // The knob turns through 270 degrees: 0 points to -135, 0.5 straight up and 1 to 135. The
    // second line makes sure that the gap is not simply there at each of these angles all the
    // time.
    EXPECT_TRUE (isGapAt (0.0, -135.0f) && isGapAt (0.5, 0.0f) && isGapAt (1.0, 135.0f));
    EXPECT_FALSE (isGapAt (0.0, 0.0f) || isGapAt (0.5, 135.0f) || isGapAt (1.0, -135.0f));
}

TEST (GlobalLookAndFeel, ADisabledKnobIsDimmed)
{
    GlobalVexaLookAndFeel laf;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&laf);
    knob.setBounds (0, 0, 200, 60);
    knob.setName ("Gain");

    const auto enabled = test::paintToImage (knob);
    knob.setEnabled (false);
    const auto disabled = test::paintToImage (knob);
    knob.setLookAndFeel (nullptr);

    // The name's text is white at 0xb2: dimmed, it keeps 0.4 of that.
    const auto brightest = [] (const juce::Image& image)
    {
        // Glyph edges are blended, so the strongest alpha in the area of the name stands for the
        // colour of its text.
        int alpha = 0;

        for (int x = 45; x < 160; ++x)
            for (int y = 13; y < 25; ++y)
                alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());

        return alpha;
    };

    // 0.4 of 0xb2 is about 71 and the limit is 60 percent of 178, about 106. The check thus passes
    // for the dimmed text with a margin, but not for text that stays as it was.
    EXPECT_LT (brightest (disabled), brightest (enabled) * 6 / 10);
}

TEST (GlobalLookAndFeel, ABarFillsUpToItsValueAndIsDimmedWhenDisabled)
{
    GlobalVexaLookAndFeel laf;
    const juce::Colour background (0xff0000ff), thumb (0xffff0000);

    // The filled and the empty point of each style, at the value 0.5.
    for (const auto& [style, filled, empty] : { std::tuple (juce::Slider::LinearBar, juce::Point (20, 10), juce::Point (80, 10)),
                                                { juce::Slider::LinearBarVertical, juce::Point (50, 15), juce::Point (50, 4) } })
    {
        juce::Slider bar (style, juce::Slider::NoTextBox);
        bar.setLookAndFeel (&laf);
        bar.setColour (juce::Slider::backgroundColourId, background);
        bar.setColour (juce::Slider::thumbColourId, thumb);
        bar.setRange (0.0, 1.0);
        bar.setValue (0.5);
        bar.setBounds (0, 0, 100, 20);

        for (const auto enabled : { true, false })
        {
            bar.setEnabled (enabled);
            const auto image = test::paintToImage (bar);
            const auto alpha = enabled ? 1.0f : 0.4f;
            // Background and fill are dimmed one by one and then laid over each other. Disabled,
            // the filled part thus ends up with an alpha of 1 - 0.6 * 0.6 = 0.64, not 0.4.
            const auto expectedFill = background.withMultipliedAlpha (alpha).overlaidWith (thumb.withMultipliedAlpha (alpha));

            // Counting in an area of one pixel is a comparison with a tolerance: the result is 1
            // if the colour is close enough and 0 if not.
            EXPECT_EQ (test::countPixels (image, { empty.x, empty.y, 1, 1 }, background.withMultipliedAlpha (alpha), 3), 1) << enabled;
            EXPECT_EQ (test::countPixels (image, { filled.x, filled.y, 1, 1 }, expectedFill, 3), 1) << enabled;
        }

        bar.setLookAndFeel (nullptr);
    }
}

TEST (GlobalLookAndFeel, ATickIsBrightWhenOnAndTheTextSitsBesideIt)
{
    GlobalVexaLookAndFeel laf;
    juce::ToggleButton button ("Sync");
    button.setLookAndFeel (&laf);
    button.setBounds (0, 0, 100, 24);

    // Returns the brightness in the middle of the tick box and the number of untouched pixels in
    // the text area to its right. It paints the button as it is at the call, so the off state has
    // to be measured before the button is switched on.
    const auto centreBrightness = [&]
    {
        const auto image = test::paintToImage (button);
        return std::tuple (image.getPixelAt (12, 12).getBrightness(), test::countPixels (image, { 30, 6, 64, 12 }, {}, 0));
    };

    const auto [offBrightness, offEmpty] = centreBrightness();
    button.setToggleState (true, juce::dontSendNotification);
    const auto [onBrightness, onEmpty] = centreBrightness();
    button.setLookAndFeel (nullptr);

    EXPECT_GT (onBrightness, offBrightness + 0.4f);
    EXPECT_EQ (offEmpty, 0); // the gradient box lies under the text
    EXPECT_EQ (onEmpty, 0);
}

TEST (GlobalLookAndFeel, GivesTextBoxesTheirColoursAndKnobsTheirTextBelow)
{
    GlobalVexaLookAndFeel laf;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow),
        bar (juce::Slider::LinearBar, juce::Slider::TextBoxBelow);
    bar.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff204060));

    for (auto* slider : { &knob, &bar })
    {
        // The look returns a new label that the caller owns. It is never added to the slider here,
        // so the pointer has to delete it.
        const std::unique_ptr<juce::Label> box (laf.createSliderTextBox (*slider));
        // The knob gets a fixed white at 0x66, while the bar keeps the text colour that was set on
        // the slider itself.
        const auto text = slider == &knob ? juce::Colour (0x66ffffff) : juce::Colour (0xff204060);

        EXPECT_EQ (box->getName(), "Textbox");
        EXPECT_TRUE (box->getText().isEmpty());
        EXPECT_FALSE (box->isEditable());
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

        for (const int id : { (int) juce::Label::textColourId, (int) juce::Label::textWhenEditingColourId,
                              (int) juce::TextEditor::highlightColourId, (int) juce::TextEditor::focusedOutlineColourId })
            EXPECT_EQ (box->findColour (id), text);

        // The selection is painted in the text colour, so the selected text needs another one to
        // stay readable: black for the knob, and the strongest contrast to its own colour for the
        // bar.
        EXPECT_EQ (box->findColour (juce::TextEditor::highlightedTextColourId),
                   slider == &knob ? juce::Colours::black : text.contrasting (1.0f));
        EXPECT_EQ (box->findColour (juce::CaretComponent::caretColourId), juce::Colours::white);
    }

    knob.setSize (120, 90);
    juce::LookAndFeel_V2 plain;
    const auto layout = laf.getSliderLayout (knob), plainLayout = plain.getSliderLayout (knob);
    // The layout is the one of LookAndFeel_V2 except for the text box of the knob, which ends 3
    // pixels above the lower edge. A box 20 pixels high in this knob of 90 would start at 67.
    EXPECT_EQ (layout.textBoxBounds, plainLayout.textBoxBounds.withY (90 - plainLayout.textBoxBounds.getHeight() - 3));
    EXPECT_EQ (layout.sliderBounds, plainLayout.sliderBounds);

    juce::Component component;
    GlobalVexaLookAndFeel::setDefaultColours (component);
    // The ids are larger than the largest int, hence the casts: JUCE takes colour ids as int.
    const std::pair<int, juce::uint32> defaults[] { { (int) 0xff123532, 0x00000000 }, { (int) 0xff123533, 0x66333333 },
                                                    { (int) 0xff123534, 0xfb111111 }, { (int) 0xff123535, 0x4cffffff },
                                                    { (int) 0xff123536, 0xffffffff } };

    for (const auto& [id, argb] : defaults)
        EXPECT_EQ (component.findColour (id), juce::Colour (argb)) << juce::String::toHexString (id);

    // A highlighted item swaps the two colours of the menu: its background is the normal text
    // colour and its text the normal background.
    for (const auto& [id, argb] : { std::pair ((int) juce::PopupMenu::backgroundColourId, 0xff252525u),
                                    { (int) juce::PopupMenu::textColourId, 0xff999999u },
                                    { (int) juce::PopupMenu::highlightedBackgroundColourId, 0xff999999u },
                                    { (int) juce::PopupMenu::highlightedTextColourId, 0xff252525u } })
        EXPECT_EQ (laf.findColour (id), juce::Colour (argb)) << juce::String::toHexString (id);
}

TEST (GlobalLookAndFeel, ARangeBarShowsBothEndsWithTheDecimalsOfItsInterval)
{
    GlobalVexaLookAndFeel laf;

    // An interval of 0.01 asks for two decimals, so 0.2 reads "0.20", and 0.1 asks for one. An
    // interval of 0 means continuous values, and the two decimals of 0.25 must still appear.
    for (const auto& [interval, from, to, text] : { std::tuple (0.01, 0.25, 0.75, "0.25 - 0.75"),
                                                    { 0.01, 0.2, 0.8, "0.20 - 0.80" },
                                                    { 0.1, 0.2, 0.8, "0.2 - 0.8" },
                                                    { 0.0, 0.25, 0.75, "0.25 - 0.75" } })
    {
        juce::Slider bar (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        bar.setLookAndFeel (&laf);
        bar.setRange (0.0, 1.0, interval);
        bar.setMinAndMaxValues (from, to, juce::dontSendNotification);
        bar.setBounds (0, 0, 200, 20);

        // Only the text is seen.
        for (const auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
            bar.setColour (id, juce::Colours::transparentBlack);

        bar.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);

        // Drawing the text with the font and area that the bar is expected to use lets the whole
        // image be compared, so a wrong digit, font or position all fail.
        const auto expected = draw (200, 20,
                                    [&] (auto& g)
                                    {
                                        g.setColour (juce::Colours::white);
                                        g.setFont (fonts::regular());
                                        g.drawText (text, 0, 0, 200, 20, juce::Justification::centred, false);
                                    });

        EXPECT_TRUE (test::haveSamePixels (test::paintToImage (bar), expected)) << text;
        bar.setLookAndFeel (nullptr);
    }
}

TEST (GlobalLookAndFeel, ABipolarKnobAtItsCentreShowsAShortArcAtTheTop)
{
    // The ring's middle line has a radius of 70; its top is at (80, 10).
    const auto drawKnob = [] (double value, bool bipolar)
    {
        return draw (160, 160,
                     [&] (auto& g) {
                         GlobalVexaLookAndFeel::drawArcKnob (g, { 160.0f, 160.0f },
                                                             { .value = value, .bipolar = bipolar, .enabled = false });
                     });
    };
    const auto onRing = [] (const juce::Image& image, float degrees)
    {
        const auto p = juce::Point (80.0f, 80.0f).getPointOnCircumference (70.0f, juce::degreesToRadians (degrees)).roundToInt();
        return image.getPixelAt (p.x, p.y);
    };

    // At its centre a bipolar knob has nothing to fill, but still marks the top. The mark must end
    // before 20 degrees on both sides, where the ring has to look just like that of a normal knob
    // at 0, which has no fill there either.
    const auto centred = drawKnob (0.5, true);
    EXPECT_NE (onRing (centred, 0.0f), onRing (centred, 20.0f));
    EXPECT_EQ (onRing (centred, 20.0f), onRing (centred, -20.0f));
    EXPECT_EQ (onRing (centred, 20.0f), onRing (drawKnob (0.0, false), 20.0f));
}

TEST (GlobalLookAndFeel, AGlowingPathGlowsAroundItAndAnEmptyOneDrawsNothing)
{
    const auto paint = [] (const juce::Path& path)
    { return draw (60, 60, [&] (auto& g) { GlobalVexaLookAndFeel::fillGlowingPath (g, path); }); };

    EXPECT_EQ (test::countPixels (paint ({}), { 60, 60 }, {}, 0), 3600);

    // The square covers 20 to 40 on both axes. The points below lie near its top and bottom edge,
    // then 4 pixels to the left of it, where the glow is still seen, and 15 pixels to the left,
    // where it must have ended.
    juce::Path square;
    square.addRectangle (20.0f, 20.0f, 20.0f, 20.0f);
    const auto image = paint (square);

    // Brighter at the top of its fill than at the bottom, and a soft glow a few pixels out.
    EXPECT_GT (image.getPixelAt (30, 22).getAlpha(), image.getPixelAt (30, 37).getAlpha());
    EXPECT_GT (image.getPixelAt (16, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 30).getAlpha(), 0);
}

TEST (GlobalLookAndFeel, ACableLooksTheSameFromEitherEnd)
{
    const juce::Rectangle upper (10.0f, 10.0f, 10.0f, 10.0f), lower (150.0f, 40.0f, 10.0f, 10.0f);
    juce::Point<float> middle;

    // Each call overwrites middle with the result of the drawing. The pixel at the first middle
    // therefore has to be read before the cable is painted the other way round.
    const auto paint = [&] (auto from, auto to, bool wantsMiddle)
    {
        return draw (200, 160,
                     [&] (auto& g) {
                         middle =
                             GlobalVexaLookAndFeel::drawPlugCable (g, from, to, juce::Colours::red, 1.0f, palette::accent, wantsMiddle);
                     });
    };

    const auto image = paint (upper, lower, true);
    EXPECT_GT (image.getPixelAt ((int) middle.x, (int) middle.y).getRed(), 200);
    EXPECT_TRUE (test::haveSamePixels (image, paint (lower, upper, false)));
    // The second call did not ask for the middle, and then the origin is returned instead of a
    // point on the cable.
    EXPECT_TRUE (middle.isOrigin());
}

TEST (PopupLookAndFeel, MenusFollowTheAlignmentAndTheDevice)
{
    PopupLookAndFeel laf;
    juce::Component window;
    juce::ComboBox box;
    juce::Label label;

    window.addChildComponent (box);
    box.setBounds (0, 0, 100, 20);
    // The scale makes the box 200 by 40 on screen, and the shifts below are multiples of that
    // size. A target area taken from the unscaled bounds would come out as 100 by 20.
    box.setTransform (juce::AffineTransform::scale (2.0f));

    // "Right" moves the target by the full width of 200 and "top" by the full height of 40
    // upwards. The names are case sensitive: "Top" is unknown and leaves the target on the box
    // itself.
    for (const auto& [alignment, x, y] :
         { std::tuple ("topRight", 200, -40), { "bottomRight", 200, 0 }, { "top", 0, -40 }, { "Top", 0, 0 } })
    {
        box.getProperties().set ("popupAlignment", alignment);
        EXPECT_EQ (laf.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea(), juce::Rectangle (x, y, 200, 40)) << alignment;
    }

    const auto options = juce::PopupMenu::Options().withTargetComponent (box);
    int width = 0, height = 0;

    laf.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (height, 10);
    // Without a parent JUCE opens the menu in a desktop window of its own. On the simulated iPhone
    // below, the menu has to go into the window that holds the box.
    EXPECT_EQ (laf.getParentComponentForMenuOptions (options), nullptr);

    DeviceSimulator::setDeviceType (DeviceSimulator::DeviceType::iPhoneAUv3);
    laf.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (height, 28);
    EXPECT_EQ (laf.getParentComponentForMenuOptions (options), &window);
    DeviceSimulator::setDesktop();
}

TEST (PopupLookAndFeel, TheMenuFontReachesEveryDerivedLook)
{
    PopupLookAndFeel popup;
    AlertWindowLookAndFeel alert;
    GlobalVexaLookAndFeel global;
    juce::ComboBox box;

    // Before a font is set the looks have their own defaults, here bold for the menus of alerts
    // and regular for the boxes of the global look. Once set, the chosen font must replace both
    // kinds.
    EXPECT_EQ (alert.getPopupMenuFont(), fonts::bold());
    EXPECT_EQ (global.getComboBoxFont (box), fonts::regular());

    const auto chosen = fonts::monospace (20.0f);

    for (auto* laf : std::initializer_list<PopupLookAndFeel*> { &popup, &alert, &global })
    {
        laf->setMenuFont (chosen);
        EXPECT_EQ (laf->getPopupMenuFont(), chosen);
        EXPECT_EQ (laf->getComboBoxFont (box), chosen);
    }
}

TEST (PopupLookAndFeel, BoxesInheritTheirColours)
{
    PopupLookAndFeel laf;
    juce::Component parent;
    juce::ComboBox box;

    parent.addAndMakeVisible (box);
    // The colour is set on the parent and not on the box, so it can reach the outline only if the
    // look searches the parents as well.
    parent.setColour (boxOutlineColourId, juce::Colours::red);
    box.setLookAndFeel (&laf);
    box.setSize (100, 30);

    EXPECT_EQ (test::paintToImage (box).getPixelAt (50, 0), juce::Colours::red);
}

TEST (PopupLookAndFeel, MenusDrawSeparatorsHighlightsHeadersAndBars)
{
    PopupLookAndFeel laf;
    laf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff3050a0));

    const auto separator = draw (100, 20,
                                 [&] (auto& g)
                                 { laf.drawPopupMenuItem (g, { 100, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    // The separator is a single line of 100 pixels in row 9. The other 19 rows stay untouched,
    // which makes 1900 empty pixels, even though the item is passed as active.
    EXPECT_EQ (test::countPixels (separator, { 0, 9, 100, 1 }, juce::Colour (0x55999999), 2), 100);
    EXPECT_EQ (test::countPixels (separator, { 100, 20 }, {}, 0), 1900);

    // A highlighted row is lit from above, brighter than its own colour.
    const auto item = draw (100, 20,
                            [&] (auto& g)
                            { laf.drawPopupMenuItem (g, { 100, 20 }, false, true, true, false, false, "Item", {}, nullptr, nullptr); });
    // Both points are at x = 95, to the right of the short text, so they show the highlight alone.
    const auto top = item.getPixelAt (95, 2), bottom = item.getPixelAt (95, 17);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    EXPECT_GT (bottom.getBrightness(), juce::Colour (0xff3050a0).getBrightness());
    EXPECT_EQ (item.getPixelAt (95, 0).getAlpha(), 0);

    const auto header = draw (100, 20, [&] (auto& g) { laf.drawPopupMenuSectionHeader (g, { 100, 20 }, "Header"); });
    // The text of a header starts at x = 12 and keeps clear of the lowest four rows. The check
    // after these two makes sure that something is drawn in the remaining area.
    EXPECT_EQ (test::countPixels (header, { 12, 20 }, {}, 0), 12 * 20);
    EXPECT_EQ (test::countPixels (header, { 0, 16, 100, 4 }, {}, 0), 400);
    EXPECT_GT (test::countPixels (header, { 12, 0, 84, 16 }, juce::Colours::white, 40), 0);

    juce::MenuBarComponent bar;
    const auto background = draw (100, 20, [&] (auto& g) { laf.drawMenuBarBackground (g, 100, 20, false, bar); });
    EXPECT_EQ (test::countPixels (background, { 0, 0, 100, 1 }, juce::Colour (0xff282828), 1), 100);
    // The bar is a gradient, so the colour of its first row must be gone near the bottom.
    EXPECT_EQ (test::countPixels (background, { 0, 18, 100, 1 }, juce::Colour (0xff282828), 2), 0);

    // An open entry has an opaque background with dark text, and a closed one has light text on
    // nothing.
    for (const auto open : { false, true })
    {
        const auto entry = draw (60, 20, [&] (auto& g) { laf.drawMenuBarItem (g, 60, 20, 0, "File", false, open, false, bar); });
        EXPECT_EQ (entry.getPixelAt (2, 2).getAlpha(), open ? 255 : 0);
        EXPECT_GT (test::countPixels (entry, { 60, 20 }, juce::Colour (open ? 0xff444444 : 0xffbdbdbd), 2), 0) << open;
    }
}

TEST (PopupLookAndFeel, TooltipsPropertyRowsAndTheOxygenFont)
{
    PopupLookAndFeel laf;

    const auto tip = draw (80, 24, [&] (auto& g) { laf.drawTooltip (g, "Tip", 80, 24); });
    EXPECT_EQ (test::countPixels (tip, { 4, 12, 1, 1 }, juce::Colour (0xff444444), 1), 1);
    // The top row is the border: translucent white laid over the fill of the tooltip.
    EXPECT_EQ (test::countPixels (tip, { 0, 0, 80, 1 }, juce::Colour (0xff444444).overlaidWith (palette::white (0xcc)), 2), 80);

    struct Row final : juce::PropertyComponent
    {
        Row() : PropertyComponent ("Row") {}
        void refresh() override {}
    } row;

    // The label takes a third of the row up to 200 pixels: 300 gives 100, and 900 would give 300
    // but is held at 200. A margin of 22 stays free on the right, so the content is 300 - 100 - 22
    // = 178 wide.
    for (const auto& [width, content] : { std::pair (300, juce::Rectangle (100, 1, 178, 17)), { 900, juce::Rectangle (200, 1, 678, 17) } })
    {
        row.setSize (width, 20);
        EXPECT_EQ (laf.getPropertyComponentContentPosition (row), content);
    }

    const auto lato = fonts::bold (12.0f);
    laf.setMenuFont (lato);
    EXPECT_EQ (laf.getPopupMenuFont(), lato);

    // The height asked for is not kept for this font: 12 becomes 16 on the desktop and 24 on the
    // simulated iPhone. The second height appears without setting the font again, so it is worked
    // out when the font is fetched, not when it is stored.
    laf.setMenuFont (fonts::fromName ("Oxygen", 12.0f));
    EXPECT_EQ (laf.getPopupMenuFont().getHeight(), 16.0f);
    DeviceSimulator::setDeviceType (DeviceSimulator::DeviceType::iPhoneAUv3);
    EXPECT_EQ (laf.getPopupMenuFont().getHeight(), 24.0f);
    DeviceSimulator::setDesktop();
}

TEST (AlertWindowLookAndFeel, ButtonsAlertsAndProgressTakeItsTwoColours)
{
    AlertWindowLookAndFeel laf;
    const juce::Colour dark (0xff252525), bright (0xffaaaaaa);

    double progress = 0.0;
    juce::ProgressBar bar (progress);

    // The bar shows only for a progress from 0 up to, but not including, 1.
    for (const auto& [value, lit] : { std::pair (0.5, true), { -1.0, false }, { 1.0, false } })
    {
        const auto image = draw (100, 20, [&] (auto& g) { laf.drawProgressBar (g, bar, 100, 20, value, {}); });
            EXPECT_EQ (image.getPixelAt (80, 10), dark) << value;
        EXPECT_EQ (image.getPixelAt (0, 10), lit ? bright : dark) << value;
        EXPECT_EQ (image.getPixelAt (10, 3).getBrightness() > 0.5f, lit) << value;
        EXPECT_EQ (image.getPixelAt (49, 10).getBrightness() > 0.4f, lit) << value;
        EXPECT_EQ (image.getPixelAt (51, 10), dark) << value;
    }

    juce::TextButton button ("OK");
    button.setSize (60, 24);
    // The colour given is not used: the button's own fill, else the bright colour.
    const auto isFilledWith = [&] (bool over, bool down, juce::Colour expected)
    {
        // Red is passed in as the background colour, so a look that used it would fail each of the
        // comparisons.
        const auto image = draw (60, 24, [&] (auto& g) { laf.drawButtonBackground (g, button, juce::Colours::red, over, down); });
        return test::countPixels (image, { 30, 12, 1, 1 }, expected, 2) == 1;
    };

    // Pressing moves the colour further towards its contrast than hovering does, 0.2 against 0.1.
    const auto plain = bright.withMultipliedAlpha (0.9f);
    EXPECT_TRUE (isFilledWith (false, false, plain));
    EXPECT_TRUE (isFilledWith (false, true, plain.contrasting (0.2f)));
    EXPECT_TRUE (isFilledWith (true, false, plain.contrasting (0.1f)));

    button.setColour (areaFillColourId, juce::Colour (0xff0000ff));
    button.setEnabled (false);
    // The button's own fill loses a tenth of its saturation, and being disabled halves its alpha.
    EXPECT_TRUE (isFilledWith (false, false, juce::Colour (0xff0000ff).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.5f)));

    // The button is still disabled from the check above, so its text is the dark colour at half
    // alpha. The second drawing needs it enabled again to show the button's own text colour at
    // full strength.
    const auto text = draw (60, 24, [&] (auto& g) { laf.drawButtonText (g, button, false, false); });
    button.setColour (boxTextColourId, juce::Colours::red);
    button.setEnabled (true);
    const auto ownText = draw (60, 24, [&] (auto& g) { laf.drawButtonText (g, button, false, false); });
    EXPECT_GT (test::countPixels (text, { 60, 24 }, dark.withMultipliedAlpha (0.5f), 2), 0);
    EXPECT_GT (test::countPixels (ownText, { 60, 24 }, juce::Colours::red, 2), 0);

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.setSize (200, 100);
    juce::TextLayout layout;
    juce::AttributedString message ("Message");
    // The layout arrives with red text on purpose: the box has to draw it in its own bright
    // colour, so no red may be left in the text area.
    message.setColour (juce::Colours::red);
    layout.createLayout (message, 180.0f);

    const auto box = draw (200, 100, [&] (auto& g) { laf.drawAlertBox (g, alert, { 10, 50, 180, 40 }, layout); });
    EXPECT_EQ (test::countPixels (box, { 0, 60, 1, 1 }, bright, 1), 1);
    EXPECT_GT (box.getPixelAt (100, 20).getBrightness(), box.getPixelAt (100, 98).getBrightness() + 0.05f);
    EXPECT_EQ (test::countPixels (box, { 10, 50, 180, 40 }, juce::Colours::red, 60), 0);
    EXPECT_GT (test::countPixels (box, { 10, 50, 180, 40 }, bright, 8), 0);
}

TEST (PresetBrowserLookAndFeel, BackgroundsColumnsTagsAndDialogs)
{
    PresetBrowserLookAndFeelMethods laf;
    juce::Component browser;
    browser.setSize (100, 100);

    // Without a background colour set, the browser draws no background at all, so the 100 by 100
    // pixels stay empty.
    EXPECT_EQ (test::countPixels (draw (100, 100, [&] (auto& g) { laf.drawPresetBrowserBackground (g, browser); }), { 100, 100 }, {}, 0),
               10000);

    laf.backgroundColour = juce::Colour (0xff404060);
    const auto background = draw (100, 100, [&] (auto& g) { laf.drawPresetBrowserBackground (g, browser); });
    EXPECT_GT (background.getPixelAt (50, 1).getBrightness(), background.getPixelAt (50, 98).getBrightness());
    EXPECT_EQ (background.getPixelAt (50, 99).getAlpha(), 255);

    const auto column = draw (100, 60, [&] (auto& g) { laf.drawPresetBrowserColumnBackground (g, 0, { 100, 60 }, "Empty"); });
    // An empty column has a faint outline and a clear inside, with its message written across the
    // middle.
    EXPECT_NEAR (column.getPixelAt (50, 0).getAlpha(), 0x1a, 1);
    EXPECT_EQ (column.getPixelAt (50, 5).getAlpha(), 0);
    EXPECT_GT (test::countPixels (column, { 20, 20, 60, 20 }, laf.textColour.withAlpha ((juce::uint8) 0x4c), 4), 0);

    // The tag's fill is the highlight at 0.4 when active and 0.1 when not, 0.2 more while it blinks.
    for (const auto& [active, blinking, alpha] : { std::tuple (true, false, 0.4f), { false, false, 0.1f }, { false, true, 0.3f } })
    {
        // The name is empty so that the pixel in the centre shows the fill and not a letter.
        const auto tag = draw (80, 24, [&] (auto& g) { laf.drawPresetBrowserTag (g, blinking, active, false, {}, { 80, 24 }); });
        EXPECT_NEAR (tag.getPixelAt (40, 12).getFloatAlpha(), alpha, 0.01f);
    }

    const auto drawTag = [&] (const juce::String& name)
    { return draw (120, 24, [&] (auto& g) { laf.drawPresetBrowserTag (g, false, true, true, name, { 120, 24 }); }); };
    // The one misspelt name is drawn as its correct form, so both images match. The name has to
    // match as a whole: the shorter pair differs by the same letter and stays different.
    EXPECT_TRUE (test::haveSamePixels (drawTag ("Agressive"), drawTag ("Aggressive")));
    EXPECT_FALSE (test::haveSamePixels (drawTag ("Agressiv"), drawTag ("Aggressiv")));

    const auto dialog = draw (300, 300,
                              [&] (auto& g)
                              { laf.drawPresetBrowserDialog (g, { 100, 150, 100, 100 }, { 110, 200, 80, 20 }, "Title", "Text"); });
    // The dialog is built of translucent layers: a dark one over the whole image, the panel on top
    // and the text field on that. The expected colours are therefore stacked in the same order.
    const juce::Colour modal (0xb2000000), panel = modal.overlaidWith (juce::Colour (0xfa212121));
    EXPECT_EQ (test::countPixels (dialog, { 10, 10, 1, 1 }, modal, 2), 1);
    // This point is outside the content area, which starts at x = 100 and ends at y = 250, and
    // still shows the panel: the panel reaches beyond its content on the left and below.
    EXPECT_EQ (test::countPixels (dialog, { 70, 280, 1, 1 }, panel, 2), 1);
    EXPECT_EQ (test::countPixels (dialog, { 150, 215, 1, 1 }, panel.overlaidWith (juce::Colour (0x228e8e8e)), 2), 1);
    EXPECT_GT (test::countPixels (dialog, { 100, 120, 100, 30 }, palette::white (0xcc), 60), 0);
}

TEST (PresetBrowserLookAndFeel, RowsSearchBarsAndButtons)
{
    PresetBrowserLookAndFeelMethods laf;
    const auto row = [&] (int column, bool selected, bool deleteMode, bool hover)
    {
        return draw (200, 30, [&] (auto& g)
                     { laf.drawPresetBrowserListItem (g, column, 0, "Preset", { 200, 30 }, selected, deleteMode, hover); });
    };

    // The point is far to the right of the name and shows the fill alone. A selected row has 0.3,
    // and the mouse adds 0.1, but over a row that is not selected the mouse adds no fill.
    EXPECT_NEAR (row (0, true, false, false).getPixelAt (190, 0).getFloatAlpha(), 0.3f, 0.01f);
    EXPECT_NEAR (row (0, true, false, true).getPixelAt (190, 0).getFloatAlpha(), 0.4f, 0.01f);
    EXPECT_EQ (row (0, false, false, true).getPixelAt (190, 0).getAlpha(), 0);

    // The delete icon fits (173, 3, 24, 24); the name starts further in on the third column.
    const auto deleting = row (0, false, true, false);
    // Some of the pixels in the icon's square must be empty and some not: a path is drawn there,
    // neither nothing nor a solid block.
    EXPECT_GT (test::countPixels (deleting, { 173, 3, 24, 24 }, {}, 0), 0);
    EXPECT_LT (test::countPixels (deleting, { 173, 3, 24, 24 }, {}, 0), 24 * 24);
    EXPECT_EQ (test::countPixels (deleting, { 160, 0, 13, 30 }, {}, 0), 13 * 30);
    // A rectangle given by two numbers starts at the origin. On the first column the leading 10
    // pixels are free and the name begins before x = 36, while on the third those 36 pixels are
    // all empty.
    EXPECT_EQ (test::countPixels (row (0, false, false, false), { 10, 30 }, {}, 0), 300);
    EXPECT_LT (test::countPixels (row (0, false, false, false), { 10, 0, 26, 30 }, {}, 0), 26 * 30);
    EXPECT_EQ (test::countPixels (row (2, false, false, false), { 36, 30 }, {}, 0), 36 * 30);

    const auto search = draw (200, 28, [&] (auto& g) { laf.drawPresetBrowserSearchBar (g, { 200, 28 }); });
    // The outline lies in row 1 at half strength and has ended by row 3. Below it the icon sits at
    // the left, and the area from x = 30 on is left empty.
    EXPECT_EQ (test::countPixels (search, { 100, 1, 1, 1 }, laf.highlightColour.withAlpha (0.5f), 4), 1);
    EXPECT_EQ (search.getPixelAt (100, 3).getAlpha(), 0);
    EXPECT_GT (test::countPixels (search, { 6, 5, 18, 18 }, laf.highlightColour, 8), 0);
    EXPECT_EQ (test::countPixels (search, { 30, 5, 160, 18 }, {}, 0), 160 * 18);

    juce::TextButton button ("Save");
    button.setSize (60, 20);
    // Both lambdas read the toggle state when they are called, so the checks for the button that
    // is off have to come before setToggleState().
    const auto background = [&] { return draw (60, 20, [&] (auto& g) { laf.drawPresetBrowserButtonBackground (g, button); }); };
    const auto text = [&] (bool over)
    { return draw (60, 20, [&] (auto& g) { laf.drawPresetBrowserButtonText (g, button, over, false); }); };

    EXPECT_EQ (test::countPixels (background(), { 60, 20 }, {}, 0), 1200);
    EXPECT_EQ (test::countPixels (text (false), { 60, 20 }, laf.highlightColour, 2), 0);
    EXPECT_GT (test::countPixels (text (false), { 60, 20 }, laf.highlightColour.withAlpha (0.7f), 20), 0);
    const auto faint = laf.highlightColour.withAlpha ((juce::uint8) 0x1a);
    // The faint fill under the mouse comes from the text method, since the background of a button
    // that is off stays empty.
    EXPECT_EQ (test::countPixels (text (true), { 4, 2, 1, 1 }, faint, 3), 1);

    button.setToggleState (true, juce::dontSendNotification);
    // When the button is on, the same fill comes from the background method instead, inset so that
    // x = 1 stays clear, and the text goes from 0.7 to full strength.
    EXPECT_EQ (test::countPixels (background(), { 4, 2, 1, 1 }, faint, 3), 1);
    EXPECT_EQ (background().getPixelAt (1, 2).getAlpha(), 0);
    EXPECT_GT (test::countPixels (text (false), { 60, 20 }, laf.highlightColour, 20), 0);
}

TEST (PropertyPanelLookAndFeel, ABipolarBarGrowsFromTheCentre)
{
    VxPropertyPanelLookAndFeel laf;
    juce::Slider slider;
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider.setColour (juce::Slider::backgroundColourId, {});
    slider.setRange (-1.0, 1.0);

    // The track has 100 pixels from x = 2 on, so its centre is at 52 and one unit is 50 pixels
    // long. The value 0.5 fills 25 pixels from 52 on, and -1 fills the 50 to the left of the
    // centre.
    for (const auto& [value, from, length] : { std::tuple (0.0, 0, 0), { 0.5, 52, 25 }, { -1.0, 2, 50 } })
    {
        slider.setValue (value);
        // The positions passed in are all 0, so the look has to work out the length from the
        // slider's own value and range.
        const auto image = draw (102, 20, [&] (auto& g) { laf.drawLinearSlider (g, 0, 0, 102, 20, 0, 0, 0, {}, slider); });

        // The first count covers the whole row and the second the expected stretch. As they are
        // equal, the bar has the right length and no part of it lies elsewhere.
        EXPECT_EQ (test::countPixels (image, { 0, 10, 102, 1 }, palette::white (0xcc)), length);
        EXPECT_EQ (test::countPixels (image, { from, 10, length, 1 }, palette::white (0xcc)), length);
    }
}

TEST (PropertyPanelLookAndFeel, AOneSidedBarFollowsTheSkewAndFadesWhenDisabled)
{
    VxPropertyPanelLookAndFeel laf;
    juce::Slider slider;
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider.setColour (juce::Slider::backgroundColourId, {});
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);

    // A skew of 2 squares the proportion, so 0.5 becomes 0.25 and fills 25 of 100 pixels.
    // Disabling leaves the length alone and halves the alpha from 0xcc to 0x66.
    for (const auto& [skew, enabled, length, alpha] : { std::tuple (1.0, true, 50, 0xcc), { 2.0, true, 25, 0xcc }, { 1.0, false, 50, 0x66 } })
    {
        slider.setSkewFactor (skew);
        slider.setEnabled (enabled);
        const auto image = draw (102, 20, [&] (auto& g) { laf.drawLinearSlider (g, 0, 0, 102, 20, 0, 0, 0, {}, slider); });
        EXPECT_EQ (test::countPixels (image, { 2, 10, length, 1 }, palette::white ((juce::uint8) alpha)), length) << skew << enabled;
        EXPECT_EQ (image.getPixelAt (2 + length, 10).getAlpha(), 0) << skew << enabled;
    }
}

TEST (PropertyPanelLookAndFeel, TheLabelTakesAThirdOfTheRowUpTo110)
{
    VxPropertyPanelLookAndFeel laf;
    struct Row final : juce::PropertyComponent
    {
        Row() : PropertyComponent ("Name") {}
        void refresh() override {}
    } row;

    // A third of 600 would be 200 and is held at 110, while 150 and 24 give 50 and 8. The content
    // takes the rest but for one pixel on the right, so 600 - 110 - 1 = 489.
    for (const auto& [width, content] : { std::pair (600, juce::Rectangle (110, 1, 489, 21)), { 150, juce::Rectangle (50, 1, 99, 21) },
                                          { 24, juce::Rectangle (8, 1, 15, 21) } })
    {
        row.setSize (width, 24);
        EXPECT_EQ (laf.getPropertyComponentContentPosition (row), content) << width;

        const auto label = draw (width, 24, [&] (auto& g) { laf.drawPropertyComponentLabel (g, width, 24, row); });
        // However narrow the row is, the name must not run into the content area.
        EXPECT_EQ (test::countPixels (label, { content.getX(), 0, width - content.getX(), 24 }, {}, 0), (width - content.getX()) * 24) << width;

        // At a width of 24 the label has a mere 8 pixels, so no visible text is asked for there.
        if (width > 24)
        {
            EXPECT_LT (test::countPixels (label, { 0, 0, content.getX(), 24 }, {}, 0), content.getX() * 24) << width;
        }
    }
}

TEST (LookAndFeels, TheBlackButtonBrightensWithTheMouseTheDarkBoxRoundsByHalfItsHeightAndAColumnKeepsItsLastPixel)
{
    BlackTextButtonLookAndFeel black;
    juce::TextButton button ("B");
    button.setSize (60, 20);

    // The gradient runs from 0.1 above the alpha at the top to the alpha at the bottom: the middle is 0.05 above it.
    for (const auto& [enabled, over, down, alpha] : { std::tuple (true, false, false, 0.2f), { true, true, false, 0.3f },
                                                      { true, false, true, 0.3f }, { true, true, true, 0.4f }, { false, true, true, 0.1f } })
    {
        button.setEnabled (enabled);
        const auto image = draw (60, 20, [&] (auto& g) { black.drawButtonBackground (g, button, {}, over, down); });
        EXPECT_NEAR (image.getPixelAt (30, 10).getAlpha(), (alpha + 0.05f) * 255.0f, 4.0f) << enabled << over << down;
    }

    const auto box = [] (bool round)
    { return draw (100, 20, [&] (auto& g) { NodalisComboBoxLookAndFeel::drawDarkBackground (g, { 0.0f, 0.0f, 100.0f, 20.0f }, round); }); };
    // With half the height as its radius, the corner's centre is (10, 10). The middle of this
    // pixel is about 10.6 away from it and thus outside the shape.
    EXPECT_EQ (box (true).getPixelAt (2, 2).getAlpha(), 0) << "a corner of radius 10";
    EXPECT_EQ (box (true).getPixelAt (50, 10), juce::Colour (0xff262626));
    EXPECT_EQ (box (false).getPixelAt (0, 0), juce::Colour (0xff060609));

    TableHeaderLookAndFeel header;
    juce::TableHeaderComponent table;
    const auto column = draw (80, 20, [&] (auto& g) { header.drawTableHeaderColumn (g, table, "Name", 1, 80, 20, false, false, 0); });
    EXPECT_EQ (column.getPixelAt (1, 2), header.bgColour);
    // The column paints its background up to x = 78 and leaves the last pixel clear, which keeps a
    // gap to the next column.
    EXPECT_EQ (column.getPixelAt (79, 10).getAlpha(), 0);
    EXPECT_LT (test::countPixels (column, { 0, 0, 79, 20 }, header.bgColour, 0), 79 * 20) << "the name is written on it";
}

/** JUCE asserts on negative sizes and unknown colours, and an assertion fails the test. */
TEST (LookAndFeels, DrawEveryControlAtAnySize)
{
    GlobalVexaLookAndFeel global;
    VxPropertyPanelLookAndFeel panel;
    NodalisComboBoxLookAndFeel nodes;
    BlackTextButtonLookAndFeel black;
    PresetBrowserLookAndFeelMethods browser;

    // Seven controls at steps of 138 end at x = 961, and four rows at steps of 55 leave the last
    // strip to start at y = 225, so the sheet holds it all. More looks or controls need a larger
    // one.
    juce::Image sheet (juce::Image::RGB, 980, 290, false);
    sheet.clear (sheet.getBounds(), juce::Colour (0xff444444));
    juce::Graphics g (sheet);
    auto y = 5;

    // The controls are created anew in each pass and destroyed at its end, before any of the
    // looks, so none of them has to be detached.
    for (auto* laf : std::initializer_list<juce::LookAndFeel*> { &global, &panel, &nodes, &black })
    {
        // The progress bar keeps a reference to this variable, so it is declared first and
        // outlives the bar.
        auto progress = 0.4;
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
        juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox),
            range (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        juce::ToggleButton toggle ("Toggle");
        juce::TextButton button ("Button");
        juce::ComboBox box;
        juce::ProgressBar progressBar (progress);

        knob.setName ("Knob");
        // No range is set, so the slider values below rely on JUCE's default range of 0 to 10.
        knob.setValue (7.0);
        bar.setValue (3.0);
        range.setMinAndMaxValues (2.0, 8.0);
        toggle.setToggleState (true, juce::dontSendNotification);
        box.setTextWhenNothingSelected ("Choose");
        auto x = 5;

        for (auto* control : std::initializer_list<juce::Component*> { &knob, &bar, &range, &toggle, &button, &box, &progressBar })
        {
            control->setLookAndFeel (laf);

            // At 3 by 3 pixels any margin taken off the bounds can go below zero. The picture is
            // thrown away, because it is the painting itself that must not assert.
            if (laf == &global)
            {
                control->setSize (3, 3);
                test::paintToImage (*control);
            }

            control->setSize (128, control == &knob ? 48 : 28);
            // std::exchange() returns the present x and moves it on by 138 for the next control,
            // which is its width of 128 and a gap of 10.
            g.drawImageAt (test::paintToImage (*control), std::exchange (x, x + 138), y);
        }

        y += 55;
    }

    g.setOrigin (0, y);
    browser.drawPresetBrowserSearchBar (g, { 120, 28 });
    browser.drawPresetBrowserTag (g, false, true, true, "Agressive", { 130, 0, 100, 28 });
    global.drawPopupMenuItem (g, { 240, 0, 150, 24 }, false, true, true, true, true, "Item", "F5", nullptr, nullptr);
    // The origin is relative to the one set before, so this moves right by 400 and stays in the
    // row at y.
    g.setOrigin (400, 0);
    browser.drawPresetBrowserListItem (g, 0, 0, "Preset", { 200, 30 }, true, true, false);
    test::savePicture (sheet, "look-and-feels");
}
} // namespace
} // namespace vexa
