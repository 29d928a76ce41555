#pragma once

#include "nodes/graph/factories/NodeFactory.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/NodeBase.h"

namespace vexa::test
{
/** A node of the family "test" that keeps what reaches it: its specs, each block's length, width and event times, and
    the events handed to it alone. With "Write" set it writes that value into every sample it is given.
*/
struct ProbeNode final : nodalis::NodeBase
{
    struct Block
    {
        int numSamples = 0, numChannels = 0;
        std::vector<int> eventTimes;
        std::vector<float> peaks; ///< Of each channel as it arrives.
    };

    using NodeBase::NodeBase;

    void prepare (nodalis::PrepareSpecs specs) override
    {
        NodeBase::prepare (specs);
        preparedSpecs = specs;
        preparedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    }

    void process (const nodalis::ProcessDataDyn& block) noexcept override
    {
        Block b { block.numSamples, block.getNumChannels(), {}, {} };

        for (auto& e : block.events)
            b.eventTimes.push_back (e.getTimestamp());

        for (auto* channel : block.channels)
            b.peaks.push_back (juce::FloatVectorOperations::findMaximum (channel, block.numSamples));

        blocks.push_back (b);
        maxSamples = std::max (maxSamples, block.numSamples);

        if (data.hasProperty ("Write"))
            for (auto* channel : block.channels)
                std::fill_n (channel, block.numSamples, (float) data["Write"]);
    }

    void processFrame (nodalis::Frame frame) noexcept override
    {
        ++numFrames;
        frameWidths.push_back ((int) frame.size());
        frameInputs.push_back (frame.empty() ? 0.0f : frame[0]);

        if (data.hasProperty ("Write"))
            std::fill (frame.begin(), frame.end(), (float) data["Write"]);
    }

    void handleVexaEvent (vexa::VexaEvent& e) noexcept override
    {
        handledEvents.push_back ({ e.getTimestamp(), (int) blocks.size() });
    }

    void reset() noexcept override { ++numResets; }

    nodalis::PrepareSpecs preparedSpecs;
    std::vector<Block> blocks;
    std::vector<std::pair<int, int>> handledEvents; ///< Time, and how many blocks came before.
    std::vector<int> frameWidths;
    std::vector<float> frameInputs; ///< The first sample of each frame as it arrives.
    int numFrames = 0, numResets = 0, maxSamples = 0;
    bool preparedOnMessageThread = false;
};

struct ProbeFamily
{
    static constexpr auto id = "test";

    static void registerTypes (nodalis::NodeFactory& factory)
    {
        static constexpr nodalis::NodeFactory::Row rows[] { { "probe", &create } };
        factory.registerRows (rows);
    }

    static nodalis::NodeBase* create (nodalis::DspNetwork* network, juce::ValueTree tree) { return new ProbeNode (network, tree); }
};

inline void addProbeFactory (nodalis::DspNetwork& network)
{
    network.addFactory (std::make_unique<nodalis::FamilyFactory<ProbeFamily>> (&network));
}
} // namespace vexa::test
