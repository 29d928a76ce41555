/*
 * Checks the audio display, its mode editor and the thumbnail that draws the waveform, mostly by
 * looking at rendered pixels. The test audio is loud in two opposite quarters of the picture, so
 * swapped channels, halves or lanes show up at once. A fake provider makes audio from the number
 * at the end of a reference, which means no files are needed. Long audio is prepared on another
 * thread, so tests wait until the thumbnail is up to date before they look. The last tests call
 * the path, downsampling and zero crossing functions directly.
 */
#include "data/VariantBuffer.h"
#include "data/audio/XYZProvider.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "ui/widgets/WidgetTesting.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/audio/XYZMultiChannelAudioBufferEditor.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

namespace vexa
{
namespace
{
// The colour that the wave has by default, which expectTwoLanes looks for unless it is given
// another.
const juce::Colour waveColour (0xffcccccc);

/** Loud in the first half of the left channel and in the second half of the right. */
juce::AudioBuffer<float> makeStereo (int length)
{
    auto audio = test::makeNoise (2, length, 1);
    // The second half is counted as the rest, so an odd length leaves no gap: of 5 samples the
    // left channel loses the last 3 and the right one the first 2.
    audio.clear (0, length / 2, length - length / 2);
    audio.clear (1, 0, length / 2);
    return audio;
}

// Expects the wave in the top left and bottom right quarters and nearly nothing in the other two,
// which is the pattern of makeStereo.
void expectTwoLanes (const juce::Image& image, juce::Colour colour = waveColour)
{
    const auto getShare = [&] (float x, float y)
    {
        // Looks at a patch around the middle of a lane, away from the edges of the quarter. In a
        // picture of 400 by 200 the first patch is 120 by 40 pixels at (40, 30).
        const auto area = image.getBounds().getProportion (juce::Rectangle (x + 0.1f, y + 0.15f, 0.3f, 0.2f));
        return (double) test::countPixels (image, area, colour, 40) / (area.getWidth() * area.getHeight());
    };

    EXPECT_GT (getShare (0.0f, 0.0f), 0.9);
    EXPECT_GT (getShare (0.5f, 0.5f), 0.9);
    EXPECT_LT (getShare (0.5f, 0.0f), 0.1);
    EXPECT_LT (getShare (0.0f, 0.5f), 0.1);
}

/** A reference ends in its number of samples. */
struct LengthProvider final : MultiChannelAudioBuffer::DataProvider
{
    // Takes the length from the digits at the end: "Halls/Short 16000" gives 16000 samples, and
    // "4000" gives 4000.
    MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        auto* sample = new MultiChannelAudioBuffer::SampleReference (true, reference);
        sample->buffer = makeStereo (reference.getTrailingIntValue());
        sample->sampleRate = 44100.0;
        return sample;
    }

    juce::File normaliseReference (const juce::String&) override { return {}; }
};

/** A kind of sample set that holds nothing. */
struct Kit final : MultiChannelAudioBuffer::XYZProviderBase
{
    Kit() : XYZProviderBase (new MultiChannelAudioBuffer::XYZPool()) {}
    juce::Identifier getId() const override { return "Kit"; }
    // Reports success without adding an item, so the mode can be chosen without any samples.
    bool parse (const juce::String&, juce::Array<MultiChannelAudioBuffer::XYZItem>&) override { return true; }
    MultiChannelAudioBuffer::DataProvider* getDataProvider() override { return nullptr; }
};

struct AudioDisplay : testing::Test
{
    AudioDisplay()
    {
        // The provider has to be in place before a test loads a reference, since it is what turns
        // the reference into samples.
        buffer->setProvider (new LengthProvider());
        display.setEditedObject (buffer.get());
        display.setSize (400, 200);
        window.setSize (400, 200);
        window.addAndMakeVisible (display);
    }

    bool waitForWaveform()
    {
        // Long audio is worked on away from the message thread, so the loop has to run until the
        // thumbnail has its result.
        return test::pumpUntil ([this] { return display.getThumbnail().isUpToDate(); });
    }

    juce::UndoManager undo;
    // Declared before the display that shows it, so that the display is destroyed first.
    const MultiChannelAudioBuffer::Ptr buffer = new MultiChannelAudioBuffer();
    test::AnsweringWindow window;
    MultiChannelAudioBufferDisplay display;
};

TEST_F (AudioDisplay, DrawsAStereoFileInTwoLanes)
{
    test::takePicture (display, "audio-empty");

    // Loads a short and then a long file into the same buffer, so the second round also shows that
    // the first waveform is replaced.
    for (const auto* reference : { "{PROJECT_FOLDER}Halls/Short 16000", "{PROJECT_FOLDER}Halls/Long 200000" })
    {
        buffer->fromBase64String (reference);
        ASSERT_TRUE (waitForWaveform());
        test::pumpPending();
        expectTwoLanes (test::takePicture (display, "audio"));
    }

    // The 200000 samples fill 400 pixels, 500 to a pixel, so the range covers x = 80 to 320 and
    // the loop x = 160 to 240.
    buffer->setLoopRange ({ 80000, 120000 });
    buffer->setRange ({ 40000, 160000 });
    display.setPlaybackPosition (0.1);
    ASSERT_TRUE (waitForWaveform());
    test::pumpPending();

    const auto picture = test::takePicture (display, "audio-range");
    // Both points lie in the loud half of the upper lane. The one at x = 130 is inside the range
    // and the one at x = 40 is outside, where the wave has to be clearly darker.
    EXPECT_GT (test::getBrightness (picture, 130, 50), test::getBrightness (picture, 40, 50) + 50);
}

TEST_F (AudioDisplay, DraggingAnEdgeChangesTheRange)
{
    buffer->fromBase64String ("4000");
    MultiChannelAudioBufferDisplay second;
    second.setEditedObject (buffer.get());
    test::showInWindow (window);

    // A click on an edge without a drag must leave the range alone. With 4000 samples in 400
    // pixels, one pixel is 10 samples.
    test::WindowMouse (display).click ({ 3, 100 });
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range (0, 4000));

    // The edge moves by the distance dragged and does not jump to the mouse: 100 pixels to the
    // left take 1000 samples off the end, which gives 3000 and not 2960.
    test::WindowMouse (display).down ({ 396, 100 }).drag ({ 350, 100 }).drag ({ 296, 100 }).up();
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range (0, 3000));

    // The start cannot be pushed past the end: it stops 160 samples before it, which is 16 pixels.
    test::WindowMouse (display).down ({ 3, 50 }).drag ({ 200, 50 }).drag ({ 390, 50 }).up();
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range (2840, 3000));
    // The second display took no part in the drags and has to follow the buffer.
    EXPECT_EQ (second.getSampleArea (0)->getSampleRange(), buffer->getCurrentRange());
}

TEST_F (AudioDisplay, LoadsAndUnloadsWithUndo)
{
    buffer->setUndoManager (&undo);

    // No file has been chosen yet, so the window is asked but the buffer stays empty.
    test::Mouse (display, juce::ModifierKeys::rightButtonModifier).click ({ 50, 50 });
    EXPECT_EQ (window.lastRequest.title, "Load File");
    EXPECT_TRUE (buffer->isEmpty());

    window.fileChoice = juce::File ("/samples/take1000");
    test::Mouse (display, juce::ModifierKeys::rightButtonModifier).click ({ 50, 50 });
    EXPECT_EQ (display.getTotalSampleCount(), 1000);

    // Starts a new transaction so that the undo below brings the file back and does not take back
    // its loading as well.
    undo.beginNewTransaction();
    test::Mouse (display).doubleClick ({ 50, 50 });
    EXPECT_EQ (display.getTotalSampleCount(), 0);

    undo.undo();
    EXPECT_EQ (display.getTotalSampleCount(), 1000);
    EXPECT_FALSE (buffer->isUsingUndoForLoads());
}

TEST_F (AudioDisplay, AcceptsOneAudioFileAtATime)
{
    const test::TemporaryFolder folder;
    // Creates the file and returns its full path by way of the comma operator.
    const auto make = [&] (const char* name) { return (folder / name).create(), (folder / name).getFullPathName(); };

    EXPECT_TRUE (display.isInterestedInFileDrag ({ make ("a.wav") }));
    // A longer extension that begins with .wav is accepted, whereas the file named just "wav"
    // below has no extension and is refused.
    EXPECT_TRUE (display.isInterestedInFileDrag ({ make ("a.wavoc") }));
    EXPECT_FALSE (display.isInterestedInFileDrag ({ make ("a.wav"), make ("b.wav") }));
    EXPECT_FALSE (display.isInterestedInFileDrag ({ make ("a.txt") }));
    EXPECT_FALSE (display.isInterestedInFileDrag ({ make ("wav") }));
    // A relative path is refused even with the right extension.
    EXPECT_FALSE (display.isInterestedInFileDrag ({ "a.wav" }));
}

// Loads on one thread while the message thread paints, resizes, creates and deletes displays of
// the same buffer, to bring out races and dangling listeners.
TEST_F (AudioDisplay, SurvivesRapidReloadsFromAnotherThread)
{
    std::atomic<bool> isDone { false };

    std::thread loader (
        [&]
        {
            for (int i = 0; i < 60; ++i)
                buffer->fromBase64String (juce::String (i % 3 == 0 ? 500 + i : 150000 + i));

            isDone = true;
        });

    for (int i = 0; ! isDone; ++i)
    {
        // Lives for one round only, so displays attach and detach while loads are going on.
        MultiChannelAudioBufferDisplay passing;
        passing.setSize (300, 50);
        passing.setEditedObject (buffer.get());

        // Alternates between 400 and 401 pixels, because setting the same size again would not
        // cause a layout.
        display.setSize (400 + i % 2, 200);
        test::pumpPending();
        test::paintToImage (display);
    }

    loader.join();
    test::pumpPending();
    ASSERT_TRUE (waitForWaveform());
    test::pumpPending();
    EXPECT_EQ (display.getTotalSampleCount(), 150059);
    expectTwoLanes (test::paintToImage (display));
}

TEST_F (AudioDisplay, AFileThatItsOwnerDecodesLaterShowsAnEmptyViewAndIsNotDecodedHere)
{
    /** Decodes nothing until asked, and says on which thread it was. */
    struct LateProvider final : MultiChannelAudioBuffer::DataProvider
    {
        MultiChannelAudioBuffer::SampleReference::Ptr loadFile (const juce::String& reference) override
        {
            // Noted before decoding, so the size of the list is the number of times a file was
            // decoded.
            decodedOn.push_back (std::this_thread::get_id());
            return lengths.loadFile (reference);
        }

        juce::File normaliseReference (const juce::String&) override { return {}; }

        LengthProvider lengths;
        std::vector<std::thread::id> decodedOn;
    };

    // The test keeps a reference of its own in order to read decodedOn after the buffer has taken
    // the provider.
    const juce::ReferenceCountedObjectPtr<LateProvider> provider = new LateProvider();
    buffer->setProvider (provider);
    // A first file is loaded at once, with a loop, so that there is something old that must not
    // stay on screen.
    buffer->fromBase64String ("4000");
    buffer->setLoopRange ({ 1000, 2000 });
    display.setShowFileName (false);
    ASSERT_TRUE (waitForWaveform());
    test::pumpPending();
    ASSERT_EQ (display.getSampleArea (0)->getSampleRange(), juce::Range (0, 4000));

    buffer->setDefersDecoding (true);
    // Only the reference is taken now. The decoding waits for completeLoad further down.
    buffer->fromBase64String ("200000");
    test::pumpPending();
    ASSERT_TRUE (waitForWaveform());

    // Whatever a paint or a resize asks of the display, the file stays with its owner.
    display.setSize (401, 200);
    test::takePicture (display, "audio-waiting");
    EXPECT_EQ (display.getTotalSampleCount(), 0);
    EXPECT_EQ (display.getSampleRate(), 0.0);
    EXPECT_EQ (display.getSampleArea (0)->getSampleRange(), juce::Range<int>());

    MultiChannelAudioBufferDisplay empty;
    empty.setShowFileName (false);
    empty.setSize (401, 200);
    // Compares with a display that never had a buffer, at the same size and without a file name,
    // so a leftover of the old wave or loop would show as a difference.
    EXPECT_TRUE (test::haveSamePixels (test::paintToImage (display), test::paintToImage (empty))) << "no waveform, no loop";
    // One decoding is that of the first file: neither the paint nor the resize has caused another.
    EXPECT_EQ (provider->decodedOn.size(), 1u);
    EXPECT_NE (buffer->getDeferredLoad(), nullptr);

    // Plays the owner, who decodes on a thread of its own. The join ends that thread before
    // decodedOn is read again.
    std::thread ([&] { buffer->completeLoad (buffer->getDeferredLoad()); }).join();
    ASSERT_TRUE (test::pumpUntil ([&] { return display.getTotalSampleCount() == 200000 && display.getThumbnail().isUpToDate(); }));
    test::pumpPending();
    ASSERT_EQ (provider->decodedOn.size(), 2u);
    EXPECT_NE (provider->decodedOn.back(), std::this_thread::get_id());
    expectTwoLanes (test::paintToImage (display));
}

TEST_F (AudioDisplay, ABentFadeEndsAtTheBottomOfItsLastEdgeAndAStraightOneAtTheTop)
{
    // Points every three pixels leave the last one three pixels short of the edge, where a bent fade drops to the bottom.
    AudioDisplayComponent::SampleArea fade (AudioDisplayComponent::SampleArea::Type::Crossfade, display);
    fade.setSize (303, 100);

    // Curves of 2 and 0.5 bend the fade either way, and 1 is the straight line. A corner pixel is
    // expected only for the straight ones, in both directions.
    for (const auto& [curve, reversed, isCornerDrawn] :
         { std::tuple (2.0f, false, false), { 2.0f, true, false }, { 0.5f, false, false }, { 1.0f, false, true }, { 1.0f, true, true } })
    {
        fade.setCurve (curve);
        fade.setReversed (reversed);
        const auto picture = test::paintToImage (fade);
        // The corner is the top pixel at the high end of the fade, on the right, or on the left
        // when reversed. The other pixel is on the bottom row ten pixels further in, and shows
        // that the fade was drawn at all.
        const auto corner = picture.getPixelAt (reversed ? 0 : 302, 0), inside = picture.getPixelAt (reversed ? 10 : 292, 99);

        EXPECT_GT (inside.getAlpha(), 0) << curve << " " << reversed;
        EXPECT_EQ (corner.getAlpha() > 0, isCornerDrawn) << curve << " " << reversed;
    }
}

TEST_F (AudioDisplay, ALayoutAtTheSameSizeStillRebuildsTheWaveform)
{
    /** Asked before each rebuild. */
    struct Counting final : VexaAudioThumbnail::DefaultLookAndFeel
    {
        thumbnail::RenderOptions getThumbnailRenderOptions (VexaAudioThumbnail&, const thumbnail::RenderOptions& current) override
        {
            ++numRebuilds;
            auto options = current;
            options.dynamicOptions = true;
            return options;
        }

        int numRebuilds = 0;
    } counting;

    buffer->fromBase64String ("4000");
    display.setEditorLookAndFeel (&counting, false);
    // Lets the work left from loading finish, so that the count taken next is a stable start.
    test::pumpPending();

    const auto before = counting.numRebuilds;
    // Calls the layout directly, because setSize with unchanged numbers would not reach it.
    display.resized();
    EXPECT_EQ (counting.numRebuilds, before + 1);

    display.setSize (300, 200);
    EXPECT_EQ (counting.numRebuilds, before + 2) << "a new size rebuilds once";
    // The look lives in this test and the display in the fixture, so it has to be taken back
    // before it goes out of scope.
    display.setEditorLookAndFeel (nullptr, false);
}

TEST_F (AudioDisplay, ModeButtonsSwapTheEditor)
{
    // With no sample set registered in the buffer there is nothing to choose between, and the
    // plain display is made without mode buttons.
    EXPECT_NE (dynamic_cast<MultiChannelAudioBufferDisplay*> (makeEditorComponent (buffer.get()).get()), nullptr);

    registerXYZEditor ("Kit", [] { return std::make_unique<juce::Component> ("Kit editor"); });
    buffer->registerXYZProvider ("Kit", [] { return new Kit(); });
    const auto editor = makeEditorComponent (buffer.get());

    // Child 0 is the button of the single sample and child 1 that of the Kit. The editor of the
    // current mode is the last child.
    dynamic_cast<juce::Button&> (*editor->getChildComponent (1)).triggerClick();
    test::pumpPending();
    EXPECT_EQ (buffer->getXYZProviderId(), "Kit");
    EXPECT_EQ (editor->getChildren().getLast()->getName(), "Kit editor");

    // Another editor of the buffer starts with no button on while a set's mode is active, and with the single sample's
    // once it is not.
    const auto again = makeEditorComponent (buffer.get());
    EXPECT_FALSE (dynamic_cast<juce::Button&> (*again->getChildComponent (0)).getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button&> (*again->getChildComponent (1)).getToggleState());

    // Changes the mode through the buffer and not through a button, so the next editor has to read
    // its buttons' state from the buffer.
    buffer->setXYZProvider ("Single Sample");
    const auto single = makeEditorComponent (buffer.get());
    EXPECT_TRUE (dynamic_cast<juce::Button&> (*single->getChildComponent (0)).getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button&> (*single->getChildComponent (1)).getToggleState());
}

TEST_F (AudioDisplay, AModeEditorLendsItsLookToTheDisplayOfEachModeAndNeverKeepsOneItDeleted)
{
    registerXYZEditor ("Kit", [] { return std::make_unique<juce::Component> ("Kit editor"); });
    buffer->registerXYZProvider ("Kit", [] { return new Kit(); });
    XYZMultiChannelAudioBufferEditor editor;
    editor.setEditedObject (buffer.get());

    // Asks again for the last child at each call, since a change of mode replaces it. Null means
    // that the mode shown has no audio display, as with the Kit.
    const auto lookOfDisplay = [&]() -> juce::LookAndFeel*
    {
        auto* inner = dynamic_cast<MultiChannelAudioBufferDisplay*> (editor.getChildren().getLast());
        return inner != nullptr ? &inner->getThumbnail().getLookAndFeel() : nullptr;
    };
    const auto choose = [&] (int button)
    {
        dynamic_cast<juce::Button&> (*editor.getChildComponent (button)).triggerClick();
        test::pumpPending();
    };

    auto* const own = lookOfDisplay();
    ASSERT_NE (dynamic_cast<VexaAudioThumbnail::DefaultLookAndFeel*> (own), nullptr);

    auto* const first = new VexaAudioThumbnail::DefaultLookAndFeel();
    // True hands the look over to the editor, which deletes it when it is replaced, so the test
    // must not use first after the second has been set.
    editor.setEditorLookAndFeel (first, true);
    EXPECT_EQ (lookOfDisplay(), first);

    // The display built when the single sample is chosen again takes it too.
    choose (1);
    EXPECT_EQ (lookOfDisplay(), nullptr);
    choose (0);
    EXPECT_EQ (lookOfDisplay(), first);

    // A look that replaces the owned one reaches the display before the first is deleted, which would assert otherwise.
    auto* const second = new VexaAudioThumbnail::DefaultLookAndFeel();
    editor.setEditorLookAndFeel (second, true);
    EXPECT_EQ (lookOfDisplay(), second);

    // With no look given the display draws with one of its own again.
    editor.setEditorLookAndFeel (nullptr, false);
    EXPECT_NE (lookOfDisplay(), second);
    EXPECT_NE (dynamic_cast<VexaAudioThumbnail::DefaultLookAndFeel*> (lookOfDisplay()), nullptr);
}

TEST (Thumbnail, AFileIsReadOnceOnItsThreadAndOutlastsResizing)
{
    juce::MemoryBlock file;
    juce::WavAudioFormat wav;
    const auto audio = makeStereo (300000);
    // The writer is a temporary and is destroyed at the end of this statement, which completes the
    // header and the data in the memory block before it is read.
    std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (new juce::MemoryOutputStream (file, false), 44100.0, 2, 16, {}, 0))
        ->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    std::atomic<int> numLoads { 0 };
    VexaAudioThumbnail view;
    view.loadedBuffersBroadcaster.addListener (
        view, [&] (auto&, auto, auto) { numLoads += juce::MessageManager::existsAndIsCurrentThread() ? 100 : 1; }, false);
    view.setReader (std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::MemoryInputStream (file, true), true)));

    // Resizes 21 times while the file may still be loading. None of them may start the reading
    // over.
    for (int width = 380; width <= 400; ++width)
        view.setSize (width, 200);

    ASSERT_TRUE (test::pumpUntil ([&] { return view.isUpToDate(); }));
    EXPECT_EQ (numLoads, 1);
    expectTwoLanes (test::paintToImage (view));
}

TEST (Thumbnail, CopiesSamplesThatAreOnlyLent)
{
    VexaAudioThumbnail view;

    {
        auto audio = makeStereo (16000);
        // These buffers point into audio, which is silenced and destroyed before the view is
        // drawn. A view that kept the pointers would find no wave.
        view.setBuffer (new VariantBuffer (audio.getWritePointer (0), 16000), new VariantBuffer (audio.getWritePointer (1), 16000));
        audio.clear();
    }

    view.setSize (400, 200);
    expectTwoLanes (test::paintToImage (view));
    expectTwoLanes (VexaAudioThumbnail::renderPreviewImage (makeStereo (100000), 400));
}

TEST (Thumbnail, TakesItsOptionsFromTheLookAndFeel)
{
    struct Bars final : VexaAudioThumbnail::DefaultLookAndFeel
    {
        thumbnail::RenderOptions getThumbnailRenderOptions (VexaAudioThumbnail&, const thumbnail::RenderOptions&) override
        {
            return { .displayMode = thumbnail::DisplayMode::Downsampled };
        }
    } bars;

    const auto audio = makeStereo (40000);
    VexaAudioThumbnail view;
    view.setColour (VexaAudioThumbnail::outlineColourId, juce::Colours::red);
    view.setSize (400, 200);
    // The view keeps what it needs, since the buffers made here are held by nothing else once the
    // statement ends.
    view.setBuffer (VariantBuffer::copyOf (test::samplesOf (audio, 0)).get(), VariantBuffer::copyOf (test::samplesOf (audio, 1)).get());
    // Set after the audio, so the view has to build its waveform again with the new options.
    view.setLookAndFeel (&bars);

    // The bars take the outline colour, which is why the lanes are looked for in red.
    expectTwoLanes (test::takePicture (view, "audio-bars"), juce::Colours::red);
}

TEST (Thumbnail, AsksItsHooksToDrawOnlyWhatThereIs)
{
    // Draws nothing and notes each shape it is asked for, through whichever of the two hooks is
    // called.
    struct Counting final : VexaAudioThumbnail::DefaultLookAndFeel
    {
        thumbnail::RenderOptions getThumbnailRenderOptions (VexaAudioThumbnail&, const thumbnail::RenderOptions&) override
        {
            return { .displayMode = thumbnail::DisplayMode::Downsampled };
        }

        void drawThumbnailPath (juce::Graphics&, VexaAudioThumbnail&, bool, const juce::Path& path) override { shapes.push_back (path.isEmpty()); }

        void drawThumbnailRectangles (juce::Graphics&, VexaAudioThumbnail&, bool, const juce::RectangleList<int>& bars) override
        {
            shapes.push_back (bars.isEmpty());
        }

        std::vector<bool> shapes; // whether each was empty
    };

    // One sample shows no column; 400 samples show a line, and 40000 show bars.
    for (const auto& [length, numShapes] : { std::pair (1, 0u), { 400, 1u }, { 40000, 1u } })
    {
        Counting hooks;
        VexaAudioThumbnail view;
        view.setSize (100, 50);
        view.setLookAndFeel (&hooks);
        view.setBuffer (VariantBuffer::copyOf (test::samplesOf (test::makeNoise (1, length, 1), 0)).get());
        ASSERT_TRUE (test::pumpUntil ([&] { return view.isUpToDate(); }));

        test::paintToImage (view);
        // Expects as many entries as shapes, all false: a call with an empty shape would add a
        // true and fail.
        EXPECT_EQ (hooks.shapes, std::vector<bool> (numShapes, false)) << length;
        view.setLookAndFeel (nullptr);
    }
}

TEST (Thumbnail, DegenerateAudioGivesPathsInsideTheArea)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Starts at y = 50, so a path that is laid out from the origin instead of the area is caught.
    const juce::Rectangle area (0.0f, 50.0f, 100.0f, 50.0f);

    for (const auto& samples :
         std::vector<std::vector<float>> { { 0.5f }, { nan, 1.0f, inf }, std::vector (9000, nan), std::vector (9000, 0.0f) })
        for (const auto width : { 0.0f, 1.0f, 100.0f })
            for (const auto scale : { false, true })
                if (const auto path = thumbnail::createPath (samples, area, width, { .scaleVertically = scale }, [] { return false; });
                    ! path.isEmpty())
                {
                    // The small margin allows for rounding. An empty path is a fine answer and is
                    // not checked.
                    EXPECT_TRUE (area.expanded (0.01f).contains (path.getBounds())) << samples.size() << " " << width;
                }
}

TEST (Thumbnail, TheLastPartOfAPixelIsDrawnInTheLastPoint)
{
    // Lines of ten samples a point, and bars of 51 samples a point with windows of 102.
    for (const auto& [length, width, numPoints] : { std::tuple (1005, 100.0f, 100u), { 1030, 10.0f, 20u } })
    {
        std::vector<float> samples ((size_t) length, 0.0f);
        // With 1005 samples in 100 points of 10, the last 5 are left over and have to go into the
        // last point. With 1030 samples, the window of the last but one of the 20 points covers
        // 918 to 1019, so the peak from 1025 on may show only in the last.
        std::fill (samples.end() - 5, samples.end(), 0.9f);

        const auto values = thumbnail::downsample (samples, width, [] { return false; });
        ASSERT_EQ (values.size(), numPoints) << length;
        EXPECT_EQ (values.back(), 0.9f) << length;
        EXPECT_EQ (values[values.size() - 2], 0.0f) << length;
    }

    EXPECT_TRUE (thumbnail::downsample ({}, 10.0f, [] { return false; }).empty());
}

// The search reads the audio that the view holds now, not that of its last drawing.
TEST (Thumbnail, SearchesTheAudioItHoldsForAZeroCrossing)
{
    /** A falling ramp, long enough to be read on the view's thread, which waits for the test before it gives its samples. */
    struct HeldReader final : juce::AudioFormatReader
    {
        explicit HeldReader (juce::WaitableEvent& event) : AudioFormatReader (nullptr, "Held"), released (event)
        {
            sampleRate = 44100.0;
            lengthInSamples = 66150;
            numChannels = 1;
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destSamples, int, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override
        {
            // Blocks until the test signals, which keeps the view in its unfinished state for as
            // long as the test needs.
            released.wait (-1);
            // JUCE passes int pointers even for floating point data, and usesFloatingPointData
            // says that the memory holds floats.
            auto* samples = reinterpret_cast<float*> (destSamples[0]) + startOffsetInDestBuffer;

            for (int i = 0; i < numSamples; ++i)
                samples[i] = 1.0f - (float) (startSampleInFile + i) / 30000.0f;

            return true;
        }

        juce::WaitableEvent& released;
    };

    const std::array samples { -0.9f, 0.1f, 0.5f, 0.9f, 0.5f, 0.1f, -0.9f };
    // A manual reset event stays signalled, so one signal lets through every read that follows,
    // however many the view needs.
    juce::WaitableEvent released (true);
    VexaAudioThumbnail view;
    view.setSize (400, 200);
    view.setBuffer (VariantBuffer::copyOf (samples).get(), {});
    EXPECT_EQ (view.findNearestZeroCrossing (3), 5);

    // The old samples must not be searched any more: from 3 they would still give 5. Until the new
    // ones arrive, the position comes back unchanged.
    view.setReader (std::make_unique<HeldReader> (released));
    EXPECT_FALSE (view.isUpToDate());
    EXPECT_EQ (view.findNearestZeroCrossing (3), 3) << "the file's samples are not there yet";

    released.signal();
    ASSERT_TRUE (test::pumpUntil ([&] { return view.isUpToDate(); }));
    EXPECT_EQ (view.findNearestZeroCrossing (3), 30000);
}

TEST (Thumbnail, FindsTheNearestZeroCrossing)
{
    const std::array samples { -0.9f, 0.1f, 0.5f, 0.9f, 0.5f, 0.1f, -0.9f };

    // The signs change between samples 0 and 1 and between 5 and 6, and the answers are 1 and 5,
    // the 0.1 beside each change. From 3 both are two steps away and the later one wins. Positions
    // outside the samples, 7 and -1, come back as they are.
    for (const auto& [from, to] : { std::pair (2, 1), { 3, 5 }, { 4, 5 }, { 0, 1 }, { 7, 7 }, { -1, -1 } })
        EXPECT_EQ (thumbnail::findNearestZeroCrossing (samples, from), to) << from;
}
} // namespace
} // namespace vexa
