/*
 * Changes the pixels of an image in place, by colour, by neighbourhood or by laying another image
 * over it. Except in the blur, pixels are read through load(), which undoes the premultiplication,
 * changed as plain floats and written by store(), which multiplies the alpha in again. A filter's
 * result may leave the range from 0 to 1, as store() brings it back. The blur works on the raw
 * bytes instead, first along the rows and then along the columns. Nothing is kept between calls.
 */
#include "ui/widgets/images/ImageEffects.h"

#include "base/values/FloatSanitizers.h"

namespace vexa::ImageEffects
{
namespace
{
using FloatSanitizers::toUnit;
using Bitmap = juce::Image::BitmapData;

/** Red, green and blue from 0 to 1, not premultiplied. */
using Rgb = std::array<float, 3>;

struct Pixel
{
    Rgb rgb;
    float alpha;
};

// load() and store() know only the two colour formats. A single-channel pixel is one byte, and
// reading it as either of them would run into its neighbours.
bool hasColour (const juce::Image& image) { return image.isValid() && ! image.isSingleChannel(); }

Pixel load (const Bitmap& bitmap, int x, int y) noexcept
{
    const auto convert = [] (const auto& p)
    {
        // A fully transparent pixel would divide 0 by 0; with 1 in place of its alpha it comes out
        // as black. A red byte of 64 under an alpha of 128 gives 0.5.
        const auto alpha = std::max (1.0f, (float) p.getAlpha());
        return Pixel { { toUnit (p.getRed() / alpha), toUnit (p.getGreen() / alpha), toUnit (p.getBlue() / alpha) },
                       p.getAlpha() / 255.0f };
    };

    const auto* bytes = bitmap.getPixelPointer (x, y);
    return bitmap.pixelFormat == juce::Image::ARGB ? convert (*reinterpret_cast<const juce::PixelARGB*> (bytes))
                                                   : convert (*reinterpret_cast<const juce::PixelRGB*> (bytes));
}

void store (const Bitmap& bitmap, int x, int y, Pixel pixel) noexcept
{
    // Colour and alpha are scaled and rounded alike, so no component ends up above the alpha, as
    // premultiplied pixels need. A red of 0.5 at an alpha of 0.5 becomes 64, and the alpha 128.
    const auto toByte = [alpha = toUnit (pixel.alpha)] (float value) { return (juce::uint8) (toUnit (value) * alpha * 255.0f + 0.5f); };
    const juce::PixelARGB packed (toByte (1.0f), toByte (pixel.rgb[0]), toByte (pixel.rgb[1]), toByte (pixel.rgb[2]));

    if (auto* bytes = bitmap.getPixelPointer (x, y); bitmap.pixelFormat == juce::Image::ARGB)
        reinterpret_cast<juce::PixelARGB*> (bytes)->set (packed);
    else
        reinterpret_cast<juce::PixelRGB*> (bytes)->set (packed);
}

// Each result is written before the next pixel is read, so the function must not depend on
// neighbours; convolve() is for that.
template <typename Function>
void changeEachPixel (juce::Image& image, Function&& change)
{
    if (! hasColour (image))
        return;

    const Bitmap bitmap (image, Bitmap::readWrite);

    for (int y = 0; y < bitmap.height; ++y)
    {
        for (int x = 0; x < bitmap.width; ++x)
        {
            auto pixel = load (bitmap, x, y);
            change (pixel);
            store (bitmap, x, y, pixel);
        }
    }
}

float dot (const Rgb& a, const Rgb& b) noexcept { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float getLuma (const Rgb& rgb) noexcept { return dot (rgb, { 0.299f, 0.587f, 0.114f }); }

/** Weighs a pixel's colour with its neighbours'. The edges repeat, and a transparent neighbour counts as the pixel itself. */
void convolve (juce::Image& image, const std::array<float, 9>& kernel)
{
    if (! hasColour (image))
        return;

    // The neighbours must be read as they were, while the image itself is already partly
    // overwritten.
    const auto original = image.createCopy();
    const Bitmap source (original, Bitmap::readOnly), target (image, Bitmap::readWrite);

    for (int y = 0; y < source.height; ++y)
    {
        for (int x = 0; x < source.width; ++x)
        {
            const auto centre = load (source, x, y);
            Rgb sum {};

            for (int i = 0; i < 9; ++i)
            {
                // i runs through the kernel row by row: 0 is the upper left neighbour, 4 the pixel
                // itself and 5 the one to its right.
                const auto other =
                    load (source, std::clamp (x + i % 3 - 1, 0, source.width - 1), std::clamp (y + i / 3 - 1, 0, source.height - 1));

                // A neighbour with an alpha of 0.25 counts for a quarter, and the pixel's own
                // colour fills the rest. Otherwise the black that load() gives for transparent
                // pixels would bleed into the edges of a shape.
                for (size_t c = 0; c < sum.size(); ++c)
                    sum[c] += kernel[(size_t) i] * std::lerp (centre.rgb[c], other.rgb[c], other.alpha);
            }

            store (target, x, y, { sum, centre.alpha });
        }
    }
}

/** A triangular window over one component of a row or column. Its sum moves on by the difference of its two halves. */
void blurLine (juce::uint8* bytes, int length, std::ptrdiff_t stride, int radius, std::vector<int>& padded)
{
    // The weights fall from reach in the middle to 0 at a distance of reach, and add up to reach
    // squared. For a radius of 2 they are 1, 2, 3, 2, 1, so a lone byte of 90 spreads to 10, 20,
    // 30, 20, 10.
    const auto reach = radius + 1;
    padded.resize ((size_t) (length + 2 * reach));
    auto* const line = padded.data() + reach;

    // Copied because the bytes are overwritten on the way. The end bytes repeat on both sides, so
    // the window needs no bounds checks.
    for (int i = -reach; i < length + reach; ++i)
        line[i] = bytes[std::clamp (i, 0, length - 1) * stride];

    int sum = 0, slope = 0;

    // slope is the bytes right of the centre minus the centre and those left of it, which is what
    // sum gains when the window moves by one. At i == reach the weight is 0 and the byte counts
    // for the slope alone.
    for (int i = -radius; i <= reach; ++i)
    {
        sum += line[i] * (reach - std::abs (i));
        slope += i > 0 ? line[i] : -line[i];
    }

    for (int i = 0, weight = reach * reach; i < length; ++i)
    {
        if (i > 0)
        {
            sum += slope;
            // One byte enters on the right, the new centre turns from plus to minus and so counts
            // twice, and the last one on the left loses its minus.
            slope += line[i + reach] - 2 * line[i] + line[i - reach];
        }

        bytes[i * stride] = (juce::uint8) ((sum + weight / 2) / weight);
    }
}

// The blend formulas take the source's component and then the backdrop's.
float overlay (float s, float b) { return b < 0.5f ? 2.0f * s * b : 1.0f - 2.0f * (1.0f - s) * (1.0f - b); }
// Black is tested first, so it stays black even under a white source. The second test avoids a
// division by 0.
float dodge (float s, float b) { return b <= 0.0f ? 0.0f : s >= 1.0f ? 1.0f : toUnit (b / (1.0f - s)); }
// Dodge on inverted values, so here a white backdrop stays white. A source of 0.5 over 0.75 gives
// 0.5.
float burn (float s, float b) { return 1.0f - dodge (1.0f - s, 1.0f - b); }
// Both branches meet at a source of 0.5, which leaves the backdrop as it is.
float vividLight (float s, float b) { return s < 0.5f ? burn (2.0f * s, b) : dodge (2.0f * s - 1.0f, b); }
float reflect (float s, float b) { return s >= 1.0f ? 1.0f : b * b / (1.0f - s); }

// blend() uses the mode as an index, so the entries must follow the order of BlendMode. A formula
// may leave the range from 0 to 1, as a sum does; blend() limits the result before mixing it in.
constexpr std::pair<const char*, float (*) (float, float)> blendModes[] = {
    { "Normal", [] (float s, float) { return s; } },
    { "Lighten", [] (float s, float b) { return std::max (s, b); } },
    { "Darken", [] (float s, float b) { return std::min (s, b); } },
    { "Multiply", [] (float s, float b) { return s * b; } },
    { "Average", [] (float s, float b) { return (s + b) * 0.5f; } },
    { "Add", [] (float s, float b) { return s + b; } },
    { "Subtract", [] (float s, float b) { return b - s; } },
    { "Difference", [] (float s, float b) { return std::abs (b - s); } },
    { "Negation", [] (float s, float b) { return 1.0f - std::abs (1.0f - s - b); } },
    { "Screen", [] (float s, float b) { return s + b - s * b; } },
    { "Exclusion", [] (float s, float b) { return s + b - 2.0f * s * b; } },
    { "Overlay", overlay },
    { "SoftLight", [] (float s, float b) { return (1.0f - 2.0f * s) * b * b + 2.0f * s * b; } },
    { "HardLight", [] (float s, float b) { return overlay (b, s); } },
    { "ColorDodge", dodge },
    { "ColorBurn", burn },
    { "LinearDodge", [] (float s, float b) { return s + b; } },
    { "LinearBurn", [] (float s, float b) { return s + b - 1.0f; } },
    { "LinearLight", [] (float s, float b) { return b + 2.0f * s - 1.0f; } },
    { "VividLight", vividLight },
    { "PinLight", [] (float s, float b) { return s < 0.5f ? std::min (b, 2.0f * s) : std::max (b, 2.0f * s - 1.0f); } },
    { "HardMix", [] (float s, float b) { return vividLight (s, b) < 0.5f ? 0.0f : 1.0f; } },
    { "Reflect", reflect },
    { "Glow", [] (float s, float b) { return reflect (b, s); } },
    { "Phoenix", [] (float s, float b) { return 1.0f - std::abs (s - b); } }
};

// This compares only the count, with Phoenix as the last mode. The order has to be kept by hand.
static_assert (std::size (blendModes) == (size_t) BlendMode::Phoenix + 1);
} // namespace

void stackBlur (juce::Image& image, int radius)
{
    if (image.isNull())
        return;

    const Bitmap bitmap (image, Bitmap::readWrite);
    std::vector<int> padded;
    radius = std::clamp (radius, 2, maxBlurRadius);

    // Colour and alpha bytes get the same weights, so no premultiplied colour rises above its
    // alpha.
    for (int component = 0; component < bitmap.pixelStride; ++component)
    {
        for (int y = 0; y < bitmap.height; ++y)
            blurLine (bitmap.getPixelPointer (0, y) + component, bitmap.width, bitmap.pixelStride, radius, padded);

        for (int x = 0; x < bitmap.width; ++x)
            blurLine (bitmap.getPixelPointer (x, 0) + component, bitmap.height, bitmap.lineStride, radius, padded);
    }
}

// The kernel adds up to 1, so an even area stays as it is and only differences from the four
// direct neighbours grow.
void sharpen (juce::Image& image) { convolve (image, { 0.0f, -1.0f, 0.0f, -1.0f, 5.0f, -1.0f, 0.0f, -1.0f, 0.0f }); }

void soften (juce::Image& image)
{
    std::array<float, 9> box;
    box.fill (1.0f / 9.0f);
    convolve (image, box);
}

void applyGamma (juce::Image& image, float gamma)
{
    changeEachPixel (image,
                     [gamma] (Pixel& pixel)
                     {
                         for (auto& value : pixel.rgb)
                             value = std::pow (value, gamma);
                     });
}

void applyHSL (juce::Image& image, float hue, float saturation, float lightness)
{
    const auto turn = std::isfinite (hue) ? hue / 360.0f : 0.0f;

    changeEachPixel (image,
                     [=] (Pixel& pixel)
                     {
                         // Skipped without a turn, because juce::Colour holds 8 bits per component
                         // and would round the colour for nothing.
                         if (turn != 0.0f)
                         {
                             const auto colour =
                                 juce::Colour::fromFloatRGBA (pixel.rgb[0], pixel.rgb[1], pixel.rgb[2], 1.0f).withRotatedHue (turn);
                             pixel.rgb = { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() };
                         }

                         // The grey is taken once, before the loop changes the components it comes
                         // from. With a grey of 0.4, a component of 0.6 goes to 0.8 at a
                         // saturation of 200, and a lightness of -50 then halves it to 0.4.
                         for (const auto grey = getLuma (pixel.rgb); auto& value : pixel.rgb)
                             value = std::lerp (toUnit (std::lerp (grey, value, std::max (0.0f, saturation / 100.0f))),
                                                lightness > 0.0f ? 1.0f : 0.0f, toUnit (std::abs (lightness) / 100.0f));
                     });
}

void applySepia (juce::Image& image)
{
    changeEachPixel (image,
                     [] (Pixel& p) {
                         // All three sums use the old colour, which is replaced only afterwards.
                         // The red and green weights add up to more than 1, so white is limited
                         // there and keeps 0.937 of its blue.
                         p.rgb = { dot (p.rgb, { 0.393f, 0.769f, 0.189f }), dot (p.rgb, { 0.349f, 0.686f, 0.168f }),
                                   dot (p.rgb, { 0.272f, 0.534f, 0.131f }) };
                     });
}

void addNoise (juce::Image& image, float amount)
{
    juce::Random random;

    // The step goes to the colour before its alpha: added to premultiplied bytes, it would lift them above the alpha.

    changeEachPixel (image,
                     [&] (Pixel& p)
                     {
                         // One step for all three components. With an amount of 0.5, a random
                         // value of 0.75 gives 32 of 255.
                         const auto offset = (float) juce::roundToInt ((2.0f * random.nextFloat() - 1.0f) * amount * 128.0f) / 255.0f;

                         for (auto& component : p.rgb)
                             component += offset;
                     });
}

void applyGradientMap (juce::Image& image, juce::Colour dark, juce::Colour bright)
{
    changeEachPixel (
        image,
        [=] (Pixel& pixel)
        {
            const auto colour = dark.interpolatedWith (bright, getLuma (pixel.rgb));
            pixel = { { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() }, pixel.alpha * colour.getFloatAlpha() };
        });
}

juce::StringArray getBlendModeNames()
{
    juce::StringArray names;

    for (const auto& mode : blendModes)
        names.add (mode.first);

    return names;
}

void blend (juce::Image& target, const juce::Image& source, BlendMode mode, float opacity, juce::Point<int> position)
{
    // Cast to an unsigned type, a negative mode becomes a large one, so one comparison covers both
    // ends of the table.
    if (! hasColour (target) || ! hasColour (source) || (size_t) mode >= std::size (blendModes))
        return;

    const auto formula = blendModes[(size_t) mode].second;
    // In the target's coordinates, so the position is taken off again to read the source. Without
    // an overlap the loops don't run.
    const auto area = target.getBounds().getIntersection (source.getBounds() + position);
    const Bitmap above (source, Bitmap::readOnly), below (target, Bitmap::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto top = load (above, x - position.x, y - position.y);
            const auto coverage = top.alpha * toUnit (opacity);

            // This also prevents 0 / 0 in the division by alpha below, where both pixels are
            // transparent.
            if (coverage == 0.0f)
                continue;

            auto pixel = load (below, x, y);
            const auto alpha = std::lerp (pixel.alpha, 1.0f, coverage);

            for (size_t c = 0; c < pixel.rgb.size(); ++c)
            {
                const auto mixed = std::lerp (top.rgb[c], toUnit (formula (top.rgb[c], pixel.rgb[c])), pixel.alpha);
                // The share is the source's part of the combined alpha. A coverage of 0.5 over an
                // alpha of 0.5 gives 0.75 in all, so the new colour counts for two thirds.
                pixel.rgb[c] = std::lerp (pixel.rgb[c], mixed, coverage / alpha);
            }

            store (below, x, y, { pixel.rgb, alpha });
        }
    }
}
} // namespace vexa::ImageEffects
