/*
 * Checks how single nodes behave inside a live network: the defaults they fill in, the values and
 * ranges they send to targets, the errors they lose, the load they report and the script calls
 * they answer. Most tests share a fixture that builds one small nested graph; they fetch a node by
 * its id, then act on its methods or write straight to its value tree. Nodes follow their trees at
 * once, so a check can stand right after the change. Two tests build their own graph, one for a
 * cloner and one for a connection whose target comes later.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/runtime/parameter/DynamicParameter.h"

namespace vexa::test
{
using namespace nodalis;

namespace
{
/** A chain "net" holding a chain "inner" with "a" and "b", and a gain "gain" after it. */
struct Nodes : NetworkFixture
{
    Nodes()
    {
        // The bypass is stored before the network is built, so the node "b" finds it when it is
        // made and has to keep it instead of writing its default.
        auto stored = makeNode ("core.gain", "b");
        stored.setProperty ("Bypassed", true, nullptr);
        network = new DspNetwork (
            holder,
            makeNetwork ("net", makeNode ("container.chain", "net",
                                          { makeNode ("container.chain", "inner", { makeNode ("core.gain", "a"), stored }),
                                            makeNode ("core.gain", "gain") })),
            false);
    }

    // The lookup is dereferenced without a check, so the id must belong to a node that the network
    // knows. A node taken out of its parent can still be looked up here.
    NodeBase& node (const char* id) const { return *network->getNodeWithId (id); }
    // A ValueTree is a handle to shared data, so appending to the result changes the live graph
    // and makes the network create a node.
    juce::ValueTree rootNodes() const { return node ("net").getValueTree().getChildWithName ("Nodes"); }

    // Takes the route of a script: the method is found by its name on the dynamic object, and both
    // arguments and result are vars. A returned object therefore has to be cast before it is used.
    juce::var call (NodeBase& n, const char* method, std::initializer_list<juce::var> arguments = {}) const
    {
        const std::vector<juce::var> list (arguments);
        return n.callMethod (method, list);
    }

    // The var must hold an array of nodes, since neither the array pointer nor the cast is
    // checked. The order is kept, so a comparison with the result checks the order of the nodes
    // too.
    static juce::StringArray idsOf (const juce::var& list)
    {
        juce::StringArray ids;

        for (const auto& entry : *list.getArray())
            ids.add (dynamic_cast<NodeBase*> (entry.getObject())->getId());

        return ids;
    }

    // A member of the derived fixture, so this reference is given up before the base fixture's
    // holder, which the network was built with, is destroyed.
    DspNetwork::Ptr network;
};

/** A runtime target that counts the values it is given. */
struct Counter
{
    void set (double value)
    {
        ++calls;
        last = value;
    }

    // The target stores the address of this counter, so no value may be sent through it once the
    // counter is gone.
    parameter::dynamic_base::Ptr makeTarget() { return new parameter::dynamic_base (ParameterCallback::bind<&Counter::set> (this)); }

    // Counting the calls shows a repeated send even when the value stays the same.
    int calls = 0;
    double last = 0.0;
};
} // namespace

TEST_F (Nodes, ANodeFillsItsDefaultsAndTakesAStoredBypass)
{
    const auto tree = node ("gain").getValueTree();
    // A missing property would also read as false, so its presence is asserted before its value.
    ASSERT_TRUE (tree.hasProperty ("Bypassed"));
    EXPECT_FALSE ((bool) tree["Bypassed"]);
    // The type is checked apart from the value: a missing property is void and would convert to 0
    // and to an empty string as well.
    EXPECT_TRUE (tree["NodeColour"].isInt());
    EXPECT_EQ ((int) tree["NodeColour"], 0);
    EXPECT_TRUE (tree["Comment"].isString());
    EXPECT_EQ (tree["Comment"].toString(), "");
    EXPECT_FALSE (node ("gain").isBypassed());
    EXPECT_TRUE (node ("b").isBypassed());

    // With undo on, the bypass of a node added later can be undone; its colour and comment are no step of their own.
    network->setEnableUndoManager (true);
    // Opens a fresh transaction, so that the undo below takes back what the new node records and
    // nothing from before.
    network->getUndoManager (true)->beginNewTransaction();
    auto late = makeNode ("core.gain", "late");
    // The append itself is made without an undo manager. The undo therefore leaves the node in the
    // graph and takes back just what the node recorded while it was made.
    rootNodes().appendChild (late, nullptr);
    ASSERT_NE (network->getNodeWithId ("late"), nullptr);
    ASSERT_TRUE (late.hasProperty ("Bypassed"));
    ASSERT_TRUE (network->undo());
    EXPECT_FALSE (late.hasProperty ("Bypassed"));
    EXPECT_TRUE (late.hasProperty ("NodeColour"));
    EXPECT_TRUE (late.hasProperty ("Comment"));
}

TEST_F (Nodes, EachPrepareSendsTheValuesOfTheParametersThatNoConnectionDrives)
{
    Counter counter;
    auto* gain = node ("gain").findParameterById ("Gain");
    // The value is written before there is a target, so the counter can only learn of it when the
    // target is attached.
    gain->getTreeWithValue().setProperty ("Value", -6.0, nullptr);
    // Attaching sends the current value at once, which is the first call. The count then goes to 2
    // with the first prepare, to 3 with the second, and stays at 3 once the parameter is marked as
    // automated.
    gain->setDynamicParameter (counter.makeTarget());
    ASSERT_EQ (counter.calls, 1);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 256.0);
    EXPECT_EQ (counter.calls, 2);
    EXPECT_EQ (counter.last, -6.0);
    network->prepareToPlay (48000.0, 256.0);
    EXPECT_EQ (counter.calls, 3);

    // The flag alone holds the value back: no connection is made here, so the prepare goes by the
    // property and not by a search for a source.
    gain->getTreeWithValue().setProperty ("Automated", true, nullptr);
    network->prepareToPlay (44100.0, 256.0);
    EXPECT_EQ (counter.calls, 3);
}

TEST_F (Nodes, ANodeTakenOutOfItsParentLosesItsErrorsAndThoseOfItsChildrenButConnectionAndBypassOnes)
{
    // Each of the four nodes gets an error of a different kind, so that what is left after a
    // removal depends on the kind alone.
    auto& errors = network->getErrorList();
    errors.recordError (node ("a"), { ErrorCode::ChannelMismatch, 2, 1 });
    errors.recordError (node ("b"), { ErrorCode::ConnectionTypeMismatch, 0, 1 });
    errors.recordError (node ("gain"), { ErrorCode::SoftBypassRequired });
    errors.recordError (node ("inner"), { ErrorCode::BlockSizeMismatch, 512, 64 });

    // Only the parent is detached. "a" and "b" keep their place inside it, so their errors can
    // only be handled by walking down from "inner".
    node ("inner").setParentNode (nullptr);
    EXPECT_TRUE (errors.getErrorMessage (&node ("inner")).isEmpty());
    EXPECT_TRUE (errors.getErrorMessage (&node ("a")).isEmpty());
    EXPECT_TRUE (errors.getErrorMessage (&node ("b")).isNotEmpty());

    // This node is taken out directly, and its bypass error stays all the same.
    node ("gain").setParentNode (nullptr);
    EXPECT_TRUE (errors.getErrorMessage (&node ("gain")).isNotEmpty());
}

TEST_F (Nodes, AProfiledBlockIsMeasuredAndCountedAndAnUnprofiledOneIsNot)
{
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    auto& gain = node ("gain");
    // Preparing the network must not count as a measurement.
    EXPECT_EQ (gain.getCpuUsage(), 0.0);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // The unprofiled block comes first, while the stored size is still 0; after a profiled block a
    // size of 512 would say nothing about this one.
    network->process (buffer);
    EXPECT_EQ (gain.getLastBlockSize(), 0);
    EXPECT_EQ (gain.getCpuUsage(), 0.0);

    network->setCpuProfilingEnabled (true);
    network->process (buffer);
    EXPECT_EQ (gain.getLastBlockSize(), 512);
    // The time depends on the machine, so nothing but its sign can be checked.
    EXPECT_GE (gain.getCpuUsage(), 0.0);
    // The factor 0.001 turns milliseconds into seconds, which are set against the length of the
    // block. 512 samples at 44100 Hz last about 11.61 ms, so a usage of 1.161 ms would give 10 and
    // the text " - 10.0%".
    const auto percent = gain.getCpuUsage() * 0.001 / (512.0 / 44100.0) * 100.0;
    EXPECT_EQ (gain.getCpuUsageText(), " - " + juce::String (percent, 1) + "%");

    network->setCpuProfilingEnabled (false);
    // A length other than 512 shows that an unprofiled block leaves the stored size alone.
    juce::AudioBuffer<float> shorter (2, 128);
    shorter.clear();
    network->process (shorter);
    EXPECT_EQ (gain.getLastBlockSize(), 512);
}

TEST_F (Nodes, APropertyValueObjectFollowsItsEntryAtOnceAndWritesWithUndo)
{
    auto& gain = node ("gain");
    gain.getPropertyTree().appendChild (juce::ValueTree ("Property", { { "ID", "Mode" }, { "Value", "Fast" } }), nullptr);
    network->setEnableUndoManager (true);
    network->getUndoManager (true)->beginNewTransaction();

    auto value = gain.getPropertyValueObject ("Mode");
    EXPECT_EQ (value.toString(), "Fast");

    struct Heard : juce::Value::Listener
    {
        void valueChanged (juce::Value& v) override { texts.add (v.toString()); }
        juce::StringArray texts;
    } heard;

    value.addListener (&heard);
    gain.setPropertyValue ("Mode", "Slow");
    // No message loop runs between the two lines, so the text can only be here if the listener was
    // called from within setPropertyValue. Joining the texts also shows that it was called once.
    EXPECT_EQ (heard.texts.joinIntoString ("|"), "Slow");
    // Puts "Slow" and "Quiet" into separate transactions. In a shared one the undo would go back
    // to "Fast".
    network->getUndoManager (true)->beginNewTransaction();

    value = "Quiet";
    EXPECT_EQ (gain.getPropertyValue ("Mode").toString(), "Quiet");
    network->getUndoManager (true)->beginNewTransaction();
    ASSERT_TRUE (network->undo());
    EXPECT_EQ (gain.getPropertyValue ("Mode").toString(), "Slow");
    // The listener was declared after the value and is destroyed before it, so it is taken off
    // first.
    value.removeListener (&heard);

    // An unknown id gives a value that is tied to no entry: it starts void, and writing 3 to it
    // makes no entry in the node.
    auto none = gain.getPropertyValueObject ("Nothing");
    EXPECT_TRUE (none.getValue().isVoid());
    none = 3;
    EXPECT_FALSE (gain.hasProperty ("Nothing"));
}

/** A node that asks past the loading state gets the manager while its network loads, as long as undo is on and the
    manager is not itself undoing; the plain answer has none while loading.
*/
TEST_F (Nodes, ANodeThatAsksPastTheLoadingGetsTheManagerWhileItsNetworkLoads)
{
    auto& gain = node ("gain");
    EXPECT_EQ (gain.getNetworkUndoManager (true), nullptr) << "undo is off";

    network->setEnableUndoManager (true);
    auto* manager = network->getUndoManager (true);

    {
        // The network counts as loading until this object leaves the scope, so the same question
        // has a different answer after the brace.
        const DspNetwork::ScopedLoading loading (*network);
        EXPECT_EQ (gain.getNetworkUndoManager (false), nullptr);
        EXPECT_EQ (gain.getNetworkUndoManager (true), manager);
    }

    EXPECT_EQ (gain.getNetworkUndoManager (false), manager);

    // An action whose undo asks the node for its manager, which gives a view from inside a running
    // undo. Its perform must return true, or the manager would not keep the action.
    struct Ask : juce::UndoableAction
    {
        explicit Ask (NodeBase& n) : node (n) {}
        bool perform() override { return true; }

        bool undo() override
        {
            duringUndo = node.getNetworkUndoManager (true);
            return true;
        }

        NodeBase& node;
        juce::UndoManager* duringUndo = nullptr;
    };

    // The manager takes ownership of the action. The raw pointer can still be read after the undo,
    // because an undone action is kept for a redo.
    auto* ask = new Ask (gain);
    manager->perform (ask);
    // Starts from a pointer that isn't null, so the check below also fails if the undo never ran.
    ask->duringUndo = manager;
    manager->undo();
    EXPECT_EQ (ask->duringUndo, nullptr) << "nothing is recorded while the manager undoes";
    network->setEnableUndoManager (false);
}

TEST_F (NetworkFixture, ANodeKnowsWhetherAClonerHoldsIt)
{
    DspNetwork::Ptr network (new DspNetwork (
        holder,
        makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("container.clone", "clone", { makeNode ("container.chain", "c1", { makeNode ("core.gain", "g") }) }), makeNode ("core.gain", "outside") })),
        false));

    // Depth does not matter: "c1" is a child of the cloner and "g" a grandchild.
    for (const auto* id : { "g", "c1" })
        EXPECT_TRUE (network->getNodeWithId (id)->isInsideClone()) << id;

    // The cloner does not count as being inside itself, and neither its sibling nor its parent is
    // inside.
    for (const auto* id : { "clone", "outside", "net" })
        EXPECT_FALSE (network->getNodeWithId (id)->isInsideClone()) << id;
}

TEST_F (Nodes, AScriptMovesANodeIntoTheRootByTheNetworkAndOutOfTheGraphByAPlainNode)
{
    auto& a = node ("a");
    // Given the network itself, the call uses the root chain as the parent. Index 0 puts "a" in
    // front of "inner".
    call (a, "setParent", { juce::var (network.get()), 0 });
    EXPECT_EQ (rootNodes().getChild (0), a.getValueTree());

    // "gain" has no place for children, so instead of failing the call leaves the node without a
    // parent. The node object stays alive and is put back below.
    call (a, "setParent", { "gain", 0 });
    EXPECT_FALSE (a.getValueTree().getParent().isValid());
    EXPECT_FALSE (a.isInNetwork (true));

    // An index past the end means the end: "inner" holds just "b" by now, so 99 becomes 1.
    call (a, "setParent", { "inner", 99 });
    EXPECT_EQ (a.getValueTree().getParent(), node ("inner").getValueTree().getChildWithName ("Nodes"));
    EXPECT_EQ (a.getIndexInParent(), 1);
}

TEST_F (Nodes, AScriptFindsParametersByNameOrIndexAndAContainerMakesTheOnesItLacks)
{
    auto& gain = node ("gain");
    EXPECT_EQ (call (gain, "getParameter", { "Gain" }).getObject(), gain.findParameterById ("Gain"));
    EXPECT_EQ (call (gain, "getParameter", { 0 }).getObject(), gain.getParameterAt (0));
    EXPECT_TRUE (call (gain, "getParameter", { "Nothing" }).isVoid());
    // The count is the first index past the last parameter. It gives void, as -1 does, and makes
    // nothing, as this node is no container.
    EXPECT_TRUE (call (gain, "getParameter", { gain.getNumParameters() }).isVoid());
    EXPECT_TRUE (call (gain, "getParameter", { -1 }).isVoid());

    auto& inner = node ("inner");
    const auto made = call (inner, "getParameter", { "Depth" });
    auto* depth = dynamic_cast<Parameter*> (made.getObject());
    ASSERT_NE (depth, nullptr);
    EXPECT_EQ (depth->getId(), "Depth");

    const auto tree = depth->getTreeWithValue();
    EXPECT_EQ (tree.getParent(), inner.getValueTree().getChildWithName ("Parameters"));
    // What a container gives a parameter it makes up: a continuous range from 0 to 1, and a value
    // at the upper end, not at 0.
    const std::pair<const char*, double> values[] = {
        { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "StepSize", 0.0 }, { "SkewFactor", 1.0 }, { "Value", 1.0 }
    };

    for (const auto& [id, value] : values)
        EXPECT_EQ ((double) tree[id], value) << id;

    // The text is compared as a whole, so the order of the keys and the way the numbers are
    // written count too.
    EXPECT_EQ (juce::JSON::toString (depth->callMethod ("getRangeObject", std::vector<juce::var>()), true),
               R"({"MinValue": 0.0, "MaxValue": 1.0, "SkewFactor": 1.0, "StepSize": 0.0, "Inverted": false})");
    // The second request finds the parameter made by the first one instead of making another.
    EXPECT_EQ (call (inner, "getParameter", { "Depth" }).getObject(), depth);
}

TEST_F (Nodes, AScriptListsTheChildNodesDirectOrAllAndSetsAnEntryAndATreePropertyOfOneName)
{
    EXPECT_EQ (idsOf (call (node ("net"), "getChildNodes", { false })), juce::StringArray ({ "inner", "gain" }));
    // With true the walk goes depth first: the children of "inner" come right after it and before
    // its sibling "gain".
    EXPECT_EQ (idsOf (call (node ("net"), "getChildNodes", { true })), juce::StringArray ({ "inner", "a", "b", "gain" }));
    // A node without children of its own kind of list still answers with an empty array, not with
    // void.
    EXPECT_EQ (call (node ("gain"), "getChildNodes", { true }).getArray()->size(), 0);

    auto& gain = node ("gain");
    gain.getPropertyTree().appendChild (juce::ValueTree ("Property", { { "ID", "Comment" }, { "Value", "entry" } }), nullptr);
    // "Comment" is now both an entry and a default property of the tree, and one call writes both.
    call (gain, "set", { "Comment", "both" });
    EXPECT_EQ (gain.getPropertyValue ("Comment").toString(), "both");
    EXPECT_EQ (gain.getValueTree()["Comment"].toString(), "both");

    // A name that is neither an entry nor a tree property is dropped; nothing new is made for it.
    call (gain, "set", { "Folded", true });
    EXPECT_FALSE (gain.getValueTree().hasProperty ("Folded"));
    call (gain, "set", { "NodeColour", 5 });
    EXPECT_EQ ((int) gain.getValueTree()["NodeColour"], 5);
    EXPECT_FALSE (gain.hasProperty ("NodeColour"));
}

TEST_F (Nodes, ARangeChangeReachesTheTargetAndAScriptSetsOnlyTheFourRangeProperties)
{
    Counter counter;
    auto* gain = node ("gain").findParameterById ("Gain");
    gain->setDynamicParameter (counter.makeTarget());
    auto target = gain->getDynamicParameter();

    // "MidPoint" is not among the names the call accepts, so the tree stays without it.
    gain->callMethod ("setRangeProperty", std::vector<juce::var> { "MidPoint", 0.3 });
    EXPECT_FALSE (gain->getTreeWithValue().hasProperty ("MidPoint"));

    gain->callMethod ("setRangeProperty", std::vector<juce::var> { "MaxValue", 2.0 });
    EXPECT_EQ ((double) gain->getTreeWithValue()["MaxValue"], 2.0);
    EXPECT_EQ (target->getRange().end, 2.0);

    // Written straight to the tree, so the target has to follow the tree itself and not just the
    // script call above.
    gain->getTreeWithValue().setProperty ("StepSize", 0.5, nullptr);
    EXPECT_EQ (target->getRange().interval, 0.5);

    // The ends stored the other way round make the range inverted.
    gain->getTreeWithValue().setProperty ("MinValue", 3.0, nullptr);
    // The maximum is 2.0 by now, so a minimum of 3.0 gives a range from 2 to 3 with the flag set,
    // and the start stays below the end.
    EXPECT_TRUE (target->getRange().inverted);
    EXPECT_EQ (target->getRange().start, 2.0);
    EXPECT_EQ (target->getRange().end, 3.0);
}

TEST_F (Nodes, ADeletedParameterTakesItsConnectionAlongAndAMovedOneKeepsIt)
{
    auto* inner = &node ("inner");
    auto* macro = dynamic_cast<Parameter*> (call (*inner, "getParameter", { "Macro" }).getObject());
    ASSERT_NE (macro, nullptr);
    // A handle to the live list: the counts below follow what the connection code does to it.
    const auto connections = macro->getTreeWithValue().getOrCreateChildWithName ("Connections", nullptr);

    auto* gain = node ("a").findParameterById ("Gain");
    ASSERT_TRUE (inner->addConnectionTo ("Macro", gain).isObject());
    ASSERT_EQ (connections.getNumChildren(), 1);
    // The same connection has to be found from the target's end, not just in the list of its
    // source.
    ASSERT_EQ (gain->findConnectionSource(), connections.getChild (0));

    // Puts the node back where it already is, at index 0 of "inner". A move must not be taken for
    // a deletion.
    call (node ("a"), "setParent", { "inner", 0 });
    EXPECT_EQ (connections.getNumChildren(), 1);

    auto parameters = node ("a").getValueTree().getChildWithName ("Parameters");
    // The parameter is removed from the tree directly, so the connection goes because the tree is
    // being watched and not because a method was asked to remove it.
    parameters.removeChild (gain->getTreeWithValue(), nullptr);
    EXPECT_EQ (connections.getNumChildren(), 0);
}

TEST_F (NetworkFixture, AConnectionToANodeThatComesLaterIsBoundWhenTheNodeArrives)
{
    auto root = makeNode ("container.chain", "net");
    // The connection names a node that the graph does not hold yet. It must stay stored, unbound,
    // while the network is built.
    root.appendChild (juce::ValueTree ("Parameters", {},
                                       { juce::ValueTree ("Parameter", { { "ID", "Macro" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } },
                                                          { juce::ValueTree ("Connections", {},
                                                                             { juce::ValueTree ("Connection", { { "NodeId", "late" },
                                                                                                                { "ParameterId", "Gain" } }) }) }) }),
                      nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    auto* macro = network->getRootNode()->findParameterById ("Macro");
    ASSERT_NE (macro, nullptr);

    auto late = makeNode ("core.gain", "late");
    // This tree shares its data with the network's root, so the append brings the node into the
    // live graph.
    root.getOrCreateChildWithName ("Nodes", nullptr).appendChild (late, nullptr);
    auto* gain = network->getNodeWithId ("late")->findParameterById ("Gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_TRUE ((bool) gain->getTreeWithValue()["Automated"]);

    // The macro now drives the gain.
    macro->setValueWithUndo (0.0);
    // 0 and 1 are the ends of the macro's range. Just the direction is compared, so the test does
    // not depend on how the macro's range maps onto that of the gain.
    const auto low = gain->getValue();
    macro->setValueWithUndo (1.0);
    EXPECT_GT (gain->getValue(), low);
}
} // namespace vexa::test
