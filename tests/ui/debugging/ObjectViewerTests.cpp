/*
 * Opens the debug viewers of script objects and checks their names, bounds, texts and painted
 * pixels. A test compiles a script, then openViewer looks the expression up in it and has the
 * viewer table make the component, so compile has to come first. Further script calls or clicks
 * then change the object, and the open viewer is read again to see whether it follows. Work that
 * ends on another thread or a later turn of the message loop is waited for by pumping, not by
 * sleeping.
 */
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "data/ring/SimpleRingBuffer.h"
#include "ui/debugging/BackgroundTaskViewer.h"
#include "ui/debugging/DebugViewerRegistration.h"
#include "ui/debugging/FFTDebugComponent.h"
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"
#include "ui/widgets/controls/DebugViewerTable.h"
#include "ui/widgets/editors/SliderPack.h"

namespace vexa
{
namespace
{
class ObjectViewerTest : public test::ScriptFixture
{
protected:
    /** The viewer that the table of debug viewers makes for the object that the expression names. */
    template <typename Viewer>
    std::unique_ptr<Viewer> openViewer (const juce::String& expression)
    {
        // Registration is repeated on each call, so a test may open several viewers in a row
        // without a setup step of its own.
        registerDebugViewers();
        const auto entry = script->findEntry (expression);

        // A missing entry and an entry without a live object both end as null, so a test that
        // expects a viewer asserts on the pointer before using it.
        if (entry == nullptr || entry->getLiveObject() == nullptr)
            return nullptr;

        // The expression and the script go along with the object, so that a viewer can look the
        // object up again once a recompile has replaced it.
        auto made = DebugViewerTable::getInstance().createViewer (*entry->getLiveObject(), expression, script);
        auto* viewer = dynamic_cast<Viewer*> (made.get());

        // The cast gives null both when no viewer was made and when it is of another type. In the
        // second case made still owns the component and deletes it on return.
        if (viewer == nullptr)
            return nullptr;

        // Ownership is let go only after the cast has succeeded, and the next statement takes it
        // up under the concrete type. Releasing before the check would leak a viewer of the wrong
        // type.
        made.release();
        return std::unique_ptr<Viewer> (viewer);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeFromDesktop();
    }

    // A SafePointer turns null when its component is deleted. The viewers are locals of the test
    // bodies and may be gone before TearDown runs, which a plain pointer would not show.
    juce::Component::SafePointer<juce::Component> window;
};

using TaskViewer = ScriptingObjects::ScriptBackgroundTask::TaskViewer;
using FFTDebugComponent = ScriptingObjects::ScriptFFT::FFTDebugComponent;
} // namespace

// Follows one task from idle through running to cancelled while the same viewer stays open. The
// description is built from the task's present state, so reading it again is enough to see each
// change.
TEST_F (ObjectViewerTest, TheTaskViewerShowsProgressAndStatusAndItsCancelButtonStopsTheWork)
{
    compile ("const var t = Engine.createBackgroundTask ('Loader');");
    ASSERT_EQ (run ("t.setProgress (0.5); t.setStatusMessage ('Half way');"), "");

    auto viewer = openViewer<TaskViewer> ("t");
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (viewer->getName(), "Task Viewer");
    EXPECT_EQ (viewer->getBounds(), juce::Rectangle<int> (0, 0, 500, 200));
    // The button takes the lowest 24 pixels over the whole width: 200 - 24 = 176.
    EXPECT_EQ (viewer->getCancelButton().getBounds(), juce::Rectangle<int> (0, 176, 500, 24));
    EXPECT_EQ (viewer->getCancelButton().getButtonText(), "Cancel");
    // The two spaces before each line break are Markdown's forced break. Without them the three
    // parts would be rendered on one line.
    EXPECT_EQ (viewer->getDescription(), "**Name: ** Loader  \n**Active: ** No  \nHalf way");

    // The bar is filled over half of its inner width, between x = 8 and 8 + 484 / 2.
    const juce::Colour bar (0xffdddddd);
    auto picture = test::paintToImage (*viewer);
    test::savePicture (picture, "TaskViewer");
    // The probed strip holds 200 * 4 = 800 pixels and lies inside the filled part, which ends at x
    // = 250. The limit of 700 leaves room for blended edge pixels.
    EXPECT_GT (test::countPixels (picture, { 20, 10, 200, 4 }, bar), 700);
    // The strip starts at 270, beyond the fill's end at 250, so one pixel of the bar's colour here
    // would mean that more than half is filled.
    EXPECT_EQ (test::countPixels (picture, { 270, 10, 200, 4 }, bar), 0);

    // The function spins until it is told to abort, so the task cannot end on its own and a later
    // change to inactive has to come from the click.
    ASSERT_EQ (run ("t.callOnBackgroundThread (function (task) { task.setStatusMessage ('Working'); while (! task.shouldAbort()) {} });"), "");
    // The status is set before the loop begins, so "Working" together with "Yes" shows that the
    // background function is running by now.
    ASSERT_TRUE (test::pumpUntil ([&] { return viewer->getDescription() == "**Name: ** Loader  \n**Active: ** Yes  \nWorking"; }));

    window = viewer.get();
    test::showInWindow (*viewer);
    // The button spans y = 176 to 200, so (250, 188) is its centre. The click goes through the
    // window and thus also tests that nothing covers the button.
    test::WindowMouse (*viewer).click ({ 250.0f, 188.0f });
    ASSERT_TRUE (test::pumpUntil ([&] { return viewer->getDescription().contains ("**Active: ** No"); }));

    // A viewer lower than the button gives it all of its height.
    viewer->setSize (300, 10);
    // At a height of 10 the usual 24 pixels do not fit, so the button is cut to 10 and starts at y
    // = 0 rather than at 10 - 24 = -14.
    EXPECT_EQ (viewer->getCancelButton().getBounds(), juce::Rectangle<int> (0, 0, 300, 10));
}

// The viewer keeps working by its expression: a new object under the same name is picked up, and a
// name that no longer exists leaves the viewer empty.
TEST_F (ObjectViewerTest, TheTaskViewerFindsTheTaskAgainAfterARecompileAndShowsNothingWithoutOne)
{
    compile ("const var t = Engine.createBackgroundTask ('First');");
    auto viewer = openViewer<TaskViewer> ("t");
    ASSERT_NE (viewer, nullptr);

    compile ("const var t = Engine.createBackgroundTask ('Second');");
    // The new task has no status message, so the text ends right after the break that follows the
    // active state.
    EXPECT_EQ (viewer->getDescription(), "**Name: ** Second  \n**Active: ** No  \n");

    compile ("const var u = 1;");
    EXPECT_EQ (viewer->getDescription(), "");
    const auto picture = test::paintToImage (*viewer);
    // The searched strip covers the bar's place over the full width of the viewer, so not even an
    // empty frame in the bar's colour may remain.
    EXPECT_EQ (test::countPixels (picture, { 0, 0, 500, 24 }, juce::Colour (0xffdddddd)), 0);
    // triggerClick posts the click as a message, so it takes effect in the pumpPending that
    // follows. The test asks no more than that a click without a task passes quietly.
    viewer->getCancelButton().triggerClick();
    test::pumpPending();
}

TEST_F (ObjectViewerTest, TheFFTDisplayKeepsItsCornerAndSaysWhenTheSpectrumIsOff)
{
    compile ("const var f = Engine.createFFT();");
    auto viewer = openViewer<FFTDebugComponent> ("f");
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (viewer->getName(), "FFT Display");
    EXPECT_EQ (viewer->getBounds(), juce::Rectangle<int> (0, 0, 500, 500));
    // The resizer is a square of 15 pixels in the lower right corner: 500 - 15 = 485 in both
    // directions.
    EXPECT_EQ (viewer->getResizer().getBounds(), juce::Rectangle<int> (485, 485, 15, 15));
    EXPECT_TRUE (viewer->getResizer().isVisible());

    // Only the centred text: nothing in the upper and lower thirds, some white about the middle.
    const auto off = test::paintToImage (*viewer);
    test::savePicture (off, "FFTDisplaySpectrumDisabled");
    const auto text = juce::Colours::white.withAlpha (0.7f);
    // The last argument is a colour tolerance. Antialiased glyph edges differ from the pure text
    // colour, so an exact match would find too few pixels.
    EXPECT_GT (test::countPixels (off, { 150, 240, 200, 20 }, text, 60), 20);
    EXPECT_EQ (test::countPixels (off, { 0, 0, 500, 160 }, text, 60), 0);

    viewer->setSize (10, 8);
    // The square shrinks to the smaller side: with 10 by 8 it is 8 pixels wide, which puts its
    // left edge at 10 - 8 = 2 and its top at 0.
    EXPECT_EQ (viewer->getResizer().getBounds(), juce::Rectangle<int> (2, 0, 8, 8));
}

TEST_F (ObjectViewerTest, TheFFTDisplayDrawsTheInputAboveTheOutputWhileTheInverseIsOn)
{
    // The magnitudes are cleared, so that the output is silent and its spectrogram dark beside the input's.
    compile ("const var f = Engine.createFFT();\n"
             "f.setEnableSpectrum2D (true);\n"
             "f.prepare (512, 1);\n"
             "f.setMagnitudeFunction (function (m, o) { for (j = 0; j < m.length; j++) m[j] = 0; }, false);\n"
             "const var b = Buffer.create (16384);\n"
             "for (i = 0; i < b.length; i++) b[i] = Math.sin (i * 0.3);");

    auto viewer = openViewer<FFTDebugComponent> ("f");
    ASSERT_NE (viewer, nullptr);
    // The lowest 15 rows are left out because the resizer is painted there and would count as
    // drawn pixels in an otherwise empty picture.
    const juce::Rectangle<int> aboveTheCorner (0, 0, 500, 485);

    // Enabled, with no image yet: neither a spectrogram nor the text.
    const auto empty = test::paintToImage (*viewer);
    // The tolerance of 0 makes this exact: all 500 * 485 = 242500 pixels must be fully
    // transparent, which rules out faint text as well.
    EXPECT_EQ (test::countPixels (empty, aboveTheCorner, juce::Colours::transparentBlack, 0), aboveTheCorner.getWidth() * aboveTheCorner.getHeight());

    ASSERT_EQ (run ("f.process (b);"), "");
    const auto inputOnly = test::paintToImage (*viewer);
    test::savePicture (inputOnly, "FFTDisplayInput");
    // The same count turned round: with input processed, no transparent pixel is left, so the
    // spectrogram fills the area without a gap.
    EXPECT_EQ (test::countPixels (inputOnly, aboveTheCorner, juce::Colours::transparentBlack, 0), 0);

    // The buffer is processed again after the switch, so that the output is produced with the
    // inverse on before the picture is taken.
    ASSERT_EQ (run ("f.setEnableInverseFFT (true); f.process (b);"), "");
    const auto both = test::paintToImage (*viewer);
    test::savePicture (both, "FFTDisplayInputAndOutput");
    EXPECT_EQ (test::countPixels (both, aboveTheCorner, juce::Colours::transparentBlack, 0), 0);

    // Sums the brightness over a grid with a step of 4: 50 rows of 120 columns, or 6000 samples
    // from a band 200 pixels high. The sampled columns end short of the right edge.
    const auto brightness = [&both] (int top)
    {
        float sum = 0.0f;

        for (int y = top; y < top + 200; y += 4)
            for (int x = 0; x < 480; x += 4)
                sum += both.getPixelAt (x, y).getBrightness();

        return sum;
    };

    // The bands run from 25 to 225 and from 275 to 475, clear of the middle at 250 where the
    // pictures meet. The added 1.0 demands some real brightness, since two nearly black bands
    // could meet the factor of two by chance.
    EXPECT_GT (brightness (25), 2.0f * brightness (275) + 1.0f);
}
TEST_F (ObjectViewerTest, AComplexDataReferenceOpensTheEditorOfItsDataButATableReferenceOffersNone)
{
    // The buffer gets its size before the script is compiled, since the script registers a
    // reference to it while it is initialised.
    script->getDisplayBuffer (0)->setRingBufferSize (1, 1024);
    compile ("const var t = Engine.createAndRegisterTableData (0); t.addTablePoint (0.5, 0.8);"
             "const var p = Engine.createAndRegisterSliderPackData (0); p.setAllValues ([0.2, 0.9, 0.5, 0.7]);"
             "const var a = Engine.createAndRegisterAudioFile (0);"
             "const var r = Engine.createAndRegisterRingBuffer (0);");

    // The null check comes first, so a viewer that was not made fails the assertion instead of
    // being dereferenced.
    const auto isA = [] (auto* editor) { return editor != nullptr && editor->getBounds() == juce::Rectangle<int> (0, 0, 600, 300); };

    // Asking for the plain component type accepts a viewer of whatever class, so null here means
    // that no viewer was made, not that one of an unexpected class was.
    EXPECT_EQ (openViewer<juce::Component> ("t"), nullptr);

    // The first two are cast to their concrete editors inside openViewer and would be null for
    // another class. The ring buffer is asked for as a plain component, so its size is checked but
    // not its class.
    const std::unique_ptr<juce::Component> popups[] = { openViewer<SliderPack> ("p"), openViewer<MultiChannelAudioBufferDisplay> ("a"),
                                                        openViewer<juce::Component> ("r") };
    // The names run parallel to the popups and serve both as failure text and as picture names, so
    // the two arrays must keep the same order.
    const char* names[] = { "SliderPackReferencePopup", "AudioFileReferencePopup", "RingBufferReferencePopup" };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (isA (popups[i].get())) << names[i];
        test::savePicture (test::paintToImage (*popups[i]), names[i]);
    }
}
} // namespace vexa
