/*
 * Turns the samples of a ring buffer into a smoothed magnitude spectrum and draws it as a filled
 * curve. The ring holds one transform length plus the overlap, so changing either of these resizes
 * it. On a read, postProcessReadBuffer() overwrites the start of the read buffer with magnitudes,
 * and createPath() later takes them from there, so it depends on that step having run. Settings
 * change through a table of named properties under propertyLock, and the other methods work on a
 * copy from getSettings().
 */
#include "data/ring/AnalyserProperties.h"

#include "base/values/FloatSanitizers.h"

#include <juce_dsp/juce_dsp.h>

#include <bit>

namespace nodalis::analyse::Helpers
{
namespace
{
namespace SpectrumMath = vexa::SpectrumMath;
using Settings = FFT::Settings;
using Points = std::vector<juce::Point<float>>;

// Limits for the transform, not for the ring: with the largest overlap of 0.875 the ring reaches
// 32768 * 1.875 = 61440 samples.
constexpr int minFftSize = 1024, maxFftSize = 32768;

// Undoes ringLengthFor() for sizes within the limits. With an overlap of 0.5, a transform of 8192
// needs a ring of 12288, and 12288 / 1.5 gives 8192 again.
int fftSizeFor (int ringLength, float overlap) { return juce::roundToInt (ringLength / (1.0 + overlap)); }
int ringLengthFor (int fftSize, float overlap)
{
    return juce::roundToInt (juce::jlimit (minFftSize, maxFftSize, fftSize) * (1.0 + overlap));
}

float limited (const juce::var& value, float low, float high)
{
    // A NaN fails both comparisons in jlimit and would pass through, so it becomes the lower
    // limit.
    auto number = (float) value;
    return juce::jlimit (low, high, std::isnan (number) ? low : number);
}

void setWindowType (Settings& settings, const juce::var& name)
{
    // An unknown name leaves the window type as it was.
    for (const auto type : SpectrumMath::getWindowTypes())
        if (name.toString() == SpectrumMath::getWindowName (type))
            settings.windowType = type;
}

void setDecibelRange (Settings& settings, const juce::var& range)
{
    // Anything but an array is ignored, and a missing element reads as 0, so a lone -100 gives
    // -100 to 0. A reversed pair collapses to an empty range, for which placeBins() skips the
    // decibel mapping.
    if (const auto* levels = range.getArray())
        settings.decibelRange = { (*levels)[0], (*levels)[1] };
}

// What setProperty() does after a change. None announces nothing: the new value is picked up the
// next time the buffer is processed or drawn.
enum class Effect
{
    None,
    Redraw,
    Resize
};

struct Property
{
    const char* name;
    Effect effect;
    // Also serves setProperty(), which calls it before and after set to see whether the setting
    // really moved.
    juce::var (*get) (const Settings&);
    void (*set) (Settings&, const juce::var&);
};

// clang-format off
const Property properties[] {
    { "BufferLength", Effect::Resize, [] (auto& s) -> juce::var { return s.fftSize; }, [] (auto& s, auto& v) { s.fftSize = v; } },
    { "WindowType", Effect::Redraw, [] (auto& s) -> juce::var { return SpectrumMath::getWindowName (s.windowType); }, setWindowType },
    { "Overlap", Effect::Resize, [] (auto& s) -> juce::var { return s.overlap; }, [] (auto& s, auto& v) { s.overlap = limited (v, 0.0f, 0.875f); } },
    { "DecibelRange", Effect::Redraw, [] (auto& s) -> juce::var { return juce::Array<juce::var> { s.decibelRange.getStart(), s.decibelRange.getEnd() }; }, setDecibelRange },
    { "UsePeakDecay", Effect::None, [] (auto& s) -> juce::var { return s.usePeakDecay; }, [] (auto& s, auto& v) { s.usePeakDecay = v; } },
    { "UseDecibelScale", Effect::Redraw, [] (auto& s) -> juce::var { return s.useDecibelScale; }, [] (auto& s, auto& v) { s.useDecibelScale = v; } },
    { "YGamma", Effect::None, [] (auto& s) -> juce::var { return s.yGamma; }, [] (auto& s, auto& v) { s.yGamma = limited (v, 0.1f, 32.0f); } },
    { "Decay", Effect::None, [] (auto& s) -> juce::var { return s.decay; }, [] (auto& s, auto& v) { s.decay = limited (v, 0.0f, 0.99999f); } },
    { "UseLogarithmicFreqAxis", Effect::Redraw, [] (auto& s) -> juce::var { return s.useLogarithmicFreqAxis; }, [] (auto& s, auto& v) { s.useLogarithmicFreqAxis = v; } }
};
// clang-format on

const Property* findProperty (const juce::Identifier& id)
{
    const auto* found =
        std::find_if (std::begin (properties), std::end (properties), [&] (const auto& p) { return id.toString() == p.name; });
    return found != std::end (properties) ? found : nullptr;
}

Points placeBins (std::span<const float> magnitudes, double sampleRate, const Settings& settings, juce::Rectangle<float> area)
{
    const auto xOf = [&] (size_t bin)
    {
        const auto frequency = (double) bin * sampleRate / (double) magnitudes.size();
        return (float) (std::log (frequency / 20.0) / std::log (1000.0)) * (area.getRight() - 5.0f) + 2.5f;
    };

    const auto decibels = settings.decibelRange;
    Points points;

    for (size_t bin = 0; bin < magnitudes.size(); ++bin)
    {
        auto level = magnitudes[bin];

        // With a range of -100 to 0 dB, a gain of 0.1 is -20 dB and becomes 0.8. An empty range
        // would divide by zero, so the plain gain is kept then.
        if (settings.useDecibelScale && ! decibels.isEmpty())
            level = (decibels.clipValue (juce::Decibels::gainToDecibels (level)) - decibels.getStart()) / decibels.getLength();

        // The middle between this bin and the next, which counts as at least one pixel away.
        auto x = (xOf (bin) + std::max (xOf (bin + 1), xOf (bin) + 1.0f)) * 0.5f;
        auto y = (1.0f - std::pow (level, settings.yGamma)) * area.getHeight();
        points.emplace_back (std::max (0.0f, vexa::FloatSanitizers::sanitizeFloatNumber (x)),
                             vexa::FloatSanitizers::sanitizeFloatNumber (y));
    }

    return points;
}

/** Keeps the peak of every two pixels, and of those only the ones where the line turns. */
Points thinOut (const Points& points, juce::Rectangle<float> area)
{
    Points kept;

    for (size_t i = 0; i < points.size(); ++i)
    {
        // Of a run of points at x = 0, only the last one stays.
        if (points[i].x == 0.0f && i + 1 < points.size() && points[i + 1].x == 0.0f)
            continue;

        // The smaller y is the higher peak. The group keeps the x of its first point: with points
        // at 10, 11 and 12.5, the second merges into the first and the third starts a new group.
        if (! kept.empty() && points[i].x - kept.back().x < 2.0f)
            kept.back().y = std::min (kept.back().y, points[i].y);
        else
            kept.push_back (points[i]);
    }

    // The first point and the last two are never removed. After an erase the index stays, so the
    // next point is measured against the same left neighbour.
    for (size_t i = 1; i + 2 < kept.size();)
    {
        const auto before = kept[i - 1].y, after = kept[i + 1].y;
        // Distance from the mean of the neighbours, relative to their height difference. Between
        // 10 and 20, a y of 18 gives 0.3 and goes, while 20 gives 0.5 and stays.
        const auto bend = std::abs (kept[i].y - (before + after) * 0.5f) / std::max (std::abs (before - after), 1.0f);

        if (kept[i].y != area.getBottom() && bend < 0.4f)
            kept.erase (kept.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }

    while (! kept.empty() && kept.back().x > area.getRight())
        kept.pop_back();

    return kept;
}
} // namespace

FFT::FFT (vexa::SimpleRingBuffer::WriterBase* bufferWriter) : PropertyObject (bufferWriter)
{
    for (const auto& property : properties)
        storeProperty (property.name, property.get (settings));
}

Settings FFT::getSettings() const
{
    const juce::ScopedLock guard (propertyLock);
    return settings;
}

// Limits the transform size rather than the ring length: with an overlap of 0.5, 600 samples mean
// a transform of 400, which is raised to 1024 and gives 1536.
int FFT::constrainLength (int numSamples) const
{
    const auto overlap = getSettings().overlap;
    return ringLengthFor (fftSizeFor (numSamples, overlap), overlap);
}

void FFT::attachToBuffer (vexa::SimpleRingBuffer* newBuffer)
{
    // Must come first, as resizeBuffer() works on whatever getBuffer() returns.
    PropertyObject::attachToBuffer (newBuffer);
    resizeBuffer();
}

void FFT::resizeBuffer()
{
    // A size of 0 leaves the buffer as it is. getSettings() has released the lock by now, so it is
    // not held while the buffer is called.
    if (const auto now = getSettings(); getBuffer() != nullptr && now.fftSize != 0)
        getBuffer()->setRingBufferSize (1, ringLengthFor (now.fftSize, now.overlap));
}

juce::var FFT::getProperty (const juce::Identifier& id) const
{
    const auto now = getSettings();

    // Reports the size in effect, which may differ from the one asked for: 100 is answered with
    // 1024.
    if (getBuffer() != nullptr && id.toString() == bufferLengthId)
        return fftSizeFor (getBuffer()->getNumSamples(), now.overlap);

    // Without a buffer the size is the one set, 8192 at first, which a buffer attached later takes: a fixed 8192 would
    // deny a size just set.

    const auto* property = findProperty (id);
    return property != nullptr ? property->get (now) : PropertyObject::getProperty (id);
}

void FFT::setProperty (const juce::Identifier& id, const juce::var& value)
{
    const auto* property = findProperty (id);

    if (property == nullptr)
        return PropertyObject::setProperty (id, value);

    auto hasChanged = false;

    {
        const juce::ScopedLock guard (propertyLock);
        // Compares what the getter returns, so a value that is limited back to the current setting
        // does not count as a change.
        const auto before = property->get (settings);
        property->set (settings, value);
        hasChanged = property->get (settings) != before;
    }

    storeProperty (id, value);

    if (property->effect == Effect::Resize)
        resizeBuffer();
    else if (property->effect == Effect::Redraw && hasChanged && getBuffer() != nullptr)
        getBuffer()->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
}

void FFT::postProcessReadBuffer (juce::AudioBuffer<float>& readBuffer)
{
    const auto now = getSettings();
    const std::span samples (readBuffer.getWritePointer (0), (size_t) readBuffer.getNumSamples());
    const auto size = (size_t) fftSizeFor (readBuffer.getNumSamples(), now.overlap);

    // Below 2 the bin count further down, half the transform minus one, would wrap around.
    if (size < 2)
        return;

    // Otherwise the values carry over from read to read, which is what the smoothing builds on.
    if (smoothed.size() != size)
        smoothed.assign (size, 0.0f);

    if (window.size() != size || windowInUse != now.windowType)
    {
        window.assign (size, 1.0f);
        windowInUse = now.windowType;
        SpectrumMath::applyWindow (windowInUse, window, true);
    }

    // The order is the base-2 logarithm rounded down: 8192 has a bit width of 14, so the order is
    // 13.
    const juce::dsp::FFT transform ((int) std::bit_width (size) - 1);
    const auto hop = (size_t) juce::roundToInt ((double) size * now.overlap);
    // A larger overlap makes each transform count for less. A decay of 0.9 with an overlap of 0.5
    // gives 1 - 0.1 * 0.5 = 0.95, and without overlap it stays 0.9.
    const auto memory = 1.0f - (1.0f - now.decay) * (1.0f - now.overlap);
    std::vector<float> spectrum (2 * size), magnitudes (size);

    // With a size of 8192 and an overlap of 0.5, the 12288 samples give windows at 0 and 4096.
    // Without overlap the hop is 0, and stepping by the whole length ends the loop after one pass.
    for (size_t start = 0; start + size <= samples.size(); start += hop > 0 ? hop : samples.size())
    {
        juce::FloatVectorOperations::multiply (spectrum.data(), samples.data() + start, window.data(), (int) size);
        transform.performRealOnlyForwardTransform (spectrum.data(), true);
        // The transform leaves pairs of real and imaginary parts. Skipping the first pair drops
        // the constant part, so bin 0 stays 0, as do the bins from half the transform size
        // upwards.
        SpectrumMath::toMagnitudes (std::span (spectrum).subspan (2),
                                    std::span (magnitudes).subspan (1, (size_t) transform.getSize() / 2 - 1));

        for (size_t bin = 0; bin < size; ++bin)
        {
            const auto fresh = magnitudes[bin] / (float) size;
            auto& shown = smoothed[bin];

            // Peak decay rises at once and only falls slowly; the other mode blends both ways.
            // With a memory of 0.95, going from 1.0 to a fresh 0.5 shows 0.95 in the first and
            // 0.975 in the second.
            shown = now.usePeakDecay ? (shown < fresh ? fresh : shown * memory) : std::lerp (fresh, shown, memory);
            vexa::FloatSanitizers::sanitizeFloatNumber (shown);
        }
    }

    // Only the first part is replaced; behind it the buffer still holds samples.
    std::copy (smoothed.begin(), smoothed.end(), samples.begin());
}

juce::Path FFT::createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> area, double) const
{
    const auto now = getSettings();
    auto magnitudes = copyReadChannel (0);
    // Cuts off those remaining samples, so that they are not drawn as bins.
    magnitudes.resize ((size_t) fftSizeFor ((int) magnitudes.size(), now.overlap));

    const auto sampleRate = getBuffer() != nullptr && getBuffer()->getSamplerate() > 0.0 ? getBuffer()->getSamplerate() : 44100.0;
    const auto points = thinOut (placeBins (magnitudes, sampleRate, now, area), area);

    // These two fix the bounds.
    juce::Path path;
    path.startNewSubPath (area.getTopLeft());
    path.startNewSubPath (area.getX(), area.getHeight());

    if (points.empty())
        return path;

    path.startNewSubPath (area.getBottomLeft());
    path.lineTo (points.front());

    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto from = points[i - 1], to = points[i];
        const auto third = (to.x - from.x) / 3.0f;

        // A step of more than 10 pixels becomes a curve that leaves and arrives level: from (0, 0)
        // to (6, 30) the control points are (2, 0) and (4, 30).
        if (std::abs (to.y - from.y) > 10.0f)
            path.cubicTo (from.translated (third, 0.0f), to.translated (-third, 0.0f), to);
        else
            path.lineTo (to);
    }

    // The last point lends only its height, drawn at the right edge, so the fill reaches across
    // the area.
    path.lineTo (area.getRight(), points.back().y);
    path.lineTo (area.getBottomRight());
    path.closeSubPath();
    return path;
}
} // namespace nodalis::analyse::Helpers
