#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::routing
{
/** Turns left and right into mid and side, each halved. Any other channel count than two passes unchanged. */
struct ms_encode : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "ms_encode", .description = "A MS encoder (`L-R -> M-S`)" };

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
};

/** Turns mid and side back into left and right. */
struct ms_decode : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "ms_decode", .description = "A MS decoder (`M-S -> L-R`)" };

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
};
} // namespace nodalis::routing
