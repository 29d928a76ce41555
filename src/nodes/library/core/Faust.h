#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::core
{
/** Stands for a node of a compiler that this build does not have. Every prepare fails, and the network says why. */
struct faust : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "faust" };

    void prepare (const PrepareSpecs&) { throwNodeError (ErrorCode::FaustDisabled); }
};
} // namespace nodalis::core
