#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Runs one pass of effects over a layer's pixels. Whoever paints the layer keeps the scratch stack from pass to pass. */
class PostActionRenderer
{
public:
    struct ScratchEntry
    {
        juce::Image image;
    };

    using ScratchStack = juce::OwnedArray<ScratchEntry>;

    PostActionRenderer (ScratchStack& stack, juce::Image& target) : scratch (stack), image (target) {}

    void reserveScratch (int count);

    /** Past the end of the stack, it is the last entry again. */
    ScratchEntry& nextScratch();

    /** Blurs by at least two pixels. The other two are the same, but do nothing for a radius of 0. */
    void stackBlur (int radius);
    void boxBlur (int radius);
    void gaussianBlur (int radius) { boxBlur (radius); }

    /** Below 0 it softens. */
    void applySharpness (int numPasses);

    /** Only the first two colours count. */
    void applyGradientMap (const juce::ColourGradient&);
    void applyGamma (float gamma);
    void applyHSL (float hue, float saturation, float lightness);
    void applySepia();

    void addNoise (float amount);

    // These two need an image with an alpha channel.
    void desaturate();

    /** Keeps what lies inside the path, which is in the image's pixels. */
    void applyMask (const juce::Path&, bool invert);

private:
    ScratchStack& scratch;
    int scratchIndex = 0;
    juce::Image image;
};
} // namespace vexa
