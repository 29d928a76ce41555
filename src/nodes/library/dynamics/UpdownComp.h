#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/envelopes/AttackReleaseState.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

#include <vector>

namespace nodalis::dynamics
{
/** A compressor with a soft knee, peak or RMS detection, and a lower threshold below which it compresses upwards. Its
    modulation value is the gain, limited to 0 to 1. Thresholds, ratios and knee glide over 50 ms.

    Blocks go through as frames of their first two channels, or of the one; further channels pass unchanged.
*/
class updown_comp : public data::display_buffer_base
{
public:
    static constexpr NodeTraits traits { .id = "updown_comp",
                                         .description = "A compressor with adjustable knee, RMS detection and upwards compression",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .hasModulationOutput = true };

    void createParameters (NodeParameterDataList&);
    void setLowThreshold (double decibels) noexcept;
    void setLowRatio (double ratio) noexcept;
    void setHighThreshold (double decibels) noexcept;
    void setHighRatio (double ratio) noexcept;
    void setKnee (double width) noexcept;
    void setAttack (double milliseconds) noexcept;
    void setRelease (double milliseconds) noexcept;
    void setRMS (double value) noexcept { rms = value > 0.5; }

    /** Sizes the RMS window of 30 ms. */
    void prepare (const PrepareSpecs&);

    /** Clears the detector, and puts every setting in force at once. */
    void reset() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    bool handleModulation (double& value) noexcept;

    /** The level that an input level of l leaves, with the present settings; advances the glides a step. */
    float computeGain (float l) noexcept;

private:
    enum Ramp
    {
        LowThreshold,
        LowRatio,
        HighThreshold,
        HighRatio,
        Knee,
        numRamps
    };

    /** Setters write the targets, and the audio thread takes them up at its next block or frame. */
    void setTarget (Ramp, float) noexcept;
    void takeUpTargets() noexcept;
    void updateCoefficients() noexcept;

    /** The gain computer; only while a setting glides are the glides advanced. */
    template <bool gliding>
    float gainFor (float l) noexcept;

    bool isGliding() const noexcept;

    /** One frame of one or two channels, which the compiler sees. */
    template <size_t numChannels, bool gliding, typename Channels>
    void processChannels (Channels&& channels) noexcept;

    template <size_t numChannels, bool gliding>
    void processBlock (const ProcessDataDyn&) noexcept;

    std::array<std::atomic<float>, numRamps> targets {};
    std::array<vexa::LinearRamp<float>, numRamps> ramps {};
    std::atomic<bool> targetsChanged { false }, coefficientsChanged { false };

    std::atomic<double> attackMs { 0.0 }, releaseMs { 0.0 }, lowThresholdGain { 0.0 };
    double sampleRate = 0.0, attackCoefficient = 0.0, releaseCoefficient = 0.0, envelope = 0.0;

    std::atomic<bool> rms { false };
    bool rmsInBlock = false;
    double lowThresholdInBlock = 0.0;
    std::vector<double> window;
    size_t windowPosition = 0;
    double windowSum = 0.0, inverseWindowSize = 0.0;

    // The audio thread's alone.
    float modulationValue = 0.0f;
    bool changed = false;
};
} // namespace nodalis::dynamics
