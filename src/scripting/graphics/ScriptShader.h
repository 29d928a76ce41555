#pragma once

#include "core/controller/files/ExternalScriptFile.h"
#include "scripting/content/Content.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "ui/controls/drawing/DrawActions.h"

#include <juce_opengl/juce_opengl.h>

#include <mutex>

namespace vexa
{
class MainController;

namespace ScriptingObjects
{
/** An OpenGL fragment shader that a paint routine draws over an area with applyShader(). The script prepares its text and
    uniforms; the window compiles and runs it at the next paint through an OpenGL context, and without one it draws nothing.

    The script thread sets code, uniforms and blending; the thread that paints with OpenGL compiles and draws. What both
    touch is guarded by the shader's own lock.
*/
class ScriptShader final : public ConstScriptingObject, public ScreenshotListener
{
public:
    /** What the painting thread uses, shared with the draw actions so that they outlive the script's object safely. */
    struct State
    {
        std::mutex lock;

        std::shared_ptr<juce::OpenGLGraphicsContextCustomShader> shader;
        juce::String fullCode;
        bool needsCompile = false;
        double compileTime = 0.0;
        juce::Result compileResult = juce::Result::fail ("uncompiled");
        juce::var statistics; // void until the first gathering

        juce::NamedValueSet uniformData;
        juce::Rectangle<float> globalBounds, drawArea;
        float scale = 1.0f;

        /** The files that setFragmentShader() read, which each get the compiler's log. */
        std::vector<ExternalScriptFile::Ptr> includedFiles;

        bool blendEnabled = false, cacheEnabled = false, screenshotPending = false;
        int blendSource = 770, blendDestination = 771;
        juce::Image cachedPicture;

        /** Sets the frame's uniforms and sends them all to the program. Called when it is bound for a fill. */
        void setUniforms (juce::OpenGLShaderProgram&);
    };

    ScriptShader (ScriptHost*, MainController*);
    ~ScriptShader() override;

    juce::Identifier getObjectName() const override { return "ScriptShader"; }

    /** Loads an embedded ".glsl" file with its includes, and notes them as the files that the compiler's log goes to. */
    void setFragmentShader (const juce::String& fileName);
    void setUniformData (const juce::String& id, const juce::var& data);
    void setBlendFunc (bool enabled, int sourceFactor, int destinationFactor);
    void fromBase64 (const juce::String&);
    juce::String toBase64() const;
    juce::var getOpenGLStatistics() const;
    void setEnableCachedBuffer (bool);

    /** An empty name removes all definitions. Either way the code is compiled again. */
    void setPreprocessor (const juce::String& name, const juce::var& value);

    /** Puts the definitions and the header before the code; the next paint compiles it. */
    void compileRawCode (const juce::String& code);

    std::shared_ptr<State> getState() const { return state; }
    juce::String getSourceCode() const { return sourceCode; }

    /** The text of an embedded file with its includes in place. A file that includes itself, at any depth, is left out there. */
    static juce::StringArray loadFile (MainController&, const juce::String& fileName);

    /** The header that every shader starts with, after its definitions. */
    static juce::String getHeader();

    /** The statistics of the current OpenGL context, or "Inactive" ones without a context. */
    static juce::var makeStatistics();

    void prepareScreenshot() override;
    /** Waits on the calling thread, at most two seconds, for the picture that a screenshot asked for; 0 when none is pending. */
    int waitForScreenshot() override;

    /** While a person takes a picture of the interface, shaders show their last read-back in place of running. Any thread. */
    struct ScopedScreenshotRendering
    {
        ScopedScreenshotRendering() noexcept { ++numRendering; }
        ~ScopedScreenshotRendering() noexcept { --numRendering; }
    };

    static bool isRenderingScreenshot() noexcept { return numRendering > 0; }

private:
    void addMethods();

    MainController* const controller;
    const std::shared_ptr<State> state = std::make_shared<State>();
    juce::NamedValueSet definitions;
    juce::String sourceCode, fileName;

    static inline std::atomic<int> numRendering { 0 };
};
} // namespace ScriptingObjects

namespace ScriptedDrawActions
{
/** Runs a shader over an area when the component is painted through OpenGL, and reads the area back when asked to. */
class addShader final : public DrawActions::ActionBase
{
public:
    addShader (DrawActions::Handler&, std::weak_ptr<ScriptingObjects::ScriptShader::State>, juce::Rectangle<int> area);

    juce::Identifier getName() const override { return "addShader"; }
    void perform (juce::Graphics&) override;

    /** The last read-back, in ARGB. */
    juce::Image getCapture() const { return capture; }

private:
    /** Runs the program over the area when its text compiled, and says whether the area is to be read back. */
    bool fill (juce::OpenGLGraphicsContextCustomShader&, juce::LowLevelGraphicsContext&, DrawActions::Handler&,
               ScriptingObjects::ScriptShader::State&) const;
    juce::Image readBack (juce::Rectangle<int> pixels) const;

    const juce::WeakReference<DrawActions::Handler> handler;
    const std::weak_ptr<ScriptingObjects::ScriptShader::State> shader;
    const juce::Rectangle<int> area;
    juce::Image capture;
};
} // namespace ScriptedDrawActions
} // namespace vexa
