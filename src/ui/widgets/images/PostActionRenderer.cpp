/*
 * Applies effects to one image, each on the result of the one before. Most calls pass straight to
 * ImageEffects, while greying and masking work here on the premultiplied bytes. The image member
 * shares its pixels with the image given to the constructor, so changes show there at once. Masks
 * are drawn in entries of the caller's scratch stack, which each renderer uses from the first one
 * on.
 */
#include "ui/widgets/images/PostActionRenderer.h"

#include "ui/widgets/images/ImageEffects.h"

namespace vexa
{
namespace
{
using Bitmap = juce::Image::BitmapData;

template <typename Function>
void forEachPixel (juce::Image& image, Function&& function)
{
    if (! image.isARGB())
        return;

    const Bitmap bitmap (image, Bitmap::readWrite);

    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            function (*reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y)), x, y);
}
} // namespace

void PostActionRenderer::reserveScratch (int count)
{
    while (scratch.size() < count)
        scratch.add (std::make_unique<ScratchEntry>());
}

PostActionRenderer::ScratchEntry& PostActionRenderer::nextScratch()
{
    reserveScratch (1);
    // With two entries, successive calls give 0, 1, 1 and so on. Images needed at the same time
    // must be reserved beforehand.
    return *scratch[std::min (scratchIndex++, scratch.size() - 1)];
}

void PostActionRenderer::stackBlur (int radius) { ImageEffects::stackBlur (image, radius); }

void PostActionRenderer::boxBlur (int radius)
{
    if (radius != 0)
        stackBlur (radius);
}

void PostActionRenderer::applySharpness (int numPasses)
{
    // At most one of the two loops runs: a count of -2 skips this one and softens twice.
    for (int i = 0; i < numPasses; ++i)
        ImageEffects::sharpen (image);

    for (int i = 0; i > numPasses; --i)
        ImageEffects::soften (image);
}

void PostActionRenderer::applyGradientMap (const juce::ColourGradient& gradient)
{
    ImageEffects::applyGradientMap (image, gradient.getColour (0), gradient.getColour (1));
}

void PostActionRenderer::applyGamma (float gamma) { ImageEffects::applyGamma (image, gamma); }
void PostActionRenderer::applyHSL (float hue, float saturation, float lightness)
{
    ImageEffects::applyHSL (image, hue, saturation, lightness);
}
void PostActionRenderer::applySepia() { ImageEffects::applySepia (image); }

void PostActionRenderer::addNoise (float amount) { ImageEffects::addNoise (image, amount); }

void PostActionRenderer::desaturate()
{
    forEachPixel (image,
                  [] (juce::PixelARGB& p, int, int)
                  {
                      // Dividing before adding keeps the sum within a byte and no higher than the
                      // alpha. 200, 100 and 50 give 66 + 33 + 16 = 115.
                      const auto grey = (juce::uint8) (p.getRed() / 3 + p.getGreen() / 3 + p.getBlue() / 3);
                      p.setARGB (p.getAlpha(), grey, grey, grey);
                  });
}

void PostActionRenderer::applyMask (const juce::Path& path, bool invert)
{
    if (! image.isARGB())
        return;

    auto& mask = nextScratch().image;

    // A reused mask must be emptied, or the shape of an earlier pass would still count.
    if (mask.getBounds() == image.getBounds())
        mask.clear (mask.getBounds());
    else
        mask = juce::Image (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);

    {
        // The context ends with this block, so drawing is finished before the bytes are read.
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }

    const Bitmap coverage (mask, Bitmap::readOnly);

    forEachPixel (image,
                  [&] (juce::PixelARGB& p, int x, int y)
                  {
                      const auto kept = invert ? 255 - *coverage.getPixelPointer (x, y) : *coverage.getPixelPointer (x, y);
                      // Premultiplied colours must shrink with their alpha. With 128 kept at a
                      // smooth edge, an alpha of 255 becomes 128 and a colour of 200 becomes 100.
                      const auto scale = [kept] (int value) { return (juce::uint8) (value * kept / 255); };
                      p.setARGB (scale (p.getAlpha()), scale (p.getRed()), scale (p.getGreen()), scale (p.getBlue()));
                  });
}
} // namespace vexa
