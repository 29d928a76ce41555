/*
 * Exercises a streaming sampler through its public interface: group selection, change notices,
 * defaults, display values, preloading, reversal, pooled sample maps and expansions. The tests
 * build small audio files and map trees, load them into a sampler, render blocks of audio and
 * compare voices, sounds and exported state with worked-out values. Much of the sampler's work is
 * finished later on the message or loading thread, so tests pump or settle before they look at a
 * result. Whether audio has been rendered also matters: before that some changes apply at once,
 * afterwards they are queued as jobs. The last fixture repeats the map tests with an expansion on
 * disk, to tell its pools from those of the product.
 */
#include "core/controller/ScriptTaskQueue.h"
#include "core/controller/files/FrontendHandler.h"
#include "modules/sampler/SamplerFixture.h"
#include "pools/PoolFixtures.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa::test
{
using SamplerServicesTest = SamplerFixture;

// The group argument counts from 1 while sounds are indexed from 0, so choosing group 3 has to
// start the sound at index 2.
TEST_F (SamplerServicesTest, GroupsEnabledForAnEventPlayWhenThatEventStarts)
{
    load (threeGroups());
    sampler.setRoundRobinCycling (false);
    EXPECT_TRUE (sampler.setMultiGroupIndex (-1, false));

    // Note 60 is event 60: group 3 for it alone, while the current state has no group in its mask.
    EXPECT_TRUE (sampler.setMultiGroupIndex (3, true, 60));
    render (sampler, 1, { noteOn (60) });
    ASSERT_EQ (sampler.getNumActiveVoices(), 1);
    EXPECT_EQ (static_cast<ModulatorSamplerVoice*> (sampler.getLastStartedVoice())->getCurrentSamplerSound(), &soundAt (2));

    // This overload takes a whole table: slots 1 and 3 are on, the rest are -1, and the 2 passed
    // beside it matches the number of slots that are on. Event 62 then starts one voice for each
    // of the two groups.
    std::array<int, 128> groups;
    groups.fill (-1);
    groups[1] = groups[3] = 1;
    EXPECT_TRUE (sampler.setMultiGroupIndex (groups, 2, 62));
    // The voice of note 60 is dropped first, or it would be counted with the two that note 62
    // starts.
    sampler.resetAllVoices();
    render (sampler, 1, { noteOn (62) });
    EXPECT_EQ (sampler.getNumActiveVoices(), 2);
    EXPECT_EQ (sampler.getNumActiveGroups(), 2);
}

TEST_F (SamplerServicesTest, DeletingASoundByIndexLeavesTheOthers)
{
    load (threeGroups());
    // The counted pointer keeps the third sound alive, so its identity can still be compared once
    // the indices have moved.
    const ModulatorSamplerSound::Ptr last = sampler.getSoundAt (2);

    // An index outside the list is ignored at either end: with three sounds, 7 and -1 delete
    // nothing.
    sampler.deleteSound (7);
    sampler.deleteSound (-1);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 3);

    // Deleting from the middle closes the gap. The sound that was at index 2 moves to 1, and index
    // 2 is then past the end, which gives a null pointer and not an error.
    sampler.deleteSound (1);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (sampler.getSoundAt (1), last);
    EXPECT_EQ (sampler.getSoundAt (2), nullptr);
}

TEST_F (SamplerServicesTest, LoadingAndDeletingSoundsAreToldAsOtherChanges)
{
    // Registers on slot 0 of the sampler's notices; the display timer test listens to a different
    // slot, for display changes alone.
    struct Counter final : Processor::OtherListener
    {
        using OtherListener::OtherListener;
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    } changes (&sampler, 0);

    // The steps share one sampler and build on each other, so their order counts: deleting index 1
    // needs the sounds that the earlier steps have loaded, and the last step leaves the sampler
    // empty for the final check.
    const std::pair<const char*, std::function<void()>> steps[] {
        { "a map read", [&] { sampler.getSampleMap().readSamplesFromTree (threeGroups()); } },
        { "a sound added on its own", [&] { sampler.getSampleMap().addSampleNow (sample (writeFile ("four.wav"))); } },
        { "a sound deleted", [&] { sampler.deleteSound (1); } },
        { "every sound deleted", [&] { sampler.deleteAllSounds(); } },
    };

    for (const auto& [what, step] : steps)
    {
        // Notices that the previous step left pending are delivered before the count is cleared;
        // otherwise a late one could pass for the notice of this step.
        pumpPending();
        changes.count = 0;
        step();
        // Only the arrival of a notice is required, not a number of them, since one step may lead
        // to several.
        EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; })) << what;
    }

    EXPECT_EQ (sampler.getNumSamplerSounds(), 0);
}

TEST_F (SamplerServicesTest, NewStreamingBuffersAreToldToTheSamplersListenersAndThePreloadListeners)
{
    struct Changes final : Processor::OtherListener
    {
        using OtherListener::OtherListener;
        void otherChange (Processor*) override { ++count; }
        int count = 0;
    } changes (&sampler, 0);

    struct Preloads final : MainController::SampleManager::PreloadListener
    {
        using PreloadListener::PreloadListener;
        void preloadStateChanged (bool) override { ++count; }
        // Atomic, so that the test can poll the count while the callback raises it on another
        // thread.
        std::atomic<int> count { 0 };
    } preloads (controller.getSampleManager());

    load (mapOf ({ sample (writeFile ("a.wav")) }));

    // Whatever the load has left for the listeners is heard first.
    controller.getSampleManager().clearPreloadFlag();
    // Waiting for this callback proves that the preload listener is connected before the part that
    // is being tested begins.
    ASSERT_TRUE (pumpUntil ([&] { return preloads.count > 0; }));
    pumpPending();
    // Both counts start again from zero, so what follows can only be due to the call to
    // prepareToPlay.
    changes.count = preloads.count = 0;

    sampler.prepareToPlay (sampleRate, blockSize / 2);
    // Both kinds of listener have to hear of it: a notice to one of them alone keeps the condition
    // false until the wait gives up.
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0 && preloads.count > 0; }));
}

TEST_F (SamplerServicesTest, DefaultsAreThoseOfANewSampler)
{
    // The voice count it was made with, not the one it has now.
    const auto voices = sampler.getAttribute (ModulatorSampler::VoiceAmount);
    // Moves the current voice count away from the starting one, so a default that merely returned
    // the present value would give 4 and fail in the table below.
    sampler.setAttribute (ModulatorSampler::VoiceAmount, 4.0f, juce::dontSendNotification);
    ASSERT_EQ (sampler.getAttribute (ModulatorSampler::VoiceAmount), 4.0f);

    // Both voice parameters are expected to default to the count read before the change; the
    // others have fixed defaults.
    const std::pair<int, float> defaults[] {
        { ModulatorSampler::VoiceLimit, voices },  { ModulatorSampler::VoiceAmount, voices },   { ModulatorSampler::PreloadSize, 8192.0f },
        { ModulatorSampler::BufferSize, 4096.0f }, { ModulatorSampler::RRGroupAmount, 1.0f },   { ModulatorSampler::SamplerRepeatMode, 3.0f },
        { ModulatorSampler::PitchTracking, 1.0f }, { ModulatorSampler::OneShot, 0.0f },         { ModulatorSampler::Purged, 0.0f },
        { ModulatorSampler::Reversed, 0.0f },      { ModulatorSampler::Timestretching, -1.0f },
    };

    for (const auto& [index, expected] : defaults)
        EXPECT_EQ (sampler.getDefaultValue (index), expected) << sampler.getIdentifierForParameterIndex (index).toString();
}

TEST_F (SamplerServicesTest, AVoiceAmountStaysWithinTheVoicesThatTheSamplerWasMadeFor)
{
    // As a sampler is made where the settings divide the voices.
    auto made = controller.getModuleRegistry().create (ModulatorSampler::typeId, { &controller, "Small", 8, {} });
    // The cast to a reference throws if the registry has made another type, which ends the test at
    // once. The reference is only valid while the created module lives.
    auto& small = dynamic_cast<ModulatorSampler&> (*made);

    // The module was created with 8 voices, so a request for 16 is cut to 8, in the attribute as
    // well as in the number of voices.
    small.setAttribute (ModulatorSampler::VoiceAmount, 16.0f, juce::dontSendNotification);
    EXPECT_EQ (small.getAttribute (ModulatorSampler::VoiceAmount), 8.0f);
    EXPECT_EQ (small.getNumVoices(), 8);

    // A request below the limit is taken as it is: 3 stays 3, and the voices are reduced to match.
    small.setAttribute (ModulatorSampler::VoiceAmount, 3.0f, juce::dontSendNotification);
    EXPECT_EQ (small.getNumVoices(), 3);
}

TEST_F (SamplerServicesTest, TheSampleStartAndGroupFadeChainsHaveColoursOfTheirOwn)
{
    // Each entry holds the child index, the expected id and the colour as alpha, red, green and
    // blue bytes.
    const std::tuple<int, const char*, juce::uint32> chains[] { { 4, "Sample Start", 0xff5e8127 }, { 5, "Group Fade", 0xff884b29 } };

    for (const auto& [index, id, colour] : chains)
    {
        auto* chain = sampler.getChildProcessor (index);
        // Fatal on purpose, because the next lines dereference the pointer.
        ASSERT_NE (chain, nullptr);
        EXPECT_EQ (chain->getId(), id);
        EXPECT_EQ (chain->getColour(), juce::Colour (colour)) << id;
    }

    // The group fade chain at index 5 is the last child; an index beyond it gives a null pointer.
    EXPECT_EQ (sampler.getChildProcessor (6), nullptr);
}

TEST_F (SamplerServicesTest, TheDisplayFollowsTheVoiceThatStartedLast)
{
    auto entry = sample (writeFile ("a.wav"));
    // Opens a start range of 1000 samples. The offset of 250 used below lies inside it, so it can
    // act as a start position.
    entry.setProperty (SampleIds::SampleStartMod, 1000, nullptr);
    load (mapOf ({ entry }));

    const auto& values = sampler.getSamplerDisplayValues();
    // A position of -1 stands for no playing voice, and resetting the voices at the end has to
    // bring it back.
    EXPECT_EQ (values.playPosition.load(), -1.0);

    // An event's start offset below the range starts the voice that far in.
    auto event = noteOn (60);
    event.setStartOffset (250);
    // Four blocks are rendered so that the play position differs clearly from the start position.
    render (sampler, 4, { event });
    // The start is shown as a fraction of the modulation range, 250 / 1000 = 0.25, whereas the
    // play position is a fraction of the whole file.
    EXPECT_NEAR (values.sampleStartPosition.load(), 0.25, 1.0e-9);
    // The voice began 250 samples in and moved one file sample for each rendered one, so after
    // four blocks it stands at 250 + 4 * blockSize, divided by the file length.
    EXPECT_NEAR (values.playPosition.load(), (250.0 + 4 * blockSize) / fileLength, 1.0e-6);

    sampler.resetAllVoices();
    EXPECT_EQ (values.playPosition.load(), -1.0);
}

TEST_F (SamplerServicesTest, AKeyShowsAsPlayedUntilItsNoteOrItsSampleEnds)
{
    // The two files split the keyboard below key 60, so key 48 plays the file of 1000 samples and
    // key 72 the long one.
    load (mapOf ({ sample (writeFile ("short.wav", 1000), 0, 59, 48), sample (writeFile ("long.wav"), 60, 127, 72) }));

    render (sampler, 1, { noteOn (48) });
    EXPECT_EQ (sampler.getKeyState (48), 100);
    // No note-off is sent for key 48. These blocks carry the short file past its end, so it is the
    // end of the voice that clears the key.
    render (sampler, 8);
    EXPECT_EQ (sampler.getNumActiveVoices(), 0);
    EXPECT_EQ (sampler.getKeyState (48), 0) << "its sample has ended";

    // Nine blocks, as many as the short sample was given in all, so the key still shows for no
    // other reason than that its sample is longer.
    render (sampler, 9, { noteOn (72) });
    EXPECT_EQ (sampler.getKeyState (72), 100) << "its sample plays on";
    // Here the file has not ended; the note-off is what clears the key state.
    render (sampler, 1, { noteOff (72) });
    EXPECT_EQ (sampler.getKeyState (72), 0);
}

TEST_F (SamplerServicesTest, TheDisplayTimerTellsOfMovedPositionsAndSleepsWhileTheInterfaceIsSuspended)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));

    struct Counter final : Processor::OtherListener
    {
        using OtherListener::OtherListener;
        void otherChange (Processor*) override { ++count; }
        // Counts notices on the display slot only, so changes such as loading a map do not reach
        // it through the general slot.
        int count = 0;
    } displayChanges (&sampler, ModulatorSampler::displayChangedSlot);

    EXPECT_TRUE (sampler.isDisplayTimerRunning());
    // The timer reports movement, so a voice has to play before any notice can be expected.
    render (sampler, 2, { noteOn (60) });
    ASSERT_TRUE (pumpUntil ([&] { return displayChanges.count > 0; }));

    // Suspending stops the timer but not the voice, which is why rendering can go on moving the
    // same note after the resume.
    sampler.onSuspendStateChange (true);
    EXPECT_FALSE (sampler.isDisplayTimerRunning());

    sampler.onSuspendStateChange (false);
    EXPECT_TRUE (sampler.isDisplayTimerRunning());
    // Clears the notices from before the suspension; the next one can then only come from the
    // timer that was started again.
    displayChanges.count = 0;
    render (sampler, 2);
    ASSERT_TRUE (pumpUntil ([&] { return displayChanges.count > 0; })) << "a resumed timer tells of the next move";
}

TEST (SamplerMetadata, GivesTheMappingAndTheLoop)
{
    // Builds the string pairs that an audio file reader would deliver, so the conversion is tested
    // without any file.
    const auto pairs = [] (std::initializer_list<std::pair<const char*, const char*>> list)
    {
        juce::StringPairArray result;

        for (auto [key, value] : list)
            result.set (key, value);

        return result;
    };

    // WAV data gives the loop points directly, so 100 and 900 pass through unchanged and the loop
    // is switched on.
    const auto fromWav = ModulatorSampler::createMetadataTree (pairs ({ { "MetaDataSource", "WAV" }, { "Loop0Start", "100" }, { "Loop0End", "900" } }));
    EXPECT_EQ ((int) fromWav["LoopStart"], 100);
    EXPECT_EQ ((int) fromWav["LoopEnd"], 900);
    EXPECT_EQ ((int) fromWav["LoopEnabled"], 1);

    // A loop that starts at 0 is taken as no loop, even though its end is 900.
    const auto unlooped = ModulatorSampler::createMetadataTree (pairs ({ { "MetaDataSource", "WAV" }, { "Loop0Start", "0" }, { "Loop0End", "900" } }));
    EXPECT_FALSE (unlooped.hasProperty ("LoopEnabled"));

    // AIFF data names its loop points by cue identifier, so each has to be looked up. The start
    // asks for identifier 1, which cue slot 1 holds with offset 1000; the end asks for identifier
    // 2, which slot 0 holds with offset 5000. Taking identifiers for slot numbers would look for
    // the end in a slot 2 that does not exist.
    const auto fromAiff = ModulatorSampler::createMetadataTree (pairs ({ { "MetaDataSource", "AIFF" },
                                                                         { "LowNote", "36" },
                                                                         { "HighNote", "48" },
                                                                         { "MidiUnityNote", "40" },
                                                                         { "LowVelocity", "" },
                                                                         { "Loop0StartIdentifier", "1" },
                                                                         { "Loop0EndIdentifier", "2" },
                                                                         { "NumCuePoints", "2" },
                                                                         { "Cue0Identifier", "2" },
                                                                         { "Cue0Offset", "5000" },
                                                                         { "Cue1Identifier", "1" },
                                                                         { "Cue1Offset", "1000" } }));
    EXPECT_EQ (fromAiff.getType().toString(), "Metadata");
    EXPECT_EQ ((int) fromAiff["LoKey"], 36);
    EXPECT_EQ ((int) fromAiff["HiKey"], 48);
    EXPECT_EQ ((int) fromAiff["Root"], 40);
    // The low velocity was given as an empty string, and an empty value leaves its property out
    // instead of storing a 0.
    EXPECT_FALSE (fromAiff.hasProperty ("LoVel"));
    EXPECT_EQ ((int) fromAiff["LoopStart"], 1000);
    EXPECT_EQ ((int) fromAiff["LoopEnd"], 5000);

    // A source that is neither WAV nor AIFF yields a tree without properties, although the loop
    // key was given.
    EXPECT_EQ (ModulatorSampler::createMetadataTree (pairs ({ { "MetaDataSource", "FLAC" }, { "Loop0Start", "100" } })).getNumProperties(), 0);
}

TEST_F (SamplerServicesTest, ASampleTreeForAFileNamesItAsMapsDo)
{
    const auto file = writeFile ("b.wav");
    const auto tree = sampler.createSampleTreeFromFile (file);
    ASSERT_TRUE (tree.hasType ("sample"));
    // The file name is compared with the reference text and not the full path, because that text
    // is the form in which maps name their files.
    EXPECT_EQ (tree[SampleIds::FileName].toString(), sampler.getSampleReferenceText (file));

    // The name ends in .wav but the content is plain text, so the failure has to come from reading
    // the file and not from its extension.
    const auto text = folder / "text.wav";
    ASSERT_TRUE (text.replaceWithText ("no audio"));
    EXPECT_FALSE (sampler.createSampleTreeFromFile (text).isValid());
}

TEST_F (SamplerServicesTest, ADeletedSoundIsNotStartedBeforeTheCollectorIsRebuilt)
{
    load (mapOf ({ sample (writeFile ("one.wav")), sample (writeFile ("two.wav")) }));
    // With sorting on, the collector prepares its own lists of sounds per group. The wait below
    // makes sure that they hold both sounds before one is deleted.
    sampler.setSortByRRGroup (true);
    auto* collector = sampler.getRoundRobinCollector();
    ASSERT_TRUE (pumpUntil ([collector] { return collector->getNumGroups() == 1; }));

    // Nothing is pumped between the deletion and the note, so the collector may still list the
    // deleted sound. One voice, and not two, shows that it was passed over.
    sampler.deleteSound (0);
    render (sampler, 1, { noteOn (60) });
    EXPECT_EQ (sampler.getNumActiveVoices(), 1);
}

TEST_F (SamplerServicesTest, AJobWaitsBehindTheSamplersQueuedJobs)
{
    load (threeGroups());
    auto ran = false;
    // True means that the job has already run inside the call, as nothing was queued ahead of it.
    EXPECT_TRUE (sampler.runWhenNoJobsPending ([&] (ModulatorSampler&) { ran = true; }));
    EXPECT_TRUE (ran);

    // Once audio runs, a preload change queues for the loading thread, and the job sees its result.
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::PreloadSize, 2048.0f, juce::dontSendNotification);
    // Without a job that is still waiting, the next call would run at once and the order would not
    // be tested.
    ASSERT_TRUE (controller.getSampleManager().hasPendingFunction (&sampler));

    auto seenSize = 0.0f;
    // False means that the job was queued. It writes to a local variable by reference, so the test
    // has to settle before it leaves this scope.
    EXPECT_FALSE (sampler.runWhenNoJobsPending ([&] (ModulatorSampler& s) { seenSize = s.getAttribute (ModulatorSampler::PreloadSize); }));
    settle();
    EXPECT_EQ (seenSize, 2048.0f);
}

// A map is left to the loading thread even so: that thread's own jobs reach the sounds that a load makes.
TEST_F (SamplerServicesTest, AScriptSeesTheVoicesAndTheLoaderSizeItHasJustSetWhileAudioRunsAndGetsTheMapFromTheLoadingThread)
{
    // Stands in for the script engine's queue: it tells the controller which thread counts as the
    // scripting thread, and it counts the compilations handed to it without running them.
    struct Queue final : ScriptTaskQueue
    {
        juce::Thread::ThreadID getScriptingThreadId() const noexcept override { return thread; }
        bool isBusy() const noexcept override { return false; }
        void enqueueCompilation (Processor*, SafeFunctionCall::Function) override { ++queued; }
        void deactivateSleepUntilCompilation() noexcept override {}
        void stopScriptingThread() override {}

        // Null until the script thread enters its own id, so that no thread passes for the
        // scripting one before then.
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
        std::atomic<int> queued { 0 };
    };

    auto& queue = controller.getService<Queue>();
    controller.setScriptTaskQueue (&queue);
    const auto map = mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")) });
    // One rendered block makes the sampler count as running, which is the state in which changes
    // are queued and not applied directly.
    render (sampler, 1);

    std::atomic<bool> done { false };
    int voices = 0, loaderSize = 0, sounds = -1;
    bool loadedAtOnce = true;
    const auto& sampleManager = controller.getSampleManager();
    // Created as manual reset: once signalled it stays so, and a loading thread that begins to
    // wait late still gets through.
    juce::WaitableEvent lookedAt (true);

    std::thread script (
        [&]
        {
            // Has to come before the first change below, since the sampler can only recognise the
            // script by this id.
            queue.thread = juce::Thread::getCurrentThreadId();
            sampler.setAttribute (ModulatorSampler::VoiceAmount, 4.0f, juce::dontSendNotification);
            // Read straight after the change and on the same thread: the script has to see 4
            // voices without waiting for anyone.
            voices = sampler.getNumVoices();

            sampler.setAttribute (ModulatorSampler::BufferSize, 8192.0f, juce::dontSendNotification);
            loaderSize =
                dynamic_cast<ModulatorSamplerVoice&> (*sampler.getSynthVoice (0)).getStreamingVoice (0).getLoader().getBufferSize();

            // The loading thread is held up until the map has been looked at, or it could have loaded it by then.
            sampler.runOnLoadingThread ([&] (ModulatorSampler&) { lookedAt.wait (10000); });
            sampler.loadEmbeddedValueTree (map);
            // The map's job is queued behind the blocked one, so no sound can be there yet and the
            // count is 0, not its starting value of -1.
            sounds = sampler.getNumSounds();
            loadedAtOnce = ! sampleManager.hasPendingFunction (&sampler);
            // Released only after both readings are taken; signalling earlier would let the map
            // load between them.
            lookedAt.signal();
            done = true;
        });

    // The audio goes on meanwhile, and falls silent for each job.
    const auto finished = pumpUntil (
        [&]
        {
            // Blocks are rendered between polls, so the script's changes meet running audio and
            // jobs that need silence get the chance to obtain it.
            controller.render (blockSize);
            return done.load();
        });

    // Joined before the assertion, because a fatal failure returns from the test and destroying a
    // thread that is still joinable ends the whole program. The join also makes the plain
    // variables that the script wrote readable here.
    script.join();
    ASSERT_TRUE (finished);
    EXPECT_EQ (voices, 4);
    EXPECT_EQ (loaderSize, 8192);
    EXPECT_EQ (sounds, 0);
    EXPECT_FALSE (loadedAtOnce);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            controller.render (blockSize);
            return ! sampleManager.hasPendingFunction (&sampler);
        }));
    EXPECT_EQ (sampler.getNumSounds(), 2);
    // None of the script's changes was passed on as a compilation.
    EXPECT_EQ (queue.queued, 0);

    // The controller is told to let go of the queue before the last jobs settle.
    controller.setScriptTaskQueue (nullptr);
    settle();
}

TEST_F (SamplerServicesTest, APreloadSizeIsSetAtOnceUntilAudioRunsAndThenOnTheLoadingThread)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    auto* streamed = soundAt (0).getSampleForMic (0);

    // The result tells whether the size was applied within the call; before any audio has run it
    // is.
    EXPECT_TRUE (sampler.setPreloadSizeAsync (2048));
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::PreloadSize), 2048.0f);
    // A size of 0 is no usable request: the call still returns true, but the 2048 set before it
    // stays.
    EXPECT_TRUE (sampler.setPreloadSizeAsync (0));
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::PreloadSize), 2048.0f);

    render (sampler, 1);
    // After one rendered block the same call returns false, and the new size is only reliable once
    // the loading thread is done.
    EXPECT_FALSE (sampler.setPreloadSizeAsync (1024));
    settle();
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::PreloadSize), 1024.0f);
    // The attribute alone is not enough; the streamed sample itself has to hold 1024 preloaded
    // samples.
    EXPECT_EQ (streamed->getPreloadSize(), 1024);
}

TEST_F (SamplerServicesTest, APreloadAskedForWhileAPresetLoadsWaitsForTheEndOfTheLoad)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    auto* streamed = soundAt (0).getSampleForMic (0);
    ASSERT_EQ (streamed->getPreloadSize(), 4096);

    auto& samples = controller.getSampleManager();
    // While preloading is deferred, a new size is stored and the sampler marked, but no sample is
    // touched.
    samples.setPreloadDeferred (true);
    sampler.setAttribute (ModulatorSampler::PreloadSize, 2048.0f, juce::dontSendNotification);

    EXPECT_TRUE (sampler.hasPendingPreloadRefresh());
    EXPECT_EQ (streamed->getPreloadSize(), 4096) << "only marked";

    // Performs the marked refresh, after which both the mark and the deferral are gone and the
    // sample goes from 4096 to 2048.
    samples.preloadEverything();
    EXPECT_FALSE (sampler.hasPendingPreloadRefresh());
    EXPECT_FALSE (samples.isPreloadDeferred());
    EXPECT_EQ (streamed->getPreloadSize(), 2048);
}

TEST_F (SamplerServicesTest, TheSlowDiskModeDoublesWhatIsPreloaded)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    auto* streamed = soundAt (0).getSampleForMic (0);
    ASSERT_EQ (streamed->getPreloadSize(), 4096);

    // Mode 1 doubles the preload, so 4096 becomes 8192, and mode 0 returns it to 4096. The samples
    // are refreshed by jobs, hence the settling after each switch.
    controller.getSampleManager().setDiskMode (1);
    settle();
    EXPECT_EQ (streamed->getPreloadSize(), 8192);

    controller.getSampleManager().setDiskMode (0);
    settle();
    EXPECT_EQ (streamed->getPreloadSize(), 4096);
}

TEST_F (SamplerServicesTest, ReversedReloadsEverySoundReversedOnTheLoadingThreadAndAPreloadKeepsIt)
{
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav", 12000)) }));
    // Looks the sound up anew at each call, as a reload may replace it, and returns its reversed
    // flag with the first preloaded value. That value tells which end of the file the preload was
    // read from.
    const auto reversedAndFirst = [this] (int index)
    {
        const auto* streamed = soundAt (index).getSampleForMic (0);
        return std::pair { streamed->isReversed(), streamed->getPreloadBuffer().getFloats (0)[0] };
    };

    // Once audio runs, the change is a job on the loading thread.
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Reversed, 1.0f, juce::dontSendNotification);
    settle();
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::Reversed), 1.0f);
    // Reversed, the first preloaded value is the last one of the file.
    EXPECT_EQ (reversedAndFirst (0), std::pair (true, signalAt (0, fileLength - 1)));
    // The second file has 12000 samples, so its last is 11999. The different lengths show that
    // each sound is turned around its own end.
    EXPECT_EQ (reversedAndFirst (1), std::pair (true, signalAt (0, 11999)));

    // A later preload reads the file again and has to start from the same reversed end, not from
    // the original beginning.
    sampler.refreshPreloadSizes();
    EXPECT_EQ (reversedAndFirst (1), std::pair (true, signalAt (0, 11999)));

    sampler.setAttribute (ModulatorSampler::Reversed, 0.0f, juce::dontSendNotification);
    settle();
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::Reversed), 0.0f);
    EXPECT_EQ (reversedAndFirst (0), std::pair (false, signalAt (0, 0)));
    EXPECT_EQ (reversedAndFirst (1), std::pair (false, signalAt (0, 0)));
}

TEST_F (SamplerServicesTest, ThePoolUsesTheMemoryOfItsSoundsAndReportsNoneWhilePreloading)
{
    auto& pool = sampler.getSampleMap().getSoundPool();
    EXPECT_EQ (pool.getMemoryUsage(), 0u);

    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav", 1000)) }));
    // The sounds' own figures are added up, so the check does not depend on how much a preload of
    // a given size takes.
    const auto sounds = soundAt (0).getSampleForMic (0)->getMemoryUsage() + soundAt (1).getSampleForMic (0)->getMemoryUsage();
    // If the sounds reported nothing, the comparisons with 0 below would prove nothing.
    ASSERT_GT (sounds, 0u);
    EXPECT_EQ (pool.getMemoryUsage(), sounds);

    auto& samples = controller.getSampleManager();
    // The flag alone makes the pool report 0; the sounds keep their memory, as the full figure is
    // back once the flag is cleared.
    samples.setPreloadFlag();
    EXPECT_EQ (pool.getMemoryUsage(), 0u);
    samples.clearPreloadFlag();
    EXPECT_EQ (pool.getMemoryUsage(), sounds);

    // Sounds that only the pool still holds are on their way out.
    sampler.clearSampleMap();
    EXPECT_EQ (pool.getMemoryUsage(), 0u);
}

TEST_F (SamplerServicesTest, APooledMapIsStoredByItsReferenceAndReloads)
{
    const auto file = folder / "Kit.xml";
    ASSERT_TRUE (mapOf ({ sample (writeFile ("a.wav")) }).createXml()->writeTo (file));
    // The map is packed into the product's map pool, so that the reference below finds it there.
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));

    const PoolHelpers::Reference reference (&controller, "{PROJECT_FOLDER}Kit.xml", FileHandlerBase::SampleMaps);
    ASSERT_TRUE (reference.isValid());
    sampler.loadSampleMap (reference);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);

    // An unedited pooled map is exported as its reference alone, without a copy of its tree.
    const auto state = sampler.exportAsValueTree();
    EXPECT_EQ (state["SampleMapID"].toString(), reference.getReferenceString());
    EXPECT_FALSE (state.getChildWithName ("samplemap").isValid());

    // A second sampler gets nothing but the state, so its one sound proves that the reference is
    // enough to find the map.
    auto& other = addSynth<ModulatorSampler> (ModulatorSampler::typeId, "Other");
    other.restoreFromValueTree (state);
    EXPECT_EQ (other.getNumSamplerSounds(), 1);

    // An edit is kept with the state until the map is loaded again.
    soundAt (0).setSampleProperty (SampleIds::Root, 30);
    EXPECT_TRUE (sampler.exportAsValueTree().getChildWithName ("samplemap").isValid());

    // Reloading goes back to the pool entry and drops the edit: the root note returns from 30 to
    // 60, and the export holds no tree again.
    sampler.reloadSampleMap();
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_EQ ((int) soundAt (0).getSampleProperty (SampleIds::Root), 60);
    EXPECT_FALSE (sampler.exportAsValueTree().getChildWithName ("samplemap").isValid());

    // Any edit of the tree counts, not only those of the samples' own properties.
    const std::vector<std::pair<const char*, std::function<void (juce::ValueTree)>>> edits {
        { "an attribute of the map", [] (juce::ValueTree map) { map.setProperty ("CrossfadeGamma", 2.0, nullptr); } },
        { "a child below a sample", [] (juce::ValueTree map) { map.getChild (0).appendChild (juce::ValueTree ("file"), nullptr); } },
    };

    for (const auto& [what, edit] : edits)
    {
        // Each edit starts from a freshly loaded map, or the mark left by the first would make the
        // second pass without effect.
        sampler.reloadSampleMap();
        ASSERT_FALSE (sampler.getSampleMap().hasUnsavedChanges()) << what;
        // The tree is handed over by value, but a ValueTree is a handle to shared data, so the
        // edit reaches the sampler's own map.
        edit (sampler.getSampleMap().getValueTree());
        EXPECT_TRUE (sampler.getSampleMap().hasUnsavedChanges()) << what;
        EXPECT_TRUE (sampler.exportAsValueTree().getChildWithName ("samplemap").isValid()) << what;
    }
}

TEST_F (SamplerServicesTest, ARestoredStateThatTurnsAPurgedPositionOnBringsItsFileBackWhenTheMapIsNotLoadedAgain)
{
    auto map = mapOf ({ juce::ValueTree ("sample", { { "LoKey", 0 }, { "HiKey", 127 }, { "Root", 60 }, { "RRGroup", 1 } }) });
    map.setProperty ("MicPositions", "Close;Room;", nullptr);

    // The sample node has no file name itself. Its two file children follow the order of the
    // positions, which makes index 0 Close and index 1 Room.
    for (auto* name : { "close.wav", "room.wav" })
        map.getChild (0).appendChild (juce::ValueTree ("file", { { "FileName", writeFile (name).getFullPathName() } }), nullptr);

    const auto file = folder / "Kit.xml";
    ASSERT_TRUE (map.createXml()->writeTo (file));
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));
    sampler.loadSampleMap ({ &controller, "{PROJECT_FOLDER}Kit.xml", FileHandlerBase::SampleMaps });
    ASSERT_EQ (sampler.getNumMicPositions(), 2);
    sampler.refreshPreloadSizes();

    // Taken while both positions are on and the map is unedited, so the state names the map and
    // holds the second channel as enabled.
    const auto state = sampler.exportAsValueTree();
    ASSERT_TRUE (state.getChildWithName ("channels").getChild (1)["enabled"]);
    ASSERT_FALSE (state.getChildWithName ("samplemap").isValid());

    // Holding the sound keeps the reference to its second sample valid, and lets the test show
    // later that the very same sound is still loaded.
    const ModulatorSamplerSound::Ptr sound = sampler.getSoundAt (0);
    auto& room = *sound->getSampleForMic (1);
    sampler.setMicEnabled (1, false);
    // Switching a position off purges its file in the background, so the state may only be
    // restored once that has happened.
    ASSERT_TRUE (pumpUntil ([&] { return room.isPurged(); }));
    settle();

    // The state names the map that is loaded, so its sounds stay, and only the purger can bring the position back.
    sampler.restoreFromValueTree (state);
    EXPECT_TRUE (sampler.getChannelData (1).enabled);
    ASSERT_TRUE (pumpUntil ([&] { return ! room.isPurged(); }));
    settle();
    // The same object as before: the map was not loaded again, so the preload found below was
    // restored to an existing sample.
    ASSERT_EQ (sampler.getSoundAt (0), sound);
    EXPECT_GT (room.getPreloadBuffer().getNumSamples(), 0);

    // Both files hold the same signal, so two sounding positions add up to twice its value. If the
    // room position were silent, the output would be only half of what is expected.
    const auto left = render (sampler, 1, { noteOn (60) });

    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], 2.0f * signalAt (0, i), 2.0e-4f) << "at " << i;
}

TEST_F (SamplerServicesTest, ChangingWhetherSamplesAreSharedReloadsTheMapsOfThatPool)
{
    const auto file = folder / "Kit.xml";
    ASSERT_TRUE (mapOf ({ sample (writeFile ("a.wav")) }).createXml()->writeTo (file));
    ASSERT_TRUE (controller.getPools().getSampleMapPool().getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));
    sampler.loadSampleMap ({ &controller, "{PROJECT_FOLDER}Kit.xml", FileHandlerBase::SampleMaps });
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);

    // An edit that only a reload of the map undoes shows whether one happened.
    auto& pool = sampler.getSampleMap().getSoundPool();
    // Sets the root note to 30, applies the sharing mode and returns the root note: 60 means that
    // the map was reloaded, 30 that it was left alone.
    const auto editAndShare = [&] (bool share)
    {
        soundAt (0).setSampleProperty (SampleIds::Root, 30);
        pool.setAllowDuplicateSamples (share);
        pumpPending();
        return (int) soundAt (0).getSampleProperty (SampleIds::Root);
    };

    // Sharing is on to begin with, so turning it off is a change and reloads the map.
    EXPECT_EQ (editAndShare (false), 60);
    EXPECT_EQ (editAndShare (false), 30) << "the same value again reloads nothing";
    EXPECT_EQ (editAndShare (true), 60);
}

TEST_F (SamplerServicesTest, AMapThatNoPoolEntryBacksIsStoredAsItsTreeAndAClearedOneNotAtAll)
{
    const auto file = folder / "Kit.xml";
    ASSERT_TRUE (mapOf ({ sample (writeFile ("a.wav")) }).createXml()->writeTo (file));
    auto& maps = controller.getPools().getSampleMapPool();
    ASSERT_TRUE (maps.getDataProvider().restorePool (packPool (FileHandlerBase::SampleMaps, { file })));
    const PoolHelpers::Reference reference (&controller, "{PROJECT_FOLDER}Kit.xml", FileHandlerBase::SampleMaps);

    sampler.loadSampleMap (reference);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    // A tree that is loaded directly replaces the pooled map and cuts the link to its entry, so
    // the export has to carry the tree with its two samples.
    sampler.loadEmbeddedValueTree (mapOf ({ sample (writeFile ("b.wav")), sample (writeFile ("c.wav")) }));
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);

    auto state = sampler.exportAsValueTree();
    EXPECT_FALSE (state.hasProperty ("SampleMapID"));
    EXPECT_EQ (state.getChildWithName ("samplemap").getNumChildren(), 2);

    sampler.loadSampleMap (reference);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    // Clearing has to drop the reference together with the sounds, or the state would bring the
    // old map back.
    sampler.clearSampleMap();
    ASSERT_EQ (sampler.getNumSamplerSounds(), 0);

    state = sampler.exportAsValueTree();
    EXPECT_EQ (state["SampleMapID"].toString(), "");
    EXPECT_FALSE (state.getChildWithName ("samplemap").isValid());

    // A reload of the entry that it had leaves it empty.
    maps.loadFromReference (reference, PoolLoadMode::ReloadKeep);
    // Gives a notice of the reload time to arrive; without it the sampler would be empty simply
    // because nothing had reached it yet.
    pumpPending();
    EXPECT_EQ (sampler.getNumSamplerSounds(), 0);
}
} // namespace vexa::test

namespace vexa::test
{
/** A sampler of a product with expansions on disk, and the folder of one such expansion, "Caves". */
struct ExpansionSamplerTest : ::testing::Test
{
    // Static, because it is called while the fixture's first member is still being initialised.
    static ProjectInfo makeProject()
    {
        auto project = makeTestProject();
        project.expansionType = ProjectInfo::ExpansionType::FilesOnly;
        return project;
    }

    // The members are initialised before this body runs, so the expansion's root folder is already
    // known here.
    ExpansionSamplerTest()
    {
        writeText (root.getChildFile ("expansion_info.xml"), "<ExpansionInfo Name=\"Caves\"/>");
        root.getChildFile ("Samples").createDirectory();
        root.getChildFile ("SampleMaps").createDirectory();
    }

    /** After its maps are written. */
    Expansion& refresh()
    {
        handler.refreshExpansions();
        auto* caves = handler.getExpansionForReference ("{EXP::Caves}");
        EXPECT_NE (caves, nullptr);
        return *caves;
    }

    void load (const juce::String& reference) { sampler.loadSampleMap ({ &controller, reference, FileHandlerBase::SampleMaps }); }

    // These members depend on their order of declaration: the controller comes first, the modules
    // are registered with it, and only then can a sampler be added. The folder is taken from the
    // handler and therefore comes last.
    TestController controller { makeProject() };
    // The comma expression runs the registration for its effect and yields true, which turns a
    // call into a step of the member initialisation.
    const bool registered = (registerSamplerModules (controller), true);
    ModulatorSampler& sampler = addModule<ModulatorSampler> (*controller.getMainSynthChain(), ModulatorSampler::typeId, "Sampler");
    ExpansionHandler& handler = controller.getExpansionHandler();
    const juce::File root = handler.getExpansionFolder().getChildFile ("Caves");
};

TEST_F (ExpansionSamplerTest, AMapOfAnExpansionIsKeptAndReloadedByThatExpansionsPool)
{
    const auto audio = writeSignalFile (root.getChildFile ("Samples/a.wav"), 1000);
    // Writes the map with a given root note, so that the same file can be rewritten later and a
    // reload recognised by the note.
    const auto writeMap = [&] (int rootNote)
    {
        juce::ValueTree map ("samplemap", { { "ID", "Kit" }, { "SaveMode", 0 } });
        map.appendChild (juce::ValueTree ("sample", { { "FileName", audio.getFullPathName() }, { "Root", rootNote } }), nullptr);
        return map.createXml()->writeTo (root.getChildFile ("SampleMaps/Kit.xml"));
    };

    ASSERT_TRUE (writeMap (60));
    auto& expansionMaps = refresh().getPools().getSampleMapPool();
    load ("{EXP::Caves}Kit.xml");
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);

    // The entry sits in the expansion's pool alone; the product's map pool stays empty.
    EXPECT_EQ (expansionMaps.getNumLoadedEntries(), 1);
    EXPECT_EQ (controller.getPools().getSampleMapPool().getNumLoadedEntries(), 0);

    // Changing the file does nothing by itself; the sampler follows when the expansion's pool
    // reloads the entry.
    ASSERT_TRUE (writeMap (48));
    expansionMaps.loadFromReference ({ &controller, "{EXP::Caves}Kit.xml", FileHandlerBase::SampleMaps }, PoolLoadMode::ReloadWeak);
    // The count is tested first, so sound 0 is not dereferenced at a moment when the reload has
    // left the sampler empty.
    ASSERT_TRUE (pumpUntil ([&] { return sampler.getNumSamplerSounds() == 1 && (int) sampler.getSoundAt (0)->getSampleProperty (SampleIds::Root) == 48; }));
}

TEST_F (ExpansionSamplerTest, ChangingWhetherTheProductsSamplesAreSharedLeavesAMapOfAnExpansion)
{
    const auto audio = writeSignalFile (root.getChildFile ("Samples/a.wav"), 1000);
    juce::ValueTree map ("samplemap", { { "ID", "Kit" }, { "SaveMode", 0 } });
    map.appendChild (juce::ValueTree ("sample", { { "FileName", audio.getFullPathName() }, { "Root", 60 } }), nullptr);
    ASSERT_TRUE (map.createXml()->writeTo (root.getChildFile ("SampleMaps/Kit.xml")));

    auto& caves = refresh();
    load ("{EXP::Caves}Kit.xml");
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);

    // As a reload would restore 60, a root note of 30 marks the map as not reloaded.
    sampler.getSoundAt (0)->setSampleProperty (SampleIds::Root, 30);
    // This is the product's pool. The sampler's map belongs to the expansion, so the edit has to
    // survive the pumping.
    controller.getPools().getSoundPool<ModulatorSamplerSoundPool>().setAllowDuplicateSamples (false);
    pumpPending();
    EXPECT_EQ ((int) sampler.getSoundAt (0)->getSampleProperty (SampleIds::Root), 30);

    // The same change to the expansion's own pool does reload the map, which shows that the check
    // above did not pass for want of any reload.
    caves.getPools().getSoundPool<ModulatorSamplerSoundPool>().setAllowDuplicateSamples (false);
    ASSERT_TRUE (pumpUntil ([&] { return (int) sampler.getSoundAt (0)->getSampleProperty (SampleIds::Root) == 60; }));
}

TEST_F (ExpansionSamplerTest, AMapOfTheProductKeepsToTheProductsPoolWhileAnExpansionIsSelected)
{
    auto& product = controller.getFrontendHandler();
    const auto samples = handler.getExpansionFolder().getSiblingFile ("ProductSamples");
    ASSERT_TRUE (samples.createDirectory().wasOk());
    ASSERT_TRUE (product.setSampleLocation (samples).wasOk());
    // The file is named after the map's ID, Drums, and its 1000 samples match the MonolithLength
    // given in the map.
    writeMonolith (samples.getChildFile ("Drums.ch1"), 1000);

    juce::ValueTree map ("samplemap", { { "ID", "Drums" }, { "SaveMode", 2 } });
    map.appendChild (
        juce::ValueTree ("sample", { { "Root", 60 }, { "MonolithOffset", 0 }, { "MonolithLength", 1000 }, { "SampleRate", 44100.0 } }),
        nullptr);

    auto& caves = refresh();
    // The selected expansion is the distraction here: the map does not refer to it, so it must not
    // decide where the audio is looked for.
    handler.setCurrentExpansion (&caves, juce::dontSendNotification);
    sampler.getSampleMap().readSamplesFromTree (map);

    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_FALSE (sampler.getSoundAt (0)->getSampleForMic (0)->isMissing());
    // The map keeps the product's file handler, and accordingly the monolith is counted in the
    // product's pool and not in that of the selected expansion.
    EXPECT_EQ (&sampler.getSampleMap().getFileHandler(), &product);
    EXPECT_EQ (controller.getPools().getSoundPool<ModulatorSamplerSoundPool>().getNumMonoliths(), 1);
    EXPECT_EQ (caves.getPools().getSoundPool<ModulatorSamplerSoundPool>().getNumMonoliths(), 0);
}

TEST_F (ExpansionSamplerTest, TheMonolithOfAnExpansionsMapIsFoundInThatExpansionsSamples)
{
    // Lies only in the expansion's sample folder, so a search that went to the product's samples
    // would leave the sound marked as missing.
    writeMonolith (root.getChildFile ("Samples/Drums.ch1"), 1000);
    juce::ValueTree map ("samplemap", { { "ID", "Drums" }, { "SaveMode", 2 } });
    map.appendChild (juce::ValueTree ("sample", { { "Root", 60 }, { "MonolithOffset", 0 }, { "MonolithLength", 1000 }, { "SampleRate", 44100.0 } }),
                     nullptr);
    ASSERT_TRUE (map.createXml()->writeTo (root.getChildFile ("SampleMaps/Drums.xml")));

    auto& caves = refresh();
    // The expansion is not selected in this test; the reference alone leads to its pool and
    // folder.
    load ("{EXP::Caves}Drums.xml");

    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_FALSE (sampler.getSoundAt (0)->getSampleForMic (0)->isMissing());
    EXPECT_EQ (caves.getPools().getSoundPool<ModulatorSamplerSoundPool>().getNumMonoliths(), 1);
}
} // namespace vexa::test
