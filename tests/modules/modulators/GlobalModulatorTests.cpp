/*
 * Checks how modulators inside a global container reach their users: follower modulators in
 * another generator's chain, cables that receive values, and nodes that read by index. The
 * container is rendered first and keeps its modulators' values for the block; the generator is
 * rendered after it with the same events, and its followers read those values. The sources give
 * fixed, known numbers and the generator's gain is 1, so the last output sample is the product of
 * the modulators in its chain. The remaining tests cover connections: how they are named, kept
 * while their container is absent, restored and given up.
 */
#include "modules/modulators/ControlModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/ModulatorFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
/** The sources are the test modules, whose values are plain. */
struct WithPlainSources : ModulatorFixture
{
    // This is a base class of its own because it must run before the members of Global are made.
    // Those ask the registry for types such as "LFO" and are to get the test modules.
    WithPlainSources() { registerTestModules (controller.getModuleRegistry()); }
};

/** A container first, with a source of each kind, and a generator after it that reads them. */
struct Global : WithPlainSources
{
    Global()
    {
        steady.value = 0.25f;
        gate.level = 0.5f;
        // The levels set above, 0.25 and 0.5, differ from each other and from the neutral 1, so an
        // output value tells which source was read.
        synth.setVoiceLimit (maxNumVoices);
        synth.setGain (1.0f);

        // The tests render the generators themselves; the controller's block only keeps the audio going.
        root.setRendersChildren (false);
    }

    template <typename Follower>
    Follower& addFollower (const juce::Identifier& type, const juce::String& source, bool withGate = true)
    {
        // Most followers only change the level of a voice, so an envelope goes in beside them.
        // Tests of envelope followers leave it out, so that the follower alone decides when the
        // voice ends.
        if (withGate)
            addModule (synth.getGainChain(), "SimpleEnvelope", "Gate");

        auto& follower = addModule<Follower> (synth.getGainChain(), type, "Follower");
        follower.setIntensity (1.0f);
        // An entry is the container's ID, a colon and the modulator's ID. This is an expectation
        // because an assertion cannot be used in a function that returns a value.
        EXPECT_TRUE (follower.connectToGlobalModulator ("Global:" + source));
        prepare();
        return follower;
    }

    /** Renders the container and then the generator, as their chain would, and returns the generator's last sample. */
    float render (std::initializer_list<VexaEvent> input = {})
    {
        // The controller's own block keeps the audio running.
        controller.render (blockSize);

        const auto events = bufferOf (input);
        juce::AudioSampleBuffer silent (2, blockSize);
        silent.clear();
        output.clear();

        // Events and buffers are made before the guard, so that it covers the rendering and not
        // the preparation.
        const AllocationGuard guard;
        // The order matters: followers read what the container has calculated for this same block.
        container.renderBlockWithModulators (silent, events);
        synth.renderBlockWithModulators (output, events);
        return output.getSample (0, blockSize - 1);
    }

    // The order of these members is the order in the chains. It puts the container before the
    // generator and gives the sources the places 0, 1 and 2, which the test of the nodes counts
    // on.
    GlobalModulatorContainer& container = addModule<GlobalModulatorContainer> (root, "GlobalModulatorContainer", "Global");
    SteadyModulator& steady = addModule<SteadyModulator> (container.getModulatorChain(), "LFO", "Steady");
    GateEnvelope& gate = addModule<GateEnvelope> (container.getModulatorChain(), "SimpleEnvelope", "Gate");
    VelocityFollower& velocity = addModule<VelocityFollower> (container.getModulatorChain(), "Velocity", "Velocity");
    ModulatorSynth& synth = addModule<ModulatorSynth> (root, "SineSynth", "Sine");
    juce::AudioSampleBuffer output { 2, blockSize };
};

TEST_F (Global, ATimeVariantFollowerReadsItsSourceThroughTableAndInversion)
{
    auto& follower = addFollower<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId, "Steady");
    ASSERT_TRUE (follower.isConnected());
    EXPECT_EQ (GlobalModulator::getItemEntryFor (follower.getConnectedContainer(), follower.getOriginalModulator()), "Global:Steady");

    struct Case
    {
        float useTable, inverted, expected;
    };

    // The table is a straight line, and inversion applies only without it.
    for (const auto& [useTable, inverted, expected] : { Case { 0, 0, 0.25f }, Case { 0, 1, 0.75f }, Case { 1, 0, 0.25f }, Case { 1, 1, 0.25f } })
    {
        follower.setAttribute (GlobalModulator::UseTable, useTable, juce::dontSendNotification);
        follower.setAttribute (GlobalModulator::Inverted, inverted, juce::dontSendNotification);
        render ({ noteOn (60) });
        // The value is read from the block after the one with the key, when the voice is already
        // running. Inversion turns 0.25 into 1 - 0.25 = 0.75, and with the table in use it has no
        // effect.
        EXPECT_NEAR (render(), expected, 1.0e-3f) << useTable << inverted;
        render ({ noteOff (60) });
    }
}

TEST_F (Global, AnEnvelopeFollowerReadsItsVoiceAndEndsWithIt)
{
    addFollower<GlobalEnvelopeModulator> (GlobalEnvelopeModulator::typeId, "Gate", false);

    EXPECT_FLOAT_EQ (render ({ noteOn (60, 10) }), 0.5f);
    // The note begins at sample 10, so the sample before it must still be silent.
    EXPECT_EQ (output.getSample (0, 9), 0.0f);
    EXPECT_EQ (synth.getNumActiveVoices(), 1);

    render ({ noteOff (60, 0) });
    render();
    // No other envelope is in the chain, so the voice can only have ended because the source's
    // voice did.
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

TEST_F (Global, AVoiceStartFollowerGetsEachNoteItsOwnValue)
{
    addFollower<GlobalVoiceStartModulator> (GlobalVoiceStartModulator::typeId, "Velocity");

    // Two notes in one block, whose values are 0.5 and 1.
    EXPECT_FLOAT_EQ (render ({ noteOn (60, 0, 50), noteOn (64, 0, 100) }), 1.5f);
}

TEST_F (Global, AStaticFollowerFreezesTheSourceAtTheNoteStart)
{
    addFollower<GlobalStaticTimeVariantModulator> (GlobalStaticTimeVariantModulator::typeId, "Steady");
    render();

    EXPECT_FLOAT_EQ (render ({ noteOn (60) }), 0.25f);
    steady.value = 0.75f;
    // A time-variant follower would move to 0.75 here. The static one keeps what it read when the
    // note began.
    EXPECT_FLOAT_EQ (render(), 0.25f);
}

TEST_F (Global, FollowersOfADeletedSourceGoNeutral)
{
    addFollower<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId, "Steady");
    EXPECT_FLOAT_EQ (render ({ noteOn (60) }), 0.25f);

    container.getModulatorChain().getHandler()->remove (&steady);
    // Neutral means a factor of 1, so the sounding voice goes on at full level and does not fall
    // silent.
    EXPECT_FLOAT_EQ (render(), 1.0f);
}

TEST_F (Global, AnEnvelopeFollowerOfAnotherKindOfSourceIsNeutral)
{
    auto& follower = addFollower<GlobalEnvelopeModulator> (GlobalEnvelopeModulator::typeId, "Steady", false);
    ASSERT_TRUE (follower.isConnected());

    // The connection is accepted and stays, but the source has no values per voice to follow. The
    // result is 1 and not the source's 0.25.
    EXPECT_FLOAT_EQ (render ({ noteOn (60) }), 1.0f);
}

TEST_F (Global, AStaticFollowerOfAnotherKindOfSourceIsNeutral)
{
    addFollower<GlobalStaticTimeVariantModulator> (GlobalStaticTimeVariantModulator::typeId, "Velocity");
    // The velocity source would give 0.5 for this note, so 1 shows that its value is not taken.
    EXPECT_FLOAT_EQ (render ({ noteOn (60, 0, 50) }), 1.0f);
}

TEST_F (Global, AConnectionThatWaitsForItsContainerIsKeptAndMadeAfterTheLoad)
{
    auto& follower = addModule<GlobalTimeVariantModulator> (synth.getGainChain(), GlobalTimeVariantModulator::typeId, "Follower");
    ASSERT_TRUE (follower.connectToGlobalModulator ("Global:Steady"));

    // The generator comes first, so its follower is restored before the container exists.
    auto preset = root.exportAsValueTree();
    auto children = preset.getChildWithName ("ChildProcessors");
    auto containerState = children.getChildWithProperty ("ID", "Global");
    ASSERT_TRUE (containerState.isValid());
    // A value tree has one parent at a time, so the state is removed before it is added again at
    // the end. The variable keeps it alive in between.
    children.removeChild (containerState, nullptr);
    children.appendChild (containerState, nullptr);

    controller.loadPresetFromValueTree (preset);

    // Loading builds the modules anew, so the follower is looked up by its ID and not through the
    // reference from before.
    auto* restored = dynamic_cast<GlobalModulator*> (ProcessorHelpers::findProcessorWithId (&root, "Follower"));
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->isConnected());
    EXPECT_TRUE (restored->getPendingConnection().isEmpty());
}

TEST_F (Global, APendingConnectionSurvivesSavingAndAnEmptyOneChangesNothing)
{
    auto& follower = make<GlobalVoiceStartModulator> (GlobalVoiceStartModulator::typeId);
    // The state holds nothing but a connection to a container that does not exist. The entry must
    // be kept word for word, so that saving again does not lose it, and the follower is neutral
    // meanwhile.
    juce::ValueTree state ("Processor", { { "Connection", "Elsewhere:Source" } });
    follower.restoreFromValueTree (state);

    EXPECT_FALSE (follower.isConnected());
    EXPECT_EQ (follower.getPendingConnection(), "Elsewhere:Source");
    EXPECT_EQ (follower.exportAsValueTree()["Connection"].toString(), "Elsewhere:Source");
    EXPECT_EQ (follower.calculateVoiceStartValue (noteOn (60)), 1.0f);

    // An entry without a colon names a container only.
    EXPECT_FALSE (follower.connectToGlobalModulator ("Global"));

    state.setProperty ("Connection", "Global:Velocity", nullptr);
    follower.restoreFromValueTree (state);
    ASSERT_TRUE (follower.isConnected());

    state.setProperty ("Connection", "", nullptr);
    // An empty entry neither disconnects the follower nor leaves a pending connection behind.
    follower.restoreFromValueTree (state);
    EXPECT_TRUE (follower.isConnected());
    EXPECT_TRUE (follower.getPendingConnection().isEmpty());
}

TEST_F (Global, TheContainerIsFoundBelowTheRootOnly)
{
    EXPECT_EQ (findGlobalModulatorContainer (&root), &container);
    // The search goes down from the processor it is given, never up or sideways, so starting at
    // the generator finds nothing.
    EXPECT_EQ (findGlobalModulatorContainer (&synth), nullptr);
    EXPECT_EQ (findGlobalModulatorContainer (nullptr), nullptr);
}

TEST_F (Global, AnEntryForAMissingContainerLeavesTheConnectionAsItIs)
{
    auto& follower = addFollower<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId, "Steady");

    // The result says whether the follower is connected after the call, not whether the entry was
    // found. It is true here because the old source stays, and false for the same entry once the
    // follower has been disconnected.
    EXPECT_TRUE (follower.connectToGlobalModulator ("Elsewhere:Velocity"));
    EXPECT_EQ (follower.getOriginalModulator(), &steady);

    follower.disconnect();
    EXPECT_FALSE (follower.isConnected());
    EXPECT_FALSE (follower.connectToGlobalModulator ("Elsewhere:Velocity"));
    EXPECT_TRUE (follower.connectToGlobalModulator ("Global:Velocity"));
    EXPECT_EQ (follower.getOriginalModulator(), &velocity);
}

TEST_F (Global, ASourcesTablesShowTheirOwnTextsAgainOnceItsFollowerHasGone)
{
    auto& wheel = addModule<ControlModulator> (container.getModulatorChain(), ControlModulator::typeId, "Wheel");
    wheel.addYValueConverter ([] (float) { return juce::String ("own"); }, &wheel);
    auto* table = wheel.getLookupTable (0);
    ASSERT_NE (table, nullptr);

    auto& follower = addFollower<GlobalTimeVariantModulator> (GlobalTimeVariantModulator::typeId, "Wheel");
    EXPECT_EQ (table->getYValueText (0.5f), toPercentString (0.5f)) << "the follower's texts while it follows";

    synth.getGainChain().getHandler()->remove (&follower);
    // The follower puts its own texts on the source's table while it is connected. Taking them off
    // may happen only after the removal returns, so the test keeps the message loop running until
    // then.
    EXPECT_TRUE (pumpUntil ([&] { return table->getYValueText (0.5f) == "own"; }));
}

//==============================================================================
struct Receiver : GlobalModulatorContainer::ValueReceiver
{
    // Values arrive while the allocation guard is active, so the space for them is reserved
    // beforehand.
    Receiver() { values.reserve (16); }

    void broadcastValue (double value) override { values.push_back (value); }
    std::vector<double> values;
};

TEST_F (Global, CablesGetTheValuesOfTheirModulators)
{
    prepare();
    auto* first = new Receiver();
    auto* second = new Receiver();
    // The vars hold the references to the receivers, so the plain pointers are valid as long as
    // these exist.
    const juce::var firstCable (first), secondCable (second);

    container.setModulatorCallback (&velocity, firstCable, true);
    // Linking the same cable twice must count as one link. The receiver gets a single 0.5 below,
    // and one removal is enough to end it.
    container.setModulatorCallback (&velocity, firstCable, true);
    container.setModulatorCallback (&velocity, secondCable, true);
    container.setModulatorCallback (&steady, secondCable, true);

    // A voice-start value goes to the first link only, and a time-variant one once per block.
    render ({ noteOn (60, 0, 50) });
    EXPECT_EQ (first->values, std::vector<double> ({ 0.5 }));
    EXPECT_EQ (second->values, std::vector<double> ({ 0.25 }));

    container.setModulatorCallback (&velocity, firstCable, false);
    render ({ noteOn (62, 0, 100) });
    EXPECT_EQ (first->values.size(), 1u);
    // With the first link gone the second cable is next in line for the velocity. Its 1.0 arrives
    // at the start of the voice, before the 0.25 that the time-variant source sends for the block.
    EXPECT_EQ (second->values, std::vector<double> ({ 0.25, 1.0, 0.25 }));

    // An envelope sends each voice's value once per block.
    container.setModulatorCallback (&gate, firstCable, true);
    render();
    // Notes 60 and 62 are both still held, so the block adds two values of 0.5 to the one from
    // before.
    EXPECT_EQ (first->values, std::vector<double> ({ 0.5, 0.5, 0.5 }));
}

TEST_F (Global, ACableLinkedToNoModulatorGetsOneEachBlock)
{
    // No follower is added here to prepare the modules, so the test did so itself before
    // rendering.
    prepare();
    auto* receiver = new Receiver();
    const juce::var cable (receiver);

    container.setModulatorCallback (nullptr, cable, true);
    render();
    render();
    EXPECT_EQ (receiver->values, std::vector<double> ({ 1.0, 1.0 }));

    container.setModulatorCallback (nullptr, cable, false);
    render();
    EXPECT_EQ (receiver->values.size(), 2u);
}

TEST_F (Global, NodesReadEachModulatorByItsPlaceInTheChain)
{
    prepare();
    render ({ noteOn (60, 0, 50) });

    EXPECT_EQ (container.getHostModulationKind(), HostModulationProvider::Kind::GlobalModulators);
    EXPECT_EQ (container.getHostBlockSize(), blockSize);
    // The first argument is the place in the container's chain: 0 the steady source, 1 the
    // envelope, 2 the velocity. The last is the note whose voice is meant.
    EXPECT_FLOAT_EQ ((float) container.getHostModulationValue (0, 10, 60), 0.25f);
    EXPECT_FLOAT_EQ ((float) container.getHostModulationValue (1, 10, 60), 0.5f);
    EXPECT_FLOAT_EQ ((float) container.getHostModulationValue (2, -1, 60), 0.5f) << "the value of the note's start";
    EXPECT_EQ (container.getHostModulationValue (3, 10, 60), 0.0) << "no modulator there";

    for (const auto index : { 0, 1, 2 })
        EXPECT_TRUE (container.hasHostModulationSource (index)) << index;

    // Places before the chain, just behind it and far beyond it must all be answered with false.
    for (const auto index : { -1, 3, 16 })
        EXPECT_FALSE (container.hasHostModulationSource (index)) << index;
}

/** Says that it plays four unison copies of each voice, as a synthesiser group does with its seventh attribute. */
struct UnisonGroup : PitchAsLevelSynth
{
    using PitchAsLevelSynth::PitchAsLevelSynth;
    float getAttribute (int index) const override { return index == 7 ? 4.0f : PitchAsLevelSynth::getAttribute (index); }
};

TEST_F (Global, UnisonCopiesOfAGroupVoiceReadTheSameSourceVoice)
{
    // The follower is calculated directly below and the generator is not rendered, so voice
    // indices can be chosen freely.
    auto& follower = addFollower<GlobalEnvelopeModulator> (GlobalEnvelopeModulator::typeId, "Gate", false);
    UnisonGroup group (&controller, "Group", 8);
    synth.setGroup (&group);

    controller.render (blockSize);
    juce::AudioSampleBuffer silent (2, blockSize);
    container.renderBlockWithModulators (silent, bufferOf ({ noteOn (60) }));

    using ::testing::Each;

    // With four copies to a voice, the indices 0 to 3 all belong to source voice 0, which plays
    // note 60. Index 4 belongs to source voice 1, which has no note, so it reads 0.
    for (int voice = 0; voice < 4; ++voice)
        EXPECT_THAT (calculate (follower, 16, voice), Each (0.5f)) << voice;

    EXPECT_THAT (calculate (follower, 16, 4), Each (0.0f));
    // The group is a local object and the generator outlives it, so the link is cleared before the
    // group goes.
    synth.setGroup (nullptr);
}
} // namespace
} // namespace vexa::test
