/*
 * Builds custom automation slots from JSON and checks that a value set on the slot reaches the
 * global cable it names, and the other way round. A slot turns its own range into a share from 0
 * to 1 for the cable and back again for itself. Each test registers the cable connection maker
 * with its controller first, because a "cableId" is an unknown target until then. Slots, nodes and
 * tests meet on the same cable because they look it up by id in the routing manager shared by the
 * controller.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/graph/routing/CustomAutomationCableConnection.h"
#include "nodes/graph/routing/GlobalRoutingNodes.h"
#include "nodes/graph/routing/TestCableTargets.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace vexa::test
{
using namespace nodalis;
using Manager = routing::GlobalRoutingManager;
using SlotType = Manager::SlotBase::SlotType;

namespace
{
CustomAutomationData::Ptr makeSlot (MainController& controller, const juce::String& json)
{
    return new CustomAutomationData ({}, controller, 0, juce::JSON::parse (json));
}

Manager::Cable::Ptr cableOf (MainController& controller, const juce::String& id)
{
    // Adds the cable if the id is new, so a result is no proof that a slot made it. The cast would
    // give null for a slot of another type.
    return dynamic_cast<Manager::Cable*> (Manager::obtainShared (&controller)->findOrAddSlot (id, SlotType::Cable).get());
}
} // namespace

TEST_F (NetworkFixture, ACableIdIsAnUnknownTargetUntilTheFrontendLetsSlotsMakeCables)
{
    const auto description = R"({"ID": "A", "connections": [{"cableId": "gain"}]})";
    EXPECT_TRUE (makeSlot (controller, description)->getResult().getErrorMessage().startsWith ("unknown target type: "));

    CustomAutomationData::CableConnection::registerMaker (controller);
    // The description is the one that failed above; nothing but the registration has changed. A
    // connection without a known key still fails below.
    auto slot = makeSlot (controller, description);
    ASSERT_TRUE (slot->getResult().wasOk()) << slot->getResult().getErrorMessage();
    ASSERT_EQ (slot->getConnections().size(), 1u);
    EXPECT_EQ (slot->getConnections()[0]->getConnectionName(), "Cable: gain");
    EXPECT_TRUE (makeSlot (controller, R"({"ID": "B", "connections": [{"nothing": 1}]})")->getResult().getErrorMessage().startsWith ("unknown target type: "));
}

TEST_F (NetworkFixture, ASlotAndItsCableFollowEachOtherThroughTheSlotsRangeWithoutEcho)
{
    CustomAutomationData::CableConnection::registerMaker (controller);
    auto slot = makeSlot (controller, R"({"ID": "A", "min": 0, "max": 100, "connections": [{"cableId": "gain"}]})");
    auto cable = cableOf (controller, "gain");
    // Nothing else has connected yet, so target 0 is the slot's own connection.
    EXPECT_EQ (cable->getTargets()[0]->getTargetId(), "Automation");

    RecordingTarget other;
    cable->connectTarget (&other);

    // 50 in a range of 0 to 100 is 0.5 on the cable. The sync dispatch delivers before it returns,
    // so the checks can follow at once.
    slot->setValue (50.0f, dispatch::DispatchType::sync);
    EXPECT_EQ (cable->getValue(), 0.5);
    EXPECT_EQ (other.values.back(), 0.5);
    EXPECT_EQ (slot->getConnections()[0]->getTargetValue(), 0.5f);

    // The broadcast names other as its source and so skips it. If the count still grew, the slot
    // would have sent the value back. The slot itself turns 0.25 into 25.
    const auto heard = other.values.size();
    cable->broadcastValue (&other, 0.25);
    EXPECT_EQ (slot->getValue(), 25.0f);
    EXPECT_EQ (other.values.size(), heard) << "the slot does not send the cable's value back";

    // With this target gone, the slot's connection is the last one left, so the count can reach 0
    // when the slot is released.
    cable->disconnectTarget (&other);
    slot = nullptr;
    EXPECT_EQ (cable->getNumTargets(), 0) << "the slot's connection leaves the cable with it";
}

TEST_F (NetworkFixture, TwoSlotsOfDifferentRangesOnOneCableMeetAtTheSameShareOfTheirRanges)
{
    CustomAutomationData::CableConnection::registerMaker (controller);
    auto wide = makeSlot (controller, R"({"ID": "Wide", "min": 0, "max": 100, "connections": [{"cableId": "gain"}]})");
    auto centred = makeSlot (controller, R"({"ID": "Centred", "min": -1, "max": 1, "connections": [{"cableId": "gain"}]})");
    auto cable = cableOf (controller, "gain");

    // Sender, value set, value on the cable, value at the receiver. For example, 75 of 0 to 100 is
    // 0.75, which is -1 + 0.75 * 2 = 0.5 in the centred slot; back the other way, 0.5 there is
    // (0.5 + 1) / 2 = 0.75, or 75.
    const std::tuple<CustomAutomationData*, float, double, float> cases[] = {
        { wide.get(), 50.0f, 0.5, 0.0f },
        { wide.get(), 75.0f, 0.75, 0.5f },
        { centred.get(), -1.0f, 0.0, 0.0f },
        { centred.get(), 0.5f, 0.75, 75.0f },
    };

    for (const auto& [sender, value, carried, received] : cases)
    {
        auto* receiver = sender == wide.get() ? centred.get() : wide.get();
        sender->setValue (value, dispatch::DispatchType::sync);
        EXPECT_EQ (cable->getValue(), carried) << sender->getId() << " " << value;
        EXPECT_FLOAT_EQ (receiver->getValue(), received) << sender->getId() << " " << value;
        EXPECT_FLOAT_EQ (sender->getValue(), value) << "the sender keeps its own value";
    }
}

TEST_F (NetworkFixture, AfterAFailedConnectionTheSlotStillSendsToItsCablesButNoLongerHearsThem)
{
    CustomAutomationData::CableConnection::registerMaker (controller);
    // The first connection is made before the second fails, so the slot ends up with an error and
    // one working connection.
    auto slot = makeSlot (controller, R"({"ID": "A", "connections": [{"cableId": "gain"}, {"automationId": "missing"}]})");
    EXPECT_EQ (slot->getResult().getErrorMessage(), "Can't find automation ID for meta automation: missing");
    ASSERT_EQ (slot->getConnections().size(), 1u);

    auto cable = cableOf (controller, "gain");
    RecordingTarget other;
    cable->connectTarget (&other);

    cable->broadcastValue (&other, 0.25);
    EXPECT_EQ (slot->getValue(), 0.0f) << "the cable's value is ignored";

    // Sending does not depend on the slot's result, unlike hearing the cable above.
    slot->setValue (0.5f, dispatch::DispatchType::sync);
    EXPECT_EQ (cable->getValue(), 0.5);
    EXPECT_EQ (other.values.back(), 0.5);
    cable->disconnectTarget (&other);
}

TEST_F (NetworkFixture, ASlotsValueMovesTheOutputOfACableNode)
{
    CustomAutomationData::CableConnection::registerMaker (controller);

    juce::ValueTree cableNode = makeNode ("routing.global_cable", "cable");
    juce::ValueTree properties ("Properties");
    // The node takes the id of its cable from this property, so it goes into the tree before the
    // network is built from it.
    properties.appendChild ({ "Property", { { "ID", "Connection" }, { "Value", "gain" } } }, nullptr);
    cableNode.appendChild (properties, nullptr);

    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { cableNode, makeNode ("core.gain", "g") })), false));
    auto* smoothing = network->getNodeWithId ("g")->findParameterById ("Smoothing");
    network->getNodeWithId ("cable")->addConnectionTo (0, smoothing);
    network->prepareToPlay (44100.0, 512.0);

    auto slot = makeSlot (controller, R"({"ID": "A", "connections": [{"cableId": "gain"}]})");
    slot->setValue (0.25f, dispatch::DispatchType::sync);
    // The expected value goes through the parameter's own range, read from its tree, so the test
    // does not depend on the limits of "Smoothing".
    EXPECT_NEAR (smoothing->getValue(), ParameterRange::fromValueTree (smoothing->getTreeWithValue()).fromNormalised (0.25), 1.0e-6);

    // The opposite direction: a value set on the node's parameter passes through the cable to the
    // slot.
    network->getNodeWithId ("cable")->findParameterById ("Value")->setValueWithUndo (0.75);
    EXPECT_EQ (slot->getValue(), 0.75f);
}
} // namespace vexa::test
