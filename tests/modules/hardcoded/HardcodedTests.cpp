/*
 * Hosts small test networks in the hardcoded master effect, polyphonic effect and modulator. The
 * factory below registers the nodes and reaches the modules through the project that the
 * controller is made from; a module then finds a network by its id. Most checks feed ones and read
 * the last sample: 1 means that the audio passed untouched, and 3 that an offset node ran with its
 * default of 2 and a slider at 1. Other nodes record what their host does with them in static
 * members, as the host makes the instances.
 */
#include "core/processors/TreeFixture.h"
#include "data/FilterDataObject.h"
#include "data/SliderPackData.h"
#include "modules/hardcoded/HardcodedMasterFX.h"
#include "modules/hardcoded/HardcodedModules.h"
#include "modules/hardcoded/HardcodedPolyphonicFX.h"
#include "modules/hardcoded/HardcodedTimeVariantModulator.h"
#include "modules/hardcoded/HostedNetwork.h"
#include "modules/sampler/XYZSampleMapProvider.h"
#include "nodes/library/envelope/VoiceManager.h"
#include "nodes/runtime/factory/StaticLibraryHostFactory.h"
#include "support/Signals.h"
#include "support/Threads.h"

namespace vexa::test
{
namespace
{
using namespace nodalis;

/** Adds its parameter, times its first slider, to every sample. A note-off ends the voice, and 8 kHz is refused. */
template <int NumChannels>
struct Offset : VexaDspBase
{
    // The id follows from the number of channels, so one template gives three networks that differ
    // in the routing they need.
    static constexpr NodeTraits traits { .id = NumChannels == 1   ? "mono"
                                               : NumChannels == 2 ? "stereo"
                                                                  : "quad",
                                         .numChannels = NumChannels,
                                         .numDataObjects = { .sliderPacks = 1 } };

    void createParameters (NodeParameterDataList& list)
    {
        // The parameter bears the id of its network, so a test can tell from the name alone whose
        // parameter a module shows.
        list.add<&Offset::set> (this, { .name = traits.id, .max = 8, .step = 1, .centre = 2.5, .defaultValue = 2 });
    }

    void set (double value) { offset = (float) value; }
    // Takes the first slider alone. It is called again when the slider changes or another pack is
    // linked, which is how a new value reaches the audio.
    void setExternalData (const plyx::ExternalData& data, int) { scale = data.getChannelBlock (0)[0]; }
    // A note-off sets the value to 0, with which the voice may end; any other event sets it to 1
    // and keeps the voice alive.
    void handleVexaEvent (VexaEvent& event) noexcept { voiceManager.setKillVoice (event.isNoteOff() ? 0.0 : 1.0); }

    void prepare (const PrepareSpecs& specs)
    {
        // Refuses before anything is stored. The host catches this and reports the code as its
        // network error.
        if (specs.sampleRate == 8000.0)
            throwNodeError (ErrorCode::SampleRateMismatch);

        blockSize = specs.blockSize;
        voiceManager.prepare (specs);
    }

    void process (const ProcessDataDyn& block) noexcept
    {
        // Checks the host from the inside: however long the buffer is, a node must not get more
        // samples at once than it was prepared for.
        EXPECT_LE (block.numSamples, blockSize);

        for (auto* channel : block.channels)
            juce::FloatVectorOperations::add (channel, offset * scale, block.numSamples);
    }

    // Atomic, since values may be set on one thread while another processes.
    std::atomic<float> offset { 0.0f }, scale { 0.0f };
    envelope::voice_manager voiceManager;
    int blockSize = 0;
};

/** Keeps the view that a filter slot was given last, of whichever instance. */
struct FilterDisplay : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "filter", .numDataObjects = { .filters = 1 } };

    void setExternalData (const plyx::ExternalData& data, int index)
    {
        // The node declares one filter, so slot 0 is the only one that may be filled.
        EXPECT_EQ (index, 0);
        lastView = data;
    }

    void process (const ProcessDataDyn&) noexcept {}

    static inline plyx::ExternalData lastView;
};

/** Has a table and an audio file, and leaves the audio as it is. */
struct DataSlots : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "data", .numChannels = 2, .numDataObjects = { .tables = 1, .audioFiles = 1 } };

    void setExternalData (const plyx::ExternalData&, int) {}
    void process (const ProcessDataDyn&) noexcept {}
};

/** Silences whatever it is given, and may be skipped while it hears nothing. */
struct Mute : VexaDspBase
{
    static constexpr NodeTraits traits { .id = "mute", .numChannels = 2, .hasTail = false, .isSuspendedOnSilence = true };

    void process (const ProcessDataDyn& block) noexcept
    {
        // Counts calls, not sounding blocks, so that a skipped block shows as a count that stays
        // the same.
        ++numCalls;

        for (auto* channel : block.channels)
            juce::FloatVectorOperations::clear (channel, block.numSamples);
    }

    static inline int numCalls = 0;
};

// Holds the test networks, and can be told to fail when a node is to be made.
struct TestFactory : dll::StaticLibraryHostFactory
{
    TestFactory()
    {
        registerNode<Offset<1>>();
        registerNode<Offset<2>>();
        registerNode<Offset<4>>();
        registerNode<FilterDisplay>();
        registerNode<DataSlots>();
        registerNode<Mute>();
    }

    bool initOpaqueNode (OpaqueNode& node, int index, bool poly) override
    {
        // The node stays registered while this fails, so a module finds the id and stumbles only
        // when it makes the network.
        return works && StaticLibraryHostFactory::initOpaqueNode (node, index, poly);
    }

    bool works = true;
};

// Gives each test a controller whose project carries the factory, and a master effect prepared for
// 44.1 kHz and 64 samples but still without a network.
struct Hardcoded : ::testing::Test
{
    Hardcoded()
    {
        registerHardcodedModules (controller.getModuleRegistry());
        effect.prepareToPlay (44100.0, 64);
    }

    // Runs while the controller is being initialised, so it may read the factory but nothing
    // declared after it.
    ProjectInfo makeProject() const
    {
        auto project = makeTestProject();
        project.networkFactory = factory;
        return project;
    }

    /** The last sample of each channel, for an input of ones. */
    static std::vector<float> render (MasterEffectProcessor& master, int numChannels = 2, int numSamples = 64)
    {
        // Reading the last sample takes in the whole buffer even when the host cuts it into
        // pieces.
        auto buffer = makeConstant (numChannels, numSamples, 1.0f);
        master.renderWholeBuffer (buffer);

        std::vector<float> levels;

        for (int channel = 0; channel < numChannels; ++channel)
            levels.push_back (buffer.getSample (channel, numSamples - 1));

        return levels;
    }

    // The order of these three matters: the controller is made from the factory, and the effect
    // keeps a pointer to the controller. They are destroyed the other way round.
    const std::shared_ptr<TestFactory> factory = std::make_shared<TestFactory>();
    TestController controller { makeProject() };
    HardcodedMasterFX effect { &controller, "FX" };
};

using ::testing::Each;
using ::testing::ElementsAre;

TEST_F (Hardcoded, AHostedNetworkHearsTheTempoUntilItGoes)
{
    struct : vexa::TempoListener
    {
        void tempoChanged (double bpm) override { heard.push_back (bpm); }
        std::vector<double> heard;
    } listener;

    auto network = HostedNetwork::create (controller, *factory, 1, false);
    ASSERT_NE (network, nullptr);
    auto* syncer = network->getPolyHandler().getTempoSyncer();
    ASSERT_NE (syncer, nullptr);
    syncer->addTempoListener (&listener);
    controller.setBpm (93.0);
    // The listener is local to the test and has to leave before the network and its syncer go.
    syncer->removeTempoListener (&listener);
    EXPECT_EQ (listener.heard.back(), 93.0);

    // A network that is gone is no longer told.
    network.reset();
    controller.setBpm (94.0);
}

TEST_F (Hardcoded, TakesItsAttributesFromTheNetwork)
{
    EXPECT_EQ (effect.getCurrentEffectId(), "No network");
    ASSERT_TRUE (effect.setEffect ("stereo"));
    EXPECT_EQ (effect.getEffectBroadcaster().getLastValues(), std::tuple (juce::String ("stereo"), true, true));
    EXPECT_EQ (effect.getIdentifierForParameterIndex (0).toString(), "stereo");
    EXPECT_NEAR ((double) effect.getParameterProperties()[0]["middlePosition"], 2.5, 1.0e-5);
    EXPECT_THAT (render (effect), Each (3.0f));

    // What lies beyond the parameter's range, as automation or a script may send, is held to it; what is no finite number
    // leaves the parameter as it is.
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // The order gives each case its force: -infinity comes while the value is 8 and would show as
    // 0 if it were clamped, and +infinity comes while it is 0 and would show as 8.
    for (const auto& [value, held] : { std::pair (1.0e9f, 8.0f), std::pair (-infinity, 8.0f), std::pair (-1.0f, 0.0f),
                                       std::pair (infinity, 0.0f), std::pair (std::numeric_limits<float>::quiet_NaN(), 0.0f) })
    {
        effect.setAttribute (0, value, juce::dontSendNotification);
        EXPECT_EQ (effect.getAttribute (0), held);
    }

    effect.setAttribute (0, 4.0f, juce::dontSendNotification);
    // The network has one parameter, so index 1 does not exist and the call must change nothing.
    effect.setAttribute (1, 9.0f, juce::dontSendNotification);
    // Choosing the present network again keeps its value: 1 + 4 gives 5, where a network made anew
    // would give 3. The 200 samples exceed the 64 prepared, so they have to arrive in pieces.
    EXPECT_TRUE (effect.setEffect ("stereo"));
    EXPECT_THAT (render (effect, 2, 200), Each (5.0f));

    // Ids are compared with their case. An unknown one takes the old network away, and the id is
    // then empty instead of "No network".
    EXPECT_FALSE (effect.setEffect ("Stereo"));
    EXPECT_EQ (effect.getCurrentEffectId(), "");
    EXPECT_EQ (effect.getNumParameters(), 0);
    EXPECT_THAT (render (effect), Each (1.0f));
}

TEST_F (Hardcoded, DescribesAndSavesItsParametersAndDataUnderTheirNames)
{
    ASSERT_TRUE (effect.setEffect ("stereo"));
    const auto properties = effect.getParameterProperties()[0];

    for (const auto& [key, value] : { std::pair ("min", 0.0), std::pair ("max", 8.0), std::pair ("stepSize", 1.0),
                                      std::pair ("middlePosition", 2.5), std::pair ("defaultValue", 2.0) })
        EXPECT_NEAR ((double) properties[key], value, 1.0e-5) << key;

    EXPECT_EQ (properties["text"].toString(), "stereo");
    EXPECT_EQ (effect.getParameterProperties().size(), 1);

    // The network's id and each parameter's value are properties of the tree, the value under the
    // parameter's own name. Data objects are children, and a kind that the network lacks gets no
    // list at all.
    auto tree = effect.exportAsValueTree();
    EXPECT_EQ (tree["Network"].toString(), "stereo");
    EXPECT_EQ ((double) tree["stereo"], 2.0);
    const auto packs = tree.getChildWithName ("SliderPacks");
    ASSERT_EQ (packs.getNumChildren(), 1);
    EXPECT_TRUE (packs.getChild (0).hasType ("SliderPack"));
    EXPECT_TRUE (packs.getChild (0).hasProperty ("EmbeddedData"));
    EXPECT_FALSE (tree.getChildWithName ("Tables").isValid());
    EXPECT_FALSE (tree.getChildWithName ("AudioFiles").isValid());

    // The audio file of a network offers the sets of samples that a sample map or an SFZ file make.
    registerXYZProviders (controller);
    ASSERT_TRUE (effect.setEffect ("data"));
    tree = effect.exportAsValueTree();
    EXPECT_TRUE (tree.getChildWithName ("Tables").getChildWithName ("Table").hasProperty ("EmbeddedData"));
    const auto file = tree.getChildWithName ("AudioFiles").getChildWithName ("AudioFile");

    for (const auto* key : { "EmbeddedData", "MinValue", "MaxValue" })
        EXPECT_TRUE (file.hasProperty (key)) << key;

    auto* audioFile = effect.getAudioFile (0);
    ASSERT_NE (audioFile, nullptr);
    std::vector<juce::String> providers;

    // The providers are compared in any order, as the order of registration is no part of what is
    // promised here.
    for (const auto& id : audioFile->getAvailableXYZProviders())
        providers.push_back (id.toString());

    EXPECT_THAT (providers, ::testing::UnorderedElementsAre ("SampleMap", "SFZ"));
}

TEST_F (Hardcoded, PassesAudioThroughANetworkThatCannotRun)
{
    effect.setEffect ("stereo");
    effect.prepareToPlay (8000.0, 64);
    EXPECT_EQ (effect.getNetworkError().code, ErrorCode::SampleRateMismatch);
    EXPECT_THAT (render (effect), Each (1.0f));

    // Preparing at a rate that the node takes is enough to recover; the network need not be chosen
    // again.
    effect.prepareToPlay (48000.0, 64);
    EXPECT_THAT (render (effect), Each (3.0f));

    // "mono" is registered, so this failure comes from making the node and not from looking up its
    // id.
    factory->works = false;
    EXPECT_FALSE (effect.setEffect ("mono"));
    EXPECT_THAT (render (effect), Each (1.0f));
}

TEST_F (Hardcoded, RunsOnlyWhileTheRoutingFits)
{
    effect.setEffect ("quad");
    auto& matrix = effect.getMatrix();
    matrix.setNumSourceChannels (6);
    matrix.setNumDestinationChannels (6);
    matrix.clearAllConnections();

    // Each round renders before it adds its connection, so the audio passes with 0, 1, 2 and 3
    // channels connected. The network needs exactly the fourth.
    for (const auto channel : { 0, 1, 4, 5 })
    {
        EXPECT_THAT (render (effect, 6), Each (1.0f));
        matrix.addConnection (channel, channel);
    }

    // The connected channels need not be neighbours: 0, 1, 4 and 5 go through the network, and 2
    // and 3 stay at 1.
    EXPECT_THAT (render (effect, 6), ElementsAre (3.0f, 3.0f, 1.0f, 1.0f, 3.0f, 3.0f));
    // A buffer of 4 channels has no channels 4 and 5, so the routing no longer fits although the
    // matrix is unchanged.
    EXPECT_THAT (render (effect, 4), Each (1.0f));
}

TEST_F (Hardcoded, ANetworkOfOtherThanTwoChannelsFadesOutWhenBypassed)
{
    effect.setEffect ("quad");
    auto& matrix = effect.getMatrix();
    matrix.setNumSourceChannels (4);
    matrix.setNumDestinationChannels (4);

    for (int channel = 0; channel < 4; ++channel)
        matrix.addConnection (channel, channel);

    EXPECT_THAT (render (effect, 4), Each (3.0f));

    // Otherwise the fade would never end, and the chain would go on rendering the bypassed network.
    effect.setBypassed (true);
    std::vector<float> faded;

    // The bound of 1000 blocks turns a fade that never ends into a failed check instead of a test
    // that hangs.
    for (int block = 0; block < 1000 && ! effect.isSoftBypassed(); ++block)
        faded = render (effect, 4);

    ASSERT_TRUE (effect.isSoftBypassed());
    // This is the last block of the fade. Its end lies between the dry 1 and 1.1, so the step to
    // the plain input afterwards is small.
    EXPECT_THAT (faded, Each (::testing::AllOf (::testing::Ge (1.0f), ::testing::Lt (1.1f))));
    EXPECT_THAT (render (effect, 4), Each (1.0f));
}

TEST_F (Hardcoded, ANetworkIsSkippedAfterHalfASecondOfSilenceUntilItHearsSomething)
{
    ASSERT_TRUE (effect.setEffect ("mute"));
    // Half a second is 22050 samples, or 86.1 blocks of 256, of which the whole 86 count.
    effect.prepareToPlay (44100.0, 256); // 86 blocks in half a second
    Mute::numCalls = 0;

    const auto callsFor = [&] (float input)
    {
        const auto before = Mute::numCalls;
        auto buffer = makeConstant (2, 256, input);
        effect.renderWholeBuffer (buffer);
        return Mute::numCalls - before;
    };

    // Skipping needs more silent blocks than the limit, which the count reaches only after the 87th.
    for (int block = 0; block < 87; ++block)
        ASSERT_EQ (callsFor (0.0f), 1) << block;

    EXPECT_EQ (callsFor (0.0f), 0);
    EXPECT_TRUE (effect.isCurrentlySuspended());

    // What it hears starts the count again, although it gives silence for it.
    EXPECT_EQ (callsFor (1.0f), 1);
    EXPECT_FALSE (effect.isCurrentlySuspended());
    // A count that had not started again would have this silent block skipped.
    EXPECT_EQ (callsFor (0.0f), 1);
}

// A swap exchanges the networks along with their values and data, and works only between modules
// of the same kind.
TEST_F (Hardcoded, SwapsValuesAndDataWithTheNetworks)
{
    effect.setEffect ("mono");

    {
        HardcodedMasterFX other (&controller, "Other");
        other.setEffect ("stereo");
        other.setAttribute (0, 6.0f, juce::dontSendNotification);
        other.getSliderPack (0)->setValue (0, 0.5f, juce::sendNotificationSync);

        // Afterwards the other module has the mono network at its default of 2, under that
        // network's parameter name.
        ASSERT_TRUE (effect.swap (&other));
        EXPECT_EQ (other.getAttribute (0), 2.0f);
        EXPECT_EQ (other.getIdentifierForParameterIndex (0).toString(), "mono");
    }

    // The other module is gone, so the network and its slider pack must live on without it: 1 + 6
    // * 0.5 = 4.
    EXPECT_THAT (render (effect), Each (4.0f));

    HardcodedMasterFX restored (&controller, "FX");
    restored.restoreFromValueTree (effect.exportAsValueTree());
    // Restoring comes first and preparing second, so the restored network has to be prepared here
    // to run.
    restored.prepareToPlay (44100.0, 64);
    EXPECT_THAT (render (restored), Each (4.0f));

    HardcodedPolyphonicFX polyphonic (&controller, "Poly", 8);
    EXPECT_FALSE (effect.swap (&polyphonic));
}

TEST_F (Hardcoded, FollowsALinkedDataObject)
{
    HardcodedMasterFX other (&controller, "Other");
    effect.setEffect ("stereo");
    effect.linkTo (plyx::ExternalData::DataType::SliderPack, other, 0, 0);

    // The other module has chosen no network, and its pack serves all the same. The change reaches
    // the node through the link: 1 + 2 * 0.25 = 1.5.
    other.getSliderPack (0)->setValue (0, 0.25f, juce::sendNotificationSync);
    EXPECT_THAT (render (effect), Each (1.5f));
}

TEST_F (Hardcoded, GivesAFilterSlotItsObjectButListsNoFilters)
{
    // Clears what an earlier test may have left in the static member.
    FilterDisplay::lastView = {};
    ASSERT_TRUE (effect.setEffect ("filter"));

    auto* filter = effect.getFilterData (0);
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (FilterDisplay::lastView.dataType, plyx::ExternalData::DataType::Filter);
    // The view holds a pointer to the base class, so the filter is cast to that base before the
    // two are compared.
    EXPECT_EQ (FilterDisplay::lastView.obj, static_cast<ComplexDataUIBase*> (filter));

    // The module has no filter graph of its own to list it in, and saves nothing of it.
    EXPECT_EQ (effect.getNumDataObjects (plyx::ExternalData::DataType::Filter), 0);
    EXPECT_FALSE (effect.exportAsValueTree().getChildWithName ("Filters").isValid());
}

TEST_F (Hardcoded, KeepsTheStateOfAMissingNetworkUntilAnotherIsChosen)
{
    effect.setEffect ("stereo");
    auto tree = effect.exportAsValueTree();
    // "Depth" belongs to no parameter of any network here, so it survives only if the module keeps
    // the state whole.
    tree.setProperty ("Network", "elsewhere", nullptr).setProperty ("Depth", 0.5, nullptr);

    effect.restoreFromValueTree (tree);
    EXPECT_THAT (render (effect), Each (1.0f));
    EXPECT_TRUE (effect.exportAsValueTree().isEquivalentTo (tree));

    // Asking for what is there already, no network, changes nothing.
    EXPECT_TRUE (effect.setEffect (""));
    effect.clearEffect();
    EXPECT_TRUE (effect.exportAsValueTree().isEquivalentTo (tree));

    // Choosing a network that exists ends the keeping: from here on the module saves what it runs.
    effect.setEffect ("stereo");
    EXPECT_EQ (effect.exportAsValueTree()["Network"].toString(), "stereo");

    // A state saved before any network was chosen names none that the factory has, and comes back as it went.
    const auto unchosen = tree.createCopy().setProperty ("Network", "No network", nullptr);
    effect.restoreFromValueTree (unchosen);
    EXPECT_EQ (effect.getNumParameters(), 0);
    EXPECT_TRUE (effect.exportAsValueTree().isEquivalentTo (unchosen));

    effect.setEffect ("stereo");
    EXPECT_EQ (effect.exportAsValueTree()["Network"].toString(), "stereo");

    // The state still names "elsewhere", as the variant above was a deep copy. Without any name
    // there is nothing to wait for, so the state is not kept and "Depth" is lost.
    tree.removeProperty ("Network", nullptr);
    effect.restoreFromValueTree (tree);
    EXPECT_EQ (effect.getNumParameters(), 0);
    EXPECT_FALSE (effect.exportAsValueTree().hasProperty ("Depth"));
}

TEST_F (Hardcoded, NetworksChangeWhileAudioEventsAndValuesArrive)
{
    std::atomic<int> numBlocks { 0 };
    std::atomic<bool> done { false };

    // One thread changes the network while the other sends events, sets values and renders.
    runOnThreads (2,
                  [&] (int thread)
                  {
                      // This thread alone sets the flag, once it has made more than 300 changes
                      // and the other has rendered more than 300 blocks, so that neither can
                      // finish before the two have overlapped.
                      for (int i = 0; thread == 0 && ! done; done = ++i > 300 && numBlocks > 300)
                          effect.setEffect (i % 2 == 0 ? "stereo" : "quad");

                      for (; thread == 1 && ! done; ++numBlocks)
                      {
                          effect.handleVexaEvent (noteOn (60));
                          // Sets the default value again, so that an old and a new network give
                          // the same level and 3 remains the only result of one that runs.
                          effect.setInternalAttribute (0, 2.0f);
                          // Quad does not fit two channels and passes the ones, while stereo gives
                          // 3. A mixture within a block would mean that a network was changed in
                          // the middle of it.
                          EXPECT_THAT (render (effect), ::testing::AnyOf (Each (1.0f), Each (3.0f)));
                      }
                  });
}

TEST_F (Hardcoded, AVoiceLivesUntilTheNetworkEndsIt)
{
    HardcodedPolyphonicFX saved (&controller, "Poly", 8);
    saved.setEffect ("stereo");

    // Made through the registry by its type name, which also checks that the module is registered
    // with the voice count given here.
    const auto module = controller.getModuleRegistry().create ("HardcodedPolyphonicFX", { &controller, "Poly", 8, {} });
    auto& poly = dynamic_cast<HardcodedPolyphonicFX&> (*module);
    poly.restoreFromValueTree (saved.exportAsValueTree());
    poly.prepareToPlay (44100.0, 2048);

    const auto isAlive = [&] (int voice)
    {
        auto buffer = makeConstant (2, 2048, 1.0f);
        // Starts at sample 8 and runs to the end, so sample 7 must stay as it was and sample 2047
        // must have the offset.
        poly.renderVoice (voice, buffer, 8, 2040);
        EXPECT_EQ (buffer.getSample (1, 7), 1.0f);
        EXPECT_EQ (buffer.getSample (1, 2047), 3.0f);
        // Speaks of the voice just rendered, so it has to be asked before another voice renders.
        return poly.isTailActive();
    };

    poly.startVoice (3, noteOn (60));
    poly.startVoice (4, noteOn (62));
    EXPECT_TRUE (isAlive (3));

    // The note-off belongs to voice 3, which started with note 60. The voice still renders its
    // next block in full and only then reports its end; voice 4, on note 62, goes on.
    poly.handleVexaEvent (noteOff (60));
    EXPECT_FALSE (isAlive (3));
    EXPECT_TRUE (isAlive (4));

    poly.reset (4);
    // Voice 3 left the count when its tail ended, so resetting voice 4 is enough to reach 0.
    EXPECT_EQ (poly.getNumActiveVoices(), 0);
}

TEST_F (Hardcoded, TheModulatorRunsOnlyANetworkOfOneChannel)
{
    HardcodedTimeVariantModulator modulator (&controller, "Mod", ModulationMode::GainMode);
    modulator.prepareToPlay (44100.0, 64);

    for (const auto& [id, level] : { std::pair { "mono", 0.25f }, { "stereo", 1.0f }, { "", 1.0f } })
    {
        modulator.setEffect (id);
        // The step of 1 does not round this value. With an empty id there is no parameter 0, and
        // the call must do no harm.
        modulator.setInternalAttribute (0, 0.25f);

        std::array values { 9.0f, 9.0f, 9.0f };
        modulator.setInternalBufferTarget (values.data(), 3);
        // Writes 2 values from index 1 on, so the 9 before them stays. The mono network adds 0.25
        // to silence; without one that fits, the level is 1, which leaves a gain as it is.
        modulator.calculateBlock (1, 2);
        EXPECT_THAT (values, ElementsAre (9.0f, level, level)) << id;
    }
}
} // namespace
} // namespace vexa::test
