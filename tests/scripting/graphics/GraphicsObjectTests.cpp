/*
 * Runs small paint routines on a scripted panel and checks the pixels, the names of the recorded
 * steps and the errors reported on the way. paint() with a routine compiles the panel, runs the
 * routine once to record it, and then replays the recording into an image. A bad call can
 * therefore show in two places: it may be refused while recording, or be recorded and draw
 * nothing. Since paint() clears the errors first, they belong to the latest run, as does what
 * recorded() lists. Panels are 100 by 100 unless a test says otherwise, so script coordinates are
 * pixels at scale 1.
 */
#include "scripting/graphics/GraphicsFixture.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
using Graphics = GraphicsFixture;

TEST_F (Graphics, ShapesLandWhereTheScriptPutsThem)
{
    // A line takes both x values before both y values, so 10, 90, 50, 50 runs level from x 10 to x
    // 90 at y 50. The horizontal line takes its row first and then its start and end.
    const auto image = paint (R"(g.fillAll (0xFF000000);
                                 g.setColour (0xFFFF0000);
                                 g.fillRect ([10, 10, 20, 20]);
                                 g.setColour (0xFF00FF00);
                                 g.drawLine (10, 90, 50, 50, 2.0);
                                 g.setColour (0xFF0000FF);
                                 g.fillTriangle ([60, 0, 20, 10], 0.0);
                                 g.setColour (0xFFFFFFFF);
                                 g.drawHorizontalLine (70, 30, 10);
                                 g.drawVerticalLine (5, 90, 40);
                                 g.fillRoundedRectangle ([40, 60, 40, 30], { CornerSize: 10, Rounded: [true, false, false, true] });
                                 g.drawRoundedRectangle ([2, 60, 30, 30], { CornerSize: 6, Rounded: [false, false, false, false] }, 2);)");
    savePicture (image, "GraphicsShapes");

    EXPECT_EQ (pixel (image, 20, 20), juce::Colours::red);
    EXPECT_EQ (pixel (image, 50, 50), juce::Colour (0xFF00FF00)) << "x1, x2, y1, y2";
    EXPECT_EQ (pixel (image, 50, 20), juce::Colours::black);

    // At angle 0 the triangle in [60, 0, 20, 10] points upwards: it is filled in the middle near
    // its base and leaves both upper corners of the area bare.
    EXPECT_EQ (pixel (image, 70, 8), juce::Colours::blue);
    EXPECT_EQ (pixel (image, 61, 1), juce::Colours::black);
    EXPECT_EQ (pixel (image, 79, 1), juce::Colours::black);

    // The two points lie between the given ends, on row 70 between 30 and 10 and on column 5
    // between 90 and 40, where a line with swapped ends would show.
    EXPECT_EQ (pixel (image, 20, 70), juce::Colours::black) << "a line whose end lies before its start draws nothing";
    EXPECT_EQ (pixel (image, 5, 45), juce::Colours::black);

    // The four flags stand for top left, top right, bottom left and bottom right. The rectangle
    // covers x 40 to 79 and y 60 to 89, and each point is one pixel in from a corner, where a
    // radius of 10 leaves it bare.
    EXPECT_EQ (pixel (image, 41, 61), juce::Colours::black) << "top left is curved";
    EXPECT_EQ (pixel (image, 79, 61), juce::Colours::white);
    EXPECT_EQ (pixel (image, 41, 89), juce::Colours::white);
    EXPECT_EQ (pixel (image, 79, 89), juce::Colours::black);

    EXPECT_EQ (pixel (image, 2, 60), juce::Colours::white) << "four false corners give a square outline";
    EXPECT_EQ (pixel (image, 16, 75), juce::Colours::black);
}

TEST_F (Graphics, TransformsApplyToWhatFollows)
{
    // The second flip is the same as the first and cancels it, so the rotation starts from an
    // upright panel. Half a turn about (50, 50) then takes the rectangle at x 0 to 10, y 80 to 90
    // to x 90 to 100, y 10 to 20.
    const auto image = paint (R"(g.fillAll (0xFF000000);
                                 g.flip (true, [50, 50, 100, 100]);
                                 g.setColour (0xFFFF0000);
                                 g.fillRect ([0, 0, 10, 10]);
                                 g.flip (true, [50, 50, 100, 100]);
                                 g.rotate (Math.PI, [50, 50]);
                                 g.setColour (0xFF00FF00);
                                 g.fillRect ([0, 80, 10, 10]);)");
    savePicture (image, "GraphicsTransforms");

    EXPECT_EQ (pixel (image, 95, 5), juce::Colours::red) << "the mirror is about x = 50, the area's position unused";
    EXPECT_EQ (pixel (image, 5, 5), juce::Colours::black);
    EXPECT_EQ (pixel (image, 95, 15), juce::Colour (0xFF00FF00));
}

TEST_F (Graphics, GradientsFillFromTheirData)
{
    // The data is a colour and a point, twice, then a flag for a radial gradient and pairs of
    // colour and position. The second gradient runs from its centre at x 50 to its rim at x 75, so
    // the white stop at 0.5 lies at x 62.5.
    auto image = paint (R"(g.setGradientFill ([0xFFFF0000, 0, 0, 0xFF0000FF, 100, 0]);
                           g.fillRect ([0, 0, 100, 50]);
                           g.setGradientFill ([0xFF000000, 50, 75, 0xFF000000, 75, 75, true, 0xFFFFFFFF, 0.5]);
                           g.fillRect ([0, 50, 100, 50]);)");
    savePicture (image, "GraphicsGradients");

    EXPECT_GT (pixel (image, 2, 25).getRed(), 240);
    EXPECT_GT (pixel (image, 97, 25).getBlue(), 240);
    EXPECT_GT (pixel (image, 62, 75).getBrightness(), 0.9f) << "the stop lies half way to the rim";
    EXPECT_LT (pixel (image, 50, 75).getBrightness(), 0.1f);

    // Five values are one short of two colours with their points. Neither call records a step, but
    // the short list is dropped silently.
    compilePanel ("g.setGradientFill ([1, 2, 3, 4, 5]); g.setGradientFill (7);");
    paint();
    EXPECT_EQ (recorded().size(), 0);
    EXPECT_EQ (module->softErrors, juce::StringArray ("Gradient Data is not sufficient")) << "only the number is reported";
}

TEST_F (Graphics, TextIsDrawnInTheFontThatWasSet)
{
    // The areas are replayed only after the routine has ended. Emptying Fitted as the last step
    // shows that the text step took the numbers when it was called and does not look at the array
    // again.
    const auto image = paint (R"(widthBefore = g.getStringWidth ("Hello");
                                 g.setFont ("Default", 26.0);
                                 widthAfter = g.getStringWidth ("Hello");
                                 g.setColour (0xFFFFFFFF);
                                 g.drawAlignedText ("HHH", [0, 0, 100, 50], "left");
                                 g.drawFittedText ("HH", Fitted, "right", 1, 1.0);
                                 Fitted.clear();)",
                              100, 100, "var widthBefore = 0; var widthAfter = 0; const var Fitted = [0, 50, 100, 50];");
    savePicture (image, "GraphicsText");

    // Each line of text is counted in a left and a right part of the panel. Ink in one part and
    // none in the other tells the alignment without depending on exact glyph shapes.
    EXPECT_GT (countPixels (image, { 0, 0, 40, 50 }, juce::Colours::white, 60), 20);
    EXPECT_EQ (countPixels (image, { 60, 0, 40, 50 }, juce::Colours::white, 60), 0) << "left aligned";
    EXPECT_GT (countPixels (image, { 60, 50, 40, 50 }, juce::Colours::white, 60), 20) << "in the area as it was when it was recorded";
    EXPECT_EQ (countPixels (image, { 0, 50, 40, 50 }, juce::Colours::white, 60), 0) << "right aligned";

    EXPECT_GT (number ("widthBefore"), 0.0) << "measured at 13 before any font is set";
    EXPECT_GT (number ("widthAfter"), number ("widthBefore"));
}

TEST_F (Graphics, TheDefaultFontIsDrawnAtTheSizeThatWasSet)
{
    // The rows that the letters ink, at each size.
    const auto inkedRows = [this] (int size)
    {
        const auto image = paint ("g.fillAll (0xFF000000);\ng.setColour (0xFFFFFFFF);\ng.setFont ('Default', " + juce::String (size) + ");\n"
                                  "g.drawAlignedText ('HH', [0, 0, 100, 100], 'topLeft');");
        savePicture (image, "GraphicsDefaultFont" + juce::String (size));

        int rows = 0;

        // The comparison adds 1 for a row with at least one pixel close to white, however many
        // there are, so the sum is the height of the letters.
        for (int y = 0; y < image.getHeight(); ++y)
            rows += countPixels (image, { 0, y, image.getWidth(), 1 }, juce::Colours::white, 100) > 0;

        return rows;
    };

    const auto small = inkedRows (12), large = inkedRows (48);
    EXPECT_GT (small, 4);
    // The larger size is four times the smaller. Asking for more than three times leaves room for
    // edges that are rounded to whole rows.
    EXPECT_GT (large, small * 3) << small << " rows at 12, " << large << " at 48";
}

TEST_F (Graphics, TextPositionsAreWholeNumbersEvenFromNaNOrHugeValues)
{
    // A NaN position is 0 and a huge width is the widest there is: the text lands at the left edge.
    const auto image = paint (R"(g.setColour (0xFFFFFFFF);
                                 g.setFont ("Default", 26.0);
                                 g.drawFittedText ("HH", [Math.sqrt (-1), 0, 1e300, 40], "left", 1, 1.0);
                                 g.drawMultiLineText ("HH", [Math.sqrt (-1), 80], 100, "left", 0.0);)");
    savePicture (image, "GraphicsTextFromNaN");

    EXPECT_GT (countPixels (image, { 0, 0, 40, 40 }, juce::Colours::white, 60), 20) << "fitted";
    EXPECT_GT (countPixels (image, { 0, 50, 40, 40 }, juce::Colours::white, 60), 20) << "multi-line";
    EXPECT_EQ (countPixels (image, { 60, 0, 40, 100 }, juce::Colours::white, 60), 0);
}

TEST_F (Graphics, ImagesShowTheFrameOfTheirOffsetOrAPlaceholder)
{
    const TemporaryFolder folder;
    // The strip is red for rows 0 to 199, green for 200 to 299 and blue below that. An area of 100
    // by 50 shows 200 by 100 of its pixels, so an offset of 200 selects exactly the green band.
    juce::Image strip (juce::Image::RGB, 200, 400, true);
    strip.clear ({ 0, 0, 200, 200 }, juce::Colours::red);
    strip.clear ({ 0, 200, 200, 100 }, juce::Colour (0xFF00FF00));
    strip.clear ({ 0, 300, 200, 100 }, juce::Colours::blue);
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // closed before the script loads it. PNG is lossless, which lets the colours be compared
    // closely.
    juce::PNGImageFormat().writeImageToStream (strip, *(folder / "strip.png").createOutputStream());

    const auto image = paint (R"(g.drawImage ("strip", [0, 0, 100, 50], 77, 200);
                                 g.drawImage ("missing", [0, 60, 100, 40], 0, 0);
                                 g.drawImage ("strip", [0, 0, 0, 50], 0, 0);)",
                              100, 100, "Panel.loadImage ('" + (folder / "strip.png").getFullPathName() + "', 'strip');");
    savePicture (image, "GraphicsImages");

    EXPECT_EQ (countPixels (image, { 0, 0, 100, 50 }, juce::Colour (0xFF00FF00), 2), 100 * 50) << "rows 200 to 299, whatever the x offset";
    EXPECT_EQ (pixel (image, 5, 65), juce::Colour (0xFF808080));
    EXPECT_GT (countPixels (image, { 30, 62, 40, 36 }, juce::Colours::black, 60), 10) << "XXX";
    EXPECT_EQ (module->softErrors, juce::StringArray ("Image missing not found"));
    // The image that was found is one step, and the placeholder is the six after it: a grey
    // rectangle, a frame and the text. The call with an area of no width adds neither a step nor
    // an error.
    EXPECT_EQ (recorded().joinIntoString (" "), "drawImage setColour fillRect setColour drawRect setFont drawText");
}

// A panel's fixed image is the part of a strip of frames that has the panel's proportions, at an offset that stays
// inside the strip; one of the offsets must be 0.
TEST_F (Graphics, APanelsFixedImageIsTheFrameAtItsOffset)
{
    const TemporaryFolder folder;
    // Neighbouring bands differ by 25 in red and in blue, far more than the tolerance of 2 in the
    // counts, so a frame that is off by one band cannot pass.
    const auto band = [] (int k) { return juce::Colour::fromRGB ((juce::uint8) (k * 25), 0, (juce::uint8) (255 - k * 25)); };
    // Each strip holds ten frames, 100 by 50 stacked downwards in the tall one and 50 by 100 side
    // by side in the wide one.
    juce::Image tall (juce::Image::RGB, 100, 500, true), wide (juce::Image::RGB, 500, 100, true);

    for (int k = 0; k < 10; ++k)
    {
        tall.clear ({ 0, k * 50, 100, 50 }, band (k));
        wide.clear ({ k * 50, 0, 50, 100 }, band (k));
    }

    juce::PNGImageFormat().writeImageToStream (tall, *(folder / "tall.png").createOutputStream());
    juce::PNGImageFormat().writeImageToStream (wide, *(folder / "wide.png").createOutputStream());

    // Shows a fixed image in a new panel of the given size. It replays the recording without the
    // fixture's paint(), so the picture comes from setImage and not from a run of the paint
    // routine.
    const auto show = [&] (int width, int height, const char* name, int x, int y)
    {
        compilePanel ("", width, height,
                      "Panel.loadImage ('" + (folder / (juce::String (name) + ".png")).getFullPathName() + "', 'strip');");
        // paint() is not used here, so the errors are cleared by hand. What remains afterwards was
        // reported by setImage.
        module->softErrors.clear();
        run ("Panel.setImage ('strip', " + juce::String (x) + ", " + juce::String (y) + ");");
        BorderPanel view (&graphics().getHandler());
        view.setUsesCustomPaintRoutine (true);
        view.setSize (width, height);
        return paintToImage (view);
    };

    struct Case
    {
        int width, height;
        const char* strip;
        int x, y, expectedBand;
    };

    // An offset of 50 is one frame down and so shows band 1, and 100 across the wide strip shows
    // band 2. An offset of 480 would run past the end at 500, so it is held at 450, where band 9
    // starts.
    for (const auto& c : { Case { 100, 50, "tall", 0, 50, 1 }, Case { 100, 50, "tall", 0, 480, 9 }, Case { 50, 100, "wide", 100, 0, 2 },
                           Case { 50, 100, "wide", 480, 0, 9 } })
    {
        SCOPED_TRACE (juce::String (c.strip) + " " + juce::String (c.x) + " " + juce::String (c.y));
        const auto image = show (c.width, c.height, c.strip, c.x, c.y);
        EXPECT_EQ (countPixels (image, { 0, 0, c.width, c.height }, band (c.expectedBand), 2), c.width * c.height);
    }

    // compilePanel gave the panel an empty paint routine, and setting a fixed image has taken over
    // from it.
    EXPECT_TRUE (panel().isUsingClippedFixedImage());
    EXPECT_FALSE (panel().isUsingCustomPaintRoutine());

    const auto neither = show (100, 50, "tall", 10, 10);
    EXPECT_EQ (module->softErrors, juce::StringArray ("Can't offset both dimensions. Either x or y must be 0"));
    // Band 0 is what the strip shows at an offset of 0, so finding none of it means that refused
    // offsets are not replaced by zeros.
    EXPECT_EQ (countPixels (neither, { 0, 0, 100, 50 }, band (0), 2), 0);
}

TEST_F (Graphics, LayersRunTheirEffectsOnTheirOwnPixels)
{
    // The black fill stands outside the layers and shows wherever a layer is transparent. Mask is
    // created outside the routine and keeps its shapes between runs, so the routine clears it
    // before adding the ellipse.
    const auto image = paint (R"(g.fillAll (0xFF000000);
                                 g.beginLayer (false);
                                 g.setColour (0xFFFFFFFF);
                                 g.fillRect ([10, 10, 20, 20]);
                                 g.gaussianBlur (8);
                                 g.endLayer();

                                 g.beginLayer (false);
                                 g.setColour (0xFFFF0000);
                                 g.fillRect ([60, 10, 30, 30]);
                                 g.desaturate();
                                 g.endLayer();

                                 g.beginLayer (false);
                                 g.setColour (0xFF0000FF);
                                 g.fillRect ([0, 50, 100, 50]);
                                 Mask.clear();
                                 Mask.addEllipse ([0, 0, 10, 10]);
                                 g.applyMask (Mask, [0, 50, 50, 50], false);
                                 g.endLayer();)",
                              100, 100, "const var Mask = Content.createPath();");
    savePicture (image, "GraphicsLayers");

    // The white square starts at y 10, so this point is four pixels above it and can only be lit
    // by the blur. The next point lies just inside the left edge and has lost some of its white.
    EXPECT_GT (pixel (image, 20, 6).getBrightness(), 0.05f) << "the blur spreads beyond the rectangle";
    EXPECT_LT (pixel (image, 11, 20).getBrightness(), 0.99f);
    // Pure red has components 255, 0 and 0, and a third of each adds up to 85.
    EXPECT_EQ (pixel (image, 75, 25), juce::Colour (85, 85, 85)) << "each component divided by three and summed";
    // The ellipse of 10 by 10 is stretched to the mask's area of 50 by 50. Its centre lies at (25,
    // 75), and the corner at (2, 52) falls outside the curve.
    EXPECT_EQ (pixel (image, 25, 75), juce::Colours::blue) << "inside the mask";
    EXPECT_EQ (pixel (image, 2, 52), juce::Colours::black);
    EXPECT_EQ (pixel (image, 75, 75), juce::Colours::black) << "outside the mask";
}

TEST_F (Graphics, AMaskWithoutExtentKeepsNothingOrAllWhenInverted)
{
    // The path is a level line, 10 wide and 0 high, which cannot be stretched to a height of 100.
    // It counts as a mask that covers nothing.
    const auto masked = [this] (bool invert)
    {
        return paint (juce::String (R"(g.beginLayer (false);
                                         g.fillAll (0xFF0000FF);
                                         g.applyMask (Line, [0, 0, 100, 100], )")
                          + (invert ? "true" : "false") + ");\ng.endLayer();",
                      100, 100, "const var Line = Content.createPath(); Line.startNewSubPath (0, 0); Line.lineTo (10, 0);");
    };

    const auto kept = masked (false);
    EXPECT_EQ (countPixels (kept, { 0, 0, 100, 100 }, juce::Colours::blue), 0);
    EXPECT_EQ (countPixels (masked (true), { 0, 0, 100, 100 }, juce::Colours::blue), 100 * 100);
    // Errors are cleared by each paint(), so this speaks for the inverted run, the last one made.
    EXPECT_TRUE (module->softErrors.isEmpty());
}

TEST_F (Graphics, ALayerOpenedInsideAnotherIsOneOfItsStepsAndTheOuterOneGoesOnAfterIt)
{
    // The inner layer is closed before desaturate() is called, so the effect belongs to the outer
    // layer and also greys the blue that the inner one drew into it.
    const auto image = paint (R"(g.beginLayer (false);
                                 g.setColour (0xFFFF0000);
                                 g.fillRect ([0, 0, 50, 100]);
                                 g.beginLayer (false);
                                 g.setColour (0xFF0000FF);
                                 g.fillRect ([50, 0, 50, 100]);
                                 g.endLayer();
                                 g.desaturate();
                                 g.applyMask ("no path", [0, 0, 10, 10], false);
                                 g.endLayer();)");
    savePicture (image, "GraphicsNestedLayers");

    // Only the top level is listed, so the inner layer does not appear as a second step.
    EXPECT_EQ (recorded().joinIntoString (" "), "layer");
    EXPECT_EQ (pixel (image, 25, 50), juce::Colour (85, 85, 85)) << "the outer layer's own drawing";
    EXPECT_EQ (pixel (image, 75, 50), juce::Colour (85, 85, 85)) << "the inner layer, drawn into the outer one";
    // The string is refused as a mask and the layer goes on without one. Both points checked above
    // lie outside its area of 10 by 10, so a mask applied in spite of the error would have cleared
    // them.
    EXPECT_EQ (module->softErrors, juce::StringArray ("No valid path object supplied"));
}

TEST_F (Graphics, BlendLayersMixWithWhatLiesBeneath)
{
    const auto image = paint (R"(g.fillAll (0xFF808080);
                                 g.beginBlendLayer ("Multiply", 1.0);
                                 g.setColour (0xFF808080);
                                 g.fillRect ([0, 0, 50, 100]);
                                 g.endLayer();
                                 g.beginBlendLayer ("multiply", 1.0);
                                 g.desaturate();)");
    savePicture (image, "GraphicsBlending");

    // Multiplying 128 by 128 and dividing by 255 gives about 64. The right half of the layer is
    // transparent and leaves the grey beneath as it was.
    EXPECT_NEAR (pixel (image, 25, 50).getRed(), 64, 2);
    EXPECT_EQ (pixel (image, 75, 50), juce::Colour (0xFF808080));
    EXPECT_EQ (recorded().joinIntoString (" "), "fillAll blendLayer") << "a blend mode is named exactly";
    // The lower case name opens no layer and is not reported itself. The error comes from
    // desaturate(), which then finds no layer to work on.
    EXPECT_EQ (module->softErrors, juce::StringArray ("You need to create a layer for desaturating"));
}

TEST_F (Graphics, EffectsWithoutALayerAreRefused)
{
    compilePanel (R"(g.gaussianBlur (3); g.boxBlur (3); g.applyHSL (1, 2, 3); g.applyGamma (2); g.applyGradientMap (0, 0);
                     g.applySharpness (2); g.applySepia(); g.applyVignette (1, 2, 3); g.applyMask (5, [0, 0, 1, 1], true);
                     g.beginLayer (false); g.endLayer(); g.desaturate(); g.endLayer();)");
    paint();

    EXPECT_EQ (recorded().joinIntoString (" "), "layer");
    // Nine effects come before the layer and desaturate() after it, which makes ten. The
    // endLayer() that has nothing to close adds no error.
    EXPECT_EQ (module->softErrors.size(), 10);
    // The mask is the ninth call, hence index 8. Its path is the number 5, but the layer is
    // checked first, so that is the error reported.
    EXPECT_EQ (module->softErrors[8], "You need to create a layer for applying a mask") << "even when the path is no path";
}

TEST_F (Graphics, BlurRadiiAreHeldWithinNoneAndAHundredAndABorderOfNothingDrawsNothing)
{
    // Puts one effect between a white square and the end of its layer, so the pictures below
    // differ in the effect alone.
    const auto layered = [] (const juce::String& effect)
    {
        return "g.fillAll (0xFF000000); g.beginLayer (false); g.setColour (0xFFFFFFFF); g.fillRect ([20, 20, 30, 30]); " + effect
               + " g.endLayer();";
    };

    // Walks the extent of the first image only, which is enough because every picture compared
    // here is 100 by 100.
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    const auto unblurred = paint (layered (""));
    const auto outline = paint ("g.fillAll (0xFF000000); g.setColour (0xFFFFFFFF); g.drawRect ([20, 20, 30, 30], 1);");
    const auto blank = paint ("g.fillAll (0xFF000000);");
    // Without this the border checks at the end would prove nothing: a drawRect that drew no
    // outline at all would pass them too.
    ASSERT_FALSE (samePixels (outline, blank));

    // The picture is held by reference, so whatever a row names has to outlive the loop.
    struct Case
    {
        const char *routine, *like;
        const juce::Image& expected;
    };

    for (const auto& [routine, like, expected] :
         { Case { "g.gaussianBlur (0);", "nothing", unblurred }, Case { "g.gaussianBlur (-3);", "nothing", unblurred },
           Case { "g.boxBlur (-3);", "nothing", unblurred } })
        EXPECT_TRUE (samePixels (paint (layered (routine)), expected)) << routine << " acts like " << like;

    const auto widest = paint (layered ("g.gaussianBlur (100);"));
    // Shows that the widest blur does change the picture, so the equality with 250 below is not
    // that of two blurs without effect.
    EXPECT_FALSE (samePixels (widest, unblurred));
    EXPECT_TRUE (samePixels (paint (layered ("g.gaussianBlur (250);")), widest));
    EXPECT_TRUE (samePixels (paint (layered ("g.boxBlur (250);")), paint (layered ("g.boxBlur (100);"))));

    // The second border is a NaN, which has to draw the same as a thickness of 0.
    for (const auto* border : { "0", "Math.sqrt (-1)" })
        EXPECT_TRUE (samePixels (paint ("g.fillAll (0xFF000000); g.setColour (0xFFFFFFFF); g.drawRect ([20, 20, 30, 30], "
                                        + juce::String (border) + ");"),
                                 blank))
            << border;
}

TEST_F (Graphics, ARepaintMarkerTakesANewHueEachTimeItIsDrawn)
{
    compilePanel ("g.drawRepaintMarker ('');");
    paint();
    EXPECT_EQ (recorded().joinIntoString (" "), "drawRepaintMarker");

    // The same recording, drawn again and again without the script running.
    BorderPanel view (&graphics().getHandler());
    view.setUsesCustomPaintRoutine (true);
    view.setSize (100, 100);
    std::set<juce::uint32> colours;

    for (int i = 0; i < 8; ++i)
    {
        // Each pass replays the recording afresh, so a colour that was chosen while recording
        // would come out the same eight times.
        const auto colour = paintToImage (view, 1.0f).getPixelAt (50, 50);
        EXPECT_NEAR (colour.getAlpha(), 76, 1);
        colours.insert (colour.getARGB());
    }

    // Asks only that the colours are not all alike, not that all eight differ.
    EXPECT_GT (colours.size(), 1u);
}

TEST_F (Graphics, NoiseCoversThePanelUnlessItHasNoArea)
{
    // Of the four calls two are recorded: the plain alpha of 0.3 and the last one with a full
    // area. The integer is dropped silently, while the area with two entries is reported.
    const auto image = paint (R"(g.fillAll (0xFFFFFFFF);
                                 g.addNoise (0.3);
                                 g.addNoise (1);
                                 g.addNoise ({ alpha: 0.5, area: [0, 0] });
                                 g.addNoise ({ alpha: 0.5, area: [0, 0, 20, 20], scaleFactor: 5, monochromatic: true });)",
                              200, 100);
    savePicture (image, "GraphicsNoise");

    // The right half lies beyond the small 20 by 20 area, so only the noise for the whole panel
    // can darken it. On a panel 200 wide this also shows that the noise is not cut to a square of
    // the height.
    EXPECT_LT (countPixels (image, { 100, 0, 100, 100 }, juce::Colours::white, 2), 100 * 100 / 2);
    EXPECT_EQ (recorded().joinIntoString (" "), "fillAll addNoise addNoise") << "an integer alpha and an empty area are refused";
    EXPECT_EQ (module->softErrors, juce::StringArray ("Invalid area for noise map"));
}

TEST_F (Graphics, NoiseBeyondItsLimitsIsDrawnAtThem)
{
    const auto noise = [this] (const char* settings)
    { return paint (juce::String ("g.fillAll (0xFFFFFFFF);\ng.addNoise ({ area: [0, 0, 100, 100], ") + settings + " });"); };

    // One map of noise serves every panel of a size, so the same settings draw the same pixels.
    EXPECT_TRUE (haveSamePixels (noise ("alpha: 2.5"), noise ("alpha: 1.0"))) << "alpha is held at one";
    // Alpha must still matter below its limit, or the equality above would also hold for noise
    // that ignores it.
    EXPECT_FALSE (haveSamePixels (noise ("alpha: 0.5"), noise ("alpha: 1.0")));
    EXPECT_TRUE (haveSamePixels (noise ("alpha: 0.5, scaleFactor: 0.01"), noise ("alpha: 0.5, scaleFactor: 0.125")))
        << "the scale is held at an eighth";
    // A quarter is above the limit of an eighth, so it is drawn as given and has to look
    // different.
    EXPECT_FALSE (haveSamePixels (noise ("alpha: 0.5, scaleFactor: 0.25"), noise ("alpha: 0.5, scaleFactor: 0.125")));
}

TEST_F (Graphics, ShadowsFallAroundWhatCastsThem)
{
    // The path is a unit square that is stretched to the area. No background is filled, so the
    // alpha of a pixel shows the shadow by itself.
    const auto image = paint (R"(Shape.addRectangle ([0, 0, 1, 1]);
                                 g.drawDropShadowFromPath (Shape, [20, 20, 20, 20], 0xFF000000, 8, [0, 0]);
                                 g.beginLayer (false);
                                 g.setColour (0xFFFFFFFF);
                                 g.fillRect ([60, 60, 20, 20]);
                                 g.addDropShadowFromAlpha (0xFFFF0000, 6);
                                 g.endLayer();
                                 g.drawDropShadow ([60, 10, 20, 20], 0xFF0000FF, 6);)",
                              100, 100, "const var Shape = Content.createPath();");
    savePicture (image, "GraphicsShadows");

    EXPECT_GT (pixel (image, 17, 30).getAlpha(), 10) << "blurred beyond the path";
    // The white square starts at x 60, so red at x 57 can only come from the shadow, which spreads
    // from the layer's own opaque pixels.
    EXPECT_GT (pixel (image, 57, 70).getRed(), 10);
    EXPECT_GT (pixel (image, 57, 20).getAlpha(), 10);
}

TEST_F (Graphics, APathsShadowFallsInTheSamePlaceAtAnyScale)
{
    // The offset moves the shadow five to the right, from x 20 to 40 to x 25 to 45, while its rows
    // stay at 20 to 40.
    compilePanel ("Shape.addRectangle ([0, 0, 1, 1]); g.drawDropShadowFromPath (Shape, [20, 20, 20, 20], 0xFF000000, 8, [5, 0]);", 100,
                  100, "const var Shape = Content.createPath();");
    // The routine runs again for each picture and adds the same square to Shape, which leaves the
    // path's bounds as they were.
    const auto single = paint (1.0f);
    const auto twice = paint (2.0f);
    ASSERT_EQ (twice.getWidth(), 200);

    // The blur keeps its radius in pixels, so only what lies farther from the edges than that is compared.
    for (const auto* image : { &single, &twice })
    {
        // The points are given in panel units, so on the doubled image they are multiplied by 2.
        const auto factor = image->getWidth() / 100;

        EXPECT_GT (image->getPixelAt (factor * 35, factor * 30).getAlpha(), 240) << factor;

        // The first four points lie 10 units beyond an edge of the moved shadow: 55 against 45, 15
        // against 25, 10 against 20 and 50 against 40. That is more than the blur of 8 pixels at
        // either scale.
        for (const auto& [x, y] : { std::pair (55, 30), std::pair (15, 30), std::pair (35, 10), std::pair (35, 50), std::pair (60, 60) })
            EXPECT_LT (image->getPixelAt (factor * x, factor * y).getAlpha(), 5) << factor << ": " << x << ", " << y;
    }
}

TEST_F (Graphics, AShadowOfAHugeAreaIsDrawnOnlyWhereItCanShow)
{
    // An image of two thousand million pixels a side could not be allocated, so the shadow has to
    // be cut to what the panel can show. The first one covers the whole panel, and the second is a
    // red band over rows 10 to 40.
    const auto image = paint (R"(Shape.addRectangle ([0, 0, 1, 1]);
                                 g.drawDropShadowFromPath (Shape, [-1000000000, -1000000000, 2000000000, 2000000000], 0xFF000000, 1000000, [0, 0]);
                                 g.drawDropShadowFromPath (Shape, [10, 10, 2000000000, 30], 0xFFFF0000, 4, [0, 0]);)",
                              100, 100, "const var Shape = Content.createPath();");

    // Nothing else fills the background, so opaque black here is the first shadow.
    EXPECT_EQ (pixel (image, 50, 70), juce::Colours::black);
    EXPECT_GT (pixel (image, 90, 25).getRed(), 240) << "far along the second one";
    // Row 60 is 20 below the end of the band, well beyond its blur of 4.
    EXPECT_EQ (pixel (image, 90, 60).getRed(), 0);
}

TEST_F (Graphics, OpacityIsKeptAsGivenAndDrawnAsFarAsTheContextGoes)
{
    const auto image = paint (R"(g.fillAll (0xFF000000);
                                 g.setColour (0xFFFF0000);
                                 g.setOpacity (3.0);
                                 g.fillRect ([0, 0, 50, 50]);
                                 g.setColour (0xFF00FF00);
                                 g.setOpacity (-2.0);
                                 g.fillRect ([50, 0, 50, 50]);
                                 g.setColour (0xFFFFFFFF);
                                 g.setOpacity (0.5);
                                 g.fillRect ([0, 50, 50, 50]);)");

    EXPECT_EQ (pixel (image, 25, 25), juce::Colours::red) << "above 1 is opaque";
    EXPECT_EQ (pixel (image, 75, 25), juce::Colours::black) << "below 0 is invisible";
    // Half of white over black is 127.5, hence 128 within 2.
    EXPECT_NEAR (pixel (image, 25, 75).getRed(), 128, 2);
}

TEST_F (Graphics, ShortEmptyOrWronglyTypedArgumentsNeverCrash)
{
    // 10 to the power of 400 is beyond the largest double and so gives infinity. The calls mix
    // NaN, infinity, short arrays and values of the wrong type, and their errors are not compared,
    // as only surviving them matters.
    compilePanel (R"(var nan = Math.sqrt (-1);
                     var inf = Math.pow (10, 400);
                     g.fillRect (5); g.fillRect ([1]); g.drawRect ([1, 2, 3, 4], nan);
                     g.drawRoundedRectangle ([0, 0, 10], { Rounded: [true] }, nan);
                     g.fillRoundedRectangle ("x", { CornerSize: inf, Rounded: 3 });
                     g.drawFittedText ("a", [1], "nowhere", 2, 1.0); g.drawFittedText ("a", 4, "left", -1, nan);
                     g.drawMultiLineText ("a", 3, 10, "left", 0.0); g.drawMultiLineText ("a", [1], -10, "left", nan);
                     g.setGradientFill ([1, 2, 3, 4, 5, 6, true, 0xFF00FF00]); g.setGradientFill ([1, nan, inf, 4, 5, 6, true, 1, 7, 2, -3]);
                     g.drawPath (5, [0, 0, 1, 1], 1); g.fillPath ({}, 3); g.drawImage ("x", 3, 0, 0);
                     g.rotate (nan, 5); g.flip (true, "x"); g.drawDropShadow (3, "x", -5); g.addDropShadowFromAlpha (0, -3);
                     g.drawTriangle ([0, 0, 0, 0], nan, 2); g.fillTriangle ([1, 2], inf); g.addNoise ({}); g.addNoise ("x");
                     g.beginBlendLayer ("Nope", 2); g.endLayer(); g.endLayer(); g.setFont ("", nan); g.drawText (undefined, undefined);
                     g.drawLine (nan, inf, 1, 2, nan); g.drawFFTSpectrum (1, 2); g.drawDropShadowFromPath (P, 1, 2, -4, 5);
                     g.setOpacity (nan); g.drawEllipse ([0, 0, 5, 5], nan); g.drawRepaintMarker ("");
                     g.setFontWithSpacing ("", 12, nan); g.drawText ("spaced", [0, 0, 50, 20]); g.getStringWidth ("spaced");
                     g.beginLayer (false); g.fillAll (0xFF808080); g.applyGamma (nan); g.applyHSL (nan, inf, nan);
                     g.applyGradientMap ("x", {}); g.applySharpness (-2); g.gaussianBlur (nan); g.endLayer();
                     g.beginBlendLayer ("Multiply", nan); g.fillRect ([0, 0, 10, 10]); g.endLayer();
                     g.addNoise ({ alpha: nan, scaleFactor: nan, area: [0, 0, 10, 10] });)",
                  100, 100, "const var P = Content.createPath(); P.addRectangle ([0, 0, 0, 0]);");

    // Recording and replaying are both exercised here, as a value that is stored without harm
    // could still fail when it is drawn, here at twice the size.
    const auto image = paint (2.0f);
    EXPECT_TRUE (image.isValid());
    // A routine that stopped at its first bad call would record next to nothing, so this shows
    // that it ran on and gave the replay something to do.
    EXPECT_GT (recorded().size(), 20);
}

TEST_F (Graphics, AnOutlineOfNoNumberThicknessIsDrawnAsOneOfNone)
{
    // The reference is an outline of thickness 0, which both a NaN and an infinite thickness have
    // to match.
    const auto none = paint ("g.setColour (0xFFFFFFFF); g.drawEllipse ([10, 10, 80, 80], 0);");

    for (const auto* thickness : { "Math.sqrt (-1)", "Math.pow (10, 400)" })
        EXPECT_TRUE (haveSamePixels (paint (juce::String ("g.setColour (0xFFFFFFFF); g.drawEllipse ([10, 10, 80, 80], ") + thickness + ");"), none))
            << thickness;

    // A real thickness must differ from the reference, or the checks above would pass for an
    // ellipse that is not drawn at any thickness.
    EXPECT_FALSE (haveSamePixels (paint ("g.setColour (0xFFFFFFFF); g.drawEllipse ([10, 10, 80, 80], 2);"), none));
}
} // namespace
} // namespace vexa::test
