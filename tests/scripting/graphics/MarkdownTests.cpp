/*
 * Drives the script-side markdown renderer from scripts and inspects the C++ action behind it.
 * Every test compiles a panel whose script creates the renderer M, then changes that one object
 * through later script calls. Painting records an action that refers to the renderer's state, so
 * the text is read when the recording is replayed. The style and image tests paint nothing: they
 * read the style back, or ask the renderer's image provider for pictures directly.
 */
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/graphics/MarkdownObject.h"
#include "ui/markdown/MarkdownImageProviders.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
class Markdown : public GraphicsFixture
{
protected:
    // The routine becomes the body of the panel's paint routine and may be empty where a test only
    // needs M. M starts with text but without bounds, so a test that wants to see text must call
    // setTextBounds first.
    void openMarkdown (const juce::String& routine)
    {
        compilePanel (routine, 200, 200, "const var M = Content.createMarkdownRenderer(); M.setText ('# Title\\n\\nSome words of text');");
    }

    // Looks M up in the current script at each call, and throws if M is no markdown object.
    ScriptingObjects::MarkdownObject& markdown() { return dynamic_cast<ScriptingObjects::MarkdownObject&> (*evaluate ("M").getObject()); }

    /** Replays the last recording again, without running the routine. */
    juce::Image replay()
    {
        BorderPanel view (&graphics().getHandler());
        view.setUsesCustomPaintRoutine (true);
        view.setSize (200, 200);
        return paintToImage (view);
    }

    /** How many pixels of an area have been drawn on. */
    static int countText (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Subtracts the untouched pixels from the area's size. With a tolerance of 0, even a faint
        // antialiased edge counts as drawn.
        return area.getWidth() * area.getHeight() - countPixels (image, area, juce::Colours::transparentBlack, 0);
    }
};

TEST_F (Markdown, DrawsTheRenderersTextAsItIsAtEachReplay)
{
    openMarkdown ("g.drawMarkdownText (M); g.drawMarkdownText (5);");
    // A height of 0 measures the text but does not count as set bounds: the paint below still
    // reports them missing.
    EXPECT_GT (number ("M.setTextBounds ([0, 0, 200, 0])"), 20.0) << "the height that the text needs at that width";

    paint();
    // The action is recorded even while the bounds are missing; the number 5 leaves an error but
    // no action.
    EXPECT_EQ (recorded().joinIntoString (" "), "renderMarkdown");
    EXPECT_EQ (module->softErrors,
               juce::StringArray ({ "You have to call setTextBounds() before using this method", "not a markdown renderer" }));

    run ("M.setTextBounds ([0, 0, 200, 200]);");
    const auto image = paint();
    savePicture (image, "MarkdownDrawn");
    EXPECT_GT (countText (image, { 0, 40, 200, 40 }), 100) << "the headline";
    EXPECT_GT (countText (image, { 0, 80, 200, 60 }), 50) << "the words";

    // No paint routine runs after this change, so the replay can only differ if the action refers
    // to the renderer instead of keeping a finished picture.
    run ("M.setText ('');");
    EXPECT_EQ (countText (replay(), { 0, 0, 200, 200 }), 0) << "the recording draws the renderer's new text";
}

TEST_F (Markdown, OutlivesTheLayersThatHeldIt)
{
    openMarkdown ("g.beginLayer (false); g.drawMarkdownText (M); g.desaturate(); g.endLayer();");
    run ("M.setTextBounds ([0, 0, 200, 200]);");

    // Each paint replaces the recording of the one before, so a reference released too often or
    // too rarely adds up before the count below.
    for (int i = 0; i < 3; ++i)
        paint();

    // Taken while M still exists. Once the next script and its paint have replaced M and the
    // recorded layer, this is the one reference left.
    const auto action = markdown().getAction();
    compilePanel ("g.fillAll (0xFF000000);");
    paint();
    EXPECT_EQ (action->getReferenceCount(), 1) << "the object and the layers let go of it when they went, and deleted it nowhere else";
}

TEST_F (Markdown, KeepsItsStyleData)
{
    openMarkdown ("");
    EXPECT_EQ (juce::JSON::toString (evaluate ("M.getStyleData()"), true),
               juce::JSON::toString (MarkdownStyleData().toDynamicObject(), true));

    run ("var style = M.getStyleData(); style.FontSize = 31; M.setStyleData (style);");
    EXPECT_EQ (number ("M.getStyleData().FontSize"), 31.0);
}

TEST_F (Markdown, FindsTheFontsOfItsStyleAmongTheProjectsOwn)
{
    auto* typeface = new juce::CustomTypeface;
    typeface->setCharacteristics ("Embedded Family", "Regular", 0.8f, ' ');

    // The glyphs have no outline, only an advance of 1.5 times the font height, so this font can
    // be measured but shows nothing.
    for (juce::juce_wchar c = ' '; c <= '~'; ++c)
        typeface->addGlyph (c, {}, 1.5f);

    // The counted pointer takes ownership of the raw one, and serves below to check that the style
    // holds this very object.
    const juce::Typeface::Ptr wide (typeface);
    // The registered name differs from the typeface's own, which shows which of the two the style
    // looks up and which it reports.
    controller.getFonts().addTypeface (wide, "Wide");

    openMarkdown ("");
    const auto plainHeight = number ("M.setTextBounds ([0, 0, 200, 0])");
    run ("var style = M.getStyleData(); style.Font = 'Wide'; style.BoldFont = 'Wide'; M.setStyleData (style);");

    EXPECT_EQ (text ("M.getStyleData().Font"), "Embedded Family") << "the name is looked up, and the typeface's own name kept";
    const auto& style = markdown().getAction()->renderer.getStyleData();
    EXPECT_EQ (style.font.getTypefacePtr(), wide);
    EXPECT_FLOAT_EQ (style.font.getHeight(), 14.0f);
    EXPECT_GT (number ("M.setTextBounds ([0, 0, 200, 0])"), plainHeight) << "wider letters need more lines";
}

TEST_F (Markdown, FindsTheImagesOfItsLinksAmongTheScriptsEntries)
{
    const TemporaryFolder folder;
    juce::Image wide (juce::Image::ARGB, 400, 100, true);
    wide.clear (wide.getBounds(), juce::Colours::blue);
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before the script refers to it.
    juce::PNGImageFormat().writeImageToStream (wide, *(folder / "wide.png").createOutputStream());

    openMarkdown ("");
    run ("var square = Content.createPath(); square.addRectangle ([0, 0, 1, 1]);"
         "M.setImageProvider ([{ URL: 'first', Type: 'Path', Data: square }]);"
         "M.setImageProvider ([{ URL: 'square', Type: 'Path', Data: square }, { URL: 'lower', Type: 'path', Data: square },"
         "                     { URL: 'wide', Reference: '"
         + (folder / "wide.png").getFullPathName() + "' }, { URL: 'nothing', Type: 'Path', Data: Content.createPath() }]);");

    auto& renderer = markdown().getAction()->renderer;
    ASSERT_EQ (renderer.getImageProviders().size(), 1u) << "the second call replaces the first";
    EXPECT_TRUE (renderer.getLinkResolvers().empty());

    auto& provider = *renderer.getImageProviders().front();
    const auto imageFor = [&provider] (const char* url, float width)
    { return provider.createImageFor (DocLink::createWithoutRoot (url), width); };

    const auto square = imageFor ("square", 30);
    // The path of 1 by 1 is scaled to the width asked for. Its entry names no colour, so the
    // centre pixel below shows the default grey.
    EXPECT_EQ (square.getBounds(), juce::Rectangle (30, 30));
    EXPECT_EQ (square.getPixelAt (15, 15), juce::Colour (0xff888888));

    EXPECT_FALSE (imageFor ("first", 30).isValid());
    EXPECT_FALSE (imageFor ("lower", 30).isValid()) << "a lower-case type is an image entry, without a reference here";
    EXPECT_FALSE (imageFor ("square", 0).isValid());

    // A picture from a file shrinks in proportion but is not enlarged: 400 by 100 at width 200
    // gives 200 by 50, and at width 500 it stays as it is.
    EXPECT_EQ (imageFor ("wide", 200).getBounds(), juce::Rectangle (200, 50));
    EXPECT_EQ (imageFor ("wide", 500).getBounds(), juce::Rectangle (400, 100));

    const auto nothing = imageFor ("nothing", 20);
    EXPECT_EQ (nothing.getBounds(), juce::Rectangle (20, 20)) << "an empty path is drawn as it is";
    EXPECT_EQ (countPixels (nothing, nothing.getBounds(), juce::Colours::transparentBlack, 0), 400);
    // Without the cap, the height would follow the width; even 8192 by 8192 takes 256 MiB at four
    // bytes a pixel.
    EXPECT_EQ (imageFor ("square", 1.0e9f).getBounds(), juce::Rectangle (8192, 8192)) << "a script's width is capped";

    MarkdownParser other ("");
    other.setImageProvider (provider.createCopyFor (other));
    const auto copied = other.getImageProviders().front()->createImageFor (DocLink::createWithoutRoot ("square"), 30);
    EXPECT_EQ (copied.getBounds(), juce::Rectangle (30, 30));
    EXPECT_EQ (copied.getPixelAt (15, 15), juce::Colour (0xff888888)) << "a copy for another parser keeps the entries";

    renderer.setImageProvider (std::make_unique<MarkdownParser::FileBasedImageProvider> (&renderer, folder.get()));
    // The file provider was added last, yet the script's is still at the front, so the order does
    // not follow the order of the calls.
    EXPECT_EQ (renderer.getImageProviders().front()->getTypeId().toString(), "ScriptedImageProvider")
        << "the script's pictures come before those of files";
}
TEST_F (Markdown, TheFirstEntryOfALinkAnswersForItEvenWithoutAPicture)
{
    const TemporaryFolder folder;
    openMarkdown ("");
    // The first entry for 'twice' names a file that was never written, the second a path that
    // could be drawn. The search stops at the first match, so no picture comes; for 'again', red
    // wins over blue in the same way.
    run ("var square = Content.createPath(); square.addRectangle ([0, 0, 1, 1]);"
         "M.setImageProvider ([{ URL: 'twice', Reference: '" + (folder / "none.png").getFullPathName()
         + "' }, { URL: 'twice', Type: 'Path', Data: square }, { URL: 'again', Type: 'Path', Data: square, Colour: 0xFFFF0000 },"
           "                     { URL: 'again', Type: 'Path', Data: square, Colour: 0xFF0000FF }]);");

    auto& provider = *markdown().getAction()->renderer.getImageProviders().front();
    EXPECT_FALSE (provider.createImageFor (DocLink::createWithoutRoot ("twice"), 30).isValid());
    EXPECT_EQ (provider.createImageFor (DocLink::createWithoutRoot ("again"), 30).getPixelAt (15, 15), juce::Colours::red);
}
} // namespace
} // namespace vexa::test
