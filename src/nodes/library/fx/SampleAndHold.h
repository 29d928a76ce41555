#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::fx
{
/** Captures a frame and holds it for "Counter" samples, so that a new value comes every counter + 1 samples. Blocks of
    other than one or two channels pass unchanged, unless a hold covers the whole block.
*/
template <int NumVoices>
class sampleandhold : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "sampleandhold", .description = "A sample and hold effect node", .isPoly = NumVoices > 1 };

    sampleandhold() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&sampleandhold::setCounter> (this, { .name = "Counter", .min = 1, .max = 64, .step = 1, .defaultValue = 1 });
    }

    /** Rounded, and limited to 1 to 44100. */
    void setCounter (double samples) noexcept;

    void prepare (const PrepareSpecs& specs) noexcept { voices.prepare (specs); }

    /** Forgets what was held, so that the next frame is captured. */
    void reset() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    static constexpr int maxNumChannels = ProcessDataDyn::maxNumChannels;

    struct Voice
    {
        void processFrame (Frame) noexcept;

        std::atomic<int> counter { 1 };
        int countdown = 0;
        std::array<float, maxNumChannels> held {};
    };

    PolyData<Voice, NumVoices> voices;
};

extern template class sampleandhold<1>;
extern template class sampleandhold<numPolyphonicVoices>;
} // namespace nodalis::fx
