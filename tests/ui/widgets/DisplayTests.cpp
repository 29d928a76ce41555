/*
 * Checks the displays by what they paint or report: a test feeds a ring buffer, filter data, a
 * meter or a table, triggers the refresh and reads pixels, geometry or tooltips. In the
 * RingDisplay fixture show() sets up the buffer and the editor for its type, then play() writes,
 * notifies and takes the picture. Notifications are mostly sent synchronously, so a picture taken
 * right afterwards is up to date. The expected pixels follow from the sizes and margins of the
 * components, so a change to either moves them.
 */
#include "data/Table.h"
#include "data/ring/ShapeProperties.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"
#include "ui/style/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/displays/AhdsrGraph.h"
#include "ui/widgets/displays/AnalyserDisplays.h"
#include "ui/widgets/displays/FilterGraph.h"
#include "ui/widgets/displays/ModPlotter.h"
#include "ui/widgets/displays/OscillatorDisplay.h"
#include "ui/widgets/displays/Plotter.h"
#include "ui/widgets/displays/VuMeter.h"
#include "ui/widgets/displays/WaveformComponent.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

#include <set>

namespace vexa
{
namespace
{
using test::getBrightness;
using Type = SimpleRingBuffer::DisplayType;

// The fixture is the buffer's writer and also the source that the property objects ask for
// envelope values and waveforms, which is why show() passes this twice.
struct RingDisplay : testing::Test, SimpleRingBuffer::WriterBase, AhdsrRingBufferProperties::Source, OscillatorDisplayObject::Source
{
    std::array<float, 9> getDisplayValues() const override { return envelope; }

    // One period of a square wave, high in the first half and low in the second, so that a
    // picture's halves mirror each other.
    void renderDisplayWaveform (std::span<float> samples) override
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i < samples.size() / 2 ? 0.8f : -0.8f;
    }

    void show (Type type, int numChannels)
    {
        ring->setSamplerate (44100.0);
        ring->setCurrentWriter (this);
        ring->setPropertyObject (SimpleRingBuffer::makePropertyObjectForType (type, this));

        // A spectrum keeps the length that the buffer has after its property object is set; its
        // test asks for that length when it makes the tone.
        if (type != Type::Spectrum)
            ring->setRingBufferSize (numChannels, 8192);

        display = makeEditorComponent (ring.get());
        // A display that defines its own size is shown at it, and others get 306 by 106. The pixel
        // positions in the tests depend on this.
        const auto* sized = dynamic_cast<ComponentWithDefinedSize*> (display.get());
        display->setBounds (sized != nullptr ? sized->getFixedBounds() : juce::Rectangle (306, 106));
    }

    juce::Image play (const juce::AudioBuffer<float>& audio, const juce::String& name, float displayIndex = 0.0f)
    {
        // With empty audio the index message alone refreshes the display, which suits the types
        // that draw from the fixture's values and not from samples.
        if (audio.getNumSamples() > 0)
            ring->write (audio, 0, audio.getNumSamples());

        // Synchronous, so the display has taken in the buffer before the picture is painted on the
        // next line.
        ring->getUpdater().sendDisplayIndexMessage (displayIndex, juce::sendNotificationSync, true);
        return test::takePicture (*display, name);
    }

    // Seven values are given and the last two are zero. Index 4 is the sustain level in decibels,
    // which one test moves to 0 and -100.
    std::array<float, 9> envelope { 200.0f, 0.0f, 20.0f, 300.0f, -18.0f, 2000.0f, 0.5f };
    const SimpleRingBuffer::Ptr ring = new SimpleRingBuffer();
    std::unique_ptr<juce::Component> display;
};

TEST_F (RingDisplay, ThePlotFollowsThePeaks)
{
    show (Type::ModPlotter, 1);
    auto ramp = test::makeConstant (1, 8192, 1.0f);
    ramp.applyGainRamp (0, 8192, 0.0f, 1.0f);
    const auto picture = play (ramp, "mod-plotter");

    // The ramp reaches about 0.5 in the middle, so the bar at column 128 begins near half the
    // height: filled at row 44, empty at row 36. At column 240 the level is close to 1 and the bar
    // reaches above row 12.
    EXPECT_EQ (getBrightness (picture, 128, 44), 0x99);
    EXPECT_LT (getBrightness (picture, 128, 36), 0x30);
    EXPECT_EQ (getBrightness (picture, 240, 12), 0x99);
}

TEST_F (RingDisplay, EachColumnOfThePlotTakesItsShareAndTheLastOneTheRest)
{
    show (Type::ModPlotter, 1);
    ring->setRingBufferSize (1, 65536);
    display->setSize (204, 80);
    const auto& plotter = dynamic_cast<ModPlotter&> (*display);
    // Margins of 2 leave 200 of the 204 pixels. 65536 / 200 = 327.68 is cut to 327, so 200 columns
    // take 65400 samples and 136 are left for one more.
    ASSERT_EQ (plotter.getSamplesPerColumn (1.0f), 327);

    // 200 columns of 327 samples and one of the last 136: the one before the last is silent, the last one full.
    auto levels = test::makeConstant (1, 65536, 0.5f);
    levels.clear (0, 199 * 327, 327);
    levels.applyGain (0, 200 * 327, 136, 2.0f);
    play (levels, "mod-plotter-columns");

    // A silent column has no rectangle, so 201 columns give 200 of them and the indices shift by
    // one after the gap. Index 198 is column 198 at x = 2 + 198, and index 199 is column 200 at x
    // = 202. Of the 76 rows a level of 0.5 fills 38, and 0.5 with a gain of 2 fills them all.
    const auto& bars = plotter.getPlotRectangles();
    ASSERT_EQ (bars.getNumRectangles(), 200);
    EXPECT_EQ (bars.getRectangle (198), juce::Rectangle (200.0f, 40.0f, 1.0f, 38.0f));
    EXPECT_EQ (bars.getRectangle (199), juce::Rectangle (202.0f, 2.0f, 1.0f, 76.0f));

    // Nothing is written after the clearing, so the message alone has to make the plotter drop its
    // old bars.
    ring->clear();
    play ({}, "mod-plotter-cleared");
    EXPECT_TRUE (plotter.getPlotRectangles().isEmpty());

    // A buffer shorter than the plot is wide is stretched over it rather than left out.
    ring->setPropertyObject (SimpleRingBuffer::makePropertyObjectForType (Type::Plain, this));
    ring->setRingBufferSize (1, 512);
    display->setSize (1004, 80);
    play (test::makeConstant (1, 512, 0.5f), "mod-plotter-stretched");
    // Here a column covers about half a sample, which whole-number division would make 0. Each of
    // the 1004 - 4 = 1000 columns must still find a level, and the last one stands at 2 + 999 =
    // 1001.
    ASSERT_EQ (plotter.getPlotRectangles().getNumRectangles(), 1000);
    EXPECT_EQ (plotter.getPlotRectangles().getRectangle (999), juce::Rectangle (1001.0f, 40.0f, 1.0f, 38.0f));
}

TEST_F (RingDisplay, TheOscilloscopeHasALaneForEachChannel)
{
    show (Type::Oscilloscope, 2);
    // At 44100 / 8192 Hz one period fills the buffer exactly, so the first extreme lies a quarter
    // of the way across, at column 128 of 512. Rows 25 and 75 are both read because either
    // direction will do, and the silent second lane has to stay at the background there.
    auto audio = test::makeSine (2, 8192, 44100.0 / 8192.0, 44100.0);
    audio.clear (1, 0, 8192);
    const auto picture = play (audio, "oscilloscope");

    EXPECT_GT (std::max (getBrightness (picture, 128, 25), getBrightness (picture, 128, 75)), 0x90);
    EXPECT_EQ (std::max (getBrightness (picture, 128, 125), getBrightness (picture, 128, 175)), 0x33);
}

TEST (OscilloscopeBase, DrawsThePathAloneOverTheSamplesOfTheBufferItIsGiven)
{
    // A plain buffer, its first half at 0.8 and its second at -0.8.
    const SimpleRingBuffer::Ptr ring = new SimpleRingBuffer();
    ring->setRingBufferSize (1, 8192);
    auto halves = test::makeConstant (1, 8192, 0.8f);
    halves.applyGain (4096, 4096, -1.0f);
    ring->write (halves, 0, 8192);
    ring->getUpdater().sendDisplayIndexMessage (0.0f, juce::sendNotificationSync, true);

    nodalis::analyse::ui::simple_osc_display display;
    display.setSize (200, 100);

    // The buffer passed to drawPath() is never filled: its length decides how many of the ring's
    // samples are spread over the width. The image starts transparent, so nothing but the path can
    // colour it.
    const auto draw = [&] (int numSamples)
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        display.drawPath (g, juce::AudioSampleBuffer (1, numSamples));
        return image;
    };

    const auto countFill = [] (const juce::Image& image, juce::Rectangle<int> area)
    { return test::countPixels (image, area, juce::Colour (0xb2ffffff), 4); };

    EXPECT_EQ (countFill (draw (8192), { 0, 0, 200, 100 }), 0) << "without a buffer";

    display.setEditedObject (ring.get());
    const auto whole = draw (8192), firstHalf = draw (4096);

    // From the bottom, which is -1, 0.8 reaches to a tenth of the height and -0.8 to nine tenths; no background and no lanes.
    EXPECT_GT (countFill (whole, { 10, 12, 80, 86 }), 80 * 86 - 10);
    // The level -0.8 lies at (-0.8 + 1) / 2 = 0.1 of the height, so the fill starts at row 90:
    // rows 92 to 99 are covered and rows 0 to 87 stay clear. Up to nine pixels may differ at the
    // edges.
    EXPECT_GT (countFill (whole, { 110, 92, 80, 8 }), 80 * 8 - 10);
    EXPECT_EQ (countFill (whole, { 110, 0, 80, 88 }), 0);
    EXPECT_EQ (test::countPixels (whole, { 0, 0, 200, 8 }, juce::Colours::transparentBlack, 0), 200 * 8);

    // Half as many samples stretch the first half across the width.
    EXPECT_GT (countFill (firstHalf, { 110, 12, 80, 86 }), 80 * 86 - 10);

    // The whole frame draws the same curve over its background and lanes.
    const auto frame = test::takePicture (display, "oscilloscope-plain-frame");
    EXPECT_GT (getBrightness (frame, 50, 40), 0xa0);
    EXPECT_EQ (getBrightness (frame, 150, 40), 0x33);
}

TEST_F (RingDisplay, AnOscilloscopeOrGoniometerFrameThatMeetsAResizeIsLeftOut)
{
    for (const auto type : { Type::Oscilloscope, Type::Goniometer })
    {
        show (type, 2);
        const auto drawn = play (test::makeSine (2, 8192, 100.0, 44100.0), "ring-display-before-resize");
        // Counts the pixels that differ from the background, which tells a drawn frame from one
        // that was left out.
        const auto numDrawn = [] (const juce::Image& picture)
        { return picture.getWidth() * picture.getHeight() - test::countPixels (picture, picture.getBounds(), juce::Colour (0xff333333), 0); };
        ASSERT_GT (numDrawn (drawn), 1000) << (int) type;

        // Another thread holds the buffer as a resize would, until the frame has been painted.
        std::atomic<bool> isHeld { false }, isPainted { false };
        // The writer lets go of the lock only after the frame has been painted, so a paint that
        // waited for the lock would hang here instead of leaving its curve out.
        std::thread resize (
            [&]
            {
                const SpinReadWriteLock::ScopedWriteLock guard (ring->getDataLock());
                isHeld = true;

                while (! isPainted)
                    std::this_thread::yield();
            });

        // Without this wait the paint could come before the lock is taken and draw as usual.
        while (! isHeld)
            std::this_thread::yield();

        const auto skipped = test::paintToImage (*display);
        isPainted = true;
        resize.join();

        // At most the background, which the goniometer's component paints itself.
        EXPECT_EQ (test::countPixels (skipped, skipped.getBounds(), skipped.getPixelAt (0, 0), 0), skipped.getWidth() * skipped.getHeight())
            << (int) type;
        // With the lock free again the next paint must draw, so a skipped frame leaves no lasting
        // gap.
        EXPECT_GT (numDrawn (test::paintToImage (*display)), 1000) << (int) type;
    }
}

TEST_F (RingDisplay, TheSpectrumPeaksAtTheTone)
{
    show (Type::Spectrum, 1);
    const auto picture = play (test::makeSine (1, ring->getNumSamples(), 200.0, 44100.0), "spectrum");

    // 200 Hz is one decade above 20 Hz, a third of the three decades up to 20 kHz, which puts the
    // tone at column 512 / 3 = 170. Column 400 lies far above it and shows the background.
    EXPECT_GT (getBrightness (picture, 512 / 3, 128), 0x90);
    EXPECT_EQ (getBrightness (picture, 400, 128), 0x33);
}

TEST_F (RingDisplay, TheGoniometerShowsMonoAsAVerticalLine)
{
    show (Type::Goniometer, 2);
    const auto picture = play (test::makeSine (2, 8192, 100.0, 44100.0), "goniometer");

    // Equal channels differ nowhere, so the dots stay on the middle columns of 256. Opposite
    // channels lie across instead: 1 and -1 land at the left edge at half the height, as the point
    // below shows.
    EXPECT_GT (test::countPixels (picture, { 126, 0, 6, 100 }, juce::Colours::white, 60), 30);
    EXPECT_EQ (test::countPixels (picture, { 0, 120, 100, 16 }, juce::Colours::white, 60), 0);
    EXPECT_EQ (GoniometerBase::getPointForSample (1.0f, -1.0f, 100.0f), juce::Point (0.0f, 50.0f));
    // One channel alone, or no samples at all, yields no dots rather than a read beyond the
    // buffer.
    EXPECT_TRUE (GoniometerBase::createDots (test::makeConstant (1, 512, 0.5f), { 100, 100 }).isEmpty());
    EXPECT_TRUE (GoniometerBase::createDots ({ 2, 0 }, { 100, 100 }).isEmpty());
}

TEST (GoniometerBase, TakesEveryDotFromTheFirstSampleOfAShortBufferAndCentresSilence)
{
    const auto pointsOf = [] (const juce::RectangleList<float>& dots)
    {
        std::set<std::pair<float, float>> points;

        for (const auto& dot : dots)
            points.insert ({ dot.getX(), dot.getY() });

        return points;
    };

    // Spreading 128 dots over 100 samples gives a step of 100 / 128 = 0 in whole numbers, so each
    // dot reads sample 0. The other samples are -1 and would show up as a second point. The area's
    // centre is (60, 70), and 0.25 in both channels lifts the dot by 25 to row 45.
    auto shortOne = test::makeConstant (2, 100, -1.0f);
    shortOne.setSample (0, 0, 0.25f);
    shortOne.setSample (1, 0, 0.25f);
    const auto fromTheFirst = GoniometerBase::createDots (shortOne, { 10, 20, 100, 100 });
    EXPECT_EQ (fromTheFirst.getNumRectangles(), 128);
    EXPECT_EQ (pointsOf (fromTheFirst), (std::set<std::pair<float, float>> { { 60.0f, 45.0f } }));

    const auto silent = GoniometerBase::createDots (test::makeConstant (2, 4096, 0.0f), { 10, 20, 100, 100 });
    EXPECT_EQ (silent.getNumRectangles(), 128);
    // Silence lands on the centre of the area, 10 + 50 and 20 + 50. The set folds the 128 equal
    // dots into one point.
    EXPECT_EQ (pointsOf (silent), (std::set<std::pair<float, float>> { { 60.0f, 70.0f } }));
    EXPECT_EQ (silent.getRectangle (0).getWidth(), 2.0f);
}

TEST_F (RingDisplay, TheOscilloscopeLaysItsGridAcrossTheMiddleOfEachLaneAndBetweenThem)
{
    show (Type::Oscilloscope, 2);
    // Without a buffer there is no curve, so what stands out from the background is the grid.
    dynamic_cast<RingBufferComponentBase&> (*display).setEditedObject (nullptr);

    for (const auto& [height, lines] : { std::pair (200, std::vector { 50, 100, 150 }), { 101, std::vector { 25, 50, 75 } } })
    {
        display->setSize (300, height);
        const auto grid = test::takePicture (*display, "oscilloscope-grid");
        const auto background = getBrightness (grid, 150, lines[0] + 5);
        // A line may fall on either side of a row's edge, so the brighter of the two rows counts.
        // For a height of 101 the quarters are 25.25, 50.5 and 75.75, and the expected rows are
        // cut to whole numbers.
        const auto lineAt = [&] (int x, int y)
        { return std::max (getBrightness (grid, x, y - 1), getBrightness (grid, x, y)) > background + 10; };

        for (const auto y : lines)
        {
            EXPECT_TRUE (lineAt (150, y)) << height << " " << y;
            EXPECT_TRUE (lineAt (3, y) && lineAt (296, y)) << height << " " << y;
            // The lines are thin, with nothing three rows below, and they stop short of the
            // outermost columns.
            EXPECT_FALSE (lineAt (150, y + 3) || lineAt (0, y) || lineAt (299, y)) << height << " " << y;
        }
    }
}

TEST_F (RingDisplay, TheEnvelopeMarksItsStage)
{
    show (Type::Ahdsr, 1);
    // The display index chooses what is marked: 2.5 brightens the area around column 150 and puts
    // a light spot on the curve, whereas with 4.2 that area stays darker. Column 250 looks the
    // same in both pictures.
    const auto idle = play ({}, "envelope-idle", 4.2f), decaying = play ({}, "envelope", 2.5f);

    EXPECT_GT (getBrightness (idle, 220, 62), getBrightness (idle, 220, 44) + 30);
    EXPECT_GT (getBrightness (decaying, 150, 80), getBrightness (idle, 150, 80) + 10);
    EXPECT_EQ (getBrightness (decaying, 250, 100), getBrightness (idle, 250, 100));
    EXPECT_GT (test::countPixels (decaying, { 135, 45, 16, 16 }, juce::Colour (0xffd3d3d3)), 20);
}

TEST_F (RingDisplay, TheEnvelopeHoldsItsSustainBetweenTheEdgesAndKeepsItsShapeForOtherBuffers)
{
    envelope[4] = 0.0f;
    show (Type::Ahdsr, 1);
    const auto loud = play ({}, "envelope-full-sustain", 4.2f);
    // Changing the field is enough: the message that play() sends makes the display ask
    // getDisplayValues() again, without any samples being written.
    envelope[4] = -100.0f;
    const auto silent = play ({}, "envelope-no-sustain", 4.2f);

    // The sustain runs along the top margin of three pixels at 0 dB and along the bottom at -100 dB.
    EXPECT_GT (getBrightness (loud, 230, 3), getBrightness (loud, 230, 1) + 30);
    EXPECT_GT (getBrightness (loud, 230, 50), getBrightness (silent, 230, 50) + 10);
    EXPECT_EQ (getBrightness (silent, 230, 95), getBrightness (silent, 230, 50));
    EXPECT_GT (getBrightness (silent, 230, 103), getBrightness (silent, 230, 50) + 30);

    // A plain buffer, which does not hold the nine settings of an envelope, leaves the shape as it was.
    const SimpleRingBuffer::Ptr plain = new SimpleRingBuffer();
    plain->setRingBufferSize (1, 512);
    plain->write (test::makeConstant (1, 512, -50.0f), 0, 512);
    plain->getUpdater().sendDisplayIndexMessage (4.2f, juce::sendNotificationSync, true);
    // The plain buffer has had the same index message as the last picture, so a difference in the
    // pixels could come only from a changed shape.
    dynamic_cast<RingBufferComponentBase&> (*display).setEditedObject (plain.get());
    EXPECT_TRUE (test::haveSamePixels (test::takePicture (*display, "envelope-plain"), silent));
}

TEST_F (RingDisplay, TheOscillatorShowsItsWaveform)
{
    show (Type::Oscillator, 1);
    const auto picture = play ({}, "oscillator");

    // Row 20 lies above the middle and row 40 below it. The high first half fills the upper one at
    // column 100, the low second half the lower one at column 200, so those two match.
    EXPECT_NE (getBrightness (picture, 100, 20), getBrightness (picture, 100, 40));
    EXPECT_EQ (getBrightness (picture, 100, 20), getBrightness (picture, 200, 40));

    // The area is 180 wide and centred, with whole-number division: (21 - 180) / 2 gives -79 and
    // (20 - 180) / 2 gives -80. Three pixels come off at the top and the bottom, and a height of 4
    // collapses to 0 at its middle, row 2.
    const struct
    {
        int width, height;
        juce::Rectangle<float> area;
    } areas[] = {
        { 300, 60, { 60, 3, 180, 54 } }, { 21, 60, { -79, 3, 180, 54 } }, { 20, 60, { -80, 3, 180, 54 } }, { 300, 4, { 60, 2, 180, 0 } }
    };

    for (const auto& a : areas)
        EXPECT_EQ (OscillatorDisplay::getDrawingArea (a.width, a.height), a.area) << a.width << " by " << a.height;
}

/** A buffer speaks on whatever thread writes it; its display rebuilds and repaints only on the message thread. */
TEST (RingBufferComponentBase, RefreshesOnTheMessageThreadWhicheverThreadTheBufferSpeaksOn)
{
    struct Scope final : OscilloscopeBase, juce::Component
    {
        // Notes the calling thread before it passes on to the base, so each refresh leaves one
        // entry.
        void refresh() override
        {
            onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
            OscilloscopeBase::refresh();
        }

        std::vector<bool> onMessageThread;
    };

    const SimpleRingBuffer::Ptr ring = new SimpleRingBuffer();
    ring->setRingBufferSize (1, 512);
    Scope scope;
    scope.setEditedObject (ring.get());
    // Attaching the buffer may refresh the display already, and that entry must not count.
    scope.onMessageThread.clear();

    // The writer has ended before the message loop runs, so a refresh made directly on its thread
    // would already be in the list as false. The single true entry also shows that one event
    // causes one refresh.
    std::thread writer ([&] { ring->getUpdater().sendDisplayIndexMessage (1.0f, juce::sendNotificationSync, true); });
    writer.join();

    ASSERT_TRUE (test::pumpUntil ([&] { return ! scope.onMessageThread.empty(); }));
    EXPECT_EQ (scope.onMessageThread, std::vector<bool> { true });
}

/** The three analysers on their own: their sizes, their colours, and the rate of a spectrum without a buffer. */
TEST (SimpleAnalyserDisplays, HaveTheirOwnSizesColoursAndRate)
{
    nodalis::analyse::ui::simple_osc_display scope;
    nodalis::analyse::ui::simple_fft_display spectrum;
    nodalis::analyse::ui::simple_gon_display goniometer;

    EXPECT_EQ (scope.getFixedBounds(), juce::Rectangle<int> (512, 200));
    EXPECT_EQ (spectrum.getFixedBounds(), juce::Rectangle<int> (512, 256));
    EXPECT_EQ (goniometer.getFixedBounds(), juce::Rectangle<int> (256, 256));

    const std::pair<int, juce::uint32> colours[] { { 12, 0xff333333 }, { 13, 0xb2ffffff }, { 14, 0xffffffff }, { 20, 0x00000000 } };

    for (const auto& [id, argb] : colours)
    {
        EXPECT_EQ (scope.getColourFor (id).getARGB(), argb) << id;
        EXPECT_EQ (spectrum.getColourFor (id).getARGB(), argb) << id;
        EXPECT_EQ (goniometer.getColourFor (id).getARGB(), argb) << id;
    }

    // The goniometer alone follows its component's colours when its base asks it to.
    goniometer.setColour (12, juce::Colours::red);
    scope.setColour (12, juce::Colours::red);
    // Set through the base class on both displays, though just one of them takes the component's
    // red.
    static_cast<RingBufferComponentBase&> (goniometer).useComponentColours = true;
    static_cast<RingBufferComponentBase&> (scope).useComponentColours = true;
    EXPECT_EQ (goniometer.getColourFor (12), juce::Colours::red);
    EXPECT_EQ (scope.getColourFor (12).getARGB(), 0xff333333);

    // 44100 is the fallback without a buffer; once one is attached, its own rate counts.
    EXPECT_EQ (spectrum.getSampleRate(), 44100.0);
    const SimpleRingBuffer::Ptr ring = new SimpleRingBuffer();
    ring->setSamplerate (48000.0);
    spectrum.setEditedObject (ring.get());
    EXPECT_EQ (spectrum.getSampleRate(), 48000.0);
}

TEST (RingBufferComponentBase, DrawsWithALookOfItsOwnUntilOneIsLentAndAfterwards)
{
    using Methods = RingBufferComponentBase::LookAndFeelMethods;
    LookAndFeelWith<juce::LookAndFeel_V4, Methods> lent;
    ModPlotter plotter;
    AhdsrGraph graph;

    // A display can be asked for its look under each interface that the look implements. The
    // graph's look answers to its own methods as well as to those of the base.
    EXPECT_NE (plotter.getEditorLookAndFeel<Methods>(), nullptr);
    EXPECT_NE (graph.getEditorLookAndFeel<AhdsrGraph::LookAndFeelMethods>(), nullptr);
    EXPECT_NE (graph.getEditorLookAndFeel<Methods>(), nullptr);
    EXPECT_EQ (&graph.getLookAndFeel(), graph.getEditorLookAndFeel<juce::LookAndFeel>());

    // The lent look is declared before the displays and so outlives them. Restoring must bring
    // back a look of the plotter's own, and the component itself must use that same object.
    plotter.setEditorLookAndFeel (&lent, false);
    plotter.restoreOwnLookAndFeel();
    EXPECT_NE (plotter.getEditorLookAndFeel<Methods>(), nullptr);
    EXPECT_NE (plotter.getEditorLookAndFeel<Methods>(), &lent);
    EXPECT_EQ (&plotter.getLookAndFeel(), plotter.getEditorLookAndFeel<juce::LookAndFeel>());
}

TEST (FilterGraph, DrawsAtTheSampleRateOfItsData)
{
    struct Peak final : FilterDataObject::Broadcaster
    {
        FilterDisplayCoefficients getApproximateCoefficients() const override
        {
            // Designed for 96 kHz. Read at 44.1 kHz the same coefficients would put the peak at
            // 1000 * 44100 / 96000, about 459 Hz, and the tooltip at 1000 Hz would no longer say
            // 18 dB.
            return designBiquad (FilterDisplayType::Peak, 96000.0, 1000.0, 2.0, juce::Decibels::decibelsToGain (18.0));
        }
    } peak;

    const FilterDataObject::Ptr data = new FilterDataObject();
    FilterGraph graph;
    graph.setEditedObject (data.get());

    data->setSampleRate (96000.0);
    FilterDataObject::addCoefficientProvider (&peak, data.get());
    // The provider was added after the graph was attached, so this event is what brings its
    // coefficients to the graph.
    data->getUpdater().sendDisplayIndexMessage (0.0f, juce::sendNotificationSync, true);

    const auto x = graph.frequencyToX (1000.0f);
    test::Mouse (graph).move ({ x, 10.0f });
    EXPECT_EQ (graph.getTooltip(), "1000.0Hz, 18.0dB");
    test::takePicture (graph, "filter-graph");

    graph.setFlatStyle (true);
    graph.setShowGrid (false);
    // 18 dB lies on the first of seven grid lines, at 295 / 8 + 2.5 = 39.4, so row 45 is below the
    // top of the curve and row 35 above it. Flat style without a grid keeps other lines out of the
    // probes.
    EXPECT_GT (getBrightness (test::paintToImage (graph), (int) x, 45), 0x90);
    EXPECT_EQ (getBrightness (test::paintToImage (graph), (int) x, 35), 0x33);

    graph.setBypassed (true);
    EXPECT_EQ (getBrightness (test::paintToImage (graph), (int) x, 45), 0x33);
}

TEST (FilterGraph, PutsItsGainRangeOnTheOuterGridLines)
{
    FilterGraph graph;
    // n lines divide the height into n + 1 equal parts, within margins of 2.5 that leave 295 of
    // the 300 rows.
    const auto lineY = [&] (int line, int numLines) { return (float) line * 295.0f / (float) (numLines + 1) + 2.5f; };

    // 24 dB gives the defaults: 18 dB on the first and the last of seven lines.
    for (const auto& [range, decibels, numLines] :
         { std::tuple (24.0f, 18.0f, 7), { 8.0f, 2.0f, 2 }, { 6.0f, 2.0f, 2 }, { 45.0f, 39.0f, 14 } })
    {
        // In these cases the outer lines stand for the range less 6 dB, 45 - 6 = 39 for example,
        // but for no less than 2 dB: a range of 6 gives 2 and not 0. The number of lines does not
        // fall below two either.
        graph.setGainRange (range);
        EXPECT_FLOAT_EQ (graph.gainToY (decibels), lineY (1, numLines)) << range;
        EXPECT_FLOAT_EQ (graph.gainToY (-decibels), lineY (numLines, numLines)) << range;
    }
}

/** Counts the repaints that reach a visible component, as its cached image hears of them. */
struct Repaints final : juce::CachedComponentImage
{
    static Repaints& countFor (juce::Component& component)
    {
        auto* counted = new Repaints();
        // The component takes ownership, so the returned reference is good for as long as the
        // component keeps this image.
        component.setCachedComponentImage (counted);
        // A hidden component ignores repaint(). Showing it may itself count as a repaint, so
        // callers compare with an earlier count and not with zero.
        component.setVisible (true);
        return *counted;
    }

    void paint (juce::Graphics&) override {}
    // Counts and answers true in one expression.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    int count = 0;
};

/** The dB that the tooltip gives for a frequency, to a tenth. */
float getResponse (FilterGraph& graph, float frequency)
{
    test::Mouse (graph).move ({ graph.frequencyToX (frequency), 10.0f });
    const auto text = graph.getTooltip();
    // Text without "Hz, " would be cut to nothing and read as 0 dB, which could pass for a flat
    // response. This check makes a missing tooltip show.
    EXPECT_TRUE (text.endsWith ("dB")) << text;
    // From "1000.0Hz, 18.0dB" this keeps "18.0dB", of which the leading number is read.
    return text.fromFirstOccurrenceOf ("Hz, ", false, false).getFloatValue();
}

TEST (FilterGraph, StartsFromFlatShelvesAndPeaksOrButterworthFiltersAt100Hz)
{
    FilterGraph designed, lowPass, highPass;

    // The designed placeholders pass everything until their owner tunes them.
    EXPECT_EQ (designed.addDesignedBand (0), 0);
    EXPECT_EQ (designed.addDesignedBand (1), 1);
    EXPECT_EQ (designed.addDesignedBand (2), 2);

    // The tooltip is rounded to a tenth, so it may be off by 0.05, and the tolerance of 0.06
    // leaves a little more for the arithmetic.
    for (const auto frequency : { 20.0f, 100.0f, 1000.0f, 15000.0f })
        EXPECT_NEAR (getResponse (designed, frequency), 0.0f, 0.06f) << frequency;

    // A Butterworth filter is 3 dB down at its frequency, and falls by 12 dB an octave beyond it.
    EXPECT_EQ (lowPass.addButterworthBand (0), 0);
    EXPECT_EQ (highPass.addButterworthBand (1), 0);
    EXPECT_NEAR (getResponse (lowPass, 100.0f), -3.0f, 0.06f);
    EXPECT_NEAR (getResponse (highPass, 100.0f), -3.0f, 0.06f);
    EXPECT_NEAR (getResponse (lowPass, 25.0f), 0.0f, 0.06f);
    EXPECT_NEAR (getResponse (highPass, 4000.0f), 0.0f, 0.06f);
    // 1600 Hz is 16 times the corner frequency: 10 * log10 (1 + 16^4) = 48.2 dB down. For the
    // high-pass 25 Hz is a quarter of the corner, so 10 * log10 (1 + 4^4) = 24.1 dB.
    EXPECT_NEAR (getResponse (lowPass, 1600.0f), -48.2f, 0.06f);
    EXPECT_NEAR (getResponse (highPass, 25.0f), -24.1f, 0.06f);
}

TEST (FilterGraph, TakesCoefficientsOnlyWhenSomethingChanged)
{
    FilterGraph graph;
    auto& counted = Repaints::countFor (graph);

    // The same filter that addButterworthBand (0) starts with, so setting it first is no change.
    const auto lowPass = designBiquad (FilterDisplayType::LowPass, 44100.0, 100.0, 1.0, 1.0);
    graph.addButterworthBand (0);

    // Tells whether the change led to at least one repaint.
    const auto repaints = [&] (auto&& change)
    {
        const auto before = counted.count;
        change();
        return counted.count > before;
    };

    EXPECT_FALSE (repaints ([&] { graph.setCoefficients (0, 44100.0, lowPass); }));
    EXPECT_NEAR (getResponse (graph, 100.0f), -3.0f, 0.06f);

    // A second stage, or another rate for the same five coefficients, is news.
    EXPECT_TRUE (repaints ([&] { graph.setCoefficients (0, 44100.0, { lowPass.coefficients, 2 }); }));
    // The same filter twice in a row doubles the decibels at the corner, from -3 to -6.
    EXPECT_NEAR (getResponse (graph, 100.0f), -6.0f, 0.06f);
    EXPECT_TRUE (repaints ([&] { graph.setCoefficients (0, 88200.0, { lowPass.coefficients, 2 }); }));
    // Coefficients hold no frequency of their own, so at twice the rate the corner moves from 100
    // to 200 Hz.
    EXPECT_NEAR (getResponse (graph, 200.0f), -6.0f, 0.06f);

    // No rate, or no such band, changes nothing.
    for (const auto& [band, rate] : { std::pair (0, 0.0), { 0, -44100.0 }, { 1, 44100.0 }, { -1, 44100.0 } })
        EXPECT_FALSE (repaints ([&] { graph.setCoefficients (band, rate, lowPass); })) << band << " " << rate;

    // The refused calls have left the last accepted rate and both stages in place.
    EXPECT_NEAR (getResponse (graph, 200.0f), -6.0f, 0.06f);
}

TEST (FilterGraph, DrawsAStraightLineWithoutBandsAndNothingForAResponseSilentAtTheBottom)
{
    FilterGraph graph;
    graph.setFlatStyle (true);
    graph.setShowGrid (false);

    const auto empty = test::takePicture (graph, "filter-graph-empty");
    EXPECT_EQ (graph.getNumBands(), 0);
    // The line of 0 dB runs at half the height, row 150 of 300. Ten rows above and below it there
    // is just background.
    EXPECT_GT (getBrightness (empty, 250, 150), 0x90);
    EXPECT_EQ (getBrightness (empty, 250, 140), getBrightness (empty, 250, 20));
    EXPECT_EQ (getBrightness (empty, 250, 160), getBrightness (empty, 250, 20));

    // A source whose coefficients are all zero is left out, also by a graph that is attached to it afterwards.
    struct Silent final : FilterDataObject::Broadcaster
    {
        FilterDisplayCoefficients getApproximateCoefficients() const override
        {
            // With a numerator of zeros the output is silent at each frequency, which has no
            // finite value in decibels.
            return { juce::IIRCoefficients (0.0, 0.0, 0.0, 1.0, 0.0, 0.0), 1 };
        }
    } source;

    const FilterDataObject::Ptr data = new FilterDataObject();
    FilterDataObject::addCoefficientProvider (&source, data.get());
    // Sent before the graph is attached, so the data already holds the coefficients and the graph
    // has to deal with them on attaching.
    data->getUpdater().sendDisplayIndexMessage (0.0f, juce::sendNotificationSync, true);
    ASSERT_EQ (data->getProviderCoefficients (0).numStages, 1);
    graph.setEditedObject (data.get());
    ASSERT_EQ (graph.getNumBands(), 1);
    // The source counts as a band but is left out of the curve, so the flat line stays.
    EXPECT_TRUE (test::haveSamePixels (test::takePicture (graph, "filter-graph-unheard"), empty));
    graph.setEditedObject (nullptr);

    graph.addDesignedBand (2);
    // The same coefficients set on a band of the graph itself are not left out: the whole response
    // is silent, and no line may appear, neither at the middle nor along the bottom row.
    graph.setCoefficients (0, 44100.0, { juce::IIRCoefficients (0.0, 0.0, 0.0, 1.0, 0.0, 0.0), 1 });
    const auto silent = test::takePicture (graph, "filter-graph-silent");

    for (const auto y : { 150, 299 })
        EXPECT_EQ (getBrightness (silent, 250, y), getBrightness (silent, 250, 20)) << y;
}

/** Sources come and go while the graph shows their object; each event of the object rereads them all. */
TEST (FilterGraph, ShowsEverySourceOfItsDataAsOfTheLastEvent)
{
    struct Peak final : FilterDataObject::Broadcaster
    {
        explicit Peak (double f) : frequency (f) {}

        FilterDisplayCoefficients getApproximateCoefficients() const override
        {
            return designBiquad (FilterDisplayType::Peak, 44100.0, frequency, 4.0, juce::Decibels::decibelsToGain (12.0));
        }

        const double frequency;
    } low (200.0), high (5000.0), middle (1000.0);

    const FilterDataObject::Ptr data = new FilterDataObject();
    data->setSampleRate (44100.0);
    FilterGraph graph;
    graph.setEditedObject (data.get());

    // Sends the event first, because the graph takes up added or removed sources only then. The
    // three frequencies are checked each time, so a peak that should be gone is noticed as well.
    // They lie far enough apart to leave one another within 0.5 dB.
    const auto expectPeaksAt = [&] (std::initializer_list<float> peaks)
    {
        data->getUpdater().sendDisplayIndexMessage (0.0f, juce::sendNotificationSync, true);
        ASSERT_EQ (graph.getNumBands(), (int) peaks.size());

        for (const auto frequency : { 200.0f, 1000.0f, 5000.0f })
        {
            const auto isPeak = std::find (peaks.begin(), peaks.end(), frequency) != peaks.end();
            EXPECT_NEAR (getResponse (graph, frequency), isPeak ? 12.0f : 0.0f, 0.5f) << frequency << " Hz of " << peaks.size();
        }
    };

    ASSERT_TRUE (FilterDataObject::addCoefficientProvider (&low, data.get()));
    expectPeaksAt ({ 200.0f });
    ASSERT_TRUE (FilterDataObject::addCoefficientProvider (&high, data.get()));
    expectPeaksAt ({ 200.0f, 5000.0f });

    // The last source moves into the place of a removed one.
    ASSERT_TRUE (FilterDataObject::removeCoefficientProvider (&low, data.get()));
    expectPeaksAt ({ 5000.0f });
    ASSERT_TRUE (FilterDataObject::addCoefficientProvider (&middle, data.get()));
    ASSERT_TRUE (FilterDataObject::addCoefficientProvider (&low, data.get()));
    expectPeaksAt ({ 200.0f, 1000.0f, 5000.0f });
    test::takePicture (graph, "filter-graph-three-sources");

    // Removed in a different order from the one they were added in, so the places shift in
    // between.
    for (auto* source : std::initializer_list<FilterDataObject::Broadcaster*> { &high, &middle, &low })
        ASSERT_TRUE (FilterDataObject::removeCoefficientProvider (source, data.get()));

    // With none left there is no response to tell of, and the last one's is not told either.
    data->getUpdater().sendDisplayIndexMessage (0.0f, juce::sendNotificationSync, true);
    EXPECT_EQ (graph.getNumBands(), 0);
    test::Mouse (graph).move ({ graph.frequencyToX (5000.0f), 10.0f });
    EXPECT_EQ (graph.getTooltip(), "");
}

TEST (FilterGraph, DrawsItsGainLabelsInItsTextColourAgainstTheBackground)
{
    FilterGraph graph;
    graph.setSize (300, 200);

    for (const auto flat : { false, true })
    {
        graph.setFlatStyle (flat);
        const auto picture = test::takePicture (graph, flat ? "filter-graph-labels-flat" : "filter-graph-labels");

        // The label's area ends at column 60, so the pixel beside it serves as the background that
        // the text is measured against.
        EXPECT_GE (test::getContrastAgainst (picture, { 4, 4, 56, 18 }, { 60, 13 }), 4.5) << "+18.0dB, flat " << flat;
        EXPECT_GE (test::getContrastAgainst (picture, { 4, 178, 56, 18 }, { 60, 187 }), 4.5) << "-18.0dB, flat " << flat;
    }

    // The owner's text colour is the labels' colour.
    graph.setColour (FilterGraph::textColourId, juce::Colour (0xffff0000));
    EXPECT_GT (test::countPixels (test::paintToImage (graph), { 4, 4, 56, 18 }, juce::Colour (0xffff0000), 40), 10);
}

TEST (Plotter, ScrollsUntilItIsFrozen)
{
    PooledUIUpdater updater;
    test::AnsweringWindow window;
    auto plotter = std::make_unique<Plotter> (&updater);
    window.addAndMakeVisible (*plotter);

    // Half a second at 44.1 kHz. The block is made before the guard begins, so the guard covers
    // addValues() alone, which must not allocate. The timer is then called by hand, as the new
    // values reach the picture through it.
    const auto feed = [&] (float value)
    {
        const std::vector block (22050, value);

        {
            const test::AllocationGuard guard;
            plotter->addValues (block.data(), 0, (int) block.size());
        }

        updater.timerCallback();
    };

    // The window answers the plotter's menu with menuChoice, so a right click makes the choice
    // without a menu on the screen.
    const auto choose = [&] (int id)
    {
        window.menuChoice = id;
        test::Mouse (*plotter, juce::ModifierKeys::rightButtonModifier).click ({});
    };

    feed (0.25f);
    feed (0.75f);
    test::Mouse (*plotter).move ({ 100, 50 });
    const auto picture = test::takePicture (*plotter, "plotter");
    // The older 0.25 has moved to the left and stays below the middle row 100, while the newer
    // 0.75 at the right rises above it.
    EXPECT_EQ (getBrightness (picture, 100, 100), 0x20);
    EXPECT_GT (getBrightness (picture, 280, 100), 0x50);

    // This entry freezes the plot, so the zeros that follow must not show.
    choose (1024);
    feed (0.0f);
    EXPECT_TRUE (test::haveSamePixels (test::takePicture (*plotter, "plotter"), picture));

    choose (2);
    EXPECT_EQ (plotter->getRingBuffer()->getNumSamples(), 88200);

    auto wasTold = false;
    plotter->onDestroy = [&] (Plotter*) { wasTold = true; };
    // The window still has the plotter as a child, but the test owns it; its destructor is what
    // calls onDestroy.
    plotter.reset();
    EXPECT_TRUE (wasTold);
}

TEST (Plotter, TicksItsTimeSpanAndReadsTheValueUnderItsCursor)
{
    PooledUIUpdater updater;
    test::AnsweringWindow window;
    Plotter plotter (&updater);
    window.addAndMakeVisible (plotter);

    // Returns the ticks of the menu as it opened, before the choice took effect, so each call
    // reports the result of the one before it.
    const auto choose = [&] (int id)
    {
        window.menuChoice = id;
        test::Mouse (plotter, juce::ModifierKeys::rightButtonModifier).click ({});
        juce::StringArray ticked;

        for (const auto& item : window.lastMenuItems)
            if (item.isTicked)
                ticked.add (item.text);

        return ticked.joinIntoString (",");
    };

    // The plotter starts with one second, which the first menu shows, and the second menu then
    // shows the two seconds chosen here.
    EXPECT_EQ (choose (2), "1 Second");
    EXPECT_EQ (choose (4), "2 Seconds");
    // Four seconds would need 4 * 44100 = 176400 samples, but the buffer stops at 131072. That
    // length matches no entry, which is why the next menu has no tick.
    EXPECT_EQ (plotter.getRingBuffer()->getNumSamples(), 131072);
    EXPECT_EQ (choose (1024), "");
    EXPECT_EQ (choose (0), "Freeze");

    // The labels, then the cursor, whose value is read from the top down, and from 1 to -1 around the middle line.
    juce::Array<float> asked;
    // Records each value that is turned into text during a paint, so the order and number of the
    // entries show what was drawn.
    plotter.setValueToText (
        [&] (float value)
        {
            asked.add (value);
            return toPercentString (value);
        });
    const auto paintAndAsk = [&]
    {
        asked.clear();
        return test::paintToImage (plotter);
    };

    test::Mouse (plotter).move ({ 100, 50 });
    const auto gain = paintAndAsk();
    // The cursor stands a quarter of the way down the 200 rows: 1 - 50 / 200 = 0.75. In pitch mode
    // the same height means 1 - 2 * 50 / 200 = 0.5.
    EXPECT_EQ (asked, (juce::Array<float> { 1.0f, 0.0f, 0.75f }));

    plotter.setMode (Plotter::Mode::Pitch);
    const auto pitch = paintAndAsk();
    EXPECT_EQ (asked, (juce::Array<float> { 1.0f, -1.0f, 0.5f }));
    EXPECT_GT (pitch.getPixelAt (50, 100).getAlpha(), gain.getPixelAt (50, 100).getAlpha() + 0x80);

    // A click holds the cursor where it is, through moves and exits, and the next click lets it go.
    plotter.setMode (Plotter::Mode::Gain);
    test::Mouse (plotter).click ({ 100, 50 });
    test::Mouse (plotter).move ({ 100, 150 }).exit();
    paintAndAsk();
    EXPECT_EQ (asked, (juce::Array<float> { 1.0f, 0.0f, 0.75f }));

    test::Mouse (plotter).click ({ 100, 50 }).exit();
    paintAndAsk();
    // The click has released the cursor and the exit hides it, so the two labels alone are left.
    EXPECT_EQ (asked, (juce::Array<float> { 1.0f, 0.0f }));

    // Beside the right edge the read-out keeps its width inside the plotter.
    const auto boxWidthAt = [&] (int x)
    {
        test::Mouse (plotter).move ({ (float) x, 50 });
        const auto picture = paintAndAsk();
        // Counts the more opaque columns in row 23, which runs through the read-out's box. The
        // plotter is still empty, so no plot adds to the width.
        int width = 0;

        for (int column = 0; column < plotter.getWidth(); ++column)
            width += picture.getPixelAt (column, 23).getAlpha() > 0x40 ? 1 : 0;

        return width;
    };

    const auto width = boxWidthAt (190);
    EXPECT_GT (width, 30);
    EXPECT_EQ (boxWidthAt (379), width);
    EXPECT_EQ (boxWidthAt (0), width);
}

/** The value labels stand a few pixels in from the edges, and over the plot on a backing that the plot shows through, so
    that a plot in opaque colours, which reaches the top, hides neither. */
TEST (Plotter, ItsLabelsStandInFromTheEdgesOverThePlot)
{
    PooledUIUpdater updater;
    Plotter plotter (&updater);
    plotter.setValueToText ([] (float value) { return value > 0.5f ? "0.0 dB" : "-100.0 dB"; });
    plotter.setColour (Plotter::backgroundColourId, juce::Colour (0xff101010));

    // White text against anything that is not: the ink of the labels in a corner.
    const auto inkIn = [] (const juce::Image& picture, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> ink;

        // Takes the smallest of the three channels, so that only near-white counts: a pure red has
        // no green or blue and is not taken for ink. The result is the smallest rectangle around
        // the text, or an empty one.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = picture.getPixelAt (x, y); std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 0xa0)
                    ink = ink.isEmpty() ? juce::Rectangle (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    };

    const auto width = plotter.getWidth(), height = plotter.getHeight();
    const juce::Rectangle topRight (width / 2, 0, width / 2, height / 3), bottomRight (width / 2, height * 2 / 3, width / 2, height / 3);

    const auto empty = test::takePicture (plotter, "plotter-labels");
    const auto top = inkIn (empty, topRight), bottom = inkIn (empty, bottomRight);
    ASSERT_FALSE (top.isEmpty());
    ASSERT_FALSE (bottom.isEmpty());

    // The lower bound keeps the text off the edge, and the upper one keeps it in its corner.
    for (const auto& [name, margin] : { std::pair ("top", top.getY()), { "right of the top", width - top.getRight() },
                                        { "bottom", height - bottom.getBottom() }, { "right of the bottom", width - bottom.getRight() } })
    {
        EXPECT_GE (margin, 4) << name;
        EXPECT_LE (margin, 8) << name;
    }

    // An opaque red plot up to the top, as a panel may colour it.
    plotter.setColour (Plotter::pathTopColourId, juce::Colours::red);
    plotter.setColour (Plotter::pathBottomColourId, juce::Colours::red);
    // One second at full level fills the default time span across the whole width, up to the top
    // row.
    const std::vector full (44100, 1.0f);
    plotter.addValues (full.data(), 0, (int) full.size());
    updater.timerCallback();

    const auto picture = test::takePicture (plotter, "plotter-labels-over-the-plot");
    EXPECT_EQ (inkIn (picture, topRight), top) << "the label is not hidden";
    EXPECT_EQ (inkIn (picture, bottomRight), bottom) << "the label is not hidden";

    // Around the text the backing lets the plot show, darker but red.
    const auto backing = top.expanded (2);
    // Text pixels are taken off the area, so that the share of red below is measured against what
    // lies around the letters.
    const auto textPixels = test::countPixels (picture, backing, juce::Colours::white, 0x5f);
    const auto plotPixels = backing.getWidth() * backing.getHeight() - textPixels;
    int reddish = 0;

    for (int y = backing.getY(); y < backing.getBottom(); ++y)
        for (int x = backing.getX(); x < backing.getRight(); ++x)
            if (const auto c = picture.getPixelAt (x, y); c.getRed() > 0x50 && c.getRed() > c.getGreen() + 0x40)
                ++reddish;

    // More than half of the rest must still be red, so the backing neither hides the plot nor
    // turns it grey.
    EXPECT_GT (reddish, plotPixels / 2);
}

TEST (Plotter, ShowsItsMenuInThePlainLookOfPopups)
{
    PooledUIUpdater updater;
    Plotter plotter (&updater);
    test::showInWindow (plotter);

    // The menu opens as a desktop component of its own, so it is the first one on show that is not
    // the plotter.
    const auto findMenu = [&]() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &plotter && c->isShowing())
                return c;

        return nullptr;
    };

    test::Mouse (plotter, juce::ModifierKeys::rightButtonModifier).click ({ 20, 20 });
    ASSERT_TRUE (test::pumpUntil ([&] { return findMenu() != nullptr; }));
    // Compares the exact class of the object, so a look derived from PopupLookAndFeel would not
    // pass.
    EXPECT_EQ (typeid (findMenu()->getLookAndFeel()), typeid (PopupLookAndFeel));
    test::takePicture (*findMenu(), "plotter-menu");

    juce::PopupMenu::dismissAllActiveMenus();
    // Waits until the menu has really gone, so that it is not still on the desktop for a later
    // test.
    EXPECT_TRUE (test::pumpUntil ([&] { return findMenu() == nullptr; }));
}

TEST (VuMeter, JumpsUpAndFallsByThreeDecibels)
{
    VuMeter meter;
    meter.setColour (VuMeter::ledColourId, juce::Colours::lightgreen);

    // Walks up to 300 pixels from the given point and returns the last bright one, so a gap
    // between segments does not shorten the result.
    const auto getLength = [&] (const char* name, juce::Point<int> from, juce::Point<int> step)
    {
        const auto picture = test::takePicture (meter, name);
        auto length = 0;

        for (int i = 0; i < 300; ++i)
            if (const auto p = from + step * i; getBrightness (picture, p.x, p.y) > 70)
                length = i;

        return length;
    };

    meter.setSize (300, 24);
    meter.setPeak (0.5f);
    // The mono meter shows the plain level: 0.5 of 300 pixels is 150.
    EXPECT_NEAR (getLength ("meter-mono", { 0, 5 }, { 1, 0 }), 150, 3);

    meter.setType (VuMeter::Type::StereoHorizontal);
    meter.setPeak (0.1f, 0.001f);
    // The stereo meter covers 100 dB: 0.1 is -20 dB, so 80 percent of 300 is 240, and 0.001 is -60
    // dB, which gives 120. Rows 5 and 18 lie in the two channels' bars.
    EXPECT_NEAR (getLength ("meter-stereo", { 0, 5 }, { 1, 0 }), 240, 3);
    EXPECT_NEAR (getLength ("meter-stereo", { 0, 18 }, { 1, 0 }), 120, 3);
    meter.setPeak (0.0f, 0.0f);
    // Silence lets the bar fall by one step: -20 - 3 = -23 dB, and 77 percent of 300 is 231.
    EXPECT_NEAR (getLength ("meter-stereo", { 0, 5 }, { 1, 0 }), 231, 3);

    meter.setSize (24, 300);
    meter.setType (VuMeter::Type::StereoVertical);
    meter.setLinearMode();
    meter.setPeak (0.5f, 0.8f);
    // In linear mode the levels count directly, 0.5 for 150 pixels and 0.8 for 240, measured
    // upwards from the bottom row.
    EXPECT_NEAR (getLength ("meter-vertical", { 5, 299 }, { 0, -1 }), 150, 4);
    EXPECT_NEAR (getLength ("meter-vertical", { 18, 299 }, { 0, -1 }), 240, 4);
}

TEST (VuMeter, DrawsAMonoLevelFromEitherSideOrFromTheBottomWithAGlow)
{
    VuMeter meter;
    meter.setColour (VuMeter::ledColourId, juce::Colours::lightgreen);
    meter.setSize (300, 24);
    auto& repaints = Repaints::countFor (meter);

    // The same level again, or another level below nothing, draws nothing new.
    meter.setPeak (0.25f);
    const auto after = repaints.count;
    meter.setPeak (0.25f, 0.9f);
    // A mono meter ignores the second level, so 0.9 there is no change.
    EXPECT_EQ (repaints.count, after);
    meter.setPeak (-0.5f);
    meter.setPeak (-0.2f);
    // Both negative levels count as 0: the first is a step down from 0.25, the second changes
    // nothing, which makes one repaint in total.
    EXPECT_EQ (repaints.count, after + 1);

    meter.setPeak (0.25f);
    meter.setReversed (true);
    const auto reversed = test::takePicture (meter, "meter-reversed");
    // Reversed, a quarter of the 300 pixels is filled from the right, so the bar starts at column
    // 225: 240 is lit and 200 is dark.
    EXPECT_GT (getBrightness (reversed, 240, 12), 0x30);
    EXPECT_EQ (getBrightness (reversed, 200, 12), 0);

    // Upright, the bar rises from the bottom, and a meter of 16 pixels or more glows around it.
    meter.setType (VuMeter::Type::MonoVertical);
    meter.setPeak (0.5f);

    for (const auto& [width, glows] : { std::pair (24, true), { 12, false } })
    {
        meter.setSize (width, 200);
        const auto upright = test::takePicture (meter, "meter-upright");
        // At 0.5 the bar covers rows 100 to 199. Row 150 is inside it and row 60 far outside,
        // while row 98 lies just above its top, where nothing but the glow can reach.
        EXPECT_GT (getBrightness (upright, width / 2, 150), 0x40) << width;
        EXPECT_EQ (getBrightness (upright, width / 2, 60), 0) << width;
        EXPECT_EQ (getBrightness (upright, width / 2, 98) > 0, glows) << width;
    }
}

TEST (WaveformComponent, KeepsItsOwnCopyOfTheTable)
{
    struct Module final : WaveformBroadcaster
    {
        WaveformTable getWaveformTableValues (int) override { return { table, 2.0f }; }
        std::vector<float> table = std::vector (128, 0.4f);
    } module;

    WaveformComponent display (&module);
    module.table = std::vector (512, -0.4f);
    display.setSize (200, 100);
    // The table was replaced after construction, yet the old shape shows until updateData().
    // Scaled by 2, 0.4 becomes 0.8, at row 10 of 100, so row 15 is filled; unscaled it would stop
    // at row 30.
    EXPECT_GT (getBrightness (test::takePicture (display, "waveform"), 100, 15), 0x70);

    module.updateData();
    const auto picture = test::takePicture (display, "waveform");
    EXPECT_EQ (getBrightness (picture, 100, 15), 0x20);
    // The new table's -0.4 becomes -0.8, at row 90, so the fill between it and the middle covers
    // row 85.
    EXPECT_GT (getBrightness (picture, 100, 85), 0x70);
}
TEST (WaveformComponent, InterpolatesBetweenPointsAndWrapsToTheFirstAtTheEnd)
{
    struct Module final : WaveformBroadcaster
    {
        Module()
        {
            // A ramp from 0 to just under 1, so the height of a column tells which point, or which
            // mix of two, it was read from.
            for (int i = 0; i < 128; ++i)
                table.push_back ((float) i / 128.0f);
        }

        WaveformTable getWaveformTableValues (int) override { return { table, 1.0f }; }
        std::vector<float> table;
    } module;

    WaveformComponent display (&module);
    // 256 columns for 128 points make each column half a point, so odd columns fall between two
    // points. The height of 102 puts the middle at 51 and a level of 1 at 50 pixels above it.
    display.setSize (256, 102);

    // The first point starts the outline in the middle, then one point per column, then the end in the middle again.
    const auto heightAt = [&] (int column)
    {
        std::vector<float> ys;

        for (juce::Path::Iterator i (display.getPath()); i.next();)
            ys.push_back (i.y1);

        // The outline has 1 + 256 + 1 points, so a column's own point is at index column + 1.
        // ASSERT cannot be used in a lambda that returns a value, hence the guard on the size in
        // the return.
        EXPECT_EQ (ys.size(), 258u);
        EXPECT_EQ (ys.front(), 51.0f);
        EXPECT_EQ (ys.back(), 51.0f);
        return ys.size() == 258u ? 51.0f - ys[(size_t) column + 1] : 0.0f;
    };

    const std::tuple<WaveformBroadcaster::InterpolationMode, int, float> cases[] = {
        { WaveformBroadcaster::InterpolationMode::Linear, 2, 50.0f * 1.0f / 128.0f },
        { WaveformBroadcaster::InterpolationMode::Linear, 3, 50.0f * 1.5f / 128.0f },
        { WaveformBroadcaster::InterpolationMode::Linear, 255, 50.0f * 0.5f * 127.0f / 128.0f },
        { WaveformBroadcaster::InterpolationMode::Truncate, 3, 50.0f * 1.0f / 128.0f },
        { WaveformBroadcaster::InterpolationMode::Truncate, 255, 50.0f * 127.0f / 128.0f },
    };

    for (const auto& [mode, column, height] : cases)
    {
        // The changed mode alone redraws nothing; refresh() builds the path again. Column 3 is
        // point 1.5, which interpolation reads as 1.5 / 128 and truncation as 1 / 128. Column 255
        // is point 127.5, halfway between the last point and the first, which is 0, so
        // interpolation halves it.
        module.interpolationMode = mode;
        display.refresh();
        EXPECT_NEAR (heightAt (column), height, 1.0e-4f) << (int) mode << " " << column;
    }
}
} // namespace
} // namespace vexa
