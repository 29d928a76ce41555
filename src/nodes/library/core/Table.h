#pragma once

#include "nodes/runtime/data/DataBase.h"

namespace nodalis::core
{
/** A symmetrical waveshaper: each sample becomes sign (x) * T (|x|), with T the table's curve over 0 to 1. It shows
    |x| * T (|x|) of the last sample. The block passes unchanged while the table is busy elsewhere.
*/
class table : public data::base
{
public:
    static constexpr NodeTraits traits { .id = "table",
                                         .description = "a (symmetrical) lookup table based waveshaper",
                                         .numDataObjects = { .tables = 1 },
                                         .hasModulationOutput = true,
                                         .isNormalisedModulation = true };

    void reset() noexcept { modulationPending = true; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    /** Once after each reset, with 0: the shaper has no modulation of its own. */
    bool handleModulation (double& value) noexcept;

private:
    template <typename Channels>
    void shape (const Channels&, int numChannels, int numSamples) noexcept;

    bool modulationPending = false;
};
} // namespace nodalis::core
