#include "scripting/graphics/ScriptedDrawActions.h"

#include "scripting/language/objects/ApiHelpers.h"

namespace vexa::ScriptedDrawActions
{
juce::Rectangle<int> getImageSource (const juce::Image& image, juce::Rectangle<float> area, int yOffset)
{
    if (area.getWidth() <= 0.0f)
        return {};

    const auto ratio = (float) ((double) image.getWidth() / (double) area.getWidth());
    return { 0, yOffset, image.getWidth(), ApiHelpers::toSafeInt ((double) ratio * (double) area.getHeight()) };
}

juce::Path Corners::toPath (juce::Rectangle<float> area) const
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), size, size, topLeft, topRight, bottomLeft,
                              bottomRight);
    return path;
}

void fillRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, const Corners& corners)
{
    if (corners.allRounded)
        g.fillRoundedRectangle (area, corners.size);
    else if (corners.none())
        g.fillRect (area);
    else
        g.fillPath (corners.toPath (area));
}

void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, const Corners& corners, float borderSize)
{
    if (corners.allRounded)
        g.drawRoundedRectangle (area, corners.size, borderSize);
    else if (corners.none())
        g.drawRect (area, borderSize);
    else
        g.strokePath (corners.toPath (area), juce::PathStrokeType (borderSize));
}

void drawRepaintMarker (juce::Graphics& g)
{
    const auto hue = juce::Random::getSystemRandom().nextFloat();
    g.fillAll (juce::Colour::fromHSV (hue, 0.33f, 0.5f, 76.0f / 255.0f));
}

//==============================================================================
void addDropShadowFromAlpha::perform (juce::Graphics& g)
{
    if (mainImage.getWidth() < 1 || mainImage.getHeight() < 1)
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scaleFactor));

    if (const auto radius = (int) ((float) shadowRadius * scaleFactor); radius > 0)
        juce::DropShadow (shadowColour, radius, {}).drawForImage (g, mainImage);
}

void drawDropShadowFromPath::perform (juce::Graphics& g)
{
    const auto radius = (float) blurRadius;
    const auto scale = scaleFactor;
    const auto fitted = juce::Rectangle (radius, radius, target.getWidth(), target.getHeight()) * scale;
    const auto bounds = shape.getBounds();

    const auto shadowArea =
        juce::Rectangle (target.getX() - radius, target.getY() - radius, std::max (0.0f, target.getWidth() + 2.0f * radius),
                         std::max (0.0f, target.getHeight() + 2.0f * radius));
    const auto width = ApiHelpers::toSafeInt ((double) (shadowArea.getWidth() * scale)),
               height = ApiHelpers::toSafeInt ((double) (shadowArea.getHeight() * scale));

    if (width < 1 || height < 1 || bounds.isEmpty() || g.getClipBounds().isEmpty())
        return;

    juce::Image image (juce::Image::ARGB, width, height, true);

    {
        const auto sx = fitted.getWidth() / bounds.getWidth(), sy = fitted.getHeight() / bounds.getHeight();
        juce::Graphics shadowGraphics (image);
        shadowGraphics.setColour (shadowColour);
        shadowGraphics.fillPath (shape, juce::AffineTransform::scale (sx, sy).translated (fitted.getX() - sx * bounds.getX(),
                                                                                          fitted.getY() - sy * bounds.getY()));
    }

    if (blurRadius > 0)
        ImageEffects::stackBlur (image, blurRadius);

    // The image has the screen's pixels, so the context's scale is undone for it.
    g.drawImageTransformed (
        image, juce::AffineTransform::scale (1.0f / scale).translated ((float) ApiHelpers::toSafeInt ((double) shadowArea.getX()),
                                                                      (float) ApiHelpers::toSafeInt ((double) shadowArea.getY())));
}
} // namespace vexa::ScriptedDrawActions
