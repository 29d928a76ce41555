/*
 * Carries out the recorded drawing that takes more than a single call on the context: film strip
 * frames, rectangles with single rounded corners, the repaint marker and two kinds of shadow. Both
 * shadows work at scaleFactor times the context's size and undo that scale when they draw, so that
 * they match the pixels of the screen.
 */
#include "scripting/graphics/ScriptedDrawActions.h"

#include "scripting/language/objects/ApiHelpers.h"

namespace vexa::ScriptedDrawActions
{
// Image width over area width gives the pixels for one unit, and the area's height times this
// gives the rows: an image 100 wide in an area of 50 by 40 has a ratio of 2 and takes 80 rows. The
// result is not cut to the image, so a large offset can reach past its last row.
juce::Rectangle<int> getImageSource (const juce::Image& image, juce::Rectangle<float> area, int yOffset)
{
    // Keeps the division below from a width of zero; a negative width gives an empty source too.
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

// The corner flags count only without allRounded. A path is built just for mixed corners, since
// the context has direct calls for the other two cases.
void fillRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, const Corners& corners)
{
    if (corners.allRounded)
        g.fillRoundedRectangle (area, corners.size);
    else if (corners.none())
        g.fillRect (area);
    else
        g.fillPath (corners.toPath (area));
}

// The plain rectangle keeps its line inside the area, while the rounded forms are stroked along
// the edge: a border of 4 then reaches 2 units beyond it.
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
    // An alpha of 76 out of 255, about 0.3, leaves the drawing beneath visible.
    g.fillAll (juce::Colour::fromHSV (hue, 0.33f, 0.5f, 76.0f / 255.0f));
}

//==============================================================================
void addDropShadowFromAlpha::perform (juce::Graphics& g)
{
    if (mainImage.getWidth() < 1 || mainImage.getHeight() < 1)
        return;

    // The image has scaleFactor pixels for one unit, so the context is scaled down and the radius
    // up: a radius of 10 at a factor of 2 becomes 20 pixels. The saved state takes the transform
    // back at the end, so later actions do not inherit it.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scaleFactor));

    // A radius that is cut to 0 draws nothing, as juce::DropShadow demands one above zero.
    if (const auto radius = (int) ((float) shadowRadius * scaleFactor); radius > 0)
        juce::DropShadow (shadowColour, radius, {}).drawForImage (g, mainImage);
}

void drawDropShadowFromPath::perform (juce::Graphics& g)
{
    // The blur reaches no farther than its largest radius, so a wider margin would only hold clear pixels.
    const auto radius = (float) std::clamp (blurRadius, 0, ImageEffects::maxBlurRadius);
    const auto scale = scaleFactor;
    const auto bounds = shape.getBounds();

    // Only the part that can show is drawn, with the margin that the blur pulls in from beyond it. However large the
    // area, the image is no larger than the clip.
    const auto shadowArea = target.expanded (radius);
    const auto drawn = shadowArea.getIntersection (g.getClipBounds().toFloat().expanded (radius)).getSmallestIntegerContainer();
    const auto width = ApiHelpers::toSafeInt ((double) drawn.getWidth() * scale),
               height = ApiHelpers::toSafeInt ((double) drawn.getHeight() * scale);

    // Must come before the divisions by the shape's width and height, and before an image is made,
    // which needs at least one pixel each way.
    if (width < 1 || height < 1 || bounds.isEmpty() || target.isEmpty() || g.getClipBounds().isEmpty())
        return;

    juce::Image image (juce::Image::ARGB, width, height, true);

    {
        // The Graphics lives in this block alone, so its drawing is complete before the blur works
        // on the pixels.
        const auto sx = target.getWidth() / bounds.getWidth(), sy = target.getHeight() / bounds.getHeight();
        juce::Graphics shadowGraphics (image);
        shadowGraphics.setColour (shadowColour);
        // Fits the shape to the target, moves the corner of drawn to the image's origin, then
        // scales to pixels. With a shape from x = 10, 20 wide, a target at 100, 40 wide, drawn at
        // 90 and a scale of 2, sx is 2 and the left edge goes from 10 to 20, then to 10, then to
        // pixel 20.
        shadowGraphics.fillPath (shape, juce::AffineTransform::scale (sx, sy)
                                            .translated (target.getX() - sx * bounds.getX() - (float) drawn.getX(),
                                                         target.getY() - sy * bounds.getY() - (float) drawn.getY())
                                            .scaled (scale));
    }

    if (blurRadius > 0)
        ImageEffects::stackBlur (image, blurRadius);

    // The image has the screen's pixels, so the context's scale is undone for it.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated ((float) drawn.getX(), (float) drawn.getY()));
}
} // namespace vexa::ScriptedDrawActions
