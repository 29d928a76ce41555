#pragma once

#include "dsp/LinearRamp.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Multiplies by a gain in decibels, and ramps each change. -100 dB is silence. */
template <int NumVoices>
class gain : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "gain",
                                         .description = "A gain module with decibel range and parameter smoothing",
                                         .isPoly = NumVoices > 1 };

    gain() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);
    void setGain (double decibels) noexcept;
    void setSmoothing (double milliseconds) noexcept;
    void setResetValue (double decibels) noexcept;

    void prepare (const PrepareSpecs&) noexcept;

    /** Starts a ramp from the reset value to the gain, once it is prepared. */
    void reset() noexcept;

    /** Puts the gain in force at once, where reset() would ramp to it. */
    void skipRamp() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    /** A gain to ramp to, and the count of the setGain() calls that asked for one, so that the same value again starts a
        new ramp too; and whether it jumps, as one asked for while the ramp has no length does, before the node is
        prepared. One atomic, so that the audio thread never sees the one without the other.
    */
    struct Request
    {
        float target = 0.0f;
        std::uint32_t serial : 31 = 0;
        std::uint32_t jumps : 1 = 0;
    };

    static_assert (std::atomic<Request>::is_always_lock_free);

    /** The setters write the atomics, and the audio thread takes them up. */
    struct Voice
    {
        vexa::LinearRamp<float>& getUpdatedRamp() noexcept;

        std::atomic<Request> request {};
        std::atomic<int> rampLength { 0 };
        vexa::LinearRamp<float> ramp;
        std::uint32_t seenSerial = 0; // the audio thread's
    };

    void updateRampLengths() noexcept;

    /** Has the voice's request head for the last gain, and takes it as seen. The audio thread's. */
    void takeLastGain (Voice&) noexcept;

    // A node that was never given a gain is silent, and a reset ramps it from silence to unity, as the parameters'
    // defaults of 0 dB leave it; a network that holds its gains without their parameters, as the product's does, sets
    // what it needs. Such a node smooths over 0.02 ms, about a sample, until it is given a time.
    std::atomic<float> lastGain { 1.0f }, resetValue { 0.0f };
    std::atomic<double> sampleRate { 0.0 }, smoothingTime { 0.02 };
    PolyData<Voice, NumVoices> voices;
};

extern template class gain<1>;
extern template class gain<numPolyphonicVoices>;
} // namespace nodalis::core
