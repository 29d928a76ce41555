/*
 * Checks that the stored reverb network gives the same result frozen, where a compiled node does
 * the work, as it does unfrozen, where the graph of nodes is interpreted. The fixture restores a
 * network into an effect whose audio file slot holds a noise impulse, and the tests render through
 * it in blocks of 512. Values have to survive each switch between the two forms, preparing on one
 * thread must not upset rendering on another, and the compiled reverb must also work as a node
 * within a different network.
 */
#include "core/support/TestController.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "project/Factory.h"
#include "project/ReverbModel.h"
#include "project/ScriptFx1.h"
#include "project/StoredNetwork.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// The factory is what lets a restored network find its compiled form; the controller has to get it
// with the project, before a network is restored.
ProjectInfo withProductFactory()
{
    auto project = makeTestProject();
    project.networkFactory = std::make_shared<project::Factory>();
    return project;
}

// The audio is taken by value, so its copy is made before the guard begins, and moving it out at
// the end allocates nothing.
Buffer render (nodalis::DspNetwork& network, Buffer audio)
{
    const AllocationGuard guard;
    renderInBlocks (audio, blockSize, [&network] (Buffer& block) { network.process (block); });
    return audio;
}

// Copies what follows the first "start" samples of a stereo buffer, which must be at least that
// long: of 10000 samples, a start of 4410 leaves 5590.
Buffer after (const Buffer& buffer, int start)
{
    Buffer tail (2, buffer.getNumSamples() - start);

    for (int channel = 0; channel < 2; ++channel)
        tail.copyFrom (channel, 0, buffer, channel, start, tail.getNumSamples());

    return tail;
}

struct FrozenReverb : ::testing::Test
{
    // The body runs once all members exist, so the impulse is ready although it is declared after
    // the holder. The holder points to the controller, which is therefore declared before it and
    // destroyed after it.
    FrozenReverb() { holder.audioFile->loadFromEmbeddedData (impulse, rate); }

    static nodalis::DspNetwork& restore (NetworkHolderEffect& owner, const juce::ValueTree& tree) { return restoreNetwork (owner, tree); }

    TestController controller { withProductFactory() };
    NetworkHolderEffect holder { &controller };
    const Buffer impulse = makeNoise (2, 6000, 2, 0.1f);
};
} // namespace

/** The stored "script_fx1" starts frozen from its stored root values and sounds as the compiled network itself;
    unfrozen, the graph takes its values and sounds the same after a lead-in, and freezing again takes them back.
*/
TEST_F (FrozenReverb, StartsFrozenAndSoundsAsTheCompiledNetwork)
{
    auto stored = loadStoredNetwork();
    auto rootParameters = stored.getChild (0).getChildWithName ("Parameters");

    // Values and parameters are paired by position. A ValueTree is a handle to shared data, so
    // writing to the child that is returned changes "stored" itself.
    for (int index = 0; const auto value : storedValues)
        rootParameters.getChild (index++).setProperty ("Value", value, nullptr);

    auto& network = restore (holder, stored);
    ASSERT_TRUE (network.isFrozen());
    auto* handler = network.getCurrentParameterHandler();
    // While frozen, parameter calls go to the compiled node's holder and not to the graph's root.
    ASSERT_EQ (handler, &network.getProjectNodeHolder());
    ASSERT_EQ (handler->getNumParameters(), (int) storedValues.size());

    for (int index = 0; const auto value : storedValues)
        EXPECT_FLOAT_EQ (handler->getParameter (index++), value);

    nodalis::OpaqueNode compiled;
    // Uses the same holder, and so the same impulse, as the network under test.
    makeCompiledReverb (compiled, holder, rate, blockSize);

    network.setNumChannels (2);
    network.prepareToPlay (rate, blockSize);

    const auto input = makeLeadInAndNoise (22050, 11);
    const auto frozen = render (network, input);
    auto expected = input;

    renderInBlocks (expected, blockSize,
                    [&compiled] (Buffer& block) { compiled.process ({ { block.getArrayOfWritePointers(), 2 }, block.getNumSamples() }); });

    // Two silent renders would agree as well, so the expected one must be heard.
    ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);
    EXPECT_EQ (getLargestDifference (frozen, expected), 0.0f);

    handler->setParameter (4, 0.2f);
    // Clears what the first render left behind, so that the second one begins with an empty
    // reverb.
    network.resetNetwork();
    const auto changedFrozen = render (network, input);

    network.setUseFrozenNode (false);
    ASSERT_FALSE (network.isFrozen());
    // Parameter 4 was changed while frozen and parameter 0 was not; the graph must take both the
    // new and the untouched value.
    EXPECT_NEAR (network.getRootNode()->getParameterAt (4)->getValue(), 0.2, 1.0e-6);
    EXPECT_NEAR (network.getRootNode()->getParameterAt (0)->getValue(), storedValues[0], 1.0e-6);

    const auto interpreted = render (network, input);
    // 4410 samples are a tenth of a second at 44100 Hz, the lead-in in which the two forms may
    // still differ.
    const auto tail = after (interpreted, 4410), expectedTail = after (changedFrozen, 4410);
    const auto peak = expectedTail.getMagnitude (0, 0, expectedTail.getNumSamples());
    // The bound is relative to the peak: -90 dB is a factor of about 0.0000316, so a peak of 0.5
    // allows a difference of about 0.000016.
    EXPECT_LT (getLargestDifference (tail, expectedTail), juce::Decibels::decibelsToGain (-90.0f) * peak);

    // Now the other way round: a value set on the graph must reach the compiled node as the
    // network is frozen again.
    network.getRootNode()->getParameterAt (4)->setValueAsync (0.4);
    network.setUseFrozenNode (true);
    EXPECT_FLOAT_EQ (network.getCurrentParameterHandler()->getParameter (4), 0.4f);
}

/** The audio thread renders the frozen network while another thread prepares it again and again. */
TEST_F (FrozenReverb, RendersWhileAnotherThreadPrepares)
{
    auto& network = restore (holder, loadStoredNetwork());
    ASSERT_TRUE (network.isFrozen());
    network.setNumChannels (2);
    network.prepareToPlay (rate, blockSize);

    // Atomic, as one thread sets it while the other reads it.
    std::atomic<bool> done { false };

    runOnThreads (2,
                  [&] (int index)
                  {
                      if (index == 0)
                      {
                          // The rate alternates between 44100 and 48000 Hz, so each call after the
                          // first brings a rate other than the one in force.
                          for (int i = 0; i < 8; ++i)
                              network.prepareToPlay (i % 2 == 0 ? rate : 48000.0, blockSize);

                          done = true;
                          return;
                      }

                      Buffer block (2, blockSize);

                      while (! done)
                      {
                          // The block is processed in place, so it is cleared lest the last output
                          // be fed back in.
                          block.clear();
                          network.process (block);
                          // The modulation value is handed over by reference and needs a variable
                          // of its own.
                          double value = 0.0;
                          network.handleModulation (value);
                      }
                  });

    // No samples are compared: what counts is that both threads come to their end.
    SUCCEED();
}

/** A node "project.script_fx1" in another network hosts the compiled reverb with its seven parameters and its slot. */
TEST_F (FrozenReverb, AChainHostsTheCompiledReverb)
{
    auto tree = makeNetwork ("host", makeNode ("container.chain", "host", { makeNode ("project.script_fx1", "reverb") }));
    auto& network = restore (holder, tree);
    EXPECT_FALSE (network.isFrozen());

    auto* node = dynamic_cast<nodalis::InterpretedNode*> (network.getNodeWithId ("reverb"));
    ASSERT_NE (node, nullptr);

    nodalis::OpaqueNode reference;
    // Made only to be asked for its parameters' names, so it is not prepared.
    reference.create<project::ScriptFx1>();
    ASSERT_EQ (node->getNumParameters(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (node->getParameterAt (i)->getId(), reference.getParameters()[i].getName());

    ASSERT_NE (node->dataHolder, nullptr);
    // Points the node's first audio file slot at file 0 of the holder; the two checks below
    // compare addresses, so a copy of the file would not do.
    node->setComplexDataIndex ("AudioFile", 0, 0);
    EXPECT_EQ (node->dataHolder->getAudioFile (0), holder.audioFile.get());
    EXPECT_EQ (node->dataHolder->getLastData().obj, holder.audioFile.get());

    network.setNumChannels (1);
    network.prepareToPlay (rate, blockSize);
    // The reverb needs two channels, and the error is recorded against the node itself.
    EXPECT_EQ (network.getErrorList().getError (*node).code, nodalis::ErrorCode::ChannelMismatch);

    network.setNumChannels (2);
    // Setting the channels is enough to clear the error, without another prepare.
    EXPECT_TRUE (network.getErrorList().getError (*node).isOk());

    // The same tree in a holder made polyphonic: the node is still created, but preparing it
    // reports that it can't work there.
    NetworkHolderEffect polyphonic { &controller, true };
    auto& polyNetwork = restore (polyphonic, tree);
    auto* polyNode = polyNetwork.getNodeWithId ("reverb");
    ASSERT_NE (polyNode, nullptr);
    polyNetwork.setNumChannels (2);
    polyNetwork.prepareToPlay (rate, blockSize);
    EXPECT_EQ (polyNetwork.getErrorList().getError (*polyNode).code, nodalis::ErrorCode::PolyphonicNotAllowed);
}
} // namespace vexa::test
