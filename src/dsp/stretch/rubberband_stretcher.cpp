#include "dsp/stretch/rubberband_stretcher.h"

#if VEXA_HAS_RUBBERBAND
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace vexa
{
namespace
{
// One window size: with the finer engine's several, the library reads past the end of one of its buffers whenever the pitch
// times the time ratio lies between about 1/16 and 1/8 (a sample played three octaves down at its speed), which ends the
// process where that buffer ends a mapped page.
constexpr auto engineOptions = RubberBand::RubberBandStretcher::OptionProcessRealTime | RubberBand::RubberBandStretcher::OptionEngineFiner
                               | RubberBand::RubberBandStretcher::OptionWindowShort | RubberBand::RubberBandStretcher::OptionThreadingNever
                               | RubberBand::RubberBandStretcher::OptionPitchHighConsistency;

/** A fraction of a semitone at most, so a resampled chunk is never much longer than its input. */
constexpr int resampledRoom = rubberband_stretcher::maxBlockSize + rubberband_stretcher::maxBlockSize / 16 + 4;

double factorOf (int semitones) { return std::pow (2.0, semitones / 12.0); }
} // namespace

rubberband_stretcher::rubberband_stretcher (int channels) : timestretch_engine_base (channels) { create(); }

rubberband_stretcher::~rubberband_stretcher() = default;

void rubberband_stretcher::create()
{
    const auto formants = formantsKept ? RubberBand::RubberBandStretcher::OptionFormantPreserved : RubberBand::RubberBandStretcher::OptionFormantShifted;
    engine = std::make_unique<RubberBand::RubberBandStretcher> ((size_t) sampleRate, (size_t) numChannels, engineOptions | formants, 1.0, 1.0);
    engine->setMaxProcessSize ((size_t) maxBlockSize);

    scratch.assign ((size_t) (numChannels * maxBlockSize), 0.0f);
    resampled.assign ((size_t) (numChannels * resampledRoom), 0.0f);
    scratchChannels.clear();
    resampledChannels.clear();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        scratchChannels.push_back (scratch.data() + channel * maxBlockSize);
        resampledChannels.push_back (resampled.data() + channel * resampledRoom);
    }

    warmUp();
}

void rubberband_stretcher::warmUp()
{
    // The library sizes the filters and buffers of its resampler the first time it needs them, for the highest
    // transposition most, and keeps two sets that it takes in turn. Meeting the highest one in both sets, the lowest one,
    // and the longest stretch leaves it nothing to grow later.
    std::vector<float> signal ((size_t) maxBlockSize);

    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.25f * (float) std::sin (0.03 * (double) i);

    const float* inputs[2] { signal.data(), signal.data() };
    constexpr double shortest = 0.45, longest = 17.0;
    constexpr std::pair<int, double> steps[] = { { maxSemitones, shortest },      { 0, shortest },
                                                 { 12, shortest },                { maxSemitones, shortest },
                                                 { maxSemitones - 1, shortest },  { maxSemitones, shortest },
                                                 { -maxSemitones, shortest },     { -maxSemitones, longest },
                                                 { 0, longest },                  { 0, shortest } };

    for (const auto& [step, timeRatio] : steps)
    {
        engine->setPitchScale (factorOf (step));
        engine->setTimeRatio (timeRatio);
        engine->process (inputs, (size_t) maxBlockSize, false);

        for (auto available = engine->available(); available > 0; available = engine->available())
            engine->retrieve (scratchChannels.data(), (size_t) std::min (available, maxBlockSize));
    }

    engine->setPitchScale (1.0);
    engine->setTimeRatio (1.0);
    semitones = 0;
    engine->reset();
}

void rubberband_stretcher::reset()
{
    engine->reset();
    residualPosition = 0.0;
    std::fill (std::begin (lastInput), std::end (lastInput), 0.0f);
}

void rubberband_stretcher::setTransposeSemitones (double newSemitones, double tonalityLimit)
{
    setTransposeFactor (std::pow (2.0, newSemitones / 12.0), tonalityLimit);
}

void rubberband_stretcher::setTransposeFactor (double factor, double tonalityLimit)
{
    const auto wanted = 12.0 * std::log2 (std::clamp (factor, factorOf (-maxSemitones), factorOf (maxSemitones)));
    const auto whole = std::clamp ((int) std::lround (wanted), -maxSemitones, maxSemitones);

    if (whole != semitones)
    {
        semitones = whole;
        engine->setPitchScale (factorOf (whole));
    }

    // Resampling by the rest raises the pitch by it before the library sees the signal.
    residualStep = std::pow (2.0, (wanted - whole) / 12.0);

    if (std::abs (residualStep - 1.0) < 1.0e-9)
        residualStep = 1.0;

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

int rubberband_stretcher::numResampledFor (int numInputSamples) const noexcept
{
    if (residualStep == 1.0)
        return numInputSamples;

    // Positions residualPosition, + step, ... that lie before the last of the new samples.
    const auto span = (double) numInputSamples - residualPosition;
    return span > 0.0 ? (int) std::ceil (span / residualStep) : 0;
}

int rubberband_stretcher::resampleChunk (const float* const* inputs, int numInputSamples)
{
    // Position 0 is the last sample of the previous chunk, position i the sample i - 1 of this one.
    int written = 0;
    auto position = residualPosition;

    for (; position < (double) numInputSamples && written < resampledRoom; position += residualStep, ++written)
    {
        const auto index = (int) position;
        const auto alpha = (float) (position - (double) index);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto before = index == 0 ? lastInput[channel] : inputs[channel][index - 1];
            const auto after = inputs[channel][index];
            resampledChannels[(size_t) channel][written] = before + alpha * (after - before);
        }
    }

    residualPosition = position - (double) numInputSamples;

    for (int channel = 0; channel < numChannels; ++channel)
        lastInput[channel] = inputs[channel][numInputSamples - 1];

    return written;
}

void rubberband_stretcher::process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples)
{
    if (numInputSamples > 0 && numOutputSamples > 0)
        if (const auto numIn = numResampledFor (numInputSamples); numIn > 0)
            engine->setTimeRatio ((double) numOutputSamples / (double) numIn);

    const float* channels[2] {};

    for (int done = 0; done < numInputSamples;)
    {
        const auto chunk = std::min (maxBlockSize, numInputSamples - done);

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel] = inputs[channel] + done;

        if (residualStep == 1.0)
        {
            engine->process (channels, (size_t) chunk, false);
        }
        else
        {
            const auto numResampled = resampleChunk (channels, chunk);
            const float* resampledInputs[2] { resampledChannels[0], resampledChannels[(size_t) numChannels - 1] };

            for (int fed = 0; fed < numResampled;)
            {
                const auto piece = std::min (maxBlockSize, numResampled - fed);
                const float* pieceInputs[2] { resampledInputs[0] + fed, resampledInputs[1] + fed };
                engine->process (pieceInputs, (size_t) piece, false);
                fed += piece;
            }
        }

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

#endif
