/*
 * Checks the visual building blocks of the interface: which typefaces fonts resolve to, what icons
 * and placeholder images look like, how paths are fitted into areas, how shapes snap to physical
 * pixels, how a Markdown style is stored and read, and how scroll bars fade. The drawing tests
 * paint into an off-screen image and then count or sample its pixels, so they need no window. Two
 * tests also pass a sheet to savePicture for viewing by eye, and assert nothing about it. The
 * tests share no fixture.
 */
#include "support/Painting.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/MarkdownStyleData.h"
#include "ui/style/MissingImage.h"
#include "ui/style/PathFactory.h"
#include "ui/style/PixelSnappedGraphics.h"
#include "ui/style/ScrollbarFader.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
TEST (Fonts, VariantsStayWithTheEmbeddedFaces)
{
    const auto oxygen = fonts::fromName ("Oxygen", 20.0f);
    const auto bold = makeBoldFont (oxygen);

    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getHeight(), 20.0f);
    // Comparing typeface pointers is stricter than comparing names: going to bold and back must
    // end at the very same loaded face, not at one that merely looks alike.
    EXPECT_EQ (makePlainFont (bold).getTypefacePtr(), oxygen.getTypefacePtr());
    // The family has no italic face: a slanted copy of each face stands for one.
    const auto italic = makeItalicFont (oxygen);
    EXPECT_TRUE (italic.isItalic());
    EXPECT_FALSE (italic.isBold());
    EXPECT_EQ (italic.getHeight(), 20.0f);
    EXPECT_NE (italic.getTypefacePtr(), bold.getTypefacePtr());
    // Bold and italic must combine in either order: here bold is added to italic, and the next
    // line requires italic added to bold to give the same face.
    EXPECT_TRUE (makeBoldFont (italic).isBold() && makeBoldFont (italic).isItalic());
    EXPECT_EQ (makeItalicFont (bold).getTypefacePtr(), makeBoldFont (italic).getTypefacePtr());
    EXPECT_EQ (makePlainFont (makeBoldFont (italic)).getTypefacePtr(), oxygen.getTypefacePtr());
    EXPECT_EQ (makeBoldFont (fonts::regular()).getTypefacePtr(), fonts::bold().getTypefacePtr());
    EXPECT_TRUE (makeItalicFont (fonts::regular()).isItalic());
    EXPECT_EQ (makeBoldFont (makeItalicFont (fonts::regular())).getTypefacePtr(), makeItalicFont (fonts::bold()).getTypefacePtr());
    EXPECT_EQ (makePlainFont (makeItalicFont (fonts::bold (9.0f))).getTypefacePtr(), fonts::regular().getTypefacePtr());
    EXPECT_TRUE (fonts::isMonospace (makeItalicFont (juce::Font ("Source Sans", 9.0f, 0))));

    const auto code = fonts::fromName ("Consolas", 14.0f);
    // Four narrow and four wide letters measure the same only in a face with one advance for all
    // glyphs, so a proportional substitute would fail here.
    EXPECT_FLOAT_EQ (code.getStringWidthFloat ("iiii"), code.getStringWidthFloat ("MMMM"));
}

TEST (Fonts, TheDotOfAnIStandsClearOfItsStemAtEverySizeOfAnInterface)
{
    // "Big" must not read "Blg": between the dot and the stem lies a row without ink.
    const std::pair<const char*, juce::Font> faces[] = { { "interface bold", makeBoldFont (fonts::fromName ("Oxygen", 14.0f)) },
                                                         { "interface", fonts::fromName ("Oxygen", 14.0f) },
                                                         { "bold", fonts::bold() },
                                                         { "code bold", fonts::monospaceBold() } };
    // One row of 24 pixels for each of the ten sizes from 11 to 20, and 4 + 4 * 64 = 260 pixels
    // across for the four faces.
    juce::Image sheet (juce::Image::ARGB, 260, 10 * 24, true);
    juce::Graphics sheetGraphics (sheet);
    sheetGraphics.fillAll (juce::Colours::black);
    sheetGraphics.setColour (juce::Colours::white);

    for (int size = 11; size <= 20; ++size)
    {
        int x = 4;

        for (const auto& [name, face] : faces)
        {
            const auto font = face.withHeight ((float) size);
            // A fresh image for each letter keeps earlier ink out of the row scan. The baseline at
            // 30 leaves more height than the largest size, 20, needs.
            juce::Image image (juce::Image::ARGB, 20, 40, true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colours::black);
                g.setColour (juce::Colours::white);
                g.setFont (font);
                g.drawSingleLineText ("i", 5, 30);
            }

            // Rows with ink (a channel of at least 64), from the top: the dot, a clear row, the stem.
            juce::String rows;

            for (int y = 0; y < image.getHeight(); ++y)
                rows << (test::countPixels (image, { 0, y, image.getWidth(), 1 }, juce::Colours::white, 191) > 0 ? "#" : ".");

            // Only the blank rows outside the letter are trimmed, so a remaining '.' is a gap
            // inside it: "..##.#######.." becomes "##.#######" and passes, while a dot that
            // touches its stem leaves only '#'.
            const auto inked = rows.trimCharactersAtStart (".").trimCharactersAtEnd (".");
            EXPECT_TRUE (inked.containsChar ('.')) << name << " at " << size << ": " << rows;

            sheetGraphics.setFont (font);
            sheetGraphics.drawSingleLineText ("Big", x, (size - 10) * 24);
            x += 64;
        }
    }

    // Low resampling quality keeps the enlarged pixels hard-edged, so a blurred or missing gap can
    // be seen in the picture.
    test::savePicture (sheet.rescaled (sheet.getWidth() * 3, sheet.getHeight() * 3, juce::Graphics::lowResamplingQuality), "fonts_dotted_i");
}

TEST (Icons, EveryNameOfAFactoryHasADrawing)
{
    const ChainBarPathFactory modules;

    // The ids come from the factory itself, so a name listed there without a drawing fails here
    // and is printed.
    for (const auto& id : modules.getIds())
        EXPECT_FALSE (modules.createPath (id).getBounds().isEmpty()) << id;

    // A name with capitals and a space finds its hyphenated drawing, two names may share one
    // drawing, and a name without a drawing gives an empty path instead of an error.
    EXPECT_EQ (modules.createPath ("Sample Start"), createIcon ("sample-start"));
    EXPECT_EQ (modules.createPath ("osc"), modules.createPath ("pitch"));
    EXPECT_TRUE (modules.createPath ("table").isEmpty());

    // Twelve cells of 70 pixels in a row. The division rounds down, so the extra row takes the
    // remainder: 30 drawings need 30 / 12 + 1 = 3 rows.
    juce::Image sheet (juce::Image::RGB, 12 * 70, 70 * ((int) getIconDrawings().size() / 12 + 1), true);
    juce::Graphics g (sheet);
    g.setColour (juce::Colours::white);

    for (int i = 0; const auto& drawing : getIconDrawings())
    {
        // Drawing 14 lands in column 2 of row 1, at (140, 70). The margin of 8 leaves it 54 by 54
        // pixels.
        fillPathWithin (g, drawing.toPath(), juce::Rectangle (i % 12 * 70, i / 12 * 70, 70, 70).reduced (8).toFloat());
        ++i;
    }

    test::savePicture (sheet, "icons");
}

TEST (MissingImage, IsAGreyFramedBoxThatSaysSoInItsMiddle)
{
    const auto image = createMissingImage (256, 150);
    const juce::Colour grey (0xff808080);
    ASSERT_EQ (image.getBounds(), juce::Rectangle (0, 0, 256, 150));
    EXPECT_TRUE (image.hasAlphaChannel());

    for (const auto& edge : { juce::Rectangle (0, 0, 256, 1), { 0, 149, 256, 1 }, { 0, 0, 1, 150 }, { 255, 0, 1, 150 } })
        EXPECT_EQ (test::countPixels (image, edge, juce::Colours::black), edge.getWidth() * edge.getHeight()) << edge.toString();

    // The text sits in the middle, clear of the bands on either side and above and below.
    for (const auto& band : { juce::Rectangle (1, 1, 80, 148), { 175, 1, 80, 148 }, { 1, 1, 254, 55 }, { 1, 95, 254, 54 } })
        EXPECT_EQ (test::countPixels (image, band, grey), band.getWidth() * band.getHeight()) << band.toString();

    // This is the rectangle that the four bands leave over: columns 81 to 174 and rows 56 to 94.
    // More than 50 of its pixels must differ from the grey, which shows that text was drawn.
    const juce::Rectangle middle (81, 56, 94, 39);
    EXPECT_LT (test::countPixels (image, middle, grey), middle.getWidth() * middle.getHeight() - 50);

    // Sizes of zero or less are raised to one pixel, so the caller still gets a valid image.
    EXPECT_EQ (createMissingImage (0, -5).getBounds(), juce::Rectangle (0, 0, 1, 1));
}

TEST (PathFactory, LeavesAPathAloneThatCannotBeScaled)
{
    auto path = createIcon ("cross");
    const auto before = path;

    // An infinite coordinate would turn every point of the path into infinity or NaN, so the path
    // must come back unchanged.
    PathFactory::scalePath (path, { std::numeric_limits<float>::infinity(), 0.0f, 10.0f, 10.0f });
    EXPECT_EQ (path, before);
    EXPECT_TRUE (PathFactory::canScalePathToArea (path, {}));

    path.clear();
    // 1.0e-40 is below the smallest normal float, about 1.2e-38. A path with such a subnormal
    // coordinate is refused, while the cross above is accepted for the same empty area.
    path.addRectangle (1.0e-40f, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE (PathFactory::canScalePathToArea (path, {}));
}

TEST (PathFactory, FitsAPathIntoWhereAComponentSitsInItsParent)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    juce::Component component;
    component.setBounds (10, 20, 100, 50);

    auto path = square;
    PathFactory::scalePath (path, component, 5.0f);
    // The margin of 5 leaves (15, 25, 90, 40) in the parent's coordinates. The square keeps its
    // proportions, so it becomes 40 wide and is centred: 15 + (90 - 40) / 2 = 40.
    EXPECT_EQ (path.getBounds(), juce::Rectangle (40.0f, 25.0f, 40.0f, 40.0f));

    // The component's transform counts as part of its position, so the result moves right by the
    // same 100.
    component.setTransform (juce::AffineTransform::translation (100.0f, 0.0f));
    path = square;
    PathFactory::scalePath (path, component, 5.0f);
    EXPECT_EQ (path.getBounds(), juce::Rectangle (140.0f, 25.0f, 40.0f, 40.0f));

    // A margin that leaves no room leaves the path alone.
    path = square;
    // Twice 30 is more than the height of 50.
    PathFactory::scalePath (path, component, 30.0f);
    EXPECT_EQ (path, square);
}

TEST (PixelSnappedGraphics, DrawsWholePhysicalPixels)
{
    struct Frame : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            PixelSnappedGraphics (g, *this).drawOnePixelRect ({ 1.3f, 1.3f, 10.1f, 10.1f });
        }
    } frame;

    frame.setSize (20, 20);
    const auto image = test::paintToImage (frame, 2.0f);

    // The snapped box is 20 physical pixels wide and high. Its outline is one physical pixel
    // thick, and the four corners belong to two sides each, hence 4 * 20 - 4 = 76.
    EXPECT_EQ (test::countPixels (image, image.getBounds(), juce::Colours::white, 1), 4 * 20 - 4);
    // All other pixels must be fully transparent; an edge between two physical pixels would leave
    // half-covered ones that match neither count.
    EXPECT_EQ (test::countPixels (image, image.getBounds(), {}, 1), 40 * 40 - (4 * 20 - 4));
}

TEST (PixelSnappedGraphics, LinesAndAreasEndOnPhysicalPixels)
{
    // At a scale of 2, 1.3 snaps to 1.5 and 10.1 to 10, lines are one logical pixel thick: two physical ones.
    using Draw = std::function<void (const PixelSnappedGraphics&)>;

    // A line runs from 1.5 to 10, which is physical pixel 3 to 20: 17 long and 2 thick. The
    // outline is the area of 20 * 20 without the 16 * 16 inside its two-pixel frame.
    for (const auto& [name, draw, expected] :
         { std::tuple<const char*, Draw, int> ("horizontal", [] (auto& g) { g.drawHorizontalLine (5.3f, 1.3f, 10.1f); }, 17 * 2),
           { "vertical", [] (auto& g) { g.drawVerticalLine (5.3f, 1.3f, 10.1f); }, 17 * 2 },
           { "area", [] (auto& g) { g.fillRect ({ 1.3f, 1.3f, 10.1f, 10.1f }); }, 20 * 20 },
           { "outline", [] (auto& g) { g.drawRect ({ 1.3f, 1.3f, 10.1f, 10.1f }); }, 20 * 20 - 16 * 16 } })
    {
        struct Frame : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.setColour (juce::Colours::white);
                draw (PixelSnappedGraphics (g, *this));
            }

            // A local class cannot use the loop's variables, so the drawing function is handed
            // over through this member.
            Draw draw;
        } frame;

        frame.draw = draw;
        frame.setSize (20, 20);
        const auto image = test::paintToImage (frame, 2.0f);
        EXPECT_EQ (test::countPixels (image, image.getBounds(), juce::Colours::white, 1), expected) << name;
        EXPECT_EQ (test::countPixels (image, image.getBounds(), {}, 1), 40 * 40 - expected) << name << ": no pixel is partly covered";
    }
}

TEST (MarkdownStyleData, SurvivesItsObjectForm)
{
    auto light = MarkdownStyleData::makeLightStyle();
    light.fontSize = 11.0f;
    light.font = fonts::regular();

    auto object = light.toDynamicObject();
    object.getDynamicObject()->removeProperty ("bgColour");

    MarkdownStyleData read;
    // The loader returns fonts of height 13, yet getFont must give 11: the height comes from
    // fontSize, not from the loaded font.
    read.fromDynamicObject (object, [] (const auto& name) { return fonts::fromName (name, 13.0f); });

    EXPECT_EQ (read.getFont(), fonts::regular (11.0f));
    EXPECT_EQ (read.linkColour, light.linkColour);
    // The removed key leaves the receiving object's own value in place, here the default and not
    // the light style's.
    EXPECT_EQ (read.bgColour, MarkdownStyleData().bgColour);
}

TEST (MarkdownStyleData, StoresEveryValueAndReadsOnlyWhatItsObjectNames)
{
    const MarkdownStyleData plain;
    EXPECT_EQ (plain.fontSize, 18.0f);
    EXPECT_EQ (plain.getFont().getHeight(), 18.0f);
    EXPECT_TRUE (plain.getBoldFont().isBold());

    const auto object = plain.toDynamicObject();
    juce::StringArray keys;

    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    // The order of the keys is checked too, not just their presence.
    EXPECT_EQ (keys.joinIntoString (" "), "Font BoldFont FontSize bgColour codeBgColour linkBgColour textColour codeColour linkColour "
                                          "tableHeaderBgColour tableLineColour tableBgColour headlineColour UseSpecialBoldFont");
    EXPECT_EQ ((double) object["FontSize"], 18.0);
    // This is 0xff333333 in decimal. Opaque colours exceed the range of a signed 32-bit integer,
    // so they are stored as 64-bit values.
    EXPECT_EQ ((juce::int64) object["bgColour"], (juce::int64) 4281545523);
    EXPECT_EQ ((juce::int64) object["codeBgColour"], (juce::int64) 0x33888888);
    EXPECT_EQ ((juce::int64) object["headlineColour"], (juce::int64) 0xff90ffb1);
    EXPECT_FALSE ((bool) object["UseSpecialBoldFont"]);

    // Only the text colour is named: every other value stays, and both fonts still go through the loader.
    auto read = MarkdownStyleData::makeLightStyle();
    const auto before = read;
    // DynamicObject is reference counted: the var built below takes it over and deletes it at the
    // end of that statement, so the pointer must not be used afterwards.
    auto* only = new juce::DynamicObject();
    only->setProperty ("textColour", (juce::int64) 0xff102030);
    juce::StringArray loaded;

    EXPECT_TRUE (read.fromDynamicObject (juce::var (only), [&] (const juce::String& name) { loaded.add (name); return fonts::fromName (name, 13.0f); }));
    EXPECT_EQ (read.textColour, juce::Colour (0xff102030));
    // The loader is asked for the plain font first and the bold one second, by the names the style
    // already had.
    EXPECT_EQ (loaded.joinIntoString ("/"), before.font.getTypefaceName() + "/" + before.getBoldFont().getTypefaceName());
    EXPECT_EQ (read.fontSize, before.fontSize);
    EXPECT_EQ (read.useSpecialBoldFont, before.useSpecialBoldFont);

    for (const auto* key : { "bgColour", "codeBgColour", "linkBgColour", "codeColour", "linkColour", "headlineColour", "tableLineColour" })
        EXPECT_EQ (read.toDynamicObject()[key], before.toDynamicObject()[key]) << key;

    // The day style changes these and leaves the rest.
    const auto light = MarkdownStyleData::makeLightStyle();
    EXPECT_EQ (light.textColour, juce::Colour (0xff333333));
    EXPECT_EQ (light.codeColour, juce::Colour (0xff333333));
    EXPECT_EQ (light.headlineColour, juce::Colour (0xff444444));
    EXPECT_EQ (light.bgColour, juce::Colour (0xffeeeeee));
    EXPECT_EQ (light.linkColour, juce::Colour (0xff000044));
    EXPECT_EQ (light.codeBgColour, plain.codeBgColour);
    EXPECT_EQ (light.tableLineColour, juce::Colour (0x33808080));
}

TEST (ScrollbarFader, FadesToRestEvenAfterABarHasGone)
{
    auto first = std::make_unique<juce::ScrollBar> (true);
    juce::ScrollBar second (false);
    ScrollbarFader fader;

    fader.addScrollBarToAnimate (*first);
    fader.addScrollBarToAnimate (second);
    // A move wakes the bars. The test calls timerCallback itself, so each call is one fade step
    // and no real time has to pass.
    fader.scrollBarMoved (first.get(), 0.0);
    fader.timerCallback();
    EXPECT_NEAR (second.getAlpha(), 0.95f, 0.01f);

    fader.scrollBarMoved (first.get(), 0.0);
    // Moving one bar brings the other back to full opacity as well: all registered bars fade
    // together.
    EXPECT_EQ (second.getAlpha(), 1.0f);
    // The bar is destroyed while still registered, so the following steps must skip it and go on
    // fading the other.
    first.reset();

    // From 1.0 to 0.1 takes 18 steps of 0.05, the size of the first one, so 20 reach the resting
    // opacity and the timer stops.
    for (int i = 0; i < 20; ++i)
        fader.timerCallback();

    EXPECT_NEAR (second.getAlpha(), 0.1f, 0.01f);
    EXPECT_FALSE (fader.isTimerRunning());
}

TEST (ScrollbarFader, AThumbIsAPillInsetByItsWidthAndBrightensUnderTheMouse)
{
    ScrollbarFader::Laf laf;
    juce::ScrollBar bar (true);

    const auto paint = [&] (int width, bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, 20, 100, true);
        juce::Graphics g (image);
        // The thumb covers rows 20 to 59 of a track of 100.
        laf.drawScrollbar (g, bar, 0, 0, width, 100, true, 20, 40, over, down);
        return image;
    };

    // (width, mouse over, mouse down, inset, alpha): a thumb wider than 10 is inset by 4, a narrower one by 2.
    for (const auto& [width, over, down, inset, alpha] : { std::tuple (12, false, false, 4, 0.3f), { 8, true, false, 2, 0.4f },
                                                          { 12, true, true, 4, 0.5f } })
    {
        const auto image = paint (width, over, down);
        // With a width of 12 and an inset of 4, column 3 is clear and column 4 filled. Lengthwise
        // row 23 is clear, and row 32 lies past the rounded end.
        EXPECT_EQ (image.getPixelAt (inset - 1, 40).getAlpha(), 0) << width;
        EXPECT_NEAR (image.getPixelAt (inset, 40).getFloatAlpha(), alpha, 0.01f) << width;
        EXPECT_NEAR (image.getPixelAt (width / 2, 20 + inset + 8).getFloatAlpha(), alpha, 0.01f) << width;
        EXPECT_EQ (image.getPixelAt (width / 2, 20 + inset - 1).getAlpha(), 0) << width;
        EXPECT_EQ (image.getPixelAt (width / 2, 70).getAlpha(), 0) << width;
    }

    const auto paintBar = [&] (bool over, bool dragging)
    {
        juce::Image image (juce::Image::ARGB, 40, 10, true);
        juce::Graphics g (image);
        laf.drawStretchableLayoutResizerBar (g, 40, 10, true, over, dragging);
        return image;
    };

    // A resizer bar that is neither hovered nor dragged draws nothing: all 400 pixels stay
    // transparent.
    EXPECT_EQ (test::countPixels (paintBar (false, false), { 40, 10 }, {}, 0), 400);
    // Dragging gives an alpha of 0x99, about 0.6, and hovering alone 0x4c, about 0.3.
    EXPECT_EQ (test::countPixels (paintBar (true, true), { 20, 5, 1, 1 }, juce::Colour (0x9990ffb1), 3), 1);
    EXPECT_EQ (test::countPixels (paintBar (true, false), { 20, 5, 1, 1 }, juce::Colour (0x4c90ffb1), 3), 1);
    EXPECT_EQ (paintBar (true, true).getPixelAt (20, 0).getAlpha(), 0);
}
} // namespace
} // namespace vexa
