/*
 * Gives each child its own view of the signal: a copy whose result is summed, a group of channels,
 * or the whole block for one chosen child. Children come from the container's list, and each
 * type's prepare must run first because it sets the buffers, channel ranges or child specs that
 * processing relies on. Nothing is allocated while processing; a block too large for the prepared
 * buffers is left alone. Results are written straight into the caller's channels.
 */
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis
{
// NodeBase is the first base and so is complete before NodeContainer stores a reference to it.
ParallelNode::ParallelNode (DspNetwork* network, juce::ValueTree tree)
    : NodeBase (network, std::move (tree)), NodeContainer (static_cast<NodeBase&> (*this))
{
}

//==============================================================================
SplitNode::SplitNode (DspNetwork* network, juce::ValueTree tree) : ParallelNode (network, std::move (tree)) { attachTreeListeners (true); }

void SplitNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareChildren (specs);

    // Only block processing needs these buffers, as frames are copied on the stack. Both grow
    // together and never shrink, so the size of savedInput stands for both: 512 samples of 2
    // channels give 1024 floats each.
    if (const auto size = (size_t) std::max (0, specs.blockSize * specs.numChannels); specs.blockSize > 1 && size > savedInput.size())
    {
        savedInput.assign (size, 0.0f);
        workBuffer.assign (size, 0.0f);
    }
}

void SplitNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);
    const auto numChannels = block.getNumChannels();
    const auto numSamples = (size_t) block.numSamples;

    // A bypassed split, or a block larger than prepared, passes its input through unchanged.
    if (isBypassed() || numChannels > ProcessDataDyn::maxNumChannels || numSamples * (size_t) numChannels > savedInput.size())
        return;

    std::array<float*, ProcessDataDyn::maxNumChannels> work {};

    for (int c = 0; c < numChannels; ++c)
    {
        // Channels are packed by this block's length, not the prepared one: with 64 samples,
        // channel 1 starts at 64. Both buffers share this layout, which lets one copy below
        // restore all channels.
        std::copy_n (block.channels[(size_t) c], numSamples, savedInput.data() + (size_t) c * numSamples);
        work[(size_t) c] = workBuffer.data() + (size_t) c * numSamples;
    }

    const ProcessDataDyn workBlock { { work.data(), (size_t) numChannels }, block.numSamples, block.events };
    bool isFirst = true;

    for (auto* child : getChildren())
    {
        // Skipped before isFirst is used up, so the first active child is the one that renders in
        // place. With no active child the input stays as it is.
        if (child->isBypassed())
            continue;

        if (std::exchange (isFirst, false))
        {
            child->process (block);
            continue;
        }

        // The input is restored for each child, since the one before it wrote over the work
        // buffer. With an input of 0.5 and two children of gain 2 and 3, the block holds 1.0 after
        // the first and 2.5 after the sum.
        std::copy_n (savedInput.data(), numSamples * (size_t) numChannels, workBuffer.data());
        child->process (workBlock);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::add (block.channels[(size_t) c], work[(size_t) c], block.numSamples);
    }
}

// The width becomes part of the type here; a frame of any other width than 1 or 2 is left
// untouched.
void SplitNode::processFrame (Frame frame) noexcept
{
    if (frame.size() == 1)
        processMonoFrame (frame.first<1>());
    else if (frame.size() == 2)
        processStereoFrame (frame.first<2>());
}

void SplitNode::processMonoFrame (std::span<float, 1> frame) noexcept { splitFrame (frame); }

void SplitNode::processStereoFrame (std::span<float, 2> frame) noexcept { splitFrame (frame); }

namespace
{
    // A virtual method cannot be a template, so the width picks one of the two frame calls at
    // compile time.
    template <size_t NumChannels>
    void renderFrame (NodeBase& node, std::span<float, NumChannels> frame) noexcept
    {
        if constexpr (NumChannels == 1)
            node.processMonoFrame (frame);
        else
            node.processStereoFrame (frame);
    }
} // namespace

template <size_t NumChannels>
void SplitNode::splitFrame (std::span<float, NumChannels> frame) noexcept
{
    if (isBypassed())
        return;

    // The input is saved before the first child overwrites the frame, as every later child starts
    // from it.
    std::array<float, NumChannels> input;
    std::copy (frame.begin(), frame.end(), input.begin());
    bool isFirst = true;

    for (auto* child : getChildren())
    {
        if (std::exchange (isFirst, false))
        {
            renderFrame (*child, frame);
            continue;
        }

        auto copy = input;
        renderFrame (*child, std::span<float, NumChannels> (copy));

        for (size_t c = 0; c < NumChannels; ++c)
            frame[c] += copy[c];
    }
}

// All children get the same event object, so a change made by one is seen by the next.
// MultiChannelNode hands out copies instead.
void SplitNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (! isBypassed())
        for (auto* child : getChildren())
            child->handleVexaEvent (event);
}

//==============================================================================
MultiChannelNode::MultiChannelNode (DspNetwork* network, juce::ValueTree tree) : ParallelNode (network, std::move (tree))
{
    attachTreeListeners (true);
}

void MultiChannelNode::prepare (PrepareSpecs specs)
{
    // Cleared up front, so an earlier complaint about too many children goes away once they fit.
    if (auto* network = getRootNetwork())
        network->getErrorList().clearErrors (this);

    const auto children = getChildren();
    const auto numChildren = (int) children.size();

    // Thrown before anything is stored, so the earlier specs and ranges stay in force.
    if (specs.numChannels < numChildren)
        throwNodeError (ErrorCode::TooManyChildNodes, specs.numChannels, numChildren);

    // The division drops the remainder: 5 channels for 2 children give 2 each, and channel 4
    // belongs to no child and passes through. Without children the result is 1, and nothing is
    // divided by 0.
    const auto channelsPerChild = std::max (1, numChildren > 0 ? specs.numChannels / numChildren : 0);

    NodeBase::prepare (specs);
    // prepareChildren is not used here, so its stored specs are set by hand, before the two calls
    // below read them.
    receivedSpecs = specs;

    auto childSpecs = specs;
    childSpecs.sampleRate = getChildSampleRate();
    childSpecs.blockSize = getChildBlockSize();
    childSpecs.numChannels = channelsPerChild;

    // Emptied first, so no range is left over from a child that has gone; an empty range is
    // skipped in processFrame.
    channelRanges = {};

    for (int i = 0; i < std::min (numChildren, ProcessDataDyn::maxNumChannels); ++i)
    {
        // Errors are not caught per child: one that throws ends the loop, and the ranges from that
        // child on stay empty.
        children[(size_t) i]->prepare (childSpecs);
        channelRanges[(size_t) i] = juce::Range<int> (i * channelsPerChild, (i + 1) * channelsPerChild);
    }
}

void MultiChannelNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    if (isBypassed())
        return;

    int firstChannel = 0;

    for (auto* child : getChildren())
    {
        // The block pass takes each width from the child's own specs and adds them up as it goes.
        // A child whose group would end past the block is skipped, yet its width still counts for
        // those after it.
        const auto numChannels = child->getLastSpecs().numChannels;

        if (firstChannel + numChannels <= block.getNumChannels())
            child->process ({ block.channels.subspan ((size_t) firstChannel, (size_t) numChannels), block.numSamples, block.events });

        firstChannel += numChannels;
    }
}

void MultiChannelNode::processFrame (Frame frame) noexcept
{
    if (isBypassed())
        return;

    const auto children = getChildren();

    // A range past the end of the frame is skipped, so a narrower frame reaches only the children
    // that fit into it.
    for (size_t i = 0; i < std::min (children.size(), channelRanges.size()); ++i)
        if (const auto range = channelRanges[i]; ! range.isEmpty() && range.getEnd() <= (int) frame.size())
            children[i]->processFrame (frame.subspan ((size_t) range.getStart(), (size_t) range.getLength()));
}

void MultiChannelNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    for (auto* child : getChildren())
    {
        // Each child gets a fresh copy, so what one does to the event is not seen by the others.
        auto copy = event;
        child->handleVexaEvent (copy);
    }
}

//==============================================================================
BranchNode::BranchNode (DspNetwork* network, juce::ValueTree tree) : ParallelNode (network, std::move (tree))
{
    // False, because "Index" is made by the next call and must not become a macro parameter as
    // well. It has to exist before the listener below looks it up.
    attachTreeListeners (false);
    createBuiltInParameters();

    indexRangeListener.setCallback (getNodeTree(), vexa::valuetree::AsyncMode::Synchronous,
                                    [this] (juce::ValueTree, bool)
                                    {
                                        const auto numChildren = getNodeTree().getNumChildren();
                                        auto* index = findParameterById ("Index");

                                        // With fewer than two children the range stays as it was,
                                        // as a maximum of 0 would leave it empty.
                                        if (numChildren <= 1 || index == nullptr)
                                            return;

                                        auto tree = index->getTreeWithValue();
                                        const auto maxValue = numChildren - 1;
                                        tree.setProperty (PropertyIds::MaxValue, maxValue, getUndoManager());

                                        // With 3 children the maximum is 2, so a stored 5 is
                                        // pulled down to 2.
                                        if ((double) tree[PropertyIds::Value] > maxValue)
                                            index->setValueWithUndo (maxValue);
                                    });
}

NodeParameterDataList BranchNode::createInternalParameterList()
{
    NodeParameterDataList list;
    list.add<&BranchNode::setIndex> (this, { .name = "Index", .min = 0, .max = 10, .step = 1 });
    return list;
}

// Rounds to the nearest whole number, so 1.9 chooses child 2 where a plain cast would give 1. The
// member is atomic because processing reads it while a parameter change may write it.
void BranchNode::setIndex (double value) noexcept { currentIndex = (int) std::nearbyint (value); }

// The index is read anew for each call and checked against the current list, since the parameter
// can reach past it. Null means that no child is chosen, and callers then do nothing.
NodeBase* BranchNode::getCurrentChild() const noexcept
{
    const auto children = getChildren();
    const auto index = currentIndex.load();
    return juce::isPositiveAndBelow (index, (int) children.size()) ? children[(size_t) index] : nullptr;
}

void BranchNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    // Every child is prepared, not just the chosen one, so "Index" can change between blocks
    // without another prepare.
    prepareChildren (specs);
}

void BranchNode::process (const ProcessDataDyn& block) noexcept
{
    const ScopedCpuMeter meter (*this, block);

    // Without a chosen child, or when bypassed, the block goes out as it came in.
    if (auto* child = getCurrentChild(); child != nullptr && ! isBypassed())
        child->process (block);
}

void BranchNode::processFrame (Frame frame) noexcept
{
    if (auto* child = getCurrentChild())
        child->processFrame (frame);
}

void BranchNode::handleVexaEvent (vexa::VexaEvent& event) noexcept
{
    if (auto* child = getCurrentChild())
        child->handleVexaEvent (event);
}
} // namespace nodalis
