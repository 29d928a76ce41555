/*
 * Registers the container nodes, whose classes take the network and the tree themselves instead of
 * being hosted in an OpaqueNode. Each row pairs an id with the creator of one class, and
 * registerRows copies the rows into the factory's lists. No row has a polyphonic creator, so the
 * whole family goes to the monophonic list, and createNode falls back to that list in a polyphonic
 * network.
 */
#include "nodes/graph/containers/BlockContainers.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/containers/EventContainers.h"
#include "nodes/graph/factories/NodeCreators.h"

namespace nodalis
{
void ContainerFamily::registerTypes (NodeFactory& factory)
{
    // An id is the part of a stored path after the dot: "container.fix32_block" finds
    // FixedBlockNode<32>. After an id is renamed, createNode returns null for trees that hold the
    // old one. Nothing sorts this family, so getModuleList gives the rows in this order.
    static constexpr NodeFactory::Row rows[] {
        { "chain", &createNodeOfClass<ChainNode> },
        { "split", &createNodeOfClass<SplitNode> },
        { "multi", &createNodeOfClass<MultiChannelNode> },
        { "modchain", &createNodeOfClass<ModulationChainNode> },
        { "midichain", &createNodeOfClass<MidiChainNode> },
        { "frame1_block", &createNodeOfClass<SingleSampleBlock<1>> },
        { "frame2_block", &createNodeOfClass<SingleSampleBlock<2>> },
        { "framex_block", &createNodeOfClass<SingleSampleBlockX> },
        { "oversample2x", &createNodeOfClass<OversampleNode<2>> },
        { "oversample4x", &createNodeOfClass<OversampleNode<4>> },
        { "oversample8x", &createNodeOfClass<OversampleNode<8>> },
        { "oversample16x", &createNodeOfClass<OversampleNode<16>> },
        { "oversample", &createNodeOfClass<OversampleNode<-1>> },
        { "fix8_block", &createNodeOfClass<FixedBlockNode<8>> },
        { "fix16_block", &createNodeOfClass<FixedBlockNode<16>> },
        { "fix32_block", &createNodeOfClass<FixedBlockNode<32>> },
        { "fix64_block", &createNodeOfClass<FixedBlockNode<64>> },
        { "fix128_block", &createNodeOfClass<FixedBlockNode<128>> },
        { "fix256_block", &createNodeOfClass<FixedBlockNode<256>> },
        { "fix_blockx", &createNodeOfClass<FixedBlockXNode> },
        { "offline", &createNodeOfClass<OfflineChainNode> },
        { "repitch", &createNodeOfClass<RepitchNode> },
        { "clone", &createNodeOfClass<CloneNode> },
        { "no_midi", &createNodeOfClass<NoMidiChainNode> },
        { "soft_bypass", &createNodeOfClass<SoftBypassNode> },
        { "sidechain", &createNodeOfClass<SidechainNode> },
        { "branch", &createNodeOfClass<BranchNode> },
    };

    factory.registerRows (rows);
}
} // namespace nodalis
