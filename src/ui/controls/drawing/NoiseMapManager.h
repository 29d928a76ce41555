#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Keeps images of noise by size and kind, so that a grain neither costs time nor flickers at each repaint. Message thread. */
class NoiseMapManager
{
public:
    /** Always the same pixels for a size and kind. Null for an empty area. */
    juce::Image getNoiseMap (juce::Rectangle<int> area, bool monochrome);

    /** The scale is the number of grains for each unit of the area. */
    void drawNoiseMap (juce::Graphics&, juce::Rectangle<int> area, float opacity, bool monochrome, float scale);

private:
    struct NoiseMap
    {
        juce::Image image;
        bool monochrome;
    };

    std::vector<NoiseMap> maps;
};
} // namespace vexa
