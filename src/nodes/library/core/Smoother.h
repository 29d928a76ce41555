#pragma once

#include "dsp/Smoother.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::core
{
/** Runs the first channel through a one-pole low pass of a time constant in milliseconds, per voice. A note-on starts the
    voice's filter again from the default value. A time of 0 passes the signal unchanged.
*/
template <int NumVoices>
class smoother : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "smoother",
                                         .description = "Smoothes the input signal using a low pass filter",
                                         .isPoly = NumVoices > 1 };

    smoother() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList&);
    void setSmoothingTime (double milliseconds) noexcept;
    /** With a smoothing time of 0 the outputs jump to the value at once. */
    void setDefaultValue (double value) noexcept;

    void prepare (const PrepareSpecs&) noexcept;
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

private:
    std::atomic<double> smoothingTime { 100.0 };
    std::atomic<float> defaultValue { 0.0f };
    PolyData<vexa::Smoother, NumVoices> voices;
};

extern template class smoother<1>;
extern template class smoother<numPolyphonicVoices>;
} // namespace nodalis::core
