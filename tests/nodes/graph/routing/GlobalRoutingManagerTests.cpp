/*
 * Checks the manager that hands out shared cable and signal slots by id and type, and the reading
 * of OSC connection settings. A cable passes one value from 0 to 1 to its targets except the one
 * that sent it; a signal keeps the audio block of a single sender for receivers to pull. Slots are
 * reference counted and stay in the manager until removeIdleSlots finds them with no connections
 * and no outside holder. Change messages arrive later, so the tests pump the message loop before
 * they look at them.
 */
#include "core/controller/ProcessorChangeHandler.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "core/support/TestController.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "nodes/graph/routing/OSCConnectionData.h"
#include "nodes/graph/routing/TestCableTargets.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

namespace vexa::test
{
using namespace nodalis;
using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotBase::SlotType;

namespace
{
Manager::Cable::Ptr cableOf (Manager& manager, const juce::String& id)
{
    // An id is looked up within its type, so a cable and a signal may share one. The cast would
    // give null if the slot were of another class.
    return dynamic_cast<Manager::Cable*> (manager.findOrAddSlot (id, SlotType::Cable).get());
}

Manager::Signal::Ptr signalOf (Manager& manager, const juce::String& id)
{
    return dynamic_cast<Manager::Signal*> (manager.findOrAddSlot (id, SlotType::Signal).get());
}

// Serves as sender and receiver. All instances report the same id, so a test with two of them
// shows that the slot tells them apart as objects, not by name.
struct Sender final : Manager::SelectableTargetBase
{
    void selectCallback (juce::Component*) override {}
    juce::String getTargetId() const override { return "node"; }
};
} // namespace

TEST (GlobalRoutingManager, IsOneForEachControllerAndIsMadeOnFirstUse)
{
    TestController first, second;
    auto a = Manager::obtainShared (&first);

    EXPECT_NE (a, nullptr);
    EXPECT_EQ (Manager::obtainShared (&first), a);
    EXPECT_NE (Manager::obtainShared (&second), a);
}

TEST (GlobalRoutingManager, MakingTheManagerTellsListenersThatTheModulesChanged)
{
    struct Changes final : MainController::ProcessorChangeHandler::Listener
    {
        void moduleListChanged (Processor* p, MainController::ProcessorChangeHandler::EventType type) override
        {
            heard.add (p->getId() + ":" + juce::String ((int) type));
        }

        juce::StringArray heard;
    };

    TestController controller;
    // Empties the queue before listening, so messages left from making the controller are not
    // counted as the manager's.
    pumpPending();
    Changes changes;
    controller.getProcessorChangeHandler().addListener (&changes);
    // Removes the listener even when an ASSERT leaves the test early. It is declared after
    // changes, so it runs while changes still exists.
    const auto done = juce::ScopeGuard ([&] { controller.getProcessorChangeHandler().removeListener (&changes); });

    auto manager = Manager::obtainShared (&controller);
    EXPECT_TRUE (changes.heard.isEmpty()) << "told later";
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.heard.isEmpty(); }));
    EXPECT_EQ (changes.heard, juce::StringArray (controller.getMainSynthChain()->getId() + ":2"));

    // The manager already exists and is still held, so this call finds it and sends no second
    // message.
    Manager::obtainShared (&controller);
    pumpPending();
    EXPECT_EQ (changes.heard.size(), 1);
}

TEST (GlobalRoutingManager, CompiledNetworksReachItsCablesAsRuntimeSources)
{
    TestController controller;
    auto manager = Manager::obtainShared (&controller);
    auto gain = cableOf (*manager, "gain");
    RecordingTarget target;
    gain->connectTarget (&target);

    std::vector<vexa::runtime_target::connection> offered;
    // The callback runs once for each source on offer; with a single cable in the manager that
    // makes one entry.
    controller.connectToRuntimeTargets ([&] (bool, const vexa::runtime_target::connection& c) { offered.push_back (c); }, true);
    ASSERT_EQ (offered.size(), 1u);
    EXPECT_EQ (offered[0].sourceType(), Manager::Cable::runtimeType);
    EXPECT_EQ (offered[0].sourceHash(), juce::String ("gain").hashCode());

    // The cable treats a compiled node as a bare address, so an int will do. Connecting returns
    // true for a new address and false for one already listed.
    int node = 0;
    EXPECT_TRUE (offered[0].connect (offered[0].source, &node));
    EXPECT_FALSE (offered[0].connect (offered[0].source, &node));
    EXPECT_EQ (gain->getRuntimeTargets(), std::vector<void*> { &node });

    offered[0].send (offered[0].source, 0.5);
    EXPECT_EQ (target.values.back(), 0.5) << "a compiled node's value reaches every target";
    EXPECT_TRUE (offered[0].disconnect (offered[0].source, &node));

    // An idle cable leaves the controller's sources as it goes.
    gain->disconnectTarget (&target);
    // The test's own reference has to go as well as the target: a cable that someone holds
    // outlives removeIdleSlots and would still be offered.
    gain = nullptr;
    manager->removeIdleSlots (SlotType::Cable);
    // The old entry points at the removed cable as its source and must not be called again.
    // Without clearing, it would also make the next check fail.
    offered.clear();
    controller.connectToRuntimeTargets ([&] (bool, const vexa::runtime_target::connection& c) { offered.push_back (c); }, true);
    EXPECT_TRUE (offered.empty());
}

TEST (GlobalRoutingManager, FindsSlotsByExactIdAndTypeAndTellsListenersOfNewOnes)
{
    Manager::Ptr manager = new Manager();
    std::vector<std::pair<SlotType, juce::StringArray>> messages;
    manager->slotChangeBroadcaster.addListener (
        *manager, [&] (Manager&, SlotType type, const juce::StringArray& ids) { messages.emplace_back (type, ids); }, false);

    auto gain = manager->findOrAddSlot ("gain", SlotType::Cable);
    EXPECT_EQ (manager->findOrAddSlot ("gain", SlotType::Cable), gain);
    // Ids are case sensitive, so "Gain" is a second cable.
    EXPECT_NE (manager->findOrAddSlot ("Gain", SlotType::Cable), gain);
    EXPECT_NE (manager->findOrAddSlot ("gain", SlotType::Signal).get(), gain.get());
    EXPECT_NE (dynamic_cast<Manager::Signal*> (manager->findOrAddSlot ("gain", SlotType::Signal).get()), nullptr);

    // Quick changes of one type reach the listeners as the last one of that type.
    pumpPending();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].first, SlotType::Cable);
    // A message carries the whole id list of its type in the order of adding, so a listener loses
    // nothing when an earlier message is dropped.
    EXPECT_EQ (messages[0].second, juce::StringArray ({ "gain", "Gain" }));
    EXPECT_EQ (messages[1].first, SlotType::Signal);
    EXPECT_EQ (messages[1].second, juce::StringArray ({ "gain" }));
    EXPECT_EQ (manager->getIdList (SlotType::Cable), juce::StringArray ({ "gain", "Gain" }));

    manager->findOrAddSlot ("Gain", SlotType::Cable);
    pumpPending();
    EXPECT_EQ (messages.size(), 2u) << "an existing slot is no change";
}

TEST (GlobalRoutingManager, ClampsEachValueAndSendsItToEveryTargetButItsSource)
{
    Manager manager;
    auto cable = cableOf (manager, "gain");
    RecordingTarget a, b;
    cable->connectTarget (&a);
    cable->connectTarget (&b);

    // Finite values are clamped to 0 and 1, but infinity becomes 0, not 1, and so does a value
    // that is not a number.
    const std::pair<double, double> cases[] { { 1.5, 1.0 }, { -0.2, 0.0 }, { 0.25, 0.25 }, { std::nan (""), 0.0 },
                                              { std::numeric_limits<double>::infinity(), 0.0 } };

    for (const auto& [sent, expected] : cases)
    {
        // Target a is named as the source, so it hears none of these values while b hears them
        // all.
        cable->broadcastValue (&a, sent);
        EXPECT_EQ (cable->getValue(), expected) << sent;
        EXPECT_EQ (b.values.back(), expected) << sent;
    }

    EXPECT_EQ (a.values, std::vector<double> { 0.0 }) << "only the value on connection";
    // A null source leaves out nobody, so a is reached this time.
    cable->broadcastValue (nullptr, 0.5);
    EXPECT_EQ (a.values.back(), 0.5);
}

TEST (GlobalRoutingManager, AConnectedTargetStartsFromTheCablesValueAndIsListedOnce)
{
    Manager manager;
    auto cable = cableOf (manager, "gain");
    // Sent before there is a target: the cable keeps the value and hands it over on connection.
    cable->broadcastValue (nullptr, 0.75);

    RecordingTarget target;
    cable->connectTarget (&target);
    // Connecting again repeats the current value but adds no second entry, so a single disconnect
    // is enough.
    cable->connectTarget (&target);
    EXPECT_EQ (target.values, (std::vector<double> { 0.75, 0.75 }));
    EXPECT_EQ (cable->getNumTargets(), 1);
    EXPECT_TRUE (cable->containsTarget (&target));

    cable->disconnectTarget (&target);
    EXPECT_FALSE (cable->containsTarget (&target));
    cable->broadcastValue (nullptr, 0.1);
    EXPECT_EQ (target.values.size(), 2u);
}

TEST (GlobalRoutingManager, IdleSlotsAreRemovedAndAGoneTargetLeavesItsCableIdle)
{
    Manager manager;
    auto kept = cableOf (manager, "kept");
    RecordingTarget stays;
    kept->connectTarget (&stays);

    {
        // Goes out of scope while still connected, and the pointer from cableOf is gone by then
        // too, so nothing keeps the "idle" cable in use.
        RecordingTarget goes;
        cableOf (manager, "idle")->connectTarget (&goes);
    }

    manager.removeIdleSlots (SlotType::Cable);
    EXPECT_EQ (manager.getIdList (SlotType::Cable), juce::StringArray ({ "kept" }));
    kept->disconnectTarget (&stays);
}

TEST (GlobalRoutingManager, BroadcastsFromManyThreadsWhileTargetsComeAndGo)
{
    Manager manager;
    auto cable = cableOf (manager, "busy");
    std::atomic<bool> done { false };

    // Thread 0 connects and disconnects 2000 targets while the other threads keep broadcasting
    // until it is done.
    runOnThreads (3,
                  [&] (int index)
                  {
                      if (index == 0)
                      {
                          for (int i = 0; i < 2000; ++i)
                          {
                              auto target = std::make_unique<CountingTarget>();
                              cable->connectTarget (target.get());
                              // The target is deleted at the end of this round, so once
                              // disconnectTarget returns, no broadcast may still be using it.
                              cable->disconnectTarget (target.get());
                          }

                          // Set after the last round, so the broadcasts run alongside the whole
                          // loop.
                          done = true;
                      }
                      else
                          while (! done)
                              cable->broadcastValue (nullptr, index * 0.25);
                  });

    EXPECT_EQ (cable->getNumTargets(), 0);
}

TEST (GlobalRoutingManager, SlotColoursFollowTheHashOfTheId)
{
    // The hash of "abc" is (97 * 31 + 98) * 31 + 99 = 96354, or 0x17862. Its alpha byte is 0, so
    // alpha has to be set, and with saturation and brightness fixed the ids differ in hue.
    const auto expected = juce::Colour (0x00017862).withSaturation (0.6f).withAlpha ((juce::uint8) 255).withBrightness (0.7f);
    EXPECT_EQ (Manager::getSlotColour ("abc"), expected);
    EXPECT_EQ (Manager::getSlotColour ("abc").getAlpha(), 255);
    EXPECT_NE (Manager::getSlotColour ("xyz"), expected);
}

//==============================================================================
namespace
{
// Owns the samples and the channel pointers into them. What data() returns leads back here, so the
// Block must outlive its use; a copied Block would still point into the first one's buffer.
struct Block
{
    Block (int numChannels, int numSamples, float value) : buffer (numChannels, numSamples)
    {
        // A negative value asks for a ramp in which sample i holds i, so a test can tell from a
        // sample's value which position it was read from. Other values fill the whole block.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, value < 0.0f ? (float) i : value);

        pointers.assign (buffer.getArrayOfWritePointers(), buffer.getArrayOfWritePointers() + numChannels);
    }

    ProcessDataDyn data() { return { pointers, buffer.getNumSamples() }; }

    juce::AudioBuffer<float> buffer;
    std::vector<float*> pointers;
};
} // namespace

TEST (GlobalSignalSlot, OneSenderWritesUntilItGivesTheSlotUp)
{
    Manager manager;
    auto signal = signalOf (manager, "bus");
    Sender first, second;

    EXPECT_EQ (signal->setSource (&first, { 44100.0, 512, 2 }), "");
    // Success is an empty string and a refusal is a text. The specs match those of the first
    // sender, so the refusal is about the slot being taken.
    EXPECT_EQ (signal->setSource (&second, { 44100.0, 512, 2 }), "Slot already has a send node");

    Block ramp (2, 512, -1.0f);
    // The refused sender pushes anyway; the slot drops the block because it did not come from its
    // source.
    signal->push (&second, ramp.data(), 1.0f);
    Block silent (2, 512, 0.0f);
    signal->pull (silent.data(), 1.0f, 0);
    EXPECT_EQ (silent.buffer.getMagnitude (0, 512), 0.0f) << "the second sender writes nothing";

    // Once the first sender lets go, the same request that was refused above is accepted.
    signal->releaseSource (&first);
    EXPECT_EQ (signal->setSource (&second, { 44100.0, 512, 2 }), "");
}

TEST (GlobalSignalSlot, EveryCountUpTo16ChannelsPassesAndMoreAreRefused)
{
    Manager manager;
    auto signal = signalOf (manager, "bus");
    Sender sender;

    for (int numChannels : { 1, 7, 9, 16 })
    {
        // The sender already owns the slot after the first round and may set new specs without
        // releasing it.
        ASSERT_EQ (signal->setSource (&sender, { 44100.0, 64, numChannels }), "") << numChannels;
        Block ramp (numChannels, 64, -1.0f);
        signal->push (&sender, ramp.data(), 1.0f);

        Block read (numChannels, 64, 0.0f);
        signal->pull (read.data(), 1.0f, 0);
        // The last sample of the last channel holds 63 if the whole block came through.
        EXPECT_EQ (read.buffer.getSample (numChannels - 1, 63), 63.0f) << numChannels;
    }

    // A refusal also ends the specs set before: the slot has no valid ones left, so the push and
    // pull below move no audio, and pull returns position 0.
    const auto refused = signal->setSource (&sender, { 44100.0, 64, 17 });
    EXPECT_TRUE (refused.contains ("Channel amount mismatch")) << refused;
    EXPECT_FALSE (signal->hasValidSpecs());

    Block wide (17, 64, 1.0f);
    signal->push (&sender, wide.data(), 1.0f);
    Block read (2, 64, 0.0f);
    EXPECT_EQ (signal->pull (read.data(), 1.0f, 0), 0);
    EXPECT_EQ (read.buffer.getMagnitude (0, 64), 0.0f);
}

TEST (GlobalSignalSlot, ReceiversAreCheckedAgainstTheSendersSpecs)
{
    Manager manager;
    auto signal = signalOf (manager, "bus");
    Sender sender, receiver;

    // There is no sender yet, so there are no specs to compare with.
    EXPECT_EQ (signal->addTarget (&receiver, { 44100.0, 512, 2 }), "Unconnected");
    signal->setSource (&sender, { 44100.0, 512, 2 });

    // A receiver needs the sender's sample rate and channel count, but its block may be smaller:
    // 256 against 512 passes, 1024 does not. The third case differs in rate as well and must at
    // least name the block size.
    const std::pair<PrepareSpecs, const char*> cases[] { { { 48000.0, 512, 2 }, "Samplerate mismatch" },
                                                         { { 44100.0, 512, 1 }, "Channel amount mismatch" },
                                                         { { 48000.0, 1024, 2 }, "Blocksize mismatch" },
                                                         { { 44100.0, 256, 2 }, "" } };

    for (const auto& [specs, text] : cases)
    {
        const auto result = signal->addTarget (&receiver, specs);
        // Any string contains the empty text, so the last case is decided here and not by the next
        // check.
        EXPECT_EQ (result.isEmpty(), *text == 0) << result;
        EXPECT_TRUE (result.contains (text)) << result;
    }

    // The same receiver was added in several rounds and is still listed once.
    EXPECT_EQ (signal->getReceivers().size(), 1u);
    EXPECT_TRUE (signal->isConnected());
}

TEST (GlobalSignalSlot, ASmallerReaderWalksThroughTheBlockAndWrapsWhereItDoesNotDivideIt)
{
    Manager manager;
    auto signal = signalOf (manager, "bus");
    Sender sender;
    signal->setSource (&sender, { 44100.0, 512, 7 });

    Block below (7, 512, 0.5f);
    // A gain of -1 turns 0.5 into -0.5. The maximum keeps its sign and does not start from 0,
    // which would hide a block that lies wholly below zero.
    signal->push (&sender, below.data(), -1.0f);
    EXPECT_EQ (signal->getLastMaximum (6), -0.5f) << "the largest sample of a block below zero";

    Block ramp (7, 512, -1.0f);
    // Stores the ramp at half size, so a pull with gain 2 gives back the index: 255 * 0.5 * 2 =
    // 255.
    signal->push (&sender, ramp.data(), 0.5f);
    EXPECT_EQ (signal->getLastMaximum (6), 511.0f * 0.5f);

    Block half (7, 256, 0.0f);
    // The last argument is the position to read from, and the result is the one for the next pull.
    // 0 + 256 gives 256; then 256 + 256 reaches the end at 512 and gives 0.
    EXPECT_EQ (signal->pull (half.data(), 2.0f, 0), 256);
    EXPECT_EQ (half.buffer.getSample (6, 255), 255.0f);

    Block second (7, 256, 0.0f);
    EXPECT_EQ (signal->pull (second.data(), 2.0f, 256), 0);
    EXPECT_EQ (second.buffer.getSample (6, 0), 256.0f);

    Block odd (7, 300, 0.0f);
    // Reading 300 samples from 300 takes the 212 up to 511 and then 88 from the start, so the next
    // position is 600 - 512 = 88.
    EXPECT_EQ (signal->pull (odd.data(), 2.0f, 300), 88);
    EXPECT_EQ (odd.buffer.getSample (0, 211), 511.0f);
    EXPECT_EQ (odd.buffer.getSample (0, 212), 0.0f) << "wrapped to the start";

    Block whole (7, 512, 0.0f);
    // The position of 100 is ignored when the reader's block is as long as the sender's. Sample 10
    // is therefore 10 * 0.5 = 5 at gain 1.
    EXPECT_EQ (signal->pull (whole.data(), 1.0f, 100), 0) << "a whole block reads from the start";
    EXPECT_EQ (whole.buffer.getSample (3, 0), 0.0f);
    EXPECT_EQ (whole.buffer.getSample (3, 10), 5.0f);
}

TEST (GlobalSignalSlot, AnEmptySlotIsRemovedOnceItsNodesHaveGone)
{
    Manager manager;
    auto signal = signalOf (manager, "bus");

    {
        // Both leave the slot when they are destroyed at the end of this scope, without an
        // explicit release.
        Sender sender, receiver;
        signal->setSource (&sender, { 44100.0, 512, 2 });
        signal->addTarget (&receiver, { 44100.0, 512, 2 });
        manager.removeIdleSlots (SlotType::Signal);
        EXPECT_EQ (manager.getIdList (SlotType::Signal).size(), 1);
    }

    // The test's pointer would keep the slot in the manager even with both nodes gone.
    signal = nullptr;
    manager.removeIdleSlots (SlotType::Signal);
    EXPECT_TRUE (manager.getIdList (SlotType::Signal).isEmpty());
}

TEST (GlobalRoutingManager, ASlotWithoutTargetsStaysWhileSomeoneHoldsIt)
{
    Manager manager;
    auto held = cableOf (manager, "gain");
    auto signal = signalOf (manager, "bus");

    manager.removeIdleSlots (SlotType::Cable);
    manager.removeIdleSlots (SlotType::Signal);
    // Had the slot been removed, this lookup would have made a second cable with the same id, and
    // the holder's values would no longer reach those who find it later.
    EXPECT_EQ (cableOf (manager, "gain"), held) << "whoever holds the cable and whoever finds it later share it";
    EXPECT_EQ (signalOf (manager, "bus"), signal);

    held = nullptr;
    manager.removeIdleSlots (SlotType::Cable);
    EXPECT_TRUE (manager.getIdList (SlotType::Cable).isEmpty());
}

//==============================================================================
TEST (OSCConnectionData, ReadsItsKeysWithDefaultsAndTidiesTheDomain)
{
    // An object without keys brings out the defaults. With no target port it stays at -1 and the
    // connection only receives; a given port, as in the last check, switches that off.
    const OSCConnectionData empty (juce::var (new juce::DynamicObject()));
    EXPECT_EQ (empty.domain, "/vexa_osc_receiver");
    EXPECT_EQ (empty.sourceURL, "127.0.0.1");
    EXPECT_EQ (empty.sourcePort, 9000);
    EXPECT_EQ (empty.targetPort, -1);
    EXPECT_TRUE (empty.receiveOnly);
    EXPECT_TRUE (empty.parameters.empty());

    // A missing leading slash is added and a trailing one is dropped, so a lone "/" ends up empty.
    const std::pair<const char*, const char*> domains[] { { "word", "/word" }, { "word/", "/word" }, { "/", "" }, { "/a/b", "/a/b" } };

    for (const auto& [given, expected] : domains)
        EXPECT_EQ (OSCConnectionData (juce::JSON::parse (juce::String ("{\"Domain\": \"") + given + "\"}")).domain, expected) << given;

    EXPECT_FALSE (OSCConnectionData (juce::JSON::parse ("{\"TargetPort\": 9001}")).receiveOnly);
}

TEST (OSCConnectionData, ReadsParameterRangesAndComparesWithoutTheIdentityFlag)
{
    const auto json = juce::JSON::parse (R"({"Parameters": {"/cutoff": {"MinValue": -100, "MaxValue": 0}}})");
    const OSCConnectionData data (json);
    ASSERT_EQ (data.parameters.size(), 1u);
    EXPECT_EQ (data.parameters[0].id, "/cutoff");
    EXPECT_EQ (data.parameters[0].range.start, -100.0);
    EXPECT_EQ (data.parameters[0].range.end, 0.0);

    // A list where an object is expected gives no parameters instead of an error.
    EXPECT_TRUE (OSCConnectionData (juce::JSON::parse (R"({"Parameters": [1, 2]})")).parameters.empty());

    auto other = OSCConnectionData (json);
    // Flipping the flag makes the two differ in it whatever the parser set, so equality shows that
    // it is not compared.
    other.parameters[0].range.identity = ! other.parameters[0].range.identity;
    EXPECT_TRUE (data == other);

    // The entries they share still match, so the extra one alone makes them unequal.
    other.parameters.push_back ({ "/more", {} });
    EXPECT_FALSE (data == other);
}
} // namespace vexa::test

namespace vexa::test
{
TEST (GlobalRoutingManager, ItsOwnerReferenceIsOneWeakListenerThatHearsItsErrors)
{
    struct Listener final : WeakErrorHandler
    {
        void handleErrorMessage (const juce::String& error) override { heard.add (error); }
        juce::StringArray heard;
    };

    Manager manager;
    Listener first, second;

    manager.setOwnerReference (&first);
    manager.reportError ("one");
    // Takes the place that setOwnerReference filled, so "two" reaches second and no longer first.
    manager.setErrorHandler (&second);
    manager.reportError ("two");

    {
        // Destroyed while still registered. The manager keeps a weak reference, so the next error
        // goes nowhere and does not fall back to second.
        Listener gone;
        manager.setOwnerReference (&gone);
    }

    manager.reportError ("to nobody");
    manager.setOwnerReference (&first);
    // Null clears the listener, so first, set just before, does not hear "cleared".
    manager.setOwnerReference (nullptr);
    manager.reportError ("cleared");

    EXPECT_EQ (first.heard, juce::StringArray ("one"));
    EXPECT_EQ (second.heard, juce::StringArray ("two")) << "the error handler replaces the owner: the manager holds one";
}
} // namespace vexa::test
