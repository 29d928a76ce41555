/*
 * Records a script's drawing calls as actions that are replayed later on a juce::Graphics. A
 * method reads and sanitises its arguments while the script runs, captures plain copies in a
 * lambda and passes it to record(), which hands it to the handler; the order of the calls is the
 * order of drawing. Replay can happen on another thread, so an action shouldn't read script arrays
 * that may still change. Fonts are also remembered here, because text is measured before anything
 * is drawn. Images come from the object that owns this one.
 */
#include "scripting/graphics/GraphicsObject.h"

#include "base/values/ScriptColour.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/MainController.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/graphics/GraphicsArguments.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "ui/widgets/images/Spectrum2D.h"

namespace vexa::ScriptingObjects
{
namespace
{
using namespace GraphicsArguments;
using ScriptedDrawActions::Corners;

// Accepts a plain number as the size of all corners, or an object with "CornerSize" and an
// optional "Rounded" array of flags.
Corners readCorners (const juce::var& data)
{
    Corners corners;

    if (data.getDynamicObject() != nullptr)
    {
        corners.size = (float) data.getProperty ("CornerSize", 0.0);

        if (const auto flags = data.getProperty ("Rounded", {}); flags.isArray())
        {
            // The flags count only once they are given. Those missing at the end read as false, so
            // [true] rounds the top left corner and leaves the other three square.
            corners.allRounded = false;
            corners.topLeft = elementAsBool (flags, 0);
            corners.topRight = elementAsBool (flags, 1);
            corners.bottomLeft = elementAsBool (flags, 2);
            corners.bottomRight = elementAsBool (flags, 3);
        }
    }
    else
    {
        corners.size = (float) data;
    }

    // Done once for both forms, so a size that is infinite or no number becomes 0, which means
    // square corners.
    corners.size = sanitised (corners.size);
    return corners;
}

// Copies the path, so that the script can go on changing its object before the action is replayed.
// A value that is no path object gives an empty path.
juce::Path copyPath (const juce::var& value)
{
    const auto* object = objectAs<PathObject> (value);
    return object != nullptr ? object->getPath() : juce::Path();
}

// Builds a triangle in the unit square with its tip up and turns it by the angle in radians. The
// turn is about the origin and moves the shape away, which doesn't matter because both callers map
// its bounds onto their area. With a quarter turn (about 1.571) the tip points right.
juce::Path createTriangle (float angle)
{
    juce::Path triangle;
    triangle.startNewSubPath (0.5f, 0.0f);
    triangle.lineTo (1.0f, 1.0f);
    triangle.lineTo (0.0f, 1.0f);
    triangle.closeSubPath();
    triangle.applyTransform (juce::AffineTransform::rotation (sanitised (angle)));
    return triangle;
}

juce::Justification justification (const juce::String& name) { return ApiHelpers::getJustificationFromName (name); }
} // namespace

GraphicsObject::GraphicsObject (ScriptHost* owner, MainController* mainController, ApiClass* owningObject)
    : ConstScriptingObject (owner), controller (mainController), parent (owningObject)
{
    addMethods();
}

GraphicsObject::~GraphicsObject() = default;

void GraphicsObject::addMethods()
{
    using G = GraphicsObject;

    // The script sees each method under its C++ name. The names given to record() are those of the
    // drawing step and can differ: fillTriangle records "fillPath", and both rotate and flip
    // record "addTransform".
    addMethod<&G::fillAll> ("fillAll");
    addMethod<&G::setColour> ("setColour");
    addMethod<&G::setOpacity> ("setOpacity");
    addMethod<&G::drawRect> ("drawRect");
    addMethod<&G::fillRect> ("fillRect");
    addMethod<&G::drawRoundedRectangle> ("drawRoundedRectangle");
    addMethod<&G::fillRoundedRectangle> ("fillRoundedRectangle");
    addMethod<&G::drawLine> ("drawLine");
    addMethod<&G::drawHorizontalLine> ("drawHorizontalLine");
    addMethod<&G::drawVerticalLine> ("drawVerticalLine");
    addMethod<&G::setFont> ("setFont");
    addMethod<&G::setFontWithSpacing> ("setFontWithSpacing");
    addMethod<&G::drawText> ("drawText");
    addMethod<&G::drawAlignedText> ("drawAlignedText");
    addMethod<&G::drawFittedText> ("drawFittedText");
    addMethod<&G::drawMultiLineText> ("drawMultiLineText");
    addMethod<&G::drawMarkdownText> ("drawMarkdownText");
    addMethod<&G::drawSVG> ("drawSVG");
    addMethod<&G::setGradientFill> ("setGradientFill");
    addMethod<&G::drawEllipse> ("drawEllipse");
    addMethod<&G::fillEllipse> ("fillEllipse");
    addMethod<&G::drawImage> ("drawImage");
    addMethod<&G::drawDropShadow> ("drawDropShadow");
    addMethod<&G::drawDropShadowFromPath> ("drawDropShadowFromPath");
    addMethod<&G::addDropShadowFromAlpha> ("addDropShadowFromAlpha");
    addMethod<&G::drawTriangle> ("drawTriangle");
    addMethod<&G::fillTriangle> ("fillTriangle");
    addMethod<&G::fillPath> ("fillPath");
    addMethod<&G::drawPath> ("drawPath");
    addMethod<&G::rotate> ("rotate");
    addMethod<&G::drawFFTSpectrum> ("drawFFTSpectrum");
    addMethod<&G::beginLayer> ("beginLayer");
    addMethod<&G::gaussianBlur> ("gaussianBlur");
    addMethod<&G::boxBlur> ("boxBlur");
    addMethod<&G::desaturate> ("desaturate");
    addMethod<&G::addNoise> ("addNoise");
    addMethod<&G::applyMask> ("applyMask");
    addMethod<&G::flip> ("flip");
    addMethod<&G::applyHSL> ("applyHSL");
    addMethod<&G::applyGamma> ("applyGamma");
    addMethod<&G::applyGradientMap> ("applyGradientMap");
    addMethod<&G::applySharpness> ("applySharpness");
    addMethod<&G::applySepia> ("applySepia");
    addMethod<&G::applyVignette> ("applyVignette");
    addMethod<&G::applyShader> ("applyShader");
    addMethod<&G::endLayer> ("endLayer");
    addMethod<&G::beginBlendLayer> ("beginBlendLayer");
    addMethod<&G::getStringWidth> ("getStringWidth");
    addMethod<&G::drawRepaintMarker> ("drawRepaintMarker");
}

void GraphicsObject::record (const juce::Identifier& methodName, std::function<void (juce::Graphics&)> draw)
{
    // The lambda must own what it needs, since it runs after the script call has returned and its
    // arguments may be gone.
    record (new ScriptedDrawActions::Drawing (methodName, std::move (draw)));
}

// Actions are counted by reference, so new ones and one shared with a markdown object can both be
// added here.
void GraphicsObject::record (DrawActions::ActionBase* action) { handler.addDrawAction (action); }

// Called while recording, so the rectangle is fixed at that moment and a later change to the
// script's array doesn't move it. The parser gets rectangleResult to report into.
juce::Rectangle<float> GraphicsObject::readArea (const juce::var& area) { return ApiHelpers::getRectangleFromVar (area, &rectangleResult); }

void GraphicsObject::showImage (const juce::Image& image, juce::Rectangle<float> area)
{
    // Forms a complete drawing of a single action, begun and flushed here without a paint routine.
    handler.beginDrawing();
    handler.addDrawAction (new DrawActions::DrawImageWithin (image, area));
    handler.flush();
}

//==============================================================================
void GraphicsObject::fillAll (const juce::var& colour)
{
    // The colour is converted while recording, and the action carries only the finished
    // juce::Colour.
    record ("fillAll", [c = colourFromVar (colour)] (juce::Graphics& g) { g.fillAll (c); });
}

void GraphicsObject::setColour (const juce::var& colour)
{
    record ("setColour", [c = colourFromVar (colour)] (juce::Graphics& g) { g.setColour (c); });
}

void GraphicsObject::setOpacity (float alpha)
{
    // Kept as given. The context stores an alpha as a byte, so it is drawn as far as 0 or 1 reach.
    record ("setOpacity", [alpha] (juce::Graphics& g) { g.setOpacity (std::clamp (sanitised (alpha), 0.0f, 1.0f)); });
}

void GraphicsObject::setGradientFill (const juce::var& data)
{
    // A value that is no array is reported, whereas an array with too few elements is ignored
    // below without a message.
    if (! data.isArray())
        return reportSoftError ("Gradient Data is not sufficient");

    const auto size = data.size();

    if (size < 6)
        return;

    const auto colour = [&data] (int index) { return colourFromVar (element (data, index)); };
    const auto isRadial = size > 6 && elementAsBool (data, 6);

    // The elements are colour, x, y for the start, colour, x, y for the end, then the radial flag
    // at index 6 and pairs of colour and position from index 7 on. For example, nine elements add
    // one stop, with its colour at 7 and its position at 8.
    juce::ColourGradient gradient (colour (0), elementAsFloat (data, 1), elementAsFloat (data, 2), colour (3), elementAsFloat (data, 4),
                                   elementAsFloat (data, 5), isRadial);

    // A stop outside the gradient would make no sense of it.
    for (int i = 7; i < size; i += 2)
        gradient.addColour (std::clamp ((double) elementAsFloat (data, i + 1), 0.0, 1.0), colour (i));

    record ("setGradientFill", [gradient] (juce::Graphics& g) { g.setGradientFill (gradient); });
}

void GraphicsObject::setFont (const juce::String& fontName, float fontSize) { setFontWithSpacing (fontName, fontSize, 0.0f); }

void GraphicsObject::setFontWithSpacing (const juce::String& fontName, float fontSize, float spacing)
{
    const auto size = sanitised (fontSize);
    // "Default" gives the global font at its own height, which is not the one asked for here.
    auto font = controller->getFonts().getFontFromString (fontName, size).withHeight (size);

    // Without spacing, the font keeps the kerning it came with from the registry.
    if (spacing != 0.0f)
        font.setExtraKerningFactor (spacing);

    // Remembered now and not in the action, since the script may call getStringWidth right after
    // this, before a graphics context has seen the font.
    currentFont = font;
    currentFontName = fontName;
    currentFontHeight = size;
    currentKerningFactor = spacing;
    record ("setFont", [font] (juce::Graphics& g) { g.setFont (font); });
}

float GraphicsObject::getStringWidth (const juce::String& text) const
{
    // Measures with the font of the latest setFont or setFontWithSpacing call. It takes the name,
    // height and spacing, so that the registry can resolve the font itself.
    return controller->getFonts().getStringWidth (text, currentFontName, currentFontHeight, currentKerningFactor);
}

//==============================================================================
void GraphicsObject::fillRect (const juce::var& area)
{
    record ("fillRect", [a = readArea (area)] (juce::Graphics& g) { g.fillRect (a); });
}

void GraphicsObject::drawRect (const juce::var& area, float borderSize)
{
    record ("drawRect", [a = readArea (area), b = sanitised (borderSize)] (juce::Graphics& g) { g.drawRect (a, b); });
}

void GraphicsObject::fillRoundedRectangle (const juce::var& area, const juce::var& corners)
{
    record ("fillRoundedRect",
            [a = readArea (area), c = readCorners (corners)] (juce::Graphics& g) { ScriptedDrawActions::fillRoundedRect (g, a, c); });
}

void GraphicsObject::drawRoundedRectangle (const juce::var& area, const juce::var& corners, float borderSize)
{
    // The lambda gets the corners already resolved, so one drawing function serves both the number
    // and the object form.
    record ("drawRoundedRectangle", [a = readArea (area), c = readCorners (corners), b = sanitised (borderSize)] (juce::Graphics& g)
            { ScriptedDrawActions::drawRoundedRectangle (g, a, c, b); });
}

void GraphicsObject::fillEllipse (const juce::var& area)
{
    record ("fillEllipse", [a = readArea (area)] (juce::Graphics& g) { g.fillEllipse (a); });
}

void GraphicsObject::drawEllipse (const juce::var& area, float thickness)
{
    // A thickness of no number, or an infinite one, would stroke the outline with points of no number.
    record ("drawEllipse", [a = readArea (area), t = sanitised (thickness)] (juce::Graphics& g) { g.drawEllipse (a, t); });
}

void GraphicsObject::drawLine (float x1, float x2, float y1, float y2, float thickness)
{
    // The script passes both x values before both y values, while juce::Line takes point by point.
    // The arguments 0, 100, 10, 20 mean a line from (0, 10) to (100, 20). Swapping them here would
    // change existing scripts' drawings.
    const juce::Line line (sanitised (x1), sanitised (y1), sanitised (x2), sanitised (y2));
    record ("drawLine", [line, t = sanitised (thickness)] (juce::Graphics& g) { g.drawLine (line, t); });
}

void GraphicsObject::drawHorizontalLine (int y, float x1, float x2)
{
    record ("drawHorizontalLine",
            [y, left = sanitised (x1), right = sanitised (x2)] (juce::Graphics& g)
            {
                // Drawn as a rectangle one unit high: y 5 from 10 to 30 fills x 10, y 5, width 20.
                // If the ends are equal or reversed, nothing is drawn.
                if (right > left)
                    g.fillRect (juce::Rectangle (left, (float) y, right - left, 1.0f));
            });
}

void GraphicsObject::drawVerticalLine (int x, float y1, float y2)
{
    record ("drawVerticalLine",
            [x, top = sanitised (y1), bottom = sanitised (y2)] (juce::Graphics& g)
            {
                // As for the horizontal line, with the axes exchanged: the top must be above the
                // bottom, or nothing is drawn.
                if (bottom > top)
                    g.fillRect (juce::Rectangle ((float) x, top, 1.0f, bottom - top));
            });
}

void GraphicsObject::fillTriangle (const juce::var& area, float angle)
{
    auto triangle = createTriangle (angle);
    // The bounds are those of the turned triangle, so it touches all sides of the area at any
    // angle, and its proportions follow the area. They can't be empty, as fitInto requires,
    // because the triangle keeps its size when turned.
    triangle.applyTransform (fitInto (triangle.getBounds(), readArea (area)));
    record ("fillPath", [triangle] (juce::Graphics& g) { g.fillPath (triangle); });
}

void GraphicsObject::drawTriangle (const juce::var& area, float angle, float thickness)
{
    auto triangle = createTriangle (angle);
    triangle.applyTransform (fitInto (triangle.getBounds(), readArea (area)));

    // The stroke is applied after the triangle has been fitted, so its thickness isn't stretched
    // with the shape. It is centred on the outline and therefore reaches beyond the area.
    const juce::PathStrokeType stroke (sanitised (thickness), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    record ("drawPath", [triangle, stroke] (juce::Graphics& g) { g.strokePath (triangle, stroke); });
}

void GraphicsObject::fillPath (const juce::var& pathObject, const juce::var& area)
{
    if (objectAs<PathObject> (pathObject) == nullptr)
        return;

    auto path = copyPath (pathObject);
    const auto bounds = path.getBounds();

    // A path without width or height has no surface to fill, and fitInto would divide by zero.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    // Without an area, the path is drawn at its own coordinates and size.
    if (area.isArray())
        path.applyTransform (fitInto (bounds, readArea (area)));

    record ("fillPath", [path] (juce::Graphics& g) { g.fillPath (path); });
}

void GraphicsObject::drawPath (const juce::var& pathObject, const juce::var& area, const juce::var& stroke)
{
    if (objectAs<PathObject> (pathObject) == nullptr)
        return;

    auto path = copyPath (pathObject);

    if (area.isArray())
    {
        const auto target = readArea (area);
        const auto bounds = path.getBounds();

        // Checked only when there is an area to fit. A straight horizontal line has bounds without
        // height, yet it can be stroked as it is; fitting it would divide by zero. A target
        // without width or height would flatten the path, so that is skipped too.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || target.getWidth() <= 0.0f || target.getHeight() <= 0.0f)
            return;

        path.applyTransform (fitInto (bounds, target));
    }

    // The path is scaled before it is stroked, which keeps the line as thick as the script asked
    // for.
    record ("drawPath", [path, s = ApiHelpers::strokeFromScriptValue (stroke)] (juce::Graphics& g) { g.strokePath (path, s); });
}

void GraphicsObject::rotate (float angle, const juce::var& centre)
{
    // The pivot is in the coordinates of the drawing, and the angle in radians. As the context's
    // transform is changed, what is drawn afterwards turns, and what was drawn before stays.
    const auto pivot = ApiHelpers::getPointFromVar (centre, &rectangleResult);
    const auto transform = juce::AffineTransform::rotation (sanitised (angle), pivot.x, pivot.y);
    record ("addTransform", [transform] (juce::Graphics& g) { g.addTransform (transform); });
}

void GraphicsObject::flip (bool horizontally, const juce::var& area)
{
    const auto bounds = ApiHelpers::getIntRectangleFromVar (area, &rectangleResult);
    // Mirrors within the width or height of the area: x becomes width - x, so with a width of 200
    // a point at 30 moves to 170. Only the size of the area is used, not its position. Later
    // drawing is affected, as with rotate.
    const auto transform = horizontally ? juce::AffineTransform (-1.0f, 0.0f, (float) bounds.getWidth(), 0.0f, 1.0f, 0.0f)
                                        : juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -1.0f, (float) bounds.getHeight());
    record ("addTransform", [transform] (juce::Graphics& g) { g.addTransform (transform); });
}

//==============================================================================
void GraphicsObject::drawText (const juce::String& text, const juce::var& area) { drawAlignedText (text, area, "centred"); }

void GraphicsObject::drawAlignedText (const juce::String& text, const juce::var& area, const juce::String& justificationName)
{
    // The final true lets juce shorten text that doesn't fit and end it with an ellipsis.
    record ("drawText",
            [text, a = readArea (area), j = justification (justificationName)] (juce::Graphics& g) { g.drawText (text, a, j, true); });
}

void GraphicsObject::drawFittedText (const juce::String& text, const juce::var& area, const juce::String& justificationName, int maxLines,
                                     float minimumHorizontalScale)
{
    // The area is read only when it is drawn, from a copy of its elements: the script may change its array meanwhile, on
    // another thread than the one that draws.
    const auto* elements = area.getArray();
    const auto values = elements != nullptr ? juce::var (*elements) : area;

    record ("drawFittedText",
            [text, area = values, j = justification (justificationName), maxLines, minimumHorizontalScale] (juce::Graphics& g)
            {
                // Reads x, y, width and height as whole numbers. If the value isn't an array, or
                // is a short one, the absent elements are 0.
                const auto value = [&area] (int index) { return elementAsInt (area, index); };
                g.drawFittedText (text, { value (0), value (1), value (2), value (3) }, j, maxLines, minimumHorizontalScale);
            });
}

void GraphicsObject::drawMultiLineText (const juce::String& text, const juce::var& startAndBaseline, int maxWidth,
                                        const juce::String& justificationName, float leading)
{
    // Read at once, as two ints, so unlike drawFittedText nothing of the script's array has to be
    // kept. The y is the baseline of the first line, not its top.
    const auto x = elementAsInt (startAndBaseline, 0), y = elementAsInt (startAndBaseline, 1);
    record ("drawMultiLineText", [text, x, y, maxWidth, j = justification (justificationName), leading] (juce::Graphics& g)
            { g.drawMultiLineText (text, x, y, maxWidth, j, leading); });
}

void GraphicsObject::drawMarkdownText (const juce::var& markdownRenderer)
{
    const auto* object = objectAs<MarkdownObject> (markdownRenderer);

    if (object == nullptr)
        return reportSoftError ("not a markdown renderer");

    const auto action = object->getAction();

    if (action->getArea().isEmpty())
        reportSoftError ("You have to call setTextBounds() before using this method");

    // Shared, not copied: a layer that holds it keeps it by its count, as the object does.
    record (action.get());
}

// Looks in the panel that owns this object, or else in an owner that offers loaded images. Any
// other owner is an error, and the invalid image returned makes drawImage show its placeholder.
juce::Image GraphicsObject::findImage (const juce::String& name)
{
    if (const auto* panel = dynamic_cast<ScriptPanel*> (parent.get()))
        return panel->getLoadedImage (name);

    if (const auto* source = dynamic_cast<LoadedImageSource*> (parent.get()))
        return source->findLoadedImage (name);

    reportSoftError ("drawImage is only allowed in a panel's paint routine");
    return {};
}

void GraphicsObject::drawImage (const juce::String& imageName, const juce::var& area, int, int yOffset)
{
    const auto image = findImage (imageName);
    // Read before the image is checked, and used only if there is one. The placeholder reads the
    // area again through fillRect and drawRect.
    const auto target = readArea (area);

    if (image.isValid())
    {
        // A found image with a target of no width records nothing. It also skips the placeholder,
        // which is for images that weren't found.
        if (target.getWidth() != 0.0f)
            record ("drawImage",
                    [image, target, source = ScriptedDrawActions::getImageSource (image, target, yOffset)] (juce::Graphics& g)
                    {
                        // juce draws this image between whole coordinates, so the target is
                        // converted and held within the int range.
                        const auto whole = [] (float value) { return ApiHelpers::toSafeInt ((double) value); };
                        g.drawImage (image, whole (target.getX()), whole (target.getY()), whole (target.getWidth()), whole (target.getHeight()),
                                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
                    });
        return;
    }

    // Draws a grey box with a black border and "XXX" in place of the image, so the gap is visible
    // in the interface as well as in the error message. The casts are needed because these
    // literals are too large for an int, and juce::var has no constructor for unsigned values.
    setColour ((juce::int64) 0xff808080);
    fillRect (area);
    setColour ((juce::int64) 0xff000000);
    drawRect (area, 1.0f);

    const auto font = juce::Font (14.0f);
    record ("setFont", [font] (juce::Graphics& g) { g.setFont (font); });
    drawText ("XXX", area);
    reportSoftError ("Image " + imageName + " not found");
}

void GraphicsObject::drawDropShadow (const juce::var& area, const juce::var& colour, int radius)
{
    const auto shadowColour = colourFromVar (colour);
    const auto target = ApiHelpers::getIntRectangleFromVar (area, &rectangleResult);

    // A shadow without a radius is the rectangle itself.
    if (radius < 1)
        return record ("drawDropShadow",
                       [shadowColour, target] (juce::Graphics& g)
                       {
                           // The shadow's colour must not stay behind as the current one, so the
                           // state is restored after the rectangle.
                           const juce::Graphics::ScopedSaveState state (g);
                           g.setColour (shadowColour);
                           g.fillRect (target);
                       });

    // The shadow has no offset of its own here. A script that wants one has to move the area.
    const juce::DropShadow shadow (shadowColour, radius, {});
    record ("drawDropShadow", [shadow, target] (juce::Graphics& g) { shadow.drawForRectangle (g, target); });
}

void GraphicsObject::drawDropShadowFromPath (const juce::var& path, const juce::var& area, const juce::var& colour, int radius,
                                             const juce::var& offset)
{
    if (objectAs<PathObject> (path) == nullptr)
        return;

    // The offset moves the target area, not the path: area [10, 10, 50, 50] with offset [0, 5]
    // becomes [10, 15, 50, 50]. The area is read as whole numbers, while the offset can have
    // fractions.
    const auto target =
        ApiHelpers::getIntRectangleFromVar (area, &rectangleResult).toFloat() + ApiHelpers::getPointFromVar (offset, &rectangleResult);
    record (new ScriptedDrawActions::drawDropShadowFromPath (copyPath (path), target, colourFromVar (colour), radius));
}

void GraphicsObject::addDropShadowFromAlpha (const juce::var& colour, int radius)
{
    record (new ScriptedDrawActions::addDropShadowFromAlpha (colourFromVar (colour), radius));
}

void GraphicsObject::drawFFTSpectrum (const juce::var& fft, const juce::var& area)
{
    const auto* source = objectAs<SpectrumImageSource> (fft);

    if (source == nullptr)
        return reportSoftError ("not a FFT object");

    // The target is rounded to the nearest whole rectangle before it is captured.
    const auto target = ApiHelpers::getRectangleFromVar (area).toNearestInt();
    // Image and quality are fetched while recording, so the action doesn't need the FFT object
    // when it is replayed.
    record ("drawFFTSpectrum",
            [image = source->getSpectrumImage(), quality = source->getSpectrumQuality(), target] (juce::Graphics& g)
            {
                // Nothing would be visible with an empty clip region, so the work of painting the
                // spectrum is saved.
                if (! g.getClipBounds().isEmpty())
                    Spectrum2D::paintSpectrum (g, image, target, quality);
            });
}

void GraphicsObject::drawSVG (const juce::var& svg, const juce::var& area, float opacity)
{
    if (objectAs<SVGObject> (svg) == nullptr)
        return reportSoftError ("not a SVG object");

    // The object is drawn as it is when the action is replayed, and kept alive until then.
    record ("drawSVG",
            [svg, a = ApiHelpers::getRectangleFromVar (area), o = std::clamp (sanitised (opacity), 0.0f, 1.0f)] (juce::Graphics& g)
            {
                // The value held is a plain script value, so it is cast again here.
                if (auto* object = objectAs<SVGObject> (svg))
                    object->draw (g, a, o);
            });
}

bool GraphicsObject::applyShader (const juce::var& shader, const juce::var& area)
{
    const auto* object = objectAs<ScriptShader> (shader);

    // A value that is no shader isn't reported as an error. The script can tell from the result,
    // where true means that the action was recorded, not that it has been drawn.
    if (object == nullptr)
        return false;

    record (new ScriptedDrawActions::addShader (handler, object->getState(), readArea (area).toNearestInt()));
    return true;
}

void GraphicsObject::drawRepaintMarker (const juce::String& label)
{
    record ("drawRepaintMarker", [name = label.isEmpty() ? juce::String ("anonymous repaint") : label] (juce::Graphics& g)
            { ScriptedDrawActions::drawRepaintMarker (g); });
}

//==============================================================================
juce::Rectangle<int> GraphicsObject::getComponentArea() const
{
    // The owner's own size, starting at 0, 0. If the owner is no component the rectangle is empty,
    // which addNoise reports as an invalid area.
    if (const auto* component = dynamic_cast<ScriptComponent*> (parent.get()))
        return { ApiHelpers::toSafeInt (component->getScriptObjectProperty (ScriptComponent::width)),
                 ApiHelpers::toSafeInt (component->getScriptObjectProperty (ScriptComponent::height)) };

    return {};
}

// Takes a number as the alpha for coloured noise over the whole component, or an object that can
// also set the scale, the area and whether the noise is monochrome.
void GraphicsObject::addNoise (const juce::var& data)
{
    // Inside this method the lambda hides the member functions of the same name, and both forms
    // end in it.
    const auto record = [this] (float alpha, float scale, juce::Rectangle<int> area, bool monochrome)
    { handler.addDrawAction (new ScriptedDrawActions::addNoise (alpha, scale, area, monochrome)); };

    if (data.isDouble())
    {
        const auto area = getComponentArea();

        if (area.getWidth() < 1 || area.getHeight() < 1)
            return reportSoftError ("No valid area for noise map specified");

        // Sanitised before it is clamped, because std::clamp would let a NaN through. An alpha of
        // 1.5 becomes 1.
        return record (std::clamp (sanitised ((float) data), 0.0f, 1.0f), 1.0f, area, false);
    }

    if (data.getDynamicObject() == nullptr)
        return;

    auto scale = (float) data.getProperty ("scaleFactor", 1.0);

    // -1 stands for the scale factor of the handler. It has to be replaced before the clamp below,
    // which would turn it into 0.125.
    if (scale == -1.0f)
        scale = handler.getScaleFactor();

    const auto areaValue = data.getProperty ("area", {});
    // An area given by the script wins. Without one the noise covers the component, as in the
    // number form.
    const auto area = areaValue.isArray() ? ApiHelpers::getIntRectangleFromVar (areaValue) : getComponentArea();

    if (area.getWidth() < 1 || area.getHeight() < 1)
        return reportSoftError ("Invalid area for noise map");

    // The scale is held between 0.125 and 2, including one taken from the handler: a factor of 3
    // is used as 2. Without "alpha" the noise is recorded with an alpha of 0.
    record (std::clamp (sanitised ((float) data.getProperty ("alpha", 0.0)), 0.0f, 1.0f), std::clamp (sanitised (scale), 0.125f, 2.0f), area,
            (bool) data.getProperty ("monochromatic", false));
}
} // namespace vexa::ScriptingObjects
