/*
 * Reduces samples to minima, maxima or peaks per step and turns them into paths or bars. There are
 * two routes. createPath() draws a whole channel in one go, as a mirrored envelope, a two-sided
 * outline or a line through the samples. The other calls downsample() once and then
 * createVisiblePath() or createVisibleBars() for the columns in view. Paths are built in arbitrary
 * units around an invisible frame and stretched to the area last. No state is kept between calls,
 * and findNearestZeroCrossing() stands apart from the drawing.
 */
#include "ui/widgets/audio/ThumbnailShapes.h"

#include "base/values/FloatSanitizers.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa::thumbnail
{
namespace
{
constexpr int maxSamplesPerOutlinePoint = 60, maxSamplesPerLinePixel = 20;

/** The envelope overshoots the frame of the path, so any peak above -20 dB ends up filling the lane. */
constexpr float envelopeMagnification = 10.0f;

// The start must not lie beyond the end, as the unsigned subtraction would wrap. The length may:
// of 100 samples, start 90 and length 25 read the last 10.
juce::Range<float> findLevels (Samples samples, size_t start, size_t length) noexcept
{
    return juce::FloatVectorOperations::findMinAndMax (samples.data() + start, std::min (length, samples.size() - start));
}

float getPeak (juce::Range<float> levels) noexcept { return std::max (-levels.getStart(), levels.getEnd()); }

size_t getSamplesPerPixel (size_t numSamples, float widthInPixels) noexcept
{
    // This rounds to 0 with fewer than half a sample per pixel, such as 1000 samples on 3000
    // pixels. Code that steps by it must raise it to 1, or its loop would never advance.
    return (size_t) juce::roundToInt ((double) numSamples / std::max (1.0f, widthInPixels));
}

// Collects one peak per step, runs along them on one side and returns along their mirror image, so
// a single closed shape results.
void addEnvelope (juce::Path& path, Samples samples, size_t step, const RenderOptions& options, const ShouldStop& shouldStop)
{
    std::vector<juce::Point<float>> points;

    for (size_t start = 0; start < samples.size() && ! shouldStop(); start += step)
    {
        const auto level = options.applyDisplayGain (std::min (1.0f, getPeak (findLevels (samples, start, step))));

        // Of a silence only the ends are kept.
        if (level == 0.0f && points.size() >= 2 && points.back().y == 0.0f && points[points.size() - 2].y == 0.0f)
            points.pop_back();

        // A peak of 0.05 becomes 0.5 and reaches half of a frame of 1. A peak of 0.5 becomes 5,
        // widens the bounds of the path, and so sets the scale for the rest.
        points.emplace_back ((float) (start / step), level * envelopeMagnification);
    }

    for (const auto point : points)
        path.lineTo (point);

    std::for_each (points.rbegin(), points.rend(), [&] (auto point) { path.lineTo (point.x, -point.y); });
}

// Goes out along the maxima and back along the minima. Values are negated because y grows
// downwards, and held at 0 so that neither side crosses the axis.
void addOutline (juce::Path& path, Samples samples, size_t step, const RenderOptions& options, const ShouldStop& shouldStop)
{
    for (auto start = step; start < samples.size() && ! shouldStop(); start += step)
        path.lineTo ((float) start, -options.applyDisplayGain (std::max (0.0f, findLevels (samples, start, step).getEnd())));

    // The index is signed so that it can drop below 0 and end the loop. With 100 samples and a
    // step of 30, the way out visits 30, 60 and 90, the way back 99, 69, 39 and 9.
    for (auto start = std::ssize (samples) - 1; start >= 0 && ! shouldStop(); start -= (std::ptrdiff_t) step)
        path.lineTo ((float) start, -options.applyDisplayGain (std::min (0.0f, findLevels (samples, (size_t) start, step).getStart())));
}

void addSamples (juce::Path& path, Samples samples, const RenderOptions& options)
{
    for (size_t i = 1; i < samples.size(); ++i)
        path.lineTo ((float) i, -options.applyDisplayGain (samples[i]));

    // Ends on the axis, so that closing the path runs back along it.
    path.lineTo ((float) samples.size(), 0.0f);
}

juce::Range<int> getVisibleValues (Samples values, int width, juce::Range<int> columns)
{
    if (values.empty() || width <= 0)
        return {};

    // With 200 values on a width of 100, columns 25 to 75 become values 50 to 150. The limit keeps
    // columns outside the area from reaching past the values.
    const auto toIndex = [&] (int x)
    { return juce::jlimit (0, (int) values.size() - 1, juce::roundToInt ((double) values.size() * x / width)); };
    return { toIndex (columns.getStart()), toIndex (columns.getEnd()) };
}
} // namespace

float RenderOptions::applyDisplayGain (float sample) const noexcept
{
    // Gain comes before the clip: 0.7 with a gain of 2 gives 1. A NaN passes the clip, since its
    // comparisons are false, and so reaches the sanitizer.
    auto value = juce::jlimit (-1.0f, 1.0f, sample * displayGain);
    return FloatSanitizers::sanitizeFloatNumber (value);
}

juce::Path createPath (Samples samples, juce::Rectangle<float> area, float widthInPixels, const RenderOptions& options,
                       const ShouldStop& shouldStop)
{
    if (samples.empty() || area.isEmpty())
        return {};

    const auto levels = findLevels (samples, 0, samples.size());
    // The isnormal test rejects a peak of zero, infinity or NaN, none of which could serve as a
    // frame.
    const auto bound = options.scaleVertically && std::isnormal (getPeak (levels)) ? getPeak (levels) : 1.0f;
    // By default a width of 2400 gives 2, within 1 to 3. A manual factor is limited before the
    // cast, and the order of the arguments to std::max turns NaN into 0; a factor below 1
    // truncates to 0 and leads to a step of 1.
    const auto factor = options.manualDownSampleFactor != -1.0f ? (int) std::min (1.0e6f, std::max (0.0f, options.manualDownSampleFactor))
                                                                : juce::jlimit (1, 3, juce::roundToInt (widthInPixels / 1000.0f));
    const auto step = std::max<size_t> (1, (size_t) factor * getSamplesPerPixel (samples.size(), widthInPixels));

    juce::Path path;

    // The first two points draw nothing but stretch the bounds to the full height, so a quiet
    // channel stays low when fitted. The one at 0 must come last, as the waveform continues from
    // it.
    for (const auto y : { -bound, bound, 0.0f })
        path.startNewSubPath (0.0f, y);

    // The range is also empty for a constant signal other than silence, which is drawn as the same
    // flat line.
    if (levels.isEmpty())
        path.lineTo (1.0f, 0.0f);
    else if (options.forceSymmetry == Symmetry::Always
             || (options.forceSymmetry == Symmetry::Automatic && step > maxSamplesPerOutlinePoint))
        addEnvelope (path, samples, step, options, shouldStop);
    else if ((float) samples.size() > widthInPixels)
        addOutline (path, samples, step, options, shouldStop);
    else
        addSamples (path, samples, options);

    // Without any width the path can't be stretched. This happens when work stops before the first
    // point or one envelope step covers the channel.
    if (path.getBounds().isEmpty())
        return {};

    path.closeSubPath();
    // Width and height are scaled independently, which is why the helpers may count x in steps or
    // in samples.
    path.applyTransform (path.getTransformToScaleToFit (area, false));
    return path;
}

bool wantsBars (size_t numSamples, float widthInPixels) noexcept
{
    // 44100 samples on 1000 pixels are 44 each and give bars; on 3000 pixels they are 15 and give
    // a line.
    return getSamplesPerPixel (numSamples, widthInPixels) > maxSamplesPerLinePixel;
}

std::vector<float> downsample (Samples samples, float widthInPixels, const ShouldStop& shouldStop)
{
    // For bars the step is halved while each window spans two steps. At 44 samples per pixel, a
    // value is made every 22 samples from the next 44, so neighbours share half their samples.
    const size_t overlap = wantsBars (samples.size(), widthInPixels) ? 2 : 1;
    const auto step = std::max<size_t> (1, getSamplesPerPixel (samples.size(), widthInPixels) / overlap);
    std::vector<float> values (samples.size() / step);

    // Besides saving work, this keeps values.size() - 1 below from wrapping.
    if (values.empty())
        return values;

    // The samples after the last whole step go to the last point in place of those before them.
    for (size_t position = 0, i = 0; position < samples.size() && ! shouldStop(); position += step, ++i)
    {
        // Where a pixel holds whole cycles, the line has to swing between both extremes.
        const auto levels = findLevels (samples, position, overlap * step);
        // Up to a step of 9 the stronger extreme wins with its sign: levels of -0.6 and 0.4 give
        // -0.6.
        const auto takesMaximum = step > 9 ? i % 2 == 0 : levels.getEnd() >= -levels.getStart();
        values[std::min (i, values.size() - 1)] = juce::jlimit (-1.0f, 1.0f, takesMaximum ? levels.getEnd() : levels.getStart());
    }

    return values;
}

juce::Path createVisiblePath (Samples values, juce::Rectangle<int> area, juce::Range<int> columns, const RenderOptions& options)
{
    const auto visible = getVisibleValues (values, area.getWidth(), columns);

    if (visible.isEmpty())
        return {};

    const auto getPoint = [&] (int i) { return juce::Point ((float) i, -options.applyDisplayGain (values[(size_t) i])); };

    juce::Path path;
    // These two points fix the frame at full scale. Without them the height would follow whatever
    // is in view and change while scrolling.
    path.startNewSubPath ((float) visible.getStart(), -1.0f);
    path.startNewSubPath ((float) visible.getEnd(), 1.0f);
    path.startNewSubPath (getPoint (visible.getStart()));

    for (int i = visible.getStart() + 1; i < visible.getEnd(); ++i)
        path.lineTo (getPoint (i));

    // The columns also serve as the final x positions; only y and height come from the area.
    path.applyTransform (path.getTransformToScaleToFit (area.withX (columns.getStart()).withWidth (columns.getLength()).toFloat(), false));
    return path;
}

juce::RectangleList<int> createVisibleBars (Samples values, juce::Rectangle<int> area, juce::Range<int> columns,
                                            const RenderOptions& options)
{
    const auto visible = getVisibleValues (values, area.getWidth(), columns);
    const auto pitch = (double) columns.getLength() / std::max (1, visible.getLength());
    juce::RectangleList<int> bars;

    for (int i = 0; i < visible.getLength(); ++i)
    {
        // The height covers both halves: 0.5 in an area 80 high gives 40, centred on the middle.
        const auto height =
            (int) (std::abs (options.applyDisplayGain (values[(size_t) (visible.getStart() + i)])) * (float) area.getHeight());
        // Bars are half a pitch wider than their spacing, to cover gaps left by truncating x.
        bars.addWithoutMerging (
            { columns.getStart() + (int) (i * pitch), area.getCentreY() - height / 2, juce::roundToInt (pitch * 1.5), height });
    }

    return bars;
}

int findNearestZeroCrossing (Samples samples, int position) noexcept
{
    if (! juce::isPositiveAndBelow (position, samples.size()))
        return position;

    const auto at = [&] (int i) { return samples[(size_t) i]; };

    const auto search = [&] (int direction) -> std::optional<int>
    {
        for (int i = position + direction; juce::isPositiveAndBelow (i, samples.size()); i += direction)
            if (at (i) != 0.0f && (at (i) > 0.0f) != (at (position) > 0.0f))
                return std::abs (at (i)) > std::abs (at (i - direction)) ? i - direction : i;

        return std::nullopt;
    };

    const auto forward = search (1), backward = search (-1);
    // The nearer crossing wins, and a tie goes forward. From 100, crossings at 90 and 105 give
    // 105.
    return backward && (! forward || position - *backward < *forward - position) ? *backward : forward.value_or (position);
}
} // namespace vexa::thumbnail
