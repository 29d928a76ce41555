#pragma once

#include "nodes/runtime/Error.h"

#include <span>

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

/** Two sets of conditions that must agree, as those of a container and its child. Nothing is checked if one is empty. */
void checkSameSpecs (const PrepareSpecs& a, const PrepareSpecs& b);

/** The sample rate must be that of the network, which is given as expected. */
void checkSampleRate (const PrepareSpecs&, double networkSampleRate);

/** A zeroed scratch buffer of a block of every channel, interleaved or not as its user likes. Not for the audio thread. */
class FrameBuffer
{
public:
    /** Grows only, and frees everything for frame processing, which needs no buffer. */
    void setSize (const PrepareSpecs&);

    std::span<float> get() noexcept { return { data.get(), size }; }

private:
    juce::HeapBlock<float> data;
    size_t size = 0, allocated = 0;
};
} // namespace nodalis
