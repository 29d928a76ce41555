#include "dsp/stretch/rubberband_stretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace vexa
{
namespace
{
constexpr auto engineOptions = RubberBand::RubberBandStretcher::OptionProcessRealTime | RubberBand::RubberBandStretcher::OptionEngineFaster
                               | RubberBand::RubberBandStretcher::OptionThreadingNever
                               | RubberBand::RubberBandStretcher::OptionPitchHighConsistency;
}

rubberband_stretcher::rubberband_stretcher (int channels) : numChannels (std::clamp (channels, 1, 2)) { create(); }

rubberband_stretcher::~rubberband_stretcher() = default;

void rubberband_stretcher::create()
{
    const auto formants = formantsKept ? RubberBand::RubberBandStretcher::OptionFormantPreserved : RubberBand::RubberBandStretcher::OptionFormantShifted;
    engine = std::make_unique<RubberBand::RubberBandStretcher> ((size_t) sampleRate, (size_t) numChannels, engineOptions | formants, 1.0, pitchScale);
    engine->setMaxProcessSize ((size_t) maxBlockSize);

    scratch.assign ((size_t) (numChannels * maxBlockSize), 0.0f);
    scratchChannels.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        scratchChannels.push_back (scratch.data() + channel * maxBlockSize);
}

void rubberband_stretcher::configure (int channels, double newSampleRate)
{
    channels = std::clamp (channels, 1, 2);

    if (channels == numChannels && newSampleRate == sampleRate)
        return;

    numChannels = channels;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    create();
}

void rubberband_stretcher::reset() { engine->reset(); }

void rubberband_stretcher::setTransposeSemitones (double semitones, double tonalityLimit)
{
    setTransposeFactor (std::pow (2.0, semitones / 12.0), tonalityLimit);
}

void rubberband_stretcher::setTransposeFactor (double factor, double tonalityLimit)
{
    pitchScale = std::clamp (factor, 1.0 / 16.0, 16.0);
    engine->setPitchScale (pitchScale);

    if (const auto keep = tonalityLimit > 0.0; keep != formantsKept)
    {
        formantsKept = keep;
        engine->setFormantOption (keep ? RubberBand::RubberBandStretcher::OptionFormantPreserved
                                       : RubberBand::RubberBandStretcher::OptionFormantShifted);
    }
}

double rubberband_stretcher::getLatency (double ratio) const
{
    return (double) engine->getPreferredStartPad() + (double) engine->getStartDelay() * ratio;
}

void rubberband_stretcher::process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples)
{
    if (numInputSamples > 0 && numOutputSamples > 0)
        engine->setTimeRatio ((double) numOutputSamples / (double) numInputSamples);

    const float* channels[2] {};

    for (int done = 0; done < numInputSamples;)
    {
        const auto chunk = std::min (maxBlockSize, numInputSamples - done);

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = inputs[channel] + done;

        engine->process (channels, (size_t) chunk, false);
        done += chunk;
    }

    if (! outputEnabled)
    {
        for (auto available = engine->available(); available > 0; available = engine->available())
            engine->retrieve (scratchChannels.data(), (size_t) std::min (available, maxBlockSize));

        return;
    }

    float* destinations[2] {};
    int written = 0;

    while (written < numOutputSamples)
    {
        const auto available = std::min (engine->available(), numOutputSamples - written);

        if (available <= 0)
            break;

        for (int channel = 0; channel < numChannels; ++channel)
            destinations[channel] = outputs[channel] + written;

        written += (int) engine->retrieve (destinations, (size_t) available);
    }

    // Until the engine has filled its window, the start of the output is silent.
    for (int channel = 0; channel < numChannels; ++channel)
        std::fill (outputs[channel] + written, outputs[channel] + numOutputSamples, 0.0f);
}
} // namespace vexa
