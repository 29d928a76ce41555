#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/factories/NodeCreators.h"
#include "nodes/graph/node/InterpretedNode.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** Hosted code that counts what reaches it. Its prepare throws while "fail" is set. */
struct CallCounter : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "counter", .isProcessingVexaEvent = true };

    void prepare (const PrepareSpecs& specs)
    {
        ++prepares;

        if (fail)
            throw Error { ErrorCode::ChannelMismatch, 2, specs.numChannels };
    }

    void reset() noexcept { ++resets; }
    void process (const ProcessDataDyn&) noexcept { ++blocks; }
    void processFrame (Frame frame) noexcept { frameWidths.push_back ((int) frame.size()); }
    void handleVexaEvent (vexa::VexaEvent&) noexcept { ++events; }

    static inline bool fail = false;
    int prepares = 0, resets = 0, blocks = 0, events = 0;
    std::vector<int> frameWidths;
};

struct CableCounter : CallCounter
{
    static constexpr NodeTraits traits { .id = "cable_counter" };
};

struct CounterFamily
{
    static constexpr auto id = "counting";

    static void registerTypes (NodeFactory& factory)
    {
        static constexpr NodeFactory::Row rows[] { monoNode<InterpretedNode, CallCounter>(), monoNode<InterpretedCableNode, CableCounter>() };
        factory.registerRows (rows);
    }
};

struct EmptyFamily
{
    static constexpr auto id = "empty";
    static void registerTypes (NodeFactory&) {}
};

/** A chain "net" that takes its children once the counting family is known. */
struct InterpretedNodes : NetworkFixture
{
    InterpretedNodes()
    {
        network->addFactory (std::make_unique<FamilyFactory<CounterFamily>> (network.get()));
        CallCounter::fail = false;
    }

    ~InterpretedNodes() override { CallCounter::fail = false; }

    template <typename Wrapper>
    Wrapper& add (const char* path, const char* id)
    {
        network->getRootNode()->getValueTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (makeNode (path, id), nullptr);
        auto* node = dynamic_cast<Wrapper*> (network->getNodeWithId (id));
        EXPECT_NE (node, nullptr) << id;
        return *node;
    }

    template <typename Wrapper>
    static CallCounter& hosted (Wrapper& node)
    {
        return *static_cast<CallCounter*> (node.getOpaqueNode().getObjectPtr());
    }

    DspNetwork::Ptr network { new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false) };
};
} // namespace

/** A bypassed audio node still hears the events, but is neither reset nor given blocks or frames; a frame of any width
    but one or two reaches no code at all, while a cable node gives its code the first channel of any frame.
*/
TEST_F (InterpretedNodes, ABypassedNodeHearsOnlyEventsAndAFrameOfFourChannelsReachesOnlyACable)
{
    auto& node = add<InterpretedNode> ("counting.counter", "node");
    auto& counts = hosted (node);
    std::array<float, 4> samples {};
    std::array<float, 1> mono {};
    std::array<float, 2> stereo {};
    juce::AudioBuffer<float> buffer (2, 16);
    ProcessDataDyn block { { buffer.getArrayOfWritePointers(), 2 }, 16 };
    auto event = VexaEvent (VexaEvent::Type::NoteOn, 60, 100);

    const auto runAll = [&]
    {
        node.reset();
        node.process (block);
        node.processFrame (Frame (samples.data(), 1));
        node.processFrame (Frame (samples.data(), 2));
        node.processFrame (Frame (samples.data(), 4));
        node.processMonoFrame (mono);
        node.processStereoFrame (stereo);
        node.handleVexaEvent (event);
    };

    node.setBypassed (true);
    runAll();
    EXPECT_EQ (counts.events, 1);
    EXPECT_EQ (counts.resets, 0);
    EXPECT_EQ (counts.blocks, 0);
    EXPECT_TRUE (counts.frameWidths.empty());

    node.setBypassed (false);
    runAll();
    EXPECT_EQ (counts.events, 2);
    EXPECT_EQ (counts.resets, 1);
    EXPECT_EQ (counts.blocks, 1);
    EXPECT_EQ (counts.frameWidths, (std::vector<int> { 1, 2, 1, 2 })) << "four channels reach nothing";

    auto& cable = add<InterpretedCableNode> ("counting.cable_counter", "cable");
    cable.processFrame (Frame (samples.data(), 4));
    cable.processFrame (Frame (samples.data(), 2));
    EXPECT_EQ (hosted (cable).frameWidths, (std::vector<int> { 1, 1 }));
}

/** An error of the hosted prepare stays with the node as one entry, and the node takes the specs all the same; a
    prepare that succeeds clears it.
*/
TEST_F (InterpretedNodes, AnErrorOfTheHostedPrepareIsRecordedOnceAndTheNodeStillTakesTheSpecs)
{
    auto& node = add<InterpretedNode> ("counting.counter", "node");
    auto& counts = hosted (node);
    network->setNumChannels (1);
    CallCounter::fail = true;
    network->prepareToPlay (44100.0, 64.0);
    network->prepareToPlay (44100.0, 128.0);

    EXPECT_EQ (counts.prepares, 2);
    EXPECT_EQ (network->getErrorList().getNumErrors(), 1);
    EXPECT_EQ (node.getLastSpecs().blockSize, 128);
    EXPECT_EQ (node.getLastSpecs().numChannels, 1);

    CallCounter::fail = false;
    network->prepareToPlay (44100.0, 128.0);
    EXPECT_EQ (network->getErrorList().getNumErrors(), 0);
}

/** The network lists the families that offer a type, and leaves out one that offers none. */
TEST_F (InterpretedNodes, TheFactoryListLeavesOutAFamilyWithoutTypes)
{
    network->addFactory (std::make_unique<FamilyFactory<EmptyFamily>> (network.get()));
    const auto factories = network->getFactoryList();
    EXPECT_TRUE (factories.contains ("counting"));
    EXPECT_TRUE (factories.contains ("core"));
    EXPECT_FALSE (factories.contains ("empty"));
}
} // namespace vexa::test
