/*
 * Makes images of random pixels and keeps up to 32 of them, to be found again by size and kind.
 * Drawing asks for a map of the scaled size and stretches it over the area.
 */
#include "ui/controls/drawing/NoiseMapManager.h"

namespace vexa
{
namespace
{
/** A panel that is being resized asks for a new size at each step. */
constexpr size_t maxNumMaps = 32;

juce::Image createNoise (int width, int height, bool monochrome)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // The fixed seed gives the same pixels even when a dropped map has to be made again.
    juce::Random random (1);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (
                x, y, monochrome ? juce::Colour::greyLevel (random.nextFloat()) : juce::Colour ((juce::uint32) random.nextInt()));

    return image;
}
} // namespace

juce::Image NoiseMapManager::getNoiseMap (juce::Rectangle<int> area, bool monochrome)
{
    if (area.isEmpty())
        return {};

    for (const auto& map : maps)
        if (map.monochrome == monochrome && map.image.getBounds() == area.withZeroOrigin())
            return map.image;

    // The map that was made first goes, however recently it was used.
    if (maps.size() == maxNumMaps)
        maps.erase (maps.begin());

    maps.push_back ({ createNoise (area.getWidth(), area.getHeight(), monochrome), monochrome });
    return maps.back().image;
}

void NoiseMapManager::drawNoiseMap (juce::Graphics& g, juce::Rectangle<int> area, float opacity, bool monochrome, float scale)
{
    const juce::Graphics::ScopedSaveState state (g);

    // Only the alpha of this colour matters: it sets the opacity of the image.
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // At scale 0.5 an area of 100 by 50 gets a map of 50 by 25, so each grain covers 2 by 2 units.
    g.drawImage (getNoiseMap ((area.withZeroOrigin().toFloat() * scale).getSmallestIntegerContainer(), monochrome), area.toFloat());
}
} // namespace vexa
