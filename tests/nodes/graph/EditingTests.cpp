/*
 * Checks that editing a network keeps its tree, its parameters and its connections in agreement.
 * The fixture joins a macro of the root chain to the gain of a child node; tests then rename,
 * move, delete, reconnect, copy or select, and often read the result from the live Connections
 * tree and the target's Automated flag. Undo works by transaction, so nextStep() separates one
 * edit from the next and an undo takes back one of them. The last test changes the graph on one
 * thread while another renders it.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/Parameter.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/Threads.h"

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
        // A property whose value is a node's id, so the rename test can see that such references
        // follow too.
        root.getChildWithName ("Nodes").getChild (0).addChild (
            juce::ValueTree ("Properties", {}, { juce::ValueTree ("Property", { { "ID", "Connection" }, { "Value", "gain" } }) }), -1,
            nullptr);

        network = new DspNetwork (holder, makeNetwork ("net", root), false);
        network->setEnableUndoManager (true);

        auto* macro = dynamic_cast<Parameter*> (network->getRootNode()->getParameterFromScript ("Macro").getObject());
        network->getRootNode()->addConnectionTo ("Macro", gainParameter());
        // A ValueTree is a handle to shared data, so this one shows later changes without being
        // fetched again.
        connections = macro->getTreeWithValue().getChildWithName ("Connections");
        // Closes the setup, so that a test's first undo cannot take the connection away with it.
        nextStep();
    }

    // Looks the node up by id each time, so it works just while a node called "gain" is in the
    // network, not after a rename or a removal.
    Parameter* gainParameter() const { return network->getNodeWithId ("gain")->findParameterById ("Gain"); }
    bool isAutomated() const { return (bool) gainParameter()->getTreeWithValue()["Automated"]; }
    // Passing true gets the manager even during loading; it is null while undo is switched off, so
    // this must not be called then.
    void nextStep() { network->getUndoManager (true)->beginNewTransaction(); }

    DspNetwork::Ptr network;
    juce::ValueTree connections;
};
} // namespace

TEST_F (Editing, RenamingDeletingAndMovingATargetKeepItsConnectionTrueAndAreUndone)
{
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
    EXPECT_EQ (gainParameter()->getConnectedMacroParameters(), juce::Array<Parameter*> (network->getRootNode()->getParameterAt (0)));
    EXPECT_EQ (gainParameter()->findConnectionSource(), connections.getChild (0));

    auto* gain = network->getNodeWithId ("gain");
    auto gainTree = gain->getValueTree();
    // Connections and properties refer to a node by its id, so a rename has to rewrite both.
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
    // Read from the tree held since the start, as the node can no longer be found by id. The flag
    // clears because its one connection went with the node.
    EXPECT_FALSE ((bool) gainTree.getChildWithName ("Parameters").getChild (0)["Automated"]);
    nextStep();

    // One undo brings back node, connection and flag, so the three changes must belong to the same
    // transaction.
    ASSERT_TRUE (network->undo());
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
    nextStep();

    // A move takes the tree out of one parent and puts it into another; unlike a deletion, this
    // must not cost the connection.
    gain->setParent ("other", 0);
    EXPECT_EQ (gainTree.getParent().getParent()["ID"].toString(), "other");
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
    nextStep();

    ASSERT_TRUE (network->undo());
    EXPECT_EQ (gainTree.getParent(), rootNodes);
    EXPECT_EQ (connections.getNumChildren(), 1);
}

TEST_F (Editing, AParameterConnectsToTheSourceThatItIsGivenAndDropsItWithNone)
{
    EXPECT_TRUE (gainParameter()->addConnectionFrom ({}).isVoid());
    EXPECT_EQ (connections.getNumChildren(), 0);
    EXPECT_FALSE (isAutomated());

    auto* description = new juce::DynamicObject();
    description->setProperty ("Automated", false);
    description->setProperty ("ID", "net");
    description->setProperty ("ParameterId", "Macro");
    // The var takes over the object and, as a temporary, lets go of it after the call, which is
    // why a new one is made for the second drag.
    EXPECT_TRUE (gainParameter()->addConnectionFrom (juce::var (description)).isObject());
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());

    // "Automated" looks for a modulation output first; a container is none, and connects its macro parameter.
    gainParameter()->addConnectionFrom ({});
    EXPECT_FALSE (isAutomated());
    EXPECT_EQ (connections.getNumChildren(), 0);
    auto* dragged = new juce::DynamicObject();
    dragged->setProperty ("Automated", true);
    dragged->setProperty ("ID", "net");
    dragged->setProperty ("ParameterId", "Macro");
    EXPECT_TRUE (gainParameter()->addConnectionFrom (juce::var (dragged)).isObject());
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
}

TEST_F (Editing, AnAutomatedParameterRefusesASecondSourceAndOneThatNamesNothingLeavesItFree)
{
    const auto describe = [] (const char* nodeId, const char* parameterId)
    {
        auto* description = new juce::DynamicObject();
        description->setProperty ("ID", nodeId);
        description->setProperty ("ParameterId", parameterId);
        return juce::var (description);
    };

    ASSERT_TRUE (isAutomated());
    const auto before = connections.getChild (0);
    EXPECT_TRUE (gainParameter()->addConnectionFrom (describe ("net", "Macro")).isVoid());
    ASSERT_EQ (connections.getNumChildren(), 1);
    // Equality of trees is identity, so this also rules out that the connection was replaced by
    // one with the same content.
    EXPECT_EQ (connections.getChild (0), before);

    gainParameter()->addConnectionFrom ({});
    ASSERT_FALSE (isAutomated());

    // Neither the parameter itself nor a node that is not there is a source; later sources are still taken.
    EXPECT_TRUE (gainParameter()->addConnectionFrom (describe ("gain", "Gain")).isVoid());
    EXPECT_FALSE (isAutomated());
    EXPECT_TRUE (gainParameter()->addConnectionFrom (describe ("nothing", "Macro")).isVoid());
    EXPECT_FALSE (isAutomated());
    EXPECT_EQ (connections.getNumChildren(), 0);

    EXPECT_TRUE (gainParameter()->addConnectionFrom (describe ("net", "Macro")).isObject());
    EXPECT_EQ (connections.getNumChildren(), 1);
    EXPECT_TRUE (isAutomated());
}

TEST_F (Editing, ATargetStaysAutomatedUntilItsLastConnectionGoesAndBindingDropsAConnectionsOldRange)
{
    // A copy aims at the same node and parameter, so once appended it gives the target a second
    // connection.
    auto twin = connections.getChild (0).createCopy();
    twin.setProperty ("MinValue", 0.0, nullptr).setProperty ("MaxValue", 0.5, nullptr).setProperty ("Enabled", true, nullptr);
    connections.appendChild (twin, nullptr);

    for (const auto* id : { "MinValue", "MaxValue", "StepSize", "SkewFactor", "Enabled" })
        EXPECT_FALSE (twin.hasProperty (id)) << id;

    // The flag follows the connections left: going from two to one keeps it, from one to none
    // clears it.
    connections.removeChild (twin, nullptr);
    EXPECT_TRUE (isAutomated());

    connections.removeChild (0, nullptr);
    EXPECT_FALSE (isAutomated());

    // A connection to a bypass switch marks no parameter.
    connections.appendChild (juce::ValueTree ("Connection", { { "NodeId", "gain" }, { "ParameterId", "Bypassed" } }), nullptr);
    EXPECT_FALSE (isAutomated());
}

TEST_F (Editing, ANewIdTakesTheNextFreeNumber)
{
    network->create ("container.chain", "chain");
    network->create ("container.chain", "chain1");

    // The id itself is taken, so a 1 is added; with "chain" and "chain1" both taken the answer is
    // "chain2".
    EXPECT_EQ (network->makeUniqueNodeId ("gain"), "gain1");
    EXPECT_EQ (network->makeUniqueNodeId ("chain"), "chain2");

    network->create ("core.gain", "osc0");
    network->create ("core.gain", "filter-2");
    // A trailing 0 is kept and a 1 put behind it. "filter-2" gives "filter-1", not "filter-3", and
    // an id that is still free comes back unchanged.
    EXPECT_EQ (network->makeUniqueNodeId ("osc0"), "osc01");
    EXPECT_EQ (network->makeUniqueNodeId ("filter-2"), "filter-1");
    EXPECT_EQ (network->makeUniqueNodeId ("free"), "free");
}

TEST_F (Editing, ACopyForPastingTakesNewIdsAndFollowsThemInsideItself)
{
    juce::Array<DspNetwork::IdChange> changes;
    const auto copy = network->cloneValueTreeWithNewIds (network->getRootNode()->getValueTree(), changes, true);

    // One change for each node in the copied tree: net, gain and other.
    ASSERT_EQ (changes.size(), 3);
    EXPECT_EQ (copy["ID"].toString(), "net1");
    // The connection inside the copy must lead to the copied gain; with the old id it would still
    // name the original.
    EXPECT_EQ (copy.getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections").getChild (0)["NodeId"].toString(),
               "gain1");
    EXPECT_FALSE (copy.getChildWithName ("Nodes").getChild (0).getChildWithName ("Parameters").getChild (0).hasProperty ("Automated"));
    EXPECT_TRUE (isAutomated());
}

TEST_F (Editing, UndoRecordsNothingWhileSwitchedOffOrLoading)
{
    EXPECT_NE (network->getUndoManager(), nullptr);

    {
        // Loading suspends recording for as long as this object lives; asking with true gets past
        // that, but not past the switch-off below.
        const DspNetwork::ScopedLoading loading (*network);
        EXPECT_EQ (network->getUndoManager(), nullptr);
        EXPECT_NE (network->getUndoManager (true), nullptr);
    }

    network->setEnableUndoManager (false);
    EXPECT_EQ (network->getUndoManager (true), nullptr);
    EXPECT_FALSE (network->undo());
}
TEST_F (Editing, ClicksChangeTheSelectionAndItsListenersHearOfItLater)
{
    struct Listener : DspNetwork::SelectionListener
    {
        void selectionChanged (const juce::Array<NodeBase::WeakPtr>& nodes) override { sizes.add (nodes.size()); }
        juce::Array<int> sizes;
    } listener;

    network->addSelectionListener (&listener);
    pumpPending(); // the updater registers itself on the message thread, after the network is made
    auto& selection = network->getSelection();
    auto* gain = network->getNodeWithId ("gain");
    auto* other = network->getNodeWithId ("other");
    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;

    // A click on the one selected node takes the selection off, so two clicks end with none.
    network->selectNodeWithModifiers (gain, 0);
    network->selectNodeWithModifiers (gain, 0);
    EXPECT_EQ (selection.getNumSelected(), 0);

    network->selectNodeWithModifiers (gain, 0);
    network->selectNodeWithModifiers (other, shift);
    EXPECT_EQ (selection.getNumSelected(), 2);
    network->selectNodeWithModifiers (gain, ctrl);
    EXPECT_FALSE (selection.isSelected (gain));

    // A node inside a selected container stays out.
    gain->setParent ("other", 0);
    network->selectNodeWithModifiers (gain, ctrl);
    EXPECT_FALSE (selection.isSelected (gain));

    // Several changes may arrive as one notice, so just the last size counts: 1, for the chain
    // "other".
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.sizes.isEmpty() && listener.sizes.getLast() == 1; }));
    network->removeSelectionListener (&listener);
}

TEST_F (Editing, TheGraphChangesWhileAnotherThreadRendersIt)
{
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 64.0);
    // Shared by both threads, hence atomic; the editing thread clears it as its last act to let
    // the render loop end.
    std::atomic<bool> editing { true };

    runOnThreads (2,
                  [&] (int index)
                  {
                      if (index == 0)
                      {
                          // The audio thread: one try of the lock a block, and nothing allocated or freed on the way.
                          auto block = makeConstant (2, 64, 0.5f);

                          while (editing)
                          {
                              // The block is made before the guard exists, as creating it
                              // allocates; the guard is renewed for each process call.
                              const AllocationGuard guard;
                              network->process (block);
                          }

                          return;
                      }

                      auto nodes = network->getRootNode()->getValueTree().getChildWithName ("Nodes");

                      for (int i = 0; i < 200; ++i)
                      {
                          auto gain = makeNode ("core.gain", "g" + juce::String (i));
                          // No undo manager is passed, so these edits are not recorded as undo
                          // steps. The new node goes in front of the gain that the macro drives,
                          // which shifts that node's index each time.
                          nodes.addChild (gain, 0, nullptr);
                          network->getRootNode()->getParameterAt (0)->setValueAsync ((i % 10) / 10.0);
                          nodes.removeChild (gain, nullptr);

                          // Ten of the 200 rounds, at 0, 20 and so on up to 180, also prepare
                          // again while the other thread renders.
                          if (i % 20 == 0)
                              network->prepareToPlay (44100.0, 64.0);
                      }

                      editing = false;
                  });

    EXPECT_EQ (network->getErrorList().getNumErrors(), 0);
}

} // namespace vexa::test
