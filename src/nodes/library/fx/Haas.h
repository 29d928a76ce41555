#pragma once

#include "dsp/DelayLine.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::fx
{
/** Moves a stereo signal in the field by delaying one channel by up to 20 ms: the left one for a position above 0, the
    right one below. Once prepared a new position is in force at once. A one-channel block or frame passes unchanged.
*/
template <int NumVoices>
class haas : public VexaDspBase, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "haas",
                                         .description = "A Haas effect (simulate stereo position using delay)",
                                         .isPoly = NumVoices > 1 };

    static constexpr int lineLength = 2048;

    haas() : polyphonic_base (traits.id) {}

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&haas::setPosition> (this, { .name = "Position", .min = -1, .max = 1, .step = 0.1 });
    }

    void setPosition (double newPosition) noexcept;

    void prepare (const PrepareSpecs&) noexcept;

    /** Each line gives silence for its delay, then the delayed input. */
    void reset() noexcept;

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    struct Lines
    {
        vexa::DelayLine left { lineLength }, right { lineLength };
    };

    void applyPosition (Lines&) const noexcept;

    std::atomic<double> position { 0.0 }, sampleRate { 44100.0 };
    PolyData<Lines, NumVoices> voices;
};

extern template class haas<1>;
extern template class haas<numPolyphonicVoices>;
} // namespace nodalis::fx
