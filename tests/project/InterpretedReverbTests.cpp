/*
 * Compares the reverb network run as a graph of nodes with its compiled form. The fixture's
 * "build" restores a network into a holder, sets the stored knob values and prepares it, and the
 * tests then read the values that arrive at the inner nodes or render noise through both forms.
 * One test varies the ranges of the split container to show that they don't affect the nodes
 * behind it, the other compares the sound and then saves and restores the network.
 */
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

#include <functional>
#include <optional>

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
    // Works on the caller's buffer and returns the same one, so nothing is copied here.
    return renderInBlocks (audio, blockSize, std::forward<Process> (process));
}

// The louder of the two channels; the buffer must be stereo.
float getPeak (const Buffer& buffer)
{
    return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

struct InterpretedReverb : ::testing::Test
{
    // Runs after all members are made, so the impulse declared last can already be loaded into the
    // holder.
    InterpretedReverb() { holder.audioFile->loadFromEmbeddedData (impulse, rate); }

    // Restores the tree into the owner, which must already hold its impulse, and sets the knobs by
    // position before preparing, so that the nodes are prepared with their final values.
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
            // The inner braces end the guard before the audio is handed back.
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
    // The split container's own ranges, between the knobs and the nodes, change only the value that the split shows: the
    // nodes get the same values with the stored ranges as with ranges changed, skewed, or of one value.
    struct Case
    {
        const char* what;
        // Empty leaves the tree as it was stored.
        std::optional<std::array<double, 3>> range; // the minimum, maximum and skew of each of the split's parameters
    };

    // Filled by the first case and compared against by the later ones, so the case with the stored
    // ranges must stay at the head of the list.
    auto storedShown = 0.0;

    // What the split shows for a knob at 0.31 depends on the range: -100 to 12 gives -100 + 0.31 *
    // 112 = -65.28, while -30 to 50 without skew gives -30 + 0.31 * 80 = -5.2. The last case has
    // no width at all, where a mapping could easily divide by zero.
    for (const auto& [what, range] : { Case { "the stored ranges", std::nullopt }, Case { "-30 to 50", std::array { -30.0, 50.0, 1.0 } },
                                       Case { "skewed by 3", std::array { -100.0, 12.0, 3.0 } },
                                       Case { "skewed by 0.2", std::array { 0.15, 0.77, 0.2 } }, Case { "of one value", std::array { 0.5, 0.5, 1.0 } } })
    {
        SCOPED_TRACE (what);
        auto tree = loadStoredNetwork();

        if (range)
        {
            // A named std::function, as the lambda has to call itself. It searches depth first and
            // returns an invalid tree where there is no such node.
            const std::function<juce::ValueTree (const juce::ValueTree&)> findSplit = [&] (const juce::ValueTree& parent)
            {
                for (const auto& child : parent)
                {
                    if (child.hasType ("Node") && child["ID"] == "split")
                        return child;

                    if (const auto found = findSplit (child); found.isValid())
                        return found;
                }

                return juce::ValueTree();
            };

            const auto parameters = findSplit (tree).getChildWithName ("Parameters");
            // Also catches a split that wasn't found: an invalid tree has no children.
            ASSERT_EQ (parameters.getNumChildren(), 7);

            // The copy is a handle to the same data, so the changes land in "tree", which is
            // restored below.
            for (auto parameter : parameters)
            {
                parameter.setProperty ("MinValue", (*range)[0], nullptr);
                parameter.setProperty ("MaxValue", (*range)[1], nullptr);
                parameter.setProperty ("SkewFactor", (*range)[2], nullptr);
            }
        }

        // Each case has an owner of its own, so no values carry over from the case before.
        NetworkHolderEffect owner { &controller };
        owner.audioFile->loadFromEmbeddedData (impulse, rate);
        auto& network = build (owner, tree);
        ASSERT_EQ (network.getErrorList().getNumErrors(), 0) << network.getErrorList().getErrorMessage();

        // Reads the value held by the node itself, past any mapping on the way; both ids must
        // exist in the network.
        const auto valueOf = [&network] (const char* node, const char* parameter)
        { return network.getNodeWithId (node)->findParameterById (parameter)->getValue(); };

        // The same figures for every case: only the knobs and the mappings other than the split's
        // own ranges decide them.
        EXPECT_NEAR (valueOf ("wet_in", "Gain"), -19.43, 0.01);
        EXPECT_NEAR (valueOf ("wet_out", "Gain"), -9.27, 0.01);
        EXPECT_NEAR (valueOf ("dry_in", "Gain"), 0.0, 1.0e-9);
        EXPECT_NEAR (valueOf ("dry_out", "Gain"), 0.0, 1.0e-6);
        EXPECT_NEAR (valueOf ("wet_lp", "Frequency"), 5102.8, 0.1);
        EXPECT_NEAR (valueOf ("wet_hp", "Frequency"), 21.35, 0.01);
        EXPECT_NEAR (valueOf ("dry_lp", "Frequency"), 20000.0, 1.0e-6);
        EXPECT_NEAR (valueOf ("dry_hp", "Frequency"), 20.0, 1.0e-6);

        // What the split shows is its own range's: -65.28 dB at the stored 0.31.
        if (const auto shown = valueOf ("split", "WetIn"); ! range)
            EXPECT_NEAR (storedShown = shown, -65.28, 0.01);
        else
            EXPECT_GT (std::abs (shown - storedShown), 1.0) << "the range was not taken";
    }
}

TEST_F (InterpretedReverb, SoundsAsTheCompiledNetworkAndIsRestoredToTheSameSamples)
{
    auto& network = build (holder, loadStoredNetwork());

    // Never skipped by the chain as silent, as the compiled form is not: the skip would pass a quiet input on, whatever
    // the gains.
    EXPECT_EQ (network.isSuspendedOnSilence(), project::ScriptFx1::traits.isSuspendedOnSilence);

    // Prepared with the same holder, rate and block size, so that only the way of processing
    // differs.
    nodalis::OpaqueNode compiled;
    makeCompiledReverb (compiled, holder, rate, blockSize);

    const auto input = makeLeadInAndNoise (44100, 7);
    const auto interpreted = renderNetwork (network, input);
    auto expected = input;
    render (expected, [&] (Buffer& block) { compiled.process ({ { block.getArrayOfWritePointers(), 2 }, block.getNumSamples() }); });

    // The gains of the compiled form jump after a reset, and those of the graph ramp: the lead-in hides that.
    Buffer tail (2, 44100), expectedTail (2, 44100);

    // Leaves out the first 4410 samples, a tenth of a second, and keeps the whole second after
    // them.
    for (int channel = 0; channel < 2; ++channel)
    {
        tail.copyFrom (channel, 0, interpreted, channel, 4410, 44100);
        expectedTail.copyFrom (channel, 0, expected, channel, 4410, 44100);
    }

    // The bound below scales with this peak, and a silent reference would prove nothing.
    ASSERT_GT (getPeak (expectedTail), 0.01f);
    // -90 dB below the peak is a factor of about 0.0000316.
    EXPECT_LT (getLargestDifference (tail, expectedTail), juce::Decibels::decibelsToGain (-90.0f) * getPeak (expectedTail));

    // The saved state keeps the networks under a "Networks" child, from which the first is taken.
    juce::ValueTree state ("State");
    holder.saveNetworks (state);

    NetworkHolderEffect other { &controller };
    other.audioFile->loadFromEmbeddedData (impulse, rate);
    auto& restored = build (other, state.getChildWithName ("Networks").getChild (0));
    // Both networks render the input straight after being prepared, with nothing played before, so
    // they must agree to the last bit.
    EXPECT_EQ (getLargestDifference (renderNetwork (restored, input), interpreted), 0.0f);
}
} // namespace vexa::test
