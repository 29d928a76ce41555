/*
 * Builds small node networks and checks that values sent by control nodes reach the parameters
 * they are connected to. Helpers assemble juce::ValueTree descriptions, a DspNetwork is
 * constructed over them, and the tests then change parameters, properties or the tree itself and
 * read the targets back through receivedValue or gainPosition. A ValueTree is a shared handle, so
 * a tree kept by a test can still be used to edit the live network. Tests that read received
 * values call prepareToPlay first. Stored trees, undo, clone counts and a concurrent sender are
 * covered too.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/data/DynamicDataSlot.h"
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

    // A control.normaliser serves as the receiver because it has a "Value" parameter for
    // withConnection and receivedValue to address.
    juce::ValueTree valueNode (const juce::String& id) { return makeNode ("control.normaliser", id); }

    /** The value that the node's "Value" was last sent through its connection. */
    double receivedValue (DspNetwork& network, const juce::String& id)
    {
        // Reads the dynamic parameter behind "Value", the object a connection sends to. The chain
        // has no null checks, so the id must name an existing node that has such a parameter.
        return network.getNodeWithId (id)->findParameterById ("Value")->getDynamicParameter()->getDisplayValue();
    }

    // Gives access to the list inside a crossfader node. The reference points into the node's own
    // object, so it must not outlive the node or its network.
    parameter::dynamic_list& getOutputs (NodeBase& node)
    {
        // The cast is unchecked: the node has to be a "control.xfader", whose object is of exactly
        // this template type.
        return static_cast<Xfader*> (node.getObjectPtr())->holder;
    }

    // Adds a connection to the "Value" of the given node, creating "Connections" if needed. The
    // argument is a handle, so the caller's tree changes as well; the threaded test relies on that
    // and ignores the result.
    juce::ValueTree withConnection (juce::ValueTree switchTarget, const juce::String& nodeId)
    {
        switchTarget.getOrCreateChildWithName ("Connections", nullptr)
            .appendChild (juce::ValueTree ("Connection", { { "NodeId", nodeId }, { "ParameterId", "Value" } }), nullptr);
        return switchTarget;
    }
} // namespace

// Follows the number of outputs through three ways of setting it: stored "SwitchTargets", the
// "NumParameters" property and setNumOutputs. The list and the tree have to agree after each
// change, including after an undo.
TEST_F (NetworkFixture, AnOutputListFollowsItsCountAndUndoBringsTheOldOutputsBack)
{
    auto fader = makeNode ("control.xfader", "fader");
    // Given so that the test can see it disappear: once the node is built, its connections are
    // kept per output under "SwitchTargets".
    fader.appendChild (juce::ValueTree ("ModulationTargets"), nullptr);

    // The stored outputs count, whatever "NumParameters" says.
    auto counted = makeNode ("control.xfader", "counted");
    // Three bare children and no "NumParameters" property, so the expected count of 3 can only
    // come from this list, not from the default of two.
    juce::ValueTree stored ("SwitchTargets");

    for (int i = 0; i < 3; ++i)
        stored.appendChild (juce::ValueTree ("SwitchTarget"), nullptr);

    counted.appendChild (stored, nullptr);

    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { fader, counted })), false));
    auto* node = network->getNodeWithId ("fader");
    auto& outputs = getOutputs (*node);

    EXPECT_FALSE (node->getValueTree().getChildWithName ("ModulationTargets").isValid());
    EXPECT_EQ (outputs.getNumOutputs(), 2) << "a new crossfader starts with two";
    EXPECT_EQ ((int) node->getPropertyValue ("NumParameters"), 2);
    EXPECT_EQ (getOutputs (*network->getNodeWithId ("counted")).getNumOutputs(), 3);

    // Switched on after construction, so building the network and its two default outputs is not
    // something that undo could take back.
    network->setEnableUndoManager (true);
    node->setPropertyValue ("NumParameters", 3);
    EXPECT_EQ (outputs.getNumOutputs(), 3);

    // Separates the step from 2 to 3 from the step from 3 to 5. Without the new transaction both
    // would be undone together and the count would not stop at 3.
    network->getUndoManager()->beginNewTransaction();
    outputs.setNumOutputs (5);

    // This handle shares the node's live tree, so the checks after undo and after shrinking see
    // the current children without fetching it again.
    const auto switchTargets = node->getValueTree().getChildWithName ("SwitchTargets");
    ASSERT_EQ (switchTargets.getNumChildren(), 5);

    // Indices 3 and 4 are the outputs just added. Each has to come with its own empty
    // "Connections" child, ready to take a connection.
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

    // Shrinking has to remove the trees of the dropped outputs too; otherwise the stored count
    // would bring them back on the next load.
    outputs.setNumOutputs (1);
    EXPECT_EQ (switchTargets.getNumChildren(), 1);
}

// Connections name their targets by id, and here those nodes do not exist yet when the crossfader
// is loaded. The test shows that the outputs are still resolved, drive the right parameters and
// keep their last value when rebuilt.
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
    // A non-null parameter means that the connection to "a" was resolved although "a" is stored
    // after the fader.
    EXPECT_NE (getOutputs (*node).getOutput (0)->getHolder().getParameter(), nullptr);

    node->findParameterById ("Value")->setValueWithUndo (0.25);

    // With three outputs, 0.25 lies at 0.25 * (3 - 1) = 0.5, halfway between the first and the
    // second. Both therefore receive 0.5 and the third 0.
    EXPECT_NEAR (receivedValue (*network, "a"), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "b"), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "c"), 0.0, 1.0e-6);
    EXPECT_TRUE (getOutputs (*node).getOutput (1)->isConnectedTo (network->getNodeWithId ("b")->findParameterById ("Value")->getTreeWithValue()));

    // A rebuilt output starts at the value that it last sent.
    getOutputs (*node).rebuildMultiOutputSlots();
    // No new "Value" was set after the rebuild, so 0.5 can only be the carried-over value; a fresh
    // output starting at 0 would fail here.
    EXPECT_NEAR (getOutputs (*node).getLastValue (0), 0.5, 1.0e-6);
    EXPECT_NEAR (receivedValue (*network, "a"), 0.5, 1.0e-6);
}

/** Under the thread sanitizer this is the check that a sender never meets an output list while it is replaced. */
TEST_F (NetworkFixture, AnOutputListCanBeRebuiltWhileAnotherThreadSendsThroughIt)
{
    // A single receiver is enough, since the contention is over the output list and not over the
    // targets.
    auto root = makeNode ("container.chain", "net", { makeNode ("control.xfader", "fader"), valueNode ("a") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    auto& outputs = getOutputs (*network->getNodeWithId ("fader"));
    outputs.setNumOutputs (3);
    // Edits the live tree of output 0. That output survives both counts used below, 5 and 2, so
    // "a" stays connected while the list is replaced.
    withConnection (network->getNodeWithId ("fader")->getValueTree().getChildWithName ("SwitchTargets").getChild (0), "a");

    std::atomic<bool> stop { false };
    // The lambda captures the locals by reference, so the thread has to be joined before they go
    // out of scope.
    std::thread sender (
        [&]
        {
            // Sends to indices 0 to 7 while the list holds between 2 and 5 outputs, so call also
            // has to cope with an index beyond the end.
            for (int i = 0; ! stop; ++i)
                for (int k = 0; k < 8; ++k)
                    outputs.call (k, (double) (i % 100) / 100.0);
        });

    // Alternates between 5 and 2 outputs. The last index, 199, is odd, which leaves 2 for the
    // final check.
    for (int i = 0; i < 200; ++i)
        outputs.setNumOutputs (i % 2 == 0 ? 5 : 2);

    // The flag ends the sender's loop and join waits for its last send, so the count is read with
    // no other thread running.
    stop = true;
    sender.join();
    EXPECT_EQ (outputs.getNumOutputs(), 2);
}

// Covers the spread of one value over the clones, its update when clones are added or the count
// drops, and the two kinds of connection that are refused.
TEST_F (NetworkFixture, ACloneCableSendsEachCloneItsOwnValueAndFollowsTheCloneCount)
{
    auto cloneTree = makeNode ("container.clone", "clone");
    juce::ValueTree nodes ("Nodes");

    for (int i = 0; i < 5; ++i)
        nodes.appendChild (makeNode ("container.chain", "c" + juce::String (i), { valueNode ("v" + juce::String (i)) }), nullptr);

    cloneTree.appendChild (nodes, nullptr);
    // The cable is placed before the container, and "outside" is a sibling of the container, to be
    // used later as a target that is not cloned.
    auto root = makeNode ("container.chain", "net", { makeNode ("control.clone_cable", "cable"), cloneTree, valueNode ("outside") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->prepareToPlay (44100.0, 512.0);

    auto* clone = dynamic_cast<CloneNode*> (network->getNodeWithId ("clone"));
    auto* cable = network->getNodeWithId ("cable");
    clone->findParameterById ("NumClones")->setValueWithUndo (5.0);

    // One connection to the parameter in the first clone is enough: the holder finds the matching
    // parameter in the other clones, hence the five targets expected below.
    cable->addConnectionTo ({}, network->getNodeWithId ("v0")->findParameterById ("Value"));
    // This local hides the fixture's holder from here on. The network was constructed with the
    // fixture's one above, so the order matters.
    auto* holder = dynamic_cast<parameter::clone_holder*> (dynamic_cast<InterpretedCableNode*> (cable)->getParameterHolder());
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getNumCloneTargets(), 5);

    // Clone i of five receives i / (5 - 1) of the value 1.0: 0, 0.25, 0.5, 0.75 and 1.
    cable->findParameterById ("Value")->setValueWithUndo (1.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (receivedValue (*network, "v" + juce::String (i)), i * 0.25, 1.0e-6) << i;

    // A sixth clone gets a target of its own; the count follows once the container reports it.
    nodes.appendChild (makeNode ("container.chain", "c5", { valueNode ("v5") }), nullptr);
    EXPECT_EQ (holder->getNumCloneTargets(), 6);
    EXPECT_NEAR (receivedValue (*network, "v5"), 1.0, 1.0e-6);

    clone->findParameterById ("NumClones")->setValueWithUndo (3.0);
    // With three clones the third is the last: 2 / (3 - 1) = 1, where it had 0.5 with five.
    // "Value" was not set again, so the change of count alone has to resend.
    EXPECT_NEAR (receivedValue (*network, "v2"), 1.0, 1.0e-6);

    // Only the first clone can be connected, and only nodes inside a clone container.
    auto targets = cable->getValueTree().getChildWithName ("ModulationTargets");
    // Clears the earlier connection first, so that a target count of 0 below shows that the new
    // one was refused.
    targets.removeAllChildren (nullptr);
    cable->addConnectionTo ({}, network->getNodeWithId ("v2")->findParameterById ("Value"));
    EXPECT_EQ (holder->getNumCloneTargets(), 0);
    // This error is filed under the clone container, while the one for a target outside of it is
    // filed under that target node.
    EXPECT_TRUE (network->getErrorList().getErrorMessage (clone).contains ("You need to connect the first clone"));

    targets.removeAllChildren (nullptr);
    cable->addConnectionTo ({}, network->getNodeWithId ("outside")->findParameterById ("Value"));
    EXPECT_TRUE (network->getErrorList().getErrorMessage (network->getNodeWithId ("outside")).contains ("Can't connect clone source to uncloned node"));
    EXPECT_EQ (holder->getNumCloneTargets(), 0);
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
    // Appends without looking for an existing entry, so use it once per parameter and node. It
    // returns the same tree, which lets calls be nested.
    juce::ValueTree withValue (juce::ValueTree node, const juce::String& parameter, double value)
    {
        node.getOrCreateChildWithName ("Parameters", nullptr)
            .appendChild (juce::ValueTree ("Parameter", { { "ID", parameter }, { "Value", value } }), nullptr);
        return node;
    }

    juce::ValueTree withProperty (juce::ValueTree node, const juce::String& id, const juce::var& value)
    {
        node.getOrCreateChildWithName ("Properties", nullptr).appendChild (juce::ValueTree ("Property", { { "ID", id }, { "Value", value } }), nullptr);
        return node;
    }

    // The child must not have a parent yet, because a ValueTree can belong to one parent at a
    // time.
    juce::ValueTree parentOf (const juce::Identifier& type, juce::ValueTree child)
    {
        juce::ValueTree parent (type);
        parent.appendChild (child, nullptr);
        return parent;
    }

    juce::ValueTree gainConnection (const juce::String& nodeId)
    {
        return juce::ValueTree ("Connection", { { "NodeId", nodeId }, { "ParameterId", "Gain" } });
    }

    /** A stored network: a clone_cable spreading 1 over the gains of five clones, and an xfader at 0.25 over three gains. */
    juce::ValueTree makeCloneAndFaderNetwork()
    {
        // The cable is stored with a count of 1 although the container has 5 clones. The values
        // expected after loading need the container's count to win.
        auto cable = withValue (withValue (withValue (makeNode ("control.clone_cable", "cable"), "NumClones", 1.0), "Value", 1.0), "Gamma", 0.0);
        // Just the connection to the first clone is stored; "g1" to "g4" have to be found from it
        // during loading.
        cable.appendChild (parentOf ("ModulationTargets", gainConnection ("g0")), nullptr);

        auto clone = withValue (makeNode ("container.clone", "clone"), "NumClones", 5.0);
        juce::ValueTree nodes ("Nodes");

        for (int i = 0; i < 5; ++i)
            nodes.appendChild (makeNode ("container.chain", "c" + juce::String (i), { makeNode ("core.gain", "g" + juce::String (i)) }), nullptr);

        clone.appendChild (nodes, nullptr);

        auto fader = withProperty (withValue (makeNode ("control.xfader", "fader"), "Value", 0.25), "NumParameters", 3);
        juce::ValueTree outputs ("SwitchTargets");

        for (int k = 0; k < 3; ++k)
            outputs.appendChild (parentOf ("SwitchTarget", parentOf ("Connections", gainConnection ("x" + juce::String (k)))), nullptr);

        fader.appendChild (outputs, nullptr);

        return makeNetwork ("net", makeNode ("container.chain", "net",
                                             { cable, clone, fader, makeNode ("core.gain", "x0"), makeNode ("core.gain", "x1"), makeNode ("core.gain", "x2") }));
    }

    /** The value a gain's "Gain" was last sent, as a position in its range. */
    double gainPosition (DspNetwork& network, const juce::String& id)
    {
        // A gain's display value is in the units of its own range. Normalising it gives a position
        // from 0 to 1, which can be compared with what the cable or fader sent.
        auto target = network.getNodeWithId (id)->findParameterById ("Gain")->getDynamicParameter();
        return target->getRange().toNormalised (target->getDisplayValue());
    }
} // namespace

// Loads the handwritten tree, then a copy of what the first network made of it, and expects equal
// results without setting a parameter. A third network then checks a change of clone count and the
// removal of the cable.
TEST_F (NetworkFixture, AStoredCloneAndFaderNetworkDrivesItsTargetsAgainOnceRebuilt)
{
    auto stored = makeCloneAndFaderNetwork();

    for (int pass = 0; pass < 2; ++pass)
    {
        DspNetwork::Ptr network (new DspNetwork (holder, stored, false));
        network->setNumChannels (2);
        network->prepareToPlay (44100.0, 512.0);

        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (gainPosition (*network, "g" + juce::String (i)), i * 0.25, 1.0e-6) << "pass " << pass << ", clone " << i;

        for (auto [id, expected] : { std::pair { "x0", 0.5 }, std::pair { "x1", 0.5 }, std::pair { "x2", 0.0 } })
            EXPECT_NEAR (gainPosition (*network, id), expected, 1.0e-6) << "pass " << pass << ", " << id;

        EXPECT_EQ (network->getErrorList().getNumErrors(), 0) << network->getErrorList().getErrorMessage();

        // The deep copy is detached from this network, which is released at the end of the pass,
        // so the next one starts from data of its own.
        stored = network->getValueTree().createCopy();
    }

    DspNetwork::Ptr network (new DspNetwork (holder, stored, false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    auto* clone = network->getNodeWithId ("clone");
    // The spread is now over three clones: "g1" moves from 0.25 to 1 / 2 = 0.5 and "g2" from 0.5
    // to 2 / 2 = 1.
    clone->findParameterById ("NumClones")->setValueWithUndo (3.0);

    EXPECT_NEAR (gainPosition (*network, "g1"), 0.5, 1.0e-6);
    EXPECT_NEAR (gainPosition (*network, "g2"), 1.0, 1.0e-6);

    // The cable goes: the container must not call it any more.
    auto cableTree = network->getNodeWithId ("cable")->getValueTree();
    // The tree leaves its parent before deleteIfUnused is called, since a node still in the
    // network's tree would count as used. The local handle keeps the tree itself alive.
    cableTree.getParent().removeChild (cableTree, nullptr);
    network->deleteIfUnused ("cable");
    EXPECT_EQ (network->getNodeWithId ("cable"), nullptr);

    // Changing the count and then removing the fifth clone both make the container report to its
    // listeners. A cable still registered there would be called after its deletion.
    clone->findParameterById ("NumClones")->setValueWithUndo (5.0);
    clone->getValueTree().getChildWithName ("Nodes").removeChild (4, nullptr);
    EXPECT_EQ (dynamic_cast<NodeContainer*> (clone)->getChildren().size(), 4u);
}

// Edits to connections are mirrored between clones, in both directions of change: one is added in
// the middle clone and later removed in the first.
TEST_F (NetworkFixture, AConnectionMadeInOneCloneIsMadeAtTheSamePlaceInTheOthers)
{
    auto clone = makeNode ("container.clone", "clone");
    juce::ValueTree nodes ("Nodes");

    for (int i = 0; i < 3; ++i)
        nodes.appendChild (makeNode ("container.chain", "c" + juce::String (i),
                                     { makeNode ("control.normaliser", "a" + juce::String (i)), makeNode ("core.gain", "b" + juce::String (i)) }),
                           nullptr);

    clone.appendChild (nodes, nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { clone })), false));
    network->prepareToPlay (44100.0, 512.0);

    // Made in the second clone on purpose, so the copies have to reach the clone before it as well
    // as the one after it.
    network->getNodeWithId ("a1")->addConnectionTo ({}, network->getNodeWithId ("b1")->findParameterById ("Gain"));

    for (int i = 0; i < 3; ++i)
    {
        const auto targets = network->getNodeWithId ("a" + juce::String (i))->getValueTree().getChildWithName ("ModulationTargets");
        ASSERT_EQ (targets.getNumChildren(), 1) << i;
        // The copied connection must name the node at the same place in its own clone: "a0" to
        // "b0" and "a2" to "b2", not "b1" everywhere.
        EXPECT_EQ (targets.getChild (0)["NodeId"].toString(), "b" + juce::String (i));
    }

    // The removal goes straight through the tree of another clone than the one where the
    // connection was made, and it has to empty the other two as well.
    auto firstTargets = network->getNodeWithId ("a0")->getValueTree().getChildWithName ("ModulationTargets");
    firstTargets.removeChild (0, nullptr);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (network->getNodeWithId ("a" + juce::String (i))->getValueTree().getChildWithName ("ModulationTargets").getNumChildren(), 0) << i;
}
// Compares the registered control types with a fixed list and creates each one, in a monophonic
// and in a polyphonic network.
TEST_F (NetworkFixture, TheControlFamilyListsItsTypesInOrderWithTheirPolyphonicForms)
{
    // The comparison below includes the order, so a type that is added or moved in the factory
    // needs the same change here.
    const juce::StringArray ids { "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang", "change",
                                  "delay_cable", "pack_resizer", "pack2_writer", "pack3_writer", "pack4_writer", "pack5_writer",
                                  "pack6_writer", "pack7_writer", "pack8_writer", "sliderbank", "cable_pack", "cable_table",
                                  "normaliser", "random", "input_toggle", "converter", "clone_forward", "clone_cable", "clone_pack",
                                  "xfader", "xy", "resetter", "smoothed_parameter", "smoothed_parameter_unscaled", "midi", "timer",
                                  "midi_cc", "voice_bang", "file_analyser", "tempo_sync", "transport", "ppq" };
    // Used just for lookup, so its order does not matter. Each name must also be in ids, or it
    // would not be tested.
    const juce::StringArray polyphonicIds { "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang",
                                            "change", "delay_cable", "smoothed_parameter", "smoothed_parameter_unscaled", "timer",
                                            "tempo_sync", "transport", "ppq" };

    for (const auto polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), polyphonic));
        juce::StringArray listed;

        for (const auto& path : network->getListOfAllAvailableModuleIds())
            if (path.startsWith ("control."))
                listed.add (path.fromFirstOccurrenceOf (".", false, false));

        EXPECT_EQ (listed, ids);

        for (const auto& id : ids)
        {
            auto* node = dynamic_cast<NodeBase*> (network->create ("control." + id, "").getObject());
            ASSERT_NE (node, nullptr) << id;
            // A cable node's wrapper says it is monophonic; the type that it hosts tells.
            const auto isPoly = [&]
            {
                if (auto* cable = dynamic_cast<InterpretedCableNode*> (node))
                    return cable->getHostedTraits().isPoly;

                return node->isPolyphonic();
            }();

            // Both conditions are needed: "blend" is polyphonic in the second pass only, and
            // "xfader" in neither.
            EXPECT_EQ (isPoly, polyphonic && polyphonicIds.contains (id)) << id;
        }
    }
}

// Ties the slider data to the outputs: the pack takes its size from the number of outputs, and
// each output sends "Value" times its slider.
TEST_F (NetworkFixture, ASliderBankHasASliderForEachOutputAndScalesItsValueByThem)
{
    auto bank = makeNode ("control.sliderbank", "bank");
    juce::ValueTree switchTargets ("SwitchTargets");

    for (const auto* target : { "a", "b", "c" })
        switchTargets.appendChild (withConnection (juce::ValueTree ("SwitchTarget"), target), nullptr);

    bank.appendChild (switchTargets, nullptr);
    juce::ValueTree properties ("Properties");
    properties.appendChild (juce::ValueTree ("Property", { { "ID", "NumParameters" }, { "Value", 3 } }), nullptr);
    bank.appendChild (properties, nullptr);

    auto root = makeNode ("container.chain", "net", { bank, valueNode ("a"), valueNode ("b"), valueNode ("c") });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->prepareToPlay (44100.0, 512.0);

    auto* node = network->getNodeWithId ("bank");
    // The reference cast throws if the node is not a WrapperNode, while the pointer cast gives
    // null for another kind of data, which the next check catches.
    auto* pack = dynamic_cast<SliderPackData*> (dynamic_cast<WrapperNode&> (*node).getDataSlot()->getCurrentlyUsedData());
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->getNumSliders(), 3) << "as many sliders as outputs";

    // Sets the sliders to 0.2, 0.4 and 0.6. Synchronous notification lets the node hear of each
    // change before setValue returns.
    for (int i = 0; i < 3; ++i)
        pack->setValue (i, 0.2f * (float) (i + 1), juce::sendNotificationSync);

    // Each slider scales the same 0.5: 0.5 * 0.2 = 0.1, 0.5 * 0.4 = 0.2 and 0.5 * 0.6 = 0.3.
    node->findParameterById ("Value")->setValueWithUndo (0.5);

    for (const auto& [id, expected] : { std::pair { "a", 0.1 }, { "b", 0.2 }, { "c", 0.3 } })
        EXPECT_NEAR (receivedValue (*network, id), expected, 1.0e-6) << id;

    // "Value" stays at 0.5, so "b" has to be resent as 0.5 * 1.0 = 0.5 by the slider's change
    // alone, and "a" keeps its 0.1.
    pack->setValue (1, 1.0f, juce::sendNotificationSync);
    EXPECT_NEAR (receivedValue (*network, "b"), 0.5, 1.0e-6) << "a moved slider resends its output";
    EXPECT_NEAR (receivedValue (*network, "a"), 0.1, 1.0e-6);

    // The pack is resized in place: the pointer obtained above is still used to check the new
    // sizes, first growing to 5 and then shrinking to 2.
    node->setPropertyValue ("NumParameters", 5);
    EXPECT_EQ (pack->getNumSliders(), 5) << "the sliders follow the outputs";
    node->setPropertyValue ("NumParameters", 2);
    EXPECT_EQ (pack->getNumSliders(), 2) << "as they go";
}

} // namespace vexa::test
