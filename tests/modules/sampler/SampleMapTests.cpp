/*
 * Checks how a sample map's value tree and the sampler's sounds stay in step. Loading a tree makes
 * a sound for each sample child, and later edits of that tree add, remove or change sounds: a
 * volume takes effect at once, while a new sample start waits for a batch run by the message loop.
 * Listeners hear of a volume edit directly when it is made on the message thread, and otherwise
 * once that loop runs. Other tests cover the pool that shares streamed samples between sounds, and
 * the use of map and pool from several threads.
 */
#include "core/controller/files/FrontendHandler.h"
#include "modules/sampler/SamplerFixture.h"
#include "support/Threads.h"

#include <thread>

namespace vexa::test
{
using SampleMapTest = SamplerFixture;

TEST_F (SampleMapTest, ATreeBecomesTheMapWithItsCrossfadeGammaAndMicPositions)
{
    auto map = mapOf ({ sample (writeFile ("a.wav")) });
    load (map);

    EXPECT_EQ ((double) sampler.getSampleMap().getValueTree()["CrossfadeGamma"], 1.0);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_EQ (sampler.getNumMicPositions(), 1);

    auto named = mapOf ({ sample (writeFile ("b.wav")) });
    // The names decide the count here: two of them with a closing semicolon make two positions,
    // though the sample has a single file.
    named.setProperty ("MicPositions", "Close;Room;", nullptr);
    load (named);
    EXPECT_EQ (sampler.getNumMicPositions(), 2);
    EXPECT_EQ (sampler.getChannelData (1).suffix, "Room");
    EXPECT_TRUE (sampler.getChannelData (1).enabled);

    auto threeMics = mapOf ({ juce::ValueTree ("sample") });

    // With no names given, three file children in one sample make three positions. getChild
    // returns a handle to the same node, so the children land in the map itself.
    for (auto* name : { "x.wav", "y.wav", "z.wav" })
        threeMics.getChild (0).appendChild (juce::ValueTree ("file", { { "FileName", writeFile (name).getFullPathName() } }), nullptr);

    load (threeMics);
    EXPECT_EQ (sampler.getNumMicPositions(), 3);
    EXPECT_EQ (soundAt (0).getNumMics(), 3);
}

TEST_F (SampleMapTest, PositionsBeyondAShrunkMicCountStayDisabledWhenItGrowsUntilEnabledAgain)
{
    sampler.setNumChannels (1);
    // Shrinking to one disables positions 2 to 7, and growing to four raises the count without
    // enabling 2 and 3 again.
    sampler.setNumChannels (4);
    ASSERT_EQ (sampler.getNumMicPositions(), 4);

    // A position keeps its flag while its index is not above the count.
    for (int i = 0; i < 8; ++i)
    {
        const auto& data = sampler.getChannelData (i);
        EXPECT_EQ (data.enabled, i < 2) << i;
        EXPECT_EQ (data.level, i < 2 ? 1.0f : 0.0f) << i;
    }

    sampler.setMicEnabled (2, true);
    EXPECT_TRUE (sampler.getChannelData (2).enabled);
    EXPECT_EQ (sampler.getChannelData (2).level, 1.0f);
    EXPECT_FALSE (sampler.getChannelData (3).enabled);
}

TEST_F (SampleMapTest, SettingTheMicCountRebuildsTheVoicesEvenWhenItStaysTheSame)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    render (sampler, 1, { noteOn (60) });
    ASSERT_EQ (sampler.getNumActiveVoices(), 1);

    // The count passed is the one already set, so the voice is lost to the call itself and not to
    // a change of channels. Blocks were rendered before, so the rebuild has to be waited for.
    sampler.setNumChannels (sampler.getNumMicPositions());
    settle();
    EXPECT_EQ (sampler.getNumActiveVoices(), 0);
    EXPECT_EQ (sampler.getNumVoices(), (int) sampler.getAttribute (ModulatorSampler::VoiceAmount));
}

TEST_F (SampleMapTest, SoundsFollowTheChildrenOfTheTree)
{
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")), sample (writeFile ("c.wav")) }));
    // The tree is a handle to the map's own data, so edits made through it reach the map without
    // another load.
    auto data = sampler.getSampleMap().getValueTree();
    // Holding the third sound makes it possible to tell that the same object moves from index 2 to
    // 1 and is not made anew.
    const ModulatorSamplerSound::Ptr last = sampler.getSoundAt (2);

    data.removeChild (1, nullptr);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (sampler.getSoundAt (1), last);

    // This child goes into a sample and not into the map, so it must not be taken for another
    // sound.
    data.getChild (0).appendChild (juce::ValueTree ("file"), nullptr);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 2);

    data.appendChild (sample (writeFile ("d.wav")), nullptr);
    EXPECT_EQ (sampler.getNumSamplerSounds(), 3);

    data.getChild (2).setProperty (SampleIds::Volume, -6, nullptr);
    EXPECT_NEAR (soundAt (2).getGainFactor(), 0.501f, 0.001f);
}

TEST_F (SampleMapTest, ItsSaveModeFollowsAnEditOfTheTree)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    auto data = sampler.getSampleMap().getValueTree();
    ASSERT_FALSE (sampler.getSampleMap().isMonolith());

    data.setProperty ("SaveMode", 2, nullptr);
    EXPECT_TRUE (sampler.getSampleMap().isMonolith());
    data.setProperty ("SaveMode", 0, nullptr);
    EXPECT_FALSE (sampler.getSampleMap().isMonolith());
}

TEST_F (SampleMapTest, TheMapGivesItsSamplersSoundsByIndexAndItsGroupAmount)
{
    load (threeGroups());
    const auto& map = sampler.getSampleMap();

    EXPECT_EQ (map.getRRGroupAmount(), 3);
    EXPECT_EQ (map.getSound (2), sampler.getSoundAt (2));
    ASSERT_NE (map.getSound (2), nullptr);

    for (const auto index : { -1, 3 })
        EXPECT_EQ (map.getSound (index), nullptr) << index;
}

TEST_F (SampleMapTest, SoundsOfTheSameFileShareOneStreamedSampleUnlessSharingIsOff)
{
    const auto file = writeFile ("a.wav");
    load (mapOf ({ sample (file), sample (file) }));

    // Both sounds point at one object, and only the second is marked as a duplicate, the first
    // having brought the sample in.
    EXPECT_EQ (soundAt (0).getSampleForMic (0), soundAt (1).getSampleForMic (0));
    EXPECT_FALSE ((bool) soundAt (0).getData()["Duplicate"]);
    EXPECT_TRUE ((bool) soundAt (1).getData()["Duplicate"]);

    auto& pool = sampler.getSampleMap().getSoundPool();
    // Despite the name, false does not refuse the second sound: it gets a sample of its own and no
    // duplicate mark. The setting belongs to the pool, so it is put back right after the load.
    pool.setAllowDuplicateSamples (false);
    load (mapOf ({ sample (file), sample (file) }));
    pool.setAllowDuplicateSamples (true);

    EXPECT_NE (soundAt (0).getSampleForMic (0), soundAt (1).getSampleForMic (0));
    EXPECT_FALSE ((bool) soundAt (1).getData()["Duplicate"]);

    // The sounds must go first, since the pool removes only what no sound holds.
    sampler.clearSampleMap();
    pool.removeUnusedEntries();
    EXPECT_EQ (pool.getNumLoadedEntries(), 0);
}

TEST_F (SampleMapTest, AMonolithSoundAndAFileSoundOfTheSameNameNeverShareASample)
{
    auto& handler = controller.getFrontendHandler();
    ASSERT_TRUE (handler.setSampleLocation (folder / "Samples").wasOk());
    const auto samples = handler.getSubDirectory (FileHandlerBase::Samples);
    ASSERT_TRUE (samples.createDirectory().wasOk());
    writeSignalFile (samples.getChildFile ("kick.wav"), fileLength);
    writeMonolith (samples.getChildFile ("Drums.ch1"), fileLength);

    // Both maps name the sample identically, so only the monolith's own properties can keep the
    // two apart.
    const juce::String name = "{PROJECT_FOLDER}kick.wav";
    const auto files = mapOf ({ juce::ValueTree ("sample", { { "FileName", name }, { "Root", 60 } }) });
    juce::ValueTree monolith ("samplemap", { { "ID", "Drums" }, { "SaveMode", 2 } });
    monolith.appendChild (
        juce::ValueTree (
            "sample",
            { { "FileName", name }, { "Root", 60 }, { "MonolithOffset", 0 }, { "MonolithLength", fileLength }, { "SampleRate", 44100.0 } }),
        nullptr);

    // What no sound holds any more is let go of after each load, as the pool's cleaner does, so that only the entries in
    // use are looked at.
    auto& pool = sampler.getSampleMap().getSoundPool();
    const auto loadCopy = [&] (const juce::ValueTree& map)
    {
        // The sounds' data takes marks such as Duplicate, so each load gets a copy and the
        // originals stay as written for the next round.
        load (map.createCopy());
        pool.removeUnusedEntries();
    };

    // Each way round the first map's sound holds its sample while the second map is loaded, and then while the second
    // map is loaded once more, which shares its own.
    for (const auto& [first, second] : { std::pair { files, monolith }, std::pair { monolith, files } })
    {
        const auto secondIsMonolith = second == monolith;
        loadCopy (first);
        ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
        // Keeps the first map's sample in use, so that the pool still has it while the second map
        // asks for the same name.
        const ModulatorSamplerSound::Ptr held = sampler.getSoundAt (0);

        loadCopy (second);
        ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
        const ModulatorSamplerSound::Ptr other = sampler.getSoundAt (0);
        EXPECT_NE (other->getSampleForMic (0), held->getSampleForMic (0)) << secondIsMonolith;
        EXPECT_EQ (other->getSampleForMic (0)->isMonolithic(), secondIsMonolith);
        EXPECT_FALSE (other->getSampleForMic (0)->isMissing()) << secondIsMonolith;
        EXPECT_FALSE ((bool) other->getData()["Duplicate"]) << secondIsMonolith;

        loadCopy (second);
        EXPECT_EQ (soundAt (0).getSampleForMic (0), other->getSampleForMic (0)) << secondIsMonolith;
        EXPECT_TRUE ((bool) soundAt (0).getData()["Duplicate"]) << secondIsMonolith;
    }
}

TEST_F (SampleMapTest, ASampleIsSharedSafelyWhileItsLastHolderLetsGoOnAnotherThread)
{
    const auto file = writeFile ("a.wav");
    auto& pool = sampler.getSampleMap().getSoundPool();
    std::atomic<int> numMaking { 2 }, numWrong { 0 };

    // Two threads take and drop the same sample while a third clears what nobody holds.
    runOnThreads (3,
                  [&] (int index)
                  {
                      if (index == 2)
                      {
                          while (numMaking > 0)
                              pool.removeUnusedEntries();

                          return;
                      }

                      auto tree = sample (file);

                      for (int i = 0; i < 300; ++i)
                      {
                          const auto streamed = pool.getStreamedSample (tree, tree, nullptr, 0, 0);

                          // One reference is this thread's own, so a count below two would mean
                          // that nothing else holds the sample it was given.
                          if (streamed == nullptr || streamed->getFileName (true) != file.getFullPathName()
                              || streamed->getReferenceCount() < 2)
                              ++numWrong;
                      }

                      --numMaking;
                  });

    EXPECT_EQ (numWrong, 0);
    EXPECT_EQ (pool.findStreamedSample (PoolHelpers::Reference (&controller, file.getFullPathName(), FileHandlerBase::Samples)), nullptr)
        << "a sample nobody holds is not handed out again";

    // While kept holds the sample, the clean-up must leave its entry in place and the search must
    // find the same object.
    const auto kept = pool.getStreamedSample (sample (file), sample (file), nullptr, 0, 0);
    pool.removeUnusedEntries();
    EXPECT_EQ (pool.getNumLoadedEntries(), 1);
    EXPECT_EQ (pool.findStreamedSample (PoolHelpers::Reference (&controller, file.getFullPathName(), FileHandlerBase::Samples)), kept);
}

TEST_F (SampleMapTest, AMapLoadedOnOneThreadAndASoundAddedUnderTheSampleLockOnAnotherTakeTheLocksInOneOrder)
{
    const auto map = mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")) });

    // A map being read holds the sound list while it adds each sound; a script's copy of a sound is added under the sample
    // lock. The two would deadlock only at once, but they must never take the two locks in different orders.
    std::thread ([&] { sampler.getSampleMap().loadValueTree (map); }).join();
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);

    {
        const LockHelpers::ScopedTypeLock sampleLock (&controller, LockHelpers::Type::SampleLock);
        ASSERT_TRUE (sampleLock.holdsLock());
        EXPECT_NE (sampler.getSampleMap().addSampleNow (sample (writeFile ("c.wav")), nullptr), nullptr);
    }

    EXPECT_EQ (sampler.getNumSamplerSounds(), 3);
}

TEST_F (SampleMapTest, AMissingFileMakesASoundThatDoesNotPlayAndIsReported)
{
    auto map = mapOf ({ sample (folder / "gone.wav") });
    load (map);

    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    // Note 60 is inside the sound's key range of 0 to 127, so it is the state of the file that
    // keeps it from playing.
    EXPECT_FALSE (soundAt (0).appliesToNote (60));
    EXPECT_EQ (soundAt (0).getPropertyText (SampleIds::SampleState), "Missing");

    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, map, folder.get(), {}), (folder / "gone.wav").getFullPathName());
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, map, folder / "nowhere", {}), "Sample Root folder does not exist");
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, juce::ValueTree ("samplemap"), folder.get(), {}), "");
}

// Counts loads and changes of the sample count, and keeps each property change as text such as
// Volume=-3, in order of arrival. It has no lock, so the tests read it on the thread that runs the
// message loop.
struct RecordingListener final : SampleMap::Listener
{
    void onSampleMapLoaded (const PoolHelpers::Reference&) override { ++loads; }
    void onSamplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier& id, const juce::var& value) override
    {
        changes.add (id.toString() + "=" + value.toString());
    }
    void onSampleCountChanged() override { ++counts; }

    int loads = 0, counts = 0;
    juce::StringArray changes;
};

TEST_F (SampleMapTest, EditsReachTheSoundsAtOnceOrInOneBatchAndTheListenersLater)
{
    RecordingListener listener;
    sampler.getSampleMap().addListener (&listener);
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")) }));
    ASSERT_TRUE (pumpUntil ([&] { return listener.loads == 1; }));

    auto data = sampler.getSampleMap().getValueTree();

    // These edits come from a thread other than the message thread. The sound has the last gain,
    // -3 dB or about 0.708, by the time the thread is joined, but the listener hears nothing until
    // messages are pumped.
    std::thread editor ([&] {
        for (int volume : { -1, -2, -3 })
            data.getChild (0).setProperty (SampleIds::Volume, volume, nullptr);
    });
    editor.join();

    EXPECT_NEAR (soundAt (0).getGainFactor(), juce::Decibels::decibelsToGain (-3.0f), 1.0e-4f);
    EXPECT_TRUE (listener.changes.isEmpty());

    // Twenty edits, ten for each sound, rising from 100 to 1000. They wait for a batch, so the
    // streamed sample is not at 1000 until the message loop has run.
    for (int start = 1; start <= 10; ++start)
        for (int index : { 0, 1 })
            data.getChild (index).setProperty (SampleIds::SampleStart, start * 100, nullptr);

    EXPECT_NE (soundAt (1).getSampleForMic (0)->getSampleStart(), 1000);
    ASSERT_TRUE (pumpUntil ([&] { return soundAt (1).getSampleForMic (0)->getSampleStart() == 1000; }));
    EXPECT_EQ (soundAt (0).getSampleForMic (0)->getSampleStart(), 1000);

    ASSERT_TRUE (pumpUntil ([&] { return listener.changes.size() >= 3; }));
    // Of the repeated edits of one property only the last is told for each sound: one entry for
    // the three volumes, and one for each sound's ten starts.
    EXPECT_EQ (listener.changes, juce::StringArray ({ "Volume=-3", "SampleStart=1000", "SampleStart=1000" }));

    listener.changes.clear();

    for (int volume : { -4, -5, -6 })
        data.getChild (1).setProperty (SampleIds::Volume, volume, nullptr);

    EXPECT_EQ (listener.changes, juce::StringArray ({ "Volume=-4", "Volume=-5", "Volume=-6" }))
        << "edits made on the message thread are told at once, each of them";

    sampler.getSampleMap().removeListener (&listener);
}

TEST_F (SampleMapTest, ASampleAddedOrRemovedTellsTheListenersThatTheCountChanged)
{
    RecordingListener listener;
    sampler.getSampleMap().addListener (&listener);
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    ASSERT_TRUE (pumpUntil ([&] { return listener.loads == 1; }));
    // Lets count changes from the load arrive now, so that they are not taken for the result of
    // the first edit.
    pumpPending();

    auto data = sampler.getSampleMap().getValueTree();
    const std::pair<const char*, std::function<void()>> edits[] {
        { "added", [&] { data.appendChild (sample (writeFile ("b.wav")), nullptr); } },
        { "removed", [&] { data.removeChild (0, nullptr); } },
    };

    for (const auto& [what, edit] : edits)
    {
        listener.counts = 0;
        edit();
        EXPECT_TRUE (pumpUntil ([&] { return listener.counts > 0; })) << what;
    }

    EXPECT_EQ (sampler.getNumSamplerSounds(), 1);
    sampler.getSampleMap().removeListener (&listener);
}

TEST_F (SampleMapTest, AStreamingEditOfASoundRemovedBeforeItsBatchRunsIsDropped)
{
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")) }));
    // The references keep both streamed samples alive, so the one whose sound is deleted can still
    // be asked for its start.
    const StreamingSamplerSound::Ptr removed = soundAt (0).getSampleForMic (0), kept = soundAt (1).getSampleForMic (0);
    ASSERT_EQ (removed->getSampleStart(), 0);

    // Both edits wait for one batch; the first sound goes before it runs.
    auto data = sampler.getSampleMap().getValueTree();
    data.getChild (0).setProperty (SampleIds::SampleStart, 500, nullptr);
    data.getChild (1).setProperty (SampleIds::SampleStart, 500, nullptr);
    sampler.deleteSound (0);

    // Once the kept sample has its new start the batch has run, so the removed one's 0 is final
    // and not merely early.
    ASSERT_TRUE (pumpUntil ([&] { return kept->getSampleStart() == 500; }));
    EXPECT_EQ (removed->getSampleStart(), 0);
}

TEST_F (SampleMapTest, TheSoundPoolLetsGoOfSamplesNoSoundHoldsOnItsOwn)
{
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav")) }));
    auto& pool = sampler.getSampleMap().getSoundPool();
    ASSERT_EQ (pool.getNumLoadedEntries(), 2);

    // The sounds ask for the clean-up as they go; its timer does it.
    auto data = sampler.getSampleMap().getValueTree();
    data.removeChild (0, nullptr);
    // Nothing here calls removeUnusedEntries, so the message loop has to run for the timer to
    // bring the count down from two to one.
    EXPECT_TRUE (pumpUntil ([&] { return pool.getNumLoadedEntries() == 1; }));
}

TEST_F (SampleMapTest, ListenersComeAndGoOnAnotherThreadWhileTheMapTellsThem)
{
    RecordingListener told;
    auto& map = sampler.getSampleMap();
    map.addListener (&told);
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    ASSERT_TRUE (pumpUntil ([&] { return told.loads == 1; }));

    // They outlive the thread: one that is being told may be removed meanwhile, but not deleted.
    std::array<RecordingListener, 8> passing;

    for (auto& listener : passing)
    {
        map.addListener (&listener);
        map.removeListener (&listener);
    }

    std::atomic<bool> done { false };
    std::thread other ([&] {
        while (! done)
        {
            for (auto& listener : passing)
                map.addListener (&listener);

            for (auto& listener : passing)
                map.removeListener (&listener);
        }
    });

    auto data = map.getValueTree();

    // Each volume differs from the one before, since setting a value tree property to the value it
    // already has tells nobody. The edits are made on the message thread, so told gets each one
    // during the call, 200 in all.
    for (int volume = 1; volume <= 200; ++volume)
        data.getChild (0).setProperty (SampleIds::Volume, -volume, nullptr);

    // The other thread has to end before the listeners it uses go out of scope, and joining it
    // without this would wait forever.
    done = true;
    other.join();
    EXPECT_EQ (told.changes.size(), 200);
    map.removeListener (&told);
}
} // namespace vexa::test
