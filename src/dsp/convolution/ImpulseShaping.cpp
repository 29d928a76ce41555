/*
 * Prepares an impulse response for convolution: fits it to the playback rate, shortens its decay,
 * darkens it over time and cleans its sample values. Resampling returns a new stereo buffer, while
 * the other steps change the given buffer in place. They share no state, and each works on the
 * whole response at once.
 */
#include "dsp/convolution/ImpulseShaping.h"

#include "base/values/FloatSanitizers.h"
#include "dsp/filters/MultiChannelFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <numeric>

namespace vexa
{
double getResampleFactor (double playbackRate, double fileRate) noexcept
{
    // Output samples per source sample: a 96 kHz file played at 48 kHz gives 0.5.
    return playbackRate > 0.0 && fileRate > 0.0 ? playbackRate / fileRate : 1.0;
}

namespace
{
/** A linear-phase low pass at the Nyquist frequency of the lower rate: flat to 8% below it, and 80 dB down from 8% above
    it. So what the lower rate can't hold is taken away before it could fold back onto what it can. */
juce::AudioBuffer<float> removeWhatCannotBeKept (const juce::AudioBuffer<float>& source, double resampleFactor)
{
    // The kernel widens as the factor falls, so that its slope keeps the same proportion to the
    // new Nyquist frequency. At 0.5, halfLength is 64, which gives 129 taps and a cutoff of 0.25
    // cycles per source sample.
    const auto halfLength = (int) std::ceil (32.0 / resampleFactor);
    const auto kernel = juce::dsp::FilterDesign<float>::designFIRLowpassWindowMethod (
        0.5f * (float) resampleFactor, 1.0, (size_t) (2 * halfLength), juce::dsp::WindowingFunction<float>::kaiser, 7.857f);

    std::vector<float> taps (kernel->getRawCoefficients(), kernel->getRawCoefficients() + 2 * halfLength + 1);
    const auto sum = std::accumulate (taps.begin(), taps.end(), 0.0f);

    // Dividing by the sum gives a gain of exactly one at DC, up to rounding, so the filter doesn't
    // change the level of what it keeps.
    for (auto& tap : taps)
        tap /= sum;

    const auto length = source.getNumSamples();
    juce::AudioBuffer<float> result (source.getNumChannels(), length);

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        const auto* in = source.getReadPointer (channel);
        auto* out = result.getWritePointer (channel);

        for (int i = 0; i < length; ++i)
        {
            // The kernel is centred on i, so the filter adds no delay. Source samples beyond
            // either end count as silence.
            const auto first = std::max (0, i - halfLength), last = std::min (length - 1, i + halfLength);
            auto total = 0.0f;

            for (int k = first; k <= last; ++k)
                total += taps[(size_t) (k - i + halfLength)] * in[k];

            out[i] = total;
        }
    }

    return result;
}
} // namespace

juce::AudioBuffer<float> copyAndResampleImpulse (const juce::AudioBuffer<float>& impulse, double resampleFactor)
{
    const auto source = resampleFactor < 1.0 ? removeWhatCannotBeKept (impulse, resampleFactor) : impulse;
    // Without channels the length becomes 0, the loop below is skipped and the result is an empty
    // stereo buffer.
    const auto sourceLength = source.getNumChannels() > 0 ? source.getNumSamples() : 0;
    const auto length = juce::roundToInt (sourceLength * resampleFactor);
    juce::AudioBuffer<float> result (2, length);

    for (int channel = 0; channel < 2 && length > 0; ++channel)
    {
        // Mono is read twice; channels after the second are ignored.
        const auto* samples = source.getReadPointer (std::min (channel, source.getNumChannels() - 1));

        // At equal rates the samples are copied unchanged. Otherwise the interpolator wants source
        // samples per output sample, the inverse of the factor, and a new one for each channel
        // starts without the other's history.
        if (resampleFactor == 1.0)
            result.copyFrom (channel, 0, samples, length);
        else
            juce::LagrangeInterpolator().process (1.0 / resampleFactor, samples, result.getWritePointer (channel), length, sourceLength, 0);
    }

    if (resampleFactor != 1.0)
        result.applyGain ((float) (1.0 / resampleFactor));

    return result;
}

void applyExponentialFadeout (juce::AudioBuffer<float>& impulse, float level) noexcept
{
    if (level == 1.0f)
        return;

    const auto length = impulse.getNumSamples();

    // The exponent runs from 0 to nearly -4, so the given level is approached but not quite
    // reached: for 0.2, the gain is about 0.31 halfway and 0.215 at the end.
    for (int i = 0; i < length; ++i)
        impulse.applyGain (i, 1, level + (1.0f - level) * std::exp ((float) i / ((float) length * -0.25f)));
}

void applyHighFrequencyDamping (juce::AudioBuffer<float>& impulse, double hiCut, double sampleRate)
{
    if (hiCut >= 20000.0)
        return;

    const auto length = impulse.getNumSamples();
    const auto floor = hiCut / 20000.0;

    // Two passes in series make the roll-off steeper, each with a new filter so that the end of
    // the first doesn't leak into the start of the second.
    for (int pass = 0; pass < 2; ++pass)
    {
        MultiChannelFilter<SimpleOnePoleSubType> lowPass;
        lowPass.setSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0);
        lowPass.setFrequency (20000.0);

        // The cutoff is updated every 64 samples. For a hiCut of 5000, floor is 0.25 and the value
        // halfway is about 0.264, or some 5.3 kHz. An empty buffer never reaches the division by
        // length.
        for (int start = 0; start < length; start += 64)
            lowPass.render ({ .channels = { impulse.getArrayOfWritePointers(), (size_t) impulse.getNumChannels() },
                              .startSample = start,
                              .numSamples = std::min (64, length - start),
                              .frequencyModValue = floor + (1.0 - floor) * std::exp (-8.0 * start / length) });
    }
}

void sanitizeImpulse (juce::AudioBuffer<float>& impulse) noexcept
{
    // Floats near 0.1 are about 7.5e-9 apart, so a sample of 1e-9 is lost in the addition and
    // comes back as exactly 0. Sanitizing comes first, because a NaN would survive the arithmetic.
    for (int channel = 0; channel < impulse.getNumChannels(); ++channel)
        for (auto& sample : std::span (impulse.getArrayOfWritePointers()[channel], (size_t) impulse.getNumSamples()))
            sample = (FloatSanitizers::sanitizeFloatNumber (sample) + 0.1f) - 0.1f;
}
} // namespace vexa
