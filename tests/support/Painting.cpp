/*
 * Paints components into images in memory and inspects the pixels, so that tests can check drawing
 * without reading the screen. Pictures can also be written to a folder that an environment
 * variable names.
 */
#include "support/Painting.h"

namespace vexa::test
{
juce::Image paintToImage (juce::Component& component, float scale)
{
    // The image grows with the scale: 200 by 100 at 1.5 gives 300 by 150, and the transform below
    // enlarges the drawing to match.
    const auto bounds = (component.getLocalBounds().toFloat() * scale).toNearestInt();
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // With true, JUCE ignores the component's own alpha, so a faded component is painted in full.
    component.paintEntireComponent (g, true);
    return image;
}

void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXA_PICTURES", {});

    // Without the variable nothing is written, so tests can call this unconditionally.
    if (folder.isEmpty())
        return;

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);

    // A relative folder is taken from the working directory, an absolute one as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name + ".png");
    file.create();
    file.replaceWithData (png.getData(), png.getDataSize());
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto isNear = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    // Keeps the reads inside the image; an area wholly outside it counts 0.
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = pixels.getPixelColour (x, y);

            // All four channels must match, limits included: with a tolerance of 10, 245 counts as
            // 255 but 244 does not.
            if (isNear (pixel.getAlpha(), colour.getAlpha()) && isNear (pixel.getRed(), colour.getRed())
                && isNear (pixel.getGreen(), colour.getGreen()) && isNear (pixel.getBlue(), colour.getBlue()))
                ++count;
        }

    return count;
}

bool haveSamePixels (const juce::Image& a, const juce::Image& b)
{
    // The loops below use the size of a for both images, so a smaller b would be read out of
    // bounds.
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly), second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return false;

    return true;
}
} // namespace vexa::test
