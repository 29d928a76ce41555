/*
 * Computes the output that the reverb's tests compare against: the input is convolved with the
 * impulse and filtered for the wet path, filtered alone for the dry path, and the two are summed
 * with their gains.
 */
#pragma once

#include "support/Signals.h"

namespace vexa::test
{
/** The product's settings, in the order of the network's parameters. */
constexpr std::array storedValues { 0.31f, 0.59f, 1.0f, 0.73f, 0.11f, 1.0f, 0.0f };

/** The reverb in double precision at 44100 Hz, with a direct convolution. */
inline juce::AudioBuffer<float> model (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& impulse,
                                       const std::array<float, 7>& x)
{
    using Buffer = juce::AudioBuffer<float>;
    using Signal = std::vector<double>;

    // A parameter of 1 gives 0 dB, 0.5 about -12 dB or a factor of 0.25, and 0 exact silence
    // instead of -100 dB.
    const auto gain = [] (double p) { return p > 0.0 ? std::pow (10.0, (-100.0 + 100.0 * std::pow (p, 1.0 / 5.42227)) / 20.0) : 0.0; };

    const auto filter = [] (Signal signal, double p, bool isHighPass)
    {
        // The cutoff runs from 20 Hz at 0 to 20000 Hz at 1, so the pole falls from about 0.997 to
        // 0.058.
        const auto pole = std::exp (-2.0 * std::numbers::pi * (20.0 + 19980.0 * std::pow (p, 1.0 / 0.229905)) / 44100.0);

        for (auto low = 0.0; auto& sample : signal)
        {
            low = (1.0 - pole) * sample + pole * low;
            sample = isHighPass ? sample - low : low;
        }

        return signal;
    };

    Buffer output (2, input.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto in = samplesOf (input, channel), taps = samplesOf (impulse, channel);
        Signal dry (in.begin(), in.end()), wet (in.size());

        // Input before the first sample counts as silence, and an impulse of no samples leaves wet
        // at zero.
        for (size_t i = 0; i < in.size(); ++i)
            for (size_t k = 0; k < taps.size() && k <= i; ++k)
                wet[i] += 0.5 * dry[i - k] * taps[k];

        wet = filter (filter (wet, x[3], false), x[4], true);
        dry = filter (filter (dry, x[5], false), x[6], true);

        for (size_t i = 0; i < in.size(); ++i)
            output.setSample (channel, (int) i, (float) (wet[i] * gain (x[0]) * gain (x[1]) + dry[i] * gain (x[2])));
    }

    return output;
}
} // namespace vexa::test
