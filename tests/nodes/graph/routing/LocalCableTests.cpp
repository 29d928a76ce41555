/*
 * Connects a send node to receivers within one network and checks the links, the stored list of
 * receiver ids, the colour and the block size check. The send node's Connection property holds
 * that list: connecting by hand rewrites it, and preparing a loaded network makes the links from
 * it. A receiver is linked when its source is the send's own cable, which the tests compare by
 * address.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace vexa::test
{
using namespace nodalis;
using Send = routing::send<cable::dynamic>;
using Receive = routing::receive<cable::dynamic>;

namespace
{
struct LocalCables : NetworkFixture
{
    // Builds a send and two receivers in a chain. A non-empty connection imitates a saved network.
    // A valid receiverParent takes r1 inside it, so that r1 can be prepared with other specs than
    // the send, while r2 stays in the chain.
    void build (const juce::String& connection, juce::ValueTree receiverParent = {})
    {
        auto sendNode = makeNode ("routing.send", "tx");

        if (connection.isNotEmpty())
        {
            juce::ValueTree properties ("Properties");
            properties.appendChild ({ "Property", { { "ID", "Connection" }, { "Value", connection } } }, nullptr);
            sendNode.appendChild (properties, nullptr);
        }

        auto r1 = makeNode ("routing.receive", "r1"), r2 = makeNode ("routing.receive", "r2");

        if (receiverParent.isValid())
        {
            receiverParent.getOrCreateChildWithName ("Nodes", nullptr).appendChild (r1, nullptr);
            network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { sendNode, receiverParent, r2 })), false);
        }
        else
            network = new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { sendNode, r1, r2 })), false);

        network->setNumChannels (2);
    }

    // These casts are unchecked, so the id must belong to a node of the matching type.
    Send& send() { return *static_cast<Send*> (network->getNodeWithId ("tx")->getObjectPtr()); }
    Receive& receive (const char* id) { return *static_cast<Receive*> (network->getNodeWithId (id)->getObjectPtr()); }
    juce::String stored() { return network->getNodeWithId ("tx")->getPropertyValue (PropertyIds::Connection).toString(); }

    // Being a member of the derived fixture, the network is released before the holder it refers
    // to.
    DspNetwork::Ptr network;
};
} // namespace

TEST_F (LocalCables, ConnectionsAreStoredSortedInTheSendNode)
{
    build ({});
    cable::dynamic::connect (send().cable, receive ("r2"), true);
    cable::dynamic::connect (send().cable, receive ("r1"), true);
    // Connecting r1 a second time must not list it twice, and the list is sorted although r2 came
    // first.
    cable::dynamic::connect (send().cable, receive ("r1"), true);
    EXPECT_EQ (stored(), "r1;r2");
    EXPECT_EQ (&receive ("r1").getSource(), &send().cable);

    cable::dynamic::connect (send().cable, receive ("r1"), false);
    EXPECT_EQ (stored(), "r2");
    // A receiver always has some source to refer to, so being disconnected shows as a source other
    // than the send's cable.
    EXPECT_NE (&receive ("r1").getSource(), &send().cable);

    cable::dynamic::connect (send().cable, receive ("r2"), false);
    EXPECT_EQ (stored(), "");
}

TEST_F (LocalCables, ALoadedNetworkConnectsWhatItsSendListsAndBothShowItsColour)
{
    // The space and the trailing semicolon check that the list is read leniently.
    build ("r2; r1;");
    network->getNodeWithId ("tx")->setNodeProperty (PropertyIds::NodeColour, (juce::int64) 0xff336699);
    network->prepareToPlay (44100.0, 512.0);

    EXPECT_EQ (&receive ("r1").getSource(), &send().cable);
    EXPECT_EQ (&receive ("r2").getSource(), &send().cable);
    EXPECT_EQ (send().getColour(), juce::Colour (0xff336699));
    EXPECT_EQ (receive ("r1").getColour(), juce::Colour (0xff336699));

    cable::dynamic::connect (send().cable, receive ("r1"), false);
    // Without a connection the receiver falls back to transparent black.
    EXPECT_EQ (receive ("r1").getColour(), juce::Colour (0x00000000));

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 10, 1.0f);
    // r2 is still connected here, yet the impulse must come out at 1.0, not raised by the
    // receiver.
    network->process (buffer);
    EXPECT_EQ (buffer.getSample (0, 10), 1.0f) << "a feedback of 0 adds nothing";
}

TEST_F (LocalCables, ABlockSizeMismatchIsRecordedForTheSendAndClearedOnceTheSizesAgree)
{
    // The container runs r1 in blocks of 32 while the send gets 512. They still connect, but the
    // mismatch is recorded under the send node.
    build ("r1", makeNode ("container.fix32_block", "fixed"));
    network->prepareToPlay (44100.0, 512.0);
    ASSERT_EQ (&receive ("r1").getSource(), &send().cable);

    auto* sendNode = network->getNodeWithId ("tx");
    EXPECT_TRUE (network->getErrorList().getErrorMessage (sendNode).contains ("Blocksize mismatch"));

    // Preparing r1 directly with 512 samples makes the sizes agree. The check is deferred, so
    // pending callbacks have to run before the error list is read.
    network->getNodeWithId ("r1")->prepare ({ 44100.0, 512, 2, network->getRootPolyHandler() });
    network->runPendingCallbacks();
    EXPECT_EQ (network->getErrorList().getErrorMessage (sendNode), "");

    network->getNodeWithId ("r1")->prepare ({ 44100.0, 32, 2, network->getRootPolyHandler() });
    network->runPendingCallbacks();
    EXPECT_TRUE (network->getErrorList().getErrorMessage (sendNode).contains ("Blocksize mismatch")) << "the check runs again";
}
} // namespace vexa::test
