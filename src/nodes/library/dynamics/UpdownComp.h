#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/envelopes/AttackReleaseState.h"
#include "nodes/runtime/data/DisplayBufferBase.h"

#include <span>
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

    /** Replaces each input level by the level that the present settings leave of it, advancing the glides a step for each,
        as processing does. For an editor that draws the curve. */
    void getTransferCurve (std::span<float> levels) noexcept;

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

    /** The five settings of one frame, and what the gain computer derives from them. */
    struct Curve
    {
        explicit Curve (const std::array<float, numRamps>&) noexcept;

        /** The level that an input level leaves. */
        float operator() (float level) const noexcept;

        float lowThreshold, lowRatio, highThreshold, highRatio, halfKnee, twiceKnee, lowKneeStart, highKneeEnd;
    };

    /** The level follower and its RMS window. A block works on a copy, which no sample that it writes can alias. */
    struct Detector
    {
        /** The envelope after a frame whose largest magnitude is that. */
        double follow (double peak) noexcept;

        double* window = nullptr; ///< The RMS window's slots while RMS is on, else null.
        size_t windowSize = 0, position = 0;
        double sum = 0.0, inverseWindowSize = 0.0, envelope = 0.0;
        double attackCoefficient = 0.0, releaseCoefficient = 0.0, instantAttackLimit = 0.0;
    };

    /** Setters write the targets, and the audio thread takes them up at its next block or frame. */
    void setTarget (Ramp, float) noexcept;
    void takeUpTargets() noexcept;
    void updateCoefficients() noexcept;

    /** The curve with the glides' values; advancing them a step, or with them standing still. */
    template <bool gliding>
    Curve takeCurve() noexcept;

    bool isGliding() const noexcept;

    /** One frame of one or two channels, which the compiler sees, with the curve that the source gives once the level
        is known; returns its gain. */
    template <size_t numChannels, typename CurveSource, typename Channels>
    static float processChannels (Detector&, CurveSource&&, Channels&&) noexcept;

    template <size_t numChannels, bool gliding>
    void processBlock (const ProcessDataDyn&) noexcept;

    void setModulation (float gain) noexcept;

    std::array<std::atomic<float>, numRamps> targets {};
    std::array<vexa::LinearRamp<float>, numRamps> ramps {};
    std::atomic<bool> targetsChanged { false }, coefficientsChanged { false };

    std::atomic<double> attackMs { 0.0 }, releaseMs { 0.0 }, lowThresholdGain { 0.0 };
    double sampleRate = 0.0;
    std::atomic<bool> rms { false };
    std::vector<double> window;

    // The audio thread's alone.
    Detector detector;
    float modulationValue = 0.0f;
    bool changed = false;
};
} // namespace nodalis::dynamics
