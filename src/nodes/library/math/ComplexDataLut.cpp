/*
 * Shapes samples in place through a curve of external data, interpolating between neighbouring
 * values. process() and processFrame() hand shape() a way to reach each channel's samples; it
 * tries for the data's read lock, checks the curve and calls the table or pack lookup. Afterwards
 * it reports the first channel's first input for display.
 */
#include "nodes/library/math/ComplexDataLut.h"

namespace nodalis::math
{
namespace
{
/** Held within reach of the curve's ends before it becomes a whole number, which could not hold an input far outside.
    One that is no number reads the first value.
*/
float heldWithin (float scaled, float low, float high) noexcept { return scaled >= low ? std::min (scaled, high) : low; }
} // namespace

float CurveLookup::table (std::span<const float> t, float x) noexcept
{
    // An x of 0.3 gives 153.6: value 153 plus 0.6 of the step to value 154. From 511 on both
    // indices clamp to 511, so the fraction no longer counts.
    const auto scaled = heldWithin (x * 512.0f, -1024.0f, 1024.0f);
    const auto truncated = (int) scaled;
    const auto i0 = std::clamp (truncated, 0, 511), i1 = std::clamp (1 - (int) (-scaled), 0, 511);
    return t[(size_t) i0] + (t[(size_t) i1] - t[(size_t) i0]) * (scaled - (float) truncated);
}

float CurveLookup::pack (std::span<const float> s, float x) noexcept
{
    const auto n = (int) s.size();
    // With 4 sliders, an x of 0.3 gives 1.2: slider 1, counted from 0, plus 0.2 of the step to
    // slider 2. From 0.75 on the last slider holds.
    const auto scaled = heldWithin ((float) n * x, -1.0f, (float) n);
    const auto m = (int) scaled;
    const auto last = std::max (n, 1) - 1;
    const auto i0 = std::clamp (m, 0, last), i1 = std::clamp (m + 1, 0, last);
    return s[(size_t) i0] + (s[(size_t) i1] - s[(size_t) i0]) * (scaled - (float) m);
}

template <int Size>
template <typename Channels>
void complex_data_lut<Size>::shape (const Channels& channels, int numChannels, int numSamples) noexcept
{
    const vexa::SpinReadWriteLock::ScopedTryReadLock guard (externalData.getDataLock());

    // Without the lock the data may be being resized under us.
    if (! guard || externalData.isEmpty() || numChannels == 0 || numSamples == 0)
        return;

    const std::span<const float> curve (static_cast<const float*> (externalData.data), (size_t) externalData.numSamples);

    // table() indexes up to 511 whatever the span's size, so a shorter curve leaves the audio as
    // it is.
    if constexpr (Size > 0)
        if (curve.size() < (size_t) Size)
            return;

    // Read before the loop overwrites it, since the display shows the input.
    const auto first = channels (0)[0];

    for (int c = 0; c < numChannels; ++c)
        for (auto* sample = channels (c); sample != channels (c) + numSamples; ++sample)
            *sample = Size > 0 ? CurveLookup::table (curve, *sample) : CurveLookup::pack (curve, *sample);

    // A table shows a position from 0 to 1, a pack one in sliders: 0.3 on 4 sliders is 1.2, and
    // the most is 3.
    if constexpr (Size > 0)
        externalData.setDisplayedValue (std::clamp (first, 0.0f, 1.0f));
    else
        externalData.setDisplayedValue (std::clamp ((float) curve.size() * first, 0.0f, (float) curve.size() - 1.0f));
}

template <int Size>
void complex_data_lut<Size>::process (const ProcessDataDyn& block) noexcept
{
    shape ([&] (int c) { return block.channels[(size_t) c]; }, block.getNumChannels(), block.numSamples);
}

template <int Size>
void complex_data_lut<Size>::processFrame (Frame frame) noexcept
{
    shape ([&] (int c) { return &frame[(size_t) c]; }, (int) frame.size(), 1);
}

template class complex_data_lut<512>;
template class complex_data_lut<0>;
} // namespace nodalis::math
