#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>

// From samples to what a thumbnail draws. Any thread.
namespace vexa::thumbnail
{
enum class DisplayMode
{
    Paths = 0,
    Downsampled = 1 ///< Keeps one or two values a pixel, and draws only the part that a viewport shows.
};

/** Any other value means never. */
enum class Symmetry
{
    Automatic = 0, ///< When more than 60 samples fall on a point.
    Never = 1,
    Always = 2
};

struct RenderOptions
{
    bool operator== (const RenderOptions&) const = default;

    /** Clips to -1 and 1. */
    float applyDisplayGain (float sample) const noexcept;

    DisplayMode displayMode = DisplayMode::Paths;
    float manualDownSampleFactor = -1.0f; ///< Pixels for each point of a path. -1 chooses by the width.
    int multithreadThreshold = 44100;     ///< Anything shorter is done on the spot.
    bool drawHorizontalLines = false;
    bool scaleVertically = false; ///< A channel's peak fills its lane.
    float displayGain = 1.0f;
    bool useRectList = false; ///< Set by the thumbnail: the downsampled values are drawn as bars.
    Symmetry forceSymmetry = Symmetry::Automatic;
    bool dynamicOptions = false; ///< Ask the look-and-feel again before each rebuild.
};

using Samples = std::span<const float>;

/** Polled while working. Once it answers true, the result is of no use. */
using ShouldStop = std::function<bool()>;

/** The waveform of a channel, stretched to fill an area that is widthInPixels physical pixels wide. */
juce::Path createPath (Samples, juce::Rectangle<float> area, float widthInPixels, const RenderOptions&, const ShouldStop&);

bool wantsBars (size_t numSamples, float widthInPixels) noexcept;
std::vector<float> downsample (Samples, float widthInPixels, const ShouldStop&);

/** The part of the downsampled values that lies in a range of the area's columns. */
juce::Path createVisiblePath (Samples, juce::Rectangle<int> area, juce::Range<int> columns, const RenderOptions&);
juce::RectangleList<int> createVisibleBars (Samples, juce::Rectangle<int> area, juce::Range<int> columns, const RenderOptions&);

/** The position itself if it is out of range or the sign never changes. */
int findNearestZeroCrossing (Samples, int position) noexcept;
} // namespace vexa::thumbnail
