#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/NeuralNode.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Adds how many samples it has seen to each one, so that models that share a state would show it. */
struct CountingModel final : NeuralNetwork::ModelBase
{
    void reset() override { count = 0; }
    void process (const float* input, float* output) override { *output = *input + (float) count++; }
    int getNumInputs() const override { return 1; }
    int getNumOutputs() const override { return 1; }
    std::unique_ptr<ModelBase> clone() const override { return std::make_unique<CountingModel>(); }
    juce::Result loadWeights (const juce::String&) override { return juce::Result::ok(); }

    int count = 0;
};

struct NeuralNodes : NetworkFixture
{
    NeuralNodes()
    {
        auto& registry = controller.getService<NeuralNetwork::Holder>();
        registry.getFactory().creators.push_back ({ "counter", [] { return std::make_unique<CountingModel>(); } });
        registry.getOrCreate ("counter");
    }

    DspNetwork::Ptr makeNetworkWithNode (NetworkHolderEffect& owner, const juce::String& model)
    {
        auto node = makeNode ("math.neural", "neural");
        node.addChild (juce::ValueTree ("Properties", {}, { juce::ValueTree ("Property", { { "ID", "Model" }, { "Value", model } }) }), -1, nullptr);
        return new DspNetwork (owner, makeNetwork ("net", makeNode ("container.chain", "net", { node })), owner.isPolyphonic());
    }
};
} // namespace

/** In a one-voice network, each channel runs a model instance of its own. */
TEST_F (NeuralNodes, EachChannelRunsItsOwnInstance)
{
    auto network = makeNetworkWithNode (holder, "counter");
    auto* node = dynamic_cast<math::NeuralNode<1>*> (network->getNodeWithId ("neural"));
    ASSERT_NE (node, nullptr);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 4.0);
    ASSERT_NE (node->getInference().getInstance(), nullptr);
    EXPECT_EQ (node->getInference().getInstance()->getNumModels(), 2);

    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    network->process (buffer);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), (float) i);
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), (float) i);
    }

    // Cleared, the node keeps its instance, reset by the prepare that follows, and goes on with it.
    node->setPropertyValue ("Model", "");
    EXPECT_EQ (node->getInference().getConnection().source, nullptr);
    buffer.clear();
    network->process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 3), 3.0f);
}

/** Frames run through the models the block would use, as long as the instance fits the prepared channels. */
TEST_F (NeuralNodes, FramesRunThroughTheModelsOfTheirChannels)
{
    auto network = makeNetworkWithNode (holder, "counter");
    auto* node = dynamic_cast<math::NeuralNode<1>*> (network->getNodeWithId ("neural"));
    ASSERT_NE (node, nullptr);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 4.0);

    std::array<float, 2> stereo {};
    node->processFrame (stereo);
    node->processFrame (stereo = {});
    EXPECT_FLOAT_EQ (stereo[0], 1.0f);
    EXPECT_FLOAT_EQ (stereo[1], 1.0f);

    // A frame of one channel still goes through the first model.
    std::array<float, 1> mono {};
    node->processFrame (mono);
    EXPECT_FLOAT_EQ (mono[0], 2.0f);

    // One model for all channels doesn't fit two channels: frames pass as blocks do.
    controller.getService<NeuralNetwork::Holder>().getOrCreate ("counter")->singleModel = 1;
    node->setPropertyValue ("Model", "");
    node->setPropertyValue ("Model", "counter");
    ASSERT_EQ (node->getInference().getInstance()->getNumModels(), 1);
    node->processFrame (stereo = {});
    node->processFrame (mono = {});
    EXPECT_FLOAT_EQ (stereo[0], 0.0f);
    EXPECT_FLOAT_EQ (mono[0], 0.0f);
}

namespace
{
std::vector<void*> disconnectedTargets;

bool recordDisconnect (runtime_target::source_base*, void* target)
{
    disconnectedTargets.push_back (target);
    return true;
}
} // namespace

/** A connected node that goes tells its source before it does. */
TEST_F (NeuralNodes, ANodeThatGoesDisconnectsFromItsSource)
{
    disconnectedTargets.clear();
    auto network = makeNetworkWithNode (holder, "");
    auto* node = dynamic_cast<math::NeuralNode<1>*> (network->getNodeWithId ("neural"));
    ASSERT_NE (node, nullptr);

    auto source = controller.getService<NeuralNetwork::Holder>().getOrCreate ("counter");
    auto& inference = node->getInference();
    auto connection = source->makeConnection();
    connection.disconnect = recordDisconnect;
    inference.setWantedSource (source->getRuntimeHash());
    inference.connectToRuntimeTarget (true, connection);
    ASSERT_EQ (inference.getConnection().source, source.get());

    void* target = &inference;
    network = nullptr;
    ASSERT_EQ (disconnectedTargets.size(), 1u);
    EXPECT_EQ (disconnectedTargets[0], target);
}

/** In a 256-voice network on two channels it asks for 512 instances, and voice 5 runs instances 10 and 11. */
TEST_F (NeuralNodes, EveryVoiceHasItsOwnInstances)
{
    NetworkHolderEffect polyphonic { &controller, true };
    auto network = makeNetworkWithNode (polyphonic, "counter");
    auto* node = dynamic_cast<math::NeuralNode<numPolyphonicVoices>*> (network->getNodeWithId ("neural"));
    ASSERT_NE (node, nullptr);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 4.0);
    auto* instance = node->getInference().getInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getNumModels(), 512);

    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();

    {
        const plyx::Types::PolyHandler::VoiceScope voice (network->getPolyHandler(), 5);
        network->process (buffer);
    }

    EXPECT_FLOAT_EQ (buffer.getSample (1, 3), 3.0f);

    // Instances 10 and 11 have counted four samples each; instance 12 none.
    for (const auto& [index, expected] : { std::pair { 10, 4.0f }, std::pair { 11, 4.0f }, std::pair { 12, 0.0f } })
    {
        float sample = 0.0f;
        instance->processSample (index, sample);
        EXPECT_FLOAT_EQ (sample, expected) << index;
    }
}

/** A network marked as one model for all channels gives a stereo block one instance, which doesn't match: it passes. */
TEST_F (NeuralNodes, OneModelForAllChannelsLeavesAStereoBlock)
{
    controller.getService<NeuralNetwork::Holder>().getOrCreate ("counter")->singleModel = 1;
    auto network = makeNetworkWithNode (holder, "counter");
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 4.0);

    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    network->process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 3), 0.0f);
}

/** A model that no script has filled is an empty network in the registry, and the audio passes. */
TEST_F (NeuralNodes, AnUnfilledModelPassesTheAudio)
{
    auto network = makeNetworkWithNode (holder, "nobody");
    EXPECT_TRUE (controller.getService<NeuralNetwork::Holder>().getIdList().contains ("nobody"));

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 4.0);
    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    buffer.setSample (0, 2, 0.5f);
    network->process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), 0.5f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 3), 0.0f);
}
} // namespace vexa::test
