#pragma once

#include "dsp/stretch/timestretch_engine_base.h"

#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace vexa
{
/** The built-in time-stretch engine: the Rubber Band library in its real-time mode. It answers to the id "signalsmith",
    which is what stored options name the default engine by.

    process() has no allocation of its own once configured for a channel count; blocks longer than maxBlockSize are fed
    in several calls.
*/
class rubberband_stretcher final : public timestretch_engine_base
{
public:
    static constexpr int maxBlockSize = 4096;

    explicit rubberband_stretcher (int numChannels = 2);
    ~rubberband_stretcher() override;

    static juce::Identifier getStaticId() { return "signalsmith"; }

    juce::Identifier getEngineId() const override { return getStaticId(); }
    void process (const float* const* inputs, int numInputSamples, float* const* outputs, int numOutputSamples) override;
    void reset() override;
    void configure (int numChannels, double sampleRate) override;
    void setTransposeSemitones (double semitones, double tonalityLimit) override;
    void setTransposeFactor (double factor, double tonalityLimit) override;
    void setOutputEnabled (bool shouldBeEnabled) override { outputEnabled = shouldBeEnabled; }
    double getLatency (double ratio) const override;

private:
    void create();

    std::unique_ptr<RubberBand::RubberBandStretcher> engine;
    int numChannels = 2;
    double sampleRate = 44100.0, pitchScale = 1.0;
    bool outputEnabled = true, formantsKept = false;

    /** Output that is thrown away while the output is off. */
    std::vector<float> scratch;
    std::vector<float*> scratchChannels;
};
} // namespace vexa
