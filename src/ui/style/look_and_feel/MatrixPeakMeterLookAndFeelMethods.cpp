/*
 * Paints level bars for any number of channels, side by side in lanes that share the component's
 * area equally. Each lane shows the current peak as a bar growing from the bottom or the left, and
 * a marker for the held maximum on top of it. Colours are looked up on the meter component for
 * each stretch, so nothing is kept between calls.
 */
#include "ui/style/look_and_feel/MatrixPeakMeterLookAndFeelMethods.h"

namespace vexa
{
namespace
{
/** JUCE asserts when asked for a colour that nobody has set. */
juce::Colour findColourOrNone (const juce::Component& component, int colourId)
{
    // The component's own colour counts first, then its look-and-feel's. If neither is set, the
    // transparent result makes the fill invisible.
    const auto isSet = component.isColourSpecified (colourId) || component.getLookAndFeel().isColourSpecified (colourId);
    return isSet ? component.findColour (colourId) : juce::Colour();
}
} // namespace

void MatrixPeakMeterLookAndFeelMethods::drawMatrixPeakMeter (juce::Graphics& g, std::span<const float> peaks, std::span<const float> maxima,
                                                             bool isVertical, float segmentSize, float gap, juce::Component& meter)
{
    g.fillAll (findColourOrNone (meter, backgroundColourId));

    auto area = meter.getLocalBounds().toFloat().reduced (gap);
    const auto length = isVertical ? area.getHeight() : area.getWidth();
    // One gap is added because n lanes have only n - 1 gaps between them. With two peaks, a width
    // of 16 and a gap of 2, the pitch is 9 and each lane is 7 wide: 7 + 2 + 7 = 16.
    const auto pitch = ((isVertical ? area.getWidth() : area.getHeight()) + gap) / (float) std::max<size_t> (1, peaks.size());

    for (size_t channel = 0; channel < peaks.size() && pitch > gap; ++channel)
    {
        const auto lane =
            isVertical ? area.removeFromLeft (pitch).withWidth (pitch - gap) : area.removeFromTop (pitch).withHeight (pitch - gap);
        const auto peak = std::clamp (peaks[channel], 0.0f, 1.0f);
        const auto maximum = channel < maxima.size() ? std::clamp (maxima[channel], 0.0f, 1.0f) : 0.0f;

        const auto fillStretch = [&] (int colourId, float start, float size)
        {
            // A vertical lane measures start from its bottom edge, so y is counted backwards.
            const auto stretch = isVertical ? lane.withY (lane.getBottom() - start - size).withHeight (size)
                                            : lane.withX (lane.getX() + start).withWidth (size);
            g.setColour (findColourOrNone (meter, colourId));
            g.fillRect (stretch.getIntersection (lane));
        };

        if (segmentSize < 1.0f)
        {
            constexpr auto markerSize = 2.0f;
            fillStretch (laneColourId, 0.0f, length);
            fillStretch (levelColourId, 0.0f, peak * length);

            if (maximum > 0.0f)
                fillStretch (maximumColourId, std::min (maximum * length, length - markerSize), markerSize);

            continue;
        }

        const auto step = segmentSize + std::max (0.0f, gap);
        // Rounding can add a segment that overhangs: length 98 and step 5 give 20 segments, the
        // last from 95 to 99 if it is 4 long. fillStretch() cuts it at 98.
        const auto count = juce::roundToInt (length / step), numLit = juce::roundToInt ((float) count * peak);

        for (int i = 0; i < count; ++i)
            fillStretch (i < numLit ? levelColourId : laneColourId, (float) i * step, segmentSize);

        // Limited to the last segment, since a maximum of 1 would give the index count, one past
        // the end.
        if (maximum > 0.0f && count > 0)
            fillStretch (maximumColourId, (float) std::min (juce::roundToInt ((float) count * maximum), count - 1) * step, segmentSize);
    }
}
} // namespace vexa
