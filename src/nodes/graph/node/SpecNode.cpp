/*
 * Notes what the audio thread prepares and plays, so that a display can read it, and leaves the
 * samples as they are.
 */
#include "nodes/graph/node/SpecNode.h"

#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::analyse
{
SpecNode::SpecNode (DspNetwork* network, juce::ValueTree tree) : NodeBase (network, std::move (tree))
{
    registry->addNodeId ("specs", PropertyIds::UncompileableNode);
}

void SpecNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    preparedSpecs = specs;

    // The check answers by throwing, so an error here means only that no events arrive; prepare
    // itself still succeeds.
    try
    {
        checkMidiChainParent (this);
        receivesMidi = true;
    }
    catch (const Error&)
    {
        receivesMidi = false;
    }
}

void SpecNode::process (const ProcessDataDyn& block) noexcept
{
    for (int c = 0; c < std::min (block.getNumChannels(), maxNumChannels); ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (block.channels[(size_t) c], block.numSamples);
        // Keeps the sign: a block from -0.8 to 0.5 stores -0.8, and a tie such as -0.5 and 0.5
        // stores the positive one.
        values[(size_t) c].store (std::abs (range.getStart()) > std::abs (range.getEnd()) ? range.getStart() : range.getEnd(),
                                  std::memory_order_relaxed);
    }
}

// One frame has no peak, so the latest sample stands.
void SpecNode::processFrame (Frame frame) noexcept
{
    for (size_t c = 0; c < std::min (frame.size(), (size_t) maxNumChannels); ++c)
        values[c].store (frame[c], std::memory_order_relaxed);
}

void SpecNode::reset() noexcept
{
    for (auto& v : values)
        v.store (0.0f, std::memory_order_relaxed);
}
} // namespace nodalis::analyse
