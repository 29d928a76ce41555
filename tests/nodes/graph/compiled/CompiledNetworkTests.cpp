/*
 * Checks networks that run as compiled code instead of as an interpreted graph: compiled nodes
 * hosted in a graph, whole networks that switch between the two forms, and stored networks
 * embedded as a node of another. Probe types are registered with a test factory, a network is
 * restored through its holder, and the probe is then read back through the opaque node to see
 * which values, data, events and blocks reached it. Registration has to come before the restore,
 * because the compiled form is looked up while the network is built.
 */
#include "compression/zstd/ZCompressor.h"
#include "core/support/TestController.h"
#include "data/ring/SimpleRingBuffer.h"
#include "nodes/graph/NetworkHolder.h"
#include "nodes/graph/compiled/EmbeddedNetworkNode.h"
#include "nodes/graph/compiled/OpaqueNodeDataHolder.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Sizes both the value array and the index sequence, so each value has exactly one setter and one
// parameter.
constexpr int numProbeParameters = 20;

/** Compiled code that adds its parameter 0 to every sample, and keeps what reaches it. */
template <const char* id>
struct CompiledProbe : VexaDspBase
{
    // The table is the first slot of all and the audio file the second, yet the audio file has
    // index 0 within its own kind.
    static constexpr NodeTraits traits { .id = id, .numDataObjects = { .tables = 1, .audioFiles = 1 } };

    // The index sequence is turned into one add per parameter, in rising order, so position and
    // name agree: index 17 is "p17".
    void createParameters (NodeParameterDataList& list) { addAll (list, std::make_index_sequence<numProbeParameters>()); }

    template <size_t... I>
    void addAll (NodeParameterDataList& list, std::index_sequence<I...>)
    {
        // The list is handed raw character pointers into these strings. They are static so that
        // the pointers stay valid after this call.
        static const juce::StringArray names = []
        {
            juce::StringArray n;

            for (int i = 0; i < numProbeParameters; ++i)
                n.add ("p" + juce::String (i));

            return n;
        }();

        (list.add<&CompiledProbe::template set<I>> (this, { .name = names[(int) I].toRawUTF8() }), ...);
    }

    // The index is a template argument because each parameter is bound to a function of its own,
    // which gets a value but no index.
    template <size_t I>
    void set (double value)
    {
        values[I] = value;
    }

    void setExternalData (const plyx::ExternalData& data, int index)
    {
        // Whether the calling thread holds the object's write lock has to be noted during the
        // call, as it can't be found out later. Data without an object is noted too, as not
        // locked.
        received.push_back ({ data.dataType, index, data.obj, data.obj != nullptr && data.obj->getDataLock().isWrittenByThisThread() });
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        // The values start at 0, so a probe that was given none leaves the block as it was.
        for (auto* channel : block.channels)
            juce::FloatVectorOperations::add (channel, (float) values[0].load(), block.numSamples);
    }

    struct Received
    {
        plyx::ExternalData::DataType type;
        int index;
        ComplexDataUIBase* object;
        bool writeLocked = false;
    };

    // Atomic, so that a value can be set on one thread while another renders or reads it.
    std::array<std::atomic<double>, numProbeParameters> values {};
    // Kept in order of arrival, so the last entry is what the probe was given most recently.
    std::vector<Received> received;
};

// Named arrays, because a string literal can't be a template argument. The second id belongs to
// the network that the tests embed in another.
constexpr char probeId[] = "probe", nestedId[] = "nested";

/** Refuses any width but two channels, as the product's reverb does. */
struct StereoOnlyProbe : CompiledProbe<nestedId>
{
    // A refusal arrives in the network's error list as a ChannelMismatch.
    void prepare (const PrepareSpecs& specs) { checkNumChannels (specs, 2); }
};

/** Counts the events that reach it. */
struct EventProbe : CompiledProbe<nestedId>
{
    void handleVexaEvent (vexa::VexaEvent&) noexcept { ++numEvents; }

    int numEvents = 0;
};

constexpr char displayId[] = "display";

/** Has a display buffer and asks it for the display it writes, as an analyser does. */
struct DisplayProbe : VexaDspBase
{
    static constexpr NodeTraits traits { .id = displayId, .numDataObjects = { .displayBuffers = 1 } };

    // Runs each time the data is sent, so a change of the requested display takes effect with the
    // next sending and not before.
    void setExternalData (const plyx::ExternalData& data, int)
    {
        if (auto* ringBuffer = dynamic_cast<SimpleRingBuffer*> (data.obj))
            ringBuffer->setRequestedType (requested);
    }

    SimpleRingBuffer::DisplayType requested = SimpleRingBuffer::DisplayType::Oscilloscope;
};

/** Holds a display buffer besides the audio file. */
struct DisplayHolderEffect : NetworkHolderEffect
{
    using NetworkHolderEffect::NetworkHolderEffect;

    // Just the display count is replaced; the other kinds keep the counts of the base holder.
    int getNumDataObjects (plyx::ExternalData::DataType type) const override
    {
        return type == plyx::ExternalData::DataType::DisplayBuffer ? 1 : NetworkHolderEffect::getNumDataObjects (type);
    }

    SimpleRingBuffer* getDisplayBuffer (int index) override { return index == 0 ? ring.get() : nullptr; }

    SimpleRingBuffer::Ptr ring { new SimpleRingBuffer() };
};

/** Counts the compiled objects that it is asked to release, and whether each was still there. */
struct TestFactory : dll::StaticLibraryHostFactory
{
    void deInitOpaqueNode (OpaqueNode& node) override
    {
        // The node is looked at before the base is called, since the base releases the object and
        // the question would come too late.
        releasedWhileFull += node.isEmpty() ? 0 : 1;
        StaticLibraryHostFactory::deInitOpaqueNode (node);
    }

    int releasedWhileFull = 0;
};

// The factory stays shared with the caller, who can go on registering types after the controller
// has been built from this project.
ProjectInfo makeProject (std::shared_ptr<TestFactory> factory)
{
    auto project = makeTestProject();
    project.networkFactory = std::move (factory);
    return project;
}

/** A chain whose root has these parameters, with the values 0.01 × their index. */
juce::ValueTree makeNetworkWithParameters (const juce::String& id, int numParameters, std::initializer_list<juce::ValueTree> children = {})
{
    auto root = makeNode ("container.chain", id, children);
    juce::ValueTree parameters ("Parameters");

    for (int i = 0; i < numParameters; ++i)
        parameters.addChild (juce::ValueTree ("Parameter", { { "ID", "p" + juce::String (i) }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.01 * i } }),
                             -1, nullptr);

    root.addChild (parameters, -1, nullptr);
    // The root node and the network get the same id. The network's id is also what the factory is
    // searched for: "probe" finds its compiled form, "other" does not.
    return makeNetwork (id, root);
}

juce::String encode (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE (zstd::ZCompressor<>().compressValueTreeToMemoryBlock (tree, block).wasOk());
    return block.toBase64Encoding();
}

struct CompiledNetworks : ::testing::Test
{
    // Declared before the controller, whose initialiser takes a share of it. The fixture's own
    // share lets each test register its types and read the release count.
    std::shared_ptr<TestFactory> factory = std::make_shared<TestFactory>();
    TestController controller { makeProject (factory) };
    NetworkHolderEffect holder { &controller };

    // Wraps the network in a state as a holder stores it and restores from that. The tree is
    // copied because a value tree can have just one parent, and the caller's tree stays free for
    // use elsewhere. The returned reference is good for as long as the holder keeps this network.
    DspNetwork& restore (const juce::ValueTree& tree)
    {
        juce::ValueTree state ("State");
        juce::ValueTree list ("Networks");
        list.addChild (tree.createCopy(), -1, nullptr);
        state.addChild (list, -1, nullptr);
        holder.restoreNetworks (holder, state);
        return *holder.getActiveNetwork();
    }

    template <const char* id>
    static CompiledProbe<id>& probeIn (OpaqueNode& node)
    {
        // Nothing checks the type: the opaque node must hold a probe registered with this id, or a
        // type derived from it.
        return *static_cast<CompiledProbe<id>*> (node.getObjectPtr());
    }
};
} // namespace

/** A node "project." + id hosts the compiled code with its parameters and data slots; its objects arrive with their
    index within their kind, and the factory releases the code before the node goes.
*/
TEST_F (CompiledNetworks, AProjectNodeHostsTheCompiledCodeWithItsSlots)
{
    factory->registerNode<CompiledProbe<probeId>>();

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.probe", "hosted") })));
    EXPECT_TRUE (network.getFactoryList().contains ("project"));
    EXPECT_TRUE (network.getListOfAllAvailableModuleIds().contains ("project.probe"));
    // Holding a compiled node is not the same as having a compiled form: the factory has nothing
    // under the id "outer".
    EXPECT_FALSE (network.hasCompiledNode());

    auto* node = dynamic_cast<InterpretedNode*> (network.getNodeWithId ("hosted"));
    ASSERT_NE (node, nullptr);
    ASSERT_EQ (node->getNumParameters(), numProbeParameters);

    for (int i = 0; i < numProbeParameters; ++i)
        EXPECT_EQ (node->getParameterAt (i)->getId(), "p" + juce::String (i));

    auto& probe = probeIn<probeId> (node->getOpaqueNode());
    ASSERT_NE (node->dataHolder, nullptr);
    EXPECT_EQ (node->extraComponent, InterpretedNode::ExtraComponent::DataEditor);
    // One table and one audio file.
    EXPECT_EQ (node->dataHolder->getNumSlots(), 2);
    // The index counts within the kind, so there is no second table although there is a second
    // slot.
    EXPECT_EQ (node->dataHolder->getTable (1), nullptr);

    // The audio file is the second slot of all, and the first of its kind.
    ASSERT_FALSE (probe.received.empty());
    EXPECT_EQ (probe.received.back().type, plyx::ExternalData::DataType::AudioFile);
    EXPECT_EQ (probe.received.back().index, 0);

    // The slot given the holder's audio file 0.
    node->setComplexDataIndex ("AudioFile", 0, 0);
    EXPECT_EQ (probe.received.back().object, holder.audioFile.get());
    EXPECT_EQ (probe.received.back().index, 0);
    EXPECT_EQ (node->dataHolder->getAudioFile (0), holder.audioFile.get());

    // The probe adds this to a cleared block, so the 0.5 read below shows that the value reached
    // the code and that the code rendered.
    node->getParameterAt (0)->setValueAsync (0.5);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 16.0);
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 15), 0.5f);

    // Removing the trees takes the node out of the graph but does not delete it; deleteIfUnused
    // does. The factory must then still find the object in the node, which makes the count 1.
    network.getRootNode()->getValueTree().getChildWithName ("Nodes").removeAllChildren (nullptr);
    network.deleteIfUnused ("hosted");
    EXPECT_EQ (factory->releasedWhileFull, 1);
}

namespace
{
/** Keeps how many data objects had reached it when it was initialised. */
struct InitialiseWatch : CompiledProbe<probeId>
{
    void initialise (NodeContext&) { receivedBeforeInitialise = (int) received.size(); }

    // The start value tells a probe that was never initialised from one that was initialised
    // without any data, which gives 0.
    int receivedBeforeInitialise = -1;
};
} // namespace

/** A compiled node is initialised before its data holder gives it its objects, so that its initialise can't undo them. */
TEST_F (CompiledNetworks, AProjectNodeIsInitialisedBeforeItGetsItsData)
{
    factory->registerNode<InitialiseWatch>();

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.probe", "hosted") })));
    auto* node = dynamic_cast<InterpretedNode*> (network.getNodeWithId ("hosted"));
    ASSERT_NE (node, nullptr);
    auto& watch = *static_cast<InitialiseWatch*> (node->getOpaqueNode().getObjectPtr());

    EXPECT_EQ (watch.receivedBeforeInitialise, 0);
    // Shows that data did arrive in the end; without this the 0 above could also mean that none
    // was ever sent.
    EXPECT_FALSE (watch.received.empty());
}

/** A network that the factory also has starts frozen from its root's values; switching moves them across both ways,
    for every parameter, and the compiled code renders while frozen.
*/
TEST_F (CompiledNetworks, ANetworkWithACompiledFormStartsFrozenAndSwitchesWithItsValues)
{
    factory->registerNode<CompiledProbe<probeId>>();

    // Two parameters fewer than the compiled code has, so the handler's count below tells which
    // side it speaks for: 20 is the compiled one, 18 would be the root.
    auto& network = restore (makeNetworkWithParameters ("probe", 18));
    ASSERT_TRUE (network.hasCompiledNode());
    ASSERT_TRUE (network.isFrozen());

    // Fetched once and used to the end of the test: switching to the graph and back keeps the same
    // compiled object.
    auto& probe = probeIn<probeId> (network.getProjectNodeHolder().getNode());
    auto* handler = network.getCurrentParameterHandler();
    EXPECT_EQ (handler, &network.getProjectNodeHolder());
    EXPECT_EQ (handler->getNumParameters(), numProbeParameters);
    EXPECT_EQ (handler->getParameterId (17), juce::Identifier ("p17"));

    // Started from the stored root values, not from zeros.
    EXPECT_NEAR (probe.values[17].load(), 0.17, 1.0e-6);
    EXPECT_NEAR (handler->getParameter (17), 0.17f, 1.0e-6f);

    // Parameter 0 can be heard, as the probe adds it to the samples. Parameter 17 can't, so it is
    // read from the probe directly.
    handler->setParameter (0, 0.25f);
    handler->setParameter (17, 0.75f);
    EXPECT_NEAR (probe.values[17].load(), 0.75, 1.0e-6);

    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 8.0);
    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 0.25f);

    // Moves the values to the root. It held 0 and 0.17 from the stored tree, so 0.25 and 0.75 can
    // only have come from the compiled side.
    network.setUseFrozenNode (false);
    EXPECT_FALSE (network.isFrozen());
    auto* root = network.getRootNode();
    EXPECT_NEAR (root->getParameterAt (17)->getValue(), 0.75, 1.0e-6);
    EXPECT_NEAR (root->getParameterAt (0)->getValue(), 0.25, 1.0e-6);

    // The graph (an empty chain) now renders: the block stays as it was.
    buffer.clear();
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 0.0f);

    // The probe still holds 0.75 at this point, so the 0.5 below proves a transfer in the other
    // direction.
    root->getParameterAt (17)->setValueAsync (0.5);
    network.setUseFrozenNode (true);
    EXPECT_NEAR (probe.values[17].load(), 0.5, 1.0e-6);

    // The processor's audio file reaches the compiled code, and so does each new content of it.
    const auto hasAudioFile = [&]
    {
        return std::count_if (probe.received.begin(), probe.received.end(),
                              [&] (const auto& r) { return r.object == holder.audioFile.get() && r.index == 0; });
    };

    // The audio file may have been sent several times already, so the test compares counts instead
    // of expecting a fixed number.
    const auto before = hasAudioFile();
    EXPECT_GT (before, 0);
    juce::AudioBuffer<float> impulse (2, 100);
    impulse.clear();
    // New content in the same object sends that object again with the same index, so the count is
    // the one thing that tells.
    holder.audioFile->loadFromEmbeddedData (impulse, 44100.0);
    EXPECT_GT (hasAudioFile(), before);
}

namespace
{
/** Counts its blocks, and those that came while it was being prepared. */
struct PrepareWatch : CompiledProbe<probeId>
{
    void prepare (const PrepareSpecs&)
    {
        // The flag covers the whole prepare, including the yields, and is what a block looks at to
        // know that it came at the wrong time.
        preparing = true;

        // Gives a block that would run beside the prepare its chance to.
        for (int i = 0; i < 100; ++i)
            std::this_thread::yield();

        preparing = false;
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        ++blocks;
        // The flag is read before the samples are touched, at the moment when a clash would be
        // seen.
        blocksInPrepare += preparing ? 1 : 0;
        CompiledProbe::process (block);
    }

    // Written by the preparing thread and read by the rendering one, or the other way round, with
    // no lock in this type; so they have to be atomic.
    std::atomic<bool> preparing { false };
    std::atomic<int> blocks { 0 }, blocksInPrepare { 0 };
};
} // namespace

/** The audio thread renders the frozen network, with events and its output, while another thread prepares it again;
    no block runs inside a prepare.
*/
TEST_F (CompiledNetworks, AFrozenNetworkRendersWhileAnotherThreadPrepares)
{
    factory->registerNode<PrepareWatch>();
    auto& network = restore (makeNetworkWithParameters ("probe", 2));
    ASSERT_TRUE (network.isFrozen());
    network.setNumChannels (2);
    // Prepared once before the threads start, so the rendering thread has a ready network from its
    // first block.
    network.prepareToPlay (44100.0, 64.0);
    auto& watch = *static_cast<PrepareWatch*> (network.getProjectNodeHolder().getNode().getObjectPtr());

    std::atomic<bool> done { false };

    // Index 0 prepares the network fifty times, the other index renders until that is done.
    runOnThreads (2,
                  [&] (int index)
                  {
                      if (index == 0)
                      {
                          // The rate alternates, so from the second round on each prepare brings
                          // specs that differ from the last ones.
                          for (int i = 0; i < 50; ++i)
                              network.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 64.0);

                          done = true;
                          return;
                      }

                      juce::AudioBuffer<float> block (2, 64);
                      auto event = VexaEvent (VexaEvent::Type::NoteOn, 64, 127);

                      // The second condition keeps the loop going until a block has been rendered.
                      // If the other thread finished first, the loop could otherwise end without
                      // having tested anything.
                      while (! done || watch.blocks == 0)
                      {
                          block.clear();
                          network.process (block);
                          network.handleEvent (event);
                          double value = 0.0;
                          network.handleModulation (value);
                      }
                  });

    EXPECT_TRUE (network.isFrozen());
    EXPECT_GT (watch.blocks.load(), 0);
    EXPECT_EQ (watch.blocksInPrepare.load(), 0) << "a block ran inside a prepare";
}

/** The error list silences the graph only: the compiled node renders whatever errors the graph's nodes have. */
TEST_F (CompiledNetworks, AFrozenNetworkRendersWhateverErrorsTheGraphHolds)
{
    factory->registerNode<CompiledProbe<probeId>>();
    auto& network = restore (makeNetworkWithParameters ("probe", 2));
    ASSERT_TRUE (network.isFrozen());
    network.getCurrentParameterHandler()->setParameter (0, 0.25f);
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 8.0);

    // Recorded by hand for the root node. The compiled node has no part in it, so the block below
    // must still carry its 0.25.
    network.getErrorList().recordError (*network.getRootNode(), { ErrorCode::NodeDebugged });
    ASSERT_EQ (network.getErrorList().getNumErrors(), 1);

    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 7), 0.25f);

    network.setUseFrozenNode (false);
    // The sample still holds 0.25 from the frozen block. A new value makes the cases differ: the
    // compiled code would turn it into 0.75, while a block that is left alone stays at 0.5.
    buffer.setSample (1, 7, 0.5f);
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 7), 0.5f) << "the graph stays silent while it has errors";
}

/** A compiled node that refused the last specs stays silent until it takes new ones. */
TEST_F (CompiledNetworks, AFrozenNetworkKeepsSilentWhileItsCompiledNodeRefusesTheSpecs)
{
    factory->registerNode<StereoOnlyProbe>();
    auto& network = restore (makeNetworkWithParameters ("nested", 2));
    ASSERT_TRUE (network.isFrozen());
    // With a parameter other than 0, silence can only come from the refusal and not from a probe
    // that adds nothing.
    network.getCurrentParameterHandler()->setParameter (0, 0.25f);
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 8.0);

    // The network has been prepared before, so a new channel count prepares it again right away;
    // no prepareToPlay is needed for the error to appear.
    network.setNumChannels (1);
    EXPECT_EQ (network.getErrorList().getError (*network.getRootNode()).code, ErrorCode::ChannelMismatch);

    juce::AudioBuffer<float> mono (1, 8);
    mono.clear();
    network.process (mono);
    EXPECT_FLOAT_EQ (mono.getSample (0, 7), 0.0f);

    // Going back to two channels prepares once more, this time with success. The value set before
    // the refusal is still in force.
    network.setNumChannels (2);
    juce::AudioBuffer<float> stereo (2, 8);
    stereo.clear();
    network.process (stereo);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 7), 0.25f);
}

TEST_F (CompiledNetworks, ANetworkThatTheFactoryLacksRunsInterpreted)
{
    factory->registerNode<CompiledProbe<probeId>>();

    auto& network = restore (makeNetworkWithParameters ("other", 2));
    EXPECT_FALSE (network.hasCompiledNode());
    // Without a compiled form the request has no effect, and it is no error either.
    network.setUseFrozenNode (true);
    EXPECT_FALSE (network.isFrozen());
    // The handler is the root here, which has the two parameters of the stored tree; the
    // registered probe would report 20.
    EXPECT_EQ (network.getCurrentParameterHandler()->getNumParameters(), 2);
}

/** An embedded network's node gets no data slots of its own, whatever its tree or its type would give it. */
TEST_F (CompiledNetworks, TheDataCountsOfAnEmbeddedNetworksNodeAreAllZero)
{
    OpaqueNode node;
    node.create<CompiledProbe<probeId>>();
    // Shows that the counts do not start at zero, so the zeros below are the work of the call
    // under test.
    ASSERT_EQ (node.getTraits().numDataObjects.tables, 1);

    auto tree = makeNode ("project.nested_entry", "embedded");
    // The tree asks for tables in two ways, by a property and by a list of data, and the type asks
    // for one as well. None of the three may win.
    tree.setProperty ("Table", 2, nullptr);
    tree.addChild (juce::ValueTree ("ComplexData", {}, { juce::ValueTree ("Tables", {}, { juce::ValueTree ("Table") }) }), -1, nullptr);
    HostHelpers::setNumDataObjectsFromValueTree (node, tree);

    for (int type = 0; type < plyx::ExternalData::numDataTypes; ++type)
        EXPECT_EQ (node.getTraits().numDataObjects[(plyx::ExternalData::DataType) type], 0) << type;
}

/** An embedded entry makes a node that runs the stored network: every root parameter in stored order, each reaching
    the nested root, and through its compiled form while that is frozen.
*/
TEST_F (CompiledNetworks, AnEmbeddedEntryRunsItsNetworkWithEveryParameter)
{
    // The last argument tells whether the entry has a modulation output. With false the node is a
    // plain InterpretedNode.
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 16)), false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })));
    auto* node = dynamic_cast<InterpretedNode*> (network.getNodeWithId ("embedded"));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (network.getErrorList().getNumErrors(), 0);
    EXPECT_EQ (node->getNodeDescription(), "");
    EXPECT_FALSE (node->isPolyphonic());
    // No compiled form of "nested" is registered here, so there is nothing to freeze and the node
    // gets no such property.
    EXPECT_FALSE (node->getValueTree().hasProperty ("Frozen"));

    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    EXPECT_EQ (nested->getParentNetwork(), &network);
    ASSERT_EQ (node->getNumParameters(), 16);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (node->getParameterAt (i)->getId(), "p" + juce::String (i));
        EXPECT_NEAR (node->getParameterAt (i)->getValue(), 0.01 * i, 1.0e-6);
        // The added 0.5 keeps each new value apart from the stored one and from its neighbours:
        // parameter 15 goes from 0.15 to 0.65.
        node->getParameterAt (i)->setValueAsync (0.5 + 0.01 * i);
        EXPECT_NEAR (nested->getRootNode()->getParameterAt (i)->getValue(), 0.5 + 0.01 * i, 1.0e-6) << i;
    }
}

/** An outer network restored with its embedded node's stored values and "Frozen" state hands both to the nested one. */
TEST_F (CompiledNetworks, AnEmbeddedNodeRestoresItsStoredValuesAndFrozenState)
{
    factory->registerNode<CompiledProbe<nestedId>>();
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 4)), false);

    auto embedded = makeNode ("project.nested_entry", "embedded");
    // A compiled form is registered, so the nested network would start frozen by itself. The
    // stored false has to win over that.
    embedded.setProperty ("Frozen", false, nullptr);
    juce::ValueTree stored ("Parameters");

    // Just the last value differs from what the embedded network has stored itself: 0.9 against
    // 0.03. The others are equal on both sides, so parameter 2 reads 0.02 either way.
    for (int i = 0; i < 4; ++i)
        stored.addChild (juce::ValueTree ("Parameter", { { "ID", "p" + juce::String (i) }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", i == 3 ? 0.9 : 0.01 * i } }),
                         -1, nullptr);

    embedded.addChild (stored, -1, nullptr);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { embedded })));
    auto* node = network.getNodeWithId ("embedded");
    ASSERT_NE (node, nullptr);
    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    EXPECT_FALSE (nested->isFrozen());
    ASSERT_EQ (node->getNumParameters(), 4);
    EXPECT_NEAR (node->getParameterAt (3)->getValue(), 0.9, 1.0e-6);
    EXPECT_NEAR (nested->getRootNode()->getParameterAt (3)->getValue(), 0.9, 1.0e-6);
    EXPECT_NEAR (nested->getRootNode()->getParameterAt (2)->getValue(), 0.02, 1.0e-6);
}

TEST_F (CompiledNetworks, AnEmbeddedNetworkWithACompiledFormFreezesThroughItsNode)
{
    // Registered under the id of the nested network, "nested", and not under the name of the
    // entry, "nested_entry".
    factory->registerNode<CompiledProbe<nestedId>>();
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 16)), false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })));
    auto* node = network.getNodeWithId ("embedded");
    ASSERT_NE (node, nullptr);
    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    ASSERT_TRUE (nested->isFrozen());
    // With a compiled form the node gets the property by itself, and it shows the state of the
    // nested network.
    EXPECT_TRUE ((bool) node->getValueTree()["Frozen"]);

    auto& probe = probeIn<nestedId> (nested->getProjectNodeHolder().getNode());

    // Parameter 15 gets 0.3 + 0.15 = 0.45, and the node passes it on to the compiled probe while
    // frozen.
    for (int i = 0; i < 16; ++i)
        node->getParameterAt (i)->setValueAsync (0.3 + 0.01 * i);

    EXPECT_NEAR (probe.values[15].load(), 0.45, 1.0e-6);

    // The tree property is the switch. Turning it off also carries the values over, so the nested
    // root has to show the 0.45 that went to the probe.
    node->getValueTree().setProperty ("Frozen", false, nullptr);
    EXPECT_FALSE (nested->isFrozen());
    EXPECT_NEAR (nested->getRootNode()->getParameterAt (15)->getValue(), 0.45, 1.0e-6);

    // Set while the graph is active. The probe learns of the 0.9 when the network is frozen again
    // below.
    node->getParameterAt (15)->setValueAsync (0.9);
    EXPECT_NEAR (nested->getRootNode()->getParameterAt (15)->getValue(), 0.9, 1.0e-6);

    node->getValueTree().setProperty ("Frozen", true, nullptr);
    EXPECT_TRUE (nested->isFrozen());
    EXPECT_NEAR (probe.values[15].load(), 0.9, 1.0e-6);
}

/** Data that reaches the hosted object before its network waits for it; later data goes straight to the nested compiled
    node, frozen or not.
*/
TEST_F (CompiledNetworks, DataReachesTheNestedCompiledNodeOnceItsNetworkIsSet)
{
    factory->registerNode<CompiledProbe<nestedId>>();
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 1)), false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })));
    auto* nested = network.getNodeWithId ("embedded")->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    auto& probe = probeIn<nestedId> (nested->getProjectNodeHolder().getNode());

    // A separate object without a network of its own, not the one in the outer network, so that
    // the time before its network is set can be tested.
    EmbeddedNetworkNode hosted;
    const plyx::ExternalData block (holder.audioFile.get());
    hosted.setExternalData (block, 3);
    // Taken after the data was handed over, so the single new entry below must come from
    // setNetwork.
    const auto before = probe.received.size();

    hosted.setNetwork (nested);
    ASSERT_EQ (probe.received.size(), before + 1);
    EXPECT_EQ (probe.received.back().object, holder.audioFile.get());
    EXPECT_EQ (probe.received.back().index, 3);
    // The waiting data is handed on under the object's write lock, just as the probe sees it
    // during the call.
    EXPECT_TRUE (probe.received.back().writeLocked);

    nested->setUseFrozenNode (false);
    // A new index tells this entry from the one before. The nested network is not frozen now and
    // the data still arrives.
    hosted.setExternalData (block, 4);
    EXPECT_EQ (probe.received.back().index, 4);
}

/** Data given to a network reaches its compiled node whether or not the network is frozen, and a network without one
    takes it without a word.
*/
TEST_F (CompiledNetworks, DataGivenToTheNetworkReachesItsCompiledNodeAlsoWhenNotFrozen)
{
    factory->registerNode<CompiledProbe<probeId>>();
    auto& network = restore (makeNetworkWithParameters ("probe", 2));
    auto& probe = probeIn<probeId> (network.getProjectNodeHolder().getNode());
    const plyx::ExternalData block (holder.audioFile.get());

    network.setUseFrozenNode (false);
    ASSERT_FALSE (network.isFrozen());
    const auto before = probe.received.size();
    network.setExternalData (block, 2);
    // Exactly one entry more: the data is passed on once, not once for each form of the network.
    ASSERT_EQ (probe.received.size(), before + 1);
    EXPECT_EQ (probe.received.back().object, holder.audioFile.get());
    EXPECT_EQ (probe.received.back().index, 2);

    network.setUseFrozenNode (true);
    network.setExternalData (block, 0);
    // One entry for each of the two calls. Freezing the network in between sends no data of its
    // own.
    EXPECT_EQ (probe.received.size(), before + 2);

    DspNetwork::Ptr plain (new DspNetwork (holder, makeNetwork ("plain", makeNode ("container.chain", "plain")), false));
    ASSERT_FALSE (plain->hasCompiledNode());
    // There is no node to receive the data; the call has to return without doing anything that the
    // test would notice.
    plain->setExternalData (block, 0);
}

/** A compiled node's display buffer takes the display that the node asks for, when it is bound and when it is sent again. */
TEST (CompiledNetworkData, ADisplayBufferOfTheCompiledNodeTakesTheDisplayThatTheNodeAsksFor)
{
    // Set up by hand, because the shared fixture's holder has no display buffer to offer.
    auto factory = std::make_shared<TestFactory>();
    factory->registerNode<DisplayProbe>();
    TestController controller { makeProject (factory) };
    DisplayHolderEffect holder { &controller };

    juce::ValueTree state ("State");
    state.addChild (juce::ValueTree ("Networks", {}, { makeNetworkWithParameters ("display", 0) }), -1, nullptr);
    holder.restoreNetworks (holder, state);
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    ASSERT_TRUE (network->hasCompiledNode());
    // The default request of the probe, taken over when the data was bound during the restore.
    EXPECT_EQ (holder.ring->getPropertyObject()->getTypeIndex(), SimpleRingBuffer::DisplayType::Oscilloscope);

    // Changes the request without telling anyone, so the buffer keeps its old display until the
    // data is sent again.
    static_cast<DisplayProbe*> (network->getProjectNodeHolder().getNode().getObjectPtr())->requested = SimpleRingBuffer::DisplayType::Goniometer;
    // A content change makes the network send the data again. It is sent synchronously, so the new
    // display is in place for the next line.
    holder.ring->getUpdater().sendContentChangeMessage (juce::sendNotificationSync, 0);
    EXPECT_EQ (holder.ring->getPropertyObject()->getTypeIndex(), SimpleRingBuffer::DisplayType::Goniometer);
}

/** An error from switching "Frozen" on is recorded for the node, and the nested network stays as it was. */
TEST_F (CompiledNetworks, AnErrorFromFreezingIsRecordedForTheNode)
{
    factory->registerNode<StereoOnlyProbe>();
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 2)), false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })));
    auto* node = network.getNodeWithId ("embedded");
    ASSERT_NE (node, nullptr);
    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);

    // Unfrozen first, so the single channel below meets the graph, an empty chain that accepts it,
    // and no error is recorded.
    node->getValueTree().setProperty ("Frozen", false, nullptr);
    ASSERT_FALSE (nested->isFrozen());

    network.setNumChannels (1);
    network.prepareToPlay (44100.0, 16.0);
    EXPECT_TRUE (network.getErrorList().getError (*node).isOk());

    // Freezing now meets specs with one channel, which the compiled node refuses. The error goes
    // to the outer network's list, under the embedding node, and the switch is not carried out.
    node->getValueTree().setProperty ("Frozen", true, nullptr);
    EXPECT_EQ (network.getErrorList().getError (*node).code, ErrorCode::ChannelMismatch);
    EXPECT_FALSE (nested->isFrozen());
}

/** A frame goes through the nested network as a block of one sample; the output entry reports the nested
    "public_mod" value once per change.
*/
TEST_F (CompiledNetworks, AnEmbeddedNodeRendersFramesAndReportsTheNestedModulation)
{
    // No compiled form is registered for this network, so the graph with its two nodes does the
    // rendering.
    auto inner = makeNetworkWithParameters ("nested", 0, { makeNode ("math.add", "add"), makeNode ("routing.public_mod", "mod") });
    // Goes from the network to its root node, to the list of nodes and to the first of them,
    // "add", which gets the value 0.25.
    inner.getChild (0).getChildWithName ("Nodes").getChild (0).addChild (
        juce::ValueTree ("Parameters", {}, { juce::ValueTree ("Parameter", { { "ID", "Value" }, { "Value", 0.25 } }) }), -1, nullptr);
    factory->registerEmbeddedNetwork ("with_output", encode (inner), true);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.with_output", "embedded") })));
    auto* node = dynamic_cast<InterpretedModNode*> (network.getNodeWithId ("embedded"));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->dataHolder, nullptr);
    EXPECT_EQ (node->extraComponent, InterpretedModNode::ExtraComponent::ModulationDragger);

    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 1.0);

    std::array<float, 2> frame { 0.5f, -0.5f };
    node->processStereoFrame (frame);

    juce::AudioBuffer<float> block (2, 1);
    block.setSample (0, 0, 0.5f);
    block.setSample (1, 0, -0.5f);
    // Feeds the same input straight into the nested network as a block of one sample, to have
    // something to compare the frame with: 0.5 + 0.25 = 0.75 and -0.5 + 0.25 = -0.25.
    node->getEmbeddedNetwork()->process (block);

    EXPECT_FLOAT_EQ (frame[0], block.getSample (0, 0));
    EXPECT_FLOAT_EQ (frame[1], block.getSample (1, 0));
    EXPECT_FLOAT_EQ (frame[0], 0.75f);

    auto* publicMod = node->getEmbeddedNetwork()->getNodeWithId ("mod");
    ASSERT_NE (publicMod, nullptr);
    double value = 0.0;
    // Nothing has changed yet, so there is nothing to report.
    EXPECT_FALSE (node->getOpaqueNode().handleModulation (value));
    // 0.625 has an exact binary form, so the result can be compared without a tolerance.
    publicMod->getParameterAt (0)->setValueAsync (0.625);
    EXPECT_TRUE (node->getOpaqueNode().handleModulation (value));
    EXPECT_DOUBLE_EQ (value, 0.625);
    // The value is still there, but it has been reported once and must not be reported again.
    EXPECT_FALSE (node->getOpaqueNode().handleModulation (value));
}

/** While frozen an event goes to the nested compiled node; otherwise the nested network's root node takes it. */
TEST_F (CompiledNetworks, AnEmbeddedNodeHandsEventsToTheCompiledNodeWhileFrozenAndElseToTheNestedRoot)
{
    factory->registerNode<EventProbe>();
    // The nested graph holds an envelope as well, so a note that lands there can be heard, while
    // one that lands in the compiled node is counted.
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 0, { makeNode ("envelope.ahdsr", "env") })), false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })));
    auto* node = dynamic_cast<InterpretedNode*> (network.getNodeWithId ("embedded"));
    ASSERT_NE (node, nullptr);
    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    ASSERT_TRUE (nested->isFrozen());
    auto& probe = static_cast<EventProbe&> (probeIn<nestedId> (nested->getProjectNodeHolder().getNode()));

    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 64.0);

    vexa::VexaEvent on (vexa::VexaEvent::Type::NoteOn, 69, 100);
    node->getOpaqueNode().handleVexaEvent (on);
    EXPECT_EQ (probe.numEvents, 1);

    // Sends ones through the nested network, so the peak that comes back is the gain of the
    // envelope.
    const auto render = [&]
    {
        juce::AudioBuffer<float> block (2, 64);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, 64);

        node->getEmbeddedNetwork()->process (block);
        return block.getMagnitude (0, 0, 64);
    };

    node->getValueTree().setProperty ("Frozen", false, nullptr);
    ASSERT_FALSE (nested->isFrozen());
    // This also shows that the first note, sent while frozen, did not go to the graph as well.
    EXPECT_EQ (render(), 0.0f) << "the envelope is closed";

    node->getOpaqueNode().handleVexaEvent (on);
    EXPECT_GT (render(), 0.0f) << "the nested envelope took the note";
    // The second note went to the graph alone, so the count is still 1.
    EXPECT_EQ (probe.numEvents, 1);
}

/** The nested network follows a polyphonic outer one, and the outer tempo syncer's public target is its own again after
    the nested network has prepared.
*/
TEST_F (CompiledNetworks, ANestedNetworkFollowsTheOuterOne)
{
    factory->registerEmbeddedNetwork ("nested_entry", encode (makeNetworkWithParameters ("nested", 1)), false);

    // The fixture's restore works on its own holder, so this polyphonic one goes through the same
    // steps here.
    NetworkHolderEffect polyphonic { &controller, true };
    juce::ValueTree state ("State");
    juce::ValueTree list ("Networks");
    list.addChild (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.nested_entry", "embedded") })), -1, nullptr);
    state.addChild (list, -1, nullptr);
    polyphonic.restoreNetworks (polyphonic, state);

    auto& network = *polyphonic.getActiveNetwork();
    auto* node = network.getNodeWithId ("embedded");
    ASSERT_NE (node, nullptr);
    auto* nested = node->getEmbeddedNetwork();
    ASSERT_NE (nested, nullptr);
    EXPECT_TRUE (nested->isPolyphonic());
    // The node that hosts the nested network is not polyphonic itself, although the network inside
    // it is.
    EXPECT_FALSE (node->isPolyphonic());
    // Both networks use one handler, so the nested one works on the same voice as the outer one.
    EXPECT_EQ (nested->getRootPolyHandler(), &network.getPolyHandler());

    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 16.0);
    EXPECT_TRUE (nested->isPrepared());
    EXPECT_EQ (nested->getNumChannels(), 2);
    EXPECT_EQ (network.getTempoSyncer().publicModValue, &network.getModulationValue());
}

TEST_F (CompiledNetworks, StoredDataThatDoesNotDecodeIsAnErrorAndTheAudioPasses)
{
    // The entry can be registered all the same; the failure shows when a node is made from it.
    factory->registerEmbeddedNetwork ("broken", "12.notbase64atall", false);

    auto& network = restore (makeNetwork ("outer", makeNode ("container.chain", "outer", { makeNode ("project.broken", "embedded") })));
    auto* node = network.getNodeWithId ("embedded");
    ASSERT_NE (node, nullptr);
    // The node still exists, so its place in the graph is kept, but there is no nested network
    // behind it.
    EXPECT_EQ (node->getEmbeddedNetwork(), nullptr);

    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 8.0);
    EXPECT_GT (network.getErrorList().getNumErrors(), 0);

    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    // A single marked sample shows that the block comes out as it went in, although an error is on
    // record.
    buffer.setSample (0, 3, 0.5f);
    network.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.5f);
}

/** A factory of compiled networks that is not the product's static one. */
struct ForeignFactory : dll::FactoryBase
{
    int getNumNodes() const override { return 1; }
    // Offers the very name that the test looks for, so its absence from the list is due to the
    // type of the factory and not to an empty one.
    juce::String getNodeId (int index) const override { return index == 0 ? "probe" : ""; }
    int getNumDataObjects (int, plyx::ExternalData::DataType) const override { return 0; }
    int getWrapperType (int) const override { return 0; }
    int getHash (int) const override { return -1; }
    bool isThirdPartyNode (int) const override { return false; }
    // Makes no node; the test is just about which names the network offers.
    bool initOpaqueNode (OpaqueNode&, int, bool) override { return false; }
    Error getError() const override { return {}; }
    void clearError() override {}
};

TEST (CompiledNetworkFactories, OnlyTheProductsStaticFactoryOffersItsNodesUnderProject)
{
    auto project = makeTestProject();
    project.networkFactory = std::make_shared<ForeignFactory>();
    TestController foreign { std::move (project) };
    NetworkHolderEffect holder { &foreign };

    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    EXPECT_FALSE (network->getListOfAllAvailableModuleIds().contains ("project.probe"));
    EXPECT_EQ (network->getNodeWithId ("probe"), nullptr);
    // A factory that is passed over must not keep the network from being built.
    ASSERT_NE (network->getRootNode(), nullptr);
}
} // namespace vexa::test
