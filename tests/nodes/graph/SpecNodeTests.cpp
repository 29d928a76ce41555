/*
 * Checks a node that displays the specs and sample values reaching it while the audio passes
 * through unchanged. One network feeds it a block, then a frame and a reset are given to the node
 * directly.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/SpecNode.h"
#include "nodes/runtime/properties/NodePropertyRegistry.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace vexa::test
{
using namespace nodalis;

TEST_F (NetworkFixture, TheSpecsNodeShowsItsSpecsAndTheSignedPeakOfEachChannel)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("analyse.specs", "specs"), makeNode ("container.midichain", "midi", { makeNode ("analyse.specs", "inner") }) });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 64.0);

    auto* specs = dynamic_cast<analyse::SpecNode*> (network->getNodeWithId ("specs"));
    ASSERT_NE (specs, nullptr);
    EXPECT_EQ (specs->getPreparedSpecs().numChannels, 2);
    EXPECT_EQ (specs->getPreparedSpecs().blockSize, 64);
    EXPECT_FALSE (specs->isReceivingMidi());
    EXPECT_EQ (network->getErrorList().getNumErrors(), 0);
    // The same kind of node, but below a MIDI chain: the answer depends on the containers above
    // it.
    EXPECT_TRUE (dynamic_cast<analyse::SpecNode*> (network->getNodeWithId ("inner"))->isReceivingMidi());

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // The sample of the larger magnitude wins and keeps its sign: -0.8 beats 0.5 in the first
    // channel, 0.5 beats -0.2 in the second.
    buffer.setSample (0, 3, -0.8f);
    buffer.setSample (0, 9, 0.5f);
    buffer.setSample (1, 3, -0.2f);
    buffer.setSample (1, 9, 0.5f);
    network->process (buffer);

    EXPECT_FLOAT_EQ (specs->getValue (0), -0.8f);
    EXPECT_FLOAT_EQ (specs->getValue (1), 0.5f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), -0.8f);

    // A frame's samples become the values as they are, and pass unchanged.
    std::array frame { 0.25f, -0.75f };
    // Smaller values than the peaks before, so they must replace those and not be compared with
    // them.
    specs->processFrame (frame);
    EXPECT_FLOAT_EQ (specs->getValue (0), 0.25f);
    EXPECT_FLOAT_EQ (specs->getValue (1), -0.75f);
    EXPECT_FLOAT_EQ (frame[1], -0.75f);

    specs->reset();
    EXPECT_FLOAT_EQ (specs->getValue (0), 0.0f);
    EXPECT_FLOAT_EQ (specs->getValue (1), 0.0f);

    // The size does not depend on the position, which just sets the top left corner.
    EXPECT_EQ (analyse::SpecNode::getBoundsAt ({ 10, 20 }), juce::Rectangle<int> (10, 20, 256, 150));
    EXPECT_TRUE (NodePropertyRegistry::Handle()->getNodeIds (PropertyIds::UncompileableNode).contains ("specs"));

    // A polyphonic network must be able to make the node too.
    DspNetwork::Ptr poly (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("analyse.specs", "p") })), true));
    EXPECT_NE (dynamic_cast<analyse::SpecNode*> (poly->getNodeWithId ("p")), nullptr);
}
} // namespace vexa::test
