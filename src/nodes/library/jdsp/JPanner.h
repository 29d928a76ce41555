#pragma once

#include "nodes/library/jdsp/JWrapper.h"

namespace nodalis::jdsp
{
/** JUCE's panner, one for each voice. It acts on stereo alone: a block of any other width passes unchanged.

    The setters keep the values of each voice, and the audio thread hands them to its panner at its next block or frame.
*/
template <int NumVoices>
class jpanner : public base::jwrapper<juce::dsp::Panner<float>, NumVoices>, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "jpanner", .isPoly = NumVoices > 1 };

    jpanner() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);

    /** Limited to -1 to 1. */
    void setPan (double value) noexcept;

    /** In the order of JUCE's rules, from "Linear" to "Sqrt4p5dB". */
    void setRule (double index) noexcept;

    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    struct Settings
    {
        std::atomic<float> pan { 0.0f };
        std::atomic<int> rule { 1 };
        std::atomic<bool> changed { true };
    };

    juce::dsp::Panner<float>& getUpdatedPanner() noexcept;
    static void update (juce::dsp::Panner<float>&, Settings&) noexcept;

    PolyData<Settings, NumVoices> settings;
};

extern template class jpanner<1>;
extern template class jpanner<numPolyphonicVoices>;
} // namespace nodalis::jdsp
