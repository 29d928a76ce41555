#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::core
{
/** Copies the first channel into the second. A mono signal passes unchanged; channels past the second are left alone. */
struct mono2stereo : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "mono2stereo", .description = "converts a mono signal to a stereo signal (`L->L+R`)" };

    void process (const ProcessDataDyn& block) noexcept
    {
        if (block.getNumChannels() > 1)
            std::copy_n (block.channels[0], block.numSamples, block.channels[1]);
    }

    void processFrame (Frame frame) noexcept
    {
        if (frame.size() == 2)
            frame[1] = frame[0];
    }
};
} // namespace nodalis::core
