/*
 * Checks the image effects, the spectrogram and the Lottie player by comparing pixels of small
 * images, or parameter values, with numbers worked out by hand. makeFlat() and isFlat() make and
 * test images of one colour for the effect tests. The renderer tests also share one scratch stack
 * between renderers, so its size and order are part of what is checked. The Lottie tests feed one
 * short animation through a manager to the animation, the player and the panel; the manager is
 * declared first because the others are given a pointer to it.
 */
#include "support/Signals.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/images/ImageEffects.h"
#include "ui/widgets/images/PostActionRenderer.h"
#include "ui/widgets/images/Spectrum2D.h"
#include "ui/widgets/lottie/RLottieDevComponent.h"

#include <set>
#include <stdexcept>

namespace vexa
{
namespace
{
juce::Image makeFlat (juce::uint32 argb, int size = 4, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, size, size, true);
    image.clear (image.getBounds(), juce::Colour (argb));
    return image;
}

bool isFlat (const juce::Image& image, juce::uint32 argb)
{
    return test::countPixels (image, image.getBounds(), juce::Colour (argb), 2) == image.getWidth() * image.getHeight();
}

TEST (ImageEffects, TheBlurIsATriangle)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
    {
        auto line = makeFlat (0, 9, format);
        line.clear ({ 4, 0, 1, 9 }, juce::Colours::white);
        ImageEffects::stackBlur (line, 0);

        // White over nothing has the same value in each byte of a pixel, so the first byte can be
        // read in all three formats. A radius of 0 still blurs here, with the weights 1, 2, 3, 2,
        // 1 over 9: 255 × 3 / 9 = 85 in the middle, then 57 and 28.
        for (int x = 0; const auto expected : { 0, 0, 28, 57, 85, 57, 28, 0, 0 })
            EXPECT_EQ (*juce::Image::BitmapData (line, juce::Image::BitmapData::readOnly).getPixelPointer (x++, 4), expected);
    }

    auto small = makeFlat (0xffc08040, 3);
    // The radius is far larger than the 3-pixel image. A flat image has to stay flat up to its
    // edges, so nothing from outside may be mixed in.
    ImageEffects::stackBlur (small, 300);
    EXPECT_TRUE (isFlat (small, 0xffc08040));
}

TEST (ImageEffects, EveryBlendModeFollowsItsFormula)
{
    // A source of 0.8 over a backdrop of 0.4, in percent.
    const std::array expected { 80, 80, 40, 32, 60, 100, 0, 40, 80, 88, 56, 64, 54, 76, 100, 25, 100, 20, 100, 100, 60, 100, 80, 100, 60 };

    // The position in the list is the mode's number, so the list has to keep the order of the
    // enum. For example, 32 is 0.8 × 0.4, 60 is their mean, and a sum of 1.2 would be cut to 100.
    for (size_t mode = 0; mode < expected.size(); ++mode)
    {
        auto image = makeFlat (0xff666666);
        ImageEffects::blend (image, makeFlat (0xffcccccc), (ImageEffects::BlendMode) mode);
        EXPECT_NEAR (image.getPixelAt (1, 1).getFloatRed() * 100.0f, expected[mode], 1.0f) << ImageEffects::getBlendModeNames()[(int) mode];
    }

    auto clear = makeFlat (0);
    // A mode outside the enum changes nothing. With Multiply, a transparent backdrop has no colour
    // to multiply by, so the source comes through with its red still at 0xcc, and the opacity of
    // 0.5 becomes an alpha of 0x80.
    ImageEffects::blend (clear, makeFlat (0xffcc0000), (ImageEffects::BlendMode) -1);
    EXPECT_TRUE (isFlat (clear, 0));
    ImageEffects::blend (clear, makeFlat (0xffcc0000), ImageEffects::BlendMode::Multiply, 0.5f);
    EXPECT_TRUE (isFlat (clear, 0x80cc0000));
}

TEST (PostActionRenderer, ChangesColoursAndKeepsTransparency)
{
    using R = PostActionRenderer&;

    // The greys differ by method: desaturate() takes the plain mean, 255 / 3 = 0x55, while a
    // saturation of 0 weighs red at about 0.3, giving 0x4c. Gamma works on the un-premultiplied
    // 0x80, so (128 / 255)² gives 0x40 and the alpha stays. An empty mask path covers nothing: it
    // clears the image, or leaves it whole when inverted.
    const std::tuple<juce::uint32, void (*) (R), juce::uint32> cases[] = {
        { 0xffff0000, [] (R r) { r.desaturate(); }, 0xff555555 },
        { 0x80808080, [] (R r) { r.applyGamma (2.0f); }, 0x80404040 },
        { 0xffff0000, [] (R r) { r.applyHSL (120.0f, 100.0f, 0.0f); }, 0xff00ff00 },
        { 0xffff0000, [] (R r) { r.applyHSL (0.0f, 0.0f, 0.0f); }, 0xff4c4c4c },
        { 0xffff0000, [] (R r) { r.applyHSL (0.0f, 100.0f, 50.0f); }, 0xffff8080 },
        { 0xff646464, [] (R r) { r.applySepia(); }, 0xff87785e },
        { 0xff808080, [] (R r) { r.applyGradientMap (juce::ColourGradient::vertical (juce::Colours::red, 0, juce::Colours::blue, 1)); },
          0xff7f0080 },
        { 0xff123456, [] (R r) { r.addNoise (0.0f); }, 0xff123456 },
        { 0x00000000, [] (R r) { r.addNoise (1.0f); }, 0x00000000 },
        { 0xff123456, [] (R r) { r.applyMask ({}, true); }, 0xff123456 },
        { 0xff123456, [] (R r) { r.applyMask ({}, false); }, 0x00000000 },
    };

    PostActionRenderer::ScratchStack scratch;

    for (const auto& [before, action, after] : cases)
    {
        auto image = makeFlat (before);
        PostActionRenderer renderer (scratch, image);
        action (renderer);
        EXPECT_TRUE (isFlat (image, after)) << image.getPixelAt (0, 0).toString() << " is not " << std::hex << after;
    }

    EXPECT_EQ (scratch.size(), 1);
}

TEST (PostActionRenderer, BlursOnlyWithARadiusMasksByCoverageAndReusesItsLastScratch)
{
    PostActionRenderer::ScratchStack scratch;

    auto line = makeFlat (0, 9);
    line.clear ({ 4, 0, 1, 9 }, juce::Colours::white);
    PostActionRenderer blurring (scratch, line);
    // Unlike stackBlur(), these two leave the image alone at a radius of 0.
    blurring.boxBlur (0);
    blurring.gaussianBlur (0);
    EXPECT_EQ (line.getPixelAt (3, 4).getAlpha(), 0);
    EXPECT_EQ (line.getPixelAt (4, 4), juce::Colours::white);
    blurring.gaussianBlur (2);
    EXPECT_GT (line.getPixelAt (3, 4).getAlpha(), 0);

    // The left four and a half columns are kept: the half-covered one at half its bytes.
    auto image = makeFlat (0xff804020, 8);
    PostActionRenderer masking (scratch, image);
    juce::Path left;
    left.addRectangle (0.0f, 0.0f, 4.5f, 8.0f);
    masking.applyMask (left, false);
    EXPECT_EQ (image.getPixelAt (1, 3), juce::Colour (0xff804020));
    EXPECT_EQ (image.getPixelAt (6, 3).getARGB(), 0u);
    // Column 4 is half covered. Alpha and the premultiplied red are both halved, so dividing one
    // by the other gives the old red of 0x80 back; with the alpha halved alone, the red would read
    // as twice as bright.
    EXPECT_NEAR (image.getPixelAt (4, 3).getAlpha(), 0x80, 2);
    EXPECT_NEAR (image.getPixelAt (4, 3).getRed(), 0x80, 2); // read back un-premultiplied

    PostActionRenderer stacking (scratch, image);
    stacking.reserveScratch (3);
    ASSERT_EQ (scratch.size(), 3);

    // A new renderer starts at entry 0 again. Past the end the last image is handed out once more,
    // so what a caller leaves in it lasts only until the next call.
    for (const auto expected : { 0, 1, 2, 2, 2 })
        EXPECT_EQ (&stacking.nextScratch(), scratch[expected]);
}

TEST (ImageEffects, NoiseMovesEachPixelsGreyLevelWithinTheAmount)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        juce::Image image (format, 16, 16, false);
        image.clear (image.getBounds(), juce::Colour (0xff808080));
        ImageEffects::addNoise (image, 0.25f);

        std::set<int> levels;

        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                EXPECT_TRUE (pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue() && pixel.isOpaque());
                // The amount is the full width of the spread: 0.25 × 256 = 64, so a level moves by
                // at most 32 either way.
                EXPECT_LE (std::abs (pixel.getRed() - 0x80), 32);
                levels.insert (pixel.getRed());
            }
        }

        EXPECT_GT (levels.size(), 8u);
    }
}

TEST (PostActionRenderer, SharpensAndSoftensAnEdge)
{
    // The edge runs from 0x60 to 0x90, a step of 48. Softening gives the mean of a pixel and its
    // neighbours across the edge: (96 + 96 + 144) / 3 = 112 = 0x70. Sharpening pushes both sides
    // apart by the whole step: 96 - 48 = 0x30 and 144 + 48 = 0xc0.
    for (const auto& [passes, dark, bright] : { std::tuple (1, 0x30, 0xc0), { -1, 0x70, 0x80 } })
    {
        auto image = makeFlat (0xff606060);
        image.clear ({ 2, 0, 2, 4 }, juce::Colour (0xff909090));
        PostActionRenderer::ScratchStack scratch;
        PostActionRenderer (scratch, image).applySharpness (passes);

        EXPECT_EQ (test::getBrightness (image, 1, 1), dark);
        EXPECT_EQ (test::getBrightness (image, 2, 1), bright);
    }
}

TEST (Spectrum2D, TimeRunsRightAndFrequencyUp)
{
    auto audio = test::makeSine (1, 65536, 100.0, 44100.0);
    // The first half of the sound stays at 100 Hz and the second becomes 8000 Hz, so columns 50
    // and 150 of the 200 show one tone each. A linear axis up to 22050 Hz would put 8000 Hz near
    // row 127; row 21 shows that low frequencies get more room.
    audio.copyFrom (0, 32768, test::makeSine (1, 32768, 8000.0, 44100.0), 0, 0, 32768);

    const Spectrum2D spectrum (nullptr, audio);
    auto picture = makeFlat (0xff000000, 200);

    {
        juce::Graphics g (picture);
        Spectrum2D::paintSpectrum (g, spectrum.renderImage (spectrum.computeSlices()), picture.getBounds(),
                                   juce::Graphics::highResamplingQuality);
    }

    const auto findBrightestRow = [&] (int x)
    {
        auto best = 0;

        for (int y = 0; y < 200; ++y)
            best = picture.getPixelAt (x, y).getBrightness() > picture.getPixelAt (x, best).getBrightness() ? y : best;

        return best;
    };

    test::savePicture (picture, "spectrogram");
    EXPECT_NEAR (findBrightestRow (50), 195, 4);
    EXPECT_NEAR (findBrightestRow (150), 21, 4);
}

TEST (Spectrum2D, ParametersAreLimitedAndSurviveTheirObjectForm)
{
    Spectrum2D::Parameters first, second;
    // 20 and -5 lie outside their limits and come back as 13 and 0, and the unknown key is not
    // written out. Setting Best afterwards does not change the saved High. Loading the saved
    // object into a second set shows that the written form can be read again.
    first.loadFromObject (
        juce::JSON::parse (R"({ "FFTSize": 20, "Gamma": -5, "ResamplingQuality": "High", "ColourScheme": 1, "Other": 3 })"));
    first.setParameter ("ResamplingQuality", "Best", juce::dontSendNotification);

    const juce::var saved (new juce::DynamicObject()), again (new juce::DynamicObject());
    first.saveToObject (saved);
    second.loadFromObject (saved);
    second.saveToObject (again);

    EXPECT_EQ (juce::JSON::toString (again, true),
               R"({"FFTSize": 13, "DynamicRange": 110, "Oversampling": 4, "ColourScheme": 1, "GainFactor": 1000, )"
               R"("ResamplingQuality": "High", "Gamma": 0, "WindowType": 4})");
}

TEST (Spectrum2D, ColoursComeFromTheSchemeAndDarkenTowardsSilence)
{
    Spectrum2D::LookupTable table;
    EXPECT_EQ (table.getColourScheme(), 2);

    // (scheme, level, red, green, blue): the entry nearest level × 512, times 0.7 × level + 0.3.
    const std::tuple<int, float, int, int, int> cases[] {
        { 0, 0.5f, 83, 83, 83 },  { 0, 1.0f, 255, 255, 255 }, { 0, 0.0f, 0, 0, 0 }, { 7, 2.0f, 255, 255, 255 },
        { 3, 0.66f, 110, 194, 135 }, { 1, 0.4f, 0, 74, 0 },
    };

    for (const auto& [scheme, level, red, green, blue] : cases)
    {
        table.setColourScheme (scheme);
        const auto colour = table.getColour (level);
        EXPECT_NEAR (colour.getRed(), red, 2) << scheme << " at " << level;
        EXPECT_NEAR (colour.getGreen(), green, 2) << scheme << " at " << level;
        EXPECT_NEAR (colour.getBlue(), blue, 2) << scheme << " at " << level;
    }
}

TEST (Spectrum2D, AGainInDecibelsScalesAndAnyOtherGainNormalises)
{
    const auto audio = test::makeSine (1, 16384, 1000.0, 44100.0);

    const auto getPeak = [&] (int gainFactor)
    {
        Spectrum2D spectrum (nullptr, audio);
        spectrum.parameters->setParameter ("GainFactor", gainFactor, juce::dontSendNotification);
        const auto slices = spectrum.computeSlices();
        auto peak = 0.0f;

        for (int i = 0; i < slices.getNumChannels(); ++i)
            peak = std::max (peak, slices.getMagnitude (i, 0, slices.getNumSamples()));

        return peak;
    };

    // Without gain the peak must be neither 0 nor 1, or the checks below could not tell scaling
    // from normalising. 6 dB is a factor of 10^(6 / 20) = 1.995. The values 1000 and -100 are not
    // taken as decibels; they bring the peak to 1.
    const auto unscaled = getPeak (0);
    ASSERT_GT (unscaled, 0.0f);
    EXPECT_NE (unscaled, 1.0f);
    EXPECT_NEAR (getPeak (6) / unscaled, 1.995f, 0.001f);
    EXPECT_FLOAT_EQ (getPeak (1000), 1.0f);
    EXPECT_FLOAT_EQ (getPeak (-100), 1.0f);
}

TEST (Spectrum2D, ParametersAnnounceTheirChanges)
{
    struct Owner
    {
        std::vector<std::pair<juce::String, int>> heard;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    } owner;

    Spectrum2D::Parameters parameters;
    parameters.broadcaster.addListener (
        owner, [] (Owner& o, const juce::Identifier& id, int value) { o.heard.emplace_back (id.toString(), value); }, false);

    // The change to Oversampling is silent but stored. A quality given by name is announced as the
    // number 0, an unknown parameter is announced too, and applyDefaultSize() reports All with -1.
    parameters.setParameter ("Gamma", 80, juce::sendNotificationSync);
    parameters.setParameter ("Oversampling", 2, juce::dontSendNotification);
    parameters.setParameter ("ResamplingQuality", "Best", juce::sendNotificationSync);
    parameters.setParameter ("Unknown", 3, juce::sendNotificationSync);
    parameters.applyDefaultSize();

    using Heard = std::vector<std::pair<juce::String, int>>;
    EXPECT_EQ (owner.heard, (Heard { { "Gamma", 80 }, { "ResamplingQuality", 0 }, { "Unknown", 3 }, { "All", -1 } }));
    EXPECT_EQ (parameters.getParameter ("FFTSize"), juce::var (11));
    EXPECT_EQ (parameters.getParameter ("Oversampling"), juce::var (2));

    owner.heard.clear();
    // This announcement arrives later, from the message queue: nothing is heard until the test
    // pumps.
    parameters.loadFromObject (juce::var());
    EXPECT_TRUE (owner.heard.empty());
    EXPECT_TRUE (test::pumpUntil ([&] { return owner.heard == Heard { { "Allofem", 0 } }; }));
}

TEST (Spectrum2D, LevelsRiseOverTheDynamicRange)
{
    struct Holder final : Spectrum2D::Holder
    {
        Spectrum2D::Parameters::Ptr getParameters() const override { return parameters; }
        Spectrum2D::Parameters::Ptr parameters = new Spectrum2D::Parameters();
    } holder;

    // The range is 110 dB unless set.
    for (const auto& [level, position] : { std::pair (1.0f, 1.0f), { juce::Decibels::decibelsToGain (-55.0f), 0.25f }, { 1.0e-9f, 0.0f },
                                           { 0.0f, 0.0f }, { -1.0f, 0.0f } })
        EXPECT_NEAR (holder.getYPosition (level), position, 1.0e-5f) << level;

    // The position is the square of the level's place in the range: -30 dB of 60 is half way up,
    // and 0.5² = 0.25. Over the former 110 dB the same level would lie at about 0.53.
    holder.parameters->setParameter ("DynamicRange", 60, juce::dontSendNotification);
    EXPECT_NEAR (holder.getYPosition (juce::Decibels::decibelsToGain (-30.0f)), 0.25f, 1.0e-5f);
    EXPECT_NEAR (holder.getXPosition (0.5f), 1.0f - std::pow (0.5f, 0.2f), 1.0e-6f);
}

/** A red square that crosses from left to right in ten frames. */
constexpr auto movingSquare =
    R"({ "v": "5.5.2", "fr": 25, "ip": 0, "op": 10, "w": 100, "h": 100, "layers": [ { "ty": 4, "ip": 0, "op": 11, "st": 0,
    "ks": { "p": { "a": 1, "k": [ { "t": 0, "s": [20, 50], "e": [80, 50], "i": { "x": 1, "y": 1 }, "o": { "x": 0, "y": 0 } }, { "t": 10 } ] } },
    "shapes": [ { "ty": "rc", "p": { "a": 0, "k": [0, 0] }, "s": { "a": 0, "k": [20, 20] }, "r": { "a": 0, "k": 0 } },
                { "ty": "fl", "c": { "a": 0, "k": [1, 0, 0, 1] }, "o": { "a": 0, "k": 100 } } ] } ] })";

struct LinkedLibrary final : RLottieManager
{
    LinkedLibrary() { init(); }
    juce::File getLibraryFolder() const override { return {}; }
};

TEST (Lottie, PaintsTheFrameThatIsAskedFor)
{
    LinkedLibrary library;

    for (const auto& data : { juce::String (movingSquare), RLottieAnimation::compress (movingSquare) })
    {
        RLottieComponent player (&library);
        player.setSize (100, 100);
        player.loadAnimation (data);
        EXPECT_EQ (test::paintToImage (player).getPixelAt (20, 50), juce::Colours::red);

        // Half way through, the square's centre is at 50 of 100, which is pixel 100 once the
        // player is 200 wide. Pixel 40 is where it started, so it must be empty by now. At 25
        // frames a second the timer runs every 40 ms.
        player.setFramePosition (0.5);
        player.setSize (200, 200);
        const auto picture = test::takePicture (player, "lottie");
        EXPECT_EQ (picture.getPixelAt (100, 100), juce::Colours::red);
        EXPECT_EQ (picture.getPixelAt (40, 100), juce::Colours::black);

        player.play();
        EXPECT_EQ (player.getTimerInterval(), 40);
    }
}

TEST (Lottie, GarbageGivesNoAnimation)
{
    LinkedLibrary library;

    // The last three have the form of JUCE's base64 text: a byte count, a dot and the characters.
    // One count is huge and one is negative; 3 fits its four characters of six bits each, so there
    // it is the content that is no animation.
    for (const auto* data : { "", "{", "{}", R"({ "layers": 1 })", "2000000000.abc", "-5.abc", "3.abcd" })
    {
        RLottieAnimation animation (&library, data);
        animation.setSize (10, 10);
        EXPECT_FALSE (animation.isValid()) << data;
        EXPECT_EQ (animation.getNumFrames(), 0);
    }
}

TEST (Lottie, TheCanvasAndTheFrameCountAreBounded)
{
    LinkedLibrary library;
    RLottieAnimation animation (&library, movingSquare);
    // Neither a scale that is not a number nor a width of 2^30 may decide the size of a real
    // canvas; the animation has to stay valid and render() has to return with both in place.
    animation.setScaleFactor (std::numeric_limits<float>::quiet_NaN());
    animation.setSize (1 << 30, 3);
    ASSERT_TRUE (animation.isValid());

    juce::Image target (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (target);
    animation.render (g, {});

    // Changes the end of the whole animation; the layer's own end is 11 and does not match the
    // text.
    auto huge = juce::String (movingSquare).replace (R"("op": 10,)", R"("op": 1e15,)");
    RLottieAnimation endless (&library, huge);
    EXPECT_LE (endless.getNumFrames(), RLottieAnimation::maxFrames);
}

TEST (Lottie, ThePanelCompressesWhatIsOnTheClipboard)
{
    LinkedLibrary library;
    RLottieDevComponent panel (&library);
    juce::SystemClipboard::copyTextToClipboard (movingSquare);

    // The second Compress finds text that is already compressed and must leave it loadable, or the
    // frame rate of 25 could not be read from it below.
    for (const auto* name : { "Load", "Compress", "Compress" })
        for (auto* child : panel.getChildren())
            if (child->getName() == name)
                dynamic_cast<juce::Button&> (*child).onClick();

    const auto text = dynamic_cast<juce::CodeEditorComponent&> (*panel.getChildComponent (1)).getDocument().getAllContent();
    EXPECT_FALSE (text.startsWithChar ('{'));
    EXPECT_EQ (RLottieAnimation (&library, text).getFrameRate(), 25.0);
    test::takePicture (panel, "lottie-panel");
}

TEST (Lottie, ThePanelPlaysUntilItsTimelineIsMoved)
{
    LinkedLibrary library;
    RLottieDevComponent panel (&library);
    juce::SystemClipboard::copyTextToClipboard (movingSquare);

    const auto find = [&] (const juce::String& name) -> juce::Component&
    {
        for (auto* child : panel.getChildren())
            if (child->getName() == name)
                return *child;

        throw std::runtime_error (name.toStdString());
    };

    auto& play = dynamic_cast<juce::Button&> (find ("Play"));
    auto& timeline = dynamic_cast<juce::Slider&> (find ("Timeline"));
    auto& preview = dynamic_cast<RLottieComponent&> (*panel.getChildComponent (0));
    dynamic_cast<juce::Button&> (find ("Load")).onClick();
    const auto frames = RLottieAnimation (&library, movingSquare).getNumFrames();
    ASSERT_GT (frames, 1);

    test::Mouse (play).click (play.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (play.getButtonText(), "Stop");
    EXPECT_FALSE (timeline.isEnabled());
    EXPECT_TRUE (preview.isTimerRunning());
    EXPECT_TRUE (test::pumpUntil ([&] { return timeline.getValue() > 0.0; })) << "the timeline follows the preview";

    // Moving the timeline by hand stops playback, unlike the moves it makes when it follows the
    // preview. The position is rounded to a whole frame: with 11 frames, 5.5 would become 6 and
    // the position 6 / 11.
    timeline.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (play.getButtonText(), "Play");
    EXPECT_FALSE (play.getToggleState() || preview.isTimerRunning());
    EXPECT_TRUE (timeline.isEnabled());
    EXPECT_DOUBLE_EQ (preview.getFramePosition(), std::round (frames * 0.5) / frames);
}

TEST (Lottie, ThePanelOfAnUninitialisedManagerShowsOnlyItsError)
{
    struct Unlinked final : RLottieManager
    {
        juce::File getLibraryFolder() const override { return {}; }
    } library;

    RLottieDevComponent panel (&library);
    EXPECT_EQ (library.getInitError(), "This Manager is not initialised. Call init() before using it");
    EXPECT_TRUE (std::none_of (panel.getChildren().begin(), panel.getChildren().end(), [] (auto* child) { return child->isVisible(); }));

    const auto picture = test::takePicture (panel, "lottie-panel-uninitialised");
    EXPECT_EQ (picture.getPixelAt (5, 5), juce::Colour (0xff555555));
    EXPECT_GT (test::countPixels (picture, picture.getBounds(), juce::Colours::white, 40), 0);

    // A manager can be initialised late: its error goes away, and a panel made after that shows
    // its children.
    EXPECT_TRUE (library.init().wasOk());
    EXPECT_EQ (library.getInitError(), "");
    RLottieDevComponent working (&library);
    EXPECT_TRUE (std::all_of (working.getChildren().begin(), working.getChildren().end(), [] (auto* child) { return child->isVisible(); }));
}
} // namespace
} // namespace vexa
