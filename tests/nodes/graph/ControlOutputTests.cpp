#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/control/CloneNodes.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/runtime/parameter/CloneHolder.h"
#include "nodes/runtime/parameter/DynamicList.h"

#include <thread>

namespace vexa::test
{
using namespace nodalis;

namespace
{
    using Xfader = control::xfader<parameter::dynamic_list, faders::dynamic>;

    juce::ValueTree valueNode (const juce::String& id) { return makeNode ("control.normaliser", id); }

    /** The value that the node's "Value" was last sent through its connection. */
    double receivedValue (DspNetwork& network, const juce::String& id)
    {
        return network.getNodeWithId (id)->findParameterById ("Value")->getDynamicParameter()->getDisplayValue();
    }

    parameter::dynamic_list& getOutputs (NodeBase& node)
    {
        return static_cast<Xfader*> (node.getObjectPtr())->holder;
    }

    juce::ValueTree withConnection (juce::ValueTree switchTarget, const juce::String& nodeId)
    {
        switchTarget.getOrCreateChildWithName ("Connections", nullptr)
            .appendChild (juce::ValueTree ("Connection", { { "NodeId", nodeId }, { "ParameterId", "Value" } }), nullptr);
        return switchTarget;
    }
} // namespace

TEST_F (NetworkFixture, AnOutputListFollowsItsCountAndUndoBringsTheOldOutputsBack)
{
    auto fader = makeNode ("control.xfader", "fader");
    fader.appendChild (juce::ValueTree ("ModulationTargets"), nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { fader })), false));
    auto* node = network->getNodeWithId ("fader");
    auto& outputs = getOutputs (*node);

    EXPECT_FALSE (node->getValueTree().getChildWithName ("ModulationTargets").isValid());
    EXPECT_EQ (outputs.getNumOutputs(), 0);

    network->setEnableUndoManager (true);
    node->setPropertyValue ("NumParameters", 3);
    EXPECT_EQ (outputs.getNumOutputs(), 3);

    network->getUndoManager()->beginNewTransaction();
    outputs.setNumOutputs (5);

    const auto switchTargets = node->getValueTree().getChildWithName ("SwitchTargets");
    ASSERT_EQ (switchTargets.getNumChildren(), 5);

    for (int i = 3; i < 5; ++i)
    {
        EXPECT_TRUE (switchTargets.getChild (i).hasType ("SwitchTarget"));
        EXPECT_EQ (switchTargets.getChild (i).getNumChildren(), 1);
        EXPECT_EQ (switchTargets.getChild (i).getChildWithName ("Connections").getNumChildren(), 0);
    }

    EXPECT_EQ (outputs.getNumOutputs(), 5);
    EXPECT_TRUE (network->undo());
    EXPECT_EQ (outputs.getNumOutputs(), 3);
    EXPECT_EQ (switchTargets.getNumChildren(), 3);

    outputs.setNumOutputs (1);
    EXPECT_EQ (switchTargets.getNumChildren(), 1);
}

TEST_F (NetworkFixture, AnOutputListDrivesItsTargetsAndResolvesOnesMadeLaterInTheLoad)
{
    auto fader = makeNode ("control.xfader", "fader");
    juce::ValueTree switchTargets ("SwitchTargets");

    for (const auto* target : { "a", "b", "c" })
        switchTargets.appendChild (withConnection (juce::ValueTree ("SwitchTarget"), target), nullptr);

    fader.appendChild (switchTargets, nullptr);
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 3 } }), nullptr);
    fader.appendChild (properties, nullptr);

    // The targets come after the fader in the stored tree.
    auto root = makeNode ("container.chain", "net", { fader, valueNode ("a"), valueNode ("b"), valueNode ("c") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->prepareToPlay (44100.0, 512.0);

    auto* node = network->getNodeWithId ("fader");
    ASSERT_EQ (getOutputs (*node).getNumOutputs(), 3);
    EXPECT_NE (getOutputs (*node).getOutput (0)->getHolder().getParameter(), nullptr);

    node->findParameterById ("Value")->setValueWithUndo (0.25);

    EXPECT_NEAR (receivedValue (*network, "a"), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "b"), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "c"), 0.0, 1.0e-6);
    EXPECT_TRUE (getOutputs (*node).getOutput (1)->isConnectedTo (network->getNodeWithId ("b")->findParameterById ("Value")->getTreeWithValue()));

    // A rebuilt output starts at the value that it last sent.
    getOutputs (*node).rebuildMultiOutputSlots();
    EXPECT_NEAR (getOutputs (*node).getLastValue (0), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "a"), 0.5, 1.0e-6);
}

/** Under the thread sanitizer this is the check that a sender never meets an output list while it is replaced. */
TEST_F (NetworkFixture, AnOutputListCanBeRebuiltWhileAnotherThreadSendsThroughIt)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("control.xfader", "fader"), valueNode ("a") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    auto& outputs = getOutputs (*network->getNodeWithId ("fader"));
    outputs.setNumOutputs (3);
    withConnection (network->getNodeWithId ("fader")->getValueTree().getChildWithName ("SwitchTargets").getChild (0), "a");

    std::atomic<bool> stop { false };
    std::thread sender (
        [&]
        {
            for (int i = 0; ! stop; ++i)
                for (int k = 0; k < 8; ++k)
                    outputs.call (k, (double) (i % 100) / 100.0);
        });

    for (int i = 0; i < 200; ++i)
        outputs.setNumOutputs (i % 2 == 0 ? 5 : 2);

    stop = true;
    sender.join();
    EXPECT_EQ (outputs.getNumOutputs(), 2);
}

TEST_F (NetworkFixture, ACloneCableSendsEachCloneItsOwnValueAndFollowsTheCloneCount)
{
    auto cloneTree = makeNode ("container.clone", "clone");
    juce::ValueTree nodes ("Nodes");

    for (int i = 0; i < 5; ++i)
        nodes.appendChild (makeNode ("container.chain", "c" + juce::String (i), { valueNode ("v" + juce::String (i)) }), nullptr);

    cloneTree.appendChild (nodes, nullptr);
    auto root = makeNode ("container.chain", "net", { makeNode ("control.clone_cable", "cable"), cloneTree, valueNode ("outside") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->prepareToPlay (44100.0, 512.0);

    auto* clone = dynamic_cast<CloneNode*> (network->getNodeWithId ("clone"));
    auto* cable = network->getNodeWithId ("cable");
    clone->findParameterById ("NumClones")->setValueWithUndo (5.0);

    cable->addConnectionTo ({}, network->getNodeWithId ("v0")->findParameterById ("Value"));
    auto* holder = dynamic_cast<parameter::clone_holder*> (dynamic_cast<InterpretedCableNode*> (cable)->getParameterHolder());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getNumCloneTargets(), 5);

    cable->findParameterById ("Value")->setValueWithUndo (1.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (receivedValue (*network, "v" + juce::String (i)), i * 0.25, 1.0e-6) << i;

    // A sixth clone gets a target of its own; the count follows once the container reports it.
    nodes.appendChild (makeNode ("container.chain", "c5", { valueNode ("v5") }), nullptr);
    EXPECT_EQ (holder->getNumCloneTargets(), 6);
    EXPECT_NEAR (receivedValue (*network, "v5"), 1.0, 1.0e-6);

    clone->findParameterById ("NumClones")->setValueWithUndo (3.0);
    EXPECT_NEAR (receivedValue (*network, "v2"), 1.0, 1.0e-6);

    // Only the first clone can be connected, and only nodes inside a clone container.
    auto targets = cable->getValueTree().getChildWithName ("ModulationTargets");
    targets.removeAllChildren (nullptr);
    cable->addConnectionTo ({}, network->getNodeWithId ("v2")->findParameterById ("Value"));
    EXPECT_EQ (holder->getNumCloneTargets(), 0);
    EXPECT_TRUE (network->getErrorList().getErrorMessage (clone).contains ("You need to connect the first clone"));

    targets.removeAllChildren (nullptr);
    cable->addConnectionTo ({}, network->getNodeWithId ("outside")->findParameterById ("Value"));
    EXPECT_TRUE (network->getErrorList().getErrorMessage (network->getNodeWithId ("outside")).contains ("Can't connect clone source to uncloned node"));
    EXPECT_EQ (holder->getNumCloneTargets(), 0);
}
} // namespace vexa::test
