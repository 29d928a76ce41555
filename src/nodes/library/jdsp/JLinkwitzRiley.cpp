#include "nodes/library/jdsp/JLinkwitzRiley.h"

namespace nodalis::jdsp
{
using Filter = juce::dsp::LinkwitzRileyFilter<float>;

void jlinkwitzriley::createParameters (NodeParameterDataList& list)
{
    list.add<&jlinkwitzriley::setFrequency> (this, { .name = "Frequency", .min = 20, .max = 20000, .centre = 1000, .defaultValue = 2000 });
    list.add<&jlinkwitzriley::setType> (this, { .name = "Type", .max = 2, .step = 1, .valueNames = { "LP", "HP", "AP" } });
}

void jlinkwitzriley::setFrequency (double hertz)
{
    if (std::isfinite (hertz) && hertz > 20.0 && hertz < 20000.0)
    {
        cutoff = hertz;
        changed = true;
    }

    sendCoefficientUpdateMessage();
}

void jlinkwitzriley::setType (double index)
{
    type = juce::jlimit (0, 2, std::isnan (index) ? 0 : (int) index);
    changed = true;
    sendCoefficientUpdateMessage();
}

Filter& jlinkwitzriley::getUpdatedFilter() noexcept
{
    auto& filter = objects.get();

    if (changed.exchange (false))
    {
        filter.setType ((juce::dsp::LinkwitzRileyFilterType) type.load());
        filter.setCutoffFrequency ((float) std::min (cutoff.load(), sampleRate * 0.4999));
    }

    return filter;
}

void jlinkwitzriley::prepare (const PrepareSpecs& specs)
{
    const auto previousRate = sampleRate.load();

    if (specs.sampleRate > 0.0)
        sampleRate = specs.sampleRate;

    // The filter asserts on a cutoff at or above half its rate, and keeps the old rate until it is prepared: below
    // half of both, the cutoff holds for the filter before and after. The next block hands it the full cutoff.
    objects.get().setCutoffFrequency ((float) std::min (cutoff.load(), std::min (previousRate, sampleRate.load()) * 0.4999));
    jwrapper::prepare (specs);
    changed = true;

    if (specs.sampleRate > 0.0)
        setDisplaySampleRate (specs.sampleRate);
}

void jlinkwitzriley::process (const ProcessDataDyn& block) noexcept
{
    auto& filter = getUpdatedFilter();
    const auto numChannels = std::min (block.getNumChannels(), preparedChannels);

    for (int c = 0; c < numChannels; ++c)
        for (auto& sample : block[c])
            sample = filter.processSample (c, sample);
}

void jlinkwitzriley::processFrame (Frame frame) noexcept
{
    auto& filter = getUpdatedFilter();

    for (int c = 0; c < std::min ((int) frame.size(), preparedChannels); ++c)
        frame[(size_t) c] = filter.processSample (c, frame[(size_t) c]);
}

vexa::FilterDisplayCoefficients jlinkwitzriley::getApproximateCoefficients() const
{
    using vexa::FilterDisplayType;

    // Two Butterworth stages make each side; their sum is the all-pass of one such stage.
    const auto frequency = vexa::limitToNyquist (cutoff, sampleRate);
    const auto t = type.load();
    auto design = vexa::designBiquad (t == 0 ? FilterDisplayType::LowPass : t == 1 ? FilterDisplayType::HighPass : FilterDisplayType::AllPass,
                                      sampleRate,
                                      frequency,
                                      juce::MathConstants<double>::sqrt2 * 0.5,
                                      1.0);
    design.numStages = t == 2 ? 1 : 2;
    return design;
}
} // namespace nodalis::jdsp
