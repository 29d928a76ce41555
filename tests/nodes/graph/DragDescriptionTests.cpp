/*
 * Checks how a description dropped on a parameter or a node is turned into a connection. It is
 * either text, "node.parameter", or an object with ID, ParameterId and Automated, to which
 * SwitchTarget can be added for one output of a crossfader. Some tests just read ids and sources
 * from descriptions; others connect and then look into the source's tree, where connections are
 * stored under Connections or ModulationTargets. Trees compare by identity, so equality here means
 * the same tree, not equal content.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/connections/DragDescription.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A chain with a macro "Drive", a multiply-add node, a crossfader with outputs and a gain. */
struct DragDescriptions : NetworkFixture
{
    DragDescriptions()
    {
        auto root = makeNode ("container.chain", "net",
                              { makeNode ("control.pma", "pma"), makeNode ("control.xfader", "fader"), makeNode ("core.gain", "gain") });
        // Drive is declared here together with an empty Connections child, the list whose entries
        // the bypass tests count.
        root.addChild (juce::ValueTree ("Parameters", {},
                                        { juce::ValueTree ("Parameter", { { "ID", "Drive" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } },
                                                           { juce::ValueTree ("Connections") }) }),
                       -1, nullptr);
        network = new DspNetwork (holder, makeNetwork ("net", root), false);
    }

    NodeBase& node (const char* id) const { return *network->getNodeWithId (id); }
    Parameter& gain() const { return *node ("gain").findParameterById ("Gain"); }

    DspNetwork::Ptr network;
};
} // namespace

TEST_F (DragDescriptions, TextsAndObjectsNameTheirSourceNodeAndParameter)
{
    struct Case
    {
        juce::var description;
        const char* nodeId;
        const char* parameterId;
    };

    // Text splits at its first dot: "a.b.c" is node "a" with parameter "b.c", and without a dot
    // the whole text is the node. An object that lacks the properties, or a void value, gives two
    // empty strings and not an error.
    const Case cases[] = {
        { "osc.Frequency", "osc", "Frequency" },
        { "osc", "osc", "" },
        { "a.b.c", "a", "b.c" },
        { createParameterDragDescription ("net", "Drive", false), "net", "Drive" },
        { createParameterDragDescription ("pma", "", true), "pma", "" },
        { juce::var (new juce::DynamicObject()), "", "" },
        { juce::var(), "", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getDragSourceNodeId (c.description), c.nodeId) << juce::JSON::toString (c.description, true);
        EXPECT_EQ (getDragSourceParameterId (c.description), c.parameterId) << juce::JSON::toString (c.description, true);
    }

    const auto made = createParameterDragDescription ("net", "Drive", true);
    // A DynamicObject keeps its properties in the order in which they were set, so this also pins
    // that order.
    EXPECT_EQ (juce::JSON::toString (made, true), R"({"Automated": true, "ID": "net", "ParameterId": "Drive"})");
}

TEST_F (DragDescriptions, AModulationSourceIsFoundByTextOrByAnAutomatedObjectOnly)
{
    auto* pma = dynamic_cast<ModulationSourceNode*> (&node ("pma"));
    ASSERT_NE (pma, nullptr);

    EXPECT_EQ (getDragModulationSource (gain(), "pma"), pma);
    EXPECT_EQ (getDragModulationSource (gain(), createParameterDragDescription ("pma", {}, true)), pma);
    // The object names the same node as above; Automated being false is what rules it out.
    EXPECT_EQ (getDragModulationSource (gain(), createParameterDragDescription ("pma", {}, false)), nullptr);
    EXPECT_EQ (getDragModulationSource (gain(), createParameterDragDescription ("gain", {}, true)), nullptr);
    EXPECT_EQ (getDragModulationSource (gain(), "nothing"), nullptr);
}

TEST_F (DragDescriptions, TheSourceTreeIsAContainersParameterOrAnOutputByItsIndex)
{
    const auto drive = node ("net").getValueTree().getChildWithName ("Parameters").getChild (0);
    EXPECT_EQ (getDragSourceParameterTree (node ("gain"), "net.Drive"), drive);
    EXPECT_EQ (getDragSourceParameterTree (node ("gain"), createParameterDragDescription ("net", "Drive", false)), drive);
    EXPECT_FALSE (getDragSourceParameterTree (node ("gain"), "net.Nothing").isValid());

    // Only a container's parameters are sources; a plain node's are not.
    EXPECT_FALSE (getDragSourceParameterTree (node ("pma"), "gain.Gain").isValid());

    // With SwitchTarget set, ParameterId is read as an index: "1" means the second output. The var
    // shares its object, so setting a property through the pointer changes the description.
    auto output = createParameterDragDescription ("fader", "1", false);
    output.getDynamicObject()->setProperty ("SwitchTarget", true);
    const auto outputs = node ("fader").getValueTree().getChildWithName ("SwitchTargets");
    // A child out of range comes back as an invalid tree, and two invalid trees are equal, so
    // without this the comparison could pass on nothing.
    ASSERT_GE (outputs.getNumChildren(), 2);
    EXPECT_EQ (getDragSourceParameterTree (node ("gain"), output), outputs.getChild (1));
}

TEST_F (DragDescriptions, AScriptConnectsABypassByTextAndAParameterByObject)
{
    node ("gain").connectBypassFromDescription ("net.Drive");
    const auto connections = node ("net").getValueTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections");
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_EQ (connections.getChild (0)["NodeId"].toString(), "gain");
    // A bypass is stored like a connection to a parameter, under the name Bypassed.
    EXPECT_EQ (connections.getChild (0)["ParameterId"].toString(), "Bypassed");

    gain().addConnectionFrom (createParameterDragDescription ("pma", {}, true));
    EXPECT_EQ (node ("pma").getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 1);
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (DragDescriptions, AParameterFindsItsSourceAmongModulationTargetsAndThenEveryOutputsConnections)
{
    gain().addConnectionFrom (createParameterDragDescription ("pma", {}, true));
    const auto modulationTargets = node ("pma").getValueTree().getChildWithName ("ModulationTargets");
    ASSERT_EQ (modulationTargets.getNumChildren(), 1);
    EXPECT_EQ (gain().findConnectionSource(), modulationTargets.getChild (0));

    // An empty description disconnects, be the source a modulation output or, as further below, an
    // output of the crossfader.
    gain().addConnectionFrom ({});
    EXPECT_EQ (modulationTargets.getNumChildren(), 0);
    EXPECT_FALSE (gain().findConnectionSource().isValid());

    const auto outputs = node ("fader").getValueTree().getChildWithName ("SwitchTargets");
    ASSERT_GE (outputs.getNumChildren(), 2);
    auto secondOutput = outputs.getChild (1).getChildWithName ("Connections");
    // Written straight into the second output, so the search has to go past the first one to find
    // it.
    secondOutput.appendChild (juce::ValueTree ("Connection", { { "NodeId", "gain" }, { "ParameterId", "Gain" } }), nullptr);
    EXPECT_EQ (gain().findConnectionSource(), secondOutput.getChild (0));

    gain().addConnectionFrom ({});
    EXPECT_EQ (secondOutput.getNumChildren(), 0);
}

TEST_F (DragDescriptions, ABypassDroppedTwiceIsConnectedTwiceAndAnOutputsBypassIsDroppedFromThatOutput)
{
    node ("gain").connectBypassFromDescription ("net.Drive");
    node ("gain").connectBypassFromDescription (createParameterDragDescription ("net", "Drive", false));
    const auto drive = node ("net").getValueTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections");
    // Text and object name the same source, and the second drop adds an entry instead of being
    // merged with the first.
    EXPECT_EQ (drive.getNumChildren(), 2);
    // drive is const, but getParent() hands back a fresh handle to the same tree that can be
    // changed. Emptying it leaves the output as the bypass's one source.
    drive.getChild (0).getParent().removeAllChildren (nullptr);

    auto output = createParameterDragDescription ("fader", "1", false);
    output.getDynamicObject()->setProperty ("SwitchTarget", true);
    node ("gain").connectBypassFromDescription (output);

    const auto outputs = node ("fader").getValueTree().getChildWithName ("SwitchTargets");
    const auto secondOutput = outputs.getChild (1).getChildWithName ("Connections");
    ASSERT_EQ (secondOutput.getNumChildren(), 1);
    EXPECT_EQ (outputs.getChild (0).getChildWithName ("Connections").getNumChildren(), 0);
    // The source reads as node id and output index in brackets, counted from 0.
    EXPECT_EQ (node ("gain").getDynamicBypassSource (true), "fader[1]");

    // A description that names no container's parameter takes the bypass off its source.
    node ("gain").connectBypassFromDescription ("pma.Value");
    EXPECT_EQ (secondOutput.getNumChildren(), 0);
}
} // namespace vexa::test
