/*
 * Assembles GLSL text from script files or Base64 and fills an area with it through JUCE's OpenGL
 * renderer. The script's calls only prepare the text and store settings in a State, which they
 * share with the painting side under its lock. The addShader action compiles a new text when it is
 * next painted, then fills its area, during which a callback uploads the uniforms. For a
 * screenshot, prepareScreenshot() raises a request, waitForScreenshot() sleeps until a paint has
 * answered it with the pixels read back, and the screenshot's own paint then shows that picture.
 */
#include "scripting/graphics/ScriptShader.h"

#include "compression/zstd/ZCompressor.h"
#include "core/controller/MainController.h"
#include "data/VariantBuffer.h"

namespace vexa
{
namespace ScriptingObjects
{
namespace
{
using namespace juce::gl;

// The names become constants of the object, and the numbers are OpenGL's own values for them. A
// script hands them back to setBlendFunc(), and fill() passes them to glBlendFunc() without
// translation.
constexpr std::pair<const char*, int> blendFactors[] { { "GL_ZERO", 0 },
                                                       { "GL_ONE", 1 },
                                                       { "GL_SRC_COLOR", 768 },
                                                       { "GL_ONE_MINUS_SRC_COLOR", 769 },
                                                       { "GL_DST_COLOR", 774 },
                                                       { "GL_ONE_MINUS_DST_COLOR", 775 },
                                                       { "GL_SRC_ALPHA", 770 },
                                                       { "GL_ONE_MINUS_SRC_ALPHA", 771 },
                                                       { "GL_DST_ALPHA", 772 },
                                                       { "GL_ONE_MINUS_DST_ALPHA", 773 },
                                                       { "GL_SRC_ALPHA_SATURATE", 776 } };

constexpr int screenshotWaitMilliseconds = 2000, screenshotPollMilliseconds = 200;

juce::String glString (GLenum name)
{
    const auto* text = reinterpret_cast<const char*> (glGetString (name));
    return text != nullptr ? juce::String (text) : juce::String();
}

/** The text of a file, with each include replaced by its lines and an empty one. The chain guards against cycles, and
    the names of the files that were found are added to those loaded.
*/
juce::StringArray loadWithIncludes (MainController& controller, juce::String name, juce::StringArray& chain, juce::StringArray& loaded)
{
    // The ending is added before the name goes into either list, so that "util" and "util.glsl"
    // count as the same file.
    if (! name.endsWith (".glsl"))
        name << ".glsl";

    const auto text = controller.getEmbeddedScriptContent (name);
    auto lines = juce::StringArray::fromLines (text);

    if (text.isNotEmpty())
        loaded.addIfNotAlreadyThere (name);

    if (! text.contains ("#include"))
        return lines;

    chain.add (name);

    for (int i = 0; i < lines.size();)
    {
        if (! lines[i].startsWith ("#include"))
        {
            ++i;
            continue;
        }

        // For a line #include "util" this leaves util, without the space and the quotes.
        auto included = lines[i].fromFirstOccurrenceOf ("#include", false, false).trim().unquoted();
        // The line goes before the cycle check, so a refused include vanishes instead of reaching
        // the GLSL compiler. The next line then sits at i, which is why i does not advance here.
        lines.remove (i);

        if (! included.endsWith (".glsl"))
            included << ".glsl";

        // A file that includes itself, at any depth, would never end.
        if (chain.contains (included))
            continue;

        auto block = loadWithIncludes (controller, included, chain, loaded);
        block.add ({});

        for (int j = 0; j < block.size(); ++j)
            lines.insert (i + j, block[j]);

        // Steps over the inserted lines, whose own includes the recursive call has already
        // resolved.
        i += block.size();
    }

    // Only files that are still being expanded stay in the chain. Two files side by side can
    // therefore both include a third, whose text is then inserted twice.
    chain.removeString (name);
    return lines;
}
} // namespace

// Runs inside fillRect() through the callback that compileRawCode() installs, while the program is
// active. It takes the lock itself, so fill() lets go of it before drawing.
void ScriptShader::State::setUniforms (juce::OpenGLShaderProgram& program)
{
    const std::scoped_lock guard (lock);

    // Seconds since the text was last set, not since it was compiled: 2500 ms give 2.5. This and
    // the next three entries are written at each activation, over any value a script stored under
    // the same name.
    uniformData.set ("iTime", (float) ((juce::Time::getMillisecondCounterHiRes() - compileTime) * 0.001));
    // The area's position is scaled before it is subtracted: a window x of 100 and an area x of 10
    // at scale 2 give 100 - 20 = 80.
    uniformData.set (
        "uOffset", juce::Array<juce::var> { globalBounds.getX() - drawArea.getX() * scale, globalBounds.getY() - drawArea.getY() * scale });
    uniformData.set ("iResolution", juce::Array<juce::var> { drawArea.getWidth(), drawArea.getHeight(), 1.0 });
    uniformData.set ("uScale", scale);

    for (const auto& [name, value] : uniformData)
    {
        // GLSL compilers drop uniforms that the text does not use, and the location is then -1.
        const auto location = glGetUniformLocation (program.getProgramID(), name.toString().toRawUTF8());

        if (location < 0)
            continue;

        const auto element = [&uniform = value] (int i) { return (GLfloat) (double) uniform[i]; };

        if (value.isArray())
        {
            // Two to four numbers make a vector. Other array sizes upload nothing; a longer run of
            // floats has to come as a buffer, which is handled below.
            switch (value.size())
            {
                case 2: glUniform2f (location, element (0), element (1)); break;
                case 3: glUniform3f (location, element (0), element (1), element (2)); break;
                case 4: glUniform4f (location, element (0), element (1), element (2), element (3)); break;
                default: break;
            }
        }
        else if (value.isDouble())
        {
            glUniform1f (location, (GLfloat) (double) value);
        }
        else if (isInteger (value))
        {
            glUniform1i (location, (GLint) (int) value);
        }
        else if (const auto* buffer = VariantBuffer::fromVar (value))
        {
            const auto samples = buffer->getSamples();
            glUniform1fv (location, (GLsizei) samples.size(), samples.data());
        }
    }
}

//==============================================================================
ScriptShader::ScriptShader (ScriptHost* owner, MainController* mainController) : ConstScriptingObject (owner), controller (mainController)
{
    for (const auto& [name, value] : blendFactors)
        addConstant (name, value);

    addMethods();
}

ScriptShader::~ScriptShader() = default;

void ScriptShader::addMethods()
{
    using S = ScriptShader;

    addMethod<&S::setFragmentShader> ("setFragmentShader");
    addMethod<&S::setUniformData> ("setUniformData");
    addMethod<&S::setBlendFunc> ("setBlendFunc");
    addMethod<&S::fromBase64> ("fromBase64");
    addMethod<&S::toBase64> ("toBase64");
    addMethod<&S::getOpenGLStatistics> ("getOpenGLStatistics");
    addMethod<&S::setEnableCachedBuffer> ("setEnableCachedBuffer");
    addMethod<&S::setPreprocessor> ("setPreprocessor");
}

// Goes in front of the script's text and provides the names it may use. fragCoord is computed from
// JUCE's pixelPos in unscaled units with y counted from the bottom: if pixelPos.y + uOffset.y is
// 60, uScale 2 and iResolution.y 100, then y is 100 - 60 / 2 = 70. The line breaks around the
// first define are needed, because a preprocessor directive must have a line of its own.
juce::String ScriptShader::getHeader()
{
    return "uniform float uScale;"
           "uniform float iTime;"
           "uniform vec2 iMouse;"
           "uniform vec2 uOffset;"
           "uniform vec3 iResolution;"
           "vec2 _gl_fc()"
           "{"
           "vec2 p = vec2(pixelPos.x + uOffset.x,"
           "\tpixelPos.y + uOffset.y) / uScale;"
           "p.y = iResolution.y - p.y;"
           "return p;"
           "}"
           "\n#define fragCoord _gl_fc()\n"
           "#define fragColor gl_FragColor\n";
}

juce::StringArray ScriptShader::loadFile (MainController& mainController, const juce::String& name)
{
    juce::StringArray chain, loaded;
    return loadWithIncludes (mainController, name, chain, loaded);
}

void ScriptShader::setFragmentShader (const juce::String& name)
{
    fileName = name;
    juce::StringArray chain, loaded;
    const auto lines = controller != nullptr ? loadWithIncludes (*controller, name, chain, loaded) : juce::StringArray();
    std::vector<ExternalScriptFile::Ptr> files;

    // Without a controller nothing was loaded, so the loop does not run and the pointer is not
    // used.
    for (const auto& file : loaded)
        files.push_back (controller->getExternalScriptFile (file));

    {
        const std::scoped_lock guard (state->lock);
        // The files are stored before the new text is marked for compiling, so that the paint
        // which compiles it finds them for its log.
        state->includedFiles = std::move (files);
    }

    compileRawCode (lines.joinIntoString ("\n"));
}

// Compiles nothing yet: it builds the full text and leaves the rest to addShader::perform(). The
// bare code is kept apart in sourceCode, so that setPreprocessor() and toBase64() can start from
// it without a second header or old definitions.
void ScriptShader::compileRawCode (const juce::String& code)
{
    sourceCode = code;
    juce::String fullCode;

    for (const auto& [name, value] : definitions)
        fullCode << "#define " << name.toString() << " " << value.toString() << "\n";

    fullCode << getHeader() << code;

    auto shader = std::make_shared<juce::OpenGLGraphicsContextCustomShader> (fullCode);
    // The state owns the shader, and the shader owns this callback. A strong pointer here would
    // close the circle and keep both alive for good.
    shader->onShaderActivated = [weak = std::weak_ptr (state)] (juce::OpenGLShaderProgram& program)
    {
        if (const auto target = weak.lock())
            target->setUniforms (program);
    };

    const std::scoped_lock guard (state->lock);
    state->shader = std::move (shader);
    state->fullCode = fullCode;
    state->compileTime = juce::Time::getMillisecondCounterHiRes();
    state->needsCompile = true;
}

void ScriptShader::setUniformData (const juce::String& id, const juce::var& data)
{
    const std::scoped_lock guard (state->lock);
    state->uniformData.set (toIdentifier (id), data);
}

void ScriptShader::setBlendFunc (bool enabled, int sourceFactor, int destinationFactor)
{
    const std::scoped_lock guard (state->lock);
    state->blendEnabled = enabled;
    state->blendSource = sourceFactor;
    state->blendDestination = destinationFactor;
}

void ScriptShader::fromBase64 (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    juce::String code;

    if (! juce::Base64::convertFromBase64 (bytes, text))
        return;

    // Bytes that do not expand give no text: the shader then has none, and its compile fails.
    if (zstd::ZCompressor<>().expandToString (bytes.getMemoryBlock(), code).failed())
        code = {};

    {
        const std::scoped_lock guard (state->lock);
        // Code from Base64 belongs to no file, so the files of the previous text must not receive
        // its log.
        state->includedFiles.clear();
    }

    compileRawCode (code);
}

// Packs the code with its includes already resolved, so fromBase64() needs no files. Definitions
// and header are left out; fromBase64() adds those of its own object.
juce::String ScriptShader::toBase64() const
{
    juce::MemoryBlock compressed;

    if (zstd::ZCompressor<>().compressStringToMemoryBlock (sourceCode, compressed).failed())
        return {};

    return juce::Base64::toBase64 (compressed.getData(), compressed.getSize());
}

juce::var ScriptShader::getOpenGLStatistics() const
{
    const std::scoped_lock guard (state->lock);
    return state->statistics;
}

void ScriptShader::setEnableCachedBuffer (bool shouldBeEnabled)
{
    const std::scoped_lock guard (state->lock);
    state->cacheEnabled = shouldBeEnabled;
}

void ScriptShader::setPreprocessor (const juce::String& name, const juce::var& value)
{
    if (name.isEmpty())
        definitions.clear();
    else
        definitions.set (name, value);

    // Definitions are part of the text, so each change means a new shader, and iTime starts again
    // from 0.
    compileRawCode (sourceCode);
}

juce::var ScriptShader::makeStatistics()
{
    auto* statistics = new PlainObject;
    const juce::var result (statistics);

    if (juce::OpenGLContext::getCurrentContext() == nullptr)
    {
        statistics->setProperty ("VersionString", "0.0");
        statistics->setProperty ("Major", 0);
        statistics->setProperty ("Minor", 0);
        statistics->setProperty ("Vendor", "Inactive");
        statistics->setProperty ("Renderer", "Inactive");
        statistics->setProperty ("GLSL Version", "0.0.0");
        return result;
    }

    const auto version = glString (GL_VERSION);
    GLint major = 0, minor = 0;
    // Contexts before OpenGL 3.0 do not know this query and report an error. The numbers are then
    // read from the version text: "4.6.0 x" is cut to "4.6.0", which gives 4 and, from "6.0", 6.
    glGetIntegerv (GL_MAJOR_VERSION, &major);
    auto failed = glGetError() != GL_NO_ERROR;
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    // glGetError() stands first so that it is called in any case. Behind failed, a first error
    // would skip the call and leave the second one set for later OpenGL code.
    failed = glGetError() != GL_NO_ERROR || failed;

    if (failed)
    {
        const auto number = version.upToFirstOccurrenceOf (" ", false, false);
        major = number.upToFirstOccurrenceOf (".", false, false).getIntValue();
        minor = number.fromFirstOccurrenceOf (".", false, false).getIntValue();
    }

    statistics->setProperty ("VersionString", version);
    statistics->setProperty ("Major", (int) major);
    statistics->setProperty ("Minor", (int) minor);
    statistics->setProperty ("Vendor", glString (GL_VENDOR));
    statistics->setProperty ("Renderer", glString (GL_RENDERER));
    statistics->setProperty ("GLSL Version", juce::OpenGLShaderProgram::getLanguageVersion());
    return result;
}

void ScriptShader::prepareScreenshot()
{
    const std::scoped_lock guard (state->lock);
    // A request is raised only if the last compile worked and the cache is on; otherwise
    // waitForScreenshot() returns 0 at once.
    state->screenshotPending = state->compileResult.wasOk() && state->cacheEnabled;
}

// Returns the milliseconds slept: 600 if the request is answered during the third nap, and at most
// 2000, after ten. The lock is held only for each look at the flag, so that the painting thread
// can answer in between. Called on that thread, it would sleep for the whole time.
int ScriptShader::waitForScreenshot()
{
    const auto isPending = [this]
    {
        const std::scoped_lock guard (state->lock);
        return state->screenshotPending;
    };

    int waited = 0;

    for (; isPending() && waited < screenshotWaitMilliseconds; waited += screenshotPollMilliseconds)
        juce::Thread::sleep (screenshotPollMilliseconds);

    return waited;
}
} // namespace ScriptingObjects

//==============================================================================
namespace ScriptedDrawActions
{
using namespace juce::gl;
using State = ScriptingObjects::ScriptShader::State;

addShader::addShader (DrawActions::Handler& owner, std::weak_ptr<State> shaderState, juce::Rectangle<int> target)
    : handler (&owner), shader (std::move (shaderState)), area (target)
{
}

void addShader::perform (juce::Graphics& g)
{
    auto* owner = handler.get();
    const auto state = shader.lock();

    if (owner == nullptr || state == nullptr)
        return;

    const auto scale = owner->getScaleFactor();
    std::shared_ptr<juce::OpenGLGraphicsContextCustomShader> program;
    bool needsCompile = false;

    {
        const std::scoped_lock guard (state->lock);
        // The copied pointer keeps this shader alive if the script replaces it meanwhile, and lets
        // it compile and draw without holding the lock.
        program = state->shader;
        needsCompile = state->needsCompile;

        // A screenshot is painted without OpenGL: it shows the last read-back, if any, and compiles nothing, since the
        // text would fail there and stay failed for the window.
        if (program != nullptr && ScriptingObjects::ScriptShader::isRenderingScreenshot())
        {
            // The picture is in physical pixels while g draws in logical ones: 400 pixels at scale
            // 2 cover 200 units.
            if (state->cachedPicture.isValid() && ! g.getClipBounds().isEmpty())
                g.drawImageTransformed (state->cachedPicture,
                                        juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
            return;
        }
    }

    if (program == nullptr)
        return;

    auto& context = g.getInternalContext();

    if (needsCompile)
    {
        auto statistics = ScriptingObjects::ScriptShader::makeStatistics();
        const auto result = program->checkCompilation (context);
        std::vector<ExternalScriptFile::Ptr> files;

        {
            const std::scoped_lock guard (state->lock);
            state->statistics = std::move (statistics);

            // A newer text waits for the next paint.
            if (state->shader == program)
            {
                state->compileResult = result;
                state->needsCompile = false;
                files = state->includedFiles;
            }
        }

        // Each file that the text was made of shows the log beside its own text; its listeners hear of it on this thread.
        for (const auto& file : files)
            file->setRuntimeErrors (result.getErrorMessage());
    }

    // fill() returns true only if it has drawn and a read-back is wanted, so a failed text reads
    // no pixels.
    if (fill (*program, context, *owner, *state) && juce::OpenGLContext::getCurrentContext() != nullptr)
        capture = readBack (owner->getShaderArea (area));

    // A screenshot that waits on this shader is answered even when its text failed, with what there is, so that it
    // never waits on a shader that will not draw.
    const std::scoped_lock guard (state->lock);

    // Picture and flag change under one lock, so whoever sees the request gone also finds its
    // picture. The picture lasts until the next ordinary paint without a request, which drops it;
    // a screenshot's paint returns earlier and leaves it in place.
    if (std::exchange (state->screenshotPending, false))
        state->cachedPicture = capture;
    else
        state->cachedPicture = {};
}

bool addShader::fill (juce::OpenGLGraphicsContextCustomShader& program, juce::LowLevelGraphicsContext& context,
                      DrawActions::Handler& owner, State& state) const
{
    bool blend = false, readBackWanted = false;
    GLenum source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;

    {
        const std::scoped_lock guard (state.lock);

        if (state.compileResult.failed())
            return false;

        // setUniforms() reads these three during fillRect() below, so they have to be set before
        // it.
        state.globalBounds = owner.getAreaInWindow().toFloat();
        state.scale = owner.getScaleFactor();
        state.drawArea = area.toFloat();
        blend = state.blendEnabled;
        source = (GLenum) state.blendSource;
        destination = (GLenum) state.blendDestination;
        readBackWanted = state.cacheEnabled || state.screenshotPending;
    }

    const auto hasContext = juce::OpenGLContext::getCurrentContext() != nullptr;
    GLboolean wasBlending = GL_FALSE;
    GLint oldSource = GL_ONE, oldDestination = GL_ZERO;

    if (hasContext && blend)
    {
        wasBlending = glIsEnabled (GL_BLEND);
        glGetIntegerv (GL_BLEND_SRC_ALPHA, &oldSource);
        glGetIntegerv (GL_BLEND_DST_ALPHA, &oldDestination);
        glEnable (GL_BLEND);
        glBlendFunc (source, destination);
    }

    program.fillRect (context, area);

    if (hasContext && blend)
    {
        // Blending is switched off only if it was off before, since other drawing goes on in the
        // same context.
        if (! wasBlending)
            glDisable (GL_BLEND);

        glBlendFunc ((GLenum) oldSource, (GLenum) oldDestination);
    }

    return readBackWanted;
}

// Copies a rectangle of the current framebuffer into a software image and turns it upright. Rows
// are swapped in pairs up to half the height: of five rows, 0 changes with 4 and 1 with 3, while 2
// stays.
juce::Image addShader::readBack (juce::Rectangle<int> pixels) const
{
    if (pixels.isEmpty())
        return {};

    // Four bytes a pixel, as OpenGL hands them over.
    juce::Image image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        glFlush();
        glPixelStorei (GL_PACK_ALIGNMENT, 4);
        // OpenGL wants the row length in pixels, not bytes: a stride of 400 bytes at 4 bytes a
        // pixel gives 100.
        glPixelStorei (GL_PACK_ROW_LENGTH, data.lineStride / data.pixelStride);
        glReadPixels (pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight(), GL_BGRA, GL_UNSIGNED_BYTE, data.data);
        // This setting belongs to the context, so it goes back to OpenGL's default of 0 for later
        // reads.
        glPixelStorei (GL_PACK_ROW_LENGTH, 0);

        // OpenGL counts rows from the bottom.
        for (int y = 0; y < data.height / 2; ++y)
            std::swap_ranges (data.getLinePointer (y), data.getLinePointer (y) + data.pixelStride * data.width,
                              data.getLinePointer (data.height - 1 - y));
    }

    return image;
}
} // namespace ScriptedDrawActions
} // namespace vexa
