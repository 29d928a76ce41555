#include "core/support/TestController.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/OpaqueNode.h"
#include "project/ReverbModel.h"
#include "project/ScriptFx1.h"
#include "project/StoredNetwork.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr double rate = 44100.0;
constexpr int blockSize = 512;

template <typename Process>
Buffer& render (Buffer& audio, Process&& process)
{
    return renderInBlocks (audio, blockSize, std::forward<Process> (process));
}

float getPeak (const Buffer& buffer)
{
    return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

struct InterpretedReverb : ::testing::Test
{
    InterpretedReverb() { holder.audioFile->loadFromEmbeddedData (impulse, rate); }

    nodalis::DspNetwork& build (NetworkHolderEffect& owner, const juce::ValueTree& tree)
    {
        auto& network = restoreNetwork (owner, tree);
        auto* handler = network.getCurrentParameterHandler();

        for (int index = 0; const auto value : storedValues)
            handler->setParameter (index++, value);

        network.setNumChannels (2);
        network.prepareToPlay (rate, blockSize);
        return network;
    }

    static Buffer renderNetwork (nodalis::DspNetwork& network, Buffer audio)
    {
        {
            const AllocationGuard guard;
            render (audio, [&] (Buffer& block) { network.process (block); });
        }

        return audio;
    }

    TestController controller;
    NetworkHolderEffect holder { &controller };
    const Buffer impulse = makeNoise (2, 6000, 2, 0.1f);
};
} // namespace

TEST_F (InterpretedReverb, SetsItsNodesAsTheCompiledFormDoes)
{
    auto& network = build (holder, loadStoredNetwork());
    ASSERT_EQ (network.getErrorList().getNumErrors(), 0) << network.getErrorList().getErrorMessage();

    const auto valueOf = [&network] (const char* node, const char* parameter)
    { return network.getNodeWithId (node)->findParameterById (parameter)->getValue(); };

    EXPECT_NEAR (valueOf ("wet_in", "Gain"), -19.43, 0.01);
    EXPECT_NEAR (valueOf ("wet_out", "Gain"), -9.27, 0.01);
    EXPECT_NEAR (valueOf ("dry_in", "Gain"), 0.0, 1.0e-9);
    EXPECT_NEAR (valueOf ("dry_out", "Gain"), 0.0, 1.0e-6);
    EXPECT_NEAR (valueOf ("wet_lp", "Frequency"), 5102.8, 0.1);
    EXPECT_NEAR (valueOf ("wet_hp", "Frequency"), 21.35, 0.01);
    EXPECT_NEAR (valueOf ("dry_lp", "Frequency"), 20000.0, 1.0e-6);
    EXPECT_NEAR (valueOf ("dry_hp", "Frequency"), 20.0, 1.0e-6);
}

TEST_F (InterpretedReverb, SoundsAsTheCompiledNetworkAndIsRestoredToTheSameSamples)
{
    auto& network = build (holder, loadStoredNetwork());

    nodalis::OpaqueNode compiled;
    makeCompiledReverb (compiled, holder, rate, blockSize);

    const auto input = makeLeadInAndNoise (44100, 7);
    const auto interpreted = renderNetwork (network, input);
    auto expected = input;
    render (expected, [&] (Buffer& block) { compiled.process ({ { block.getArrayOfWritePointers(), 2 }, block.getNumSamples() }); });

    // The gains of the compiled form jump after a reset, and those of the graph ramp: the lead-in hides that.
    Buffer tail (2, 44100), expectedTail (2, 44100);

    for (int channel = 0; channel < 2; ++channel)
    {
        tail.copyFrom (channel, 0, interpreted, channel, 4410, 44100);
        expectedTail.copyFrom (channel, 0, expected, channel, 4410, 44100);
    }

    ASSERT_GT (getPeak (expectedTail), 0.01f);
    EXPECT_LT (getLargestDifference (tail, expectedTail), juce::Decibels::decibelsToGain (-90.0f) * getPeak (expectedTail));

    juce::ValueTree state ("State");
    holder.saveNetworks (state);

    NetworkHolderEffect other { &controller };
    other.audioFile->loadFromEmbeddedData (impulse, rate);
    auto& restored = build (other, state.getChildWithName ("Networks").getChild (0));
    EXPECT_EQ (getLargestDifference (renderNetwork (restored, input), interpreted), 0.0f);
}
} // namespace vexa::test
