/*
 * Runs the library's node types inside real networks, once with one voice and once polyphonic, and
 * judges them by samples, error texts and stored properties. The walk over the type list creates a
 * node per path, drives it in blocks and then in single frames, and reads the outcome back from
 * the network's error list. The other tests build small networks from value trees, set the width,
 * prepare, and process constant or noise blocks in place. render() does this with a fresh network
 * per call, so that what a saved tree carries can be told from what a live network remembers.
 */
#include "core/processors/RoutableProcessor.h"
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/graph/routing/MatrixOwner.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/graph/node/Parameter.h"
#include "support/Signals.h"

#include <map>

namespace vexa::test
{
using namespace nodalis;

/** Every type of the signal families, in both kinds of network, through blocks of one, two and four channels and
    through single frames. The channels that a node is given are all that it has.
*/
TEST_F (NetworkFixture, EverySignalNodeTypeRunsOnAnyChannelCount)
{
    // Filled by the one-voice pass and read by the polyphonic one, so it has to live outside the
    // loop over both kinds.
    std::map<juce::String, juce::StringArray> monophonicParameters;

    // Only the ids, in the node's own order; comparing two of these lists therefore also catches
    // parameters that have swapped places.
    const auto parameterIds = [] (const NodeBase& node)
    {
        juce::StringArray ids;

        for (auto* parameter : node.getParameters())
            ids.add (parameter->getId());

        return ids;
    };

    // The one-voice network has to come first: the polyphonic pass compares against the parameter
    // ids that it recorded.
    for (const auto polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), polyphonic));
        juce::StringArray walked;

        for (const auto& path : network->getListOfAllAvailableModuleIds())
        {
            // The family is the text before the first dot, so "core.gain" is kept through "core",
            // while the paths of the families "container" and "filters" are passed over.
            if (! juce::StringArray { "core", "math", "envelope", "routing", "analyse", "fx", "control", "dynamics", "jdsp" }.contains (path.upToFirstOccurrenceOf (".", false, false)))
                continue;

            // A node class of its own, with its own test.
            if (path == "analyse.specs" || path == "math.neural")
                continue;

            // Recorded after the filters, so the checks below the loop speak of the types that
            // were really created and run.
            walked.add (path);
            // The var that create() returns is gone at the end of this line. The raw pointer stays
            // usable because the network's own node list holds the node too.
            auto* node = dynamic_cast<WrapperNode*> (network->create (path, "").getObject());
            // An assertion rather than an expectation, since everything below dereferences the
            // pointer; a failure ends the whole test at the path it names.
            ASSERT_NE (node, nullptr) << path;

            // The types that expose a data slot. The comparison below works in both directions: a
            // listed type without a slot fails, and so does an unlisted type that has one, so a
            // new type with data has to be added here.
            const juce::StringArray withData { "core.table",        "core.file_player", "core.stretch_player", "core.recorder",
                                               "core.extra_mod",    "core.pitch_mod",   "core.global_mod",     "core.peak",
                                               "core.ramp",         "core.clock_ramp",  "core.oscillator",     "core.granulator",
                                               "math.table",        "math.pack",        "analyse.fft",         "analyse.oscilloscope",
                                               "analyse.goniometer", "control.pack_resizer", "control.pack2_writer",
                                               "control.pack3_writer", "control.pack4_writer", "control.pack5_writer",
                                               "control.pack6_writer", "control.pack7_writer", "control.pack8_writer",
                                               "control.cable_pack", "control.cable_table", "control.file_analyser", "control.sliderbank", "control.clone_pack",
                                               "dynamics.gate",     "dynamics.comp",    "dynamics.limiter",    "dynamics.updown_comp",
                                               "dynamics.envelope_follower", "jdsp.jlinkwitzriley", "jdsp.jcompressor",
                                               "envelope.simple_ar", "envelope.ahdsr" };
            EXPECT_EQ (node->getDataSlot() != nullptr, withData.contains (path)) << path;

            for (const auto numChannels : { 1, 2, 4 })
            {
                // One node goes through all widths in turn, so it must accept being prepared again
                // with more channels than before. Preparing comes before the reset and the block,
                // which rely on the new width.
                node->prepare ({ 44100.0, 64, numChannels, network->getRootPolyHandler() });
                node->reset();

                // The buffer is allocated with exactly the width just prepared, so with one
                // channel there is no second one for a node to fall back on.
                auto buffer = makeNoise (numChannels, 64, numChannels);
                node->process ({ channelsOf (buffer), 64 });
            }

            // A second round with a block size of 1, for the frame path. It stops at two channels,
            // the size of the frame below.
            for (const auto numChannels : { 1, 2 })
            {
                // As the per-sample container that would hold it: a node that refuses frames has its error recorded.
                try
                {
                    node->prepare ({ 44100.0, 1, numChannels, network->getRootPolyHandler() });
                }
                catch (const Error& refused)
                {
                    // The node is prepared directly here, not by a container, so nothing else
                    // would catch the exception. Recording it puts it into the same list that the
                    // check below reads, and the frame is still processed afterwards.
                    network->getErrorList().recordError (*node, refused);
                }

                // The array always holds two floats, but the span shows only the prepared ones:
                // with one channel the node sees 0.25 alone.
                std::array<float, 2> frame { 0.25f, -0.5f };
                node->processFrame (std::span (frame.data(), (size_t) numChannels));
            }

            const juce::StringArray cannotBePolyphonic { "fx.reverb",     "dynamics.gate",        "dynamics.comp", "dynamics.limiter",
                                                         "dynamics.updown_comp", "jdsp.jchorus", "jdsp.jcompressor" };
            const auto error = network->getErrorList().getErrorMessage (node);
            // Despite its name this is an exact demand, because the check below compares for
            // equality: a type for which it is true must report an error. "control.midi" gives
            // true in the one-voice network and false in the polyphonic one, "fx.reverb" the
            // reverse, and "core.faust" true in both.
            const auto mayFail = juce::StringArray { "core.faust", "core.extra_mod", "core.pitch_mod", "core.global_mod",
                                                     "routing.global_send", "routing.global_receive" }.contains (path)
                                 || (! polyphonic && (path == "control.voice_bang" || path == "control.midi"))
                                 || (polyphonic && cannotBePolyphonic.contains (path));
            EXPECT_EQ (error.isNotEmpty(), mayFail) << path << ": " << error;

            // A stand-in keeps the parameters of the type that it stands for.
            if (! polyphonic)
                monophonicParameters[path] = parameterIds (*node);
            else if (cannotBePolyphonic.contains (path))
            {
                EXPECT_TRUE (error.contains (Error { Error::ErrorCode::PolyphonicNotAllowed }.toString())) << path << ": " << error;
                // Keeps the next comparison from passing on two empty lists, which is also what
                // the map would hand out for a path that was never recorded.
                EXPECT_GT (node->getNumParameters(), 0) << path;
                EXPECT_EQ (parameterIds (*node), monophonicParameters[path]) << path;
            }
        }

        // The loop above checks nothing if the type list is empty or a family is missing from it.
        // One known path from several of the families shows that the walk took place.
        for (const auto* path : { "core.fix_delay", "core.oscillator", "math.map", "routing.selector", "analyse.goniometer", "control.delay_cable" })
            EXPECT_TRUE (walked.contains (path)) << path;

        // Positions within the walked list, which keeps the order of the network's list. In the
        // core family "fix_delay" comes before "gain", so that order is not alphabetical
        // throughout the library.
        EXPECT_LT (walked.indexOf ("math.abs"), walked.indexOf ("math.add"));
        EXPECT_LT (walked.indexOf ("core.fix_delay"), walked.indexOf ("core.gain"));
    }
}
/** The order of the core family is that of the node list a user picks from, in both kinds of network. */
TEST_F (NetworkFixture, TheCoreFamilyListsItsTypesInOrder)
{
    // Written without the family, since the loop below cuts "core." off each path before it
    // compares.
    const juce::StringArray ids { "fix_delay",  "fm",         "table",      "file_player", "stretch_player", "recorder",   "gain",
                                  "smoother",   "faust",      "extra_mod",  "pitch_mod",   "global_mod",     "peak",       "ramp",
                                  "clock_ramp", "mono2stereo", "oscillator", "phasor",     "phasor_fm",      "granulator" };

    for (const auto polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), polyphonic));
        juce::StringArray listed;

        for (const auto& path : network->getListOfAllAvailableModuleIds())
            if (path.startsWith ("core."))
                listed.add (path.fromFirstOccurrenceOf (".", false, false));

        // The arrays are equal only with the same entries in the same places, so a type that is
        // added, dropped or moved fails here.
        EXPECT_EQ (listed, ids) << polyphonic;
    }
}

TEST_F (NetworkFixture, TheEffectNodesDescribeThemselvesInBothKindsOfNetwork)
{
    struct Row
    {
        const char *path, *description;
    };

    for (const auto polyphonic : { false, true })
    {
        DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), polyphonic));
        juce::StringArray effects;

        for (const auto& path : network->getListOfAllAvailableModuleIds())
            if (path.startsWith ("fx."))
                effects.add (path);

        EXPECT_EQ (effects, (juce::StringArray { "fx.reverb", "fx.sampleandhold", "fx.bitcrush", "fx.haas", "fx.phase_delay" }));

        // Only the reverb's text depends on the kind of network; the other four rows expect the
        // same words from both.
        for (const auto& row : std::initializer_list<Row> {
                 { "fx.reverb", polyphonic ? "(not available in a poly network)" : "The default JUCE reverb implementation" },
                 { "fx.sampleandhold", "A sample and hold effect node" },
                 { "fx.bitcrush", "A bitcrusher effect node" },
                 { "fx.haas", "A Haas effect (simulate stereo position using delay)" },
                 { "fx.phase_delay", "A phase delay for comb filtering" } })
        {
            auto* node = dynamic_cast<NodeBase*> (network->create (row.path, "").getObject());
            ASSERT_NE (node, nullptr) << row.path;
            EXPECT_EQ (node->getNodeDescription(), row.description) << row.path << " " << polyphonic;
        }
    }
}

/** Renders a block of ones through a network of that tree. */
juce::AudioBuffer<float> render (NetworkHolderEffect& holder, const juce::ValueTree& tree, int numBlocks)
{
    // The tree is handed over as it is, not copied. A ValueTree is a handle to shared data, so
    // whatever the network writes while it is built or played ends up in the caller's tree.
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    // All blocks in a row: four blocks give 2048 samples per channel, and block 2 starts at sample
    // 1024.
    juce::AudioBuffer<float> all (2, 512 * numBlocks);

    for (int block = 0; block < numBlocks; ++block)
    {
        // Processing overwrites the buffer, so each block needs fresh ones; reusing it would feed
        // the last output back in.
        auto buffer = makeConstant (2, 512, 1.0f);
        network->process (buffer);

        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, block * 512, buffer, c, 0, 512);
    }

    return all;
}

// Sets values and a cable connection on a live network, keeps only a copy of its tree, and renders
// two new networks from it. Anything that did not reach the tree would be missing from the sound.
TEST_F (NetworkFixture, ASignalChainPlaysTheSameOnceSavedAndRebuilt)
{
    auto tree =
        makeNetwork ("net", makeNode ("container.chain", "net",
                                      { makeNode ("core.oscillator", "osc"), makeNode ("core.ramp", "ramp"), makeNode ("math.mul", "mul"),
                                        makeNode ("routing.send", "tx"), makeNode ("routing.receive", "rx"), makeNode ("core.peak", "peak"),
                                        makeNode ("analyse.oscilloscope", "scope") }));

    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    network->getNodeWithId ("mul")->findParameterById ("Value")->setValueWithUndo (0.5);
    network->getNodeWithId ("osc")->findParameterById ("Frequency")->setValueWithUndo (441.0);
    // At a feedback of 1 the receive adds the full sent signal, which is what doubles the level in
    // the sum checked below.
    network->getNodeWithId ("rx")->findParameterById ("Feedback")->setValueWithUndo (1.0);
    using Send = routing::send<cable::dynamic>;
    using Receive = routing::receive<cable::dynamic>;
    // The static casts check nothing at run time. They have to name the very types that the nodes
    // hold in a one-voice network, or the cable is read from the wrong place.
    cable::dynamic::connect (static_cast<Send*> (network->getNodeWithId ("tx")->getObjectPtr())->cable,
                             *static_cast<Receive*> (network->getNodeWithId ("rx")->getObjectPtr()), true);
    // Taken after the last change, since the copy follows no later one. The live network then
    // goes, so neither render can draw on its state.
    const auto saved = network->getValueTree().createCopy();
    network = nullptr;

    // The first network works on the saved tree itself and the second on a copy made afterwards,
    // so a render that left something audible in the tree would show as a difference.
    const auto first = render (holder, saved, 4);
    const auto second = render (holder, saved.createCopy(), 4);

    // Two silent renders would also be equal, so the level is checked before the difference.
    EXPECT_GT (first.getMagnitude (0, 0, first.getNumSamples()), 0.5f);
    EXPECT_EQ (getLargestDifference (first, second), 0.0f);

    // The ramp adds from 0, the oscillator a sine, both to the ones, mul halves it all, and the receive, which runs
    // after its send and is connected only through the stored connection, adds the same block again.
    EXPECT_NEAR (first.getSample (0, 0), 1.0f, 1.0e-6f);
    // The leading factor is 0.5 from the multiplier times 2 for the signal and its received copy.
    // At 441 Hz a period lasts 100 samples, so the sine is back at 0 here and the ramp stands at
    // 100 / 4410 = 0.0227: (1 + 0 + 0.0227) * 0.5 * 2 = 1.0227.
    EXPECT_NEAR (first.getSample (1, 100),
                 1.0f * (1.0f + (float) std::sin (2.0 * std::numbers::pi * 441.0 * 100 / 44100.0) + 100.0f / 4410.0f), 1.0e-5f);
}

// The failure of one node is kept in the error list under that node and does not stop the network
// from being prepared or played.
TEST_F (NetworkFixture, AHostModulationReaderWithoutItsHostSaysSoAndTheNetworkPlays)
{
    auto tree =
        makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.extra_mod", "extra"), makeNode ("core.gain", "gain") }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    EXPECT_TRUE (network->isPrepared());
    // The list puts the node's id and a dash before the message, here "extra - ".
    EXPECT_EQ (network->getErrorList().getErrorMessage (network->getNodeWithId ("extra")),
               "extra - the extra_mod node must only be used in a nodalis synthesiser");

    auto buffer = makeConstant (2, 512, 1.0f);
    network->process (buffer);
    // The last sample of the block, with some tolerance: the ones have to leave the chain as ones,
    // neither muted by the recorded error nor changed by the gain at its defaults.
    EXPECT_NEAR (buffer.getSample (0, 511), 1.0f, 1.0e-4f);
}
TEST_F (NetworkFixture, APitchReaderSaysWhetherItsHostIsTheMasterContainerOrNoSoundGenerator)
{
    // Builds the same tree inside the given owner, so that the owner is all that differs between
    // the two messages. The text is returned by value, because the network and its error list end
    // with the call.
    const auto messageIn = [] (vexa::Processor& owner)
    {
        auto tree = makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.pitch_mod", "pitch") }));
        DspNetwork::Ptr network (new DspNetwork (owner, tree, false));
        network->setNumChannels (2);
        network->prepareToPlay (44100.0, 512.0);
        return network->getErrorList().getErrorMessage (network->getNodeWithId ("pitch"));
    };

    // The main synth chain is itself a container and gets a message of its own; the fixture's
    // holder is an effect and gets the one about sound generators.
    EXPECT_EQ (messageIn (*controller.getMainSynthChain()), "pitch - the pitch_mod node cannot be used in a container");
    EXPECT_EQ (messageIn (holder), "pitch - the pitch_mod node must only be used in a sound generator with a pitch chain");
}

TEST_F (NetworkFixture, AFaustNodeSaysItIsDisabledOnEveryPrepareAndTheRestPrepares)
{
    auto tree = makeNetwork ("net", makeNode ("container.chain", "net", { makeNode ("core.faust", "dsp"), makeNode ("core.gain", "gain") }));
    DspNetwork::Ptr network (new DspNetwork (holder, tree, false));
    network->setNumChannels (2);

    // The second rate makes the network prepare again. The message has to be there after that too,
    // and not only after the first time.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        network->prepareToPlay (rate, 512.0);
        EXPECT_TRUE (network->isPrepared()) << rate;
        EXPECT_EQ (network->getErrorList().getErrorMessage (network->getNodeWithId ("dsp")),
                   "dsp - Faust is disabled. Enable faust and recompile VEXA.")
            << rate;
        EXPECT_EQ (network->getErrorList().getErrorMessage (network->getNodeWithId ("gain")), "") << rate;

        auto buffer = makeNoise (2, 512, 3);
        // A real copy of the samples, taken before the network overwrites the buffer in place.
        const auto input = buffer;
        network->process (buffer);
        EXPECT_EQ (getLargestDifference (buffer, input), 0.0f) << "no effect on the signal";
    }
}

TEST_F (NetworkFixture, AMatrixRoutesAsItsStoredMatrixSays)
{
    // Serves only to write a matrix in its stored form; the network never meets this processor,
    // just the text made from it.
    RoutableProcessor owner;
    auto& matrix = owner.getMatrix();
    // Removes what the matrix connects from the start, so that the two routes added next are all
    // it has: input 0 to output 1, and input 0 as a send to output 0.
    matrix.clearAllConnections();
    matrix.addConnection (0, 1);
    matrix.addSendConnection (0, 0);

    auto node = makeNode ("routing.matrix", "matrix");
    juce::ValueTree properties ("Properties");
    // The matrix travels as XML text in the value of a property named "EmbeddedData". It has to
    // hang below the node before the network is built, since the node takes its routing from
    // there.
    properties.appendChild ({ "Property", { { "ID", "EmbeddedData" }, { "Value", matrix.exportAsValueTree().toXmlString() } } }, nullptr);
    node.appendChild (properties, nullptr);

    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net", { node })), false));
    network->setNumChannels (2);
    network->prepareToPlay (44100.0, 512.0);

    auto buffer = makeNoise (2, 512, 12);
    const auto input = buffer;
    network->process (buffer);

    // Input 0 arrives on both outputs, on 0 through the send and on 1 through the connection.
    // Input 1 is routed nowhere, so its noise must not appear.
    EXPECT_EQ (buffer.getSample (0, 7), input.getSample (0, 7));
    EXPECT_EQ (buffer.getSample (1, 7), input.getSample (0, 7));

    // The node's tree must still describe the same routing after the network has played: channel 0
    // leads to 1, as in the connection added above.
    const auto stored = network->getNodeWithId ("matrix")->getValueTree().getChildWithName ("Properties").getChild (0)["Value"].toString();
    EXPECT_TRUE (stored.contains ("Channel0=\"1\"")) << stored;

    auto* hosted = dynamic_cast<InterpretedNode*> (network->getNodeWithId ("matrix"));
    ASSERT_NE (hosted, nullptr);
    // Two steps, because the node hands out its object without its class: the static cast has to
    // name the type stored there, and only from that can the dynamic cast move across to the
    // processor.
    auto* routable = dynamic_cast<RoutableProcessor*> (static_cast<routing::MatrixOwner*> (hosted->getOpaqueNode().getObjectPtr()));
    ASSERT_NE (routable, nullptr);
    EXPECT_EQ (routable->getMatrix().getTargetProcessor(), &holder) << "the module that hosts the network";
}
} // namespace vexa::test
