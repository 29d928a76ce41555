#pragma once

#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::fx
{
/** Quantises every sample to a number of amplitude steps given in bits, each voice to its own depth. */
template <int NumVoices>
class bitcrush : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "bitcrush", .description = "A bitcrusher effect node", .isPoly = NumVoices > 1 };

    bitcrush() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);

    /** Limited to 1 to 16 bits, below the parameter's range. */
    void setBitDepth (double bits) noexcept;

    /** "DC" goes to the middle of each step, "Bipolar" rounds toward zero. Shared by all voices. */
    void setMode (double index) noexcept { bipolar = index > 0.5; }

    void prepare (const PrepareSpecs& specs) noexcept { depths.prepare (specs); }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    struct Depth
    {
        std::atomic<float> bits { 16.0f };
    };

    PolyData<Depth, NumVoices> depths;
    std::atomic<bool> bipolar { false };
};

extern template class bitcrush<1>;
extern template class bitcrush<numPolyphonicVoices>;
} // namespace nodalis::fx
