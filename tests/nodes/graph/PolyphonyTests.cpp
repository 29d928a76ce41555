/*
 * Checks that containers follow the polyphony of their network at any nesting, and that a value
 * sent from inside one voice is not kept for that voice alone. The second test marks the current
 * thread with a voice scope, both to send the value and to render each voice.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/voices/PolyData.h"
#include "support/Signals.h"

namespace vexa::test
{
using namespace nodalis;

TEST_F (NetworkFixture, AContainerAtAnyDepthRunsPerVoiceExactlyWhenItsNetworkIsPolyphonic)
{
    // Declared outside the loop, so it outlives the network built with it.
    NetworkHolderEffect polyHolder { &controller, true };

    for (const bool polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (
            polyphonic ? polyHolder : holder,
            makeNetwork ("net", makeNode ("container.chain", "net",
                                          { makeNode ("container.split", "inner", { makeNode ("container.modchain", "deep") }) })),
            polyphonic));

        for (const auto* id : { "net", "inner", "deep" })
        {
            auto* container = dynamic_cast<NodeContainer*> (network->getNodeWithId (id));
            ASSERT_NE (container, nullptr) << id;
            EXPECT_EQ (container->isPolyphonicContext(), polyphonic) << id;
        }
    }
}

TEST_F (NetworkFixture, AValueSentDuringAVoiceReachesEveryVoice)
{
    NetworkHolderEffect polyHolder { &controller, true };
    DspNetwork::Ptr network (
        new DspNetwork (polyHolder,
                        makeNetwork ("net", makeNode ("container.chain", "net",
                                                      { makeNode ("core.gain", "gain"), makeNode ("filters.convolution", "convolution") })),
                        true));

    auto* gain = network->getNodeWithId ("gain");
    EXPECT_TRUE (gain->isPolyphonic());
    EXPECT_FALSE (network->getNodeWithId ("convolution")->isPolyphonic());

    // Without smoothing the gain has reached its target well before the last sample of a single
    // block, the one read below.
    gain->findParameterById ("Smoothing")->setValueWithUndo (0.0);
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    auto& voices = network->getPolyHandler();

    {
        // The thread is in the middle of voice 3, yet the value is for all of them.
        const plyx::Types::PolyHandler::VoiceScope rendering (voices, 3);
        // As a factor this is 10^(-6.0206 / 20) = 0.5, so the constant input of 1.0 has to come
        // out as 0.5.
        gain->findParameterById ("Gain")->setValueAsync (-6.0206);
    }

    // The convolution has no response and so is silent: it is bypassed, to hear the gain alone.
    network->getNodeWithId ("convolution")->setBypassed (true);

    // Voices are rendered one after the other, and the number in the message names the one that
    // kept the old gain.
    for (int voice = 0; voice < numPolyphonicVoices; ++voice)
    {
        const plyx::Types::PolyHandler::VoiceScope rendering (voices, voice);
        auto block = makeConstant (1, 64, 1.0f);
        network->process (block);
        ASSERT_NEAR (block.getSample (0, 63), 0.5f, 1.0e-4f) << voice;
    }
}
} // namespace vexa::test
