#pragma once

#include <juce_graphics/juce_graphics.h>

/** Filters that change an image in place, on the calling thread. All but the blur leave a single-channel image as it is. */
namespace vexa::ImageEffects
{
constexpr int maxBlurRadius = 254;

/** The radius is held within 2 to maxBlurRadius. */
void stackBlur (juce::Image&, int radius);

void sharpen (juce::Image&);
void soften (juce::Image&);

/** Raises each component to this power, so above 1 darkens. */
void applyGamma (juce::Image&, float gamma);

/** Hue in degrees; saturation in percent, where 100 changes nothing; lightness from -100 (black) to 100 (white). */
void applyHSL (juce::Image&, float hue, float saturation, float lightness);

void applySepia (juce::Image&);

/** Moves each pixel's grey level by a random step of up to amount x 128 of 255, either way. */
void addNoise (juce::Image&, float amount);

/** Replaces each pixel by the colour that lies as far from dark to bright as the pixel is bright. */
void applyGradientMap (juce::Image&, juce::Colour dark, juce::Colour bright);

// clang-format off
enum class BlendMode
{
    Normal, Lighten, Darken, Multiply, Average, Add, Subtract, Difference, Negation, Screen, Exclusion, Overlay, SoftLight,
    HardLight, ColorDodge, ColorBurn, LinearDodge, LinearBurn, LinearLight, VividLight, PinLight, HardMix, Reflect, Glow, Phoenix
};
// clang-format on

/** In the order of the modes. */
juce::StringArray getBlendModeNames();

/** Lays the source over the target with its corner at a position. Where the target is transparent, the source shows as it is.
    A mode that is not in the list changes nothing.
*/
void blend (juce::Image& target, const juce::Image& source, BlendMode, float opacity = 1.0f, juce::Point<int> position = {});
} // namespace vexa::ImageEffects
