#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A chain with a macro parameter that drives the gain of its first child, and a second, empty chain. */
struct Editing : NetworkFixture
{
    Editing()
    {
        auto root = makeNode ("container.chain", "net", { makeNode ("core.gain", "gain"), makeNode ("container.chain", "other") });
        root.getChildWithName ("Nodes").getChild (0).addChild (
            juce::ValueTree ("Properties", {}, { juce::ValueTree ("Property", { { "ID", "Connection" }, { "Value", "gain" } }) }), -1,
            nullptr);

        network = new DspNetwork (holder, makeNetwork ("net", root), false);
        network->setEnableUndoManager (true);

        auto* macro = dynamic_cast<Parameter*> (network->getRootNode()->getParameterFromScript ("Macro").getObject());
        network->getRootNode()->addConnectionTo ("Macro", gainParameter());
        connections = macro->getTreeWithValue().getChildWithName ("Connections");
        nextStep();
    }

    Parameter* gainParameter() const { return network->getNodeWithId ("gain")->findParameterById ("Gain"); }
    bool isAutomated() const { return (bool) gainParameter()->getTreeWithValue()["Automated"]; }
    void nextStep() { network->getUndoManager (true)->beginNewTransaction(); }

    DspNetwork::Ptr network;
    juce::ValueTree connections;
};
} // namespace

TEST_F (Editing, RenamingDeletingAndMovingATargetKeepItsConnectionTrueAndAreUndone)
{
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());

    auto* gain = network->getNodeWithId ("gain");
    auto gainTree = gain->getValueTree();
    gain->setNodeProperty ("ID", "loud");
    EXPECT_EQ (connections.getChild (0)["NodeId"].toString(), "loud");
    EXPECT_EQ (gainTree.getChildWithName ("Properties").getChild (0)["Value"].toString(), "loud");
    nextStep();

    ASSERT_TRUE (network->undo());
    EXPECT_EQ (connections.getChild (0)["NodeId"].toString(), "gain");
    nextStep();

    auto rootNodes = network->getRootNode()->getValueTree().getChildWithName ("Nodes");
    rootNodes.removeChild (gainTree, network->getUndoManager());
    EXPECT_EQ (connections.getNumChildren(), 0);
    EXPECT_FALSE ((bool) gainTree.getChildWithName ("Parameters").getChild (0)["Automated"]);
    nextStep();

    ASSERT_TRUE (network->undo());
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
    nextStep();

    gain->setParent ("other", 0);
    EXPECT_EQ (gainTree.getParent().getParent()["ID"].toString(), "other");
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
    nextStep();

    ASSERT_TRUE (network->undo());
    EXPECT_EQ (gainTree.getParent(), rootNodes);
    EXPECT_EQ (connections.getNumChildren(), 1);
}

TEST_F (Editing, ANewIdTakesTheNextFreeNumber)
{
    network->create ("container.chain", "chain");
    network->create ("container.chain", "chain1");

    EXPECT_EQ (network->makeUniqueNodeId ("gain"), "gain1");
    EXPECT_EQ (network->makeUniqueNodeId ("chain"), "chain2");

    network->create ("core.gain", "osc0");
    network->create ("core.gain", "filter-2");
    EXPECT_EQ (network->makeUniqueNodeId ("osc0"), "osc01");
    EXPECT_EQ (network->makeUniqueNodeId ("filter-2"), "filter-1");
    EXPECT_EQ (network->makeUniqueNodeId ("free"), "free");
}

TEST_F (Editing, UndoRecordsNothingWhileSwitchedOffOrLoading)
{
    EXPECT_NE (network->getUndoManager(), nullptr);

    {
        const DspNetwork::ScopedLoading loading (*network);
        EXPECT_EQ (network->getUndoManager(), nullptr);
        EXPECT_NE (network->getUndoManager (true), nullptr);
    }

    network->setEnableUndoManager (false);
    EXPECT_EQ (network->getUndoManager (true), nullptr);
    EXPECT_FALSE (network->undo());
}
} // namespace vexa::test
