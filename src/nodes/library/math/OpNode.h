#pragma once

#include "nodes/library/math/Operations.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::math
{
/** Applies one operation to every sample of every channel, in place, with the operand "Value" of the current voice. */
template <typename Operation, int NumVoices>
class OpNode : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = Operation::id, .description = Operation::description, .isPoly = NumVoices > 1 };

    OpNode() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);
    void setValue (double newValue) noexcept;
    void prepare (const PrepareSpecs& specs) noexcept { operands.prepare (specs); }

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    PolyData<std::atomic<float>, NumVoices> operands;
};

/** Maps a signal linearly from one range into another, limited to the input range. */
class map : public VexaDspBase
{
public:
    static constexpr NodeTraits traits { .id = "map", .description = "A math operator that maps a signal from one range to another" };

    void createParameters (NodeParameterDataList&);
    void setInputStart (double value) noexcept;
    void setInputEnd (double value) noexcept;
    void setOutputStart (double value) noexcept;
    void setOutputEnd (double value) noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    /** The derived values are computed by the audio thread from one reading, so it never sees half a change. */
    struct Mapping
    {
        float apply (float x) const noexcept { return std::clamp (x - inputStart, 0.0f, span) * scale + outputStart; }

        float inputStart, span, scale, outputStart;
    };

    Mapping getMapping() const noexcept;

    std::atomic<float> inputStart { 0.0f }, inputEnd { 1.0f }, outputStart { 0.0f }, outputEnd { 1.0f };
};
} // namespace nodalis::math
