#pragma once

#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::dynamics
{
/** Follows the level of the louder channel, and reports it as its modulation value. With "ProcessSignal" on it replaces
    the first channel by the envelope, and leaves the second. Blocks of other than one or two channels pass unchanged.
*/
class envelope_follower : public data::display_buffer_base
{
public:
    static constexpr NodeTraits traits { .id = "envelope_follower",
                                         .description = "",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    void createParameters (NodeParameterDataList&);

    /** 0 follows a rising level at once. */
    void setAttack (double milliseconds) noexcept;
    void setRelease (double milliseconds) noexcept;
    void setProcessSignal (double value) noexcept { processSignal = value > 0.5; }

    void prepare (const PrepareSpecs&);
    void reset() noexcept { envelope = 0.0; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    /** Shows the value for the samples processed since the last block, then reports it if it is new. */
    bool handleModulation (double& value) noexcept;

private:
    void updateCoefficients() noexcept;

    template <typename Channels>
    void processChannels (Channels&&, size_t numChannels) noexcept;

    std::atomic<double> attackMs { 20.0 }, releaseMs { 50.0 };
    std::atomic<bool> coefficientsChanged { true }, processSignal { false };

    // The audio thread's alone.
    double sampleRate = -1.0, attackCoefficient = -1.0, releaseCoefficient = -1.0, envelope = 0.0;
    float modulationValue = 0.0f;
    bool changed = false, processSignalInBlock = false;
    int pendingDisplaySamples = 0;
};
} // namespace nodalis::dynamics
