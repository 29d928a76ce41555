/*
 * Turns samples into a grid of levels through overlapping windowed FFTs. The window and the bin
 * position of each row are worked out once, then each slice is transformed, read at those
 * positions, cut at the floor and curved by the gamma. One gain for the whole grid comes last, so
 * slices keep their relative loudness.
 */
#include "dsp/analysis/Spectrogram.h"

#include "dsp/Fft.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
float interpolate (std::span<const float> magnitudes, float position, bool cubically) noexcept
{
    const auto index = (int) position;
    const auto t = position - (float) index;
    const auto at = [&] (int offset) { return magnitudes[(size_t) std::max (index + offset, 0) % magnitudes.size()]; };
    return cubically ? cubicInterpolation (at (-1), at (0), at (1), at (2), t) : (1.0f - t) * at (0) + t * at (1);
}
} // namespace

juce::AudioBuffer<float> computeSlices (std::span<const float> samples, const SpectrogramSettings& settings)
{
    const auto size = (size_t) 1 << settings.fftOrder;
    const auto numRows = (int) size / 2;
    // With 8192 samples, an FFT length of 2048 and an oversampling of 4 there are 15 slices. The
    // last starts at 7168, and its 1024 samples past the end are read as zeros.
    const auto numSlices = (int) (samples.size() / size) * settings.oversampling - 1;

    if (numSlices < 1)
        return {};

    Fft fft (size);
    std::vector<float> window (size, 1.0f), magnitudes (size / 2), positions;
    SpectrumMath::applyWindow (settings.window, window, true);

    for (int row = 0; row < numRows; ++row)
        positions.push_back ((float) (numRows - 1) * std::clamp (settings.warp ((float) row / (float) numRows), 0.0f, 1.0f));

    // A range of 140 dB or more makes this 0. Levels at or under the floor end up as 0, so the
    // power below never gets a negative base.
    const auto floor = juce::Decibels::decibelsToGain ((float) -settings.dynamicRangeDb, -140.0f);
    juce::AudioBuffer<float> slices (numSlices, numRows);

    for (int slice = 0; slice < numSlices; ++slice)
    {
        const auto start = (size_t) slice * size / (size_t) settings.oversampling;

        for (size_t i = 0; i < size; ++i)
            fft.getSamples()[i] = start + i < samples.size() ? samples[start + i] * window[i] : 0.0f;

        fft.forward();

        for (size_t bin = 0; bin < magnitudes.size(); ++bin)
            magnitudes[bin] = std::abs (fft.getBins()[bin]) * 2.0f / (float) size;

        for (int row = 0; row < numRows; ++row)
        {
            const auto level = interpolate (magnitudes, positions[(size_t) row], settings.interpolatesCubically);
            slices.setSample (slice, numRows - 1 - row, std::pow (std::max (level, floor) - floor, (float) settings.gammaPercent / 100.0f));
        }
    }

    // The gain follows the gamma, so its decibels apply to values that are already curved. A
    // silent grid has no peak to divide by and stays as it is.
    if (settings.gainDb != SpectrogramSettings::normalise && settings.gainDb > -100)
        slices.applyGain (juce::Decibels::decibelsToGain ((float) settings.gainDb));
    else if (const auto peak = slices.getMagnitude (0, numRows); peak > 0.0f)
        slices.applyGain (1.0f / peak);

    return slices;
}
} // namespace vexa
