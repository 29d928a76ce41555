/*
 * Checks painted controls by rendering them into images and comparing pixels, from recorded draw
 * actions through noise maps and plain panels to image components and labels. In the layer tests,
 * actions go into the fixture's handler, flush() hands the recorded set over, and painting the
 * panel replays it at the scale asked for. That order matters: an action recorded after the last
 * flush stays out of the picture. Expected counts are areas in component units multiplied by the
 * square of the scale, so a blurred or shifted edge changes the result.
 */
#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "support/SyntheticInput.h"
#include "ui/controls/BorderPanel.h"
#include "ui/controls/ImageComponentWithMouseCallback.h"
#include "ui/controls/MultilineLabel.h"
#include "ui/controls/drawing/MarkdownAction.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
namespace
{
using Area = juce::Rectangle<int>;
namespace Colours = juce::Colours;

// Fills one area, given in the panel's own units, with one colour. Both values are fixed at
// construction, so one instance can be replayed on one thread while another thread records it
// again.
struct Fill : DrawActions::ActionBase
{
    Fill (juce::Colour c, juce::Rectangle<float> a) : colour (c), area (a) {}

    juce::Identifier getName() const override { return "fillRect"; }

    void perform (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRect (area);
    }

    const juce::Colour colour;
    const juce::Rectangle<float> area;
};

// Turns what its layer has drawn grey, which makes the reach of an effect measurable: coloured
// pixels drop to a saturation of 0, while white stays white. The second argument plays no part.
struct Desaturate : DrawActions::PostActionBase
{
    void apply (PostActionRenderer& renderer, float) override { renderer.desaturate(); }
};

// Joins one handler to one panel of 40 by 20 units, which gives 800 pixels at scale 1. The panel
// sits at (10, 10), which matters once it has a parent.
struct Drawing : testing::Test
{
    Drawing()
    {
        // Makes the panel paint the handler's actions. The tests of its own fill and border switch
        // this off again.
        panel.setUsesCustomPaintRoutine (true);
        panel.setBounds (10, 10, 40, 20);
    }

    // Records without flushing, so a test decides when the fill becomes visible. Without an area
    // it covers the whole panel.
    void fill (juce::Colour colour, juce::Rectangle<float> area = { 40.0f, 20.0f }) { handler.addDrawAction (new Fill (colour, area)); }
    static int count (const juce::Image& image, juce::Colour colour) { return countPixels (image, image.getBounds(), colour); }

    // Declared before the panel that receives its address, so it is also destroyed after the
    // panel.
    DrawActions::Handler handler;
    BorderPanel panel { &handler };
};

TEST_F (Drawing, OnlyWhatHasBeenFlushedIsPainted)
{
    struct Listener : DrawActions::Handler::Listener
    {
        void newPaintActionsAvailable() override { called = true; }
        bool called = false;
    } listener;

    handler.addDrawActionListener (&listener);
    fill (Colours::red);
    // The red fill is recorded but not yet flushed, so the paint finds no red pixel.
    EXPECT_EQ (count (paintToImage (panel), Colours::red), 0);

    handler.flush();
    // This fill comes after the flush and stays pending, which is why the next picture is still
    // entirely red: 40 * 20 = 800.
    fill (Colours::blue);
    // The notification is waited for with the message loop running, as it need not have arrived
    // when flush() returns.
    EXPECT_TRUE (pumpUntil ([&] { return listener.called; }));
    EXPECT_EQ (count (paintToImage (panel), Colours::red), 800);

    // Starting a new drawing drops the pending blue fill. The flush then hands over an empty set,
    // which replaces the red one and leaves all 800 pixels transparent.
    handler.beginDrawing();
    handler.flush();
    EXPECT_EQ (count (paintToImage (panel), Colours::transparentBlack), 800);
}

TEST_F (Drawing, EveryKindOfLayerIsDrawnSharplyAtTheScreensScale)
{
    // The four ways to record: straight into the handler, into a layer with either flag, and into
    // a blend layer. The same expectations hold for all of them.
    const std::function<void()> openers[] = { [] {}, [&] { handler.beginLayer (false); }, [&] { handler.beginLayer (true); },
                                              [&] { handler.beginBlendLayer ("Normal", 1.0f); } };

    for (const auto& open : openers)
    {
        open();
        // Half a unit wide on purpose: at scale 2 it covers exactly pixel column 21 and rows 10 to
        // 29. A layer drawn at scale 1 and enlarged would smear it over its neighbours.
        fill (Colours::white, { 10.5f, 5.0f, 0.5f, 10.0f });

        // The first opener leaves no current layer, so its round runs without an effect. White has
        // no saturation to lose, so the effect sends the layer through post-processing without
        // changing the expected colour.
        if (auto* layer = handler.getCurrentLayer())
            layer->addPostAction (new Desaturate());

        handler.flush();

        const auto image = paintToImage (panel, 2.0f);
        // The loop variable refers into the array, so the pointer difference is the index of the
        // opener that failed.
        EXPECT_EQ (countPixels (image, { 21, 10, 1, 20 }, Colours::white), 20) << &open - openers;
        // The other 3180 of 3200 pixels must be fully transparent, which rules out even a faint
        // fringe beside the line.
        EXPECT_EQ (count (image, Colours::transparentBlack), 80 * 40 - 20);
        EXPECT_EQ (handler.getScaleFactor(), 2.0f);
    }
}

// Beyond four pixels a unit, an image of its own costs more than it shows: the screen scales the last step.
TEST_F (Drawing, ALayerIsDrawnAtFourPixelsAUnitAtMostAndStillLandsInPlace)
{
    // Notes the scale and image size it is drawn with. Asking for a cached image is what gives it
    // an action image to measure.
    struct Probe final : DrawActions::ActionBase
    {
        juce::Identifier getName() const override { return "probe"; }
        bool wantsCachedImage() const override { return true; }

        void perform (juce::Graphics& g) override
        {
            seenScale = scaleFactor;
            seenSize = actionImage.getBounds();
            g.setColour (Colours::white);
            g.fillRect (juce::Rectangle (10.0f, 5.0f, 10.0f, 10.0f));
        }

        float seenScale = 0.0f;
        Area seenSize;
    };

    // Pairs the screen's scale with the scale expected for the layer: 2 stays 2, while 5 is held
    // at 4. The first pair is spelled out because the list takes its element type from it.
    for (const auto& [screen, drawn] : { std::pair { 2.0f, 2.0f }, { 5.0f, 4.0f } })
    {
        // The handler takes over the new action and the test keeps a plain pointer, so the probe
        // is read before the next round's flush replaces it.
        auto* probe = new Probe();
        handler.addDrawAction (probe);
        handler.flush();

        const auto image = paintToImage (panel, screen);
        const auto white = juce::Rectangle (10.0f, 5.0f, 10.0f, 10.0f) * screen;
        EXPECT_EQ (probe->seenScale, drawn) << screen;
        // At screen scale 5 the action image is 160 by 80 pixels, while the finished picture is
        // 200 by 100.
        EXPECT_EQ (probe->seenSize, Area (0, 0, juce::roundToInt (40 * drawn), juce::roundToInt (20 * drawn))) << screen;
        // One pixel is left off on every side because enlarging from 4 to 5 may mix the edges. At
        // scale 5 the square is 50 pixels wide, so 48 * 48 = 2304 must be pure white.
        EXPECT_EQ (countPixels (image, white.reduced (1.0f).toNearestInt(), Colours::white), (int) ((white.getWidth() - 2) * (white.getHeight() - 2)))
            << screen;
        // Allows two pixels of spill on every side. At scale 5 that is 54 * 54 = 2916, so at least
        // 20000 - 2916 = 17084 pixels stay transparent.
        const auto outside = white.expanded (2.0f);
        EXPECT_GE (count (image, Colours::transparentBlack), image.getWidth() * image.getHeight() - (int) (outside.getWidth() * outside.getHeight()))
            << screen << ": nothing further out than its edges' resampling";
        // The handler still reports the screen's scale, not the limited one that the layer was
        // drawn at.
        EXPECT_EQ (handler.getScaleFactor(), screen);
    }
}

TEST_F (Drawing, AnEffectStaysWithinItsLayer)
{
    fill (Colours::red);
    handler.beginLayer (false);
    fill (Colours::blue, { 10.0f, 20.0f });
    // Has to come before endLayer(), while the blue fill's layer is still the current one.
    handler.getCurrentLayer()->addPostAction (new Desaturate());
    handler.endLayer();
    // An unknown blend mode is refused and opens no layer, so the lime fill lands beside the red
    // one and needs no endLayer().
    EXPECT_FALSE (handler.beginBlendLayer ("Nonsense", 1.0f));
    fill (Colours::lime, { 30.0f, 0.0f, 10.0f, 20.0f });
    handler.flush();

    const auto image = paintToImage (panel);
    EXPECT_EQ (image.getPixelAt (5, 5).getSaturation(), 0.0f);
    // Blue covers the left 10 columns and lime the right 10, which leaves 20 * 20 red pixels.
    // Fewer would mean that the effect reached what lay beneath its layer.
    EXPECT_EQ (count (image, Colours::red), 400);
    EXPECT_EQ (count (image, Colours::lime), 200);
}

TEST_F (Drawing, ANestedLayersEffectStaysWithinIt)
{
    handler.beginLayer (false);
    fill (Colours::red, { 20.0f, 20.0f });
    handler.beginLayer (false);
    fill (Colours::blue, { 20.0f, 0.0f, 20.0f, 20.0f });
    handler.getCurrentLayer()->addPostAction (new Desaturate());
    handler.endLayer();
    // Recorded after the inner layer has ended, so it belongs to the outer one and must keep its
    // colour although an effect ran in between.
    fill (Colours::lime, { 0.0f, 0.0f, 5.0f, 20.0f });
    handler.flush();

    const auto image = paintToImage (panel, 2.0f);
    savePicture (image, "nested_layer_effect");
    // At scale 2 the red fill spans columns 0 to 39, and lime covers the first ten of them, so red
    // remains in a block 30 wide and 40 high.
    EXPECT_EQ (countPixels (image, { 10, 0, 30, 40 }, Colours::red), 30 * 40);
    EXPECT_EQ (countPixels (image, { 0, 0, 10, 40 }, Colours::lime), 10 * 40);
    EXPECT_EQ (image.getPixelAt (60, 20).getSaturation(), 0.0f);
    // A transparent pixel has no saturation either, so this makes sure that the grey fill was
    // really drawn.
    EXPECT_GT (image.getPixelAt (60, 20).getAlpha(), 0);
}

TEST_F (Drawing, ABlendLayerSeesTheParent)
{
    BorderPanel parent (nullptr);
    parent.setSize (60, 40);
    parent.setFillColours (Colours::yellow, Colours::yellow);
    parent.addAndMakeVisible (panel);

    handler.beginBlendLayer ("Multiply", 1.0f);
    fill (Colours::cyan, { 20.0f, 20.0f });
    handler.flush();

    const auto image = paintToImage (parent, 2.0f);
    // Multiplying cyan (0, 1, 1) by the parent's yellow (1, 1, 0) gives (0, 1, 0), which is lime.
    // The panel's offset of 10 units puts its corner at pixel 20, and the 20 units of cyan become
    // 40 pixels.
    EXPECT_EQ (countPixels (image, { 20, 20, 40, 40 }, Colours::lime), 1600);
    EXPECT_EQ (countPixels (image, { 60, 20, 40, 40 }, Colours::yellow), 1600);
    // The shader area is in pixels of the parent and counts from the bottom. The area ends 20 + 10
    // = 30 pixels below the top of a parent 80 pixels high, so y is 80 - 30 = 50.
    EXPECT_EQ (handler.getShaderArea ({ 0, 0, 10, 5 }), Area (20, 50, 20, 10));

    // Beyond the largest drawing scale the parent is taken at that scale too, so that what it shows comes back in place:
    // here a blue right half, from the panel's middle on.
    struct Half final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Colours::blue); }
    } half;

    half.setBounds (30, 0, 30, 40);
    parent.addAndMakeVisible (half);
    // Puts the blue half behind the panel, so that it becomes part of the backdrop that the layer
    // blends with.
    half.toBack();

    const auto finer = paintToImage (parent, 5.0f);
    savePicture (finer, "blend_layer_on_a_finer_screen");
    // At scale 5 the panel starts at pixel 50 and the cyan part ends at 150. Two pixels are left
    // off at each edge for resampling, hence 96 by 96 from 52.
    EXPECT_EQ (countPixels (finer, { 52, 52, 96, 96 }, Colours::lime), 96 * 96);
    // Nothing is recorded over the right half, so the backdrop has to come back unchanged there.
    // If it had been taken at the wrong scale, the border between lime and blue would move away
    // from pixel 150.
    EXPECT_EQ (countPixels (finer, { 152, 52, 96, 96 }, Colours::blue), 96 * 96);
    parent.removeChildComponent (&half);
}

TEST_F (Drawing, AReplayWithoutAHandlerDrawsNothing)
{
    handler.addDrawAction (new Fill (Colours::red, { 40.0f, 20.0f }));
    handler.flush();

    // Without a handler there is no action to hand out, neither before nor after a render, and
    // rendering leaves the cleared image as it was.
    DrawActions::Handler::Iterator replay (nullptr);
    EXPECT_EQ (replay.getNextAction(), nullptr);

    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    replay.render (g, panel);
    EXPECT_EQ (count (image, Colours::transparentBlack), 800);
    EXPECT_EQ (replay.getNextAction(), nullptr);
}

TEST_F (Drawing, AnActionMayBeSharedByLayersThatComeAndGoOnAnotherThread)
{
    // The test's own reference keeps the action alive throughout and is the one left to count at
    // the end.
    const DrawActions::ActionBase::Ptr shared (new Fill (Colours::red, { 40.0f, 20.0f }));

    const auto record = [&]
    {
        handler.beginLayer (false);
        handler.addDrawAction (shared);
        handler.flush();
    };

    // Gives the first paint something to show before the recorder thread has run.
    record();
    std::atomic<bool> done { false };

    std::thread recorder (
        [&]
        {
            while (! done)
                record();
        });

    // Each paint must find a complete red set, whichever one the recorder has just handed over. An
    // empty or half-replaced set would show fewer than 800 pixels.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (count (paintToImage (panel), Colours::red), 800);

    done = true;
    // The recorder has to be finished before the last flush, or it could hand over the action once
    // more. That flush is empty and releases the last layer, so one reference remains.
    recorder.join();
    handler.flush();
    EXPECT_EQ (shared->getReferenceCount(), 1);
}

TEST_F (Drawing, AMarkdownActionDrawsItsLatestTextWithinItsArea)
{
    const DrawActions::MarkdownAction::Ptr markdown (new DrawActions::MarkdownAction());
    markdown->setArea ({ 100.0f, 0.0f, 100.0f, 60.0f });
    panel.setSize (200, 60);

    handler.beginLayer (false);
    handler.addDrawAction (markdown.get());
    handler.flush();

    // Counts the pixels that are not fully transparent, from a new picture on each call, so it
    // reflects the text at that moment.
    const auto inked = [&] (Area area) { return area.getWidth() * area.getHeight() - countPixels (paintToImage (panel), area, Colours::transparentBlack); };
    EXPECT_EQ (inked ({ 200, 60 }), 0);

    // The text is changed after the flush and shows without another one, because the handler holds
    // the same action object.
    markdown->renderer.setNewText ("# Heading");
    savePicture (paintToImage (panel), "markdown_action");
    EXPECT_GT (inked ({ 100, 0, 100, 60 }), 0);
    // The left half must stay empty, since the action's area starts at x = 100.
    EXPECT_EQ (inked ({ 100, 60 }), 0);
}

TEST_F (Drawing, NoiseIsTheSameEachTimeAndFillsItsArea)
{
    auto& noise = handler.getNoiseMapManager();
    // A second manager and a different position give the same pixels, so a map depends on its size
    // and flag, not on where it is drawn or on earlier requests.
    EXPECT_TRUE (haveSamePixels (noise.getNoiseMap ({ 8, 8 }, true), NoiseMapManager().getNoiseMap ({ 3, 3, 8, 8 }, true)));
    EXPECT_FALSE (haveSamePixels (noise.getNoiseMap ({ 8, 8 }, true), noise.getNoiseMap ({ 8, 8 }, false)));

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    noise.drawNoiseMap (g, { 4, 4, 8, 8 }, 2.5f, true, 0.5f);
    // An empty area draws nothing. The call before it fills exactly 8 * 8 = 64 of the 400 pixels,
    // even though its scale of 2.5 does not divide 8 evenly.
    noise.drawNoiseMap (g, {}, 1.0f, true, 1.0f);
    EXPECT_EQ (count (image, Colours::transparentBlack), 400 - 64);
}

TEST_F (Drawing, ManySizesOfNoiseKeepOnlyTheLatestMaps)
{
    auto& noise = handler.getNoiseMapManager();
    // Holding this image also keeps its memory in use, so a map made later cannot land at the same
    // address and pass for the old one.
    const auto first = noise.getNoiseMap ({ 8, 8 }, true);
    EXPECT_EQ (noise.getNoiseMap ({ 8, 8 }, true).getPixelData(), first.getPixelData());

    // Asks for 32 further sizes, 9 to 40 wide, which is enough to push the first map out.
    for (int width = 9; width < 41; ++width)
        noise.getNoiseMap ({ width, 8 }, true);

    EXPECT_EQ (noise.getNoiseMap ({ 40, 8 }, true).getPixelData(), noise.getNoiseMap ({ 40, 8 }, true).getPixelData());
    const auto again = noise.getNoiseMap ({ 8, 8 }, true);
    EXPECT_NE (again.getPixelData(), first.getPixelData());
    // The map was made anew at another address but has the same content, so dropping old maps does
    // not change what is drawn.
    EXPECT_TRUE (haveSamePixels (again, first));
}

TEST_F (Drawing, APlainPanelFadesFromTheTopColourToTheBottomOne)
{
    panel.setUsesCustomPaintRoutine (false);
    panel.setSize (10, 100);
    panel.setFillColours (Colours::red, Colours::blue);
    panel.setBorder (Colours::white, 0.0f, 0.0f);
    const auto image = paintToImage (panel);

    EXPECT_GT (image.getPixelAt (5, 0).getRed(), 250);
    EXPECT_GT (image.getPixelAt (5, 99).getBlue(), 250);
    const auto middle = image.getPixelAt (5, 50);
    // Halfway down, both colours have about the same share.
    EXPECT_NEAR (middle.getRed(), middle.getBlue(), 10);
}

TEST_F (Drawing, APlainPanelIsABoxAndAPopupHasAMarginAndCloses)
{
    panel.setUsesCustomPaintRoutine (false);
    panel.setSize (100, 60);
    panel.setFillColours (Colours::red, Colours::red);
    panel.setBorder (Colours::blue, 2.0f, 0.0f);
    // A border 2 units wide takes 4 off each dimension, leaving 96 by 56.
    EXPECT_EQ (count (paintToImage (panel), Colours::red), 96 * 56);

    auto closed = false;
    panel.onClose = [&] { closed = true; };
    panel.setIsPopupPanel (true);
    // A component that is not visible is not found by getComponentAt(), which the click below
    // relies on.
    panel.setVisible (true);
    const auto popup = paintToImage (panel, 2.0f);
    savePicture (popup, "popup_panel");
    // Counts the left half only, away from the close button. Red starts 14 units in, a margin of
    // 12 plus the border of 2, so at scale 2 it spans (50 - 14) * 2 = 72 by (60 - 28) * 2 = 64
    // pixels.
    EXPECT_EQ (countPixels (popup, { 0, 0, 100, 120 }, Colours::red), 72 * 64);

    // triggerClick() posts the click as a message, so the close callback runs once messages are
    // pumped.
    dynamic_cast<juce::Button&> (*panel.getComponentAt (88, 12)).triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return closed; }));
}

TEST_F (Drawing, AnImageFillsTheWidthFromItsOffsetWhateverItsScale)
{
    juce::Image strip (juce::Image::ARGB, 200, 1000, true);
    // Red fills just rows 100 to 199, so a wrong offset or scale would bring transparent rows into
    // view.
    strip.clear ({ 0, 100, 200, 100 }, Colours::red);

    ImageComponentWithMouseCallback component;
    component.setSize (140, 70);
    component.setImage (strip);
    component.setOffset (100);
    // 200 * 0.7 = 140 fills the width, and 70 / 0.7 = 100 rows fit the height. The offset
    // therefore counts rows of the image, not pixels on screen.
    component.setScale (0.7);

    EXPECT_EQ (count (paintToImage (component), Colours::red), 140 * 70);
}

TEST_F (Drawing, APanelWhoseBorderIsNoNumberHasNone)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    panel.setUsesCustomPaintRoutine (false);
    panel.setFillColours (Colours::red, Colours::red);
    panel.setBorder (Colours::blue, 0.0f, 0.0f);
    const auto plain = paintToImage (panel);

    // Comparisons with NaN are false, so a plain range check can let it through. The panel must
    // look as it does with a border of zero.
    panel.setBorder (Colours::blue, nan, nan);
    EXPECT_TRUE (haveSamePixels (paintToImage (panel), plain));
}

TEST_F (Drawing, AnImageInAnEmptyComponentIsNotDrawn)
{
    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    picture.clear (picture.getBounds(), Colours::red);

    juce::Image target (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (target);
    ImageComponentWithMouseCallback component;
    component.setImage (picture);

    // One size has no width and the other no height, so neither gives a usable ratio for fitting
    // the image.
    for (const auto& size : { Area (0, 10), Area (10, 0) })
    {
        component.setSize (size.getWidth(), size.getHeight());
        // Called directly, because painting an empty component through a snapshot would not reach
        // this code.
        component.paint (g);
        EXPECT_EQ (count (target, Colours::red), 0);
    }
}

TEST_F (Drawing, AnImageWhoseOpacityIsNoNumberIsNotDrawn)
{
    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    picture.clear (picture.getBounds(), Colours::red);

    ImageComponentWithMouseCallback component;
    component.setSize (20, 10);
    component.setImage (picture);

    for (const auto opacity : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // Neither value can be limited to a meaningful opacity, so the picture is left out rather
        // than drawn opaque.
        component.setImageAlpha (opacity);
        EXPECT_EQ (count (paintToImage (component), Colours::red), 0) << opacity;
    }
}

TEST_F (Drawing, APasswordShowsOnlyItsLength)
{
    const auto paint = [] (const char* text, bool isPassword)
    {
        MultilineLabel label ({});
        label.setSize (100, 20);
        label.setText (text, juce::dontSendNotification);
        label.setPasswordMode (isPassword);
        return paintToImage (label);
    };

    EXPECT_TRUE (haveSamePixels (paint ("abc", true), paint ("xyz", true)));
    EXPECT_FALSE (haveSamePixels (paint ("abc", true), paint ("abcd", true)));
    // Shows that the label draws its text at all. Without it, a label that ignored the letters in
    // both modes would pass the first check.
    EXPECT_FALSE (haveSamePixels (paint ("abc", false), paint ("xyz", false)));
}

TEST_F (Drawing, ALabelsEditorTakesItsLinesAndHidesAPassword)
{
    for (const auto& [multiline, password] : { std::pair (false, false), { true, false }, { false, true }, { true, true } })
    {
        MultilineLabel label ({});
        label.setSize (100, 40);
        label.setMultiline (multiline);
        label.setPasswordMode (password);
        // The editor takes the keyboard focus when it opens, which needs a component that is on
        // screen.
        showInWindow (label);
        label.showEditor();

        const auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isMultiLine(), multiline);
        EXPECT_EQ (editor->getReturnKeyStartsNewLine(), multiline);
        // A password character of 0 means that the text is shown as typed.
        EXPECT_EQ (editor->getPasswordCharacter(), password ? (juce::juce_wchar) '*' : 0);
    }
}
} // namespace
} // namespace vexa::test
