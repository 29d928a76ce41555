/*
 * Attaches effects to the layer that is open in the draw handler, to be run when that layer is
 * rendered. The effect methods wrap their values in a lambda and hand it to addEffect(), which
 * queues it on the current layer or reports a soft error; applyMask() makes the same check itself,
 * as it queues an action of another type. A layer must therefore be begun first. The lambdas hold
 * copies of their values, since they run after the method has returned.
 */
#include "scripting/graphics/GraphicsObject.h"

#include "base/values/ScriptColour.h"
#include "scripting/graphics/GraphicsArguments.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedPostDrawActions.h"

// Layers, and the effects that are applied to a layer once it is drawn.
namespace vexa::ScriptingObjects
{
using namespace GraphicsArguments;

void GraphicsObject::beginBlendLayer (const juce::String& blendMode, float alpha)
{
    // Not clamped, but a NaN would reach the pixels.
    handler.beginBlendLayer (blendMode, sanitised (alpha));
}

// The complaint comes from the caller, so that the script reads which effect lacked its layer.
// Without a layer the effect is dropped, not kept for the next one.
bool GraphicsObject::addEffect (const juce::Identifier& methodName, std::function<void (PostActionRenderer&)> effect,
                                const juce::String& complaint)
{
    auto* layer = handler.getCurrentLayer();

    if (layer == nullptr)
    {
        reportSoftError (complaint);
        return false;
    }

    layer->addPostAction (new ScriptedPostDrawActions::Effect (methodName, std::move (effect)));
    return true;
}

// The radius is limited while recording, so the renderer gets 0 to 100: 250 becomes 100 and -5
// becomes 0.
void GraphicsObject::gaussianBlur (int radius)
{
    addEffect (
        "guassianBlur", [r = std::clamp (radius, 0, 100)] (PostActionRenderer& p) { p.gaussianBlur (r); },
        "You need to create a layer for gaussian blur");
}

void GraphicsObject::boxBlur (int radius)
{
    addEffect (
        "boxBlur", [r = std::clamp (radius, 0, 100)] (PostActionRenderer& p) { p.boxBlur (r); }, "You need to create a layer for box blur");
}

void GraphicsObject::desaturate()
{
    addEffect (
        "desaturate", [] (PostActionRenderer& p) { p.desaturate(); }, "You need to create a layer for desaturating");
}

void GraphicsObject::applyHSL (float hue, float saturation, float lightness)
{
    // The default capture takes just the three floats. Naming a member in the lambda would capture
    // this as well, and tie the queued effect to the lifetime of this object.
    addEffect (
        "applyHSL", [=] (PostActionRenderer& p) { p.applyHSL (hue, saturation, lightness); },
        "You need to create a layer for applying HSL");
}

void GraphicsObject::applyGamma (float gamma)
{
    addEffect (
        "applyGamma", [gamma] (PostActionRenderer& p) { p.applyGamma (gamma); }, "You need to create a layer for applying gamma");
}

void GraphicsObject::applyGradientMap (const juce::var& darkColour, const juce::var& brightColour)
{
    // The gradient runs from the dark colour at y = 0 to the bright one at y = 1. Both colours are
    // read from the script values here, so a later change to those values does not reach the
    // queued effect.
    const juce::ColourGradient gradient (colourFromVar (darkColour), 0.0f, 0.0f, colourFromVar (brightColour), 0.0f, 1.0f, false);
    addEffect (
        "applyGradientMap", [gradient] (PostActionRenderer& p) { p.applyGradientMap (gradient); },
        "You need to create a layer for applyGradientMap");
}

void GraphicsObject::applySharpness (int amount)
{
    addEffect (
        "applySharpness", [amount] (PostActionRenderer& p) { p.applySharpness (amount); }, "You need to create a layer for applySharpness");
}

void GraphicsObject::applySepia()
{
    addEffect (
        "applySepia", [] (PostActionRenderer& p) { p.applySepia(); }, "You need to create a layer for applySepia");
}

void GraphicsObject::applyVignette (float, float, float)
{
    // The values are kept by no one: a vignette leaves the layer as it is.
    addEffect (
        "applyVignette", [] (PostActionRenderer&) {}, "You need to create a layer for applyVignette");
}

void GraphicsObject::applyMask (const juce::var& pathObject, const juce::var& area, bool invert)
{
    auto* layer = handler.getCurrentLayer();

    if (layer == nullptr)
        return reportSoftError ("You need to create a layer for applying a mask");

    // With neither a layer nor a valid path, only the missing layer is reported.
    if (objectAs<PathObject> (pathObject) == nullptr)
        return reportSoftError ("No valid path object supplied");

    // This is a copy, so that fitting it leaves the script's path as it was and the same object
    // can mask another area.
    auto path = objectAs<PathObject> (pathObject)->getPath();
    const auto target = readArea (area);

    // A mask without extent keeps nothing, or all when it is inverted.
    if (const auto bounds = path.getBounds(); bounds.isEmpty())
        path.clear();
    else
        path.applyTransform (fitInto (bounds, target));

    layer->addPostAction (new ScriptedPostDrawActions::applyMask (std::move (path), invert));
}
} // namespace vexa::ScriptingObjects
