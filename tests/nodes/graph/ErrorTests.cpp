/*
 * Checks how a network reports what it can't build or run, and that the rest of it goes on
 * working. Errors take two routes here: a child that can't be created is shown through the
 * controller's prompts, which the fixture replaces with a recorder, while errors of existing nodes
 * are read from the network's error list. Several tests then process noise and compare it with the
 * input, since a network with a failed node is expected to pass the signal unchanged.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Signals.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Keeps what it is told, without showing it. */
struct RecordingPrompts : Prompts
{
    void showMessage (const juce::String& title, const juce::String& text, Severity) override { messages.add (title + ": " + text); }

    juce::StringArray messages;
};

struct Errors : NetworkFixture
{
    Errors() { controller.setPrompts (&prompts); }
    // Runs before the prompts member is destroyed, so the controller, which belongs to the base
    // class and lives longer, isn't left with a pointer to it.
    ~Errors() override { controller.setPrompts (&controller.testPrompts); }

    DspNetwork::Ptr build (const juce::ValueTree& root)
    {
        // The network takes the ID of its root node, so both are called "net" in these tests.
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork (root["ID"].toString(), root), false));
        // Preparing is left to the test, because the block size is what some of them vary.
        network->setNumChannels (2);
        return network;
    }

    RecordingPrompts prompts;
};

juce::AudioBuffer<float> renderNoise (DspNetwork& network, int numSamples)
{
    // Tests that compare with the input must call makeNoise with these same arguments, as the
    // buffer is overwritten by the network.
    auto buffer = makeNoise (2, numSamples, 3, 0.5f);
    network.process (buffer);
    return buffer;
}
} // namespace

TEST_F (Errors, AnUnknownChildIsReportedOnceAndTheOthersAreBuilt)
{
    auto network = build (makeNode ("container.chain", "net",
                                    { makeNode ("core.gain", "first"), makeNode ("foo.bar", "unknown"), makeNode ("core.gain", "last") }));

    EXPECT_NE (network->getNodeWithId ("first"), nullptr);
    EXPECT_NE (network->getNodeWithId ("last"), nullptr);
    EXPECT_EQ (network->getNodeWithId ("unknown"), nullptr);
    // Comparing the whole list shows that there was one message and no second. It names the parent
    // `net`, as the child itself never came to exist.
    EXPECT_EQ (prompts.messages, juce::StringArray ("Error: Error at node `net`:  \n> Can't create node with factory path `foo.bar`"));
}

TEST_F (Errors, AFrameContextSilencesTheConvolutionUntilABlockContextClearsIt)
{
    auto network = build (makeNode ("container.chain", "net", { makeNode ("filters.convolution", "convolution") }));
    auto& errors = network->getErrorList();

    // A block size of 1 is what makes this a frame context; the 512 further down makes it a block
    // context again.
    network->prepareToPlay (44100.0, 1.0);
    EXPECT_EQ (errors.getErrorMessage(), "convolution - **Can't be used in frame processing context");

    const auto input = makeNoise (2, 64, 3, 0.5f);
    // The convolution is silenced in the sense that it adds nothing: the input comes out
    // untouched.
    EXPECT_EQ (getLargestDifference (renderNoise (*network, 64), input), 0.0f);

    network->prepareToPlay (44100.0, 512.0);
    EXPECT_EQ (errors.getNumErrors(), 0);
}

TEST_F (Errors, ANodeWithNoPolyphonicFormRecordsItsErrorInAPolyphonicNetworkAndPassesTheSignal)
{
    // Built by hand because build() makes networks that aren't polyphonic.
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("dynamics.gate", "gate") })), true));
    network->setNumChannels (2);
    auto& errors = network->getErrorList();

    // Again at another size: the entry is replaced, not added.
    for (const auto blockSize : { 512.0, 256.0 })
    {
        network->prepareToPlay (44100.0, blockSize);
        EXPECT_EQ (errors.getNumErrors(), 1);
        EXPECT_EQ (errors.getErrorMessage(), "gate - Can't use this node in a polyphonic network");
    }

    EXPECT_EQ (network->getNodeWithId ("gate")->getNodeDescription(), "(not available in a poly network)");

    // A threshold that would close a gate that ran.
    network->getNodeWithId ("gate")->findParameterById ("Threshhold")->setValueAsync (0.0);
    // The input is kept apart because process works in place; an exact match then shows that the
    // gate changed no sample.
    const auto input = makeNoise (2, 256, 3, 0.01f);
    auto output = input;
    network->process (output);
    EXPECT_EQ (getLargestDifference (output, input), 0.0f);
}

TEST_F (Errors, AStoredParameterListInAnotherOrderKeepsItsValues)
{
    auto gain = makeNode ("core.gain", "gain");
    // Smoothing is stored ahead of Gain and ResetValue is absent, so the list differs from the
    // expected one in order and in length.
    gain.addChild (juce::ValueTree ("Parameters", {},
                                    { juce::ValueTree ("Parameter", { { "ID", "Smoothing" }, { "Value", 5.0 } }),
                                      juce::ValueTree ("Parameter", { { "ID", "Gain" }, { "Value", -6.0 } }) }),
                   -1, nullptr);

    auto network = build (makeNode ("container.chain", "net", { gain }));
    auto* node = network->getNodeWithId ("gain");

    EXPECT_EQ (network->getErrorList().getErrorMessage (node),
               "gain - Error when loading gain: Wrong parameter list in XML data:  \n> `Smoothing`, `Gain`,   \n"
               "Expected parameter list:  \n> `Gain`, `Smoothing`, `ResetValue`, ");
    // Values are matched by ID, not by position: by position Gain would have become 5 and
    // Smoothing -6.
    EXPECT_EQ (node->findParameterById ("Gain")->getValue(), -6.0);
    EXPECT_EQ (node->findParameterById ("Smoothing")->getValue(), 5.0);
}

TEST_F (Errors, AStoredParameterLeftOverAfterTheHostedOnesIsKeptWithoutAnError)
{
    auto gain = makeNode ("core.gain", "gain");
    gain.addChild (juce::ValueTree ("Parameters", {},
                                    { juce::ValueTree ("Parameter", { { "ID", "Gain" }, { "Value", -6.0 } }),
                                      juce::ValueTree ("Parameter", { { "ID", "Smoothing" }, { "Value", 5.0 } }),
                                      juce::ValueTree ("Parameter", { { "ID", "ResetValue" }, { "Value", 0.0 } }),
                                      juce::ValueTree ("Parameter", { { "ID", "Retired" }, { "Value", 1.0 } }) }),
                   -1, nullptr);

    auto network = build (makeNode ("container.chain", "net", { gain }));
    auto* node = network->getNodeWithId ("gain");

    // The first three stored entries agree with the expected list in name and order; a surplus
    // entry behind them doesn't count as a mismatch.
    EXPECT_EQ (network->getErrorList().getNumErrors(), 0);
    EXPECT_EQ (node->getNumParameters(), 3);
    // The node has three live parameters, but its tree still holds four entries, so "Retired"
    // isn't lost when the network is saved again.
    EXPECT_EQ (node->getParameterTree().getNumChildren(), 4);
    EXPECT_EQ (node->findParameterById ("Gain")->getValue(), -6.0);
}

TEST_F (Errors, AMultiRootWithMoreChildrenThanChannelsRecordsItsErrorAndThrowsNothing)
{
    // Three children against the two channels set by build(), one more than can be served.
    auto network = build (
        makeNode ("container.multi", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b"), makeNode ("core.gain", "c") }));

    EXPECT_NO_THROW (network->prepareToPlay (44100.0, 512.0));
    EXPECT_EQ (network->getErrorList().getNumErrors(), 1);
    // The entry reads as node ID, " - " and message. Just the part before the separator is
    // compared, so the wording of the message is free to change.
    EXPECT_EQ (network->getErrorList().getErrorMessage (network->getRootNode()).upToFirstOccurrenceOf (" - ", false, false), "net");

    const auto input = makeNoise (2, 64, 3, 0.5f);
    EXPECT_EQ (getLargestDifference (renderNoise (*network, 64), input), 0.0f);
}
} // namespace vexa::test
