#pragma once

#include "nodes/library/jdsp/JWrapper.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::jdsp
{
/** A compressor with the threshold, ratio, attack and release of JUCE's, built on the same level detector, whose gain
    reduction is its modulation value: 1 - the gain of the last sample, reported on every query and shown.

    The setters keep the values, and the audio thread hands them to the detector at its next block or frame.
*/
class jcompressor : public base::jwrapper<juce::dsp::BallisticsFilter<float>, 1, data::display_buffer_base>
{
public:
    static constexpr NodeTraits traits { .id = "jcompressor",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    void createParameters (NodeParameterDataList&);

    void setThreshold (double decibels) noexcept { change (thresholdDecibels, decibels); }

    /** A ratio below 1 counts as 1. */
    void setRatio (double value) noexcept { change (ratio, std::max (value, 1.0)); }
    void setAttack (double milliseconds) noexcept { change (attackMs, std::max (milliseconds, 0.0)); }
    void setRelease (double milliseconds) noexcept { change (releaseMs, std::max (milliseconds, 0.0)); }

    void prepare (const PrepareSpecs&);
    void reset() noexcept { objects.get().reset(); }

    /** Channels past those it was prepared for pass unchanged. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    bool handleModulation (double& value) noexcept;

    float getLastGain() const noexcept { return lastGain; }

private:
    void change (std::atomic<double>&, double value) noexcept;
    void update() noexcept;
    float processSample (int channel, float x) noexcept;

    std::atomic<double> thresholdDecibels { 0.0 }, ratio { 1.0 }, attackMs { 1.0 }, releaseMs { 100.0 };
    std::atomic<bool> changed { true };
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    std::atomic<float> lastGain { 1.0f }; // nothing reduced before the first sample
};
} // namespace nodalis::jdsp
