/*
 * Runs the routing manager's OSC connection over real UDP sockets on the loopback interface, with
 * a peer in the same process as the other end. Messages go from the peer to the manager's source
 * port and set cables, and values broadcast on a cable go to the peer's port. Delivery is
 * asynchronous, so the tests pump the message loop until a condition holds and read the results
 * after that. Errors come back through a handler that has to outlive its use by the manager. Two
 * tests at the end work without the fixture, as they need a controller or a receiver of their own.
 */
#include "core/controller/KillStateHandler.h"
#include "core/support/TestController.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "nodes/graph/routing/OSCConnectionData.h"
#include "nodes/graph/routing/VexaOSCReceiver.h"
#include "nodes/graph/routing/VexaOSCSender.h"
#include "nodes/graph/routing/TestCableTargets.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_osc/juce_osc.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

namespace vexa::test
{
using namespace nodalis;
using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotBase::SlotType;

namespace
{
// Collects the reported errors; the lock lets one thread add while another reads.
struct ErrorList final : WeakErrorHandler
{
    void handleErrorMessage (const juce::String& error) override
    {
        const std::scoped_lock guard (lock);
        errors.add (error);
    }

    // Returns a copy made under the lock, so the caller can search it after the lock is released.
    juce::StringArray get() const
    {
        const std::scoped_lock guard (lock);
        return errors;
    }

    mutable std::mutex lock;
    juce::StringArray errors;
};

// Binding to port 0 lets the system pick an unused port. The probe's socket closes on return,
// which leaves the number for the manager to bind.
int findFreePort()
{
    juce::DatagramSocket probe;
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

/** What another program on this machine sees and sends. */
struct Peer final : juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>
{
    Peer()
    {
        socket.bindToPort (0, "127.0.0.1");
        receiver.connectToSocket (socket);
        // The callbacks come on the message thread, so messages needs no lock, but it grows only
        // while the loop is pumped.
        receiver.addListener (this);
    }

    ~Peer() override
    {
        // Ends the reception first, so that nothing is delivered to a listener that is going away.
        receiver.disconnect();
        receiver.removeListener (this);
    }

    void oscMessageReceived (const juce::OSCMessage& message) override { messages.push_back (message); }

    // Success here means that the datagram went out, not that it was handled. A failed ASSERT
    // leaves this function only, and the calling test goes on.
    void send (int port, const juce::OSCMessage& message)
    {
        juce::OSCSender sender;
        ASSERT_TRUE (sender.connect ("127.0.0.1", port));
        ASSERT_TRUE (sender.send (message));
    }

    // Declared before the receiver, which uses the socket without owning it, so that it is
    // destroyed after the receiver.
    juce::DatagramSocket socket;
    juce::OSCReceiver receiver;
    std::vector<juce::OSCMessage> messages;
};

struct OSC : ::testing::Test
{
    OSC()
    {
        manager->setErrorHandler (&errors);
        sourcePort = findFreePort();
    }

    // The manager holds the address of a member of this fixture, which is withdrawn before the
    // members are destroyed.
    ~OSC() override { manager->setErrorHandler (nullptr); }

    // The extra text lands inside the JSON object behind TargetPort, so it has to bring its own
    // leading comma. Each call makes a new data object, so two calls with the same text pass equal
    // data and not the same object.
    bool connect (const juce::String& extra = {})
    {
        const auto json = "{\"SourcePort\": " + juce::String (sourcePort) + ", \"TargetPort\": " + juce::String (peer.socket.getBoundPort())
                          + extra + "}";
        return manager->connectToOSC (new OSCConnectionData (juce::JSON::parse (json)));
    }

    // Also finds a cable that exists already, and gives null if the slot is not a cable.
    Manager::Cable::Ptr cable (const juce::String& id)
    {
        return dynamic_cast<Manager::Cable*> (manager->findOrAddSlot (id, SlotType::Cable).get());
    }

    // The C++ type of an argument picks its OSC type: { 1 } is sent as an int32 and { 1.0f } as a
    // float32.
    void send (const juce::String& address, std::initializer_list<juce::OSCArgument> arguments)
    {
        juce::OSCMessage message { juce::OSCAddressPattern (address) };

        for (const auto& argument : arguments)
            message.addArgument (argument);

        peer.send (sourcePort, message);
    }

    // The text must equal a whole entry. Entries stay in the list, so waiting twice for the same
    // text needs a clear in between.
    bool waitForError (const juce::String& text)
    {
        return pumpUntil ([&] { return errors.get().contains (text); }, 10000);
    }

    ErrorList errors;
    Manager::Ptr manager { new Manager() };
    Peer peer;
    int sourcePort = 0;
};
} // namespace

TEST_F (OSC, AMessageSetsTheCableOfItsSubAddressAndBadValuesAreReported)
{
    auto cutoff = cable ("/cutoff");
    ASSERT_TRUE (connect());

    send ("/vexa_osc_receiver/cutoff", { 0.25f });
    // 0.25 is exact as a float and as a double, so the comparison needs no tolerance.
    EXPECT_TRUE (pumpUntil ([&] { return cutoff->getValue() == 0.25; }, 10000));

    send ("/vexa_osc_receiver/cutoff", { 1.2f });
    EXPECT_TRUE (waitForError ("OSC value outside the 0...1 range"));

    // The next error has the same text, and the old entry would end the wait at once.
    errors.errors.clear();
    // A NaN compares false with both limits, so a check for "below 0 or above 1" alone would let
    // it through.
    send ("/vexa_osc_receiver/cutoff", { std::numeric_limits<float>::quiet_NaN() });
    EXPECT_TRUE (waitForError ("OSC value outside the 0...1 range"));

    send ("/vexa_osc_receiver/cutoff", { juce::String ("loud") });
    EXPECT_TRUE (waitForError ("Illegal OSC type: s"));
    // The three rejected messages left the cable at its last good value.
    EXPECT_EQ (cutoff->getValue(), 0.25);

    send ("/vexa_osc_receiver/cutoff", { 1 });
    EXPECT_TRUE (pumpUntil ([&] { return cutoff->getValue() == 1.0; }, 10000));
}

TEST_F (OSC, TheCablesOwnValueIsNotSentAgainAndAValueJustAboveOneIsClamped)
{
    auto level = cable ("/level"), marker = cable ("/marker");
    CountingTarget heard;
    level->connectTarget (&heard);
    ASSERT_TRUE (connect());

    send ("/vexa_osc_receiver/level", { 0.5f });
    ASSERT_TRUE (pumpUntil ([&] { return level->getValue() == 0.5; }, 10000));
    // The baseline includes what arrived while connecting, so the checks below count only later
    // values.
    const int sent = heard.count;

    // The receiver takes the messages in turn: once the marker has its value, the repeat before it was handled.
    send ("/vexa_osc_receiver/level", { 0.5f });
    send ("/vexa_osc_receiver/marker", { 0.25f });
    EXPECT_TRUE (pumpUntil ([&] { return marker->getValue() == 0.25; }, 10000));
    EXPECT_EQ (heard.count, sent);

    // 1.05 is clamped to 1.0, which differs from 0.5 and therefore reaches the target once. The
    // integer 2 below is too far out to be clamped, and neither the value nor the count moves.
    send ("/vexa_osc_receiver/level", { 1.05f });
    EXPECT_TRUE (pumpUntil ([&] { return heard.count == sent + 1; }, 10000));
    EXPECT_EQ (level->getValue(), 1.0);

    send ("/vexa_osc_receiver/level", { 2 });
    EXPECT_TRUE (waitForError ("OSC value outside the 0...1 range"));
    EXPECT_EQ (heard.count, sent + 1);
    EXPECT_EQ (level->getValue(), 1.0);

    // The cable holds the address of a local variable, so it has to let go before the test
    // returns.
    level->disconnectTarget (&heard);
}

TEST_F (OSC, SeveralValuesSetOneCableEachAndBundlesAreOpened)
{
    auto x = cable ("/xy[0]"), y = cable ("/xy[1]"), z = cable ("/z");
    ASSERT_TRUE (connect());

    // With more than one argument, the index is appended to the address: 0.5 goes to "/xy[0]" and
    // 0.75 to "/xy[1]".
    send ("/vexa_osc_receiver/xy", { 0.5f, 0.75f });
    EXPECT_TRUE (pumpUntil ([&] { return x->getValue() == 0.5 && y->getValue() == 0.75; }, 10000));

    juce::OSCBundle inner, outer;
    inner.addElement (juce::OSCMessage (juce::OSCAddressPattern ("/vexa_osc_receiver/z"), 0.125f));
    // The message lies two bundles deep, so opening only the outer one would not find it.
    outer.addElement (inner);
    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect ("127.0.0.1", sourcePort));
    ASSERT_TRUE (sender.send (outer));
    EXPECT_TRUE (pumpUntil ([&] { return z->getValue() == 0.125; }, 10000));
}

TEST_F (OSC, ACableChangeIsSentToTheTargetPortUnderTheDomain)
{
    auto cutoff = cable ("/cutoff");
    auto plain = cable ("cutoff");
    // The range maps the cable's 0...1 to 20...20000, so 0.5 goes out as 20 + 0.5 * 19980 = 10010,
    // and an incoming 20000 becomes 1.0.
    ASSERT_TRUE (connect (R"(, "Parameters": {"/cutoff": {"MinValue": 20, "MaxValue": 20000}})"));

    EXPECT_EQ (plain->getNumTargets(), 0) << "a cable without a leading slash gets no output";
    ASSERT_EQ (cutoff->getNumTargets(), 1);
    EXPECT_EQ (cutoff->getTargets()[0]->getTargetId(), "OSC Output");

    // The value that a new output starts from is sent too.
    ASSERT_TRUE (pumpUntil ([&] { return peer.messages.size() == 1; }, 10000));

    cutoff->broadcastValue (nullptr, 0.5);
    ASSERT_TRUE (pumpUntil ([&] { return peer.messages.size() == 2; }, 10000));

    // The reference holds until the loop is pumped again, as another message may move the vector's
    // contents.
    const auto& message = peer.messages.back();
    EXPECT_EQ (message.getAddressPattern().toString(), "/vexa_osc_receiver/cutoff");
    ASSERT_EQ (message.size(), 1);
    ASSERT_TRUE (message[0].isFloat32());
    EXPECT_NEAR (message[0].getFloat32(), 10010.0f, 0.01f);

    send ("/vexa_osc_receiver/cutoff", { 20000.0f });
    EXPECT_TRUE (pumpUntil ([&] { return cutoff->getValue() == 1.0; }, 10000)) << "incoming values are mapped by the same range";
}

TEST_F (OSC, EqualDataKeepsTheSocketsAndRepairsOutputsThatWereLost)
{
    auto level = cable ("/level");
    ASSERT_TRUE (connect());
    // The address of the receiver stands for its identity: a reconnect that built a new one would
    // show up below.
    auto* receiver = manager->getOSCReceiver();

    // Removes the OSC output from the cable behind the manager's back; connecting with equal data
    // has to put it back.
    level->removeTargetsIf ([] (auto*) { return true; });
    ASSERT_TRUE (connect());
    EXPECT_EQ (manager->getOSCReceiver(), receiver);
    EXPECT_EQ (level->getNumTargets(), 1);

    // Finding a cable again gives back an output that it lost, without a change of the sender.
    level->removeTargetsIf ([] (auto*) { return true; });
    EXPECT_EQ (cable ("/level")->getNumTargets(), 1);
    EXPECT_EQ (cable ("/level")->getNumTargets(), 1) << "a cable that has its output keeps only that one";

    // A new cable that starts with a slash gets its output as it is made; a broken address is reported and skipped.
    EXPECT_EQ (cable ("/later")->getNumTargets(), 1);
    EXPECT_EQ (cable ("/bad address")->getNumTargets(), 0);
    // The one error comes from the address with a space, which OSC does not allow. The repairs
    // above reported nothing.
    EXPECT_EQ (errors.get().size(), 1);
}

TEST_F (OSC, AConnectionMadeBeforeAnyoneListensIsWhatALaterListenerHearsFirst)
{
    ASSERT_TRUE (connect());

    struct Listener
    {
        OSCConnectionData::Ptr heard;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    } listener;

    manager->connectionBroadcaster.addListener (listener, [] (Listener& l, OSCConnectionData::Ptr data) { l.heard = data; }, true);
    // Nothing is pumped in between, so the listener must have been called while it was added. Two
    // null pointers would be equal too, hence the second check.
    EXPECT_EQ (listener.heard, manager->getOSCConnectionData());
    EXPECT_NE (listener.heard, nullptr);
}

TEST_F (OSC, TheReceiverListensOnlyOnTheAddressItIsGiven)
{
    ASSERT_TRUE (connect());
    auto* receiver = manager->getOSCReceiver();
    ASSERT_NE (receiver, nullptr);

    sockaddr_in address {};
    socklen_t length = sizeof (address);
    // Asks the system what the socket is bound to. Both fields are in network byte order, and a
    // socket open to all interfaces would give 0 as its address.
    ASSERT_EQ (getsockname (receiver->getSocket().getRawSocketHandle(), reinterpret_cast<sockaddr*> (&address), &length), 0);
    EXPECT_EQ (ntohs (address.sin_port), sourcePort);
    EXPECT_EQ (ntohl (address.sin_addr.s_addr), (juce::uint32) INADDR_LOOPBACK);
}

TEST_F (OSC, AFailedConnectionIsTriedAgainWithTheSameData)
{
    // An address that no interface of this machine has can't be bound.
    const auto elsewhere = R"(, "SourceURL": "192.0.2.1")";
    EXPECT_FALSE (connect (elsewhere));
    EXPECT_EQ (manager->getOSCReceiver(), nullptr);
    // Equal data may be skipped only when the connection stands. After a failure the second call
    // has to try again, and fail again.
    EXPECT_FALSE (connect (elsewhere)) << "the same data does not pretend to be connected";

    EXPECT_TRUE (connect());
    EXPECT_NE (manager->getOSCReceiver(), nullptr);
}

TEST_F (OSC, AReceiveOnlyConnectionSendsNoScriptMessage)
{
    const auto json = "{\"SourcePort\": " + juce::String (sourcePort) + ", \"TargetPort\": -1}";
    // With a target port of -1 the connection succeeds without a sender, and sending then returns
    // false rather than throwing.
    ASSERT_TRUE (manager->connectToOSC (new OSCConnectionData (juce::JSON::parse (json))));
    EXPECT_FALSE (manager->sendOSCMessage ("/hello", 1.0));
}

TEST_F (OSC, ScriptMessagesAreTypedByTheirValues)
{
    EXPECT_FALSE (manager->sendOSCMessage ("/hello", 1.0)) << "no connection";
    ASSERT_TRUE (connect());

    // The types become f, i, i and s: a bool goes out as an int32, with true as 1.
    juce::Array<juce::var> list { 0.5, 3, true, "text" };
    EXPECT_TRUE (manager->sendOSCMessage ("/hello", list));
    ASSERT_TRUE (pumpUntil ([&] { return ! peer.messages.empty(); }, 10000));

    const auto& message = peer.messages.back();
    EXPECT_EQ (message.getAddressPattern().toString(), "/vexa_osc_receiver/hello");
    ASSERT_EQ (message.size(), 4);
    EXPECT_EQ (juce::String::charToString (message[0].getType()) + juce::String::charToString (message[1].getType())
                   + juce::String::charToString (message[2].getType()) + juce::String::charToString (message[3].getType()),
               "fiis");
    EXPECT_EQ (message[2].getInt32(), 1);

    // The object has no OSC type, and the valid 1 before it does not save the message.
    juce::Array<juce::var> withObject { 1, juce::var (new juce::DynamicObject()) };
    EXPECT_THROW (manager->sendOSCMessage ("/hello", withObject), juce::String);

    // EXPECT_THROW checks the type only, so a second call catches the error to read its text.
    try
    {
        manager->sendOSCMessage ("/hello", withObject);
    }
    catch (const juce::String& error)
    {
        EXPECT_EQ (error, "illegal var type for OSC data");
    }

    EXPECT_THROW (manager->sendOSCMessage ("/bad address", 1), juce::String);
}

TEST (OSCSender, AValueFromTheAudioThreadGoesOutFromTheMessageThread)
{
    TestController controller;
    auto manager = Manager::obtainShared (&controller);
    Peer peer;
    const auto json = "{\"SourcePort\": " + juce::String (findFreePort()) + ", \"TargetPort\": " + juce::String (peer.socket.getBoundPort()) + "}";
    ASSERT_TRUE (manager->connectToOSC (new OSCConnectionData (juce::JSON::parse (json))));

    auto level = dynamic_cast<Manager::Cable*> (manager->findOrAddSlot ("/level", SlotType::Cable).get());
    // Waits for the start value of the new output, so that it can't be confused with those of the
    // audio thread.
    ASSERT_TRUE (pumpUntil ([&] { return peer.messages.size() == 1; }, 10000));

    std::thread audio ([&]
                       {
                           // Has to run on the thread that it registers.
                           controller.getKillStateHandler().registerAudioThread();
                           level->broadcastValue (nullptr, 0.25);
                           level->broadcastValue (nullptr, 0.5);
                       });
    // The loop is not pumped before the join, so 0.5 has replaced 0.25 by the time the message
    // thread sends.
    audio.join();

    // A value sent from here afterwards comes last; the two of the audio thread went out as one, the last.
    ASSERT_TRUE (pumpUntil ([&] { return peer.messages.size() >= 2; }, 10000));
    level->broadcastValue (nullptr, 0.75);
    ASSERT_TRUE (pumpUntil ([&] { return peer.messages.back()[0].getFloat32() == 0.75f; }, 10000));

    // The start value, 0.5 and 0.75.
    ASSERT_EQ (peer.messages.size(), 3u);
    EXPECT_EQ (peer.messages[1][0].getFloat32(), 0.5f);
}

TEST (OSCReceiver, NamesCablesAfterTheAddressAndReportsUnreadablePackets)
{
    juce::OSCMessage one (juce::OSCAddressPattern ("/root/cutoff"), 0.5f);
    // The domain is cut off the front, and a single value gets no index. An empty domain cuts
    // nothing.
    EXPECT_EQ (routing::VexaOSCReceiver::getCableIds (one, "/root"), juce::StringArray ({ "/cutoff" }));
    EXPECT_EQ (routing::VexaOSCReceiver::getCableIds (one, ""), juce::StringArray ({ "/root/cutoff" }));

    juce::OSCMessage three (juce::OSCAddressPattern ("/root/xy"), 1.0f, 2.0f, 3.0f);
    EXPECT_EQ (routing::VexaOSCReceiver::getCableIds (three, "/root"), juce::StringArray ({ "/xy[0]", "/xy[1]", "/xy[2]" }));

    juce::OSCMessage none (juce::OSCAddressPattern ("/root/xy"));
    EXPECT_TRUE (routing::VexaOSCReceiver::getCableIds (none, "/root").isEmpty());

    Manager::Ptr manager = new Manager();
    ErrorList errors;
    manager->setErrorHandler (&errors);
    routing::VexaOSCReceiver receiver ("/root", "127.0.0.1", findFreePort(), *manager);

    const char text[] = "hello";
    // The length leaves out the terminating zero.
    receiver.reportParseError (text, 5);
    // 0xff and 0xfe can't occur in UTF-8, so the bytes are reported as Base64 instead of text.
    const char bytes[] = { (char) 0xff, (char) 0xfe, 0x41 };
    receiver.reportParseError (bytes, 3);

    EXPECT_EQ (errors.get()[0], "OSC parsing error: hello");
    EXPECT_EQ (errors.get()[1], "OSC parsing error: " + juce::Base64::toBase64 (bytes, 3) + "(converted to Base64)");
}
} // namespace vexa::test
