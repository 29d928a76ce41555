/*
 * Tests script shaders on two renderers: a real OpenGL context, where the text compiles and
 * colours pixels, and the software renderer, where it fails. A panel's routine applies the shader
 * S to a quarter of the panel, and the tests then read pixels, the script's answers and the
 * shader's shared state. Compiling happens while a recording is rendered, not when the script sets
 * the text, so state such as the compile result is only meaningful after a paint. Screenshot tests
 * set that state by hand to reach situations that would otherwise need an earlier successful
 * compile. The last test needs no rendering and checks how the source text is put together.
 */
#include "compression/zstd/ZCompressor.h"
#include "data/VariantBuffer.h"
#include "scripting/graphics/GraphicsFixture.h"
#include "scripting/graphics/ScriptShader.h"
#include "support/MessageLoop.h"
#include "support/SyntheticInput.h"

namespace vexa::test
{
namespace
{
using ScriptingObjects::ScriptShader;

// Packs a text as fromBase64 takes it: compressed first, then Base64. The result has no quotes or
// line breaks, so it can stand inside a script's string literal.
juce::String compressed (const juce::String& code)
{
    juce::MemoryBlock block;
    zstd::ZCompressor<>().compressStringToMemoryBlock (code, block);
    return juce::Base64::toBase64 (block.getData(), block.getSize());
}

class Shaders : public GraphicsFixture
{
protected:
    /** A panel that runs the shader S over its top left quarter. */
    void openShader (const juce::String& fragmentCode, const juce::String& code = {})
    {
        // The script variables keep what applyShader answered, once for the shader and once for a
        // number, so a test can evaluate them after a paint.
        compilePanel ("applied = g.applyShader (S, [0, 0, 32, 32]); refused = g.applyShader (5, [0, 0, 1, 1]);", 64, 64,
                      "var applied, refused; const var S = Content.createShader (''); S.fromBase64 ('" + compressed (fragmentCode) + "');"
                          + code);
    }

    ScriptShader& shader() { return dynamic_cast<ScriptShader&> (*evaluate ("S").getObject()); }

    /** Replays the panel's recording into an image that OpenGL draws, on the thread of a real context. */
    juce::Image paintWithOpenGL (std::function<void()> whileCurrent = {})
    {
        module->softErrors.clear();
        panel().repaint();
        // Runs the paint routine now, on this thread, so that the recording is finished before the
        // OpenGL thread reads it below.
        module->runQueued();

        juce::Component window, target;
        window.setSize (64, 64);
        target.setSize (64, 64);
        juce::OpenGLContext context;
        // The window itself needs no painting; the work queued below does all the drawing.
        context.setComponentPaintingEnabled (false);
        context.attachTo (window);
        showInWindow (window);

        juce::Image result;
        // Written on the OpenGL thread and read on this one, hence atomic.
        std::atomic<bool> done { false };

        // The last argument makes the call return at once. This thread has to keep handling
        // messages for the context to come up, so blocking here could wait for ever. The work
        // refers to local variables, which must stay alive until it is done.
        context.executeOnGLThread (
            [&] (juce::OpenGLContext&)
            {
                juce::Image onCard (juce::OpenGLImageType().create (juce::Image::ARGB, 64, 64, true));

                {
                    // The inner scope ends this Graphics before the image is read, as its
                    // destruction sends the remaining drawing to the card.
                    juce::Graphics g (onCard);
                    DrawActions::Handler::Iterator (&graphics().getHandler()).render (g, target);
                }

                // The picture is copied into ordinary memory while the context is current, because
                // the pixels of onCard live on the card and cannot be read after the context is
                // gone.
                result = juce::Image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
                juce::Graphics (result).drawImageAt (onCard, 0, 0);

                // Runs after the rendering but before the context goes, which is when a test can
                // ask for OpenGL state.
                if (whileCurrent)
                    whileCurrent();

                // Set last, so that whoever sees it true also finds the result complete.
                done = true;
            },
            false);

        EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 20000)) << "no OpenGL context came up";
        // Ends the context before the window and the local variables go. If nothing was drawn in
        // time, the result is a null image.
        context.detach();
        return result;
    }
};

// JUCE's program for a fill needs the colour that pixelAlpha reads, and asserts on a text that fails to compile.
constexpr auto redThenGreen =
    "void main() { fragColor = pixelAlpha * (fragCoord.x < 16.0 ? vec4 (1.0, 0.0, 0.0, 1.0) : vec4 (0.0, 1.0, 0.0, 1.0)); }";

TEST_F (Shaders, ColourRealPixelsUnderOpenGL)
{
    openShader (redThenGreen);
    EXPECT_TRUE (evaluate ("S.getOpenGLStatistics()").isVoid()) << "nothing is gathered before the first paint";

    const auto image = paintWithOpenGL();
    savePicture (image, "ShaderOpenGL");

    EXPECT_TRUE ((bool) evaluate ("applied"));
    EXPECT_FALSE ((bool) evaluate ("refused"));
    // The shader switches colour at fragCoord.x = 16, so each half of the 32 by 32 area must hold
    // 16 * 32 = 512 pixels of its colour.
    EXPECT_EQ (countPixels (image, { 0, 0, 16, 32 }, juce::Colours::red, 2), 16 * 32);
    EXPECT_EQ (countPixels (image, { 16, 0, 16, 32 }, juce::Colour (0xFF00FF00), 2), 16 * 32) << "fragCoord runs across the area";
    EXPECT_EQ (countPixels (image, { 32, 32, 32, 32 }, juce::Colours::transparentBlack, 0), 32 * 32) << "only the area";

    EXPECT_NE (text ("S.getOpenGLStatistics().Vendor"), "Inactive");
    EXPECT_GE (number ("S.getOpenGLStatistics().Major"), 2);
    EXPECT_TRUE (shader().getState()->compileResult.wasOk());
}

TEST_F (Shaders, SendTheUniformsThatTheScriptSets)
{
    // Each uniform covers one kind of value: four numbers for a vec4, a whole number for an int, a
    // fraction for a float. The array of five fits none of these and is not sent, so uFive keeps
    // its zeros.
    openShader ("uniform vec4 uColour; uniform int uOne; uniform float uGreen; uniform float uPair[2]; uniform vec4 uFive;\n"
                "void main() { fragColor = pixelAlpha * (fragCoord.x < 16.0 ? uColour * float (uOne) : vec4 (uFive.x, uGreen, uPair[1], 1.0)); }",
                "S.setUniformData ('uColour', [1.0, 0.0, 0.0, 1.0]); S.setUniformData ('uOne', 1); S.setUniformData ('uGreen', 0.5);\n"
                "S.setUniformData ('uFive', [1.0, 1.0, 1.0, 1.0, 1.0]);");

    const float pair[] { 0.0f, 1.0f };
    // The var holds its own reference to the buffer, which therefore outlives the pointer returned
    // by copyOf.
    shader().setUniformData ("uPair", juce::var (VariantBuffer::copyOf (pair).get()));

    const auto image = paintWithOpenGL();
    savePicture (image, "ShaderUniforms");
    ASSERT_TRUE (shader().getState()->compileResult.wasOk()) << shader().getState()->compileResult.getErrorMessage();

    EXPECT_EQ (countPixels (image, { 0, 0, 16, 32 }, juce::Colours::red, 2), 16 * 32) << "four numbers, and a whole one";
    // The right half mixes three uniforms: 0 from the unsent uFive, 0.5 from uGreen as 128, and 1
    // from the buffer's second value as 255. Had uFive been sent, red would be 255.
    EXPECT_EQ (countPixels (image, { 16, 0, 16, 32 }, juce::Colour (0, 128, 255), 2), 16 * 32)
        << "a number and a buffer are sent; five numbers are not";
}

TEST_F (Shaders, BlendOnlyWhenAskedTo)
{
    // These factors take nothing of the shader's colour and all of what is there already. With
    // blending on, the area therefore lacks its red; with blending off, the factors have no
    // effect.
    for (const auto& [setting, drawsItsColours] : { std::pair ("S.setBlendFunc (false, S.GL_ZERO, S.GL_ONE);", true),
                                                    std::pair ("S.setBlendFunc (true, S.GL_ZERO, S.GL_ONE);", false) })
    {
        openShader (redThenGreen, setting);
        const auto image = paintWithOpenGL();
        EXPECT_EQ (countPixels (image, { 0, 0, 16, 32 }, juce::Colours::red, 2) == 16 * 32, drawsItsColours) << setting;
    }
}

TEST_F (Shaders, AreInactiveWithoutOpenGL)
{
    openShader (redThenGreen);
    const auto image = paint();

    EXPECT_EQ (text ("S.getOpenGLStatistics().Vendor"), "Inactive");
    EXPECT_EQ (text ("S.getOpenGLStatistics()['GLSL Version']"), "0.0.0");
    EXPECT_EQ (shader().getState()->compileResult.getErrorMessage(), "Unknown Error");
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::transparentBlack, 0), 64 * 64);
}

TEST_F (Shaders, HandTheCompilersLogToEveryFileTheyAreMadeOf)
{
    juce::ValueTree scripts ("Scripts");

    for (const auto& [name, content] : { std::pair ("main.glsl", "#include \"tint\"\nvoid main() { fragColor = pixelAlpha * tint(); }"),
                                         std::pair ("tint.glsl", "vec4 tint() { return vec4 (1.0, 0.0, 0.0, 1.0); }") })
        scripts.appendChild (juce::ValueTree ("Script", { { "FileName", name }, { "Content", content } }), nullptr);

    // The files have to be in place before the script compiles, since createShader looks up 'main'
    // and its include at once.
    controller.setEmbeddedScripts (scripts);
    compilePanel ("g.applyShader (S, [0, 0, 32, 32]);", 64, 64, "const var S = Content.createShader ('main');");

    // Joins the sources of a file's runtime errors, so an empty text means that the file has none.
    const auto errorsOf = [&] (const char* file)
    {
        juce::StringArray sources;

        for (const auto& error : controller.getExternalScriptFile (file)->getRuntimeErrors())
            sources.add (error.source);

        return sources.joinIntoString ("|");
    };

    paint();
    EXPECT_EQ (errorsOf ("main.glsl"), "Unknown Error") << "what the software renderer answers";
    EXPECT_EQ (errorsOf ("tint.glsl"), "Unknown Error");

    run ("S.setPreprocessor ('', 0);");
    // The text that just failed in software now compiles in a real context, which has to clear the
    // errors of the included file too.
    paintWithOpenGL();
    ASSERT_TRUE (shader().getState()->compileResult.wasOk());
    EXPECT_EQ (errorsOf ("main.glsl"), "") << "a clean compile clears the errors";
    EXPECT_EQ (errorsOf ("tint.glsl"), "");

    run ("S.fromBase64 ('" + compressed ("void main() { fragColor = pixelAlpha; }") + "');");
    paint();
    EXPECT_EQ (errorsOf ("main.glsl"), "") << "a text from no file tells no file";
}

TEST_F (Shaders, RestoreTheBlendStateAndReadBackFourBytesAPixel)
{
    openShader (redThenGreen, "S.setBlendFunc (true, S.GL_ONE, S.GL_ONE); S.setEnableCachedBuffer (true);");
    // At this point the shader has not compiled, so this call has nothing to wait for. The same
    // call after the result is set to ok makes the screenshot pending.
    shader().prepareScreenshot();
    shader().getState()->compileResult = juce::Result::ok(); // a screenshot waits for a shader that compiled before
    shader().prepareScreenshot();

    // Starts as true so that the check below fails if the callback never runs.
    bool blendingAfterwards = true;
    // The shader switches blending on for its own drawing; the callback looks right after that and
    // must find it off again.
    paintWithOpenGL ([&] { blendingAfterwards = juce::gl::glIsEnabled (juce::gl::GL_BLEND); });

    EXPECT_FALSE (blendingAfterwards);

    const auto picture = shader().getState()->cachedPicture;
    ASSERT_TRUE (picture.isValid()) << "the pending screenshot keeps the read-back";
    EXPECT_EQ (picture.getFormat(), juce::Image::ARGB);
    // The read-back covers the shader's area of 32 by 32, not the whole panel.
    EXPECT_EQ (picture.getBounds(), juce::Rectangle (32, 32));
}

TEST_F (Shaders, AnswerAWaitingScreenshotEvenWhenTheirTextFails)
{
    openShader (redThenGreen, "S.setEnableCachedBuffer (true);");
    const auto state = shader().getState();
    state->compileResult = juce::Result::ok(); // it compiled before, so a screenshot waits for it
    shader().prepareScreenshot();
    ASSERT_TRUE (state->screenshotPending);
    // A valid older picture is planted, because an image that was never set would pass the last
    // check without being dropped.
    state->cachedPicture = juce::Image (juce::Image::ARGB, 4, 4, true);

    paint(); // the software renderer fails every text

    EXPECT_TRUE (state->compileResult.failed());
    EXPECT_FALSE (state->screenshotPending) << "the screenshot would wait for a picture that never comes";
    EXPECT_FALSE (state->cachedPicture.isValid()) << "an older capture is not shown for the failed text";
}

TEST_F (Shaders, WaitForAPendingScreenshotAtMostTwoSeconds)
{
    openShader (redThenGreen, "S.setEnableCachedBuffer (true);");
    const auto state = shader().getState();
    EXPECT_EQ (shader().waitForScreenshot(), 0) << "nothing pending: no wait";

    state->compileResult = juce::Result::ok();
    shader().prepareScreenshot();
    ASSERT_TRUE (state->screenshotPending);
    // The answer is the time waited in milliseconds: 10 * 200 = 2000. Giving up leaves the request
    // pending, so a picture may still arrive later.
    EXPECT_EQ (shader().waitForScreenshot(), 2000) << "no picture comes: ten checks, 200 ms apart";
    EXPECT_TRUE (state->screenshotPending);

    // Clearing the flag by hand has the effect of an arriving picture, after which there is no
    // wait.
    state->screenshotPending = false;
    EXPECT_EQ (shader().waitForScreenshot(), 0) << "the picture came";
}

TEST_F (Shaders, LeaveTheirTextUncompiledWhileAScreenshotRenders)
{
    openShader (redThenGreen);

    {
        // While this object lives, paints leave the shader's text alone. The braces end its life
        // before the state is examined.
        const ScriptShader::ScopedScreenshotRendering rendering;
        const auto image = paint();
        EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colours::transparentBlack, 0), 64 * 64) << "no picture to show";
    }

    const auto state = shader().getState();
    EXPECT_TRUE (state->needsCompile) << "the snapshot's renderer would fail the text for the window too";
    EXPECT_EQ (state->compileResult.getErrorMessage(), "uncompiled");
    EXPECT_TRUE (evaluate ("S.getOpenGLStatistics()").isVoid());

    // A red picture is planted as the last read-back, so red pixels in the shader's area can only
    // come from it.
    state->cachedPicture = juce::Image (juce::Image::ARGB, 32, 32, true);
    state->cachedPicture.clear (state->cachedPicture.getBounds(), juce::Colours::red);
    const ScriptShader::ScopedScreenshotRendering rendering;
    const auto image = paint();
    EXPECT_EQ (countPixels (image, { 0, 0, 32, 32 }, juce::Colours::red, 2), 32 * 32) << "the last read-back stands in";
    EXPECT_TRUE (state->needsCompile);
}

TEST_F (Shaders, PrepareTheirTextFromFilesDefinitionsAndBase64)
{
    juce::ValueTree scripts ("Scripts");

    // The three files include each other in a circle, a to b to c to a, and write the names with
    // and without quotes and extension.
    for (const auto& [name, content] :
         { std::pair ("a.glsl", "first\n#include \"b\"\nlast"), std::pair ("b.glsl", "#include c.glsl\nmiddle"),
           std::pair ("c.glsl", "#include \"a.glsl\"\ninner") })
        scripts.appendChild (juce::ValueTree ("Script", { { "FileName", name }, { "Content", content } }), nullptr);

    controller.setEmbeddedScripts (scripts);

    // Lines appear in the order in which the includes are resolved: a gives "first", b opens c,
    // whose include of a is dropped without a trace, so "inner" comes next, then "middle" and
    // "last".
    EXPECT_EQ (ScriptShader::loadFile (controller, "a").joinIntoString ("|"), "first|inner||middle||last")
        << "each include is followed by an empty line, and the cycle back to a is cut";
    EXPECT_EQ (ScriptShader::loadFile (controller, "c.glsl"), ScriptShader::loadFile (controller, "c"));

    compile ("const var S = Content.createShader ('b'); const var T = Content.createShader ('');");
    // The same circle entered at b yields another order: c opens a, which gives "first" and "last"
    // around its dropped include, and only then follow "inner" and "middle".
    EXPECT_EQ (shader().getSourceCode(), "first\nlast\n\ninner\n\nmiddle") << "b, c, a, and a's include of b is cut";

    run ("S.setPreprocessor ('LEVEL', 3);");
    // Definitions go above the header, so the header's own lines can see them as well.
    EXPECT_TRUE (shader().getState()->fullCode.startsWith ("#define LEVEL 3\n" + ScriptShader::getHeader()));
    run ("S.setPreprocessor ('', 0);");
    EXPECT_TRUE (shader().getState()->fullCode.startsWith (ScriptShader::getHeader()));

    // The second text is not Base64 and is ignored, so T keeps what it took over from S.
    run ("T.fromBase64 (S.toBase64()); T.fromBase64 ('not base 64 at all!');");
    EXPECT_EQ (dynamic_cast<ScriptShader&> (*evaluate ("T").getObject()).getSourceCode(), shader().getSourceCode());

    // Base64 whose bytes are no compressed text gives no text, which then fails to compile.
    const juce::String plain ("void main() {}");
    // Here the Base64 is valid and only the decompression fails. Unlike text that is not Base64,
    // this replaces the old source with an empty one and asks for a new compile.
    run ("T.fromBase64 ('" + juce::Base64::toBase64 (plain.toRawUTF8(), plain.getNumBytesAsUTF8()) + "');");
    auto& other = dynamic_cast<ScriptShader&> (*evaluate ("T").getObject());
    EXPECT_EQ (other.getSourceCode(), "");
    EXPECT_TRUE (other.getState()->needsCompile);
    EXPECT_EQ (number ("S.GL_ONE_MINUS_SRC_ALPHA"), 771);
}
} // namespace
} // namespace vexa::test
