#pragma once

#include "dsp/DelayLine.h"
#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::core
{
/** Delays each channel by whole samples, up to 65535, and crossfades over the fade time when the delay changes. */
class fix_delay : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "fix_delay", .description = "a non-interpolating delay line" };

    void createParameters (NodeParameterDataList&);
    void setDelayTime (double milliseconds);
    void setFadeTime (double samples);

    /** Makes a line for each channel, when their number changed. */
    void prepare (const PrepareSpecs&);
    void reset() noexcept;

    /** Channels past those that it was prepared for pass unchanged. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    /** Calls the function with each line, away from a prepare on another thread. */
    template <typename Function>
    void forEachLine (Function&&);

    void applyDelay (vexa::DelayLine&) const noexcept;

    std::atomic<double> delaySeconds { 0.1 };
    std::atomic<int> fadeSamples { 512 };
    double sampleRate = 0.0;
    std::vector<std::unique_ptr<vexa::DelayLine>> lines;
    juce::SpinLock linesLock; // the setters and prepare() only
};
} // namespace nodalis::core
