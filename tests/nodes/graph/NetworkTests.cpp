/*
 * Checks the network itself through small graphs: building it from a value tree, preparing and
 * processing it, creating and finding nodes, errors, undo, selection, and the lifetime of nodes
 * and parameters. The tests change the graph either through nodes and parameters or directly in
 * the tree, which the network shares with them, and then look at the other side. A network needs
 * both a width and a prepare before it plays. Some changes arrive later on the message thread, and
 * those tests pump it before they check.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/ProbeNode.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/node/Parameter.h"
#include "data/VariantBuffer.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"

#include <cmath>
#include <thread>
#include <functional>
#include <limits>

namespace vexa::test
{
using namespace nodalis;

TEST_F (NetworkFixture, BuildsAChainFromItsTreeAndRendersThroughIt)
{
    auto tree = makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));

    ASSERT_NE (network->getRootNode(), nullptr);
    auto* gain = network->getNodeWithId ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getNodeDescription(), "A gain module with decibel range and parameter smoothing");
    // Read from the test's own tree, not from the network: the node has written its three
    // parameters into the tree it was built from.
    EXPECT_EQ (tree.getChild (0).getChildWithName ("Nodes").getChild (0).getChildWithName ("Parameters").getNumChildren(), 3);

    // 10 ^ (-6.0206 / 20) = 0.5, so ones should come out as halves. With the smoothing at 0 no
    // ramp remains by the last sample of the block.
    gain->findParameterById ("Gain")->setValueWithUndo (-6.0206);
    gain->findParameterById ("Smoothing")->setValueWithUndo (0.0);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    ASSERT_TRUE (network->isPrepared());

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 512);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0f, 512);
    network->process (buffer);

    EXPECT_NEAR (buffer.getSample (0, 511), 0.5f, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 511), 0.5f, 1.0e-4f);
}

/** A tree without a root still makes a network that can be prepared, and whose blocks pass as they are; the defaults
    fill only what the tree lacks.
*/
TEST_F (NetworkFixture, ANetworkWithoutARootIsPreparedAndLeavesItsBlocksAndKeepsWhatItsTreeStores)
{
    // The trees below are const, but only as handles; the network still fills in what is absent
    // from the data behind them.
    NetworkHolderEffect polyphonic { &controller, true };
    const juce::ValueTree stored ("Network", { { "ID", "net" }, { "AllowPolyphonic", false } }), bare ("Network", { { "ID", "bare" } });
    DspNetwork::Ptr network (new DspNetwork (polyphonic, stored, true)), other (new DspNetwork (polyphonic, bare, true));

    EXPECT_EQ (network->getRootNode(), nullptr);
    // Both networks are made polyphonic. The stored false survives that, and only the tree without
    // the property gets a true.
    EXPECT_FALSE ((bool) stored["AllowPolyphonic"]);
    EXPECT_TRUE ((bool) bare["AllowPolyphonic"]);
    EXPECT_EQ (stored["Version"].toString(), "0.0.0");
    EXPECT_EQ ((int) stored["CompileChannelAmount"], 2);

    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_TRUE (network->isPrepared());

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // One sample in an otherwise silent buffer: it has to stay in its place, and the other channel
    // has to stay at zero.
    buffer.setSample (1, 100, 0.25f);
    network->process (buffer);
    EXPECT_EQ (buffer.getSample (1, 100), 0.25f);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 512), 0.0f);
}

/** With no channels a prepare only stores its rate and block size, which the first width set then prepares with; the
    same width again prepares nothing.
*/
TEST_F (NetworkFixture, APrepareWithoutChannelsWaitsForAWidth)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    addProbeFactory (*network);
    // The network exists before the probe's factory is added, so the probe cannot be part of the
    // first tree. Appending it to the live tree afterwards makes the network create it.
    network->getRootNode()->getValueTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (makeNode ("test.probe", "probe"), nullptr);
    auto* probe = dynamic_cast<ProbeNode*> (network->getNodeWithId ("probe"));
    ASSERT_NE (probe, nullptr);

    network->prepareToPlay (44100.0, 256.0);
    EXPECT_FALSE (network->isPrepared());
    // A rate of 0 is what the probe holds as long as nobody has prepared it.
    EXPECT_EQ (probe->preparedSpecs.sampleRate, 0.0);

    network->setNumChannels (2);
    EXPECT_TRUE (network->isPrepared());
    EXPECT_EQ (probe->preparedSpecs.sampleRate, 44100.0);
    EXPECT_EQ (probe->preparedSpecs.blockSize, 256);
    EXPECT_EQ (probe->preparedSpecs.numChannels, 2);

    // Wiped by hand, so that a further prepare would leave a rate behind and be noticed.
    probe->preparedSpecs = {};
    network->setNumChannels (2);
    EXPECT_EQ (probe->preparedSpecs.sampleRate, 0.0);
}

/** While the manager undoes, the network gives no manager for new changes, unless asked for it whatever is pending. */
TEST_F (NetworkFixture, AnUndoInProgressRecordsNothingNew)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    network->setEnableUndoManager (true);
    auto* manager = network->getUndoManager (true);
    ASSERT_NE (manager, nullptr);

    using Answers = std::pair<juce::UndoManager*, juce::UndoManager*>;

    // An action that changes nothing and only asks the network for its manager, once plainly and
    // once with the flag, at the moment when it is performed or undone.
    struct Ask : juce::UndoableAction
    {
        Ask (DspNetwork& n, std::vector<Answers>& a) : network (n), answers (a) {}

        bool perform() override { return ask(); }
        bool undo() override { return ask(); }

        bool ask()
        {
            answers.push_back ({ network.getUndoManager (false), network.getUndoManager (true) });
            return true;
        }

        DspNetwork& network;
        std::vector<Answers>& answers;
    };

    std::vector<Answers> answers;
    // The manager takes ownership of the action. The action itself refers to the network and the
    // list, which both have to outlive its last call.
    manager->perform (new Ask (*network, answers));
    manager->undo();
    // While performing, both questions get the manager. While undoing, the plain one gets null, so
    // a change made then is not recorded, and the one with the flag still gets the manager.
    EXPECT_EQ (answers, (std::vector<Answers> { { manager, manager }, { nullptr, manager } }));
    network->setEnableUndoManager (false);
}

TEST_F (NetworkFixture, TheRoutingAndControlFamiliesListTheirTypesInTheirOrderOnce)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    const auto all = network->getListOfAllAvailableModuleIds();

    // Compares the whole text before the dot, so a family whose name merely starts alike is not
    // taken in.
    const auto family = [&] (const juce::String& id)
    {
        juce::StringArray paths;

        for (const auto& path : all)
            if (path.upToFirstOccurrenceOf (".", false, false) == id)
                paths.add (path.fromFirstOccurrenceOf (".", false, false));

        return paths;
    };

    EXPECT_EQ (family ("routing"), juce::StringArray ({ "matrix", "send", "receive", "ms_encode", "ms_decode", "public_mod", "selector",
                                                         "global_send", "global_receive", "global_cable" }))
        << family ("routing").joinIntoString (", ");

    // Put together in the order of the list: 11 names here, the 7 pack writers for 2 to 8 slots,
    // then 23 more, which makes the 41 that are asserted before the comparison.
    juce::StringArray control { "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang", "change",
                                "delay_cable", "pack_resizer" };

    for (int slots = 2; slots <= 8; ++slots)
        control.add ("pack" + juce::String (slots) + "_writer");

    control.addArray ({ "sliderbank", "cable_pack", "cable_table", "normaliser", "random", "input_toggle", "converter",
                        "clone_forward", "clone_cable", "clone_pack", "xfader", "xy", "resetter", "smoothed_parameter",
                        "smoothed_parameter_unscaled", "midi", "timer", "midi_cc", "voice_bang", "file_analyser", "tempo_sync",
                        "transport", "ppq" });
    // Guards the expected list itself, so that a slip in editing it is reported as a count before
    // the long comparison.
    ASSERT_EQ (control.size(), 41);
    EXPECT_EQ (family ("control"), control) << family ("control").joinIntoString (", ");
}

TEST_F (NetworkFixture, FamiliesListTheirTypesAndIgnoreBrokenPaths)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), true));

    const auto ids = network->getListOfAllAvailableModuleIds();
    EXPECT_TRUE (ids.contains ("core.gain"));
    // "one_pole" stands exactly nine places before "convolution". Were both missing, -1 would be
    // compared with -10, which fails as well.
    EXPECT_EQ (ids.indexOf ("filters.one_pole"), ids.indexOf ("filters.convolution") - 9);
    EXPECT_EQ (network->getFactoryList(), juce::StringArray ({ "container", "core", "math", "envelope", "routing", "analyse", "fx", "control", "dynamics", "filters", "jdsp" }));

    // A failure answers an object that holds nothing, which scripts tell from an empty value.
    for (auto path : { "core", "core.", ".gain", "nothing.gain", "core.nothing" })
    {
        // The paths break in different places: no dot, no type, no family, an unknown family, and
        // a known family with an unknown type.
        const auto made = network->create (path, "x");
        EXPECT_TRUE (made.isObject() && made.getObject() == nullptr) << path;
    }

    // So does an index outside the node list.
    EXPECT_EQ (network->getAssignedValue (0).getObject(), network->getRootNode());

    // The two indices just outside the list, one below its start and one past its last node.
    for (auto index : { -1, network->getNodeList().size() })
    {
        const auto value = network->getAssignedValue (index);
        EXPECT_TRUE (value.isObject() && value.getObject() == nullptr) << index;
    }

    auto* polyGain = dynamic_cast<NodeBase*> (network->create ("core.gain", "").getObject());
    auto* convolution = dynamic_cast<NodeBase*> (network->create ("filters.convolution", "").getObject());
    ASSERT_NE (polyGain, nullptr);
    ASSERT_NE (convolution, nullptr);
    EXPECT_TRUE (polyGain->isPolyphonic());
    EXPECT_FALSE (convolution->isPolyphonic());
    EXPECT_TRUE (dynamic_cast<NodeBase*> (network->create ("fx.reverb", "").getObject())->isPolyphonic());

    // A network of one voice takes the one-voice form of a pair.
    DspNetwork::Ptr mono (new DspNetwork (holder, makeNetwork ("mono", makeNode ("container.chain", "mono")), false));

    // In a network of one voice none of them may be polyphonic, including the reverb, which is the
    // real effect here.
    for (auto path : { "core.gain", "fx.reverb", "filters.svf" })
    {
        auto* made = dynamic_cast<NodeBase*> (mono->create (path, "").getObject());
        ASSERT_NE (made, nullptr) << path;
        EXPECT_FALSE (made->isPolyphonic()) << path;
    }
}

TEST_F (NetworkFixture, ANodeDescribesItselfToTheGraph)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("container.chain", "inner", { makeNode ("core.gain", "gain") }) });
    root.setProperty ("NodeColour", "0x7F000000", nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    auto* gain = network->getNodeWithId ("gain");

    EXPECT_EQ (NodeBase::parseIntFromVar ("0x7F"), 127);
    EXPECT_EQ (NodeBase::parseIntFromVar ("123"), 123);
    // 4289374890 is larger than the largest int, 2147483647, so it comes back negative; read as
    // unsigned it is 0xffaaaaaa again.
    EXPECT_EQ ((juce::uint32) NodeBase::parseIntFromVar ("4289374890"), 0xffaaaaaau) << "a colour stored as decimal text";
    // Only text is parsed. A number or a bool gives 0, even where it could be converted.
    EXPECT_EQ (NodeBase::parseIntFromVar (1.5), 0);
    EXPECT_EQ (NodeBase::parseIntFromVar (true), 0);
    // Neither the gain nor the container around it has a colour of its own, so the root's is the
    // one that counts.
    EXPECT_EQ (NodeBase::getEffectiveNodeColour (gain->getValueTree()), 0x7F000000);

    EXPECT_EQ (gain->getCpuUsageText(), "");
    EXPECT_TRUE (gain->isShownInGraph());
    // Folding the container hides what stands inside it, although nothing about the gain itself
    // has changed.
    network->getNodeWithId ("inner")->setNodeProperty ("Folded", true);
    EXPECT_FALSE (gain->isShownInGraph());

    EXPECT_EQ (gain->getDynamicBypassSource (true), "");
    // The root has no parameter in its tree; asking for one by name from a script makes it.
    auto* macro = dynamic_cast<Parameter*> (network->getRootNode()->getParameterFromScript ("Switch").getObject());
    macro->getTreeWithValue()
        .getChildWithName ("Connections")
        .addChild (juce::ValueTree ("Connection", { { "NodeId", "gain" }, { "ParameterId", "Bypassed" } }), -1, nullptr);
    // Asked with false, the node repeats its earlier answer and misses the connection just added.
    // Asked with true, it searches again and names the source as node and parameter.
    EXPECT_EQ (gain->getDynamicBypassSource (false), "");
    EXPECT_EQ (gain->getDynamicBypassSource (true), "net.Switch");
}
TEST_F (NetworkFixture, HearsTheTempoAndTakesItsModulationValueOnce)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));

    struct Listener : TempoListener
    {
        void tempoChanged (double newBpm) override { bpm = newBpm; }
        double bpm = 0.0;
    } listener;

    network->getTempoSyncer().addTempoListener (&listener);
    // The tempo is changed at the controller, so the listener hears it only if the network's
    // syncer passes it on.
    controller.setBpm (93.0);
    EXPECT_EQ (listener.bpm, 93.0);

    double value = 0.0;
    // Nothing has been set yet, so the call answers false.
    EXPECT_FALSE (network->handleModulation (value));
    // A value that is set can be taken exactly once: the first call hands out 0.25 and answers
    // true, the next one answers false until a new value is set.
    network->getTempoSyncer().publicModValue->setModValue (0.25);
    EXPECT_TRUE (network->handleModulation (value));
    EXPECT_EQ (value, 0.25);
    EXPECT_FALSE (network->handleModulation (value));
}

TEST_F (NetworkFixture, ARootRenamedAwayFromTheNetworksIdIsAnError)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));
    auto& errors = network->getErrorList();

    // The error does not have to be there at once, so the message loop runs until it is.
    network->getRootNode()->setNodeProperty ("ID", "other");
    ASSERT_TRUE (pumpUntil ([&] { return errors.getNumErrors() == 1; }));
    EXPECT_TRUE (errors.getErrorMessage().contains ("Rename the root container back to `net`"));

    // Only the rename cures it: a prepare leaves it, and the network silent.
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 64.0);
    EXPECT_EQ (errors.getNumErrors(), 1);

    // Renaming it back is noticed in the same delayed way, and only then is the error gone.
    network->getRootNode()->setNodeProperty ("ID", "net");
    ASSERT_TRUE (pumpUntil ([&] { return errors.getNumErrors() == 0; }));
}

TEST_F (NetworkFixture, ARootWithAnotherIdStaysAnErrorWhenItPreparesItselfAgain)
{
    // A multi container clears its own errors as it prepares, and a bypass makes a fixed-block one prepare itself again.
    for (const auto* path : { "container.multi", "container.fix32_block" })
    {
        // The root is called "other" from the start while the network is "net", so the error is
        // there without any rename.
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode (path, "other")), false));
        auto& errors = network->getErrorList();
        network->setNumChannels (2);
        network->prepareToPlay (44100.0, 64.0);
        ASSERT_EQ (errors.getNumErrors(), 1) << path;

        // The count stays at exactly one: the error is neither cleared by the root's own prepare
        // nor recorded a second time.
        network->getRootNode()->setNodeProperty ("Bypassed", true);
        EXPECT_EQ (errors.getNumErrors(), 1) << path;
    }
}

TEST_F (NetworkFixture, OnlyAPolyphonicNetworkOrAMidiChainSendsEventsToANode)
{
    const auto tree = makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") }));
    // A copy for each, because a tree handed to both would be shared and each network would see
    // the other's changes.
    DspNetwork::Ptr mono (new DspNetwork (holder, tree.createCopy(), false)), poly (new DspNetwork (holder, tree.createCopy(), true));

    // The check throws where no events can arrive, and passes for a null node, which has no parent
    // to look at.
    EXPECT_THROW (NodeBase::checkMidiChainParent (mono->getNodeWithId ("gain")), Error);
    EXPECT_NO_THROW (NodeBase::checkMidiChainParent (poly->getNodeWithId ("gain")));
    EXPECT_NO_THROW (NodeBase::checkMidiChainParent (nullptr));

    // A MIDI chain anywhere above the node hands it the events, also through a container between.
    DspNetwork::Ptr chained (new DspNetwork (
        holder,
        makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("container.midichain", "events", { makeNode ("container.chain", "inner", { makeNode ("core.gain", "deep") }) }) })),
        false));
    EXPECT_NO_THROW (NodeBase::checkMidiChainParent (chained->getNodeWithId ("deep")));
    EXPECT_NO_THROW (NodeBase::checkMidiChainParent (chained->getNodeWithId ("inner")));
    // Only what lies above a node counts. The MIDI chain itself stands in a plain chain, so for it
    // the check throws.
    EXPECT_THROW (NodeBase::checkMidiChainParent (chained->getNodeWithId ("events")), Error);
}

TEST_F (NetworkFixture, FindsTheParameterOfARuntimeTargetBelowANode)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("container.chain", "inner", { makeNode ("core.gain", "gain") }) });
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    // A parameter of the graph and the runtime object it drives are two things; the search goes
    // from the second back to the first.
    auto* smoothing = network->getNodeWithId ("gain")->findParameterById ("Smoothing");

    // The search descends through the containers: the gain is two levels below the root and one
    // below "inner", and is found from both. A null target matches nothing.
    EXPECT_EQ (NodeBase::findParameterWithTarget (*network->getRootNode(), smoothing->getDynamicParameter().get()), smoothing);
    EXPECT_EQ (NodeBase::findParameterWithTarget (*network->getRootNode(), nullptr), nullptr);
    EXPECT_EQ (NodeBase::findParameterWithTarget (*network->getNodeWithId ("inner"), smoothing->getDynamicParameter().get()), smoothing);

    // The same parameter of a node in another network is held by no parameter here.
    DspNetwork::Ptr other (new DspNetwork (holder, makeNetwork ("net", root.createCopy()), false));
    // Same ids, same place in the graph, but another object. The search must compare the object
    // itself and not names or positions.
    auto* elsewhere = other->getNodeWithId ("gain")->findParameterById ("Smoothing")->getDynamicParameter().get();
    ASSERT_NE (elsewhere, nullptr);
    EXPECT_EQ (NodeBase::findParameterWithTarget (*network->getRootNode(), elsewhere), nullptr);
    EXPECT_EQ (NodeBase::findParameterWithTarget (*other->getRootNode(), elsewhere), other->getNodeWithId ("gain")->findParameterById ("Smoothing"));
}

TEST_F (NetworkFixture, ClearEmptiesTheRootAndLetsTheUnusedNodesGoOnTheMessageThread)
{
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") })), false));
    // Gives the root a parameter, so that the zero further down shows that clearing removed it.
    network->getRootNode()->getParameterFromScript ("Macro");

    // Keys are "node.parameter". One valid value is mixed with a key that names no parameter and
    // two values that are no finite numbers; the call still answers true and applies the valid
    // one.
    auto values = std::make_unique<juce::DynamicObject>();
    values->setProperty ("gain.Gain", -3.0);
    values->setProperty ("nothing", 1.0);
    values->setProperty ("gain.Smoothing", std::numeric_limits<double>::quiet_NaN());
    values->setProperty ("gain.ResetValue", -std::numeric_limits<double>::infinity());
    // The var takes over the released object and frees it with its last reference.
    EXPECT_TRUE (network->setParameterDataFromJSON (juce::var (values.release())));
    EXPECT_EQ (network->getNodeWithId ("gain")->findParameterById ("Gain")->getValue(), -3.0);
    EXPECT_EQ (network->getNodeWithId ("gain")->findParameterById ("Smoothing")->getValue(), 20.0) << "no number, no change";
    EXPECT_EQ (network->getNodeWithId ("gain")->findParameterById ("ResetValue")->getValue(), 0.0);
    // Only the gain counts as marked; the ignored values leave no mark on their parameters.
    EXPECT_EQ (network->getListOfMarkedParameters().size(), 1);

    // Holds the node weakly, so the test can see when it is really deleted.
    NodeBase::WeakPtr gain = network->getNodeWithId ("gain");
    // The first flag empties the root, the second lets unused nodes go. With the second one off,
    // the gain leaves the graph but the network still keeps it.
    network->clear (true, false);
    EXPECT_EQ (network->getRootNode()->getValueTree().getChildWithName ("Nodes").getNumChildren(), 0);
    EXPECT_EQ (network->getRootNode()->getNumParameters(), 0);
    EXPECT_EQ (network->getListOfUnusedNodeIds(), juce::StringArray ("gain"));
    EXPECT_EQ (network->getListOfUnusedNodes().size(), 1);
    // The path is written with "::" here, unlike the dot in the tree. The flag decides whether
    // unused nodes are searched too, which is why the counts are 0 and 1.
    EXPECT_EQ (network->getListOfNodesWithPath ("core::gain", false).size(), 0);
    EXPECT_EQ (network->getListOfNodesWithPath ("core::gain", true).size(), 1);

    network->clear (false, true);
    // The id is free at once, but the object itself is deleted later on the message thread, so
    // that has to be pumped for.
    EXPECT_EQ (network->getNodeWithId ("gain"), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return gain == nullptr; }));
}

/** A value that is no finite number, such as a script's 0 / 0, leaves a parameter as it is on every way in: the node
    keeps its last value and its output stays a number.
*/
TEST_F (NetworkFixture, AParameterIgnoresAValueThatIsNoFiniteNumber)
{
    auto root = makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") });
    // A parameter of the root, connected to the gain, makes the way from the host: parameter 0 is
    // "Level", which passes its value on.
    root.appendChild (
        juce::ValueTree (
            "Parameters", {},
            { juce::ValueTree (
                "Parameter", { { "ID", "Level" }, { "MinValue", -100.0 }, { "MaxValue", 0.0 }, { "Value", -6.0 } },
                { juce::ValueTree ("Connections", {},
                                   { juce::ValueTree ("Connection", { { "NodeId", "gain" }, { "ParameterId", "Gain" } }) }) }) }),
        nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", root), false));
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    auto* gain = network->getNodeWithId ("gain")->findParameterById ("Gain");
    auto* level = network->getRootNode()->findParameterById ("Level");
    ASSERT_NE (level, nullptr);
    network->getNodeWithId ("gain")->findParameterById ("Smoothing")->setValueWithUndo (0.0);
    gain->setValueWithUndo (-6.0);

    // The ways share one network and run in this order. "tree" has to stay last: it leaves its
    // value in the tree itself, where the check for a stored number would find it during any way
    // that followed.
    const std::pair<const char*, std::function<void (double)>> ways[] = {
        { "setValueAsync", [&] (double v) { gain->setValueAsync (v); } },
        { "setValueSync", [&] (double v) { gain->setValueWithUndo (v); } },
        { "host", [&] (double v) { network->getCurrentParameterHandler()->setParameter (0, (float) v); } },
        { "tree", [&] (double v) { gain->getTreeWithValue().setProperty ("Value", v, nullptr); } },
    };

    for (const auto& [way, set] : ways)
        for (const auto value : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity() })
        {
            set (value);
            EXPECT_EQ (gain->getValue(), -6.0) << way << " " << value;
            // For the tree way the property is what the test has just written, so only the
            // parameter's own value is checked there.
            EXPECT_TRUE (std::isfinite ((double) gain->getTreeWithValue()["Value"]) || std::string (way) == "tree") << way << " stores it";

            // The parameter alone is not enough; the sound shows whether the node was reached. At
            // -6 dB a one becomes about 0.501, and a single bad value would spoil the last sample.
            auto block = makeConstant (1, 64, 1.0f);
            network->process (block);
            EXPECT_NEAR (block.getSample (0, 63), juce::Decibels::decibelsToGain (-6.0f), 1.0e-4f) << way << " " << value;
        }

    // A finite value still arrives, on the host's way through the root's parameter too.
    network->getCurrentParameterHandler()->setParameter (0, -12.0f);
    // Shows that the host's way was open all along; otherwise the checks above would pass on a
    // connection that carries nothing.
    EXPECT_NE (gain->getValue(), -6.0);
    EXPECT_TRUE (std::isfinite (gain->getValue()));
}

/** A container taken out of the graph is unused; what stands inside it goes with it, and its marked parameters are
    no longer the network's.
*/
TEST_F (NetworkFixture, NodesInsideAnUnplacedContainerAreNeitherListedNorMarked)
{
    DspNetwork::Ptr network (new DspNetwork (
        holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("container.chain", "inner", { makeNode ("core.gain", "deep") }) })),
        false));

    auto values = std::make_unique<juce::DynamicObject>();
    // Setting a value this way marks the parameter, which gives the check after the removal
    // something to lose.
    values->setProperty ("deep.Gain", -3.0);
    network->setParameterDataFromJSON (juce::var (values.release()));
    EXPECT_EQ (network->getListOfMarkedParameters().size(), 1);
    // The root and "inner" are the containers, and the gain is the only wrapped node.
    EXPECT_EQ (network->getListOfUsedNodes<NodeContainer>().size(), 2);
    EXPECT_EQ (network->getListOfUsedNodes<WrapperNode>().size(), 1);

    auto rootNodes = network->getRootNode()->getValueTree().getChildWithName ("Nodes");
    // Only "inner" is taken out of the tree; the gain remains its child and leaves the graph along
    // with it.
    rootNodes.removeChild (0, nullptr);

    const auto used = network->getListOfUsedNodes<NodeBase>();
    ASSERT_EQ (used.size(), 1);
    EXPECT_EQ (used.getFirst().get(), network->getRootNode());
    EXPECT_EQ (network->getListOfUsedNodes<NodeContainer>().size(), 1);
    EXPECT_TRUE (network->getListOfUsedNodes<WrapperNode>().isEmpty());
    // "deep" is in neither list: not used, because its container is not placed, and not named as
    // unused, because it still stands in that container.
    EXPECT_EQ (network->getListOfUnusedNodeIds(), juce::StringArray ("inner"));
    EXPECT_TRUE (network->getListOfMarkedParameters().isEmpty());
    // A node in the graph is refused, here the root. One inside an unplaced container can be
    // deleted, although the list of unused ids does not name it.
    EXPECT_FALSE (network->deleteIfUnused ("net"));
    EXPECT_TRUE (network->deleteIfUnused ("deep"));
    EXPECT_EQ (network->getNodeWithId ("deep"), nullptr);
}

TEST_F (NetworkFixture, ANodeNamesOnlyItsFirstEightPropertiesAsConstants)
{
    auto gain = makeNode ("core.gain", "gain");
    juce::ValueTree properties ("Properties");

    // Ten properties, two more than can be constants, each with its own index as its value.
    for (int i = 0; i < 10; ++i)
        properties.addChild (juce::ValueTree ("Property", { { "ID", "P" + juce::String (i) }, { "Value", i } }), -1, nullptr);

    gain.addChild (properties, -1, nullptr);
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { gain })), false));
    auto* node = network->getNodeWithId ("gain");

    // Index 7 is the eighth and last constant; the ninth property has none and answers -1.
    EXPECT_EQ (node->getConstantIndex ("P7"), 7);
    EXPECT_EQ (node->getConstantIndex ("P8"), -1);
    // Read by name through the script call, P3 gives back its stored 3.
    EXPECT_EQ (node->callMethod ("get", std::array<juce::var, 1> { "P3" }), juce::var (3));

    // An empty or missing name reads nothing.
    for (const auto& id : { juce::var (""), juce::var() })
        EXPECT_TRUE (node->callMethod ("get", std::array<juce::var, 1> { id }).isVoid());
}

TEST_F (NetworkFixture, AParameterThatOutlivesItsNodeDoesNothing)
{
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") })), false));
    // Both pointers own what they point to, so the node outlives the network and the parameter
    // outlives the node. They are released one by one from the outside in.
    NodeBase::Ptr node = network->getNodeWithId ("gain");
    Parameter::Ptr gain = node->findParameterById ("Gain");
    network = nullptr;

    // The node may be asked for its network and its errors after the network is gone; it answers
    // null and an empty list.
    EXPECT_EQ (node->getRootNetwork(), nullptr);
    EXPECT_EQ (node->getErrorList().getNumErrors(), 0);
    node = nullptr;

    EXPECT_EQ (gain->getParentNode(), nullptr);
    // Each way of setting or connecting meets a parameter without a node here and has to return
    // without touching it. The id can still be read.
    gain->setValueAsync (-6.0);
    gain->setValueWithUndo (-6.0);
    EXPECT_TRUE (gain->addConnectionFrom ({}).isVoid());
    EXPECT_EQ (gain->getId(), "Gain");
}

} // namespace vexa::test

namespace vexa::test
{
/** While another holder is current, what the network creates, looks up or finds by tree is that holder's, and the
    ids stay as they came; the network's own list and ids come back with the scope's end.
*/
TEST_F (NetworkFixture, AScopedNodeHolderTakesTheNodesThatAreCreatedMeanwhile)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") })), false));
    auto* original = network->getNodeWithId ("gain");
    // Kept to show at the end that nothing created within the scope has entered the network's own
    // list.
    const auto numNodes = network->getNodeList().size();
    auto preview = std::make_unique<NodeBase::Holder>();
    NodeBase* made = nullptr;

    {
        const DspNetwork::ScopedNodeHolder scope (*network, preview.get());
        EXPECT_EQ (&network->getCurrentHolder(), preview.get());
        // The network's own gain exists, but a lookup asks the current holder, which is still
        // empty.
        EXPECT_EQ (network->getNodeWithId ("gain"), nullptr);

        made = dynamic_cast<NodeBase*> (network->create ("container.chain", "gain").getObject());
        ASSERT_NE (made, nullptr);
        // The id is taken in the network but free in this holder, so it is not altered.
        EXPECT_EQ (made->getId(), "gain");
        EXPECT_EQ (network->getNodeWithId ("gain"), made);
        EXPECT_EQ (made->getNodeHolder(), preview.get());
        EXPECT_EQ (original->getNodeHolder(), network.get());

        auto tree = makeNode ("container.chain", "outer", { makeNode ("core.gain", "inner") });
        auto* outer = network->getNodeForValueTree (tree);
        ASSERT_NE (outer, nullptr);
        // The node created by path, plus "outer" and the "inner" that was built with it from the
        // tree.
        EXPECT_EQ (preview->getNodeList().size(), 3);
        EXPECT_NE (network->getNodeWithId ("inner"), nullptr);

        {
            // Scopes nest: this one makes the network its own holder again, and its end returns to
            // the preview, not to the network.
            const DspNetwork::ScopedNodeHolder own (*network, network.get());
            EXPECT_EQ (&network->getCurrentHolder(), network.get());
            EXPECT_EQ (network->getNodeWithId ("gain"), original);
        }

        EXPECT_EQ (network->getNodeWithId ("gain"), made);
    }

    EXPECT_EQ (&network->getCurrentHolder(), network.get());
    EXPECT_EQ (network->getNodeWithId ("gain"), original);
    EXPECT_EQ (network->getNodeList().size(), numNodes);
    EXPECT_TRUE (preview->getNodeList().contains (made));

    {
        const DspNetwork::ScopedNodeHolder scope (*network, preview.get());
        // The holder goes while it is still the current one. The network has to notice and fall
        // back to itself, or the lookup below would use a deleted object.
        preview.reset();
        EXPECT_EQ (&network->getCurrentHolder(), network.get());
        EXPECT_EQ (network->getNodeWithId ("gain"), original);
    }
}

TEST_F (NetworkFixture, AScriptProcessesOneBlockOfEqualBuffersAndUndoesOnlyWhileUndoIsOn)
{
    DspNetwork::Ptr network (
        new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "gain") })), false));
    auto* gain = network->getNodeWithId ("gain");
    ASSERT_NE (gain, nullptr);
    gain->findParameterById ("Gain")->setValueWithUndo (-6.0206);
    gain->findParameterById ("Smoothing")->setValueWithUndo (0.0);
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    // The returned var owns the buffer by reference count, so the samples can still be read after
    // the call.
    const auto buffer = [] (int numSamples)
    {
        auto* b = new VariantBuffer (numSamples);
        b->fill (1.0f);
        return juce::var (b);
    };

    const auto process = [&] (const juce::var& buffers)
    {
        const std::vector<juce::var> arguments { buffers };
        network->callMethod ("processBlock", arguments);
    };

    const auto firstSample = [] (const juce::var& buffers, int channel)
    { return VariantBuffer::fromVar ((*buffers.getArray())[channel])->getSamples()[0]; };

    // Two buffers of one length are one stereo block.
    const juce::var stereo = juce::Array<juce::var> { buffer (512), buffer (512) };
    // The script's buffers are processed in place: 1 at -6.0206 dB gives 0.5, in the first sample
    // as in the last.
    process (stereo);
    EXPECT_NEAR (firstSample (stereo, 0), 0.5f, 1.0e-4f);
    EXPECT_NEAR (VariantBuffer::fromVar ((*stereo.getArray())[1])->getSamples()[511], 0.5f, 1.0e-4f);

    // Buffers of different lengths process nothing, and neither does a value that is no list.
    const juce::var uneven = juce::Array<juce::var> { buffer (512), buffer (256) };
    // 512 and 256 samples make no common block, so both stay at 1, including the part that they
    // have in common.
    process (uneven);
    EXPECT_EQ (firstSample (uneven, 0), 1.0f);
    EXPECT_EQ (firstSample (uneven, 1), 1.0f);
    process (buffer (512));

    // While undo is off, "undo" answers false and leaves the value, also with a change recorded before; once it is on again,
    // the change is taken back.
    const auto undo = [&] { return network->callMethod ("undo", std::vector<juce::var>()); };
    auto* parameter = gain->findParameterById ("Gain");
    // Made while undo is off, so it is not recorded. Only the step from -12 to -3 is, which is why
    // the one undo that works ends at -12 and not at the earlier -6.0206.
    parameter->setValueWithUndo (-12.0);
    network->setEnableUndoManager (true);
    parameter->setValueWithUndo (-3.0);
    network->setEnableUndoManager (false);
    EXPECT_EQ (undo(), juce::var (false));
    EXPECT_DOUBLE_EQ (parameter->getValue(), -3.0);

    network->setEnableUndoManager (true);
    EXPECT_EQ (undo(), juce::var (true));
    EXPECT_DOUBLE_EQ (parameter->getValue(), -12.0);
    network->setEnableUndoManager (false);
}

TEST_F (NetworkFixture, ANetworkWithASelectionGoesOnAnotherThreadWhileTheMessageThreadWaitsForIt)
{
    DspNetwork::Ptr network (new DspNetwork (
        holder, makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.gain", "a"), makeNode ("core.gain", "b") })),
        false));

    // Remembers only how many nodes the last message named: 1 after selecting "a", and 2 if the
    // later change for "b" came through.
    struct Heard : DspNetwork::SelectionListener
    {
        void selectionChanged (const juce::Array<NodeBase::WeakPtr>& now) override { selected = now.size(); }
        int selected = 0;
    } heard;

    network->addSelectionListener (&heard);
    pumpPending(); // the updater registers itself on the message thread, after the network is made
    network->selectNodeWithModifiers (network->getNodeWithId ("a"), 0);
    ASSERT_TRUE (pumpUntil ([&] { return heard.selected == 1; }));

    // A change still on its way when the network goes, which no one waits for the message thread to take back.
    network->getSelection().addToSelection (network->getNodeWithId ("b"));
    // Gives up the network's last reference on another thread while this one is stuck in join()
    // and runs no messages. If the destructor waited for the message thread, neither would go on.
    std::thread releaser ([&network] { network = nullptr; });
    releaser.join();

    // Delivers whatever is still queued. The count stays at 1, so neither the pending change nor
    // an emptied selection reached the listener after the network was gone.
    pumpPending();
    EXPECT_EQ (heard.selected, 1);
}
} // namespace vexa::test
