/*
 * Tests the script's sampler functions on a real sampler that plays small WAV files written to a
 * temporary folder. The fixture puts one script processor under the sampler and keeps another
 * outside it, so that tests can compare bound calls with their fallbacks. Many calls only queue
 * work for the loading or message thread, so the tests pump messages until that work shows and
 * then look at the sampler itself. Soft errors from both the script and its objects are collected,
 * and taking them empties the list. Tests that run audio or a second thread check what is
 * deferred, refused or hidden during a load.
 */
#include "base/files/Decoding.h"
#include "compression/zstd/ZCompressor.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/SamplerModules.h"
#include "core/controller/KillStateHandler.h"
#include "pools/PoolFixtures.h"
#include "pools/expansions/ExpansionHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/files/FrontendHandler.h"
#include "scripting/api/Sampler.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/SampleArchives.h"
#include "support/TemporaryFolder.h"
#include "support/WaitGuard.h"

#include <thread>

namespace vexa::test
{
namespace
{
/** A sampler whose map holds three WAV files, one of them mono, and a script processor under it. */
class SamplerApi : public ScriptFixture
{
protected:
    // Builds the map in memory and loads it before the script processor is added. The project can
    // be chosen because the expansion tests need another kind of product.
    explicit SamplerApi (ProjectInfo project = makeTestProject()) : ScriptFixture (std::move (project))
    {
        registerSamplerModules (controller);
        sampler = add<ModulatorSampler> (chain(), "Sampler", 8);

        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", "Three", nullptr);
        map.setProperty ("SaveMode", 0, nullptr);
        // Two round-robin groups exist, which makes 1 and 2 the valid group numbers in the tests
        // below.
        map.setProperty ("RRGroupAmount", 2, nullptr);

        // The names overlap on purpose: "kick" matches sounds 0 and 2, "snare" matches 1 and 2,
        // and both together match 2 alone. The third file is the mono one. Tests rely on this
        // order for their indexes.
        for (const auto& [name, channels, group] : { std::tuple ("kick_x.wav", 2, 1), std::tuple ("snare_y.wav", 2, 2), std::tuple ("kick_snare_xy.wav", 1, 1) })
        {
            const auto file = (folder / name);
            file.replaceWithData (encodeAudio (juce::WavAudioFormat(), makeNote (channels, fileLength)).getData(),
                                  encodeAudio (juce::WavAudioFormat(), makeNote (channels, fileLength)).getSize());
            juce::ValueTree sample ("sample");
            sample.setProperty ("FileName", file.getFullPathName(), nullptr);
            // All three sounds share the keys 40 to 80, so key 60 is mapped in both groups and key
            // 20 in none.
            sample.setProperty ("LoKey", 40, nullptr);
            sample.setProperty ("HiKey", 80, nullptr);
            sample.setProperty ("Root", 60, nullptr);
            sample.setProperty ("RRGroup", group, nullptr);
            map.appendChild (sample, nullptr);
        }

        sampler->getSampleMap().readSamplesFromTree (map);

        // Keeps the first processor, which sits outside the sampler, before the pointer moves to
        // the new one. Tests put it back to see how a script without a sampler behaves.
        unbound = script;
        // A processor in the sampler's own MIDI chain is what ties the script's Sampler object to
        // this sampler.
        script = add<JavascriptMidiProcessor> (sampler->getMidiProcessorChain(), "SamplerScript");
        // The observer belongs to a processor, so the new one needs its own. Reports can come from
        // other threads, hence the lock around the list.
        script->setSoftErrorObserver (
            [this] (const juce::String& text)
            {
                const std::lock_guard lock (softErrorLock);
                softErrors.add (text);
            });
    }

    // Length of each test file in samples, used again wherever loaded audio is measured.
    static constexpr int fileLength = 3000;

    TemporaryFolder folder;
    // Points to the sampler in the chain. A test that removes the sampler sets it to null.
    ModulatorSampler* sampler = nullptr;
    JavascriptMidiProcessor* unbound = nullptr;
};

/** The same in a product with expansions on disk, with the expansion "Caves" selected and its map "Kit" loaded. */
class SamplerApiInExpansion : public SamplerApi
{
protected:
    // The order matters: the files are written first, then the folder is scanned, then the
    // expansion is selected by name, and only then can a reference into it be loaded.
    SamplerApiInExpansion() : SamplerApi (makeProject())
    {
        auto& expansions = controller.getExpansionHandler();
        const auto root = expansions.getExpansionFolder().getChildFile ("Caves");
        EXPECT_TRUE (root.getChildFile ("SampleMaps").createDirectory());
        EXPECT_TRUE (root.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Caves\"/>"));
        // The sample is named by its full path, so the map can use a file that lies outside the
        // expansion's folder.
        EXPECT_TRUE (root.getChildFile ("SampleMaps/Kit.xml")
                         .replaceWithText ("<samplemap ID=\"Kit\" SaveMode=\"0\"><sample FileName=\"" + (folder / "kick_x.wav").getFullPathName()
                                           + "\" Root=\"60\" LoKey=\"40\" HiKey=\"80\"/></samplemap>"));
        expansions.refreshExpansions();
        EXPECT_TRUE (expansions.setCurrentExpansionByName ("Caves"));
        sampler->loadSampleMap ({ &controller, "{EXP::Caves}Kit.xml", FileHandlerBase::SampleMaps });
    }

    // Static because it runs while the arguments for the base class are made, before this object
    // has any members.
    static ProjectInfo makeProject()
    {
        auto project = makeTestProject();
        project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
        return project;
    }
};
} // namespace

TEST_F (SamplerApi, PatternsSelectAddSubtractAndIntersect)
{
    compile ("var unused;");

    // Starting with sounds 0 and 2, adding 1 makes three and taking out 0 leaves 1 and 2. A
    // pattern without a prefix replaces the selection, so the join leaves sound 2. Removing "kick"
    // joined with "kick_x" concerns sound 0 only and changes nothing; adding "snare" joined with
    // "y" brings back sound 1. A malformed pattern adds nothing after "add:" but empties the
    // selection on its own. A new selection starts empty, so there is nothing to subtract from.
    expectAfterRunning ({ { "Sampler.selectSounds(\"kick\"); Sampler.getNumSelectedSounds()", "2" },
                          { "Sampler.selectSounds(\"add:snare_y\"); Sampler.getNumSelectedSounds()", "3" },
                          { "Sampler.selectSounds(\"sub:kick_x\"); Sampler.getNumSelectedSounds()", "2" },
                          { "Sampler.selectSounds(\"kick&snare\"); Sampler.getNumSelectedSounds()", "1" },
                          { "Sampler.selectSounds(\"sub:kick&kick_x\"); Sampler.getNumSelectedSounds()", "1" },
                          { "Sampler.selectSounds(\"add:snare&y\"); Sampler.getNumSelectedSounds()", "2" },
                          // A join after "sub:" takes out the sounds that every part matches.
                          { "Sampler.selectSounds(\".\"); Sampler.selectSounds(\"sub:kick&snare\"); Sampler.getNumSelectedSounds()", "2" },
                          { "[Sampler.createListFromScriptSelection()[0].get(Sampler.FileName).indexOf(\"kick_x\") != -1, Sampler.createListFromScriptSelection()[1].get(Sampler.FileName).indexOf(\"snare_y\") != -1]", "[true, true]" },
                          { "Sampler.selectSounds(\"kick&snare\"); Sampler.getNumSelectedSounds()", "1" },
                          { "Sampler.selectSounds(\"add:[\"); Sampler.getNumSelectedSounds()", "1" },
                          { "Sampler.selectSounds(\"[\"); Sampler.getNumSelectedSounds()", "0" },
                          { "Sampler.createSelection(\"sub:kick\").length", "0" },
                          { "Sampler.createSelection(\"add:kick\").length", "2" } });
    // Malformed patterns are not reported as soft errors.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray());
}

TEST_F (SamplerApi, TheEngineCountsTheSampleMemoryInMegabytes)
{
    compile ("var unused;");
    const auto bytes = sampler->getSampleMap().getSoundPool().getMemoryUsage();
    ASSERT_GT (bytes, 0u);
    // The bytes are divided by 1024 twice, and no rounding takes place.
    EXPECT_DOUBLE_EQ (evaluate ("Engine.getMemoryUsage()").getDoubleValue(), (double) bytes / 1024.0 / 1024.0);

    // Clearing the map releases its samples from the pool, so the sum falls to zero.
    sampler->clearSampleMap();
    EXPECT_EQ (evaluate ("Engine.getMemoryUsage()"), "0.0");
}

TEST_F (SamplerApi, TheEngineReloadsTheMapOfEverySamplerOnTheLoadingThread)
{
    const auto file = folder / "Kit.xml";
    ASSERT_TRUE (writeText (file, "<samplemap ID=\"Kit\" SaveMode=\"0\"><sample FileName=\"" + (folder / "kick_x.wav").getFullPathName()
                                      + "\" Root=\"60\" LoKey=\"40\" HiKey=\"80\"/></samplemap>")
                     .existsAsFile());
    // A map that was read straight from a tree has no reference to load it by again. This one goes
    // into the map pool first and is then loaded by its reference.
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));
    sampler->loadSampleMap ({ &controller, "{PROJECT_FOLDER}Kit.xml", FileHandlerBase::SampleMaps });
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    // An edit that only a reload of the map undoes shows whether one happened.
    sampler->getSoundAt (0)->setSampleProperty (SampleIds::Root, 30);
    // The reload is requested while the script initialises.
    compile ("Engine.reloadAllSamples();");

    // The loading thread does its jobs in turn: once this one has run, the reload has.
    std::atomic<bool> hasRun { false };
    controller.getKillStateHandler().deferToThread (
        controller.getMainSynthChain(),
        [&] (Processor*)
        {
            hasRun = true;
            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
    ASSERT_TRUE (pumpUntil ([&] { return hasRun.load(); }));

    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    // The value 60 comes from the map in the pool and has replaced the edited 30.
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::Root), 60);
}

TEST_F (SamplerApi, SelectionsFromIndexesAndFilters)
{
    compile ("var unused;");

    // An index of -1 means every sound. A fraction or a number given as text is no index and gives
    // an empty list without an error. For the filter, each sample is the "this" of the function,
    // which keeps it by returning true.
    expectInOrder ({ { "Sampler.createSelectionFromIndexes(-1).length", "3" },
                     { "Sampler.createSelectionFromIndexes(1)[0].get(Sampler.FileName).indexOf(\"snare_y\") > 0", "true" },
                     { "Sampler.createSelectionFromIndexes(2.5)", "[]" },
                     { "Sampler.createSelectionFromIndexes(\"2\")", "[]" },
                     { "Sampler.createSelectionWithFilter(function() { return this.get(this.FileName).indexOf(\"kick\") > 0; }).length", "2" } });

    // An index beyond the sounds still gives an object in the list. Only reading from it gives
    // null and the one soft error.
    expectInOrder ({ { "[Sampler.createSelectionFromIndexes([0, 99999]).length, Sampler.createSelectionFromIndexes([0, 99999])[1].get(2)]",
                       "[2, null]" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Sound does not exist"));
}

TEST_F (SamplerApi, PropertiesReachTheSoundsOnceTheJobsHaveRun)
{
    // Selects sounds 0 and 2. The indexes in the calls below count within this selection and not
    // within the map.
    compile ("Sampler.selectSounds(\"kick\");");

    // The selection reads its new value at once. Index 2 lies beyond the two selected sounds and
    // gives null with an error, while property numbers outside the range are passed over without
    // one.
    expectInOrder ({ { "Sampler.setSoundPropertyForSelection(Sampler.Root, 64)", "undefined" },
                     { "[Sampler.getSoundProperty(Sampler.Root, 0), Sampler.getSoundProperty(Sampler.Root, 1)]", "[64, 64]" },
                     { "Sampler.setSoundPropertyForAllSamples(Sampler.HiKey, 70)", "undefined" },
                     { "Sampler.getSoundProperty(Sampler.Root, 2)", "null" },
                     { "Sampler.setSoundProperty(0, Sampler.LoKey, 50)", "undefined" },
                     { "[Sampler.setSoundProperty(0, 24, 5), Sampler.setSoundPropertyForAllSamples(-1, 5), Sampler.getSoundProperty(99, 0)]",
                       "[undefined, undefined, null]" } });

    // The changes are jobs for the sample manager, and the sounds are examined only when none is
    // left.
    ASSERT_TRUE (pumpUntil ([&] { return ! controller.getSampleManager().hasPendingFunction (sampler); }));

    // The call for all samples reached sound 1 as well, although it was not selected.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ((int) sampler->getSoundAt (i)->getSampleProperty (SampleIds::HiKey), 70);

    // Sound 1 is not in the selection, so it keeps the root note from the map.
    EXPECT_EQ ((int) sampler->getSoundAt (1)->getSampleProperty (SampleIds::Root), 60);
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::LoKey), 50);
    // The property numbers 24 and -1 left no entry under an empty name in the sound's data.
    EXPECT_FALSE (sampler->getSoundAt (0)->getData().hasProperty (juce::Identifier()));
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("no sound with index 2"));
}

TEST_F (SamplerApi, RoundRobinGroupsAreRefusedWhileTheSamplerCycles)
{
    compile ("var unused;");

    // The first group calls meet a cycling sampler and are refused. With cycling off, 99 is still
    // rejected, and event 7, which has no group of its own, reports the active group 2. Velocity
    // 128 and note -1 give -1 as they lie outside MIDI. After the refresh, key 60 is used by both
    // groups and key 20 by none. Group 0 is accepted, and -1 reads back as 255, as an unsigned
    // byte does.
    expectInOrder ({ { "Sampler.enableRoundRobin(true)", "undefined" },
                     { "Sampler.setActiveGroup(1)", "undefined" },
                     { "Sampler.getRRGroupsForMessage(60, 100)", "0" },
                     { "Sampler.enableRoundRobin(false)", "undefined" },
                     { "Sampler.setActiveGroup(99)", "undefined" },
                     { "[Sampler.setActiveGroup(2), Sampler.getActiveRRGroup(), Sampler.getActiveRRGroupForEventId(7)]", "[undefined, 2, 2]" },
                     { "Sampler.setActiveGroupForEventId(7, 1)", "undefined" },
                     { "[Sampler.getRRGroupsForMessage(60, 128), Sampler.getRRGroupsForMessage(-1, 64)]", "[-1, -1]" },
                     { "[Sampler.refreshRRMap(), Sampler.getRRGroupsForMessage(60, 100), Sampler.getRRGroupsForMessage(20, 100)]",
                       "[undefined, 2, 0]" },
                     { "Sampler.setMultiGroupIndex([1, 2, 99], true)", "undefined" },
                     { "[Sampler.setActiveGroup(0), Sampler.getActiveRRGroup(), Sampler.setActiveGroup(-1), Sampler.getActiveRRGroup()]",
                       "[undefined, 0, undefined, 255]" } });

    const auto roundRobin = "Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.";
    // The errors appear in the order of the calls. The first two come from the cycling sampler;
    // the one in the middle comes from setting a group for an event outside a note callback.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ roundRobin, roundRobin, "99 is not a valid group index.",
                                                      "This method is only available in the onNoteOnCallback",
                                                      "99 is not a valid group index." }));
}

TEST_F (SamplerApi, TheGroupSetForANoteInItsCallbackIsTheOneItPlays)
{
    // Asks for the group of this event and also of the next id, which was given none.
    setCallback (JavascriptMidiProcessor::onNoteOn, "Sampler.setActiveGroupForEventId(Message.getEventId(), 2); later = Sampler.getActiveRRGroupForEventId(Message.getEventId());"
                                                    "others = Sampler.getActiveRRGroupForEventId(Message.getEventId() + 1);");
    compile ("var later = 0; var others = 0; Sampler.enableRoundRobin(false); Sampler.setActiveGroup(1);");

    // The note goes through the keyboard state, so the render below delivers it to the sampler and
    // its script like a played one.
    controller.getKeyboardState().noteOn (1, 60, 1.0f);
    controller.render (64);

    EXPECT_TRUE (takeSoftErrors().isEmpty());
    // The note's own id answers 2, while the unknown id still gets the active group 1. After the
    // note has started, its group has become the active one.
    expectInOrder ({ { "[later, others, Sampler.getActiveRRGroup()]", "[2, 1, 2]" } });
}

TEST_F (SamplerApi, AListOfNotesSetsTheGroupsAndTheGroupCallsAreRefusedWhileCycling)
{
    compile ("Sampler.enableRoundRobin(false); Sampler.setMultiGroupIndex([1, 2], true);");
    ASSERT_EQ (sampler->getNumActiveGroups(), 2);

    // A list of notes gives the mask and the count of its set values, whatever the flag says.
    run ("const var list = Engine.createMidiList(); list.setValue(1, 5); list.setValue(2, 0); list.setValue(70, 3);"
         "Sampler.setMultiGroupIndex(list, false);");
    // Three entries of the list were set, and one of them to 0; all three count, and the false
    // passed as the flag does not matter.
    EXPECT_EQ (sampler->getNumActiveGroups(), 3);
    // An object that is neither a number, an array nor a note list changes nothing.
    run ("Sampler.setMultiGroupIndex({\"a\": 1}, true);");
    EXPECT_EQ (sampler->getNumActiveGroups(), 3);

    // While the sampler cycles, the group calls are refused.
    run ("Sampler.enableRoundRobin(true); Sampler.setMultiGroupIndex(1, false); Sampler.setMultiGroupIndexForEventId(7, 1, false);"
         "Sampler.refreshRRMap(); Sampler.enableRoundRobin(false);");
    const auto* roundRobin = ("Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.");
    // One report for each of the three calls made while cycling; switching the cycling on or off
    // reports nothing.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ roundRobin, roundRobin, roundRobin }));
    // The refused calls left the number of groups from the note list in place.
    EXPECT_EQ (sampler->getNumActiveGroups(), 3);
}

TEST_F (SamplerApi, EveryMultiGroupCallCountsAndOnlyGroupsBeyondTheAmountAreRefused)
{
    compile ("var unused;");

    // Two groups: 1 twice and 99 count three, though 99 has no bit; -5 has none either and is within the amount.
    EXPECT_EQ (run ("Sampler.enableRoundRobin(false); Sampler.setMultiGroupIndex(-1, false); Sampler.setMultiGroupIndex([1, 1, 99], true);"), "");
    // The call with -1 first switches the groups off, then each of the three array elements adds
    // one.
    EXPECT_EQ (sampler->getNumActiveGroups(), 3);
    // Switching off counts down even for a group without a bit: 3 - 1 = 2.
    EXPECT_EQ (run ("Sampler.setMultiGroupIndex(-5, false);"), "");
    EXPECT_EQ (sampler->getNumActiveGroups(), 2);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("99 is not a valid group index."));

    // An element of an array is reported as the group it was taken as; a single value as it was given.
    EXPECT_EQ (run ("Sampler.setMultiGroupIndex([1.5, 99.7], true); Sampler.setMultiGroupIndex(99.5, true);"), "");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "99 is not a valid group index.", "99.5 is not a valid group index." }));
}

TEST_F (SamplerApi, AttributesAndTimeStretching)
{
    compile ("var unused;");

    // The tonality of 1.7 is limited to 1.0, and options that were not given read back with their
    // defaults. An unknown attribute name gives -1, and an index below zero or at the attribute
    // count gives an empty name.
    expectInOrder ({ { "Sampler.setTimestretchOptions({\"Mode\": \"TempoSynced\", \"Tonality\": 1.7})", "undefined" },
                     { "Sampler.getTimestretchOptions()",
                       "{Tonality: 1.0, SkipLatency: false, Mode: TempoSynced, NumQuarters: 0.0, PreferredEngine: }" },
                     { "Sampler.setTimestretchRatio(0.01)", "undefined" },
                     { "Sampler.getAttributeIndex(\"NoSuchAttribute\")", "-1" },
                     { "Sampler.getAttributeId(Sampler.getAttributeIndex(\"Reversed\"))", "Reversed" },
                     { "[Sampler.getAttributeId(-1), Sampler.getAttributeId(Sampler.getNumAttributes())]", "[, ]" },
                     { "[Sampler.setAttribute(Sampler.getAttributeIndex(\"OneShot\"), 1), Sampler.getAttribute(Sampler.getAttributeIndex(\"OneShot\"))]",
                       "[undefined, 1.0]" } });

    // The ratio of 0.01 was raised to the lower limit, which is 1/16.
    EXPECT_EQ (sampler->getCurrentTimestretchRatio(), 0.0625);
    evaluate ("Sampler.setTimestretchRatio(3)");
    // The upper limit of the ratio is 2.
    EXPECT_EQ (sampler->getCurrentTimestretchRatio(), 2.0);
    evaluate ("Sampler.setTimestretchRatio(Math.sqrt(-1))");
    EXPECT_EQ (sampler->getCurrentTimestretchRatio(), 2.0) << "a ratio that is no number is refused";
    // The mode name must match in upper and lower case; this one does not and leaves the mode
    // empty.
    evaluate ("Sampler.setTimestretchOptions({\"Mode\": \"temposynced\"})");
    EXPECT_EQ (evaluate ("Sampler.getTimestretchOptions().Mode"), "");

    // A tonality that is no number falls back to none.
    evaluate ("Sampler.setTimestretchOptions({\"Mode\": \"TempoSynced\", \"Tonality\": Math.sqrt(-1)})");
    EXPECT_EQ (evaluate ("Sampler.getTimestretchOptions().Tonality"), "0.0");
}

TEST_F (SamplerApi, ASetAttributeIsAnnouncedLaterInItsOwnSlot)
{
    compile ("var unused;");

    // Records which attributes are announced to it.
    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.push_back (index); }
        std::vector<int> heard;
    } listener;

    const std::array indexes { (int) ModulatorSampler::OneShot, (int) ModulatorSampler::Reversed };
    // Listens to two attributes, so that an announcement in the wrong slot would be heard as well.
    listener.addToProcessor (*sampler, indexes, dispatch::DispatchType::async);

    evaluate ("Sampler.setAttribute(Sampler.getAttributeIndex(\"OneShot\"), 1)");
    // The value itself is set at once; only the announcement comes later.
    EXPECT_EQ (sampler->getAttribute (ModulatorSampler::OneShot), 1.0f);

    ASSERT_TRUE (pumpUntil ([&] { return ! listener.heard.empty(); }));
    const auto heard = [&] (int index) { return std::ranges::find (listener.heard, index) != listener.heard.end(); };
    EXPECT_TRUE (heard (ModulatorSampler::OneShot));
    EXPECT_FALSE (heard (ModulatorSampler::Reversed));
    // The listener is a local object, so it has to leave the sampler before the function ends.
    listener.removeFromProcessor (*sampler);
}

TEST_F (SamplerApi, AttributeFortyIsAnnouncedInSlotEightOfTheSecondSender)
{
    compile ("var unused;");

    // As a module with more than 32 attributes has it.
    sampler->getDispatcher().setNumAttributes (41);

    struct Listener final : Processor::AttributeListener
    {
        void onAttributeUpdate (Processor*, std::uint16_t index) override { heard.push_back (index); }
        std::vector<int> heard;
    } listener;

    // A sender has 32 slots and 40 = 32 + 8, so both attributes use slot eight, each in its own
    // sender. Listening to both shows whether they are mixed up.
    const std::array indexes { 8, 40 };
    listener.addToProcessor (*sampler, indexes, dispatch::DispatchType::async);

    evaluate ("Sampler.setAttribute(40, 1)");
    ASSERT_TRUE (pumpUntil ([&] { return ! listener.heard.empty(); }));
    // Exactly one announcement, which carries the full attribute number and not the slot.
    EXPECT_EQ (listener.heard, std::vector<int> { 40 });
    listener.removeFromProcessor (*sampler);
}

TEST_F (SamplerApi, ARefreshedInterfaceTellsTheSamplersDisplaysAndTheSoundPool)
{
    compile ("var unused;");

    // Listens in two places at once: to the slot of the sampler for its note display, and to the
    // pool that holds its sounds.
    struct Heard final : Processor::OtherListener, PoolBase::Listener
    {
        explicit Heard (ModulatorSampler& sampler) : OtherListener (&sampler, ModulatorSampler::noteDisplaySlot) {}
        void otherChange (Processor*) override { ++displays; }
        void poolEntryChanged (const PoolBase::Reference&) override { ++pool; }
        int displays = 0, pool = 0;
    } heard (*sampler);

    auto& pool = sampler->getSampleMap().getSoundPool();
    pool.addListener (&heard);

    EXPECT_EQ (run ("Sampler.refreshInterface();"), "");
    // Both announcements may arrive later and in either order, so the test waits until each was
    // heard.
    ASSERT_TRUE (pumpUntil ([&] { return heard.displays > 0 && heard.pool > 0; }));

    // The pool goes on after this test's listener is gone, so the listener is taken out first.
    pool.removeListener (&heard);
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

// The map's sounds are in the expansion's pool, but the pool that is told is the controller's own.
TEST_F (SamplerApiInExpansion, ARefreshedInterfaceTellsTheControllersSoundPool)
{
    compile ("var unused;");

    struct Heard final : PoolBase::Listener
    {
        void poolEntryChanged (const PoolBase::Reference&) override { ++times; }
        int times = 0;
    } heard;

    // The pool of the controller, fetched directly and not through the sampler's map.
    auto& pool = controller.getPools().getSoundPool<ModulatorSamplerSoundPool>();
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    // Without two different pools the test could not tell which one is informed.
    ASSERT_NE (&sampler->getSampleMap().getSoundPool(), &pool);
    pool.addListener (&heard);

    // The sounds of the map before go from the controller's pool first, which it tells too.
    ASSERT_TRUE (pumpUntil ([&] { return pool.getNumLoadedEntries() == 0; }));
    // Delivers what is still on its way from the unloading and then starts the count again, so
    // that only the refresh is counted.
    pumpPending();
    heard.times = 0;

    EXPECT_EQ (run ("Sampler.refreshInterface();"), "");
    EXPECT_TRUE (pumpUntil ([&] { return heard.times > 0; }));

    pool.removeListener (&heard);
}

// On the scripting thread while the audio runs, the load is left to the loading thread, and the script reads the map before.
TEST_F (SamplerApi, AMapThatAScriptLoadsArrivesFromTheLoadingThread)
{
    // Backslashes in the path would begin escape sequences inside the script's text, so they
    // become slashes. The second constant keeps the original map as text, to load it again later.
    compile ("const var list = [{\"FileName\": \"" + (folder / "kick_x.wav").getFullPathName().replace ("\\", "/")
             + "\", \"Root\": 60}]; const var three = Sampler.getSampleMapAsBase64();");
    const TestAudioThread audio (controller);

    // Runs one expression on the scripting thread and returns its text. The calling thread blocks
    // without pumping messages until the event is signalled, so the expression must not depend on
    // the message loop.
    const auto onScriptingThread = [&] (const juce::String& expression)
    {
        juce::WaitableEvent done;
        juce::String seen;

        script->getThreadPool().enqueueTask (JavascriptThreadPool::Task::Type::HighPriorityCallback, script,
                                             [&]
                                             {
                                                 // The result is stored before the signal, since the
                                                 // waiting thread reads it right after.
                                                 seen = evaluate (expression);
                                                 done.signal();
                                                 return juce::Result::ok();
                                             });
        done.wait();
        return seen;
    };

    // The load and the question stand in one expression. The id is still the old one, because the
    // loading thread has not replaced the map yet.
    EXPECT_EQ (onScriptingThread ("[Sampler.loadSampleMapFromJSON(list), Sampler.getCurrentSampleMapId()]"), "[undefined, Three]");
    // The sounds are read once the loading thread's job is done, not while it adds them.
    const auto loaded = [&] { return pumpUntil ([&] { return ! controller.getSampleManager().hasPendingFunction (sampler); }); };

    ASSERT_TRUE (loaded());
    EXPECT_EQ (sampler->getSampleMap().getId().toString(), "CustomJSON");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 1);

    // The text saved at the start brings back the first map, and again the script sees the
    // previous id within the same expression.
    EXPECT_EQ (onScriptingThread ("[Sampler.loadSampleMapFromBase64(three), Sampler.getCurrentSampleMapId()]"), "[undefined, CustomJSON]");
    ASSERT_TRUE (loaded());
    EXPECT_EQ (sampler->getSampleMap().getId().toString(), "Three");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);
}

TEST_F (SamplerApi, SampleMapsLoadFromListsAndText)
{
    compile ("var unused;");

    const auto text = evaluate ("Sampler.getSampleMapAsBase64()");
    // The JUCE text form of binary data starts with the number of bytes and a dot.
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")) << text;
    EXPECT_TRUE (evaluate ("Engine.decodeBase64ValueTree(Sampler.getSampleMapAsBase64())").startsWith ("<?xml")) << text;

    // A text that does not decode keeps the map that is loaded.
    evaluate ("Sampler.loadSampleMapFromBase64(\"x\")");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);

    // An object is no list and is turned down, so the three sounds stay.
    evaluate ("Sampler.loadSampleMapFromJSON({})");
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);

    // An empty list is a valid map without samples and therefore replaces the current one.
    evaluate ("Sampler.loadSampleMapFromJSON([])");
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSamplerSounds() == 0; }));
    EXPECT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "CustomJSON");

    // And back again from the text, which holds the three samples.
    run ("Sampler.loadSampleMapFromBase64(\"" + text + "\");");
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSamplerSounds() == 3; }));
    EXPECT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "Three");

    // The call returns true at once, while the sounds may go later.
    EXPECT_EQ (evaluate ("Sampler.clearSampleMap()"), "true");
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSamplerSounds() == 0; }));
    // Nothing is saved, and the folder named in the path is not created either.
    EXPECT_EQ (evaluate ("Sampler.saveCurrentSampleMap(\"Sub/Map\")"), "false");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Sub").exists());
    // An empty name raises an error in which the name is missing between two spaces.
    EXPECT_EQ (evaluate ("Sampler.loadSampleMap(\"\")"), "undefined");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Trying to load a empty sample map...", "Samplemap  is not valid" }));
}

TEST_F (SamplerApi, SavingTheMapOfALoadedSamplerWritesNoFile)
{
    compile ("var unused;");
    // Makes sure that there is a map to save, so the refusal below is not due to an empty sampler.
    ASSERT_EQ (sampler->getNumSamplerSounds(), 3);

    EXPECT_EQ (evaluate ("Sampler.saveCurrentSampleMap(\"Sub/Map\")"), "false");

    // Searches the places where the relative path could have ended up: the home folder, the
    // working directory and the root of the disk.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (home.findChildFiles (juce::File::findFilesAndDirectories, true, "Map*").isEmpty());
    EXPECT_TRUE (home.findChildFiles (juce::File::findFilesAndDirectories, true, "Sub").isEmpty());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Sub").exists());
    EXPECT_FALSE (juce::File ("/Sub").exists());
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (SamplerApi, AWaveformsContentIsAMapOfItsOneSampleAndItsRange)
{
    compile ("var unused;");
    const auto wav = (folder / "kick_x.wav").getFullPathName();
    // Undoes the encoding step by step: the text to bytes, then decompression into a tree. A text
    // that does not decode gives an invalid tree without children, which the checks below would
    // catch.
    const auto decoded = [this] (const juce::String& object)
    {
        const auto text = evaluate ("Sampler.getAudioWaveformContentAsBase64(" + object + ")");
        const auto bytes = decodeBase64 (text);
        juce::ValueTree tree;

        if (bytes.has_value())
        {
            EXPECT_TRUE (zstd::ZCompressor<>().expandToValueTree (*bytes, tree).wasOk()) << text;
        }

        return tree;
    };

    // The range given with the waveform becomes the sample's start and end properties.
    const auto ranged = decoded ("{\"data\": \"" + wav + "\", \"rangeStart\": 100, \"rangeEnd\": 2000}");
    EXPECT_EQ (ranged["ID"].toString(), "CustomJSON");
    ASSERT_EQ (ranged.getNumChildren(), 1);
    EXPECT_EQ ((int) ranged.getChild (0)["SampleStart"], 100);
    EXPECT_EQ ((int) ranged.getChild (0)["SampleEnd"], 2000);
    EXPECT_TRUE (ranged.getChild (0)["FileName"].toString().contains ("kick_x"));

    // No range keeps the sample whole; a name that is no path gives a map without samples.
    const auto whole = decoded ("{\"data\": \"" + wav + "\"}");
    ASSERT_EQ (whole.getNumChildren(), 1);
    EXPECT_FALSE (whole.getChild (0).hasProperty ("SampleStart"));

    // A name without a folder and an object without data are treated alike: the map is valid but
    // empty.
    for (const auto* object : { "{\"data\": \"kick_x.wav\"}", "{}" })
    {
        const auto empty = decoded (object);
        EXPECT_EQ (empty.getType().toString(), "samplemap") << object;
        EXPECT_EQ (empty.getNumChildren(), 0) << object;
    }
}

TEST_F (SamplerApi, TheSampleListGetsTheMappingDefaults)
{
    // The conversion is a static function that needs neither a sampler nor a script.
    const auto map = ScriptingApi::Sampler::convertSampleListToTree (juce::JSON::parse ("[{\"FileName\": \"a.wav\", \"Root\": 60}, \"text\"]"));

    // What the list gives comes first and stays, as the root of 60 shows; missing values are added
    // behind it. The second element is plain text, and it still becomes a sample that has only
    // defaults, with a root of 64.
    EXPECT_EQ (map.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<samplemap ID=\"CustomJSON\" SaveMode=\"0\" RRGroupAmount=\"1\" MicPositions=\";\">"
               "<sample FileName=\"a.wav\" Root=\"60\" LoVel=\"0\" HiVel=\"127\" LoKey=\"0\" HiKey=\"127\" RRGroup=\"1\"/>"
               "<sample LoVel=\"0\" HiVel=\"127\" LoKey=\"0\" HiKey=\"127\" Root=\"64\" RRGroup=\"1\"/></samplemap>");
    // A number is no list and gives an invalid tree.
    EXPECT_FALSE (ScriptingApi::Sampler::convertSampleListToTree (3).isValid());
}

TEST_F (SamplerApi, FileObjectsMissingFilesAndFoldersAreAnswered)
{
    (folder / "broken.sfz").replaceWithText ("<region> sample=kick_x.wav\n<bogus\n");
    // Gives a full path with slashes, ready to be put into script text.
    const auto path = [this] (const char* name) { return (folder / name).getFullPathName().replace ("\\", "/"); };
    compile ("const var broken = FileSystem.fromAbsolutePath(\"" + path ("broken.sfz") + "\");\n"
             "const var kick = FileSystem.fromAbsolutePath(\"" + path ("kick_x.wav") + "\");");

    // The functions take file objects as well as paths. An error in an SFZ file comes back as text
    // that starts with its line, a missing sample file gives null, and a folder gives the general
    // error.
    expectInOrder ({ { "Sampler.loadSfzFile(broken).substring(0, 5)", "Line " },
                     { "Sampler.parseSampleFile(kick).FileName.indexOf(\"kick_x.wav\") != -1", "true" },
                     { ("Sampler.parseSampleFile(\"" + path ("missing.wav") + "\")").toRawUTF8(), "null" },
                     { ("Sampler.loadSfzFile(\"" + path ("") + "\")").toRawUTF8(), "Unknown error" } });
    // None of the failed loads touched the map that was there before.
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);

    // Repeats the calls from the processor that has no sampler. They give their failure values,
    // and two of them report a soft error.
    script = unbound;
    compile ("var unused;");
    expectInOrder ({ { "[Sampler.parseSampleFile(\"x.wav\"), Sampler.loadSfzFile(\"x.sfz\"), Sampler.loadSampleForAnalysis(0)]",
                       "[null, Unknown error, null]" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Invalid sampler call", "loadSampleForAnalysis() only works with Samplers." }));
}

TEST_F (SamplerApi, FilesAreParsedAndSfzErrorsComeBackAsText)
{
    const auto sfz = (folder / "broken.sfz");
    sfz.replaceWithText ("<region> sample=kick_x.wav\n<bogus\n");
    compile ("var unused;");

    const auto wav = (folder / "kick_x.wav").getFullPathName();
    // Bare names are not looked up anywhere, so they fail although files with these names exist in
    // the test folder.
    expectInOrder ({ { "Sampler.parseSampleFile(\"kick_x.wav\")", "null" },
                     { "Sampler.loadSfzFile(\"broken.sfz\")", "Unknown error" },
                     { "Sampler.importSamples([], true)", "null" } });

    EXPECT_TRUE (evaluate ("Sampler.loadSfzFile(\"" + sfz.getFullPathName() + "\")").startsWith ("Line ")) << evaluate ("Sampler.loadSfzFile(\"" + sfz.getFullPathName() + "\")");

    const auto parsed = evaluate ("Sampler.parseSampleFile(\"" + wav + "\")");
    EXPECT_TRUE (parsed.contains ("FileName")) << parsed;

    // The file's own loop first, its reference last.
    juce::StringPairArray loop;
    // The loop of a WAV file is stored in its metadata, here under the keys that the JUCE writer
    // reads.
    for (const auto& [key, value] : { std::pair ("MidiUnityNote", "60"), { "NumSampleLoops", "1" }, { "Loop0Type", "0" }, { "Loop0Start", "100" }, { "Loop0End", "900" } })
        loop.set (key, value);
    const auto looped = folder / "looped.wav";
    const auto data = encodeAudio (juce::WavAudioFormat(), makeNote (2, fileLength), 44100.0, 16, loop);
    looped.replaceWithData (data.getData(), data.getSize());
    const auto withLoop = evaluate ("Sampler.parseSampleFile(\"" + looped.getFullPathName() + "\")");
    // The loop points and the switch for the loop come from the file, and the order of the
    // properties is checked along with them.
    EXPECT_TRUE (withLoop.startsWith ("{LoopStart: 100, LoopEnd: 900, LoopEnabled: 1, FileName: ")) << withLoop;
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("not a valid file input"));
}

TEST_F (SamplerApi, GroupVolumesMappedNotesMapListsAndSamplesForAnalysis)
{
    const auto kit = folder / "Kit.xml";
    const auto alpha = folder / "alpha.xml";
    writeText (kit, "<samplemap ID=\"Kit\"/>");
    writeText (alpha, "<samplemap ID=\"alpha\"/>");
    // Packed with "alpha" first, so that the sorted list below cannot simply be the order of the
    // pool.
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { alpha, kit })));
    compile ("var unused;");

    // Decibels as gains; a group outside the amount stores nothing.
    run ("Sampler.setRRGroupVolume(1, -6); Sampler.setRRGroupVolume(2, 0);");
    // -6 dB is a gain of 10^(-6/20) = 10^-0.3, or about 0.5.
    EXPECT_NEAR (sampler->getGroupGain (1), std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_FLOAT_EQ (sampler->getGroupGain (2), 1.0f);
    // Groups are counted from 1 and there are two of them, so 0 and 3 lie just outside.
    run ("Sampler.setRRGroupVolume(0, -100); Sampler.setRRGroupVolume(3, -100);");
    EXPECT_NEAR (sampler->getGroupGain (1), std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_FLOAT_EQ (sampler->getGroupGain (2), 1.0f);
    // -100 dB is the floor and counts as silence; -99 dB is still a small gain above zero.
    run ("Sampler.setRRGroupVolume(1, -100); Sampler.setRRGroupVolume(2, -99);");
    EXPECT_FLOAT_EQ (sampler->getGroupGain (1), 0.0f);
    EXPECT_GT (sampler->getGroupGain (2), 0.0f);

    // Both ends of the key range belong to it. The index for the analysis counts within the
    // selection, so it finds nothing until sounds 1 and 2 are selected. Sound 1 is stereo and
    // gives two buffers, sound 2 is mono and gives one, and index 2 lies past the end.
    expectAfterRunning ({ { "[Sampler.isNoteNumberMapped(39), Sampler.isNoteNumberMapped(40), Sampler.isNoteNumberMapped(80), Sampler.isNoteNumberMapped(81)]",
                            "[false, true, true, false]" },
                          // Sorted by code point: upper case first.
                          { "Sampler.getSampleMapList()", "[{PROJECT_FOLDER}Kit.xml, {PROJECT_FOLDER}alpha.xml]" },
                          { "Sampler.loadSampleForAnalysis(0)", "null" },
                          { "Sampler.selectSounds(\"snare_y|xy\"); Sampler.getNumSelectedSounds()", "2" },
                          // One buffer a channel, of the whole sample.
                          { "var b = Sampler.loadSampleForAnalysis(0); [b.length, b[0].length, b[1].length]", "[2, 3000, 3000]" },
                          { "Sampler.loadSampleForAnalysis(1).length", "1" },
                          { "Sampler.loadSampleForAnalysis(2)", "null" } });

    const auto missing = (folder / "Missing.xml").getFullPathName();
    EXPECT_EQ (run ("Sampler.loadSampleMap(\"" + missing + "\");"), "");
    // The script goes on after a missing map; the only sign is a soft error with the path.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Samplemap " + missing + " is not valid"));
}

TEST_F (SamplerApi, ASamplerObjectWhoseSamplerWasDeletedActsAsOneWithout)
{
    // The other script lies under the sampler and would be deleted along with it, so this test
    // uses the one outside.
    script = unbound;
    compile ("const var s = Synth.getSampler(\"Sampler\");");
    ASSERT_EQ (evaluate ("s.getNumSelectedSounds()"), "0");

    chain().getHandler()->remove (sampler);
    // The handler has deleted the sampler, so the pointer must not be used again.
    sampler = nullptr;

    // The script still holds its object, which now answers with the failure values and does not
    // reach for the deleted sampler. Asking for the map id reports no error.
    expectInOrder ({ { "s.getNumSelectedSounds()", "-1" }, { "s.clearSampleMap()", "false" }, { "s.getCurrentSampleMapId()", "" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "getNumSelectedSounds() only works with Samplers.", "clear() only works with Samplers." }));
}

TEST_F (SamplerApi, AProcessorUnderNoSamplerGetsTheFallbacks)
{
    compile ("var unused;");
    script = unbound;
    compile ("var unused;");

    // The constants for the sample properties work without a sampler, while the calls return their
    // failure values. The empty microphone name gets its own error, and not the one about the
    // missing sampler.
    expectInOrder ({ { "Sampler.getNumSelectedSounds()", "-1" },
                     { "Sampler.getActiveRRGroup()", "0" },
                     { "Sampler.getTimestretchOptions()", "null" },
                     { "Sampler.clearSampleMap()", "false" },
                     { "Sampler.purgeMicPosition(\"\", true)", "undefined" },
                     { "[Sampler.FileName, Sampler.Root, Sampler.NumQuarters]", "[1, 2, 23]" } });
    // Property 0 has no constant; the numbering starts with FileName at 1.
    EXPECT_EQ (evaluate ("Sampler.ID"), "Function / constant not found: Sampler.ID");

    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "getNumSelectedSounds() only works with Samplers.", "getActiveRRGroup() only works with Samplers.",
                                                      "Invalid sampler call", "clear() only works with Samplers.", "Mic position name must not be empty." }));
}

TEST_F (SamplerApi, AProcessorUnderNoSamplerLoadsAndWritesNoMap)
{
    compile ("var unused;");
    script = unbound;
    compile ("var unused;");

    // Without a sampler the three map calls do nothing and report it. The list of maps is
    // available all the same.
    expectInOrder ({ { "[Sampler.loadSampleMapFromJSON([]), Sampler.loadSampleMapFromBase64(\"x\"), Sampler.getSampleMapAsBase64()]",
                       "[undefined, undefined, ]" },
                     { "Array.isArray(Sampler.getSampleMapList())", "true" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Invalid sampler call", "Invalid sampler call", "Invalid sampler call" }));
    // The sampler next to the script was left alone.
    EXPECT_EQ (sampler->getNumSamplerSounds(), 3);
}

TEST_F (SamplerApi, ASampleObjectsSubscriptCustomPropertiesAndIndex)
{
    // The second constant holds another object for sound 1, which the last check compares with the
    // one from the full list.
    compile ("const var all = Sampler.createSelectionFromIndexes(-1);\n"
             "const var again = Sampler.createSelectionFromIndexes(1)[0];");

    // Property 0 is the index of the sound. An unknown name in brackets gives 0 and a soft error.
    expectInOrder ({ { "[all[0].get(0), all[1].get(0), all[2].get(0)]", "[0, 1, 2]" }, { "all[0][\"NoSuchProperty\"]", "0" } });

    // Another object for the same sound has custom properties of its own.
    expectAfterRunning ({ { "all[1].getCustomProperties().seen = 1; [all[1].getCustomProperties().seen, again.getCustomProperties().seen]",
                            "[1, null]" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Can't find property NoSuchProperty" }));
}

TEST_F (SamplerApi, SampleObjectsReadWriteDuplicateAndLoadTheirAudio)
{
    compile ("const var all = Sampler.createSelectionFromIndexes(-1);\n"
             "const var stereo = all[0];\n"
             "const var mono = all[2];");

    // Reading by constant or by name gives the same value. Custom properties are one object for
    // each sample object, and two sample objects count as the same if they stand for one sound.
    // Two buffers are refused for the mono sample. The range of the low key reaches up to the high
    // key, 80.
    expectInOrder ({ { "stereo.get(stereo.HiKey) == stereo[\"HiKey\"]", "true" },
                     { "stereo.get(stereo.HiKey)", "80" },
                     { "stereo.get(1).indexOf(\"kick_x.wav\") > 0", "true" },
                     { "stereo.getCustomProperties() == stereo.getCustomProperties()", "true" },
                     { "stereo.refersToSameSample(Sampler.createSelectionFromIndexes(0)[0])", "true" },
                     { "stereo.refersToSameSample(3)", "false" },
                     { "mono.replaceAudioFile([Buffer.create(4), Buffer.create(4)])", "false" },
                     { "stereo.loadIntoBufferArray().length", "2" },
                     { "stereo.loadIntoBufferArray()[1].length", juce::String (fileLength).toRawUTF8() },
                     { "stereo.getRange(stereo.LoKey)", "[0, 80]" } });

    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "refersToSampleSample: otherSample parameter is not a sample object",
                                                      "Channel amount doesn't match." }));

    const auto monoFile = (folder / "kick_snare_xy.wav");
    // The size is unchanged, so the refused replacement has not written to the file.
    EXPECT_EQ (monoFile.getSize(), encodeAudio (juce::WavAudioFormat(), makeNote (1, fileLength)).getSize());

    expectInOrder ({ { "stereo.duplicateSample().get(stereo.FileName) == stereo.get(stereo.FileName)", "true" } });
    // The copy is both in the list of sounds and in the tree of the map, which must agree.
    EXPECT_EQ (sampler->getNumSamplerSounds(), 4);
    EXPECT_EQ (sampler->getSampleMap().getValueTree().getNumChildren(), 4);

    // The copy is an edit of the map that can be undone.
    controller.getControlUndoManager()->undo();
    // The undo takes the entry out of the tree, and the sound may follow later.
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSamplerSounds() == 3; }));
    EXPECT_EQ (sampler->getSampleMap().getValueTree().getNumChildren(), 3);

    // A root of 999 is limited to 127. Right after the deletion three sounds are still listed, and
    // the copy made below brings them to four.
    expectAfterRunning ({ { "stereo.set(stereo.Root, 999); stereo.get(stereo.Root)", "127" },
                          { "stereo.deleteSample(); Sampler.createSelectionFromIndexes(-1).length", "3" } });

    {
        // From the message thread, while the audio runs, the copy waits for the audio to stop.
        const TestAudioThread audio (controller);
        expectInOrder ({ { "stereo.duplicateSample().get(stereo.FileName) == stereo.get(stereo.FileName)", "true" } });
    }

    EXPECT_EQ (sampler->getNumSamplerSounds(), 4);
}

TEST_F (SamplerApi, ASampleTakesPropertiesFromAnObjectTellsItsRateAndIsReplacedByBuffersOfOneLength)
{
    // The two channels get opposite values, so swapped channels would show. The third buffer is
    // one sample too short.
    compile ("const var stereo = Sampler.createSelectionFromIndexes(0)[0];\n"
             "const var left = Buffer.create(1000); const var right = Buffer.create(1000); const var short = Buffer.create(999);\n"
             "for (i = 0; i < 1000; i++) { left[i] = 0.25; right[i] = -0.25; }");

    run ("stereo.setFromJSON({ LoKey: 10, HiKey: 70 });");
    // The properties from the object are applied by jobs of the sample manager, so the sounds are
    // read only after these.
    ASSERT_TRUE (pumpUntil ([&] { return ! controller.getSampleManager().hasPendingFunction (sampler); }));
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::LoKey), 10);
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::HiKey), 70);

    // Each refusal has its own reason: no array, an element that is no buffer, and channels of
    // different lengths. Only the last call writes the file.
    expectInOrder ({ { "stereo.getSampleRate()", "44100.0" },
                     { "stereo.replaceAudioFile('nothing')", "false" },
                     { "stereo.replaceAudioFile([left, 3])", "false" },
                     { "stereo.replaceAudioFile([left, short])", "false" },
                     { "stereo.replaceAudioFile([left, right])", "true" } });

    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "You need to pass in an array of buffers.", "Invalid channel data at index 1",
                                                      "channel length mismatch: 999, Expected: 1000" }));

    // The sample is now as long as the buffers, 1000 instead of 3000, and each channel has kept
    // its own value.
    expectAfterRunning ({ { "const var back = stereo.loadIntoBufferArray(); [back[0].length, back[0][500], back[1][500]]", "[1000, 0.25, -0.25]" } });
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerApi, AnSfzFileBecomesTheMapUnderItsOwnId)
{
    const auto sfz = folder / "kit.sfz";
    // The region stands below empty global and group headers, which must not stop it from being
    // read.
    sfz.replaceWithText ("<global>\n<group>\n<region> sample=kick_x.wav lokey=30 hikey=40\n");
    compile ("var unused;");

    // A null result means that the file was read without an error; a failure would give a text.
    EXPECT_EQ (evaluate ("Sampler.loadSfzFile(\"" + sfz.getFullPathName() + "\")"), "null");
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getNumSamplerSounds() == 1; }));
    EXPECT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "CustomSFZ");
    // The high key comes from the hikey entry of the region.
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::HiKey), 40);

    // A sample in the project's own folder is named by its full path, as the file names it.
    ASSERT_TRUE (controller.getFrontendHandler().setSampleLocation (folder / "Samples").wasOk());
    const auto samples = controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples);
    ASSERT_TRUE (samples.createDirectory());
    ASSERT_TRUE ((folder / "kick_x.wav").copyFileTo (samples.getChildFile ("inside.wav")));
    const auto inside = samples.getChildFile ("inside.sfz");
    ASSERT_TRUE (inside.replaceWithText ("<region> sample=inside.wav lokey=50 hikey=60\n"));

    EXPECT_EQ (evaluate ("Sampler.loadSfzFile(\"" + inside.getFullPathName() + "\")"), "null");
    // There was one sound before and there is one after, so the count cannot show the change; the
    // new high key of 60 does.
    ASSERT_TRUE (pumpUntil ([&] { return (int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::HiKey) == 60; }));
    // The path is kept as it is and not shortened to a reference into the sample folder.
    EXPECT_EQ (sampler->getSampleMap().getValueTree().getChild (0)["FileName"].toString(), samples.getChildFile ("inside.wav").getFullPathName());
    EXPECT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "CustomSFZ");
}

TEST_F (SamplerApi, APooledMapLoadsAgainOverAnSfzMapButNotOverItself)
{
    const auto kit = folder / "Kit.xml";
    ASSERT_TRUE (writeText (kit, "<samplemap ID=\"Kit\" SaveMode=\"0\"><sample FileName=\"" + (folder / "snare_y.wav").getFullPathName()
                                     + "\" Root=\"60\" LoKey=\"40\" HiKey=\"80\"/></samplemap>")
                     .existsAsFile());
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { kit })));
    const auto sfz = folder / "kit.sfz";
    // Two regions, so that the number of sounds tells this map from the pooled one, which has a
    // single sample.
    sfz.replaceWithText ("<region> sample=kick_x.wav lokey=30 hikey=40\n<region> sample=kick_snare_xy.wav\n");
    compile ("var unused;");

    // The loading thread does its jobs in turn: once this one has run, those before it have.
    const auto runScriptAndLoadingJobs = [&] (const juce::String& code)
    {
        // The code runs first, so the jobs it creates are queued ahead of the marker.
        run (code);
        std::atomic<bool> hasRun { false };
        controller.getKillStateHandler().deferToThread (
            controller.getMainSynthChain(),
            [&] (Processor*)
            {
                hasRun = true;
                return SafeFunctionCall::Status::OK;
            },
            TargetThread::SampleLoadingThread);
        return pumpUntil ([&] { return hasRun.load(); });
    };

    ASSERT_TRUE (runScriptAndLoadingJobs ("Sampler.loadSampleMap(\"{PROJECT_FOLDER}Kit.xml\");"));
    ASSERT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "Kit");
    ASSERT_TRUE (runScriptAndLoadingJobs ("Sampler.loadSfzFile(\"" + sfz.getFullPathName() + "\");"));
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    // A map that comes from an SFZ file has no reference, so it cannot be mistaken for the pooled
    // one.
    EXPECT_FALSE (sampler->getSampleMap().getReference().isValid());

    // The SFZ map replaced the pooled one whole, so asking for that one again loads it.
    ASSERT_TRUE (runScriptAndLoadingJobs ("Sampler.loadSampleMap(\"{PROJECT_FOLDER}Kit.xml\");"));
    EXPECT_EQ (evaluate ("Sampler.getCurrentSampleMapId()"), "Kit");
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);
    // The sound is the one from the pooled map, because the SFZ file names only the kick samples.
    EXPECT_TRUE (sampler->getSoundAt (0)->getPropertyText (SampleIds::FileName).contains ("snare_y"));

    // Asking for the map that is loaded keeps it as it stands, changes and all.
    const ModulatorSamplerSound::Ptr loaded = sampler->getSoundAt (0);
    // An edit that exists only in the loaded sound and would be lost in a reload.
    loaded->setSampleProperty (SampleIds::Volume, -6);
    ASSERT_TRUE (runScriptAndLoadingJobs ("Sampler.loadSampleMap(\"{PROJECT_FOLDER}Kit.xml\");"));
    // The same object is still in place. The pointer held above keeps it alive, so a new sound
    // could not turn up at its address by chance.
    EXPECT_EQ (sampler->getSoundAt (0), loaded);
    EXPECT_EQ ((int) sampler->getSoundAt (0)->getSampleProperty (SampleIds::Volume), -6);
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (SamplerApi, ASampleShowsItsPropertiesAndCustomPropertiesToTheDebugger)
{
    compile ("const var first = Sampler.createSelectionFromIndexes(0)[0];");

    // Gets the native object behind the script's value, since the debugger's functions cannot be
    // called from a script.
    auto* sample = dynamic_cast<ScriptingObjects::ScriptingSamplerSound*> (script->getScriptEngine()->evaluate ("first").getObject());
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->describeName(), "Sample");
    // One child for each sample property. Child 3 is the high key, with its value as text.
    EXPECT_EQ (sample->getChildCount(), 23);
    EXPECT_EQ (sample->getChildElement (3)->getNameText(), "%PARENT%.HiKey");
    EXPECT_EQ (sample->getChildElement (3)->getValueText(), "80");

    // The custom properties take a place of their own at the end, but only once the script has
    // created them: 23 + 1 = 24.
    evaluate ("first.getCustomProperties().tag = 5");
    ASSERT_EQ (sample->getChildCount(), 24);
    EXPECT_EQ (sample->getChildElement (23)->getNameText(), "%PARENT%.CustomProperties");
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerApi, ASingleMicrophoneIsNamedAndPurgedOnlyWithAStaticMatrix)
{
    compile ("var unused;");

    // With one microphone there is no name to give, and the purge is refused. The static matrix
    // lifts that refusal, and the purge then fails because no channel has the name "close".
    // Positions out of range read as not purged.
    expectAfterRunning ({ { "[Sampler.getNumMicPositions(), Sampler.getMicPositionName(0), Sampler.isMicPositionPurged(1)]", "[1, , false]" },
                          { "Sampler.purgeMicPosition(\"close\", true)", "undefined" },
                          { "Sampler.setUseStaticMatrix(true); Sampler.purgeMicPosition(\"close\", true)", "undefined" },
                          { "[Sampler.getMicPositionName(-1), Sampler.isMicPositionPurged(0)]", "[, false]" } });

    // Three reports: one for the name, one for the purge before the matrix became static and one
    // for the unknown channel after it.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "getMicPositionName() only works with multi mic Samplers.",
                                                      "purgeMicPosition() only works with multi mic Samplers.",
                                                      "Channel not found. Use getMicPositionName()" }));
}

TEST_F (SamplerApi, AMicrophoneOfATwoMicMapIsNamedPurgedAndRestoredByName)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "TwoMics", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    // The names are separated by semicolons, and their order decides the number of each
    // microphone.
    map.setProperty ("MicPositions", "Close;Room;", nullptr);
    // The mapping belongs to the sample as a whole, while each microphone adds a child with its
    // file.
    juce::ValueTree sample ("sample", { { "LoKey", 40 }, { "HiKey", 80 }, { "Root", 60 } });

    for (const auto* name : { "close.wav", "room.wav" })
    {
        const auto file = folder / name;
        const auto data = encodeAudio (juce::WavAudioFormat(), makeNote (2, fileLength));
        file.replaceWithData (data.getData(), data.getSize());
        sample.appendChild (juce::ValueTree ("file", { { "FileName", file.getFullPathName() } }), nullptr);
    }

    map.appendChild (sample, nullptr);
    sampler->getSampleMap().readSamplesFromTree (map);
    // Confirms that the new map has replaced the fixture's before the script is compiled.
    ASSERT_EQ (sampler->getNumMicPositions(), 2);
    compile ("var unused;");

    // Positions outside the range fall back to the first name. The audio has four buffers, two
    // microphones with two channels each. Names are compared with their case, so "room" purges
    // nothing and is reported, while "Room" purges position 1 only.
    expectAfterRunning ({ { "[Sampler.getMicPositionName(1), Sampler.getMicPositionName(2), Sampler.getMicPositionName(-1)]", "[Room, Close, Close]" },
                          { "Sampler.createSelectionFromIndexes(0)[0].loadIntoBufferArray().length", "4" },
                          { "Sampler.selectSounds(\".\"); Sampler.loadSampleForAnalysis(0).length", "4" },
                          { "Sampler.purgeMicPosition(\"room\", true); Sampler.isMicPositionPurged(1)", "false" },
                          { "Sampler.purgeMicPosition(\"Room\", true); [Sampler.isMicPositionPurged(0), Sampler.isMicPositionPurged(1), Sampler.isMicPositionPurged(2)]",
                            "[false, true, false]" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Channel not found. Use getMicPositionName()"));

    // The sound's own stream of that microphone follows once the purger has run.
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getSoundAt (0)->getSampleForMic (1)->isPurged(); }));
    // The other microphone of the same sound keeps its stream.
    EXPECT_FALSE (sampler->getSoundAt (0)->getSampleForMic (0)->isPurged());

    run ("Sampler.purgeMicPosition(\"Room\", false);");
    // The script sees the change at once, whereas the stream of the sound is restored later and
    // has to be waited for.
    EXPECT_EQ (evaluate ("Sampler.isMicPositionPurged(1)"), "false");
    ASSERT_TRUE (pumpUntil ([&] { return ! sampler->getSoundAt (0)->getSampleForMic (1)->isPurged(); }));
}

TEST_F (SamplerApi, APurgedSelectionRestoresEveryOtherSound)
{
    compile ("const var all = Sampler.createSelectionFromIndexes(-1);");

    // A text and a repeated sound stand among the elements; both are reported, and the first sound
    // is purged all the same.
    run ("Sampler.purgeSampleSelection([all[0], \"x\", all[0]]);");
    ASSERT_TRUE (pumpUntil ([&] { return sampler->getSoundAt (0)->isPurged(); }));
    EXPECT_FALSE (sampler->getSoundAt (1)->isPurged());
    const auto reports = takeSoftErrors();
    ASSERT_EQ (reports.size(), 2);
    EXPECT_EQ (reports[0], "the array must contain only Sound objects");
    EXPECT_EQ (reports[1], "the sound " + (folder / "kick_x.wav").getFullPathName() + " exists more than once in the selection");

    // A value that is no array counts as an empty selection. All sounds are then outside it and
    // are restored, with no error.
    run ("Sampler.purgeSampleSelection(5);");
    ASSERT_TRUE (pumpUntil ([&] { return ! sampler->getSoundAt (0)->isPurged(); }));
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerApi, RefusedGroupCallsInANoteCallbackFormNoTextWhileNothingListens)
{
    // Every call but the last is given a group or note number out of range, which would normally
    // produce an error text.
    setCallback (JavascriptMidiProcessor::onNoteOn, "Sampler.setActiveGroup(99); Sampler.setActiveGroupForEventId(Message.getEventId(), 99);"
                                                    "Sampler.getRRGroupsForMessage(200, 1); Sampler.setRRGroupVolume(1, -6);");
    compile ("Sampler.enableRoundRobin(false);");

    // The first note shows that the calls do report while an observer is set, and takes the
    // allocations of a first run before the guard is in place.
    VexaEvent warmUp (VexaEvent::Type::NoteOn, 60, 100);
    script->processVexaEvent (warmUp);
    EXPECT_FALSE (takeSoftErrors().isEmpty());

    // Without an observer nobody would read the texts, so the calls must not build any.
    script->setSoftErrorObserver (nullptr);

    {
        // Watches for allocations until the end of this block; the event is made inside it and
        // needs none.
        const AllocationGuard guard;
        VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
        script->processVexaEvent (note);
    }

    EXPECT_TRUE (takeSoftErrors().isEmpty());
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerApi, ASamplerIsFoundByIdInOnInitOrThroughItsSynthReference)
{
    // A sampler is no container of sound generators.
    compile ("var unused;");
    expectInOrder ({ { "Synth.getNumChildSynths()", "-1" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("getNumChildSynths() can only be called on Chains!"));

    // From here on the script runs outside the sampler and has to find it by its id.
    script = unbound;
    compile ("const var found = Synth.getSampler(\"Sampler\");\n"
             "const var none = Synth.getSampler(\"Nope\");\n"
             "const var viaSynth = Synth.getChildSynth(\"Sampler\").asSampler();\n"
             "const var notASampler = Synth.getChildSynth(\""
             + chain().getId()
             + "\").asSampler();\n"
               "const var fromNothing = Synth.getChildSynth(\"Nope\").asSampler();");
    // The three reports come in the order of the lines: the missing sampler, the missing child and
    // then the conversion of that missing child.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Nope was not found. ", "Nope was not found. ", "ChildSynth Invalid Effect does not exist." }))
        << "a reference to nothing says so when it is used";

    // Both ways lead to the same sampler, where nothing is selected and "kick" finds two sounds.
    // The chain exists but is no sampler and gives null, whereas a missing one gives an object
    // that answers -1. The last row asks for a sampler after the script has initialised, which is
    // too late.
    expectInOrder (
        { { "[found.getNumSelectedSounds(), viaSynth.getNumSelectedSounds(), viaSynth.createSelection(\"kick\").length]", "[0, 0, 2]" },
          { "[none.getNumSelectedSounds(), notASampler, fromNothing.getNumSelectedSounds()]", "[-1, null, -1]" },
          { "Synth.getSampler(\"Sampler\").getNumSelectedSounds()", "-1" } });

    const auto errors = takeSoftErrors();
    EXPECT_TRUE (errors.contains ("Call of getSampler() outside of onInit callback")) << errors.joinIntoString (" | ");

    // An object for a missing sampler gives 0 attributes and empty names, and reports each such
    // call.
    expectInOrder ({ { "none.getNumAttributes()", "0" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Sampler Sampler does not exist."));
    expectInOrder ({ { "none.getAttributeId(0)", "" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Sampler Sampler does not exist."));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (SamplerApi, ANoteCallbacksSelectionNeverWaitsAndSeesNoSoundsWhileAnotherThreadChangesTheList)
{
    setCallback (JavascriptMidiProcessor::onNoteOn, "found = Sampler.createSelection(\"kick\").length;");
    compile ("var found = -1;");

    // Runs the note callback on the calling thread, so the test decides exactly when it happens.
    const auto playNote = [this]
    {
        VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
        script->processVexaEvent (note);
    };

    {
        // Reports any waiting lock that is taken while the sounds are read here.
        const WaitGuard guard;
        EXPECT_EQ (sampler->getSamplerSounds().size(), 3);
        EXPECT_NE (sampler->getSoundAt (2), nullptr);
    }

    // Stops the test at this point if the list is read with a waiting lock. The note below is
    // played while the loader holds that lock, and the loader is released only afterwards, so a
    // waiting reader would hang.
    ASSERT_FALSE (HasFailure()) << "the sounds are read behind a lock that waits for a map being loaded";
    playNote();
    expectInOrder ({ { "found", "2" } });

    // A map being loaded holds the list for writing until it is let go.
    juce::WaitableEvent held, letGo;
    std::thread loader (
        [&]
        {
            const ModulatorSampler::ScopedSoundWriteLock lock (*sampler);
            // Signalled only after the lock was taken, so the test goes on in the certainty that
            // the list is held.
            held.signal();
            letGo.wait();
        });

    held.wait();
    playNote();
    // Kept for later, because a failed check between the two events must not leave the loader
    // waiting.
    const auto soundDuringLoad = sampler->getSoundAt (0);
    // Lets the loader give the lock back; joining before this signal would block forever.
    letGo.signal();
    loader.join();
    // The note that came during the load found no sounds instead of waiting for them.
    expectInOrder ({ { "found", "0" } });
    EXPECT_EQ (soundDuringLoad, nullptr);

    // Once the lock is free, the same callback finds both sounds again.
    playNote();
    expectInOrder ({ { "found", "2" } });
}
} // namespace vexa::test
