/*
 * Exercises how connections between the nodes and parameters of a DspNetwork are built, run and
 * removed. Value trees describe the nodes, a network is made from them, and links are added as
 * tree children or through addConnectionTo. A source's value is then sent by a direct call, a
 * parameter change or a processed block, and the tests read the result back from the target
 * parameter, the bypass state or the tree. Tests that process audio set the channel count and
 * prepare the network first. Several tests keep tree handles taken before a change and expect to
 * see it through them, since copies of a juce::ValueTree share the same data.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/connections/ConnectionBase.h"
#include "nodes/graph/connections/ConnectionSourceManager.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Signals.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
// Fixture with a chain of peak, gain and filter, plus a source parameter that belongs to no node.
// Tests fill the source's connection list by hand and build targets from it, so range handling can
// be checked without running audio.
struct Connections : NetworkFixture
{
    Connections()
    {
        network = new DspNetwork (holder,
                                  makeNetwork ("net", makeNode ("container.chain", "net",
                                                                { makeNode ("core.peak", "peak"), makeNode ("core.gain", "gain"),
                                                                  makeNode ("filters.one_pole", "filter") })),
                                  false);
        root = network->getRootNode();
        list = juce::ValueTree ("Connections");
        // The list becomes a child of the source because createConnectionTarget receives just the
        // list: the range of 0 to 1 can be found only through its parent. Links added to the list
        // later appear under the source too.
        source = juce::ValueTree ("Parameter", { { "ID", "Source" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } }, { list });
    }

    // The node lookup is dereferenced at once, so the node must exist in the network.
    Parameter* parameterOf (const char* node, const char* id) const { return network->getNodeWithId (node)->findParameterById (id); }

    void connect (const char* node, const char* parameter)
    {
        // Index -1 appends, and the null undo manager means the change can't be undone.
        list.addChild (juce::ValueTree ("Connection", { { "NodeId", node }, { "ParameterId", parameter } }), -1, nullptr);
    }

    // With scaled set, values are converted from the source's range to each target's; without it
    // they are passed on as they are.
    parameter::dynamic_base::Ptr createTarget (bool scaled)
    {
        return ConnectionSourceManager::createConnectionTarget (*root, list, scaled);
    }

    // The root pointer below points into this network and is valid only while the network lives.
    DspNetwork::Ptr network;
    NodeBase* root = nullptr;
    juce::ValueTree source, list;
};
} // namespace

// Walks one list through the possible shapes of a target: null for no links, the parameter's own
// dynamic parameter when no conversion is needed, and a dynamic_chain otherwise. The chain's
// template argument is 1 for scaled and 0 for unscaled.
TEST_F (Connections, OneTargetOfTheSameRangeIsCalledDirectlyAndMoreGoThroughAChain)
{
    EXPECT_EQ (createTarget (true), nullptr);

    // These two properties bring the range of Enabled in line with the source's. The skew is
    // 0.0005 away from a linear 1 and must still count as equal, so the comparison has to allow a
    // small tolerance.
    parameterOf ("filter", "Enabled")->getTreeWithValue().setProperty ("StepSize", 0.0, nullptr);
    parameterOf ("filter", "Enabled")->getTreeWithValue().setProperty ("SkewFactor", 1.0005, nullptr);
    connect ("filter", "Enabled");
    EXPECT_EQ (createTarget (true), parameterOf ("filter", "Enabled")->getDynamicParameter());

    // Building the target clears a range mismatch that was reported on a node it reaches, and no other node's.
    auto& errors = network->getErrorList();
    errors.recordError (*network->getNodeWithId ("gain"), { Error::ErrorCode::UnscaledModRangeMismatch });
    errors.recordError (*network->getNodeWithId ("peak"), { Error::ErrorCode::UnscaledModRangeMismatch });
    // Without emptying the list, the link to Enabled would remain and two targets would give a
    // chain instead of a direct call.
    list.removeAllChildren (nullptr);
    connect ("gain", "Gain");
    // Unscaled, a single target is called directly even though the gain's range differs from 0 to
    // 1.
    EXPECT_EQ (createTarget (false), parameterOf ("gain", "Gain")->getDynamicParameter());
    EXPECT_EQ (errors.getNumErrors(), 1);
    EXPECT_EQ (errors.getError (*network->getNodeWithId ("peak")).code, Error::ErrorCode::UnscaledModRangeMismatch);
    // The same single link now needs a conversion, so it is wrapped in a chain although there is
    // just one target.
    EXPECT_NE (dynamic_cast<parameter::dynamic_chain<1>*> (createTarget (true).get()), nullptr);

    connect ("filter", "Frequency");
    EXPECT_NE (dynamic_cast<parameter::dynamic_chain<0>*> (createTarget (false).get()), nullptr);

    auto chain = createTarget (true);
    // Half of the source's range lands on the skewed centre of each target. For the gain, which
    // runs from -100 to 0, that is -12 and not the linear middle of -50; for the frequency it is
    // 1000.
    chain->call (0.5);
    EXPECT_NEAR (parameterOf ("gain", "Gain")->getValue(), -12.0, 1.0e-3);
    EXPECT_NEAR (parameterOf ("filter", "Frequency")->getValue(), 1000.0, 1.0e-2);
}

// Covers the two ways in which a list yields no target: a parameter that can't be found, and a
// bypass on a node that is no soft bypass container.
TEST_F (Connections, ABrokenConnectionDropsTheWholeListAndABypassNeedsASoftBypassContainer)
{
    connect ("gain", "Gain");
    // The first link is valid on its own, so the null result shows that one unresolved link
    // discards the others with it.
    connect ("gain", "Nothing");
    EXPECT_EQ (createTarget (true), nullptr);

    list.removeAllChildren (nullptr);
    connect ("gain", "Bypassed");
    EXPECT_EQ (createTarget (true), nullptr);
    // The refusal is also reported on the node that was the target, not just through the null
    // result.
    EXPECT_EQ (network->getErrorList().getErrorMessage (network->getNodeWithId ("gain")), "gain - Can't add a bypass here");
}

/** A source's value switches a soft bypass container: from 0.5 to 1 it runs, outside that range it is bypassed. */
TEST_F (NetworkFixture, AConnectionToTheBypassOfASoftBypassContainerSwitchesIt)
{
    // The link is in the tree before the network exists, so the network has to restore it while
    // being built, without a call to addConnectionTo.
    auto peak = makeNode ("core.peak", "peak");
    peak.appendChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "soft" }, { "ParameterId", "Bypassed" } }) }),
                      nullptr);

    DspNetwork::Ptr network (new DspNetwork (
        holder, makeNetwork ("net", makeNode ("container.chain", "net", { peak, makeNode ("container.soft_bypass", "soft") })), false));
    auto* soft = network->getNodeWithId ("soft");
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    // The expected state flips with each row, so a state left over from the previous block would
    // fail. 0.49 and 0.5 sit on either side of the lower edge, and 1.0 checks that the upper edge
    // still belongs to the running range.
    for (const auto& [level, bypassed] : { std::pair { 0.49f, true }, { 0.5f, false }, { 0.25f, true }, { 1.0f, false } })
    {
        // In a constant block the peak equals the level, so the level itself is what reaches the
        // bypass.
        auto block = makeConstant (1, 64, level);
        network->process (block);
        EXPECT_EQ (soft->isBypassed(), bypassed) << level;
    }

    EXPECT_EQ (network->getErrorList().getNumErrors(), 0);

    // Each prepare builds the target again, and the text that names the bypass's source stays.
    EXPECT_EQ (soft->getDynamicBypassSource (true), "peak");
    network->prepareToPlay (44100.0, 64.0);
    EXPECT_EQ (soft->getDynamicBypassSource (false), "peak");

    juce::ValueTree list ("Connections", {}, { juce::ValueTree ("Connection", { { "NodeId", "soft" }, { "ParameterId", "Bypassed" } }) });
    // The source has to stay in scope although it is not used again: a child tree does not keep
    // its parent alive, and the range is read through the parent.
    const juce::ValueTree source ("Parameter", { { "ID", "Source" }, { "MinValue", 0.0 }, { "MaxValue", 2.0 } }, { list });
    const auto target = ConnectionSourceManager::createConnectionTarget (*network->getRootNode(), list, true);
    ASSERT_NE (target, nullptr);
    // The value is divided by the source's range before it is compared: 1.01 / 2 = 0.505 lies
    // inside 0.5 to 1. Below, 2.02 / 2 = 1.01 lies just above, and must bypass rather than be
    // limited to 1.
    target->call (1.01);
    EXPECT_FALSE (soft->isBypassed()) << "0.505 of the source's range";
    target->call (2.02);
    EXPECT_TRUE (soft->isBypassed());
}

/** A script names the source of a bypass as "node.parameter"; without a source the connection goes again. */
TEST_F (NetworkFixture, AMacroNamedAsTextDrivesTheBypassOfASoftBypassContainer)
{
    DspNetwork::Ptr network (new DspNetwork (
        holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("container.soft_bypass", "soft") })), false));
    auto* soft = network->getNodeWithId ("soft");
    // Nothing in this test adds a parameter named Drive beforehand; the lookup by name is expected
    // to supply it.
    auto* drive = dynamic_cast<Parameter*> (network->getRootNode()->getParameterFromScript ("Drive").getObject());
    ASSERT_NE (drive, nullptr);
    // Taken before the link is made. The handle shares its data with the parameter's tree, so
    // links added or removed later show up in the child count.
    const auto connections = drive->getTreeWithValue().getChildWithName ("Connections");

    // The link is stored with the source parameter, not with the container whose bypass it drives.
    soft->connectBypassFromDescription ("net.Drive");
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_EQ (connections.getChild (0)["NodeId"].toString(), "soft");
    EXPECT_EQ (connections.getChild (0)["ParameterId"].toString(), "Bypassed");

    drive->setValueWithUndo (0.2);
    EXPECT_TRUE (soft->isBypassed());
    drive->setValueWithUndo (0.8);
    EXPECT_FALSE (soft->isBypassed());

    EXPECT_EQ (soft->getDynamicBypassSource (true), "net.Drive");
    soft->connectBypassFromDescription ({});
    EXPECT_EQ (connections.getNumChildren(), 0);
}

TEST_F (Connections, AChangeToTheRangeOfABoundTargetRebuildsAtOnce)
{
    // Replaces the rebuild with a counter, so the test sees how often one is requested without any
    // target being built.
    struct Counting final : ConnectionSourceManager
    {
        using ConnectionSourceManager::ConnectionSourceManager;
        void rebuildConnections() override { ++rebuilt; }
        int rebuilt = 0;
    };

    Counting manager (network.get(), list);
    // The object is a complete Counting by now, so a rebuild requested from here on reaches the
    // override. A virtual call made from the base constructor would not.
    manager.initConnectionSourceListeners();
    connect ("gain", "Gain");
    // Counted after the link is added, because the setup may request rebuilds of its own; the
    // checks below look only at the difference.
    const auto before = manager.rebuilt;

    auto gain = parameterOf ("gain", "Gain")->getTreeWithValue();
    // The count is checked right after the change with no message loop in between, so the rebuild
    // must happen inside setProperty.
    gain.setProperty ("MaxValue", -6.0, nullptr);
    EXPECT_EQ (manager.rebuilt, before + 1);
    // Were a value to count as a range change, each value sent to the target would rebuild the
    // connections.
    gain.setProperty ("Value", -20.0, nullptr);
    EXPECT_EQ (manager.rebuilt, before + 1) << "the value is no part of the range";
}

// Follows one link through its life: made, asked for again, defended against a second source, run
// with audio and removed. The target's Automated property marks whether it is taken.
TEST_F (Connections, AModulationOutputDrivesItsTargetsAsItRuns)
{
    auto* peak = network->getNodeWithId ("peak");
    EXPECT_TRUE (peak->addConnectionTo (0, parameterOf ("gain", "Gain")).isObject());
    EXPECT_TRUE ((bool) parameterOf ("gain", "Gain")->getTreeWithValue()["Automated"]);

    // The same source asking again gets the same connection; each target has one source, and a second is refused.
    const auto again = peak->addConnectionTo (0, parameterOf ("gain", "Gain"));
    ASSERT_TRUE (again.isObject());
    EXPECT_EQ (peak->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 1);
    EXPECT_TRUE (dynamic_cast<ConnectionBase*> (again.getObject())->isConnected());
    // The macro has to exist first; otherwise the void result below could come from a missing
    // source instead of a target that is already taken.
    EXPECT_TRUE (root->getParameterFromScript ("Macro").isObject());
    EXPECT_TRUE (root->addConnectionTo ("Macro", parameterOf ("gain", "Gain")).isVoid());

    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    auto block = makeConstant (1, 64, 0.5f);
    network->process (block);
    // The constant 0.5 gives a peak of 0.5, which is the centre of the gain's range.
    EXPECT_NEAR (parameterOf ("gain", "Gain")->getValue(), -12.0, 1.0e-3);

    // The link is removed straight from the tree, without disconnect, and the target must still be
    // released.
    peak->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);
    EXPECT_FALSE ((bool) parameterOf ("gain", "Gain")->getTreeWithValue()["Automated"]);
}

TEST_F (Connections, AConnectionNamesItsTargetReportsItsContainersBlockAndLetsGo)
{
    auto* peak = network->getNodeWithId ("peak");
    const auto connection = peak->addConnectionTo (0, parameterOf ("gain", "Gain"));
    ASSERT_TRUE (root->getParameterFromScript ("Macro").isObject());
    const auto macro = root->addConnectionTo ("Macro", parameterOf ("filter", "Frequency"));
    // The raw pointers are kept alive by the two vars above, which hold references. That is why
    // the connection can still be queried after it has been disconnected.
    auto* modulation = dynamic_cast<ConnectionBase*> (connection.getObject());
    auto* fromMacro = dynamic_cast<ConnectionBase*> (macro.getObject());
    ASSERT_NE (modulation, nullptr);
    ASSERT_NE (fromMacro, nullptr);

    EXPECT_EQ (modulation->getTarget().getObject(), parameterOf ("gain", "Gain"));
    EXPECT_EQ (modulation->getSourceNode (false).getObject(), peak);
    // No block has been processed yet, so there is no rate to report.
    EXPECT_EQ (modulation->getUpdateRate(), 0);

    // The modulation runs in the root's blocks; a macro, which contains its target, is updated by no container.
    network->setCpuProfilingEnabled (true);
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);
    auto block = makeConstant (1, 64, 0.5f);
    network->process (block);
    EXPECT_EQ (modulation->getUpdateRate(), 64);
    EXPECT_EQ (fromMacro->getUpdateRate(), 0);

    modulation->disconnect();
    EXPECT_FALSE (modulation->isConnected());
    EXPECT_TRUE (modulation->getSourceNode (false).isUndefined());
    EXPECT_FALSE ((bool) parameterOf ("gain", "Gain")->getTreeWithValue()["Automated"]);
    EXPECT_EQ (peak->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 0);
    // Disconnecting a second time must do no harm.
    modulation->disconnect();

    // No node has the id none, so the target can't be resolved. Making the connection still works,
    // and the lookup answers with an undefined var.
    const ConnectionBase toNothing (network.get(), juce::ValueTree ("Connection", { { "NodeId", "none" }, { "ParameterId", "Gain" } }));
    EXPECT_TRUE (toNothing.getTarget().isUndefined());
}

/** A bypassed modulation node still hears the events, but is not asked for a value: its targets stay where they
    are until it runs again. */
TEST_F (NetworkFixture, ABypassedModulationNodeSendsNothingOnAnEvent)
{
    const auto tree = makeNetwork (
        "net", makeNode ("container.chain", "net", { makeNode ("container.midichain", "events", { makeNode ("control.midi", "midi"), makeNode ("core.gain", "gain") }) }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    auto* gain = network->getNodeWithId ("gain")->findParameterById ("Gain");
    auto* midi = network->getNodeWithId ("midi");
    ASSERT_TRUE (midi->addConnectionTo (0, gain).isObject());

    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);
    ASSERT_EQ (network->getErrorList().getNumErrors(), 0);
    // -50 lies between the two values the gate can produce, 0 for a note on and -100 for a note
    // off, so anything sent by mistake would show.
    gain->setValueWithUndo (-50.0);
    midi->setBypassed (true);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    std::array noteOn { VexaEvent (VexaEvent::Type::NoteOn, 60, 100) };
    network->process (buffer, noteOn);
    EXPECT_NEAR (gain->getValue(), -50.0, 1.0e-3) << "the gate's 1 would be 0 dB";

    midi->setBypassed (false);
    std::array noteOff { VexaEvent (VexaEvent::Type::NoteOff, 60, 0) };
    // Places the event in the middle of the 64-sample block instead of at its start.
    noteOff[0].setTimestamp (32);
    network->process (buffer, noteOff);
    EXPECT_NEAR (gain->getValue(), -100.0, 1.0e-3) << "running again, it sends the gate's 0";
}

// The control node sends as soon as one of its parameters changes, so the first half needs no
// prepare and no audio. The second half checks that the link and its value survive being saved and
// loaded.
TEST_F (NetworkFixture, ACombinedControlNodeDrivesItsTargetAndKeepsItOnceRebuilt)
{
    const auto tree = makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("control.pma", "pma"), makeNode ("core.gain", "gain") }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    auto* gain = network->getNodeWithId ("gain")->findParameterById ("Gain");
    auto* pma = network->getNodeWithId ("pma");

    EXPECT_TRUE (pma->addConnectionTo (0, gain).isObject());
    // With Multiply left as it was made, 0.25 + 0.25 gives the 0.5 that reaches the gain.
    pma->findParameterById ("Value")->setValueWithUndo (0.25);
    pma->findParameterById ("Add")->setValueWithUndo (0.25);
    EXPECT_NEAR (gain->getValue(), -12.0, 1.0e-3) << "0.5 of the gain's range, its centre";

    // A deep copy, independent of the network that is released next. After that release the gain
    // and pma pointers are dangling, so the checks below look the nodes up again in the rebuilt
    // network.
    const auto saved = network->getValueTree().createCopy();
    network = nullptr;

    DspNetwork::Ptr rebuilt (new DspNetwork (holder, saved, false));
    rebuilt->setNumChannels (2);
    rebuilt->prepareToPlay (44100.0, 512.0);
    EXPECT_NEAR (rebuilt->getNodeWithId ("gain")->findParameterById ("Gain")->getValue(), -12.0, 1.0e-3);
    // 0.25 * -1 + 0.25 = 0, which is the bottom of the gain's range.
    rebuilt->getNodeWithId ("pma")->findParameterById ("Multiply")->setValueWithUndo (-1.0);
    EXPECT_NEAR (rebuilt->getNodeWithId ("gain")->findParameterById ("Gain")->getValue(), -100.0, 1.0e-3) << "limited to 0";
}

/** A node with switch outputs connects through the output that the source info names; one without gets its
    "ModulationTargets" back when it has lost them.
*/
TEST_F (NetworkFixture, ASourceWithSwitchOutputsConnectsThroughTheIndexedOutput)
{
    auto pmaTree = makeNode ("control.pma", "pma");
    // This handle stays connected to the tree given to the network, so links made through the node
    // can be counted here.
    juce::ValueTree switches ("SwitchTargets");

    for (int i = 0; i < 2; ++i)
        switches.appendChild (juce::ValueTree ("SwitchTarget", {}, { juce::ValueTree ("Connections") }), nullptr);

    pmaTree.appendChild (switches, nullptr);
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { pmaTree, makeNode ("core.gain", "gain") })), false));
    auto* gain = network->getNodeWithId ("gain")->findParameterById ("Gain");
    auto* pma = dynamic_cast<ModulationSourceNode*> (network->getNodeWithId ("pma"));
    ASSERT_NE (pma, nullptr);

    // Index 1 picks the second output. Asking twice must return a connection both times but store
    // it once.
    EXPECT_TRUE (pma->addConnectionTo (1, gain).isObject());
    EXPECT_TRUE (pma->addConnectionTo (1, gain).isObject());
    const auto second = switches.getChild (1).getChildWithName ("Connections");
    ASSERT_EQ (second.getNumChildren(), 1) << "found again, not appended twice";
    EXPECT_EQ (second.getChild (0)["NodeId"].toString(), "gain");
    EXPECT_EQ (second.getChild (0)["ParameterId"].toString(), "Gain");
    EXPECT_EQ (switches.getChild (0).getChildWithName ("Connections").getNumChildren(), 0);
    // While the node has switch outputs, its ordinary target list stays unused.
    EXPECT_EQ (pma->getModulationTargetTree().getNumChildren(), 0);

    // Index 5 lies beyond the two outputs. The call still returns a connection, and the number of
    // links in both lists together stays at 1.
    EXPECT_TRUE (pma->addConnectionTo (5, gain).isObject());
    EXPECT_EQ (switches.getChild (0).getChildWithName ("Connections").getNumChildren() + second.getNumChildren(), 1);

    pma->getValueTree().removeChild (pma->getValueTree().getChildWithName ("ModulationTargets"), nullptr);
    EXPECT_TRUE (pma->getModulationTargetTree().hasType ("ModulationTargets"));
    // Comparing two ValueTrees checks that they are the same object, not that their contents
    // match. So the recreated list must really be the node's last child, not a detached tree.
    EXPECT_EQ (pma->getValueTree().getChild (pma->getValueTree().getNumChildren() - 1), pma->getModulationTargetTree());
}

/** A cable node passes on what drives its first parameter: that source is the connection's signal source. A cable
    that nothing drives has none, and neither has a loop of cables, which settles rather than sending without end.
*/
TEST_F (NetworkFixture, AConnectionOfACableNodeNamesTheSourceThatDrivesTheCable)
{
    const auto tree = makeNetwork ("net", makeNode ("container.chain", "net",
                                                    { makeNode ("core.peak", "peak"), makeNode ("control.pma", "a"), makeNode ("control.pma", "b"),
                                                      makeNode ("core.gain", "gain") }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    auto* peak = network->getNodeWithId ("peak");
    auto* a = network->getNodeWithId ("a");
    auto* b = network->getNodeWithId ("b");
    auto* gain = network->getNodeWithId ("gain");
    // Gives null for a var that holds no object, so a missing source compares equal to nullptr.
    const auto nodeOf = [] (const juce::var& v) { return dynamic_cast<NodeBase*> (v.getObject()); };

    const auto fromA = a->addConnectionTo (0, b->findParameterById ("Value"));
    auto* toB = dynamic_cast<ConnectionBase*> (fromA.getObject());
    ASSERT_NE (toB, nullptr);
    EXPECT_EQ (nodeOf (toB->getSourceNode (false)), a);
    EXPECT_EQ (nodeOf (toB->getSourceNode (true)), nullptr) << "nothing drives a";
    // The gain is no cable, so the search ends at the node itself.
    EXPECT_EQ (findSignalSourceNode (gain), gain);

    const auto fromPeak = peak->addConnectionTo (0, a->findParameterById ("Value"));
    const auto fromB = b->addConnectionTo (0, gain->findParameterById ("Gain"));
    auto* toGain = dynamic_cast<ConnectionBase*> (fromB.getObject());
    ASSERT_NE (toGain, nullptr);
    EXPECT_EQ (nodeOf (toGain->getSourceNode (false)), b);
    // The search goes from b to a, which drives b's Value, and on to peak, which drives a's. Peak
    // is no cable, so it stops there.
    EXPECT_EQ (nodeOf (toGain->getSourceNode (true)), peak) << "through a and b";

    // A target takes one source, so peak must let go of a's Value before b can drive it and close
    // the loop of a and b.
    peak->getValueTree().getChildWithName ("ModulationTargets").removeAllChildren (nullptr);
    b->addConnectionTo (0, a->findParameterById ("Value"));
    // Sends a value into the loop. Returning from this call is part of the test, as cables that
    // kept passing it on would not come back.
    a->findParameterById ("Multiply")->setValueWithUndo (0.5);
    EXPECT_EQ (findSignalSourceNode (a), nullptr);
    EXPECT_EQ (findSignalSourceNode (b), nullptr);

    const auto& root = network->getRootNode()->getValueTree();
    // The two nodes are siblings, so their nearest shared ancestor is the root's list of child
    // nodes, not the root itself.
    EXPECT_EQ (findCommonParentTree (a->getValueTree(), b->getValueTree()), root.getChildWithName ("Nodes"));
    EXPECT_EQ (findCommonParentTree (root, root), root.getParent()) << "a tree is no ancestor of itself";
}
} // namespace vexa::test
