/*
 * Drives a ModulatorSampler block by block and compares what it renders, and what its voices,
 * sounds and settings report, with a known test signal. A typical test writes sample files or
 * monoliths, loads a map that names them, renders note events with the fixture's helpers and holds
 * the left channel against signalAt(). Loading, purging and lazy loading do not finish inside the
 * call that starts them, so the tests put settle() or pumpUntil() between such a change and the
 * check. Where a note has to meet missing data, a job that waits in the loading thread's pool
 * keeps the order of events fixed. The group crossfade tests build on the same helpers with a
 * two-group map and tables whose values they choose.
 */
#include "base/threads/SampleThreadPool.h"
#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/services/log/DebugLogger.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/sampler/SamplerFixture.h"
#include "modules/sampler/sfz/SfzImporter.h"
#include "support/TimeLimits.h"

namespace vexa::test
{
/** Runs on the loading thread until it is released, so that the jobs queued behind it wait. */
struct HeldJob : SampleThreadPool::Job
{
    HeldJob() : Job ("held") {}
    // Called here and not left to a base destructor, because by then the event and the runJob()
    // override of this type would already be gone while the pool might still use the job.
    ~HeldJob() override { detach(); }

    Result runJob() override
    {
        // The wait is bounded at 10000 milliseconds, scaled, so a test that leaves early through a
        // failed ASSERT without signalling does not hold up the loading thread for good.
        release.wait (test::scaleTimeLimit (10000));
        return Result::Finished;
    }

    // A signal given before runJob() reaches its wait is not lost: the event stays set until a
    // wait takes it.
    juce::WaitableEvent release;
};

struct SamplerPlaybackTest : SamplerFixture
{
    // EXPECT and not ASSERT, since a fatal assertion returns from its function in a way that a
    // constructor does not allow.
    SamplerPlaybackTest() { EXPECT_TRUE (controller.getFrontendHandler().setSampleLocation (folder / "Samples").wasOk()); }

    /** The signal of the files, as a voice of a sound at its root note plays it from the start. */
    static void expectSignal (const std::vector<float>& left, int count, float gain = 1.0f)
    {
        // A failed ASSERT leaves this helper at the first wrong sample but not the test that
        // called it, so the caller carries on. The vector must hold at least count samples, as the
        // index is not checked.
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR (left[(size_t) i], gain * signalAt (0, i), 1.0e-4f) << "at " << i;
    }

    /** A map of one sample on two microphone positions, whose files lie in the samples folder. */
    juce::ValueTree twoMicMonolithMap (int length)
    {
        // The slash in the ID turns into an underscore in the monolith's file names, so
        // "Kit/Drums" is read from Kit_Drums.ch1 and Kit_Drums.ch2. The two names in MicPositions
        // are what makes the sampler report two positions.
        juce::ValueTree map ("samplemap", { { "ID", "Kit/Drums" }, { "SaveMode", 2 }, { "MicPositions", "Close;Room;" } });
        juce::ValueTree entry ("sample", { { "LoKey", 0 }, { "HiKey", 127 }, { "Root", 60 }, { "RRGroup", 1 }, { "MonolithOffset", 0 },
                                           { "MonolithLength", length }, { "SampleRate", 44100.0 } });

        // One file child for each microphone position. Files of these names need not exist for a
        // monolith, whose audio comes from the .ch1 and .ch2 files.
        for (auto* name : { "close.wav", "room.wav" })
            entry.appendChild (juce::ValueTree ("file", { { "FileName", name } }), nullptr);

        map.appendChild (entry, nullptr);
        return map;
    }

    juce::File samplesFolder() const { return controller.getFrontendHandler().getSubDirectory (FileHandlerBase::Samples); }

    /** Renders one block into the target, which may not allocate, and uses the events up. */
    void renderBlockInto (juce::AudioSampleBuffer& target, VexaEventBuffer& events)
    {
        // The preparation of the block stays outside the guard's scope, so the ban on allocation
        // holds for the sampler's own rendering alone.
        beforeBlock();
        controller.render (blockSize);
        target.clear();
        {
            const AllocationGuard guard;
            sampler.renderBlockWithModulators (target, events);
        }
        // With the buffer emptied, a caller can pass the same one for block after block and its
        // notes start in the first of them only.
        events.clear();
    }

    /** Writes the two monoliths of twoMicMonolithMap() into the samples folder, and loads the map. */
    void loadTwoMicMonolith (int length)
    {
        samplesFolder().createDirectory();

        // The number after "ch" counts the positions from 1, so position 0 reads .ch1 and position
        // 1 reads .ch2.
        for (auto* name : { "Kit_Drums.ch1", "Kit_Drums.ch2" })
            writeMonolith (samplesFolder().getChildFile (name), length);

        // The files have to be complete before the map is loaded: a monolith map whose files are
        // missing ends up with no sounds.
        load (twoMicMonolithMap (length));
    }
};

// Adds the expected figure up from its parts and compares it with what the sampler reports, once
// for float files with one position and once for a 16-bit monolith with two.
TEST_F (SamplerPlaybackTest, TheMemoryFigureIsThePreloadsAndEachVoicesStreamingBuffersForEachPosition)
{
    // A lambda, so that the preloads, the positions and the voices are counted anew after each
    // load and not kept from the first map.
    const auto expectedMemory = [this] (size_t bytesPerSample)
    {
        size_t preloads = 0;

        for (auto& sound : sampler.getSamplerSounds())
            for (auto* streamed : sound->getStreamedSamples())
                preloads += streamed->getMemoryUsage();

        const auto buffer = (size_t) sampler.getAttribute (ModulatorSampler::BufferSize);
        // The bytes for each sample are 2 buffers x 2 channels x the size of a value: 2 x 2 x 4 =
        // 16 for floats, 2 x 2 x 2 = 8 for 16-bit values. With 2 positions and a buffer of 4096
        // samples, a voice of the monolith adds 8 x 2 x 4096 = 65536 bytes.
        return preloads + bytesPerSample * (size_t) sampler.getNumMicPositions() * buffer * (size_t) sampler.getNumVoices();
    };

    // Floats for files, 16-bit values for a monolith: 16 and 8 bytes for each sample of a voice's two stereo buffers.
    load (mapOf ({ sample (writeFile ("a.wav")), sample (writeFile ("b.wav", 1000)) }));
    // Without this check, two figures of zero would also count as equal.
    ASSERT_GT (sampler.getMemoryUsage(), 0u);
    EXPECT_EQ (sampler.getMemoryUsage(), expectedMemory (16));

    loadTwoMicMonolith (8000);
    ASSERT_EQ (sampler.getNumMicPositions(), 2);
    ASSERT_TRUE (sampler.getSampleMap().isMonolith());
    EXPECT_EQ (sampler.getMemoryUsage(), expectedMemory (8));
}

TEST_F (SamplerPlaybackTest, ANoteInRangePlaysTheFileAndOthersPlayNothing)
{
    // The sound covers keys 48 to 72 with its root at 60: key 60 plays the file at its own speed,
    // and key 80 lies outside.
    load (mapOf ({ sample (writeFile ("a.wav"), 48, 72, 60) }));

    const auto inRange = render (sampler, 4, { noteOn (60) });
    expectSignal (inRange, 4 * blockSize);

    // The first note was never released, so it would still sound in the blocks that have to be
    // silent.
    sampler.resetAllVoices();
    const auto outside = render (sampler, 2, { noteOn (80) });
    EXPECT_EQ (peak (outside), 0.0f);
}

// Checks the speed of a transposed note, then that the speed no longer depends on the key once
// pitch tracking is off.
TEST_F (SamplerPlaybackTest, AnOctaveUpRunsThroughTheFileTwiceAsFast)
{
    load (mapOf ({ sample (writeFile ("a.wav"), 0, 127, 60) }));
    const auto left = render (sampler, 2, { noteOn (72) });

    // Key 72 lies 12 semitones above the root, which gives a speed of 2^(12/12) = 2: output sample
    // 10 is file sample 20.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], signalAt (0, 2 * i), 1.0e-3f) << i;

    sampler.setAttribute (ModulatorSampler::PitchTracking, 0.0f, juce::dontSendNotification);
    render (sampler, 1, { noteOff (72) });
    // These blocks give the released note time to end, as any rest of it would be added to the
    // signal of the note that follows.
    render (sampler, 20);
    // Key 73 would run 13 semitones too fast with tracking on; with it off, the file comes out at
    // its original speed.
    expectSignal (render (sampler, 1, { noteOn (73) }), blockSize);
}

TEST_F (SamplerPlaybackTest, RoundRobinGroupsTakeTurns)
{
    auto map = mapOf ({ sample (writeFile ("one.wav"), 0, 127, 60, 1), sample (writeFile ("two.wav"), 0, 127, 60, 2),
                        sample (writeFile ("three.wav"), 0, 127, 60, 3) });
    // The number of groups is a property of the map, so it is set before the map is loaded and not
    // worked out from the samples' own groups.
    map.setProperty ("RRGroupAmount", 3, nullptr);
    load (map);
    ASSERT_EQ (sampler.getRRGroupAmount(), 3);

    std::vector<int> groups;

    for (int note = 0; note < 4; ++note)
    {
        render (sampler, 1, { noteOn (60 + note) });
        // Read after the block, so this is the group that the note was played with.
        groups.push_back (sampler.getCurrentRRGroup());
    }

    // The first note already moves on to group 2, the second to 3, and the third wraps around to
    // 1, not to 0: groups count from 1.
    EXPECT_EQ (groups, (std::vector<int> { 2, 3, 1, 2 }));
}

// Follows one sound through purging and reloading: its preload is dropped, a note on it gives
// silence, and after the reload a note plays from the start of the file.
TEST_F (SamplerPlaybackTest, APurgedSamplerIsSilentUntilItIsLoadedAgain)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));

    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 1.0f, juce::dontSendNotification);
    settle();
    EXPECT_EQ (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);
    EXPECT_EQ (peak (render (sampler, 2, { noteOn (60) })), 0.0f);
    // The silent note has not turned purging off or brought the data back by itself.
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::Purged), 1.0f);

    sampler.setAttribute (ModulatorSampler::Purged, 0.0f, juce::dontSendNotification);
    settle();
    expectSignal (render (sampler, 2, { makeEvent (VexaEvent::Type::NoteOn, 5, 0, 60) }), 2 * blockSize);
}

TEST_F (SamplerPlaybackTest, RepeatModesDecideWhatBecomesOfAnEarlierVoiceOfTheKey)
{
    // The file is long so that a voice that runs out of samples is not mistaken for one that the
    // repeat mode has ended.
    load (mapOf ({ sample (writeFile ("a.wav", 200000)) }));
    const std::pair<ModulatorSampler::RepeatMode, int> cases[] = {
        { ModulatorSampler::RepeatMode::DoNothing, 3 },
        { ModulatorSampler::RepeatMode::KillSecondOldestNote, 2 },
        { ModulatorSampler::RepeatMode::KillNote, 1 },
    };

    for (const auto& [mode, voicesLeft] : cases)
    {
        sampler.setAttribute (ModulatorSampler::SamplerRepeatMode, (float) (int) mode, juce::dontSendNotification);
        settle();

        // The three notes share key 60 and differ by event id, and each starts a block after the
        // one before, which gives their voices an age to be chosen by.
        for (int id = 1; id <= 3; ++id)
            render (sampler, 1, { makeEvent (VexaEvent::Type::NoteOn, id, 0, 60) });

        // A voice that was told to end may need some blocks to fade, so the count is taken well
        // after the last note.
        render (sampler, 40);
        EXPECT_EQ (sampler.getNumActiveVoices(), voicesLeft) << (int) mode;

        // Each mode has to start with no voices, otherwise those left from the case before would
        // be added to its count.
        sampler.resetAllVoices();
        render (sampler, 2);
    }
}

// Plays one note on both positions, then turns the second off and checks the two steps of that: it
// goes silent first and is purged later.
TEST_F (SamplerPlaybackTest, ATwoMicrophoneMonolithPlaysBothPositions)
{
    loadTwoMicMonolith (8000);

    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    ASSERT_EQ (sampler.getNumMicPositions(), 2);
    EXPECT_TRUE (sampler.getSampleMap().isMonolith());

    const auto left = render (sampler, 2, { noteOn (60) });
    // The count goes by microphone position and not by note: the single note counts as two here,
    // and as one as soon as a position is turned off.
    EXPECT_EQ (sampler.getNumActiveVoices(), 2);

    // The two files hold the same signal and are summed into the same output pair, hence twice the
    // signal and twice the usual tolerance.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], 2.0f * signalAt (0, i), 2.0e-4f) << i;

    sampler.setMicEnabled (1, false);
    EXPECT_EQ (sampler.getNumActiveVoices(), 1);
    // Turning a position off leaves its data in place; applyPendingMicPurge() is what starts the
    // purge, and settle() lets it finish.
    EXPECT_FALSE (soundAt (0).getSampleForMic (1)->isPurged());
    sampler.applyPendingMicPurge();
    settle();
    EXPECT_TRUE (soundAt (0).getSampleForMic (1)->isPurged());
    EXPECT_FALSE (soundAt (0).getSampleForMic (0)->isPurged());
    const auto closeOnly = render (sampler, 1, { makeEvent (VexaEvent::Type::NoteOn, 5, 0, 60) });
    // The level tells how many positions are heard: a room position that still played would double
    // it.
    EXPECT_NEAR (closeOnly[10], signalAt (0, 10), 2.0e-4f);
}

TEST_F (SamplerPlaybackTest, AMonolithPlaysOnAcrossItsPreloadAndItsStreamingBuffers)
{
    // Long enough that the note, which reads about 1.06 file samples for each output sample, does
    // not reach the end within the blocks rendered.
    const auto length = 30000;
    samplesFolder().createDirectory();

    for (auto* name : { "Kit_Drums.ch1", "Kit_Drums.ch2" })
        writeMonolith (samplesFolder().getChildFile (name), length);

    load (twoMicMonolithMap (length));
    ASSERT_TRUE (sampler.getSampleMap().isMonolith());

    // A semitone up reads between the samples, so blocks that straddle two buffers are put together from both. The
    // note runs past the preload of 4096 samples and through more than one swap of the 4096-sample streaming buffers.
    const auto step = std::pow (2.0, 1.0 / 12.0);
    const auto numBlocks = 60;
    const auto left = render (sampler, numBlocks, { noteOn (61) });

    for (int i = 0; i < numBlocks * blockSize; ++i)
    {
        const auto position = i * step;
        const auto index = (int) position;
        const auto alpha = (float) (position - index);
        // The expected value is a linear blend of two neighbours. Output sample 1000 lies at 1000
        // x 1.05946 = 1059.46, so it is 0.54 of file sample 1059 plus 0.46 of sample 1060, times 2
        // for the two positions.
        const auto expected = 2.0f * ((1.0f - alpha) * signalAt (0, index) + alpha * signalAt (0, index + 1));
        ASSERT_NEAR (left[(size_t) i], expected, 1.0e-3f) << i;
    }

    // The voice tells what its two loaders read and hold; what they read is told once.
    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    // 2 positions x 4 bytes, the size of one stereo sample of 16-bit values, x the loader's buffer
    // size.
    EXPECT_EQ (voice->getMemoryUsage(), 2 * 4 * voice->getStreamingVoice (0).getLoader().getBufferSize());
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_GT (voice->getStreamingVoice (0).getLoader().getBufferSize(), 0);
    EXPECT_GT (voice->getDiskUsage(), 0.0f);
    EXPECT_EQ (voice->getDiskUsage(), 0.0f);

    // The voices work in the map's own format, and go back to floats with a map of sample files.
    const auto expectFormat = [this] (bool isFloat)
    {
        EXPECT_EQ (sampler.getSharedVoiceBuffer().isFloatingPoint(), isFloat);
        EXPECT_GE (sampler.getSharedVoiceBuffer().getNumSamples(), 8 * blockSize + 64);

        // Voices that have not played are checked as well: the format has to change for the whole
        // set, since a later note may use any of them.
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            for (int mic = 0; mic < 2; ++mic)
                EXPECT_EQ (dynamic_cast<ModulatorSamplerVoice&> (*sampler.getSynthVoice (i)).getStreamingVoice (mic).getLoader().isFloatFormat(),
                           isFloat);
    };

    expectFormat (false);
    // The monolith's note is still playing and would otherwise be heard in the signal that is
    // measured at the end.
    sampler.resetAllVoices();
    auto files = mapOf ({ sample (writeFile ("a.wav")) });
    files.setProperty ("MicPositions", "Close;Room;", nullptr);
    // With several positions the file names belong to the children of the sample, one for each
    // position, so the name on the sample itself is taken away.
    files.getChild (0).removeProperty ("FileName", nullptr);

    // Full paths here, unlike the bare names of the monolith map: these files are written and read
    // one by one.
    for (auto* name : { "close.wav", "room.wav" })
        files.getChild (0).appendChild (juce::ValueTree ("file", { { "FileName", writeFile (name).getFullPathName() } }), nullptr);

    load (files);
    settle();
    expectFormat (true);
    // Both positions play the same signal here too, which gives the gain of 2.
    expectSignal (render (sampler, 20, { noteOn (60) }), 20 * blockSize, 2.0f);
}

// Loads the same map three times: with no files written, with files that hold no audio, and with
// the files deleted again. Each time there must be no sounds and a custom error message.
TEST_F (SamplerPlaybackTest, AMonolithThatIsMissingOrCorruptLeavesTheMapEmptyAndSaysSo)
{
    const auto length = 8000;

    // The map's settings are taken all the same.
    load (twoMicMonolithMap (length));
    EXPECT_EQ (sampler.getNumSamplerSounds(), 0);
    ASSERT_TRUE (controller.getLastOverlayMessage().has_value());
    EXPECT_EQ (controller.getLastOverlayMessage()->state, (int) OverlayMessageBroadcaster::CustomErrorMessage);
    EXPECT_TRUE (controller.getLastOverlayMessage()->text.contains ("Kit_Drums.ch1")) << controller.getLastOverlayMessage()->text;
    EXPECT_EQ (sampler.getNumMicPositions(), 2);

    samplesFolder().createDirectory();
    // One file has text where a header should be and the other is empty, so neither can be read
    // although both exist.
    samplesFolder().getChildFile ("Kit_Drums.ch1").replaceWithText ("not audio at all");
    samplesFolder().getChildFile ("Kit_Drums.ch2").replaceWithText ("");
    // The old message is dismissed first, so that the one found after the next load must come from
    // that load.
    controller.dismissOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage);

    load (twoMicMonolithMap (length));
    EXPECT_EQ (sampler.getNumSamplerSounds(), 0);
    ASSERT_TRUE (controller.getLastOverlayMessage().has_value());
    EXPECT_EQ (controller.getLastOverlayMessage()->state, (int) OverlayMessageBroadcaster::CustomErrorMessage);
    EXPECT_EQ (peak (render (sampler, 2, { noteOn (60) })), 0.0f);

    // The search in the wrong folder names the first file of the set by its full path. In the
    // samples folder both files exist, and the result is empty even though they hold no audio: the
    // search looks for files and does not read them.
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, twoMicMonolithMap (length), folder.get(), {}),
               (folder / "Kit_Drums.ch1").getFullPathName());
    EXPECT_EQ (SampleMap::findMissingSampleReference (controller, twoMicMonolithMap (length), samplesFolder(), {}), "");

    // With the folder there but no files of the set, the overlay names the file it looked for.
    for (auto* name : { "Kit_Drums.ch1", "Kit_Drums.ch2" })
        samplesFolder().getChildFile (name).deleteFile();

    controller.dismissOverlayMessage (OverlayMessageBroadcaster::CustomErrorMessage);
    load (twoMicMonolithMap (length));
    EXPECT_EQ (sampler.getNumSamplerSounds(), 0);
    ASSERT_TRUE (controller.getLastOverlayMessage().has_value());
    EXPECT_EQ (controller.getLastOverlayMessage()->state, (int) OverlayMessageBroadcaster::CustomErrorMessage);
    EXPECT_TRUE (controller.getLastOverlayMessage()->text.contains ("Kit_Drums.ch1 can't be found")) << controller.getLastOverlayMessage()->text;
}

TEST_F (SamplerPlaybackTest, TheDebugLogNotesASampleThatPlaysBeyondTheLimit)
{
    // 32-bit files hold floats, so a sample may lie beyond what audio should.
    const auto file = folder / "loud.wav";
    juce::AudioSampleBuffer loud (2, 20000);

    // Only the right channel is too loud, and only after sample 100, so a check of the left
    // channel or of the first samples alone would miss it. A value of 40 is about 32 dB above full
    // scale.
    for (int i = 0; i < loud.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            loud.setSample (channel, i, channel == 1 && i > 100 ? 40.0f : 0.5f);

    juce::WavAudioFormat format;
    // The writer takes ownership of the stream, which is why the unique pointer gives it up with
    // release().
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (loud, 0, loud.getNumSamples());
    // Deleting the writer completes the header and closes the file, which has to happen before the
    // map is loaded from it.
    writer = nullptr;

    load (mapOf ({ sample (file) }));
    auto& logger = controller.getDebugLogger();
    logger.startLogging();
    render (sampler, 4, { noteOn (60) });
    // Waits until the log has reached its file, which is read next.
    logger.flush();

    const auto log = logger.getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("SampleRendering")) << log;
    logger.stopLogging();
}

// Exports a sampler with settings that differ from the defaults, restores the state into a second
// one and compares them, then restores a state with one table left out.
TEST_F (SamplerPlaybackTest, TheStateKeepsAnUnpooledMapAndTheSettings)
{
    load (mapOf ({ sample (writeFile ("a.wav"), 10, 20, 15) }));
    sampler.setAttribute (ModulatorSampler::OneShot, 1.0f, juce::dontSendNotification);
    // Asks for more than the sampler allows: 300 voices are held at 256, as checked below.
    sampler.setAttribute (ModulatorSampler::VoiceAmount, 300.0f, juce::dontSendNotification);
    // Changes table 2 alone, so the comparisons below can tell a restored table from one with the
    // default curve.
    sampler.getLookupTable (2)->addTablePoint (0.5f, 0.25f);

    const auto state = sampler.exportAsValueTree();
    EXPECT_TRUE (state.hasProperty ("Group7Table"));
    // A map that is in no pool cannot be found again by its ID, so the state carries the map
    // itself as a child and has no SampleMapID.
    EXPECT_TRUE (state.getChildWithName ("samplemap").isValid());
    EXPECT_FALSE (state.hasProperty ("SampleMapID"));
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::VoiceAmount), 256.0f);

    auto& other = addSynth<ModulatorSampler> (ModulatorSampler::typeId, "Other");
    other.restoreFromValueTree (state);

    ASSERT_EQ (other.getNumSamplerSounds(), 1);
    EXPECT_EQ ((int) other.getSoundAt (0)->getSampleProperty (SampleIds::Root), 15);
    EXPECT_EQ (other.getAttribute (ModulatorSampler::OneShot), 1.0f);
    EXPECT_EQ (other.getAttribute (ModulatorSampler::PreloadSize), 4096.0f);
    EXPECT_EQ (other.getLookupTable (2)->exportPoints(), sampler.getLookupTable (2)->exportPoints());
    EXPECT_NE (other.getLookupTable (2)->exportPoints(), other.getLookupTable (1)->exportPoints());
    // The table's value is shown as a gain in decibels: 20 x log10(0.5) is about -6.0, and a value
    // of zero shows the lowest figure, -100, in place of minus infinity.
    EXPECT_EQ (other.getLookupTable (0)->getYValueText (0.5f), "-6.0 dB");
    EXPECT_EQ (other.getLookupTable (0)->getYValueText (0.0f), "-100.0 dB");

    // A state that lacks a table's key gives it its default curve, not the one it had.
    const auto fresh = other.getLookupTable (3)->exportPoints();
    auto withoutTable = state.createCopy();
    withoutTable.removeProperty ("Group2Table", nullptr);
    // Restored into the sampler whose table 2 still has the added point; into a new sampler it
    // would not show that the old curve is dropped.
    other.restoreFromValueTree (withoutTable);
    EXPECT_EQ (other.getLookupTable (2)->exportPoints(), fresh);
}

TEST_F (SamplerPlaybackTest, StretchRatiosAreClampedAndOnlyCountWhileStretching)
{
    // Set while stretching is off: the sampler reports 1.0 but keeps the value, and reports it,
    // held at the upper end of 2.0, as soon as a mode is chosen.
    sampler.setTimestretchRatio (4.0);
    EXPECT_EQ (sampler.getCurrentTimestretchRatio(), 1.0);

    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::TimeVariant;
    sampler.setTimestretchOptions (options);
    EXPECT_EQ (sampler.getCurrentTimestretchRatio(), 2.0);

    // A ratio that is no number is refused and the last one stays; an infinite one is held at the end it lies past.
    const auto nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    // The order of the cases matters, because a NaN keeps the result of the case before: 0.0625
    // after 0.01, 1.5 after 1.5, 2.0 after infinity. The range runs from 0.0625 to 2.0, and zero
    // is raised to its lower end like any other small ratio.
    const std::pair<double, double> cases[] { { 0.01, 0.0625 },  { nan, 0.0625 }, { 1.5, 1.5 },          { -nan, 1.5 },
                                              { infinity, 2.0 }, { nan, 2.0 },    { -infinity, 0.0625 }, { 0.0, 0.0625 } };

    for (const auto& [ratio, expected] : cases)
    {
        sampler.setTimestretchRatio (ratio);
        EXPECT_EQ (sampler.getCurrentTimestretchRatio(), expected) << ratio;
    }
}

// Hands a NaN straight to a voice, past the sampler's own check, and follows the voice's position
// to see which ratio it goes on with.
TEST_F (SamplerPlaybackTest, AVoiceGivenARatioThatIsNoNumberPlaysUnstretched)
{
    // Stretched at voice start only, so that the sampler gives the voice no ratio of its own afterwards.
    load (mapOf ({ sample (writeFile ("a.wav", 100000)) }));
    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::VoiceStart;
    sampler.setTimestretchOptions (options);
    sampler.setTimestretchRatio (0.5);

    auto events = bufferOf ({ noteOn (60) });
    renderBlockInto (output, events);

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    const auto& stream = voice->getStreamingVoice (0);
    EXPECT_NEAR (stream.getVoicePosition(), 0.5 * blockSize, 1.0);

    // The voice keeps playing the same note; its ratio of 0.5 is replaced between two blocks.
    voice->setTimestretchRatio (std::numeric_limits<double>::quiet_NaN());

    for (int block = 0; block < 4; ++block)
    {
        renderBlockInto (output, events);
        ASSERT_TRUE (std::isfinite (output.getMagnitude (0, 0, blockSize))) << block;
    }

    // Half a block at the ratio of 0.5, then four blocks at 1.0: 0.5 + 4 = 4.5 blocks. A voice
    // that had kept 0.5 would stand at 2.5.
    EXPECT_NEAR (stream.getVoicePosition(), 4.5 * blockSize, 1.0);
}

// The map has a sound in each of the groups 1 and 2 and one in group 0, all on the same keys, so a
// wrong choice shows as more or fewer than one new voice for a note.
TEST_F (SamplerPlaybackTest, TheCollectorStartsOnlyTheSoundsOfTheCurrentGroup)
{
    auto map = mapOf ({ sample (writeFile ("one.wav"), 0, 127, 60, 1), sample (writeFile ("two.wav"), 0, 127, 60, 2),
                        sample (writeFile ("zero.wav"), 0, 127, 60, 0) });
    map.setProperty ("RRGroupAmount", 2, nullptr);
    load (map);
    sampler.setSortByRRGroup (true);
    auto* collector = sampler.getRoundRobinCollector();
    ASSERT_NE (collector, nullptr);
    // The collector is there at once but sorts its groups later, so notes may only follow when
    // both groups have been counted.
    ASSERT_TRUE (pumpUntil ([collector] { return collector->getNumGroups() == 2; }));

    for (int note = 0; note < 4; ++note)
    {
        render (sampler, 1, { noteOn (60 + note) });
        EXPECT_EQ (sampler.getNumActiveVoices(), note + 1);
    }

    sampler.setSortByRRGroup (false);
    // Turning the sorting off takes the collector away, so the pointer fetched above must not be
    // used from here on.
    EXPECT_EQ (sampler.getRoundRobinCollector(), nullptr);
}

// One thread rebuilds the collector without pause while this one asks it for the sound of the same
// note, which checks that a reader never meets a half-built list.
TEST_F (SamplerPlaybackTest, ANoteOnThatMeetsARebuildOfTheCollectorStillFindsItsSound)
{
    auto map = mapOf ({ sample (writeFile ("one.wav"), 0, 127, 60, 1) });
    load (map);
    sampler.setSortByRRGroup (true);
    auto* collector = sampler.getRoundRobinCollector();
    ASSERT_NE (collector, nullptr);
    ASSERT_TRUE (pumpUntil ([collector] { return collector->getNumGroups() == 1; }));

    std::atomic<bool> done { false };
    std::thread rebuilder ([&]
                           {
                               // No ASSERT may stand between the start of this thread and its
                               // join: leaving the test early would destroy a thread that is still
                               // joinable, which ends the whole program.
                               while (! done)
                                   collector->rebuild();
                           });

    const VexaEvent event (VexaEvent::Type::NoteOn, 60, 100, 1);
    int missed = 0;

    for (int i = 0; i < 20000; ++i)
    {
        // A new list on every pass, so that sounds of an earlier pass are not counted again.
        ModulatorSynth::SoundList sounds;
        collector->collectSounds (event, sounds);
        // Counts anything but exactly one sound, so a sound found twice is a miss as well.
        missed += sounds.size() == 1 ? 0 : 1;
    }

    // Set before the join, which would otherwise wait for a loop that has no other end.
    done = true;
    rebuilder.join();
    EXPECT_EQ (missed, 0);
}

TEST_F (SamplerPlaybackTest, LazyLoadingStartsSilentAndPlaysOnceTheDataIsIn)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    render (sampler, 1);
    // The attribute has three values: 0 keeps the samples loaded, 1 purges them, and 2 leaves them
    // unloaded until a note needs them.
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();

    ASSERT_EQ (sampler.getAttribute (ModulatorSampler::Purged), 2.0f);
    ASSERT_EQ (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);
    const auto purgedMemory = sampler.getMemoryUsage();

    // The loading thread runs one job at a time: one that waits in front of the voice's keeps the data out of the
    // first block however quickly the thread would have loaded it.
    HeldJob held;

    controller.getSampleManager().getThreadPool().addJob (&held);
    const auto first = render (sampler, 1, { noteOn (60) });
    // Released before the check, so the voice's own job can run whatever the check finds.
    held.release.signal();
    EXPECT_EQ (peak (first), 0.0f);

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));
    EXPECT_GT (sampler.getMemoryUsage(), purgedMemory) << "what a note loads is counted";

    // The note plays from the first sample of the file although it started a block ago: a voice
    // does not move on while it waits for its data.
    expectSignal (render (sampler, 2), 2 * blockSize);

    sampler.setAttribute (ModulatorSampler::Purged, 0.0f, juce::dontSendNotification);
    settle();
    EXPECT_EQ (sampler.getAttribute (ModulatorSampler::Purged), 0.0f);
    EXPECT_GT (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);
}

TEST_F (SamplerPlaybackTest, ALazyLoadTellsThePreloadListenersOfTheMemoryItTookIn)
{
    struct Preloads final : MainController::SampleManager::PreloadListener
    {
        using PreloadListener::PreloadListener;
        // Counts the calls and ignores the state passed in, as the test asks only whether the
        // listeners were told at all.
        void preloadStateChanged (bool) override { ++count; }
        std::atomic<int> count { 0 };
    } preloads (controller.getSampleManager());

    load (mapOf ({ sample (writeFile ("a.wav")) }));
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();

    // Whatever the purge has left for the listeners is heard first.
    controller.getSampleManager().clearPreloadFlag();
    // The purge's own message is waited for, the rest is pumped through, and only then is the
    // count set to zero. In any other order, a late message of the purge could pass for that of
    // the lazy load.
    ASSERT_TRUE (pumpUntil ([&] { return preloads.count > 0; }));
    pumpPending();
    const auto purgedMemory = sampler.getMemoryUsage();
    preloads.count = 0;

    render (sampler, 1, { noteOn (60) });
    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));
    ASSERT_GT (sampler.getMemoryUsage(), purgedMemory);

    EXPECT_TRUE (pumpUntil ([&] { return preloads.count > 0; }));
}

// Makes sure that a load job that was discarded once can be used again and does not leave its
// voice waiting for good.
TEST_F (SamplerPlaybackTest, ALazyLoadThatWasAskedToStopLoadsItsNoteOnTheNextRun)
{
    load (mapOf ({ sample (writeFile ("a.wav")) }));
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();
    ASSERT_EQ (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);

    // A job in front of the voice's discards it from the queue, which asks it to stop.
    auto& pool = controller.getSampleManager().getThreadPool();

    struct DiscardingJob : SampleThreadPool::Job
    {
        explicit DiscardingJob (SampleThreadPool& p) : Job ("discarding"), owner (p) {}
        ~DiscardingJob() override { detach(); }
        Result runJob() override
        {
            release.wait (test::scaleTimeLimit (10000));
            // Called from inside a running job, so the voice's job is still in the queue at this
            // moment and is among those discarded.
            owner.discardPendingJobs();
            return Result::Finished;
        }
        SampleThreadPool& owner;
        juce::WaitableEvent release;
    } discarding (pool);

    pool.addJob (&discarding);
    EXPECT_EQ (peak (render (sampler, 1, { noteOn (60) })), 0.0f);
    discarding.release.signal();
    // Once this job has left the pool, the discard has taken place, and the checks below no longer
    // race with it.
    ASSERT_TRUE (pumpUntil ([&discarding] { return ! discarding.isQueued(); }));

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    // The discarded job loaded nothing, so the voice still waits.
    ASSERT_TRUE (voice->isWaitingForData());

    // Offline the next note loads at once, through the job that was asked to stop.
    voice->setNonRealtime (true);
    // Starts the note on the voice itself, without an event, so that it is the same voice and the
    // same job as before. 8192 is the centre of the pitch wheel.
    voice->startNote (60, 1.0f, &soundAt (0), 8192);
    // Checked without pumping or waiting: in offline mode the data has to be in when startNote()
    // returns.
    EXPECT_FALSE (voice->isWaitingForData());
    EXPECT_GT (peak (render (sampler, 1)), 0.1f);
}

TEST_F (SamplerPlaybackTest, AVoiceLoadsLazilyAfterLazyLoadingEndsWhileAMicrophoneOfItsSoundIsStillUnloaded)
{
    // Four outputs keep the two positions apart, so that each can be compared with the signal for
    // itself.
    sampler.getMatrix().setNumDestinationChannels (4);
    loadTwoMicMonolith (8000);
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();
    sampler.setMicEnabled (1, false);
    sampler.applyPendingMicPurge();
    settle();

    // A lazily loaded note brings in the close position alone.
    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    render (sampler, 1, { noteOn (60) });
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));
    sampler.resetAllVoices();

    // Lazy loading ends while a preset loads, which puts the preload off; then the room position comes back, unloaded.
    controller.getSampleManager().setPreloadDeferred (true);
    sampler.setAttribute (ModulatorSampler::Purged, 0.0f, juce::dontSendNotification);
    settle();
    sampler.setMicEnabled (1, true);
    sampler.applyPendingMicPurge();
    settle();

    auto& sound = soundAt (0);
    // These four lines pin down the state the test is about: the close position is loaded, the
    // room position is on but has no data, and the sampler no longer says that it loads lazily.
    ASSERT_GT (sound.getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);
    ASSERT_FALSE (sound.getSampleForMic (1)->isPurged());
    ASSERT_EQ (sound.getSampleForMic (1)->getPreloadBuffer().getNumSamples(), 0);
    ASSERT_EQ (sampler.getAttribute (ModulatorSampler::Purged), 0.0f);

    HeldJob held;

    juce::AudioSampleBuffer outputs (4, blockSize);
    auto events = bufferOf ({ noteOn (60) });
    controller.getSampleManager().getThreadPool().addJob (&held);
    renderBlockInto (outputs, events);
    held.release.signal();

    // The voice's job waits for the room position, and both then play from the start.
    EXPECT_EQ (outputs.getMagnitude (0, blockSize), 0.0f);
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));
    EXPECT_GT (sound.getSampleForMic (1)->getPreloadBuffer().getNumSamples(), 0);

    renderBlockInto (outputs, events);

    // Outputs 0 and 1 carry the close position, 2 and 3 the room. Both files hold the same stereo
    // signal, so output 3 is compared with channel 1 of it.
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (outputs.getSample (channel, i), signalAt (channel % 2, i), 2.0e-4f) << "channel " << channel << " at " << i;
}

TEST_F (SamplerPlaybackTest, AnImportedInstrumentPlaysInItsSampler)
{
    writeFile ("piano c4.wav");
    const auto sfz = folder / "piano.sfz";
    // The key range comes from the group and the rest from the region, so the sound needs both.
    // The file name has a space in it, so it must be read up to the next setting and not to the
    // next blank.
    sfz.replaceWithText ("<group> lokey=60 hikey=72\n<region> sample=piano c4.wav pitch_keycenter=60 volume=-6\n");

    const auto map = SfzImporter (sfz, &sampler).importSfzFile();
    // The importer loads the map into the sampler it was given, which is why there is no call of
    // load() here.
    ASSERT_EQ (sampler.getNumSamplerSounds(), 1);
    EXPECT_EQ (soundAt (0).getSampleProperty (SampleIds::FileName), map.getChild (0)["FileName"]);

    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    const auto left = render (sampler, 1, { noteOn (60) });

    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], gain * signalAt (0, i), 1.0e-4f) << i;

    EXPECT_THROW (SfzImporter (folder / "missing.sfz", &sampler).importSfzFile(), SfzImporter::SfzParsingError);
    // A failed import throws before it touches the sampler, so the sound of the earlier import is
    // still there.
    EXPECT_EQ (sampler.getNumSamplerSounds(), 1);
}

TEST_F (SamplerPlaybackTest, AGroupMaskPlaysSeveralGroupsAtTheirVolumes)
{
    load (threeGroups());
    sampler.setRoundRobinCycling (false);

    // The index -1 stands for all groups, so this clears the mask before single groups are put in.
    EXPECT_TRUE (sampler.setMultiGroupIndex (-1, false));
    EXPECT_TRUE (sampler.setMultiGroupIndex (1, true));
    EXPECT_TRUE (sampler.setMultiGroupIndex (3, true));
    // Both calls are refused and change nothing: 64 is past the end of the mask, and the map has
    // no group 4.
    EXPECT_FALSE (sampler.setMultiGroupIndex (64, true));
    EXPECT_FALSE (sampler.setActiveGroup (4));

    sampler.setRRGroupVolume (3, 0.0f);
    // A volume for group 0 has no effect on the groups that play: as a common factor it would
    // bring the result below down to 0.25.
    sampler.setRRGroupVolume (0, 0.5f);
    // A NaN must leave no trace, so that the valid volume set next takes effect as usual.
    sampler.setRRGroupVolume (1, std::numeric_limits<float>::quiet_NaN());
    sampler.setRRGroupVolume (1, 0.5f);

    const auto left = render (sampler, 1, { noteOn (60) });
    // Group 3 starts its voice even at a volume of zero, so there are two voices, while the signal
    // is that of group 1 at half its level.
    EXPECT_EQ (sampler.getNumActiveVoices(), 2);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], 0.5f * signalAt (0, i), 1.0e-4f) << i;
}

TEST_F (SamplerPlaybackTest, NotesAreAnnouncedInTheSlotOfTheNoteDisplay)
{
    load (mapOf ({ sample (writeFile ("one.wav")) }));

    struct Heard final : Processor::OtherListener
    {
        explicit Heard (Processor& sampler) : OtherListener (&sampler, ModulatorSampler::noteDisplaySlot) {}
        void otherChange (Processor*) override { ++times; }
        int times = 0;
    } heard (sampler);

    // Loading the map may have left messages behind; they are handled and the count is reset, so
    // what is heard afterwards comes from the note.
    pumpPending();
    heard.times = 0;

    render (sampler, 1, { noteOn (60) });
    EXPECT_TRUE (pumpUntil ([&] { return heard.times > 0; }));
}

// A group can be set for a single event ahead of the block that plays it. The test fills that list
// past its end and checks which entries count.
TEST_F (SamplerPlaybackTest, ABlockListsTheGroupsOfItsFirstSixtyThreeEventsAndNoMore)
{
    load (threeGroups());
    sampler.setRoundRobinCycling (false);
    ASSERT_EQ (sampler.getActiveGroupForEventId (-1), 1);

    // 70 events in one block: the 63rd is the last that is listed, and later ones keep the current group.
    for (int eventId = 1; eventId <= 70; ++eventId)
        ASSERT_TRUE (sampler.setActiveGroup (eventId == 63 ? 2 : 3, eventId));

    for (const auto& [eventId, group] : { std::pair (1, 3), { 62, 3 }, { 63, 2 }, { 64, 1 }, { 70, 1 } })
        EXPECT_EQ (sampler.getActiveGroupForEventId (eventId), group) << eventId;

    render (sampler, 1, {});
    // After the block the group of the last listed event is the current one: 2 from event 63, and
    // not the 3 that events 64 to 70 asked for.
    EXPECT_EQ (sampler.getActiveGroupForEventId (-1), 2);
}

// Empties the mask in three ways, all at once, group by group and with an empty list, and expects
// the active group's sound each time.
TEST_F (SamplerPlaybackTest, AMaskWithNoGroupLeftPlaysTheActiveGroupAlone)
{
    load (threeGroups());
    sampler.setRoundRobinCycling (false);
    ASSERT_TRUE (sampler.setActiveGroup (2));

    const auto playedSounds = [this]
    {
        // Voices of the call before would otherwise appear in the list as well.
        sampler.resetAllVoices();
        render (sampler, 1, { noteOn (60) });
        std::vector<const ModulatorSamplerSound*> sounds;

        for (auto* voice : sampler.getActiveVoices())
            sounds.push_back (static_cast<ModulatorSamplerVoice*> (voice)->getCurrentSamplerSound());

        return sounds;
    };

    // The sounds are compared by address. soundAt() counts from 0, so index 1 is the sound of
    // group 2, the active one.
    const std::vector<const ModulatorSamplerSound*> activeGroup { &soundAt (1) };

    sampler.setMultiGroupIndex (-1, false);
    EXPECT_EQ (playedSounds(), activeGroup);

    sampler.setMultiGroupIndex (1, true);
    sampler.setMultiGroupIndex (3, true);
    EXPECT_EQ (playedSounds().size(), 2u);

    sampler.setMultiGroupIndex (1, false);
    sampler.setMultiGroupIndex (3, false);
    EXPECT_EQ (playedSounds(), activeGroup);

    std::array<int, 128> none;
    none.fill (-1);
    // Turns all groups on first, so that the empty list has something to clear. The count of 0
    // says that no entry of the array is to be read.
    sampler.setMultiGroupIndex (-1, true);
    sampler.setMultiGroupIndex (none, 0);
    EXPECT_EQ (playedSounds(), activeGroup);
}

TEST_F (SamplerPlaybackTest, OnlyAVoiceOfOneMicrophonePositionStretchesWithThePreferredEngine)
{
    /** An engine of another id, which the voices' stretchers are taught to make. */
    struct OtherEngine final : timestretch_engine_base
    {
        juce::Identifier getEngineId() const override { return "other"; }
        void process (const float* const*, int, float* const*, int) override {}
        void reset() override {}
        void setTransposeSemitones (double, double) override {}
        void setTransposeFactor (double, double) override {}
        void setOutputEnabled (bool) override {}
        double getLatency (double) const override { return 0.0; }
        void create() override {}
    };

    // With a single voice, voice 0 is the whole set, and its stretchers are the ones that need the
    // extra factory.
    sampler.setAttribute (ModulatorSampler::VoiceAmount, 1.0f, juce::dontSendNotification);
    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::TimeVariant;
    options.preferredEngine = "other";

    for (const auto& [mics, engine] : { std::pair (1, juce::Identifier ("other")), std::pair (2, time_stretcher::getDefaultEngineId()) })
    {
        // The voice is fetched and its factories are added after this call in each round, as a
        // change of the channels may replace what was set up for the round before.
        sampler.setNumChannels (mics);
        auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
        ASSERT_NE (voice, nullptr);
        ASSERT_EQ (voice->getNumMicPositions(), mics);

        // The factory has to be known before the options name its engine, because the engine is
        // chosen when the options are set. It returns null for ids that it does not know.
        for (int mic = 0; mic < mics; ++mic)
            voice->getStreamingVoice (mic).getTimeStretcher().addEngineFactory (
                [] (const juce::Identifier& id) { return id == juce::Identifier ("other") ? std::make_unique<OtherEngine>() : nullptr; });

        sampler.setTimestretchOptions (options);

        for (int mic = 0; mic < mics; ++mic)
            EXPECT_EQ (voice->getStreamingVoice (mic).getTimeStretcher().getEngineId().toString(), engine.toString())
                << mics << " positions";
    }
}

// Changes ratio and key while voices play, and checks the position in the sample as well as the
// sound, since a stretched voice could be audible and still stand in the wrong place.
TEST_F (SamplerPlaybackTest, StretchedVoicesMoveThroughTheSampleAtTheRatio)
{
    // The second sound has another sample rate; its note plays through the engine the voice was prepared with.
    load (mapOf ({ sample (writeFile ("a.wav", 100000), 0, 63, 60), sample (writeSignalFile (folder / "b.wav", 100000, 48000.0), 64, 127, 72) }));

    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::TimeVariant;
    sampler.setTimestretchOptions (options);
    sampler.setTimestretchRatio (0.5);

    auto events = bufferOf ({ noteOn (60) });
    float loudest = 0.0f;

    // Ratio and pitch change while voices play, and nothing allocates.
    const auto renderBlocks = [&] (int numBlocks) {
        for (int block = 0; block < numBlocks; ++block)
        {
            renderBlockInto (output, events);
            loudest = std::max (loudest, output.getMagnitude (0, 0, blockSize));
        }
    };

    renderBlocks (20);

    // The playback position shown, and with it the envelope lookups, are where the stretched voice reads.
    EXPECT_NEAR (sampler.getSamplerDisplayValues().playPosition.load(), 0.5 * 20 * blockSize / 100000.0, (double) blockSize / 100000.0);

    sampler.setTimestretchRatio (1.5);
    renderBlocks (20);

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);

    EXPECT_TRUE (voice->getStreamingVoice (0).getTimeStretcher().isEnabled());
    // Both halves add up: 20 blocks at 0.5 and 20 at 1.5 move the voice on by 10 + 30 = 40 blocks.
    EXPECT_NEAR (voice->getStreamingVoice (0).getVoicePosition(), (0.5 + 1.5) * 20 * blockSize, blockSize);
    EXPECT_GT (loudest, 0.1f);

    // The other file's rate puts its note a fraction of a semitone off the grid; the third note is a fifth down.
    events = bufferOf ({ noteOn (72) });
    // Reset so that the level measured next cannot come from the blocks before.
    loudest = 0.0f;

    renderBlocks (20);

    EXPECT_EQ (sampler.getNumActiveVoices(), 2);
    EXPECT_GT (loudest, 0.1f);

    events = bufferOf ({ noteOn (53) });
    sampler.setTimestretchRatio (0.8);
    renderBlocks (10);
    EXPECT_EQ (sampler.getNumActiveVoices(), 3);
}

TEST_F (SamplerPlaybackTest, TempoSyncedVoicesFollowTheHostTempoUpToTwice)
{
    load (mapOf ({ sample (writeFile ("two seconds.wav", 88200)) }));
    controller.testHost.hasPlayHead = true;
    auto& position = controller.testHost.position.emplace();
    // The file lasts 88200 / 44100 = 2 seconds, which is 4 beats at 120 BPM. At 150 BPM these 4
    // beats take 1.6 seconds, so the ratio is 2 / 1.6 = 1.25.
    position.setBpm (150.0);

    TimestretchOptions options;
    options.mode = TimestretchOptions::Mode::TempoSynced;
    sampler.setTimestretchOptions (options);

    // The voice moves through its sample at the ratio from its first block on.
    render (sampler, 1, { noteOn (60) });
    EXPECT_NEAR (sampler.getTimestretchRatioForVoice (0), 1.25, 1.0e-9);
    auto& voice = static_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0))->getStreamingVoice (0);
    EXPECT_NEAR (voice.getVoicePosition(), 1.25 * blockSize, 1.0);

    // Asked outside any voice, the sampler answers with the first voice that has a tempo.
    EXPECT_NEAR (sampler.getCurrentTimestretchRatio(), 1.25, 1.0e-9);

    // The 4 beats now take 0.8 seconds, which would need a ratio of 2.5; it is held at 2.0. The
    // position is a reference into the host, so the next block sees the new tempo.
    position.setBpm (300.0);
    render (sampler, 1);
    EXPECT_EQ (sampler.getTimestretchRatioForVoice (0), 2.0);
    EXPECT_EQ (sampler.getCurrentTimestretchRatio(), 2.0);
    // One block at 1.25 and one at 2.0 make 3.25 blocks: the change of tempo takes effect without
    // a new note.
    EXPECT_NEAR (voice.getVoicePosition(), (1.25 + 2.0) * blockSize, 1.0);
}

TEST_F (SamplerPlaybackTest, StreamedNotesNeverTouchTheFileOnTheAudioThread)
{
    constexpr int length = 60000;
    load (mapOf ({ sample (writeFile ("long.wav", length), 0, 127, 60) }));

    // Key 67 runs about 1.5 times as fast as key 60, so the two voices need their next buffers at
    // different times.
    auto events = bufferOf ({ noteOn (60), noteOn (67) });
    int reads = 0;

    // Goes on until both voices have ended. The first block is let through without a look at the
    // voices, as none is active before it, and the block limit stops the loop if a voice never
    // ends.
    for (int block = 0; block < 2 * length / blockSize && (block == 0 || sampler.getNumActiveVoices() > 0); ++block)
    {
        // A new counter for each block, so that reads between the blocks are left out.
        const StreamingSamplerSound::FileAccess::ReadCounter fileReads;
        renderBlockInto (output, events);
        reads += fileReads.getNumReads();
    }

    // Shows that the loop ended with the voices and not at its limit; otherwise no reads could
    // also mean that the end was never streamed.
    EXPECT_EQ (sampler.getNumActiveVoices(), 0) << "both notes played to the end of the file";
    EXPECT_EQ (reads, 0);

    // The two voices assembled their blocks in the sampler's one work buffer.
    auto* first = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    auto* second = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // One buffer can serve both because voices are rendered one after the other; what it holds is
    // valid only until the next voice fills it.
    EXPECT_EQ (&first->getStreamingVoice (0).getVoiceBuffer(), &second->getStreamingVoice (0).getVoiceBuffer());
    EXPECT_EQ (&first->getStreamingVoice (0).getVoiceBuffer(), &sampler.getSharedVoiceBuffer());

    // Offline the refills run on the rendering thread, and the counter sees them.
    sampler.nonRealtimeModeChanged (true);
    events = bufferOf ({ noteOn (60) });
    const StreamingSamplerSound::FileAccess::ReadCounter offlineReads;

    for (int block = 0; block < 40; ++block)
    {
        output.clear();
        // Rendered directly and not through renderBlockInto(), whose guard would forbid
        // allocations that loading on this thread may need.
        sampler.renderBlockWithModulators (output, events);
        events.clear();
    }

    // Proves that the counter does notice reads, without which the zero above would mean little.
    EXPECT_GT (offlineReads.getNumReads(), 0);
}

TEST_F (SamplerPlaybackTest, ALazilyLoadedNoteAboveItsRootPlaysAtItsPitch)
{
    load (mapOf ({ sample (writeFile ("a.wav"), 0, 127, 60) }));
    // 100 cents, so the sound is a semitone higher than its key and root alone would make it.
    soundAt (0).setSampleProperty (SampleIds::Pitch, 100, false);
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();
    ASSERT_EQ (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);

    // A fifth up from the key and a semitone from the sound's own pitch, whose data the first block has yet to see.
    HeldJob held;
    controller.getSampleManager().getThreadPool().addJob (&held);
    const auto first = render (sampler, 1, { noteOn (67) });
    held.release.signal();
    EXPECT_EQ (peak (first), 0.0f);

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));

    const auto left = render (sampler, 2);
    const auto step = std::pow (2.0, 8.0 / 12.0);

    for (int i = 0; i < 2 * blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], signalAt (0, (int) (i * step)), 2.0e-3f) << "at " << i;

    // Two blocks, not three: the block that was rendered without data does not move the position.
    EXPECT_NEAR (voice->getStreamingVoice (0).getVoicePosition(), 2 * blockSize * step, 1.0);
}

TEST_F (SamplerPlaybackTest, AStreamedMonolithPlaysOnAcrossTheEndOfItsPreload)
{
    loadTwoMicMonolith (30000);
    // With the room position off the signal comes at its single level. The note is at its root, so
    // samples are read one to one and a jump at the end of the preload is not hidden by
    // interpolation.
    sampler.setMicEnabled (1, false);
    sampler.applyPendingMicPurge();
    settle();

    const auto left = render (sampler, 40, { noteOn (60) });

    for (int i = 0; i < 40 * blockSize; ++i)
        ASSERT_NEAR (left[(size_t) i], signalAt (0, i), 2.0e-4f) << "at " << i;
}

TEST_F (SamplerPlaybackTest, AMicrophonePositionThatIsTurnedOffGivesBackItsPreloadUntilItIsOnAgain)
{
    loadTwoMicMonolith (8000);
    render (sampler, 1);
    // A reference that is kept through purge and reload: it is the same sample object throughout,
    // and only its data goes and comes back.
    auto& room = *soundAt (0).getSampleForMic (1);
    ASSERT_GT (room.getPreloadBuffer().getNumSamples(), 0);

    sampler.setMicEnabled (1, false);
    sampler.applyPendingMicPurge();
    settle();
    EXPECT_TRUE (room.isPurged());
    EXPECT_EQ (room.getPreloadBuffer().getNumSamples(), 0);
    // The count of ready samples has to fall together with the buffer, or a voice could read data
    // that is no longer there.
    EXPECT_EQ (room.getNumReadySamples(), 0);
    EXPECT_GT (soundAt (0).getSampleForMic (0)->getPreloadBuffer().getNumSamples(), 0);

    sampler.setMicEnabled (1, true);
    sampler.applyPendingMicPurge();
    settle();
    EXPECT_FALSE (room.isPurged());
    EXPECT_GT (room.getPreloadBuffer().getNumSamples(), 0);
}

TEST_F (SamplerPlaybackTest, EachMicrophonePositionPlaysIntoAPairOfItsOwnThatTheMatrixRoutes)
{
    // Four outputs: the positions stay apart. The default of two sums them (the two-microphone test above).
    sampler.getMatrix().setNumDestinationChannels (4);
    loadTwoMicMonolith (8000);
    ASSERT_EQ (sampler.getMatrix().getConnectionForSourceChannel (3), 3);

    juce::AudioSampleBuffer outputs (4, blockSize);
    auto events = bufferOf ({ noteOn (60) });

    const auto renderBlock = [&] { renderBlockInto (outputs, events); };

    renderBlock();

    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (outputs.getSample (channel, i), signalAt (channel % 2, i), 2.0e-4f) << "channel " << channel << " at " << i;

    // The room position off: its pair falls silent, the close one plays on alone.
    sampler.setMicEnabled (1, false);
    renderBlock();
    // Turning the position off is enough to silence it in a note that is already playing; the
    // purge has not been asked for here.
    EXPECT_EQ (outputs.getMagnitude (2, 0, blockSize), 0.0f);
    EXPECT_EQ (outputs.getMagnitude (3, 0, blockSize), 0.0f);
    // The close position goes on at sample 10 of its second block, so the note was not started
    // again.
    EXPECT_NEAR (outputs.getSample (0, 10), signalAt (0, blockSize + 10), 2.0e-4f);
}

TEST_F (SamplerPlaybackTest, ALazilyLoadedNoteKeepsTheSampleStartOfItsOwnEvent)
{
    auto entry = sample (writeFile ("a.wav"));
    // Lets a note start up to 1000 samples into the file; the offset of 250 below lies within
    // that.
    entry.setProperty (SampleIds::SampleStartMod, 1000, nullptr);
    load (mapOf ({ entry }));
    render (sampler, 1);
    sampler.setAttribute (ModulatorSampler::Purged, 2.0f, juce::dontSendNotification);
    settle();

    // Both wait for the data; the second note's start must not become the first's.
    auto first = noteOn (60);
    first.setStartOffset (250);
    HeldJob held;
    controller.getSampleManager().getThreadPool().addJob (&held);
    // Both notes are in the same block, and the second one keeps a start of 0. If the start were
    // looked up only when the data arrives, the first voice could get that 0.
    render (sampler, 1, { first, noteOn (64) });
    held.release.signal();

    auto* voice = dynamic_cast<ModulatorSamplerVoice*> (sampler.getSynthVoice (0));
    ASSERT_NE (voice, nullptr);
    ASSERT_TRUE (pumpUntil ([voice] { return ! voice->isWaitingForData(); }));

    render (sampler, 1);
    // The start of 250 and one block played since the data came; the block spent waiting adds
    // nothing.
    EXPECT_NEAR (voice->getStreamingVoice (0).getVoicePosition(), 250.0 + blockSize, 1.0);
}

/** Two groups that crossfade, each with a sound at its root on keys of its own: group 1 plays key 60, group 2 key 72. */
struct SamplerGroupCrossfadeTest : SamplerPlaybackTest
{
    SamplerGroupCrossfadeTest()
    {
        auto map = mapOf ({ sample (writeFile ("low.wav"), 0, 63, 60, 1), sample (writeFile ("high.wav"), 64, 127, 72, 2) });
        map.setProperty ("RRGroupAmount", 2, nullptr);
        load (map);
        sampler.setAttribute (ModulatorSampler::CrossfadeGroups, 1.0f, juce::dontSendNotification);
    }

    /** Makes crossfade table i a straight line between the two values. */
    void setLine (int table, float atZero, float atOne)
    {
        juce::Array<Table::GraphPoint> points;
        // A point is its position, its value and its curve; a curve of 0.5 gives the straight
        // line.
        points.add ({ 0.0f, atZero, 0.5f });
        points.add ({ 1.0f, atOne, 0.5f });
        sampler.getLookupTable (table)->setGraphPoints (points);
    }

    // Found by its place among the sampler's child processors. The cast result is used without a
    // check, so the index has to follow any change in their order.
    ModulatorChain& groupFade() { return *dynamic_cast<ModulatorChain*> (sampler.getChildProcessor (5)); }

    /** The level of a note against the file's signal, over the given samples of the first blocks. */
    std::vector<float> levelsOf (int note, int velocity, int numBlocks)
    {
        const auto left = render (sampler, numBlocks, { noteOn (note, 0, velocity) });
        std::vector<float> levels;

        for (int i = 0; i < (int) left.size(); ++i)
            if (const auto reference = signalAt (0, i); std::abs (reference) > 0.05f)
                levels.push_back (left[(size_t) i] / reference);

        // The note is released before the levels are returned, so a later call does not start with
        // it held.
        render (sampler, 1, { noteOff (note) });
        settle();
        return levels;
    }
};

TEST_F (SamplerGroupCrossfadeTest, AConstantFadeValueGivesEachGroupTheGainOfItsTable)
{
    // The fade value is the velocity over 100: each group's table, read at it, is the level of its sound.
    addModule (groupFade(), "Velocity", "Fade");
    // Table 0 falls and table 1 rises, and group 1 reads the first, group 2 the second. At
    // velocity 25 the fade value is 0.25, so key 60 gets 0.75 and key 72 gets 0.25.
    setLine (0, 1.0f, 0.0f);
    setLine (1, 0.0f, 1.0f);

    struct Case
    {
        int note, velocity;
        float level;
    };

    for (const auto& [note, velocity, level] : { Case { 60, 100, 0.0f }, Case { 72, 100, 1.0f }, Case { 60, 25, 0.75f }, Case { 72, 25, 0.25f },
                                                 Case { 72, 75, 0.75f } })
    {
        const auto levels = levelsOf (note, velocity, 2);
        // Without any levels, the loop that follows would pass without checking anything.
        ASSERT_FALSE (levels.empty());

        for (auto l : levels)
            ASSERT_NEAR (l, level, 3.0e-3f) << "note " << note << ", velocity " << velocity;
    }

    // Without an active chain the groups play at their full level, whatever the tables say.
    groupFade().setBypassed (true);

    // At velocity 100 the first table would give 0, so a level of 1 shows that it is no longer
    // read.
    for (auto l : levelsOf (60, 100, 1))
        ASSERT_NEAR (l, 1.0f, 1.0e-3f);
}

TEST_F (SamplerPlaybackTest, InMaskModeCrossfadedGroupsWrapAroundTheTablesOfTheEnabledGroups)
{
    auto map = mapOf ({ sample (writeFile ("third.wav"), 0, 127, 60, 3) });
    map.setProperty ("RRGroupAmount", 3, nullptr);
    load (map);
    sampler.setAttribute (ModulatorSampler::CrossfadeGroups, 1.0f, juce::dontSendNotification);
    addModule (*dynamic_cast<ModulatorChain*> (sampler.getChildProcessor (5)), "Velocity", "Fade");

    // Flat tables make the gain independent of the velocity, and their different values show which
    // table was used.
    for (const auto& [table, gain] : { std::pair { 0, 0.5f }, std::pair { 2, 0.25f } })
    {
        juce::Array<Table::GraphPoint> points;
        points.add ({ 0.0f, gain, 0.5f });
        points.add ({ 1.0f, gain, 0.5f });
        sampler.getLookupTable (table)->setGraphPoints (points);
    }

    // Two groups are enabled, so the third group's sounds fade by the first table.
    sampler.setRoundRobinCycling (false);
    // Groups 1 and 3 are enabled, but the map has a sound in group 3 alone, so one table decides
    // the whole signal.
    sampler.setMultiGroupIndex (-1, false);
    sampler.setMultiGroupIndex (1, true);
    sampler.setMultiGroupIndex (3, true);

    // Group 3 has index 2, and 2 modulo the 2 enabled groups is 0: the first table with 0.5, and
    // not the third with 0.25.
    expectSignal (render (sampler, 1, { noteOn (60) }), blockSize, 0.5f);
}

TEST_F (SamplerGroupCrossfadeTest, AMovingFadeValueTurnsEverySampleIntoTheGainOfItsTable)
{
    // The attack ramps the fade value over the first blocks; flat tables make every point of the ramp one gain.
    auto& envelope = *static_cast<SimpleEnvelope*> (
        groupFade().getHandler()->add (std::make_unique<SimpleEnvelope> (&controller, "Fade", maxNumVoices, ModulationMode::GainMode)));
    envelope.setAttribute (SimpleEnvelope::Attack, 20.0f, juce::dontSendNotification);
    setLine (0, 0.5f, 0.5f);
    setLine (1, 0.25f, 0.25f);

    for (const auto& [note, level] : { std::pair { 60, 0.5f }, std::pair { 72, 0.25f } })
    {
        const auto levels = levelsOf (note, 100, 3);
        // Makes sure that enough of the ramp is measured, as levels are left out where the signal
        // is weak.
        ASSERT_GT (levels.size(), 100u);

        for (auto l : levels)
            ASSERT_NEAR (l, level, 1.0e-3f) << "note " << note;
    }
}
} // namespace vexa::test
