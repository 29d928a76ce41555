#pragma once

#include "host/Render.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

namespace host
{
/** Bursts of noise with gaps, so that the reverb's decay, its pre-delay and its filters are all heard. */
inline Clip makeBursts (double sampleRate)
{
    const auto length = juce::roundToInt (sampleRate * 0.75);
    auto samples = vexa::test::makeNoise (2, length, 3, 0.3f);

    for (int start = 0; start < length; start += juce::roundToInt (sampleRate * 0.25))
        samples.clear (start + 300, std::min (length - start - 300, juce::roundToInt (sampleRate * 0.25) - 300));

    return { samples, sampleRate };
}

inline juce::AudioBuffer<float> renderInOrder (Format format, const Clip& clip, Options::Order order, bool realtime = false,
                                        std::vector<Options::ImpulseChange> changes = {})
{
    const vexa::test::TemporaryFolder folder;
    Options options;
    options.format = format;
    options.order = order;
    options.realtime = realtime;
    options.blockSize = 256;
    options.impulseIndex = 10; // the longest of the spaces
    options.impulseChanges = std::move (changes);
    options.tailSeconds = 0.25;

    render (*HostedPlugin::load (format), clip, folder / "out.wav", options);
    return Clip::read (folder / "out.wav").samples;
}
} // namespace host
