#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::fx
{
/** Runs each channel through a first-order allpass whose corner is "Frequency", for comb-like phase effects. Channels past
    the second share the second one's filter.
*/
template <int NumVoices>
class phase_delay : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "phase_delay", .description = "A phase delay for comb filtering", .isPoly = NumVoices > 1 };

    phase_delay() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&phase_delay::setFrequency> (this, { .name = "Frequency", .min = 20, .max = 20000, .step = 0.1, .centre = 1000, .defaultValue = 400 });
    }

    void setFrequency (double hertz) noexcept;

    /** Computes the coefficients again for the new rate, from the last frequency of each voice. */
    void prepare (const PrepareSpecs&) noexcept;
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    struct Allpass
    {
        float processSample (float x) noexcept
        {
            const float a = coefficient;
            const auto y = state - a * x;
            state = a * y + x;
            return y;
        }

        std::atomic<float> coefficient { 0.0f };
        float state = 0.0f;
    };

    struct Voice
    {
        std::atomic<double> frequency { 400.0 };
        std::array<Allpass, 2> filters;
    };

    void updateCoefficients (Voice&) const noexcept;

    std::atomic<double> halfSampleRate { 22050.0 };
    PolyData<Voice, NumVoices> voices;
};

extern template class phase_delay<1>;
extern template class phase_delay<numPolyphonicVoices>;
} // namespace nodalis::fx
