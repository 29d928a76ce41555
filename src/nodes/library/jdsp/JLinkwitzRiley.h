#pragma once

#include "nodes/library/jdsp/JWrapper.h"
#include "nodes/runtime/data/FilterBase.h"

namespace nodalis::jdsp
{
/** JUCE's Linkwitz-Riley crossover as a low-pass, high-pass or all-pass, whose response the filter display draws.

    "Frequency" counts only strictly between 20 and 20000 Hz; the cutoff keeps below half the sample rate. The audio
    thread hands the settings to the filter at its next block or frame.
*/
class jlinkwitzriley : public base::jwrapper<juce::dsp::LinkwitzRileyFilter<float>, 1, data::filter_base>
{
public:
    static constexpr NodeTraits traits { .id = "jlinkwitzriley", .numDataObjects = { .filters = 1 } };

    ~jlinkwitzriley() override { unbindDisplay(); }

    void createParameters (NodeParameterDataList&);
    void setFrequency (double hertz);
    void setType (double index);

    void prepare (const PrepareSpecs&);
    void reset() noexcept { objects.get().reset(); }

    /** Channels past those it was prepared for pass unchanged. */
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    vexa::FilterDisplayCoefficients getApproximateCoefficients() const override;

private:
    juce::dsp::LinkwitzRileyFilter<float>& getUpdatedFilter() noexcept;

    std::atomic<double> cutoff { 2000.0 }, sampleRate { 44100.0 };
    std::atomic<int> type { 0 };
    std::atomic<bool> changed { true };
};
} // namespace nodalis::jdsp
