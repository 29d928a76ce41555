#pragma once

#include "nodes/runtime/data/DisplayBufferBase.h"

namespace nodalis::core
{
/** Reports the absolute peak of each block or frame as its modulation value, and shows it. In a polyphonic network only
    the first voice draws.
*/
class peak : public data::display_buffer_base
{
public:
    static constexpr NodeTraits traits { .id = "peak",
                                         .description = "create a modulation signal from the input peak",
                                         .numDataObjects = { .displayBuffers = 1 },
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    void prepare (const PrepareSpecs&);
    void reset() noexcept { peakValue = 0.0; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    bool handleModulation (double& value) noexcept
    {
        value = peakValue;
        return true;
    }

private:
    void show (int numSamples) noexcept;

    double peakValue = 0.0;
    plyx::Types::PolyHandler* polyHandler = nullptr;
};
} // namespace nodalis::core
