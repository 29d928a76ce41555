/*
 * Runs the children of a container one after another on the same data, so that each child works on
 * what the one before it left there. A nested processor walks the child list, and the two
 * containers put bypass, metering and preparation around it. ChainNode passes on the caller's
 * channels, while ModulationChainNode gives its children a zeroed mono signal of its own.
 * Preparation comes before block processing, since the modulation container sizes its buffer
 * there.
 */
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"

namespace nodalis
{
SerialNode::SerialNode (DspNetwork* network, juce::ValueTree tree)
    : NodeBase (network, std::move (tree)), NodeContainer (static_cast<NodeBase&> (*this))
{
    // While the processor's container is null, children() returns an empty span and each pass over
    // it does nothing.
    serial.initialise (*this);
}

void SerialNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);
}

std::span<NodeBase* const> SerialNode::DynamicSerialProcessor::children() const noexcept
{
    return container != nullptr ? container->getChildren() : std::span<NodeBase* const> {};
}

void SerialNode::DynamicSerialProcessor::process (const ProcessDataDyn& block) noexcept
{
    for (auto* child : children())
        child->process (block);
}

void SerialNode::DynamicSerialProcessor::processMonoFrame (std::span<float, 1> frame) noexcept
{
    for (auto* child : children())
        child->processMonoFrame (frame);
}

void SerialNode::DynamicSerialProcessor::processStereoFrame (std::span<float, 2> frame) noexcept
{
    for (auto* child : children())
        child->processStereoFrame (frame);
}

void SerialNode::DynamicSerialProcessor::processFrame (Frame frame) noexcept
{
    // Each child's own frame path, which looks at its bypass: a chain's mono and stereo passes do not.
    for (auto* child : children())
        child->processFrame (frame);
}

void SerialNode::DynamicSerialProcessor::reset() noexcept
{
    for (auto* child : children())
        child->reset();
}

void SerialNode::DynamicSerialProcessor::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    for (auto* child : children())
        child->handleVexaEvent (event);
}

ChainNode::ChainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree)) { attachTreeListeners (true); }

void ChainNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);
}

void ChainNode::process (const ProcessDataDyn& block) noexcept
{
    // Stands before the bypass test, so a bypassed block goes through the meter as well.
    const ScopedCpuMeter meter (*this, block);

    // A bypassed chain leaves the block as it came, so its input passes through unchanged.
    if (! isBypassed())
        serial.process (block);
}

void ChainNode::processFrame (Frame frame) noexcept
{
    if (isBypassed())
        return;

    // The channel count is known only at run time, but the passes below need it at compile time. A
    // frame of 3 channels fits neither branch and stays as it is.
    if (frame.size() == 1)
        processMonoFrame (frame.first<1>());
    else if (frame.size() == 2)
        processStereoFrame (frame.first<2>());
}

// These two ignore the bypass, as the frame path above has looked at it already.
void ChainNode::processMonoFrame (std::span<float, 1> frame) noexcept { serial.processMonoFrame (frame); }

void ChainNode::processStereoFrame (std::span<float, 2> frame) noexcept { serial.processStereoFrame (frame); }

void ChainNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (! isBypassed())
        serial.handleVexaEvent (event);
}

void ChainNode::reset() noexcept
{
    if (! isBypassed())
        serial.reset();
}

//==============================================================================
ModulationChainNode::ModulationChainNode (DspNetwork* network, juce::ValueTree tree) : SerialNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

void ModulationChainNode::prepare (PrepareSpecs specs)
{
    // The specs are a copy, so the caller keeps its own channel count.
    specs.numChannels = 1;

    if (auto* network = getRootNetwork())
        checkSampleRate (specs, network->getCurrentSpecs().sampleRate);

    NodeBase::prepare (specs);
    prepareChildren (specs);

    // The buffer only grows: after 512, a block size of 256 keeps all 512 values. A size of 1
    // needs none, as processFrame() works on a local value.
    if (specs.blockSize != 1 && (size_t) specs.blockSize > modulationBuffer.size())
        modulationBuffer.assign ((size_t) specs.blockSize, 0.0f);
}

void ModulationChainNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    // Skips a block that would run past the buffer: with 512 values, one of 513 samples returns
    // here.
    if (isBypassed() || (size_t) block.numSamples > modulationBuffer.size())
        return;

    // Cleared for each block, or the children would go on from the last block's result.
    std::fill_n (modulationBuffer.begin(), block.numSamples, 0.0f);
    std::array<float*, 1> channel { modulationBuffer.data() };
    serial.process ({ channel, block.numSamples, block.events });
}

void ModulationChainNode::processFrame (Frame) noexcept
{
    if (isBypassed())
        return;

    // One value that every child works on in turn, as the block path does with its buffer.
    std::array value { 0.0f };

    for (auto* child : getChildren())
        child->processMonoFrame (value);
}

void ModulationChainNode::handleVexaEvent (vexa::VexaEvent& event) noexcept { serial.handleVexaEvent (event); }
} // namespace nodalis
