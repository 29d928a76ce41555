/*
 * Checks that graph broadcasters deliver changes to living listeners and drop those that were
 * destroyed without unregistering. The listener type is weakly referenceable, which lets a
 * broadcaster find out that one is gone. Clone changes are expected to arrive within the call that
 * causes them, whereas slot list changes need the message loop to run first. The last test makes
 * two slot changes before the loop runs and expects both, in order.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/routing/GlobalRoutingManager.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vexa::test
{
using namespace nodalis;

namespace
{
    /** Keeps what it is told, for as long as it lives. */
    template <typename... Args>
    struct Listener
    {
        // One tuple for each call, in order of arrival, so both the number of calls and their
        // arguments can be checked.
        std::vector<std::tuple<Args...>> heard;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };
} // namespace

TEST_F (NetworkFixture, TheCloneBroadcastNamesTheContainerAndForgetsListenersThatAreGone)
{
    auto clone = makeNode ("container.clone", "clone", { makeNode ("container.chain", "c0") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { clone })), false));
    auto& broadcaster = network->getNodeWithId ("clone")->getCloneManager()->getCloneChangeBroadcaster();

    Listener<NodeContext*> kept;
    auto gone = std::make_unique<Listener<NodeContext*>>();

    // The callback captures nothing and gets its listener as an argument, so it holds no reference
    // of its own to the one destroyed below.
    for (auto* listener : { &kept, gone.get() })
        broadcaster.addListener (*listener, [] (Listener<NodeContext*>& l, NodeContext* c) { l.heard.emplace_back (c); }, false);

    gone.reset();
    // A ValueTree is a handle to shared data, so adding a child through this variable changes the
    // tree the network was built from.
    clone.getChildWithName ("Nodes").appendChild (makeNode ("container.chain", "c1"), nullptr);

    // No message loop is run before this, so the call must have been made during the append.
    // Exactly one entry also means that adding the listener called nothing.
    ASSERT_EQ (kept.heard.size(), 1u);
    EXPECT_EQ (std::get<0> (kept.heard[0]), network->getNodeWithId ("clone"));

    broadcaster.removeListener (&kept);
    // Just the living listener was removed by hand, so an empty list shows that the destroyed one
    // has been dropped too.
    EXPECT_FALSE (broadcaster.hasListeners());
}

TEST (GraphBroadcasters, ASlotListListenerThatIsGoneHearsNothingAndLeavesTheList)
{
    using Manager = routing::GlobalRoutingManager;
    using SlotType = Manager::SlotBase::SlotType;

    Manager::Ptr manager = new Manager();
    Listener<SlotType, juce::StringArray> kept;
    auto gone = std::make_unique<Listener<SlotType, juce::StringArray>>();

    for (auto* listener : { &kept, gone.get() })
        manager->slotChangeBroadcaster.addListener (
            *listener, [] (Listener<SlotType, juce::StringArray>& l, SlotType type, juce::StringArray ids) { l.heard.emplace_back (type, ids); },
            false);

    gone.reset();
    manager->findOrAddSlot ("gain", SlotType::Cable);
    // The slot list is sent asynchronously; without running the loop nothing would have been heard
    // yet.
    EXPECT_TRUE (pumpUntil ([&] { return ! kept.heard.empty(); }));
    EXPECT_EQ (std::get<1> (kept.heard.front()), juce::StringArray ({ "gain" }));

    manager->slotChangeBroadcaster.removeListener (&kept);
    EXPECT_FALSE (manager->slotChangeBroadcaster.hasListeners());
}

/** A change of the cables and one of the signals, made one after the other on the message thread or on another, each
    reach the listener, in the order in which they were made.
*/
TEST (GraphBroadcasters, ACableListAndASignalListChangedInOneTurnBothReachTheListener)
{
    using Manager = routing::GlobalRoutingManager;
    using SlotType = Manager::SlotBase::SlotType;
    using Heard = std::vector<std::tuple<SlotType, juce::StringArray>>;

    for (const auto onAnotherThread : { false, true })
    {
        Manager::Ptr manager = new Manager();
        Listener<SlotType, juce::StringArray> listener;
        manager->slotChangeBroadcaster.addListener (
            listener, [] (Listener<SlotType, juce::StringArray>& l, SlotType type, juce::StringArray ids) { l.heard.emplace_back (type, ids); },
            false);

        const auto change = [&]
        {
            // The two changes differ in type, and each message should list the ids of its own
            // type: "gain" for the cables, "bus" for the signals.
            manager->findOrAddSlot ("gain", SlotType::Cable);
            manager->findOrAddSlot ("bus", SlotType::Signal);
        };

        // Joining at once ends the other thread before the loop runs, so in both rounds the two
        // changes are made before pending messages are handled. It also keeps the captured
        // references valid.
        if (onAnotherThread)
            std::thread (change).join();
        else
            change();

        pumpPending();
        // Compares the full history, so a merged, lost, repeated or swapped message fails; the
        // flag printed tells which round it was.
        EXPECT_EQ (listener.heard, (Heard { { SlotType::Cable, { "gain" } }, { SlotType::Signal, { "bus" } } })) << onAnotherThread;
    }
}
} // namespace vexa::test
