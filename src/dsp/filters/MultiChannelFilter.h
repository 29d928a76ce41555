#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/filters/FilterSubTypes.h"

namespace vexa
{
/** A stretch of audio to filter in place, and the modulation that applies to it. */
struct FilterRenderData
{
    std::span<float* const> channels;
    int startSample = 0, numSamples = 0;

    /** The frequency is mapped linearly onto 0 to 1; the delta is added to that, and the sum is multiplied. */
    double frequencyModValue = 1.0, bipolarDelta = 0.0;
    double gainModValue = 1.0, qModValue = 1.0;
};

/** What every filter shares: limits, smoothing, channels, and recomputing coefficients only when something changed.

    Any thread may call the parameter setters; the audio thread takes the values up at its next update. Changes jump until
    the first audio after a reset, and ramp from then on, by one step for each block or each 64 frames.
*/
template <typename SubType>
class MultiChannelFilter
{
public:
    static constexpr int maxNumChannels = 16;

    static juce::Identifier getFilterTypeId() { return SubType::id; }
    static juce::StringArray getModeNames();

    /** 20 to 20000 Hz. */
    void setFrequency (double hertz) noexcept;

    /** 0.3 to 9.999. */
    void setQ (double newQ) noexcept;

    /** A linear factor, -18 to 18. */
    void setGain (double factor) noexcept;

    /** Not checked against the modes: the subtype decides what one that it lacks does. Until it is set, the first runs.
        The next frame or block hears it; coefficients that depend on it follow at the next update.
    */
    void setType (int modeIndex) noexcept;

    /** Also resets the filter, before its next audio. */
    void setSmoothing (double seconds) noexcept;

    /** These three reset the filter, and must not overlap processing. A reset clears the memory of every subtype but
        the phaser, which rings on.
    */
    void setSampleRate (double newSampleRate) noexcept;
    void setNumChannels (int count) noexcept;
    void reset() noexcept;

    /** Has the parameters jump to their targets at the next audio, as after a reset, while the memory plays on. Not while
        the filter processes. */
    void skipSmoothing() noexcept { rampActive = false; }

    /** Channels beyond the sixteenth pass untouched. A change in their number resets the filter after the block's update. */
    void render (const FilterRenderData&) noexcept;
    void processFrame (std::span<float> frame) noexcept;

    /** A biquad for displays that is close to where the parameters are heading. Any thread. */
    FilterDisplayCoefficients getApproximateCoefficients() const noexcept;

    double getFrequency() const noexcept { return frequency.target; }
    double getQ() const noexcept { return q.target; }
    double getGain() const noexcept { return gain.target; }
    int getType() const noexcept { return type; }

private:
    struct Parameter
    {
        explicit Parameter (double initial) noexcept : target (initial), ramp (initial) {}

        double getNextValue() noexcept
        {
            ramp.setTarget (target);
            return ramp.getNextValue();
        }

        std::atomic<double> target;
        LinearRamp<double> ramp;
    };

    void beginAudio() noexcept;
    void takeUpMode() noexcept;
    void updateSmoothedCoefficients (const FilterRenderData&) noexcept;
    void filterFrame (auto&& getSample, size_t count) noexcept;

    Parameter frequency { 1000.0 }, q { 1.0 }, gain { 1.0 };
    std::atomic<double> sampleRate { 44100.0 }, smoothingTime { 0.03 };
    std::atomic<int> type { -1 };
    std::atomic<bool> smoothingChanged { false }, isTypeSet { false };

    SubType subType;
    std::array<typename SubType::Channel, maxNumChannels> memories {};
    FilterSettings settingsInUse;
    int numChannels = 2, framesToNextUpdate = 0, modeInUse = 0;
    bool rampActive = false;
};

extern template class MultiChannelFilter<SimpleOnePoleSubType>;
extern template class MultiChannelFilter<StateVariableFilterSubType>;
extern template class MultiChannelFilter<StateVariableEqSubType>;
extern template class MultiChannelFilter<StaticBiquadSubType>;
extern template class MultiChannelFilter<MoogFilterSubType>;
extern template class MultiChannelFilter<LadderSubType>;
extern template class MultiChannelFilter<LinkwitzRiley>;
extern template class MultiChannelFilter<PhaseAllpassSubType>;
extern template class MultiChannelFilter<RingmodFilterSubType>;
} // namespace vexa
