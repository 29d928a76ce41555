/*
 * Checks the container node types of a DspNetwork: which ones are listed, how they describe
 * themselves, and how each hands audio, events and specs to its children. Most tests build a Rig,
 * append node trees to its root chain, run constant blocks through the network and read back what
 * a probe node recorded. Edits go through the value trees, parameters or setBypassed, and on this
 * thread they take effect before the call returns. Where a change comes from another thread or
 * from the rendering itself, the test pumps the message loop until the children are prepared
 * again.
 */
#include "nodes/graph/NetworkFixture.h"
#include "nodes/graph/ProbeNode.h"
#include "nodes/graph/containers/BlockContainers.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/containers/EventContainers.h"
#include "nodes/graph/node/Parameter.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/TimeLimits.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace vexa::test
{
using namespace nodalis;

namespace
{
    // What one container type is expected to say of itself. A row that names no colour keeps 0,
    // and the test then expects the container to report 0 as well.
    struct ContainerRow
    {
        const char* id;
        const char* description;
        juce::uint32 colour = 0;
    };

    // The order of the rows is part of the expectation: it is compared with the order in which the
    // network lists its "container." ids. A new container type needs a row at the matching place,
    // not just at the end.
    const std::vector<ContainerRow>& getContainerRows()
    {
        static const std::vector<ContainerRow> rows {
            { "chain", "A container for serial processing of nodes" },
            { "split", "Processes each node independently and sums up the output." },
            { "multi", "Process every channel with a different child node" },
            { "modchain", "a serial chain optimized for modulation sources", 0xffbe952c },
            { "midichain", "Sends MIDI events to child nodes", 0xffc65638 },
            { "frame1_block", "Per sample processing for 1 audio channels" },
            { "frame2_block", "Per sample processing for 2 audio channels" },
            { "framex_block", "Enables per sample processing for the child nodes." },
            { "oversample2x", "Processes the child nodes with a higher samplerate" },
            { "oversample4x", "Processes the child nodes with a higher samplerate" },
            { "oversample8x", "Processes the child nodes with a higher samplerate" },
            { "oversample16x", "Processes the child nodes with a higher samplerate" },
            { "oversample", "Processes the child nodes with a higher samplerate" },
            { "fix8_block", "Split the audio signal into fixed length chunks of 8 samples." },
            { "fix16_block", "Split the audio signal into fixed length chunks of 16 samples." },
            { "fix32_block", "Split the audio signal into fixed length chunks of 32 samples." },
            { "fix64_block", "Split the audio signal into fixed length chunks of 64 samples." },
            { "fix128_block", "Split the audio signal into fixed length chunks of 128 samples." },
            { "fix256_block", "Split the audio signal into fixed length chunks of 256 samples." },
            { "fix_blockx", "Split the audio signal into adjustable fixed length chunks" },
            { "offline", "" },
            { "repitch", "Resamples the audio signal and processes its child nodes with a different sample rate" },
            { "clone", "An array of equal nodes with dynamic resizing", 0xff949494 },
            { "no_midi", "Prevents child nodes from processing MIDI events" },
            { "soft_bypass", "Allows soft bypassing without clicks" },
            { "sidechain", "Creates a empty audio by duplicating the channel amount for sidechain routing." },
            { "branch", "Processes a single child based on the branch index" },
        };
        return rows;
    }

    // Builds the tree of a gain node with both parameter values already in it, so the node reads
    // them when the network creates it. No undo manager is passed, so none of these edits can be
    // undone.
    juce::ValueTree gainNode (const juce::String& id, double decibels)
    {
        auto node = makeNode ("core.gain", id);
        juce::ValueTree parameters ("Parameters");

        for (const auto& [name, value] : { std::pair { "Gain", decibels }, std::pair { "Smoothing", 0.0 } })
            parameters.addChild (juce::ValueTree ("Parameter", { { "ID", name }, { "Value", value } }), -1, nullptr);

        node.addChild (parameters, -1, nullptr);
        return node;
    }

    juce::ValueTree probe (const juce::String& id = "probe") { return makeNode ("test.probe", id); }

    /** A network whose root chain gets its children after the probe family is known. */
    struct Rig
    {
        // The network is prepared while its root is still empty. Whatever add() appends later is
        // therefore prepared as it is inserted, which is why tests can read preparedSpecs straight
        // after add() without another prepareToPlay.
        Rig (NetworkHolderEffect& holder, int numChannels, int blockSize = 512)
            : network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false))
        {
            addProbeFactory (*network);
            network->setNumChannels (numChannels);
            network->prepareToPlay (44100.0, (double) blockSize);
        }

        // Appends to the live tree of the root chain, and the network builds the node in response,
        // so the lookup by ID finds it at once. A ValueTree is a handle to shared data and no copy
        // is made here: a caller that keeps its tree can go on editing the running node through
        // it.
        NodeBase* add (const juce::ValueTree& tree)
        {
            network->getRootNode()->getValueTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (tree, nullptr);
            return network->getNodeWithId (tree["ID"].toString());
        }

        // The id has to name a probe that is already in the network, because the result of the
        // cast is dereferenced without a check. The reference ends with the node, so it must not
        // be kept past the node's removal.
        ProbeNode& getProbe (const juce::String& id = "probe") { return *dynamic_cast<ProbeNode*> (network->getNodeWithId (id)); }

        // Gives the text of the error recorded for the node with this id. The tests read an empty
        // string as "no error".
        juce::String getError (const juce::String& id) { return network->getErrorList().getErrorMessage (network->getNodeWithId (id)); }

        DspNetwork::Ptr network;
    };

    // Fills every channel with one constant, processes the buffer in place and returns it, so a
    // test can compare single samples with the value it put in. The block may be shorter than the
    // prepared size; several tests render 64 samples in a rig prepared for 512.
    juce::AudioBuffer<float> render (DspNetwork& network, int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            std::fill_n (buffer.getWritePointer (c), numSamples, value);

        network.process (buffer);
        return buffer;
    }

    // ASSERT_NE needs a function that returns void, and on failure it leaves this helper only. The
    // calling test then goes on with the parameter unchanged, so later failures in the same test
    // may stem from the missing id, which the message names.
    void setParameter (NodeBase& node, const juce::String& id, double value)
    {
        auto* parameter = node.findParameterById (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueWithUndo (value);
    }
} // namespace

TEST_F (NetworkFixture, EveryContainerTypeIsListedInItsOrderAndDescribesItself)
{
    DspNetwork::Ptr network (new DspNetwork (holder, makeNetwork ("net", makeNode ("container.chain", "net")), false));

    // Both lists are compared as a whole, so a missing type, an extra one and a swapped pair all
    // fail.
    juce::StringArray expected, listed;

    for (const auto& row : getContainerRows())
        expected.add (juce::String ("container.") + row.id);

    for (const auto& id : network->getListOfAllAvailableModuleIds())
        if (id.startsWith ("container."))
            listed.add (id);

    EXPECT_EQ (listed, expected);

    for (const auto& row : getContainerRows())
    {
        // Each type is built in two ways, by path and from a JSON object, and both results must
        // agree with the row. For "chain" the JSON reads {"FactoryPath": "container.chain", "ID":
        // "x_chain"}; the prefix gives each of these nodes an ID of its own.
        for (auto* node : { dynamic_cast<NodeBase*> (network->create (juce::String ("container.") + row.id, "").getObject()),
                            dynamic_cast<NodeBase*> (
                                network
                                    ->createFromJSON (juce::JSON::parse (juce::String (R"({"FactoryPath": "container.)") + row.id + R"(", "ID": "x_)" + row.id + "\"}"),
                                                      network.get())
                                    .getObject()) })
        {
            ASSERT_NE (node, nullptr) << row.id;
            EXPECT_EQ (node->getNodeDescription(), row.description) << row.id;
            EXPECT_EQ (dynamic_cast<NodeContainer*> (node)->getContainerColour(), row.colour) << row.id;

            // StringArray::contains compares whole strings, so "oversample" counts as fixed while
            // "oversample2x" does not. Only the listed types are expected to refuse changes to
            // their set of parameters.
            const juce::StringArray fixedTypes { "oversample", "repitch", "clone", "branch" };
            EXPECT_EQ (dynamic_cast<NodeContainer*> (node)->parametersAreFixed(), fixedTypes.contains (row.id)) << row.id;
        }
    }
}

TEST_F (NetworkFixture, EveryContainerTypeRendersMonoAndStereoAndPlaysTheSameOnceReloaded)
{
    for (const auto& row : getContainerRows())
    {
        for (int numChannels : { 1, 2 })
        {
            const juce::String id (row.id);
            // A clone container accepts nothing but containers as its direct children, so its gain
            // is wrapped in a chain. The other types take the gain directly.
            auto inner = id == "clone" ? makeNode ("container.chain", "clone_child", { gainNode ("gain", -6.0)}) : gainNode ("gain", -6.0);
            auto root = makeNode ("container.chain", "net", { makeNode ("container." + id, "c", { inner }) });

            juce::AudioBuffer<float> outputs[2];
            DspNetwork::Ptr first (new DspNetwork (holder, makeNetwork ("net", root), false));
            // A deep copy of the tree as the first network holds it once constructed. Later edits
            // to the first tree cannot reach it, so it stands for a saved and reloaded network.
            const auto stored = first->getValueTree().createCopy();

            for (auto& output : outputs)
            {
                // The address test is true for the first of the two outputs, which renders from
                // the first network's own tree; the second output renders from the stored copy.
                DspNetwork::Ptr network (new DspNetwork (holder, &output == outputs ? first->getValueTree() : stored, false));
                network->setNumChannels (numChannels);
                network->prepareToPlay (44100.0, 512.0);
                // At 441 Hz and 44100 samples per second one period is 100 samples, so the block
                // holds a little over five periods. Both passes get the same input.
                output = makeSine (numChannels, 512, 441.0, 44100.0);

                network->process (output);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << id;
            }

            // Steps of 37 compare 14 samples per channel, from 0 to 481, spread over different
            // phases of the sine.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 512; i += 37)
                    EXPECT_FLOAT_EQ (outputs[0].getSample (c, i), outputs[1].getSample (c, i)) << id << " channel " << c << " at " << i;
        }
    }
}

TEST_F (NetworkFixture, OversamplingHandsItsChildrenTheFactorAndRefusesFrames)
{
    Rig rig (holder, 2);
    auto* oversampler = rig.add (makeNode ("container.oversample4x", "os", { probe() }));
    // The children live at the raised rate: 4 x 44100 = 176400, and a network block of 512 becomes
    // 4 x 512 = 2048 samples.
    EXPECT_EQ (rig.getProbe().preparedSpecs.sampleRate, 176400.0);
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 2048);

    render (*rig.network, 2, 512, 0.5f);
    ASSERT_EQ (rig.getProbe().blocks.size(), 1u);
    EXPECT_EQ (rig.getProbe().blocks[0].numSamples, 2048);

    // A bypassed oversampler passes the block on at its own rate, so the children have to be
    // prepared again for 44100 and 512. Set on the message thread, this is done before setProperty
    // returns.
    oversampler->getValueTree().setProperty ("Bypassed", true, nullptr);
    EXPECT_EQ (rig.getProbe().preparedSpecs.sampleRate, 44100.0);
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 512);

    // Frame processing hands on one sample at a time, and an oversampler needs a block to work on,
    // so it reports an error instead.
    rig.add (makeNode ("container.framex_block", "frames", { makeNode ("container.oversample2x", "inner") }));
    EXPECT_TRUE (rig.getError ("inner").contains ("**Can't be used in frame processing context")) << rig.getError ("inner");

    // The outer container already raises the rate to 88200, and the inner one refuses a rate that
    // is not the network's own.
    rig.add (makeNode ("container.oversample2x", "outer", { makeNode ("container.oversample2x", "nested") }));
    EXPECT_TRUE (rig.getError ("nested").contains ("Samplerate mismatch")) << rig.getError ("nested");
}

TEST_F (NetworkFixture, AnOversamplerPassesEventsAsTheyAreBuildsItsFiltersWhenSwitchedOnAndRefusesVoices)
{
    Rig rig (holder, 1);
    auto tree = makeNode ("container.oversample4x", "os", { probe() });
    // Set before the node is added, so that its first preparation happens while it is bypassed.
    // Switching it on afterwards must still leave it with working filters for 2048 samples.
    tree.setProperty ("Bypassed", true, nullptr);
    auto* oversampler = rig.add (tree);
    oversampler->getValueTree().setProperty ("Bypassed", false, nullptr);

    juce::AudioBuffer<float> buffer (1, 512);
    buffer.clear();
    std::array events { VexaEvent (VexaEvent::Type::NoteOn, 60, 100) };
    // The child's block is four times as long, yet the event keeps its time: 40 stays 40 and is
    // not turned into 160.
    events[0].setTimestamp (40);
    rig.network->process (buffer, events);
    ASSERT_EQ (rig.getProbe().blocks.size(), 1u);
    EXPECT_EQ (rig.getProbe().blocks[0].numSamples, 2048) << "prepared while bypassed, it runs oversampled once switched on";
    EXPECT_EQ (rig.getProbe().blocks[0].eventTimes, std::vector { 40 });

    // Its filters hold no more than the prepared block: a longer one, or a wider one, passes untouched.
    for (const auto& [numChannels, numSamples] : { std::pair { 1, 1024 }, { 2, 512 } })
    {
        // The rig was prepared for one channel of 512 samples. The first pair is too long and the
        // second too wide, and either must be turned away before the filters are touched.
        juce::AudioBuffer<float> tooLarge (numChannels, numSamples);
        std::fill_n (tooLarge.getWritePointer (0), numSamples, 0.5f);
        // With one channel both entries point at the same data, and the span below cuts the list
        // down to the real channel count. This allows a single array for both cases.
        std::array pointers { tooLarge.getWritePointer (0), tooLarge.getWritePointer (numChannels - 1) };
        // Called on the node itself rather than through the network, so the unusual block arrives
        // just as it is. The count of recorded blocks staying at 1 shows that the child did not
        // run.
        oversampler->process ({ std::span (pointers.data(), (size_t) numChannels), numSamples });
        EXPECT_EQ (rig.getProbe().blocks.size(), 1u) << numChannels << " " << numSamples;
        EXPECT_EQ (tooLarge.getSample (0, numSamples - 1), 0.5f);
    }

    // The holder is declared before the network that refers to it, so it is destroyed after it.
    // Both the holder and the network are told that they are polyphonic.
    NetworkHolderEffect polyphonic { &controller, true };
    DspNetwork::Ptr voices (new DspNetwork (polyphonic, makeNetwork ("poly", makeNode ("container.chain", "poly")), true));
    addProbeFactory (*voices);
    voices->setNumChannels (1);
    voices->getRootNode()->getValueTree().getOrCreateChildWithName ("Nodes", nullptr).appendChild (
        makeNode ("container.oversample2x", "os", { probe ("inside") }), nullptr);
    voices->prepareToPlay (44100.0, 512.0);
    const auto error = voices->getErrorList().getErrorMessage (voices->getNodeWithId ("os"));
    EXPECT_TRUE (error.contains ("Can't use this node in a polyphonic network")) << error;
    // 2 x 512 = 1024: although the oversampler reports an error, its child has already received
    // the raised specs.
    EXPECT_EQ (dynamic_cast<ProbeNode*> (voices->getNodeWithId ("inside"))->preparedSpecs.blockSize, 1024) << "its children were prepared first";
}

TEST_F (NetworkFixture, TheVariableOversamplerTakesItsFactorFromItsParameter)
{
    Rig rig (holder, 1);
    auto* oversampler = rig.add (makeNode ("container.oversample", "os", { probe() }));
    ASSERT_NE (oversampler->findParameterById ("Oversampling"), nullptr);

    // The parameter is an exponent cut down to a whole number: 2.6 counts as 2, the factor is 2 to
    // the power of 2 = 4, and 512 becomes 2048. Rounding to 3 would have given 4096.
    setParameter (*oversampler, "Oversampling", 2.6);
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 2048);

    // An exponent of 0 is a factor of 1. The children get the plain block of 512, and a constant
    // comes out as it went in.
    setParameter (*oversampler, "Oversampling", 0.0);
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 512);
    const auto out = render (*rig.network, 1, 512, 0.25f);
    EXPECT_FLOAT_EQ (out.getSample (0, 300), 0.25f);

    // The types with the factor in their name have no such parameter, and theirs cannot be
    // changed: 8 x 512 = 4096.
    auto* fixed = rig.add (makeNode ("container.oversample8x", "fixed", { probe ("p8") }));
    EXPECT_EQ (fixed->findParameterById ("Oversampling"), nullptr);
    EXPECT_EQ (rig.getProbe ("p8").preparedSpecs.blockSize, 4096);
}

/** A modulation output sets the factor on the thread that renders, inside the network's processing: the change is
    made on the message thread's next look, rather than wait there for the lock that the thread itself holds to read.
*/
TEST_F (NetworkFixture, AFactorDrivenByAModulationOutputChangesWithoutWaitingForItself)
{
    Rig rig (holder, 1, 64);
    auto* peak = rig.add (makeNode ("core.peak", "peak"));
    auto* oversampler = rig.add (makeNode ("container.oversample", "os", { probe() }));
    ASSERT_TRUE (peak->addConnectionTo (0, oversampler->findParameterById ("Oversampling")).isObject());
    // Makes sure that the factor is still below 16 here, so that reaching 1024 later proves a
    // change and not a value that was there from the start.
    ASSERT_LT (rig.getProbe().preparedSpecs.blockSize, 1024);

    // A peak of 1 is the top of the range, 16 times.
    render (*rig.network, 1, 64, 1.0f);
    // 16 x 64 = 1024. The render above only asks for the new factor; the children are prepared
    // when the message loop runs, which pumpUntil does until the condition holds or its time is
    // up.
    EXPECT_TRUE (pumpUntil ([&] { return rig.getProbe().preparedSpecs.blockSize == 1024; }));

    // Blocks recorded with the old factor are dropped, so the one that remains was rendered with
    // the new one.
    rig.getProbe().blocks.clear();
    render (*rig.network, 1, 64, 1.0f);
    ASSERT_EQ (rig.getProbe().blocks.size(), 1u);
    EXPECT_EQ (rig.getProbe().blocks[0].numSamples, 1024);
}

TEST_F (NetworkFixture, AFixedBlockCutsTheBlockAndTimesEventsFromEachChunk)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.fix32_block", "fix", { probe() }));
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 32);

    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    std::array events { VexaEvent (VexaEvent::Type::NoteOn, 60, 100) };
    events[0].setTimestamp (40);
    rig.network->process (buffer, events);

    const auto& blocks = rig.getProbe().blocks;
    // 100 samples in chunks of 32 give three full chunks and a rest of 4. The last chunk is handed
    // on short and is not padded.
    ASSERT_EQ (blocks.size(), 4u);
    EXPECT_EQ ((std::vector { blocks[0].numSamples, blocks[1].numSamples, blocks[2].numSamples, blocks[3].numSamples }),
               (std::vector { 32, 32, 32, 4 }));
    EXPECT_TRUE (blocks[0].eventTimes.empty());
    // The event at 40 falls into the second chunk, which starts at 32, so the child sees it at 40
    // - 32 = 8. The caller's own event must keep its 40 once the block is done, as the next check
    // shows.
    EXPECT_EQ (blocks[1].eventTimes, std::vector { 8 });
    EXPECT_EQ (events[0].getTimestamp(), 40);

    rig.getProbe().blocks.clear();
    // A block shorter than one chunk reaches the child as a single piece of its own length.
    juce::AudioBuffer<float> shortBlock (1, 20);
    shortBlock.clear();
    rig.network->process (shortBlock);
    ASSERT_EQ (rig.getProbe().blocks.size(), 1u);
    EXPECT_EQ (rig.getProbe().blocks[0].numSamples, 20);

    // A block of one chunk is cut like any other: an event at its end reaches no child.
    rig.getProbe().blocks.clear();
    juce::AudioBuffer<float> oneChunk (1, 32);
    oneChunk.clear();
    std::array late { VexaEvent (VexaEvent::Type::NoteOn, 60, 100), VexaEvent (VexaEvent::Type::NoteOn, 62, 100) };
    late[0].setTimestamp (10);
    // The samples of this block are numbered 0 to 31, so a time of 32 lies just past its end,
    // while the event at 10 arrives as usual.
    late[1].setTimestamp (32);
    rig.network->process (oneChunk, late);
    ASSERT_EQ (rig.getProbe().blocks.size(), 1u);
    EXPECT_EQ (rig.getProbe().blocks[0].eventTimes, std::vector { 10 });
}

/** What the graph shows as the update rate of the cables inside. */
TEST_F (NetworkFixture, AReblockingContainerReportsTheBlockSizeOfItsChildrenWhileItIsProfiled)
{
    // The sizes follow from a network block of 512: a plain chain keeps it, the frame containers
    // hand on single samples, and the oversampler gives 4 x 512 = 2048.
    const struct
    {
        const char* type;
        int blockSize;
    } cases[] { { "chain", 512 },      { "fix32_block", 32 }, { "fix_blockx", 64 },
                { "frame2_block", 1 }, { "framex_block", 1 }, { "oversample4x", 2048 } };

    for (const auto& [type, blockSize] : cases)
    {
        Rig rig (holder, 2);
        // Profiling is switched on before the container is added and the block is rendered, since
        // the test looks at the size that is recorded during a profiled run.
        rig.network->setCpuProfilingEnabled (true);
        auto* container = rig.add (makeNode (juce::String ("container.") + type, "c", { probe() }));

        render (*rig.network, 2, 512, 0.5f);
        EXPECT_EQ (container->getLastBlockSize(), blockSize) << type;

        // Once bypassed, a container no longer cuts or stretches the block, so each of the types
        // reports the network's 512.
        container->getValueTree().setProperty ("Bypassed", true, nullptr);
        render (*rig.network, 2, 512, 0.5f);
        EXPECT_EQ (container->getLastBlockSize(), 512) << type;
    }
}

TEST_F (NetworkFixture, AnAdjustableBlockFallsBackTo64AndPreparesItsChildrenForIt)
{
    Rig rig (holder, 1);
    auto* fix = rig.add (makeNode ("container.fix_blockx", "fix", { probe() }));
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 64);

    fix->setPropertyValue ("BlockSize", "16");
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 16);

    // Read as a whole number, as a number that a script stores as text reads.
    fix->setPropertyValue ("BlockSize", 256.0);
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 256);

    for (auto text : { "48", "4", "letters", "0" })
    {
        // Going back to 16 first makes the result clear: a 64 afterwards comes from the fallback
        // and cannot be left over from the text before. Neither "48", which is no power of two,
        // nor "4", which is one, is accepted.
        fix->setPropertyValue ("BlockSize", "16");
        fix->setPropertyValue ("BlockSize", text);
        EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 64) << text;
    }

    rig.getProbe().blocks.clear();
    render (*rig.network, 1, 200, 0.0f);
    std::vector<int> lengths;

    for (const auto& b : rig.getProbe().blocks)
        lengths.push_back (b.numSamples);

    // After the last refused text the size is 64, so 200 samples are cut into 3 x 64 and a rest of
    // 8.
    EXPECT_EQ (lengths, (std::vector { 64, 64, 64, 8 }));

    // 1024 is a power of two that no chunked pass runs: it is kept, and the block passes untouched.
    fix->setPropertyValue ("BlockSize", "1024");
    EXPECT_EQ (dynamic_cast<FixedBlockXNode*> (fix)->getFixedBlockSize(), 1024);
    rig.getProbe().blocks.clear();
    render (*rig.network, 1, 512, 0.0f);
    EXPECT_TRUE (rig.getProbe().blocks.empty());

    // Per sample further out, the children get frames whatever the chunk.
    rig.add (makeNode ("container.framex_block", "frames", { makeNode ("container.fix32_block", "inner", { probe ("framed"), probe ("next") }) }));
    // Inside a per-sample container the specs already say one sample per block, and the fixed size
    // of 32 does not raise that again.
    EXPECT_EQ (rig.getProbe ("framed").preparedSpecs.blockSize, 1);

    // Frames reach every child in turn, through the child's own frame path, which takes what widths it can.
    auto* inner = rig.network->getNodeWithId ("inner");
    std::array<float, 3> samples {};

    // The frames are handed to the inner container directly, one for each width, so the widths
    // that the probes record can come from nowhere else.
    for (const auto width : { 1, 2, 3 })
        inner->processFrame (std::span (samples.data(), (size_t) width));

    EXPECT_EQ (rig.getProbe ("framed").frameWidths, (std::vector { 1, 2, 3 }));
    EXPECT_EQ (rig.getProbe ("next").frameWidths, (std::vector { 1, 2, 3 }));

    // So it is for a split, which hands each child its own copy of the frame.
    rig.add (makeNode ("container.framex_block", "splitFrames", { makeNode ("container.split", "split", { probe ("left"), probe ("right") }) }));
    auto* split = rig.network->getNodeWithId ("split");
    ASSERT_NE (split, nullptr);

    for (const auto width : { 1, 2, 3 })
        split->processFrame (std::span (samples.data(), (size_t) width));

    // A split takes frames of one or two channels. The frame of width 3 reaches neither child,
    // whereas the fixed-block container above passes it on.
    EXPECT_EQ (rig.getProbe ("left").frameWidths, (std::vector { 1, 2 }));
    EXPECT_EQ (rig.getProbe ("right").frameWidths, (std::vector { 1, 2 }));

    // Never prepared, a valid size is only kept.
    DspNetwork::Ptr idle (new DspNetwork (holder, makeNetwork ("idle", makeNode ("container.chain", "idle", { makeNode ("container.fix_blockx", "x") })), false));
    auto* unprepared = dynamic_cast<FixedBlockXNode*> (idle->getNodeWithId ("x"));
    ASSERT_NE (unprepared, nullptr);
    unprepared->setPropertyValue ("BlockSize", "128");
    EXPECT_EQ (unprepared->getFixedBlockSize(), 128);
    // A block size of 0 in the last specs marks a node that was not prepared. Storing the new size
    // must not trigger a preparation, as there are no real specs to prepare with.
    EXPECT_EQ (unprepared->getLastSpecs().blockSize, 0);
}

TEST_F (NetworkFixture, ABypassSwitchedOnAnotherThreadPreparesTheChildrenOnTheMessageThread)
{
    Rig rig (holder, 1);
    auto* fix = rig.add (makeNode ("container.fix16_block", "fix", { probe() }));
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 16);

    // Off the message thread the children cannot be prepared on the spot, so the work is left to
    // the message loop. Joining first means that the bypass is fully set before the loop is
    // pumped.
    std::thread other ([fix] { fix->setBypassed (true); });
    other.join();

    // A bypassed container hands the whole block through, so the children move from chunks of 16
    // to the network's 512.
    EXPECT_TRUE (pumpUntil ([&] { return rig.getProbe().preparedSpecs.blockSize == 512; }));
    EXPECT_TRUE (rig.getProbe().preparedOnMessageThread);
}

TEST_F (NetworkFixture, AMidiChainCutsTheBlockAtEachEvent)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.midichain", "midi", { probe() }));

    juce::AudioBuffer<float> buffer (1, 512);
    buffer.clear();
    std::array events { VexaEvent (VexaEvent::Type::NoteOn, 60, 100), VexaEvent (VexaEvent::Type::NoteOn, 64, 100) };
    events[0].setTimestamp (100);
    events[1].setTimestamp (300);
    rig.network->process (buffer, events);

    const auto& p = rig.getProbe();
    ASSERT_EQ (p.blocks.size(), 3u);
    // The cuts lie at 100 and 300, so the child renders 0 to 100, 100 to 300 and 300 to 512, which
    // is 100, 200 and 212 samples.
    EXPECT_EQ ((std::vector { p.blocks[0].numSamples, p.blocks[1].numSamples, p.blocks[2].numSamples }), (std::vector { 100, 200, 212 }));
    // The events keep their times counted from the start of the whole block. The second one
    // arrives as 300, unlike in a fixed-block container, where times are counted from the chunk.
    EXPECT_EQ (p.handledEvents, (std::vector<std::pair<int, int>> { { 100, 1 }, { 300, 2 } }));

    rig.add (makeNode ("container.no_midi", "quiet", { probe ("deaf") }));
    rig.network->process (buffer, events);
    EXPECT_TRUE (rig.getProbe ("deaf").handledEvents.empty());
}

TEST_F (NetworkFixture, RepitchNeverHandsAChildMoreThanItWasPreparedFor)
{
    Rig rig (holder, 2);
    auto* repitch = rig.add (makeNode ("container.repitch", "re", { probe() }));

    // The child gets 512 divided by the factor: 0.5 gives 1024 and 2.0 gives 256. A factor of 0.3
    // would ask for about 1707 samples, more than the child is prepared for, so it is held at the
    // 1024 that 0.5 gives.
    for (auto [factor, expected] : { std::pair { 0.5, 1024 }, std::pair { 2.0, 256 }, std::pair { 0.3, 1024 } })
    {
        setParameter (*repitch, "RepitchFactor", factor);
        rig.getProbe().blocks.clear();
        render (*rig.network, 2, 512, 0.5f);

        ASSERT_EQ (rig.getProbe().blocks.size(), 1u) << factor;
        EXPECT_EQ (rig.getProbe().blocks[0].numSamples, expected) << factor;
        EXPECT_LE (rig.getProbe().blocks[0].numSamples, rig.getProbe().preparedSpecs.blockSize) << factor;
    }

    // Each interpolation of a constant leaves it, once past the first samples.
    setParameter (*repitch, "RepitchFactor", 0.5);

    for (auto mode : { 0.0, 1.0, 2.0 })
    {
        setParameter (*repitch, "Interpolation", mode);
        // The first block is thrown away: it lets the newly chosen interpolation fill up with the
        // constant before the second block is measured.
        render (*rig.network, 2, 512, 0.5f);
        const auto out = render (*rig.network, 2, 512, 0.5f);
        EXPECT_NEAR (out.getSample (1, 400), 0.5f, 1.0e-3f) << mode;
    }
}

TEST_F (NetworkFixture, PerSampleContainersRunFramesAndPadAMissingChannel)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.frame2_block", "frames", { probe() }));
    EXPECT_EQ (rig.getProbe().preparedSpecs.blockSize, 1);

    render (*rig.network, 1, 16, 0.5f);
    // One frame for each of the 16 samples, each two channels wide although the network has just
    // one.
    EXPECT_EQ (rig.getProbe().numFrames, 16);
    EXPECT_EQ (rig.getProbe().frameWidths.front(), 2);

    // A frame narrower than the container's: its second channel is a silent local sample.
    std::array<float, 1> mono { 0.25f };
    rig.network->getNodeWithId ("frames")->processFrame (mono);
    EXPECT_EQ (rig.getProbe().frameWidths.back(), 2);

    // A framex_block takes its width from the network, but three channels are more than its frame
    // path handles, so the child gets no frames at all.
    Rig wide (holder, 3);
    wide.add (makeNode ("container.framex_block", "x", { probe() }));
    render (*wide.network, 3, 16, 0.5f);
    EXPECT_EQ (wide.getProbe().numFrames, 0);
}

/** Each child of a per-sample or fixed-block container takes frames through its own frame path, so that a bypassed
    chain inside runs nothing.
*/
TEST_F (NetworkFixture, ABypassedChainInsideAFrameContainerRunsNoFrames)
{
    for (const auto* path : { "container.frame1_block", "container.frame2_block", "container.framex_block" })
    {
        Rig rig (holder, 1);
        auto chain = makeNode ("container.chain", "chain", { probe() });
        chain.setProperty ("Bypassed", true, nullptr);
        // The second probe stands outside the bypassed chain. Its 16 frames show that the
        // container itself ran, so the 0 of the first probe is due to the chain's bypass alone.
        rig.add (makeNode (path, "frames", { chain, probe ("beside") }));

        render (*rig.network, 1, 16, 0.5f);
        EXPECT_EQ (rig.getProbe().numFrames, 0) << path;
        EXPECT_EQ (rig.getProbe ("beside").numFrames, 16) << path;

        rig.network->getNodeWithId ("chain")->setBypassed (false);
        // The counter adds up over all blocks, so it is cleared to count just the next 16 frames.
        rig.getProbe().numFrames = 0;
        render (*rig.network, 1, 16, 0.5f);
        EXPECT_EQ (rig.getProbe().numFrames, 16) << path;
    }
}

/** A bypass switched off the message thread prepares the children again only on the message thread's next look; until
    then they get the blocks they were prepared for.
*/
TEST_F (NetworkFixture, ABypassSwitchedElsewhereKeepsTheBlocksThatTheChildrenWerePreparedForUntilTheyArePreparedAgain)
{
    Rig rig (holder, 1);
    auto* fix = rig.add (makeNode ("container.fix16_block", "fix", { probe() }));
    ASSERT_EQ (rig.getProbe().preparedSpecs.blockSize, 16);

    std::thread ([fix] { fix->setBypassed (true); }).join();
    // The flag is already set here, while the children still hold the specs for 16 samples. The
    // render below falls into exactly this gap: handing on all 512 samples at once would overrun
    // what the children were prepared for.
    ASSERT_TRUE (fix->isBypassed());
    render (*rig.network, 1, 512, 0.0f);
    EXPECT_EQ (rig.getProbe().maxSamples, 16);

    // Only after the message loop has prepared the children for 512 may the whole block reach them
    // in one piece.
    ASSERT_TRUE (pumpUntil ([&] { return rig.getProbe().preparedSpecs.blockSize == 512; }));
    render (*rig.network, 1, 512, 0.0f);
    EXPECT_EQ (rig.getProbe().maxSamples, 512);
}

TEST_F (NetworkFixture, AStereoPerSampleContainerRunsItsChildrenInTurnOnTwoChannelsAndLeavesAnOverlongBlock)
{
    Rig rig (holder, 4, 16);
    auto writer = probe ("writer");
    // The probe with a "Write" value puts it over the signal it is given. The reader that comes
    // next then shows whether the children run one after the other within a sample or each over
    // the whole block.
    writer.setProperty ("Write", 0.75f, nullptr);
    rig.add (makeNode ("container.frame2_block", "frames", { writer, probe ("reader") }));

    const auto out = render (*rig.network, 4, 16, 0.25f);
    ASSERT_EQ (rig.getProbe ("reader").frameInputs.size(), 16u);
    EXPECT_THAT (rig.getProbe ("reader").frameInputs, ::testing::Each (0.75f)) << "each sees the one before at the same sample";
    EXPECT_THAT (rig.getProbe ("reader").frameWidths, ::testing::Each (2));

    // The container is two channels wide, so channels 0 and 1 carry the written 0.75 and channels
    // 2 and 3 keep the input of 0.25.
    for (const auto& [channel, expected] : { std::pair { 0, 0.75f }, { 1, 0.75f }, { 2, 0.25f }, { 3, 0.25f } })
        EXPECT_EQ (out.getSample (channel, 15), expected) << channel;

    // A mono block longer than prepared has no room for its second channel, and passes untouched.
    Rig mono (holder, 1, 16);
    auto* frames = mono.add (makeNode ("container.frame2_block", "frames", { probe() }));
    juce::AudioBuffer<float> overlong (1, 32);
    overlong.clear();
    // Called directly with 32 samples, twice what the rig was prepared for. The missing second
    // channel needs a buffer as long as the block, and there is one for 16 samples only.
    frames->process ({ std::array { overlong.getWritePointer (0) }, 32 });
    EXPECT_EQ (mono.getProbe().numFrames, 0);
}

/** A modulation chain hands its children one value frame by frame, as it hands them one buffer block by block. */
TEST_F (NetworkFixture, AModulationChainsChildrenWorkOnOneFrameInTurn)
{
    Rig rig (holder, 1);
    auto writer = probe ("writer");
    writer.setProperty ("Write", 0.5f, nullptr);
    rig.add (makeNode ("container.frame1_block", "frames", { makeNode ("container.modchain", "mod", { writer, probe ("reader") }) }));

    const auto out = render (*rig.network, 1, 16, 0.25f);
    ASSERT_EQ (rig.getProbe ("reader").frameInputs.size(), 16u);
    // The chain starts its children from 0 and not from the audio signal, which is 0.25 here. The
    // writer's 0.5 then reaches the reader but not the audio, which leaves the container as it
    // came in.
    EXPECT_EQ (rig.getProbe ("writer").frameInputs.front(), 0.0f);

    for (auto value : rig.getProbe ("reader").frameInputs)
        EXPECT_EQ (value, 0.5f);

    EXPECT_EQ (out.getSample (0, 15), 0.25f);
}

/** A container inside a clone container may not have macro parameters: it says so until the last one goes. */
TEST_F (NetworkFixture, AClonedContainerWithAParameterOfItsOwnShowsTheErrorUntilItGoes)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.clone", "clone", { makeNode ("container.chain", "c") }));
    auto parameters = rig.network->getNodeWithId ("c")->getParameterTree();
    EXPECT_TRUE (rig.getError ("c").isEmpty()) << rig.getError ("c");

    // The parameter goes straight into the live tree. The error is recorded, yet the parameter is
    // created all the same, so the node remains usable while the error is shown.
    parameters.appendChild ({ "Parameter", { { "ID", "Macro" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } } }, nullptr);
    EXPECT_TRUE (rig.getError ("c").contains ("A cloned container must not have any parameters of its own")) << rig.getError ("c");
    EXPECT_NE (rig.network->getNodeWithId ("c")->findParameterById ("Macro"), nullptr);

    parameters.removeChild (0, nullptr);
    EXPECT_TRUE (rig.getError ("c").isEmpty()) << rig.getError ("c");

    // Outside a clone container the same parameter is no fault.
    rig.add (makeNode ("container.chain", "free"));
    rig.network->getNodeWithId ("free")->getParameterTree().appendChild ({ "Parameter", { { "ID", "Macro" }, { "Value", 0.0 } } }, nullptr);
    EXPECT_TRUE (rig.getError ("free").isEmpty()) << rig.getError ("free");
}

/** A script that moves a node into another container does so under the network's lock, so that no block runs while the
    node is in neither; the node keeps its place in the order that the index gives.
*/
TEST_F (NetworkFixture, AScriptMovesANodeBetweenContainersInOneLockedStep)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.chain", "from", { probe ("moved") }));
    rig.add (makeNode ("container.chain", "to", { probe ("first"), probe ("last") }));

    struct Watcher final : juce::ValueTree::Listener
    {
        explicit Watcher (DspNetwork& n) : network (n) {}
        // Runs inside the removal itself, on the thread that edits the tree, so it sees whether
        // the write lock is held at the very moment when the node is in neither container.
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { locked.push_back (network.getNetworkLock().isWrittenByThisThread()); }
        DspNetwork& network;
        std::vector<bool> locked;
    } watcher (*rig.network);

    auto fromNodes = rig.network->getNodeWithId ("from")->getValueTree().getChildWithName ("Nodes");
    // A ValueTree listener belongs to the handle it was added to, not to the shared data. This
    // local has to stay alive until the move is done, or the watcher would hear nothing.
    fromNodes.addListener (&watcher);

    auto* to = dynamic_cast<NodeContainer*> (rig.network->getNodeWithId ("to"));
    ASSERT_NE (to, nullptr);
    // Index 1 places the node between "first" and "last". The node is taken out of its old
    // container as part of the same call.
    to->assign (1, juce::var (rig.network->getNodeWithId ("moved")));
    fromNodes.removeListener (&watcher);

    // Exactly one removal, made under the lock. The check after it makes sure that the lock is
    // released again once the move is over.
    EXPECT_EQ (watcher.locked, std::vector { true });
    EXPECT_FALSE (rig.network->getNetworkLock().isWrittenByThisThread());
    EXPECT_TRUE (dynamic_cast<NodeContainer*> (rig.network->getNodeWithId ("from"))->getChildren().empty());

    juce::StringArray order;

    for (auto* child : to->getChildren())
        order.add (child->getId());

    EXPECT_EQ (order, juce::StringArray ({ "first", "moved", "last" }));

    // A value that is no node takes the child at that index away.
    to->assign (0, juce::var (3));
    EXPECT_EQ (to->getChildren().size(), 2u);
    EXPECT_EQ (to->getChildren().front()->getId(), "moved");
}

TEST_F (NetworkFixture, SplitAndCloneSumTheirBranchesAsTheirModeSays)
{
    Rig rig (holder, 1);
    rig.add (makeNode ("container.split", "split", { makeNode ("container.chain", "a"), makeNode ("container.chain", "b") }));
    // Each empty chain returns its copy of the input, so the sum is 0.5 + 0.5 = 1.
    EXPECT_FLOAT_EQ (render (*rig.network, 1, 64, 0.5f).getSample (0, 10), 1.0f);

    Rig clones (holder, 2);
    auto* clone = clones.add (makeNode ("container.clone", "clone", { makeNode ("container.chain", "c1"), makeNode ("container.chain", "c2") }));
    EXPECT_EQ (clone->findParameterById ("NumClones")->getValue(), 2.0);
    EXPECT_FLOAT_EQ (render (*clones.network, 2, 64, 0.5f).getSample (1, 10), 1.0f);

    // The clones start with "SplitSignal" at 2, where each one adds its copy of the input. At 1
    // the two empty clones add nothing of their own, and the block stays at 0.5. The mode also
    // decides "IsVertical", which is true for the serial mode 0.
    setParameter (*clone, "SplitSignal", 1.0);
    EXPECT_FLOAT_EQ (render (*clones.network, 2, 64, 0.5f).getSample (1, 10), 0.5f);
    EXPECT_TRUE ((bool) clone->getValueTree()["IsVertical"] == false);

    setParameter (*clone, "SplitSignal", 0.0);
    EXPECT_TRUE ((bool) clone->getValueTree()["IsVertical"]);

    // Five channels are no layout that the parallel modes know: the block passes.
    Rig five (holder, 5);
    // A gain of -100 dB would leave next to nothing of the signal, so the 0.5 on the fifth channel
    // proves that the clone did not run.
    five.add (makeNode ("container.clone", "clone", { makeNode ("container.chain", "k1", { gainNode ("g1", -100.0) }) }));
    EXPECT_FLOAT_EQ (render (*five.network, 5, 64, 0.5f).getSample (4, 10), 0.5f);
}

/** A modulation source inside a clone that drives the clone container's own mode changes it once the clones of that
    block have run, rather than waiting for itself to stop running them.
*/
TEST_F (NetworkFixture, AModulationInsideACloneChangesItsContainersModeAfterTheBlock)
{
    // The connection is part of the tree before the network exists. Its target is the container
    // that encloses the peak node, so the value arrives while that container is still running its
    // clones.
    auto peak = makeNode ("core.peak", "peak");
    peak.appendChild (juce::ValueTree ("ModulationTargets", {},
                                       { juce::ValueTree ("Connection", { { "NodeId", "clone" }, { "ParameterId", "SplitSignal" } }) }),
                      nullptr);

    DspNetwork::Ptr network (new DspNetwork (
        holder,
        makeNetwork ("net", makeNode ("container.chain", "net",
                                      { makeNode ("container.clone", "clone", { makeNode ("container.chain", "c1", { peak }) }) })),
        false));
    auto* clone = dynamic_cast<CloneNode*> (network->getNodeWithId ("clone"));
    ASSERT_NE (clone, nullptr);
    network->setNumChannels (1);
    network->prepareToPlay (44100.0, 64.0);

    // Should the block wait for itself, it never ends: the thread is then left behind with the network it holds.
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    std::thread audio (
        [network, finished]
        {
            // The two silent blocks ask for the mode at the bottom of the range. Only the third,
            // with a peak of 1, asks for the one at the top.
            for (const auto level : { 0.0f, 0.0f, 1.0f })
            {
                auto block = makeConstant (1, 64, level);
                network->process (block);
            }

            finished->set_value();
        });

    if (done.wait_for (std::chrono::milliseconds (test::scaleTimeLimit (120000))) != std::future_status::ready)
    {
        // Destroying a std::thread that is still joinable ends the whole program, and FAIL returns
        // from the test at once, so the thread is detached first.
        audio.detach();
        FAIL() << "the blocks did not finish";
    }

    audio.join();
    EXPECT_EQ (clone->getCloneData().getMode(), CloneNode::CloneData::Mode::copy) << "the last block's peak of 1 asks for the copy";
    // The render takes place on the test's own thread this time, and the silent block drives the
    // mode back down to 0, the serial one.
    render (*network, 1, 64, 0.0f);
    EXPECT_EQ (clone->getCloneData().getMode(), CloneNode::CloneData::Mode::serial) << "and on the thread that edits too";
}

TEST_F (NetworkFixture, CloneCountBypassesTheRestAndEditsReachEveryClone)
{
    Rig rig (holder, 1);
    auto cloneTree = makeNode ("container.clone", "clone");
    juce::ValueTree nodes ("Nodes");

    // All five clones have the same shape, a chain with one gain, and differ only in their IDs.
    // The number in an ID is the index of its clone, which the checks below rely on.
    for (int i = 0; i < 5; ++i)
        nodes.appendChild (makeNode ("container.chain", "c" + juce::String (i), { gainNode ("g" + juce::String (i), 0.0) }), nullptr);

    cloneTree.appendChild (nodes, nullptr);
    auto* clone = dynamic_cast<CloneNode*> (rig.add (cloneTree));
    ASSERT_NE (clone, nullptr);
    EXPECT_EQ (clone->findParameterById ("NumClones")->getTreeWithValue()["MaxValue"], juce::var (5));

    // A new clone while all of them run raises the count with it.
    setParameter (*clone, "NumClones", 5.0);
    // The tree handed to add() is the live one, so appending here adds a sixth clone to the
    // running container. Taking it away again lowers the count to 5, since no more clones are left
    // than that.
    cloneTree.getChildWithName ("Nodes").appendChild (makeNode ("container.chain", "c5", { gainNode ("g5", 0.0) }), nullptr);
    EXPECT_EQ (clone->findParameterById ("NumClones")->getValue(), 6.0);
    cloneTree.getChildWithName ("Nodes").removeChild (5, nullptr);
    EXPECT_EQ (clone->findParameterById ("NumClones")->getValue(), 5.0);

    struct CountListener final : wrap::clone_manager::Listener
    {
        void numClonesChanged (int n) override { counts.push_back (n); }
        std::vector<int> counts;
    } listener;

    clone->getCloneManager()->addNumClonesListener (&listener);
    setParameter (*clone, "NumClones", 3.0);
    // A single entry: the change from 5 to 3 is announced once and not step by step.
    EXPECT_EQ (listener.counts, std::vector { 3 });

    // The count is a matter of bypass, not of removal: with 3 clones running, c3 and c4 stay in
    // the network but are bypassed.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rig.network->getNodeWithId ("c" + juce::String (i))->isBypassed(), i >= 3) << i;

    // The edit starts in the third clone and must also reach the first one and the two bypassed
    // ones, so no clone is special as the source of an edit.
    rig.network->getNodeWithId ("g2")->getValueTree().setProperty ("Comment", "shared", nullptr);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rig.network->getNodeWithId ("g" + juce::String (i))->getValueTree()["Comment"].toString(), "shared") << i;

    clone->getValueTree().setProperty ("ShowClones", false, nullptr);
    // The list counts from 1 and takes ranges: "1,3-4" shows the clones with the indices 0, 2 and
    // 3, and hides index 1.
    clone->getValueTree().setProperty ("DisplayedClones", "1,3-4", nullptr);
    EXPECT_EQ ((std::vector { clone->isShowingClone (0), clone->isShowingClone (1), clone->isShowingClone (2), clone->isShowingClone (3) }),
               (std::vector { true, false, true, true }));

    // The listener is a local declared after the rig, so it would be destroyed before the clone
    // manager that knows its address. It has to be taken off the list first.
    clone->getCloneManager()->removeNumClonesListener (&listener);

    // A clone of another shape is recorded, and goes on running with the others.
    EXPECT_TRUE (rig.getError ("clone").isEmpty()) << rig.getError ("clone");
    // This chain has no gain inside, so its shape differs from that of the other five. The error
    // lasts until the chain is removed again.
    cloneTree.getChildWithName ("Nodes").appendChild (makeNode ("container.chain", "odd"), nullptr);
    EXPECT_TRUE (rig.getError ("clone").contains ("clone doesn't match")) << rig.getError ("clone");
    cloneTree.getChildWithName ("Nodes").removeChild (5, nullptr);
    EXPECT_TRUE (rig.getError ("clone").isEmpty()) << rig.getError ("clone");

    // An empty clone container starts with a chain of its own as the first clone.
    auto* fresh = rig.add (makeNode ("container.clone", "fresh"));
    ASSERT_NE (fresh, nullptr);
    const auto firstClone = fresh->getValueTree().getChildWithName ("Nodes").getChild (0);
    EXPECT_EQ (firstClone["ID"].toString(), "fresh_child");
    EXPECT_EQ (firstClone["FactoryPath"].toString(), "container.chain");
    // 0xff949494 does not fit into a signed 32-bit integer, so both sides are compared as 64-bit
    // values.
    EXPECT_EQ ((juce::int64) firstClone["NodeColour"], (juce::int64) 0xff949494);
    EXPECT_EQ (fresh->findParameterById ("SplitSignal")->getValue(), 2.0);

    Rig wrong (holder, 1);
    // A gain is no container, so it cannot be the root element of a clone.
    wrong.add (makeNode ("container.clone", "bad", { gainNode ("root", 0.0) }));
    EXPECT_TRUE (wrong.getError ("bad").contains ("clone root element must be a container")) << wrong.getError ("bad");
}

TEST_F (NetworkFixture, ClonesAreMadeFromTheFirstWithIdsOfTheirOwnAndRemovedDownToIt)
{
    Rig rig (holder, 1);
    auto* clone = dynamic_cast<CloneNode*> (rig.add (makeNode ("container.clone", "clone", { makeNode ("container.chain", "c", { gainNode ("g", 0.0) }) })));
    ASSERT_NE (clone, nullptr);

    // The argument is the total and not the number to add: one clone is there already, and three
    // are made from it.
    clone->createClones (4);
    const auto nodes = clone->getValueTree().getChildWithName ("Nodes");
    ASSERT_EQ (nodes.getNumChildren(), 4);
    EXPECT_EQ (clone->getChildren().size(), 4u);

    juce::StringArray gainIds;

    // Equal IDs would be added just once, so a list of four shows that every clone's gain received
    // an ID of its own.
    for (const auto& c : nodes)
        gainIds.addIfNotAlreadyThere (c.getChildWithName ("Nodes").getChild (0)["ID"].toString());

    EXPECT_EQ (gainIds.size(), 4);
    EXPECT_EQ (clone->findParameterById ("NumClones")->getTreeWithValue()["MaxValue"], juce::var (4));

    clone->getValueTree().setProperty ("DisplayedClones", "2", nullptr);
    clone->removeAllButFirstClone();
    EXPECT_EQ (nodes.getNumChildren(), 1);
    EXPECT_FALSE (clone->getValueTree().hasProperty ("DisplayedClones"));
    // The removed clone has left the tree, but its nodes can still be found in the network until
    // the message loop has run. The pump below waits for them to go, and "g", which belongs to the
    // first clone, must still be there afterwards.
    EXPECT_NE (rig.network->getNodeWithId (gainIds[1]), nullptr);

    EXPECT_TRUE (pumpUntil ([&] { return rig.network->getNodeWithId (gainIds[1]) == nullptr; }));
    EXPECT_NE (rig.network->getNodeWithId ("g"), nullptr);
}

TEST_F (NetworkFixture, SoftBypassFadesOverItsSmoothingTime)
{
    Rig rig (holder, 1);
    auto* soft = dynamic_cast<SoftBypassNode*> (rig.add (makeNode ("container.soft_bypass", "soft", { probe() })));
    ASSERT_NE (soft, nullptr);
    // The smoothing time starts at 20 ms, and 0.02 x 44100 = 882 samples.
    EXPECT_EQ (soft->getNumFadeSamples(), 882);

    // The probe now writes silence, while the input is a constant 1. The output is then a direct
    // reading of the fade: 0 when the container is on and 1 when it is fully bypassed.
    rig.getProbe().getValueTree().setProperty ("Write", 0.0, nullptr);
    EXPECT_FLOAT_EQ (render (*rig.network, 1, 512, 1.0f).getSample (0, 100), 0.0f);

    soft->getValueTree().setProperty ("Bypassed", true, nullptr);
    const auto first = render (*rig.network, 1, 512, 1.0f);
    const auto second = render (*rig.network, 1, 512, 1.0f);
    // Sample 441 is the middle of the 882, so the output is about 0.5. The fade goes on through
    // the second block, where index 881 - 512 = 369 is its last sample. Index 400 is sample 912 in
    // all, past the end, and has to be exactly 1.
    EXPECT_NEAR (first.getSample (0, 441), 0.5f, 2.0e-3f);
    EXPECT_NEAR (second.getSample (0, 881 - 512), 1.0f - 1.0f / 882.0f, 2.0e-3f);
    EXPECT_FLOAT_EQ (second.getSample (0, 400), 1.0f);

    // With the fade complete the children are not run any more, so the number of recorded blocks
    // stays as it is.
    const auto blocksBefore = rig.getProbe().blocks.size();
    render (*rig.network, 1, 512, 1.0f);
    EXPECT_EQ (rig.getProbe().blocks.size(), blocksBefore);

    // Switching the container on again resets the children, so they do not resume with the state
    // they had before the bypass.
    const auto resetsBefore = rig.getProbe().numResets;
    soft->getValueTree().setProperty ("Bypassed", false, nullptr);
    render (*rig.network, 1, 512, 1.0f);
    EXPECT_GT (rig.getProbe().numResets, resetsBefore);

    soft->setPropertyValue ("SmoothingTime", 0);
    EXPECT_EQ (soft->getNumFadeSamples(), 0);
}

TEST_F (NetworkFixture, ASidechainGivesItsChildrenSilentChannelsOfTheirOwn)
{
    Rig rig (holder, 2);
    auto* side = rig.add (makeNode ("container.sidechain", "side", { probe() }));
    EXPECT_EQ (rig.getProbe().preparedSpecs.numChannels, 4);
    EXPECT_EQ (side->getNumChannelsToProcess(), 4);
    rig.getProbe().getValueTree().setProperty ("Write", 0.75, nullptr);

    // In the first pass the probe writes 0.75 into the channels it is given. The second pass must
    // still see zeros in the two added channels, so they have to be cleared for each block and not
    // just once.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto out = render (*rig.network, 2, 64, 0.5f);
        const auto& block = rig.getProbe().blocks.back();
        ASSERT_EQ (block.numChannels, 4);
        EXPECT_EQ (block.peaks, (std::vector { 0.5f, 0.5f, 0.0f, 0.0f }));
        EXPECT_FLOAT_EQ (out.getSample (1, 3), 0.75f);
    }

    Rig offline (holder, 1);
    offline.add (makeNode ("container.offline", "off", { probe() }));
    // The children of an offline container are prepared like any others, but the network's own
    // rendering hands them no block.
    EXPECT_EQ (offline.getProbe().preparedSpecs.blockSize, 512);
    render (*offline.network, 1, 64, 0.5f);
    EXPECT_TRUE (offline.getProbe().blocks.empty());
}

TEST_F (NetworkFixture, ABypassedChainResetsNoneOfItsChildren)
{
    Rig rig (holder, 1);
    auto* chain = rig.add (makeNode ("container.chain", "chain", { probe() }));
    auto& child = rig.getProbe();

    const auto before = child.numResets;
    chain->reset();
    EXPECT_EQ (child.numResets, before + 1);

    chain->getValueTree().setProperty ("Bypassed", true, nullptr);
    // The count stays where the first reset left it: a bypassed chain does not pass the call on.
    chain->reset();
    EXPECT_EQ (child.numResets, before + 1);
}

TEST_F (NetworkFixture, AContainerWalkStopsWhereItsFunctionSaysAndACloneIsFoundAboveANode)
{
    Rig rig (holder, 1);
    auto* outer = rig.add (makeNode ("container.chain", "outer",
                                     { makeNode ("container.split", "first", { gainNode ("a", 0.0), gainNode ("b", 0.0), gainNode ("c", 0.0) }),
                                       gainNode ("d", 0.0) }));
    ASSERT_NE (outer, nullptr);

    // A parent comes before its children, and a whole branch is finished before the next sibling
    // starts. The walk ends at the first node for which the function returns true, and forEach
    // then returns true itself; "none" matches nothing, so all six nodes are visited and the
    // result is false.
    for (auto [stopAt, expected] : { std::pair { "outer", "outer" }, std::pair { "b", "outer first a b" }, std::pair { "none", "outer first a b c d" } })
    {
        juce::StringArray visited;
        const auto stopped = outer->forEach ([&, stop = juce::String (stopAt)] (NodeBase::WeakPtr node)
                                             {
                                                 visited.add (node->getId());
                                                 return node->getId() == stop;
                                             });
        EXPECT_EQ (visited.joinIntoString (" "), expected) << stopAt;
        EXPECT_EQ (stopped, juce::String (stopAt) != "none") << stopAt;
    }

    auto* clone = rig.add (
        makeNode ("container.clone", "clone", { makeNode ("container.chain", "c1", { makeNode ("container.chain", "inner", { gainNode ("g", 0.0) }) }) }));
    ASSERT_NE (clone, nullptr);
    // The search climbs through both chains, "inner" and "c1", until it meets the clone container.
    // A node outside of any clone gets a null pointer.
    EXPECT_EQ (rig.network->getNodeWithId ("g")->findParentCloneNode(), clone);
    EXPECT_EQ (rig.network->getNodeWithId ("c1")->findParentCloneNode(), clone);
    EXPECT_EQ (clone->findParentCloneNode(), nullptr) << "never the node itself";
    EXPECT_EQ (rig.network->getNodeWithId ("d")->findParentCloneNode(), nullptr);
}


/** Inside a clone, parameter values and connections are repeated in every other clone, each connection naming that
    clone's own node; a node property of one clone stays its own.
*/
TEST_F (NetworkFixture, AClonesParameterValuesAndConnectionsReachTheOtherClonesButItsNodePropertiesDoNot)
{
    Rig rig (holder, 1);
    auto cloneTree = makeNode ("container.clone", "clone");
    juce::ValueTree nodes ("Nodes");

    // Clone 1 repeats clone 0 node by node, with the index at the end of each ID. This likeness is
    // what allows an edit in one clone to find its counterpart in the other.
    for (const juce::String i : { "0", "1" })
        nodes.appendChild (makeNode ("container.chain", "c" + i,
                                     { makeNode ("core.peak", "peak" + i), gainNode ("g" + i, 0.0), makeNode ("container.soft_bypass", "s" + i) }),
                           nullptr);

    cloneTree.appendChild (nodes, nullptr);
    ASSERT_NE (dynamic_cast<CloneNode*> (rig.add (cloneTree)), nullptr);
    ASSERT_TRUE (rig.getError ("clone").isEmpty()) << rig.getError ("clone");

    auto tree = [&] (const juce::String& id) { return rig.network->getNodeWithId (id)->getValueTree(); };
    auto child = [] (const juce::ValueTree& node, const char* list, const char* id)
    { return node.getChildWithName (list).getChildWithProperty ("ID", id); };

    child (tree ("g0"), "Parameters", "Gain").setProperty ("Value", -12.0, nullptr);
    EXPECT_EQ ((double) child (tree ("g1"), "Parameters", "Gain")["Value"], -12.0);

    auto smoothing0 = child (tree ("s0"), "Properties", "SmoothingTime");
    auto smoothing1 = child (tree ("s1"), "Properties", "SmoothingTime");
    ASSERT_TRUE (smoothing0.isValid() && smoothing1.isValid());
    // The smoothing time is a node property and not a parameter, so the other clone keeps its
    // initial 20.
    smoothing0.setProperty ("Value", 100, nullptr);
    EXPECT_EQ ((int) smoothing1["Value"], 20);

    auto targets = [&] (const juce::String& id) { return tree (id).getOrCreateChildWithName ("ModulationTargets", nullptr); };
    // Creates the empty list in the second peak first, so that both clones have a place for
    // connections before one is added.
    targets ("peak1");
    // The copy cannot be literal: a connection to "g0" inside clone 1 would reach into clone 0, so
    // it has to be renamed to "g1".
    targets ("peak0").appendChild (juce::ValueTree ("Connection", { { "NodeId", "g0" }, { "ParameterId", "Gain" } }), nullptr);
    ASSERT_EQ (targets ("peak1").getNumChildren(), 1);
    EXPECT_EQ (targets ("peak1").getChild (0)["NodeId"].toString(), "g1");
    EXPECT_EQ (targets ("peak1").getChild (0)["ParameterId"].toString(), "Gain");

    // Removal is carried over too, here from the second clone to the first, so the copying works
    // in both directions.
    targets ("peak1").removeChild (0, nullptr);
    EXPECT_EQ (targets ("peak0").getNumChildren(), 0);
}

TEST_F (NetworkFixture, AModulationChainRefusesARateOtherThanItsNetworks)
{
    Rig rig (holder, 2);
    // The oversampler hands on 2 x 44100 = 88200. The error keeps both rates: the network's as the
    // expected one and the raised one as the actual one.
    rig.add (makeNode ("container.oversample2x", "os", { makeNode ("container.modchain", "raised") }));
    const auto error = rig.network->getErrorList().getError (*rig.network->getNodeWithId ("raised"));
    EXPECT_EQ (error.code, ErrorCode::SampleRateMismatch);
    EXPECT_EQ (error.expected, 44100);
    EXPECT_EQ (error.actual, 88200);

    rig.add (makeNode ("container.modchain", "plain"));
    EXPECT_TRUE (rig.getError ("plain").isEmpty()) << rig.getError ("plain");
}

/** Each child of a multi container gets its share of the channels, in order; the last channels may be left over. */
TEST_F (NetworkFixture, AMultiGivesEachChildItsOwnGroupOfChannels)
{
    Rig rig (holder, 4);
    auto written = [] (const char* id, double value)
    {
        auto tree = makeNode ("test.probe", id);
        tree.setProperty ("Write", value, nullptr);
        return tree;
    };

    auto* multi = rig.add (makeNode ("container.multi", "multi", { written ("p0", 10.0), written ("p1", 20.0) }));
    ASSERT_NE (multi, nullptr);

    const auto run = [&]
    {
        juce::AudioBuffer<float> buffer (4, 64);

        // Channel c holds the constant c + 1, so the peaks that a probe records tell which
        // channels it was given.
        for (int c = 0; c < 4; ++c)
            std::fill_n (buffer.getWritePointer (c), 64, (float) (c + 1));

        rig.network->process (buffer);
        return std::vector { buffer.getSample (0, 5), buffer.getSample (1, 5), buffer.getSample (2, 5), buffer.getSample (3, 5) };
    };

    // Four channels shared by two children make groups of two: the first child writes 10 over
    // channels 0 and 1, the second writes 20 over channels 2 and 3.
    EXPECT_EQ (run(), (std::vector { 10.0f, 10.0f, 20.0f, 20.0f }));
    EXPECT_EQ (rig.getProbe ("p0").preparedSpecs.numChannels, 2);
    EXPECT_EQ (rig.getProbe ("p0").blocks.back().peaks, (std::vector { 1.0f, 2.0f }));
    EXPECT_EQ (rig.getProbe ("p1").blocks.back().peaks, (std::vector { 3.0f, 4.0f }));

    // With three children 4 / 3 gives one channel each. The fourth channel belongs to nobody and
    // keeps its input of 4.
    multi->getValueTree().getChildWithName ("Nodes").appendChild (written ("p2", 30.0), nullptr);
    EXPECT_EQ (run(), (std::vector { 10.0f, 20.0f, 30.0f, 4.0f }));

    for (const auto& [id, channel] : { std::pair { "p0", 1.0f }, std::pair { "p1", 2.0f }, std::pair { "p2", 3.0f } })
        EXPECT_EQ (rig.getProbe (id).blocks.back().peaks, std::vector { channel }) << id;

    // More children than channels is an error of the multi, with the channels expected and the children found.
    auto nodes = multi->getValueTree().getChildWithName ("Nodes");
    // Four children on four channels would still fit. It is the fifth that leaves a child without
    // a channel, so the error reads 4 expected and 5 found.
    nodes.appendChild (written ("p3", 40.0), nullptr);
    nodes.appendChild (written ("p4", 50.0), nullptr);
    EXPECT_EQ (rig.network->getErrorList().getError (*multi), (Error { ErrorCode::TooManyChildNodes, 4, 5 }));
}

/** Only the child that "Index" names runs; its range follows the number of children. */
TEST_F (NetworkFixture, ABranchRunsTheChildItsIndexRoundsToAndFollowsItsChildCount)
{
    Rig rig (holder, 1);
    auto written = [] (const char* id, double value)
    {
        auto tree = makeNode ("test.probe", id);
        tree.setProperty ("Write", value, nullptr);
        return tree;
    };

    auto* branch = rig.add (makeNode ("container.branch", "branch", { written ("b0", 10.0), written ("b1", 20.0), written ("b2", 30.0) }));
    ASSERT_NE (branch, nullptr);
    auto* index = branch->findParameterById ("Index");
    ASSERT_NE (index, nullptr);
    // The index counts from 0, so three children give a maximum of 2.
    EXPECT_EQ ((int) index->getTreeWithValue()["MaxValue"], 2);

    // Halves go to the even neighbour: 0.5 runs child 0, while 1.5 runs child 2. The value 2.5
    // gives 2 as well, which is also the end of the range.
    for (const auto& [value, heard] : { std::pair { 0.0, 10.0f }, std::pair { 1.5, 30.0f }, std::pair { 2.5, 30.0f },
                                       std::pair { 0.5, 10.0f }, std::pair { 1.0, 20.0f } })
    {
        setParameter (*branch, "Index", value);
        EXPECT_FLOAT_EQ (render (*rig.network, 1, 64, 1.0f).getSample (0, 7), heard) << value;
    }

    // The index is put on the last child, which is then removed. The maximum drops to 1 and the
    // value has to follow it, or the index would name a child that is gone; the block is then
    // rendered by "b1", which writes 20.
    setParameter (*branch, "Index", 2.0);
    branch->getValueTree().getChildWithName ("Nodes").removeChild (2, nullptr);
    EXPECT_EQ ((int) index->getTreeWithValue()["MaxValue"], 1);
    EXPECT_EQ (index->getValue(), 1.0);
    EXPECT_FLOAT_EQ (render (*rig.network, 1, 64, 1.0f).getSample (0, 7), 20.0f);
}
} // namespace vexa::test
