#pragma once

#include "scripting/content/ContentSeams.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "ui/controls/drawing/DrawActions.h"

namespace vexa
{
class MainController;

/** An owner of a Graphics object other than a panel, whose images drawImage() can find by name. */
struct LoadedImageSource
{
    virtual ~LoadedImageSource() = default;

    /** Invalid if there is none of that name. */
    virtual juce::Image findLoadedImage (const juce::String& prettyName) const = 0;
};

/** A script object whose spectrum drawFFTSpectrum() draws. */
struct SpectrumImageSource
{
    virtual ~SpectrumImageSource() = default;

    /** Frequency runs down the image and time across it. Message thread. */
    virtual juce::Image getSpectrumImage() const = 0;
    virtual juce::Graphics::ResamplingQuality getSpectrumQuality() const = 0;
};

namespace ScriptingObjects
{
/** What a paint routine draws with. Its methods record actions, which the window replays when it paints; so a routine
    can run on the scripting thread while the message thread paints.

    Misuse is reported as a soft error and records nothing, or what the method says. No method stops the script.
    Its methods run on the thread of the script callback that holds it; it has no lock of its own.
*/
class GraphicsObject final : public ConstScriptingObject, public PanelCanvas
{
public:
    /** The parent is the panel or the look-and-feel that owns it. */
    GraphicsObject (ScriptHost*, MainController*, ApiClass* parent);
    ~GraphicsObject() override;

    juce::Identifier getObjectName() const override { return "Graphics"; }

    DrawActions::Handler& getHandler() noexcept { return handler; }

    void flush() override { handler.flush(); }
    void showImage (const juce::Image&, juce::Rectangle<float> area) override;
    DrawActions::Handler* getDrawHandler() override { return &handler; }

    //==============================================================================
    void fillAll (const juce::var& colour);
    void setColour (const juce::var& colour);
    void setOpacity (float alpha);
    void setGradientFill (const juce::var& gradientData);
    void setFont (const juce::String& fontName, float fontSize);
    void setFontWithSpacing (const juce::String& fontName, float fontSize, float spacing);

    /** The width of a text in the font that was set last. */
    float getStringWidth (const juce::String& text) const;

    void fillRect (const juce::var& area);
    void drawRect (const juce::var& area, float borderSize);

    /** The corners are a size, or an object with "CornerSize" and "Rounded", an array of four flags. */
    void fillRoundedRectangle (const juce::var& area, const juce::var& corners);
    void drawRoundedRectangle (const juce::var& area, const juce::var& corners, float borderSize);
    void fillEllipse (const juce::var& area);
    void drawEllipse (const juce::var& area, float thickness);

    /** Both x values come first. */
    void drawLine (float x1, float x2, float y1, float y2, float thickness);
    void drawHorizontalLine (int y, float x1, float x2);
    void drawVerticalLine (int x, float y1, float y2);
    void fillTriangle (const juce::var& area, float angle);
    void drawTriangle (const juce::var& area, float angle, float thickness);

    /** The path is fitted into the area if that is an array. */
    void fillPath (const juce::var& path, const juce::var& area);
    void drawPath (const juce::var& path, const juce::var& area, const juce::var& stroke);

    void rotate (float angle, const juce::var& centre);
    void flip (bool horizontally, const juce::var& area);

    void drawText (const juce::String& text, const juce::var& area);
    void drawAlignedText (const juce::String& text, const juce::var& area, const juce::String& justification);
    void drawFittedText (const juce::String& text, const juce::var& area, const juce::String& justification, int maxLines,
                         float minimumHorizontalScale);
    void drawMultiLineText (const juce::String& text, const juce::var& startAndBaseline, int maxWidth, const juce::String& justification,
                            float leading);

    /** Records the renderer's own action, so that it draws the renderer's text at each replay. */
    void drawMarkdownText (const juce::var& markdownRenderer);

    /** The x offset is ignored: a film strip runs downwards. A missing image draws a grey placeholder. */
    void drawImage (const juce::String& imageName, const juce::var& area, int xOffset, int yOffset);
    void drawDropShadow (const juce::var& area, const juce::var& colour, int radius);
    void drawDropShadowFromPath (const juce::var& path, const juce::var& area, const juce::var& colour, int radius,
                                 const juce::var& offset);
    void addDropShadowFromAlpha (const juce::var& colour, int radius);
    void drawFFTSpectrum (const juce::var& fft, const juce::var& area);
    void drawSVG (const juce::var& svg, const juce::var& area, float opacity);

    /** False, with nothing recorded, if the first argument is no shader. */
    bool applyShader (const juce::var& shader, const juce::var& area);
    void drawRepaintMarker (const juce::String& label);

    //==============================================================================
    void beginLayer (bool drawOnParent) { handler.beginLayer (drawOnParent); }
    void beginBlendLayer (const juce::String& blendMode, float alpha);
    void endLayer() { handler.endLayer(); }

    /** These need an open layer. */
    void gaussianBlur (int radius);
    void boxBlur (int radius);
    void desaturate();
    void applyMask (const juce::var& path, const juce::var& area, bool invert);
    void applyHSL (float hue, float saturation, float lightness);
    void applyGamma (float gamma);
    void applyGradientMap (const juce::var& darkColour, const juce::var& brightColour);
    void applySharpness (int amount);
    void applySepia();
    void applyVignette (float amount, float radius, float falloff);

    /** An alpha as a floating-point number, or an object with "alpha", "monochromatic", "scaleFactor" and "area". */
    void addNoise (const juce::var&);

private:
    void addMethods();
    void record (const juce::Identifier& methodName, std::function<void (juce::Graphics&)>);
    void record (DrawActions::ActionBase*);

    /** False, with the complaint, if no layer is open. */
    bool addEffect (const juce::Identifier& methodName, std::function<void (PostActionRenderer&)>, const juce::String& complaint);

    juce::Rectangle<float> readArea (const juce::var&);
    juce::Image findImage (const juce::String& name);
    juce::Rectangle<int> getComponentArea() const;

    MainController* const controller;
    const juce::WeakReference<ApiClass> parent;
    DrawActions::Handler handler;
    juce::Result rectangleResult = juce::Result::ok();

    juce::Font currentFont;
    juce::String currentFontName;
    float currentKerningFactor = 0.0f, currentFontHeight = 13.0f;
};
} // namespace ScriptingObjects
} // namespace vexa
