/*
 * Tests a MIDI player in the chain of a sine synth: playback, loops, recording, editing, state and
 * files. A spy behind the player notes the events it sends, and the synth's output shows how long
 * they sound. As a rule playUntil renders the blocks by hand and keeps the running position in
 * blockStart, while two tests leave the rendering to an audio thread. Recorded notes wait in the
 * player until a flush or the message loop merges them into the sequence. The file tests extend
 * the same fixture with a temporary folder.
 */
#include "base/tempo/TempoDivisions.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "modules/effects/MidiMetronome.h"
#include "modules/midi/MidiFixture.h"
#include "modules/midi/MidiPlayerBaseType.h"
#include "modules/synths/SynthFixture.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace vexa::test
{
namespace
{
using ::testing::ElementsAre;
using PlayState = MidiPlayer::PlayState;

/** At 120 BPM and 44100 Hz a quarter note is 22050 samples, and a 4/4 bar 88200. */
struct Player : SynthFixture
{
    struct Start
    {
        // The sample counts from the first block of the test, not from the start of the block that
        // held the event.
        int note, sample;
    };

    Player()
    {
        // Up to 64 starts can be noted between two clears without allocating during a render.
        starts.reserve (64);
        spy.onEvent = [this] (VexaEvent& event)
        {
            if (event.isNoteOn())
                starts.push_back ({ event.getNoteNumber(), blockStart + event.getTimestamp() });
        };

        // The handler takes ownership here, so the fixture keeps a plain reference. Being added
        // after the player, the spy sits behind it in the chain and sees the events it generates.
        synth.getMidiProcessorChain().getHandler()->add (std::unique_ptr<Processor> (&spy));
    }

    /** Renders whole blocks until the sample. Returns the notes that started meanwhile, as "60@0", and the stretches
        in which the synth sounded, as "0-11025": a note sounds from its sample to that of its note-off.
    */
    std::vector<juce::String> playUntil (int sample, std::initializer_list<VexaEvent> input = {})
    {
        starts.clear();
        std::vector<float> samples;
        const auto firstSample = blockStart;

        // A target that is no multiple of the block size is rounded down: with blocks of 256,
        // 121531 ends after 474 blocks at 121344. The input goes into the first block only, so its
        // timestamps are relative to that block.
        for (auto first = true; blockStart + blockSize <= sample; first = false)
        {
            const auto block = render (synth, 1, first ? input : std::initializer_list<VexaEvent> {});
            samples.insert (samples.end(), block.begin(), block.end());
            blockStart += blockSize;
        }

        std::vector<juce::String> found;

        for (const auto& start : starts)
            found.push_back (juce::String (start.note) + "@" + juce::String (start.sample));

        // A sine starts at 0, so a stretch begins a sample before its first sound; lone zeros inside it are crossings.
        for (size_t i = 0; i < samples.size();)
        {
            if (samples[i] == 0.0f)
            {
                ++i;
                continue;
            }

            auto end = i;

            // One zero sample followed by sound is taken as a crossing of the sine; two in a row,
            // or one at the end of the samples, end the stretch.
            while (end < samples.size() && (samples[end] != 0.0f || (end + 1 < samples.size() && samples[end + 1] != 0.0f)))
                ++end;

            // For a note at sample 100 the first sound is at 101, and the subtraction gives 100
            // again. The end is the first silent sample, or the end of the rendering if the note
            // still sounds.
            found.push_back (juce::String (firstSample + (int) i - 1) + "-" + juce::String (firstSample + (int) end));
            i = end;
        }

        return found;
    }

    // Adds a sequence of exactly one 4/4 bar, whatever the notes cover; an empty list gives an
    // empty bar to record into. The returned pointer lets a test look at the sequence after the
    // player has changed it.
    VexaMidiSequence::Ptr addBar (std::initializer_list<Note> notes)
    {
        auto sequence = sequenceOf (fileOf ({ trackOf (notes) }));
        sequence->setLengthInQuarters (4.0);
        player.addSequence (sequence);
        return sequence;
    }

    // The members are built in this order, and the player needs the synth's MIDI chain to exist.
    ModulatorSynth& synth = addSynth ("SineSynth", "Sine");
    MidiPlayer& player = addModule<MidiPlayer> (synth.getMidiProcessorChain(), "MidiPlayer", "Player");
    LambdaMidiProcessor& spy = *new LambdaMidiProcessor (&controller, "Spy");
    std::vector<Start> starts;
    // Only playUntil advances this. Blocks rendered in another way leave it behind.
    int blockStart = 0;
};

TEST_F (Player, WithoutSequencesNothingPlaysButRecordingStillSwitches)
{
    EXPECT_FALSE (player.play (0));
    EXPECT_EQ (player.getAttribute (MidiPlayer::CurrentPosition), 0.0f) << "fmod of -1";
    // The return value is about playback, which needs a sequence. The state switches to Record all
    // the same.
    EXPECT_FALSE (player.record (0));
    EXPECT_EQ (player.getPlayState(), PlayState::Record);
    EXPECT_TRUE (playUntil (2560).empty());
}

TEST_F (Player, AFilePlaysAtItsSamplesAndLoops)
{
    // At 960 ticks per quarter, tick 480 falls on sample 11025 and tick 960 on 22050. The second
    // round adds the bar's 88200 samples to each.
    addBar ({ { 60, 0, 480 }, { 62, 960, 1440 } });
    ASSERT_TRUE (player.play (0));

    EXPECT_THAT (playUntil (88200 + 22050 + 11025 + 256), ElementsAre ("60@0", "62@22050", "60@88200", "62@110250", "0-11025",
                                                                        "22050-33075", "88200-99225", "110250-121275"));
    EXPECT_EQ (player.getPlayState(), PlayState::Play);
    // The position is a fraction of the bar: 474 blocks are 121344 samples, 33144 into the second
    // round, which is about 0.376.
    EXPECT_NEAR (player.getPlaybackPosition(), (474 * 256 - 88200.0) / 88200.0, 1e-6) << "after 474 blocks";
}

TEST_F (Player, AControllerThatTheAutomationTakesCanStayOutOfTheSynth)
{
    auto track = trackOf ({ { 60, 0, 480 } });
    // addBar takes notes only, so the track with a controller at tick 0 is built by hand.
    track.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 0.0);
    auto sequence = sequenceOf (fileOf ({ track }));
    sequence->setLengthInQuarters (4.0);
    player.addSequence (sequence);

    auto& automation = controller.getMidiAutomationHandler();
    // Learning names the target parameter and its range first; the controller number assigned next
    // is then tied to it.
    automation.activateMidiLearning (&synth, ModulatorSynth::Gain, { 0.0, 1.0 });
    automation.assignLearnedController (20);

    auto controllers = 0;
    // This replaces the fixture's hook, so playUntil only serves to render here and no starts are
    // collected.
    spy.onEvent = [&] (VexaEvent& event) { controllers += event.isController() && event.getControllerNumber() == 20 ? 1 : 0; };

    ASSERT_TRUE (player.play (0));
    playUntil (512);
    EXPECT_EQ (controllers, 1) << "by default the synth gets it";

    player.setAutomationHandlerConsumesControllerEvents (true);
    // With the gain at 0, the value above 0.5 expected below has to come from the controller,
    // whose 100 lies well above the middle of 0 to 127.
    synth.setAttribute (ModulatorSynth::Gain, 0.0f, juce::dontSendNotification);
    // Back to the start, so that the controller at tick 0 is played a second time.
    player.setAttribute (MidiPlayer::CurrentPosition, 0.0f, juce::dontSendNotification);
    ASSERT_TRUE (player.play (0));
    playUntil (blockStart + 512);
    EXPECT_EQ (controllers, 1) << "taken by the automation";
    EXPECT_GT (synth.getAttribute (ModulatorSynth::Gain), 0.5f) << "which sets what was learned";
}

TEST_F (Player, APlayCommandInsideTheBlockStartsThere)
{
    addBar ({ { 60, 0, 480 } });
    ASSERT_TRUE (player.play (100));
    // The offset of 100 samples moves the note-off as well, from 11025 to 11125.
    EXPECT_THAT (playUntil (11264), ElementsAre ("60@100", "100-11125"));
}

TEST_F (Player, WithoutTheLoopItStopsAfterTheEnd)
{
    addBar ({ { 60, 0, 480 } });
    player.setAttribute (MidiPlayer::LoopEnabled, 0.0f, juce::dontSendNotification);
    player.play (0);

    // The rendering goes on past the bar's 88200 samples, so a second round would show up as
    // another note 60.
    EXPECT_THAT (playUntil (88200 + 2048), ElementsAre ("60@0", "0-11025"));
    EXPECT_EQ (player.getPlayState(), PlayState::Stop);

    // Synced to the master clock it waits, silent, for the clock to start it again.
    player.setSyncToMasterClock (true);
    EXPECT_FALSE (player.requestPlay (0)) << "the clock starts it";
    ASSERT_TRUE (player.play (0));
    // The second playback starts in the next block, so the times expected from it count from here.
    const auto start = blockStart;
    EXPECT_THAT (playUntil (start + 88200 + 2048),
                 ElementsAre ("60@" + juce::String (start), juce::String (start) + "-" + juce::String (start + 11025)));
    EXPECT_EQ (player.getPlayState(), PlayState::Play);
    player.setSyncToMasterClock (false);
}

TEST_F (Player, ALoopRangePlaysOnlyItsPart)
{
    // The bar has 3840 ticks, so a loop start of 0.5 is tick 1920, where note 64 begins. Note 60
    // lies before it and is left out.
    addBar ({ { 60, 0, 480 }, { 62, 44100 / 2, 23000 }, { 64, 1920, 2400 } });
    player.setAttribute (MidiPlayer::LoopStart, 0.5f, juce::dontSendNotification);
    EXPECT_EQ (player.getAttribute (MidiPlayer::LoopStart), 0.5f);
    player.play (0);

    // Playback begins at the loop start, and comes back to it after half a bar.
    EXPECT_THAT (playUntil (44100 + 256), ElementsAre ("64@0", "64@44100", "0-11025", "44100-44288"));
}

TEST_F (Player, TheSpeedScalesThePlaybackAndIsKeptInItsRange)
{
    addBar ({ { 60, 0, 480 }, { 62, 960, 1440 } });
    player.setAttribute (MidiPlayer::PlaybackSpeed, 2.0f, juce::dontSendNotification);
    player.play (0);
    // At double speed a quarter lasts 11025 samples and the note of 480 ticks 5512.5. The second
    // note is cut at 11264, where the 44th block ends.
    EXPECT_THAT (playUntil (11025 + 256), ElementsAre ("60@0", "62@11025", "0-5512", "11025-11264"));

    // Values outside 0.01 to 16 are moved to the nearer limit, so a speed of 0 cannot halt the
    // position.
    for (const auto& [asked, kept] : { std::pair { 0.0f, 0.01f }, { 20.0f, 16.0f } })
    {
        player.setAttribute (MidiPlayer::PlaybackSpeed, asked, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (player.getAttribute (MidiPlayer::PlaybackSpeed), kept);
    }
}

TEST_F (Player, SyncedToTheMasterClockItStartsOnTheFirstGridStep)
{
    addBar ({ { 60, 0, 480 } });
    player.setSyncToMasterClock (true);

    // The request is remembered rather than refused: the first grid step below starts a recording,
    // not a plain playback.
    EXPECT_FALSE (player.requestRecord (0));
    EXPECT_EQ (player.getPlayState(), PlayState::Stop) << "it waits for the clock";

    player.onGridChange (0, 10, false);
    EXPECT_EQ (player.getPlayState(), PlayState::Stop) << "only the first step of a playback starts it";

    player.onGridChange (0, 10, true);
    EXPECT_EQ (player.getPlayState(), PlayState::Record);

    // A later first step puts the position on the grid.
    const auto quarters = TempoDivisions::getFactor (controller.getInternalClock().getGridDivision());
    player.onGridChange (2, 0, true);
    // Grid step 2 lies two steps of the clock's grid division into the bar, and dividing by its 4
    // quarters gives the fraction. With a grid of quarters that would be 0.5.
    EXPECT_NEAR (player.getPlaybackPosition(), quarters * 2.0 / 4.0, 1e-6);

    // A stop of the transport ends the recording too, while the sync is on.
    player.onTransportChange (false, 0.0);
    EXPECT_EQ (player.getPlayState(), PlayState::Stop);
    player.setSyncToMasterClock (false);
}

TEST_F (Player, AnAllNotesOffStopsIt)
{
    addBar ({ { 60, 0, 480 } });
    player.play (0);
    // The event goes into the first of two blocks, so the state is read after the player has
    // processed it.
    playUntil (512, { { VexaEvent::Type::AllNotesOff, 0, 0 } });
    EXPECT_EQ (player.getPlayState(), PlayState::Stop);
}

TEST_F (Player, RecordingOverdubsAndCanBeUndone)
{
    juce::UndoManager undo;
    player.setExternalUndoManager (&undo);
    const auto sequence = addBar ({ { 60, 0, 480 } });

    player.record (0);
    const auto on = noteOn (64, 10), off = noteOff (64, 0);
    // 22016 samples are 86 whole blocks, so the note-off below, at offset 0, lands exactly on
    // sample 22016.
    playUntil (22016, { on });
    playUntil (22016 + 256, { off });

    // Merges what was recorded into the sequence and keeps the notes already there, as note 60
    // shows.
    player.flushOverdub();
    EXPECT_EQ (describe (*sequence), "60@0 64@0 -60@480 -64@958") << "10 samples are less than a tick, 22016 are 958.5";
    EXPECT_EQ (player.getPlayState(), PlayState::Record) << "it keeps recording";

    // A flush is one undo step: the note-on and the note-off go and come back together.
    undo.undo();
    EXPECT_EQ (describe (*sequence), "60@0 -60@480");
    undo.redo();
    EXPECT_EQ (describe (*sequence), "60@0 64@0 -60@480 -64@958");
}

TEST_F (Player, NotesRecordedJustBeforeAStopStillReachTheSequence)
{
    const auto sequence = addBar ({ { 60, 0, 480 } });
    player.record (0);
    playUntil (22016, { noteOn (64, 10) });
    playUntil (22016 + 256, { noteOff (64, 0) });

    // Stopped before the interface has merged anything.
    ASSERT_TRUE (player.stop (0));
    // The merge arrives through the message loop, so that is pumped until the note shows up.
    EXPECT_TRUE (pumpUntil ([&] { return describe (*sequence).contains ("64@0"); })) << describe (*sequence);
}

TEST_F (Player, AFlushAtTheLoopEndClosesHeldNotesOrMovesTheShortOnesToTheStart)
{
    const auto sequence = addBar ({});
    player.record (0);

    playUntil (256, { noteOn (64, 0) });
    playUntil (80128);
    // This block starts at sample 80128, which is tick 3488. That is 351 ticks before the flush at
    // 3839, enough for the note to be closed there.
    playUntil (80384, { noteOn (65, 0) });
    playUntil (87808);
    // Sample 87808 is tick 3822, only 17 before the flush. The note is therefore not written as a
    // tiny one at the end but carried over to the start of the loop.
    playUntil (88064, { noteOn (66, 0) });

    player.flushOverdub (3839.0);
    EXPECT_EQ (describe (*sequence), "64@0 65@3488 -64@3839 -65@3839") << "the last note began less than 192 ticks before";

    player.flushOverdub (-1.0);
    EXPECT_EQ (describe (*sequence), "64@0 65@3488 -64@3839 -65@3839") << "the moved note is still open";

    // Only now does note 66 have an end, so the next flush can write it, beginning at tick 0.
    playUntil (88320, { noteOff (66, 0) });
    player.flushOverdub();
    EXPECT_THAT (describe (*sequence).toStdString(), ::testing::StartsWith ("64@0 66@0 "));
}

TEST_F (Player, NotesRecordedOnTheAudioThreadAllReachTheSequence)
{
    const auto sequence = addBar ({});
    player.record (0);

    constexpr int numNotes = 20;
    // Counted on the audio thread and read on the message thread, hence atomic. The plain block
    // counter is used by the audio callback alone. Both are declared before the audio thread
    // object, so they outlive it.
    std::atomic<int> numPlayed { 0 };
    int block = 0;

    // The audio thread plays a note every eight blocks, while the message thread merges what it has recorded.
    const TestAudioThread audio (controller,
                                 [&] (const juce::AudioBuffer<float>&)
                                 {
                                     VexaEventBuffer events;
                                     // Each note takes eight blocks, with its note-on in the first
                                     // and its note-off in the fifth. All 20 take 160 blocks or
                                     // 40960 samples, less than the bar, so the loop does not wrap
                                     // while they are played.
                                     const auto note = block / 8;

                                     if (note < numNotes && block % 8 == 0)
                                         events.addEvent (noteOn (40 + note));

                                     if (note < numNotes && block % 8 == 4)
                                     {
                                         events.addEvent (noteOff (40 + note));
                                         ++numPlayed;
                                     }

                                     ++block;
                                     output.clear();
                                     synth.renderBlockWithModulators (output, events);
                                 });

    // Waits for both sides: all notes were sent, and their 40 events have reached the sequence.
    ASSERT_TRUE (pumpUntil ([&] { return numPlayed == numNotes && sequence->getNumEvents() == 2 * numNotes; }));

    for (int note = 0; note < numNotes; ++note)
        EXPECT_TRUE (describe (*sequence).contains (juce::String (40 + note) + "@")) << 40 + note;
}

TEST_F (Player, EditsOfThePlayingTrackNeverPullItsEventsFromUnderABlock)
{
    // A note every sixteenth, so that most blocks play one while the message thread replaces the track again and again.
    juce::MidiMessageSequence track;

    // Sixteen notes 240 ticks apart fill the bar's 3840 ticks; each lasts 120, so no two overlap.
    for (int i = 0; i < 16; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100).withTimeStamp (i * 240.0));
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i).withTimeStamp (i * 240.0 + 120.0));
    }

    track.updateMatchedPairs();
    const auto sequence = sequenceOf (fileOf ({ track }));
    sequence->setLengthInQuarters (4.0);
    player.addSequence (sequence);

    std::atomic<int> numStarted { 0 };
    // The hook now runs on the audio thread, so it counts into an atomic instead of filling the
    // fixture's vector.
    spy.onEvent = [&] (VexaEvent& event) { numStarted += event.isNoteOn() ? 1 : 0; };
    ASSERT_TRUE (player.play (0));

    const TestAudioThread audio (controller,
                                 [&] (const juce::AudioBuffer<float>&)
                                 {
                                     VexaEventBuffer none;
                                     output.clear();
                                     synth.renderBlockWithModulators (output, none);
                                 });

    // Read once, and written back unchanged by each edit below, so the number of events has to
    // stay the same however often the track is replaced.
    const auto events = sequence->getEventList (44100.0, 120.0, VexaMidiSequence::TimestampFormat::Ticks);

    for (int edit = 0; edit < 200; ++edit)
    {
        player.flushEdit (events, VexaMidiSequence::TimestampFormat::Ticks);

        // Waiting after every eighth edit spreads the 200 edits over at least 25 blocks. Otherwise
        // they could all be done before the audio thread has played much.
        if (edit % 8 == 0)
            audio.waitForBlocks (1);
    }

    audio.waitForBlocks (2);
    EXPECT_GT (numStarted.load(), 0);
    // Sixteen pairs of note-on and note-off: the edits have neither lost nor doubled an event.
    EXPECT_EQ (sequence->getNumEvents(), 32);
}

TEST_F (Player, TheSameNoteOnIsRecordedOnce)
{
    const auto sequence = addBar ({});
    player.record (0);
    const auto on = noteOn (70, 5);
    // Both copies are the same event at the same sample, and the second is dropped.
    playUntil (256, { on, on });
    playUntil (512, { noteOff (70, 0) });
    player.flushOverdub();
    // Sample 5 is less than a tick and gives 0. The note-off at sample 256 is tick 11.1, cut to
    // 11.
    EXPECT_EQ (describe (*sequence), "70@0 -70@11");
}

TEST_F (Player, ARecordProcessorCanChangeOrDropWhatIsRecorded)
{
    struct UpAnOctave : MidiPlayer::EventRecordProcessor
    {
        void processRecordEvent (VexaEvent& event) override
        {
            event.setNoteNumber (event.getNoteNumber() + 12);
            // 84 is what note 72 becomes, so that note is dropped, while 60 is recorded as 72. The
            // test looks at the number after the change, not at the one played.
            event.ignoreEvent (event.getNoteNumber() == 84);
        }
    } processor;

    player.addEventRecordProcessor (&processor);
    const auto sequence = addBar ({});
    player.record (0);
    playUntil (256, { noteOn (60), noteOn (72) });
    playUntil (512, { noteOff (60), noteOff (72) });
    player.flushOverdub();
    EXPECT_EQ (describe (*sequence), "72@0 -72@11") << "the note-off is recorded though it was changed";
    // The player was given a pointer to a local object, so it has to let go of it before the test
    // ends.
    player.removeEventRecordProcessor (&processor);
}

TEST_F (Player, APositionSetInsideALaterLoopReadsBackAsSet)
{
    addBar ({ { 60, 0, 480 } });
    player.setAttribute (MidiPlayer::LoopStart, 0.5f, juce::dontSendNotification);
    player.play (0);
    playUntil (256);

    // The position is a fraction of the whole bar and not of the loop, so 0.75 is the middle of a
    // loop from 0.5 to 1.
    player.setAttribute (MidiPlayer::CurrentPosition, 0.75f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (player.getAttribute (MidiPlayer::CurrentPosition), 0.75f);

    player.setAttribute (MidiPlayer::CurrentPosition, 0.25f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (player.getAttribute (MidiPlayer::CurrentPosition), 0.5f) << "kept inside the loop";

    // The argument counts quarters from the loop start: one quarter of four is 0.25, added to 0.5.
    player.onResync (1.0);
    EXPECT_FLOAT_EQ (player.getAttribute (MidiPlayer::CurrentPosition), 0.75f) << "a quarter into the loop";
}

TEST_F (Player, AConnectedMetronomeClicksOnItsBeatsAndLoopsWithIt)
{
    // The type has to be registered before addModule can create it by its id.
    controller.getModuleRegistry().add<MidiMetronome> (MidiMetronome::typeId);
    auto& metronome = addModule<MidiMetronome> (root.getEffectChain(), MidiMetronome::typeId, "Click");
    metronome.prepareToPlay (sampleRate, blockSize);

    // The id belongs to the synth, so the module is found but has the wrong type, and no
    // connection is made.
    EXPECT_FALSE (player.connectToMetronome ("Sine")) << "not a metronome";
    EXPECT_FALSE (metronome.isConnected());
    ASSERT_TRUE (player.connectToMetronome ("Click"));

    // Half speed: a quarter of the bar lasts 44100 samples, and the bar loops after 176400.
    player.setAttribute (MidiPlayer::PlaybackSpeed, 0.5f, juce::dontSendNotification);
    addBar ({ { 60, 0, 480 } });
    ASSERT_TRUE (player.play (100));

    // A click starts with a sine at 0, so its first sound is a sample after its start.
    std::vector<int> clicks;
    // Starts above the limit of 100 used below, so that the very first click is counted as well.
    int silentRun = 1000;

    for (int start = 0; start < 176400 + 44100 + blockSize; start += blockSize)
    {
        // The player's synth is rendered before the metronome in each block, as the clicks follow
        // the player's position.
        render (synth, 1);
        juce::AudioSampleBuffer block (2, blockSize);
        block.clear();
        metronome.renderWholeBuffer (block);

        for (int i = 0; i < blockSize; ++i)
        {
            if (block.getSample (0, i) == 0.0f)
                ++silentRun;
            else
            {
                // More than 100 zeros in a row mark the gap between two clicks. Shorter runs are
                // zero crossings inside one.
                if (silentRun > 100)
                    clicks.push_back (start + i - 1);

                silentRun = 0;
            }
        }
    }

    // The clicks lie 44100 samples apart from the start at 100. The fifth, at 176500, is the first
    // beat of the second round.
    EXPECT_THAT (clicks, ElementsAre (100, 44200, 88300, 132400, 176500, 220600));

    player.stop (0);
    // The player renders one block after the stop, and the metronome has to stay silent in that
    // same block.
    render (synth, 1);
    juce::AudioSampleBuffer stopped (2, blockSize);
    stopped.clear();
    metronome.renderWholeBuffer (stopped);
    EXPECT_EQ (stopped.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (Player, ItsStateHoldsTheSequencesAndItsSettings)
{
    addBar ({ { 60, 0, 480 } });
    addBar ({ { 72, 960, 1920 } });
    player.setAttribute (MidiPlayer::CurrentSequence, 1.0f, juce::dontSendNotification);
    player.setAttribute (MidiPlayer::PlaybackSpeed, 0.5f, juce::dontSendNotification);
    player.setAttribute (MidiPlayer::LoopEnabled, 0.0f, juce::dontSendNotification);

    auto& copy = addModule<MidiPlayer> (synth.getMidiProcessorChain(), "MidiPlayer", "Copy");
    copy.restoreFromValueTree (player.exportAsValueTree());
    EXPECT_EQ (copy.getNumSequences(), 2);
    EXPECT_EQ (copy.getAttribute (MidiPlayer::CurrentSequence), 1.0f);
    EXPECT_EQ (copy.getAttribute (MidiPlayer::PlaybackSpeed), 0.5f);
    EXPECT_EQ (copy.getAttribute (MidiPlayer::LoopEnabled), 0.0f);
    // getSequenceAt counts from 1, so 2 is the bar added second.
    EXPECT_EQ (describe (*copy.getSequenceAt (2)), "72@960 -72@1920");

    // Missing keys: no sequence chosen, the loop off, and the normal speed.
    copy.restoreFromValueTree (juce::ValueTree ("Processor", { { "Type", "MidiPlayer" }, { "ID", "Copy" } }));
    // Restoring replaces the sequences: the two from before are gone, not kept beside what the
    // state holds.
    EXPECT_EQ (copy.getNumSequences(), 0);
    EXPECT_EQ (copy.getAttribute (MidiPlayer::CurrentSequence), 0.0f);
    // A new player loops without being told to, but a state without this key turns the loop off.
    EXPECT_EQ (copy.getAttribute (MidiPlayer::LoopEnabled), 0.0f);
    EXPECT_EQ (copy.getAttribute (MidiPlayer::PlaybackSpeed), 1.0f);
}

TEST_F (Player, FollowersHearOfTheLatestSequenceOnceAndOfClears)
{
    // Notes the id of each sequence it is told about and counts the clears, so a test can tell how
    // often it was called.
    struct Follower : MidiPlayerBaseType
    {
        using MidiPlayerBaseType::MidiPlayerBaseType;

        void sequenceLoaded (VexaMidiSequence::Ptr sequence) override { loaded.add (sequence->getId()); }
        void sequencesCleared() override { ++cleared; }

        juce::StringArray loaded;
        int cleared = 0;
    };

    // Held by pointer so that it can be destroyed while the player lives on.
    auto follower = std::make_unique<Follower> (&player);
    // A follower may be made without a player.
    const Follower unattached (nullptr);
    EXPECT_EQ (unattached.getPlayer(), nullptr);

    for (const auto* id : { "First", "Second", "Third" })
        addBar ({})->setId (id);

    ASSERT_TRUE (pumpUntil ([&] { return ! follower->loaded.isEmpty(); }));
    // Lets any further notice arrive first, so that a second one would be seen in the list.
    pumpPending();
    EXPECT_EQ (follower->loaded.joinIntoString (","), "Third") << "three notices before a tick make one";

    // With true the notice comes at once, before the call returns, so nothing is pumped here.
    player.sendSequenceUpdateMessage (true);
    EXPECT_EQ (follower->loaded.size(), 2);

    player.clearSequences();
    EXPECT_EQ (follower->cleared, 1);

    // Once gone, it hears nothing more.
    follower.reset();
    addBar ({});
    // Both calls would reach the destroyed follower if it had not detached itself from the player.
    player.sendSequenceUpdateMessage (true);
    player.clearSequences();
}

struct PlayerFiles : Player
{
    /** The tracks of a file on disk. */
    static juce::MidiFile read (const juce::File& file)
    {
        juce::FileInputStream input (file);
        juce::MidiFile result;
        // The false keeps JUCE from adding missing note-offs, so the tests see the events as they
        // are in the file. A failed read is reported, but the result is still returned.
        EXPECT_TRUE (result.readFrom (input, false));
        return result;
    }

    // Gives the whole message as hex bytes separated by spaces, including the status byte and, for
    // meta events, the type and length.
    static juce::String bytesOf (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize());
    }

    TemporaryFolder folder;
};

TEST_F (PlayerFiles, SavingToANewFileWritesOneTrackAtNineHundredSixtyTicks)
{
    const auto sequence = addBar ({ { 60, 0, 480 } });
    sequence->setLengthInQuarters (8.0);

    const auto target = folder / "new.mid";
    ASSERT_TRUE (player.saveAsMidiFile (target.getFullPathName(), 0));

    const auto file = read (target);
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 1);

    const auto& track = *file.getTrack (0);
    // A time signature event: 04 is the upper number, and 02 the power of two for the lower one,
    // so 4/4.
    EXPECT_EQ (bytesOf (track.getEventPointer (0)->message), "ff 58 04 04 02 01 60");
    EXPECT_EQ (track.getEventPointer (0)->message.getTimeStamp(), 0.0);
    EXPECT_TRUE (track.getEventPointer (track.getNumEvents() - 1)->message.isEndOfTrackMetaEvent());
    // The track ends with the sequence and not with its last note: 8 quarters of 960 ticks are
    // 7680, while the note ends at 480.
    EXPECT_EQ (track.getEndTime(), 7680.0);

    // Loaded again through the pool, it plays what was saved.
    ASSERT_TRUE (player.loadMidiFile ({ &controller, target.getFullPathName(), FileHandlerBase::MidiFiles }));
    EXPECT_EQ (describe (*player.getCurrentSequence()), "60@0 -60@480");
}

TEST_F (PlayerFiles, FillerTracksPadAPositionPastTheLastTrack)
{
    const auto sequence = addBar ({ { 60, 0, 480 } });
    sequence->changeTimeSignature (
        [] (auto& signature)
        {
            // The fraction is cut off when saving: 3.9 is written as 3 in the bytes checked below.
            signature.nominator = 3.9;
            signature.denominator = 8.0;
        });

    const auto target = folder / "padded.mid";
    ASSERT_TRUE (player.saveAsMidiFile (target.getFullPathName(), 2));
    auto file = read (target);
    // The file does not exist yet, so saving at index 2 also creates the tracks 0 and 1 before it.
    ASSERT_EQ (file.getNumTracks(), 3);
    EXPECT_TRUE (file.getTrack (0)->getEventPointer (0)->message.isTempoMetaEvent());
    // 03 03 stands for 3/8, as the lower number is stored as a power of two and 8 is 2 to the
    // power of 3.
    EXPECT_EQ (bytesOf (file.getTrack (2)->getEventPointer (0)->message), "ff 58 04 03 03 01 60");

    // Into an existing file of three tracks, track 5 appends two fillers and the track.
    ASSERT_TRUE (player.saveAsMidiFile (target.getFullPathName(), 5));
    file = read (target);
    // Tracks 0 to 2 stay, 3 and 4 are fillers, and 5 is the sequence.
    ASSERT_EQ (file.getNumTracks(), 6);
    // A filler begins with a pitch wheel message at its centre position on channel 1, followed by
    // the time signature.
    EXPECT_EQ (bytesOf (file.getTrack (3)->getEventPointer (0)->message), "e0 00 40");
    EXPECT_EQ (bytesOf (file.getTrack (3)->getEventPointer (1)->message), "ff 58 04 03 03 01 60");
}

TEST_F (PlayerFiles, ReplacingATrackKeepsOneResolutionAndTheOtherTracks)
{
    const auto target = folder / "existing.mid";

    {
        // The inner scope closes the stream, so the file is complete on disk before the player
        // reads it.
        juce::FileOutputStream out (target);
        ASSERT_TRUE (fileOf ({ trackOf ({ { 40, 480, 960 } }), trackOf ({ { 41, 0, 240 } }) }, 480).writeTo (out));
    }

    addBar ({ { 60, 960, 1920 } });
    // Index 1 exists in the file, so its note 41 is replaced and no track is added.
    ASSERT_TRUE (player.saveAsMidiFile (target.getFullPathName(), 1));

    const auto file = read (target);
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 2);
    EXPECT_EQ (file.getTrack (0)->getEventPointer (0)->message.getTimeStamp(), 960.0) << "the old track is scaled to 960";

    const auto sequence = sequenceOf (file);
    sequence->setCurrentTrackIndex (1);
    // The new track already counts 960 ticks per quarter, so its times are not scaled.
    EXPECT_EQ (describe (*sequence), "60@960 -60@1920");
}

TEST_F (PlayerFiles, AppendingToAFileOfAnotherResolutionWritesAllTracksAtNineHundredSixtyTicks)
{
    const auto target = folder / "coarse.mid";

    {
        juce::FileOutputStream out (target);
        ASSERT_TRUE (fileOf ({ trackOf ({ { 40, 480, 960 } }) }, 480).writeTo (out));
    }

    addBar ({ { 60, 960, 1920 } });
    ASSERT_TRUE (player.saveAsMidiFile (target.getFullPathName(), 2));

    const auto file = read (target);
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 3);

    const auto sequence = sequenceOf (file);
    // Doubling the resolution from 480 to 960 doubles the ticks: 480 becomes 960 and 960 becomes
    // 1920.
    EXPECT_EQ (describe (*sequence), "40@960 -40@1920") << "the old track is scaled to 960";
    EXPECT_EQ (bytesOf (file.getTrack (1)->getEventPointer (0)->message), "e0 00 40");
    // The bar's 4 quarters of 960 ticks make 3840.
    EXPECT_EQ (file.getTrack (1)->getEndTime(), 3840.0) << "a filler lasts as long as the sequence";

    sequence->setCurrentTrackIndex (2);
    EXPECT_EQ (describe (*sequence), "60@960 -60@1920");
}

TEST_F (PlayerFiles, ResettingASequenceGoesBackToItsFileUndoably)
{
    const auto target = folder / "original.mid";

    {
        juce::FileOutputStream out (target);
        ASSERT_TRUE (fileOf ({ trackOf ({ { 60, 0, 960 } }) }).writeTo (out));
    }

    juce::UndoManager undo;
    player.setExternalUndoManager (&undo);
    ASSERT_TRUE (player.loadMidiFile ({ &controller, target.getFullPathName(), FileHandlerBase::MidiFiles }));
    const auto sequence = player.getCurrentSequence();

    juce::Array<VexaEvent> edited { noteOn (70, 0), noteOff (70, 100) };
    // Replaces the whole track with the list, so note 60 from the file is gone.
    player.flushEdit (edited, VexaMidiSequence::TimestampFormat::Ticks);
    EXPECT_EQ (describe (*sequence), "70@0 -70@100");

    // The note-off at the very end is held inside the length, as every event list does.
    player.resetCurrentSequence();
    EXPECT_EQ (describe (*sequence), "60@0 -60@959");
    // The reset is an undo step of its own, so one undo brings back the edited notes and not the
    // state before the edit.
    undo.undo();
    EXPECT_EQ (describe (*sequence), "70@0 -70@100");
}

TEST_F (PlayerFiles, NothingIsWrittenWithoutASequenceOrIntoAFileThatDoesNotRead)
{
    const auto target = folder / "nothing.mid";
    EXPECT_FALSE (player.saveAsMidiFile (target.getFullPathName(), 0));
    // The call fails before a file is created, so no empty one is left behind.
    EXPECT_FALSE (target.exists());

    const auto broken = folder / "broken.mid";
    ASSERT_TRUE (broken.replaceWithText ("not a MIDI file"));
    addBar ({ { 60, 0, 480 } });
    EXPECT_FALSE (player.saveAsMidiFile (broken.getFullPathName(), 0));
    // The existing content is read before anything is written, and a file that does not parse as
    // MIDI keeps its text.
    EXPECT_EQ (broken.loadFileAsString(), "not a MIDI file");
}
} // namespace
} // namespace vexa::test
