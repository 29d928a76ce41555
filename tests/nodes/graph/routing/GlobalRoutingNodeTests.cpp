/*
 * Sends signals and values between nodes of separate networks through named slots and checks what
 * arrives. Each test builds its networks from value trees whose nodes name their slot in a
 * Connection property, and the nodes meet in the manager obtained for the shared controller. The
 * signal tests prepare the networks, run a ramp through the sender, then let a receiver add to a
 * cleared block. Because a ramp's sample equals its index, an expected value is also a read
 * position in the sent signal. The cable tests process no audio: they set a parameter and read the
 * cable or its targets straight away.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/graph/routing/GlobalRoutingNodes.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace vexa::test
{
using namespace nodalis;
using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotBase::SlotType;

namespace
{
/** Two networks of one controller, each in a module of its own. */
struct GlobalNodes : NetworkFixture
{
    // Wraps the nodes in a chain that becomes the network's root and takes polyphony from the
    // owning module. The channel count is set here because it has to be known before a test calls
    // prepareToPlay. Nodes with a Connection already occupy their slot when this returns, even
    // though nothing has been prepared.
    DspNetwork::Ptr makeNetworkWith (NetworkHolderEffect& owner, std::initializer_list<juce::ValueTree> nodes, int numChannels = 2)
    {
        DspNetwork::Ptr network (new DspNetwork (owner, makeNetwork ("net", makeNode ("container.chain", "net", nodes)), owner.isPolyphonic()));
        network->setNumChannels (numChannels);
        return network;
    }

    // A ValueTree is a handle to shared data, so this changes the caller's node as well as
    // returning it. The property has to be in the tree before the network is built from it. An
    // empty slotId stores an empty connection.
    static juce::ValueTree withConnection (juce::ValueTree node, const juce::String& slotId)
    {
        juce::ValueTree properties ("Properties");
        properties.appendChild ({ "Property", { { "ID", "Connection" }, { "Value", slotId } } }, nullptr);
        node.appendChild (properties, nullptr);
        return node;
    }

    // The id must exist, as the pointer is dereferenced unchecked. A node of another type makes
    // the reference cast throw std::bad_cast, which fails the test.
    static routing::GlobalRoutingNodeBase& routingNode (DspNetwork& network, const char* id)
    {
        return dynamic_cast<routing::GlobalRoutingNodeBase&> (*network.getNodeWithId (id));
    }

    // Every channel gets the same values, start + i, which floats hold exactly at these sizes, so
    // the tests can compare with EXPECT_EQ.
    static juce::AudioBuffer<float> ramp (int numChannels, int numSamples, int start = 0)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) (start + i));

        return buffer;
    }

    Manager::Ptr manager() { return Manager::obtainShared (&controller); }

    // A second module on the same controller as holder, so its networks share the manager with
    // those of holder.
    NetworkHolderEffect other { &controller };
};
} // namespace

TEST_F (GlobalNodes, ASendReachesAReceiverOfAnotherNetworkHalfABlockAtATime)
{
    auto sending = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_send", "tx"), "bus") });
    auto receiving = makeNetworkWith (other, { withConnection (makeNode ("routing.global_receive", "rx"), "bus") });

    // The block sizes differ on purpose: one sent block of 512 lasts the receiver for two blocks
    // of 256.
    sending->prepareToPlay (44100.0, 512.0);
    receiving->prepareToPlay (44100.0, 256.0);
    // An empty result means the connection succeeded; otherwise it holds the reason.
    EXPECT_EQ (routingNode (*sending, "tx").getConnectionResult(), "");
    EXPECT_EQ (routingNode (*receiving, "rx").getConnectionResult(), "");

    auto sent = ramp (2, 512);
    sending->process (sent);
    EXPECT_EQ (sent.getSample (1, 511), 511.0f) << "the sender passes its block on";

    // The receiver keeps its read position between calls. In the second round start is 256, so
    // sample 100 of the block must be 356.
    for (int start : { 0, 256 })
    {
        juce::AudioBuffer<float> block (2, 256);
        // The receiver adds to what the block holds, so it must start from silence.
        block.clear();
        receiving->process (block);

        for (int i : { 0, 100, 255 })
            EXPECT_EQ (block.getSample (1, i), (float) (start + i)) << start << " " << i;
    }

    EXPECT_TRUE (manager()->findOrAddSlot ("bus", SlotType::Signal)->isConnected());
}

TEST_F (GlobalNodes, AReceiverAddsAtItsValueAndNeitherAddsNorReadsOnWhileBypassed)
{
    auto sending = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_send", "tx"), "bus") });
    auto receiving = makeNetworkWith (other, { withConnection (makeNode ("routing.global_receive", "rx"), "bus") });
    auto mono = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_receive", "mono"), "bus") }, 1);
    sending->prepareToPlay (44100.0, 512.0);
    receiving->prepareToPlay (44100.0, 256.0);
    mono->prepareToPlay (44100.0, 256.0);

    auto sent = ramp (2, 512);
    sending->process (sent);

    const auto receive = [] (DspNetwork& network, int numChannels)
    {
        juce::AudioBuffer<float> block (numChannels, 256);
        block.clear();
        network.process (block);
        return block;
    };

    auto* rx = receiving->getNodeWithId ("rx");
    // While bypassed the receiver must leave the block silent and its read position at 0.
    rx->setBypassed (true);
    EXPECT_EQ (receive (*receiving, 2).getMagnitude (0, 256), 0.0f);

    rx->setBypassed (false);
    // Value scales what is added: sample 100 becomes 100 * 0.5 = 50. Had the position moved on by
    // a block during the bypass, the result would be 356 * 0.5 = 178.
    rx->findParameterById ("Value")->setValueWithUndo (0.5);
    const auto half = receive (*receiving, 2);
    EXPECT_EQ (half.getSample (1, 100), 50.0f) << "from where it stood before the bypass";

    EXPECT_EQ (receive (*mono, 1).getMagnitude (0, 256), 0.0f) << "a stereo signal into one channel";
}

TEST_F (GlobalNodes, ASecondSenderWaitsUntilTheFirstIsGone)
{
    // Nodes connect in the order they are listed, so "first" gets the slot and "second" is
    // refused.
    auto network = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_send", "first"), "bus"),
                                              withConnection (makeNode ("routing.global_send", "second"), "bus") });
    network->prepareToPlay (44100.0, 512.0);

    EXPECT_EQ (routingNode (*network, "first").getConnectionResult(), "");
    EXPECT_EQ (routingNode (*network, "second").getConnectionResult(), "Slot already has a send node");

    // Having left the slot, the first sender still holds it, with no specs, until it goes.
    auto* bus = dynamic_cast<Manager::Signal*> (manager()->findOrAddSlot ("bus", SlotType::Signal).get());
    ASSERT_NE (bus, nullptr);
    // Changing the connection does not free the slot at once: it keeps its source but reports zero
    // channels. Preparing again therefore still refuses the second sender.
    network->getNodeWithId ("first")->setPropertyValue (PropertyIds::Connection, "elsewhere");
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_EQ (routingNode (*network, "second").getConnectionResult(), "Slot already has a send node");
    EXPECT_EQ (bus->getSource(), &routingNode (*network, "first"));
    EXPECT_EQ (bus->getSpecs().numChannels, 0);
    EXPECT_TRUE (manager()->getIdList (SlotType::Signal).contains ("bus"));

    auto nodes = network->getRootNode()->getValueTree().getChildWithName ("Nodes");
    // The node's tree has to leave its parent before deleteIfUnused can drop the node. The next
    // prepareToPlay then lets the second sender try again.
    nodes.removeChild (nodes.getChildWithProperty ("ID", "first"), nullptr);
    ASSERT_TRUE (network->deleteIfUnused ("first"));
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_EQ (routingNode (*network, "second").getConnectionResult(), "");

    auto* signal = routingNode (*network, "second").getSignal();
    ASSERT_NE (signal, nullptr);
    // The same slot object is taken over rather than replaced by a new one of the same name.
    EXPECT_EQ (signal, bus);
    EXPECT_EQ (signal->getSource(), &routingNode (*network, "second"));
}

TEST_F (GlobalNodes, SevenChannelsPassAndMismatchedReceiversAddNothing)
{
    auto sending = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_send", "tx"), "bus") }, 7);
    auto receiving = makeNetworkWith (other, { withConnection (makeNode ("routing.global_receive", "rx"), "bus") }, 7);
    sending->prepareToPlay (44100.0, 512.0);
    receiving->prepareToPlay (44100.0, 512.0);

    auto sent = ramp (7, 512);
    sending->process (sent);

    juce::AudioBuffer<float> block (7, 512);
    block.clear();
    receiving->process (block);
    EXPECT_EQ (block.getSample (6, 300), 300.0f);

    // Only the receiver is prepared at the new rate, so it no longer agrees with the sender's
    // 44100 Hz.
    receiving->prepareToPlay (48000.0, 512.0);
    EXPECT_TRUE (routingNode (*receiving, "rx").getConnectionResult().contains ("Samplerate mismatch"));

    // The block still holds the ramp from the previous call, which would hide whether the receiver
    // added anything.
    block.clear();
    receiving->process (block);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

TEST_F (GlobalNodes, EmptyingTheConnectionOfTheLastNodeRemovesTheSlot)
{
    auto network = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_receive", "rx"), "bus") });
    // The slot exists before any prepareToPlay, since building the network registers the
    // connection. With no sender in it, the receiver reports "Unconnected".
    EXPECT_EQ (manager()->getIdList (SlotType::Signal), juce::StringArray ({ "bus" }));
    EXPECT_EQ (routingNode (*network, "rx").getConnectionResult(), "Unconnected");

    // The ARGB value is widened to 64 bits without a sign, so an opaque colour stays positive and
    // matches the number stored in the tree.
    const auto colour = (juce::int64) Manager::getSlotColour ("bus").getARGB();
    EXPECT_EQ ((juce::int64) network->getNodeWithId ("rx")->getValueTree()["NodeColour"], colour);

    network->getNodeWithId ("rx")->setPropertyValue (PropertyIds::Connection, "");
    EXPECT_TRUE (manager()->getIdList (SlotType::Signal).isEmpty());
}

TEST_F (GlobalNodes, FramesAreRefused)
{
    // The frame container prepares its children for single samples, which both routing nodes
    // refuse.
    auto network = makeNetworkWith (holder, { makeNode ("container.frame2_block", "frames",
                                                        { makeNode ("routing.global_send", "tx"), makeNode ("routing.global_receive", "rx") }) });
    network->prepareToPlay (44100.0, 512.0);

    for (const auto* id : { "tx", "rx" })
    {
        auto* node = network->getNodeWithId (id);
        EXPECT_TRUE (network->getErrorList().getErrorMessage (node).contains ("frame processing")) << id;
        // Called directly, prepare with a block size of 1 throws. During the network's own
        // prepareToPlay the error ends up in the error list instead.
        EXPECT_THROW (node->prepare ({ 44100.0, 1, 2 }), Error) << "the container that prepares it records it: " << id;
    }
}

TEST_F (GlobalNodes, EachVoiceOfAPolyphonicReceiverStartsReadingAtItsNoteOn)
{
    // Declared before the network it owns, so that it is destroyed after it. The flag makes the
    // network, and with it the receiver, polyphonic.
    NetworkHolderEffect poly { &controller, true };
    auto sending = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_send", "tx"), "bus") });
    auto receiving = makeNetworkWith (poly, { withConnection (makeNode ("routing.global_receive", "rx"), "bus") });
    sending->prepareToPlay (44100.0, 512.0);
    receiving->prepareToPlay (44100.0, 256.0);

    auto* rx = receiving->getNodeWithId ("rx");
    ASSERT_TRUE (rx->isPolyphonic());

    auto sent = ramp (2, 512);
    sending->process (sent);

    // Renders 128 samples as the given voice. A negative noteTime sends no note, so the voice
    // carries on from where it last stopped.
    const auto readVoice = [&] (int voice, int noteTime)
    {
        // Per-voice state is picked by the voice set here, so the scope must cover both the note
        // and the processing.
        const plyx::Types::PolyHandler::VoiceScope scope (*receiving->getRootPolyHandler(), voice);

        if (noteTime >= 0)
        {
            vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 60, 100);
            // The timestamp becomes the voice's read position in the sent signal.
            note.setTimestamp (noteTime);
            rx->handleVexaEvent (note);
        }

        juce::AudioBuffer<float> block (2, 128);
        block.clear();
        std::array<float*, 2> channels { block.getWritePointer (0), block.getWritePointer (1) };
        rx->process ({ channels, 128 });
        return block;
    };

    EXPECT_EQ (readVoice (3, 100).getSample (0, 0), 100.0f);
    // The first call began at 100 and read 128 samples, so this one begins at 228.
    EXPECT_EQ (readVoice (3, -1).getSample (0, 0), 228.0f) << "and goes on from there";
    EXPECT_EQ (readVoice (0, -1).getSample (0, 0), 0.0f) << "another voice has its own place";

    const auto pastTheEnd = readVoice (5, 450);
    // Starting at 450, sample 61 is the last one of the signal, 511. Sample 100 would be 550,
    // which wraps to 550 - 512 = 38.
    EXPECT_EQ (pastTheEnd.getSample (1, 61), 511.0f);
    EXPECT_EQ (pastTheEnd.getSample (1, 100), 38.0f) << "a note late in the signal wraps round its end";
}

//==============================================================================
TEST_F (GlobalNodes, TwoCableNodesDriveEachOthersOutputAndNeverTheirOwn)
{
    auto network = makeNetworkWith (holder, { withConnection (makeNode ("routing.global_cable", "a"), "gain"),
                                              withConnection (makeNode ("routing.global_cable", "b"), "gain"),
                                              makeNode ("core.gain", "left"), makeNode ("core.gain", "right") });

    auto& a = dynamic_cast<routing::GlobalCableNode&> (*network->getNodeWithId ("a"));
    auto& b = dynamic_cast<routing::GlobalCableNode&> (*network->getNodeWithId ("b"));
    // Each node drives a gain of its own, so it shows which node heard a change: a value set on
    // "a" must reach "right" through "b" and leave "left" alone.
    a.addConnectionTo (0, network->getNodeWithId ("left")->findParameterById ("Smoothing"));
    b.addConnectionTo (0, network->getNodeWithId ("right")->findParameterById ("Smoothing"));
    network->prepareToPlay (44100.0, 512.0);

    auto* left = network->getNodeWithId ("left")->findParameterById ("Smoothing");
    auto* right = network->getNodeWithId ("right")->findParameterById ("Smoothing");
    const auto leftBefore = left->getValue();

    a.findParameterById ("Value")->setValueWithUndo (0.5);
    EXPECT_EQ (a.getCable()->getValue(), 0.5);
    // The cable carries a normalised value, which the target's range turns into its own units.
    EXPECT_NEAR (right->getValue(), vexa::ParameterRange::fromValueTree (right->getTreeWithValue()).fromNormalised (0.5), 1.0e-6);
    EXPECT_EQ (left->getValue(), leftBefore) << "a node never hears its own value";

    // The node keeps the value it was given, while the cable limits it to 1.0.
    a.findParameterById ("Value")->setValueWithUndo (1.5);
    EXPECT_EQ (a.getCurrentValue(), 1.5);
    EXPECT_EQ (a.getCable()->getValue(), 1.0);
}

TEST_F (GlobalNodes, TheFirstNodeOnANewCableGivesItsValueAndTheLastRemovesTheCable)
{
    juce::ValueTree first = withConnection (makeNode ("routing.global_cable", "a"), "");
    auto network = makeNetworkWith (holder, { first });
    auto& a = dynamic_cast<routing::GlobalCableNode&> (*network->getNodeWithId ("a"));

    // Set while the node has no cable, so the value has to be kept and handed to the new cable on
    // connecting.
    a.findParameterById ("Value")->setValueWithUndo (0.3);
    a.setPropertyValue (PropertyIds::Connection, "fresh");
    EXPECT_EQ (a.getCable()->getValue(), 0.3);

    a.setPropertyValue (PropertyIds::Connection, "");
    EXPECT_TRUE (manager()->getIdList (SlotType::Cable).isEmpty());
}
} // namespace vexa::test
