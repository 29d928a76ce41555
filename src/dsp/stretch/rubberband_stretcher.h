#pragma once

#include "dsp/stretch/timestretch_engine_base.h"

#include <memory>
#include <vector>

/** The Windows build has no Rubber Band library: there the stretcher's engine is SoundTouch's. */
#if __has_include(<rubberband/RubberBandStretcher.h>)
#define VEXA_HAS_RUBBERBAND 1
#else
#define VEXA_HAS_RUBBERBAND 0
#endif

namespace RubberBand
{
class RubberBandStretcher;
}

namespace vexa
{
/** The built-in time-stretch engine: the Rubber Band library in its real-time mode, with its finer engine, whose window
    sizes do not depend on the ratios. It answers to the id "signalsmith", which is what stored options name the default
    engine by.

    Nothing allocates once configure() has run, whatever the ratios and transpositions: the library is only ever given
    transpositions of whole semitones within four octaves, and meets each of them while it is configured; the fraction
    of a semitone that remains is made by a linear resampler in front of it. Blocks longer than maxBlockSize are fed in
    several calls.
*/
class rubberband_stretcher final : public timestretch_engine_base
{
public:
    static constexpr int maxBlockSize = 1024;

    /** The widest transposition the library is given; beyond it the transposition is held at the limit. */
    static constexpr int maxSemitones = 48;

    explicit rubberband_stretcher (int numChannels = 2);
    ~rubberband_stretcher() override;

    static juce::Identifier getStaticId() { return "signalsmith"; }

    juce::Identifier getEngineId() const override { return getStaticId(); }
    void process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples) override;
    void reset() override;
    void setTransposeSemitones (double semitones, double tonalityLimit) override;
    void setTransposeFactor (double factor, double tonalityLimit) override;
    void setOutputEnabled (bool shouldBeEnabled) override { outputEnabled = shouldBeEnabled; }
    double getLatency (double ratio) const override;

private:
    void create() override;

    /** Lets the library meet every transposition it can be given, so that none of them allocates later. */
    void warmUp();

    /** Resamples one chunk by the remaining fraction of a semitone into the scratch; returns the samples written. */
    int resampleChunk (const float* const* inputs, int numInputSamples);

    /** Samples the resampler makes of this many input samples. */
    int numResampledFor (int numInputSamples) const noexcept;

    std::unique_ptr<RubberBand::RubberBandStretcher> engine;
    int semitones = 0;
    bool outputEnabled = true, formantsKept = false;

    /** Input samples per resampled sample, the position of the next one after the last input sample, and that sample. */
    double residualStep = 1.0, residualPosition = 0.0;
    float lastInput[2] {};

    /** Output that is thrown away while the output is off, and the resampled input. */
    std::vector<float> scratch, resampled;
    std::vector<float*> scratchChannels, resampledChannels;
};
} // namespace vexa
