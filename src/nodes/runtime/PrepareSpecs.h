#pragma once

#include "nodes/runtime/Error.h"

namespace plyx::Types
{
class PolyHandler;
}

namespace nodalis
{
/** The conditions under which a node is about to run. */
struct PrepareSpecs
{
    bool isEmpty() const noexcept { return sampleRate == 0.0 && blockSize == 0 && numChannels == 0; }

    double sampleRate = 0.0;
    int blockSize = 0; ///< The largest. 1 means that the node will be given frames.
    int numChannels = 0;
    plyx::Types::PolyHandler* polyHandler = nullptr;
};

// For a node's prepare(). Each throws the Error that it is named after.

inline void checkNumChannels (const PrepareSpecs& specs, int required)
{
    if (specs.numChannels != required)
        throwNodeError (ErrorCode::ChannelMismatch, required, specs.numChannels);
}

inline void checkNoFrameProcessing (const PrepareSpecs& specs)
{
    if (specs.blockSize == 1)
        throwNodeError (ErrorCode::FrameProcessingUnsupported);
}
} // namespace nodalis
