#pragma once

#include "ui/controls/drawing/DrawActions.h"

#include <functional>

/** The actions that a script's Graphics object records. Each keeps copies of what it draws, so a later change to a
    script's path or colour leaves a recording as it was.
*/
namespace vexa::ScriptedDrawActions
{
using DrawActions::ActionBase;

/** Most actions are a few values and one call on the context, held together in a function. */
class Drawing final : public ActionBase
{
public:
    using Function = std::function<void (juce::Graphics&)>;

    Drawing (const juce::Identifier& methodName, Function function) : name (methodName), draw (std::move (function)) {}

    juce::Identifier getName() const override { return name; }
    void perform (juce::Graphics& g) override { draw (g); }

private:
    const juce::Identifier name;
    const Function draw;
};

/** Where a film strip's frame is taken from: the image's full width, and the rows from the offset down, in the area's proportions. */
juce::Rectangle<int> getImageSource (const juce::Image&, juce::Rectangle<float> area, int yOffset);

/** The corners of a rounded rectangle. Without allRounded only the flagged ones are curved. */
struct Corners
{
    float size = 0.0f;
    bool allRounded = true;
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;

    bool none() const noexcept { return ! allRounded && ! (topLeft || topRight || bottomLeft || bottomRight); }
    juce::Path toPath (juce::Rectangle<float>) const;
};

void fillRoundedRect (juce::Graphics&, juce::Rectangle<float>, const Corners&);
void drawRoundedRectangle (juce::Graphics&, juce::Rectangle<float>, const Corners&, float borderSize);

/** The hue is random at each replay, so that a person sees which panels repaint. */
void drawRepaintMarker (juce::Graphics&);

/** A shadow from the alpha of all that the component has drawn so far. */
class addDropShadowFromAlpha final : public ActionBase
{
public:
    addDropShadowFromAlpha (juce::Colour colour, int radius) : shadowColour (colour), shadowRadius (radius) {}

    juce::Identifier getName() const override { return "addDropShadowFromAlpha"; }
    bool wantsCachedImage() const override { return true; }
    void perform (juce::Graphics&) override;

private:
    const juce::Colour shadowColour;
    const int shadowRadius;
};

/** A blurred copy of a path, fitted into an area, drawn at the resolution of the screen. */
class drawDropShadowFromPath final : public ActionBase
{
public:
    drawDropShadowFromPath (juce::Path path, juce::Rectangle<float> area, juce::Colour colour, int radius)
        : shape (std::move (path)), target (area), shadowColour (colour), blurRadius (radius)
    {
    }

    juce::Identifier getName() const override { return "drawDropShadowFromPath"; }
    void perform (juce::Graphics&) override;

private:
    const juce::Path shape;
    const juce::Rectangle<float> target;
    const juce::Colour shadowColour;
    const int blurRadius;
};

/** Grain over an area, from the noise maps that all handlers share. */
class addNoise final : public ActionBase
{
public:
    addNoise (float opacity, float grainScale, juce::Rectangle<int> area, bool isMonochrome)
        : alpha (opacity), scale (grainScale), bounds (area), monochrome (isMonochrome)
    {
    }

    juce::Identifier getName() const override { return "addNoise"; }
    void perform (juce::Graphics& g) override { manager->drawNoiseMap (g, bounds, alpha, monochrome, scale); }

private:
    juce::SharedResourcePointer<NoiseMapManager> manager;
    const float alpha, scale;
    const juce::Rectangle<int> bounds;
    const bool monochrome;
};
} // namespace vexa::ScriptedDrawActions
