/*
 * Renders blocks through a controller and checks what comes out: audio, MIDI, tempo, transport
 * callbacks, preview sound, log entries and bypass state. Typically a test sets a rate and block
 * size, prepares the host position, the clock or a lock, renders, and then compares samples or
 * recorded callbacks. TransportLog and Recorder turn callbacks into lists whose order can be
 * compared, while the Rendering fixture supplies the play head that the controller reads. Some
 * tests render on a second thread, because a held lock, an offline render or an allocation guard
 * has to be met from there.
 */
#include "core/controller/CodeHandler.h"
#include "core/controller/ControllerFixture.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/PreviewPlayer.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/services/log/DebugLogger.h"
#include "support/AllocationGuard.h"

namespace vexa::test
{
namespace
{
using namespace ::testing;
using SyncMode = InternalClock::SyncMode;

// Writes callbacks as short words, so that a test can compare their order as well as their
// content. The tempo is cut to a whole number (120.0 becomes "tempo 120"), and positions and
// timestamps are dropped, so a test that cares about the exact sample of a step needs a log of its
// own, like StepLog below.
struct TransportLog : TempoListener
{
    void tempoChanged (double bpm) override { log.push_back ("tempo " + std::to_string ((int) bpm)); }
    void onTransportChange (bool isPlaying, double) override { log.push_back (isPlaying ? "play" : "stop"); }
    void onResync (double) override { log.push_back ("jump"); }
    void onBeatChange (int beat, bool isNewBar) override { log.push_back ((isNewBar ? "bar " : "beat ") + std::to_string (beat)); }
    void onGridChange (int index, std::uint16_t, bool) override { log.push_back ("grid " + std::to_string (index)); }
    void onSignatureChange (int top, int bottom) override { log.push_back (std::to_string (top) + "/" + std::to_string (bottom)); }

    // Hands over the entries and leaves the log empty, so that the next comparison sees only what
    // was called after this point.
    std::vector<std::string> take() { return std::exchange (log, {}); }
    std::vector<std::string> log;
};

// Collects the values that a broadcaster sends. The callback captures nothing and gets the
// recorder as its argument. The present value is not repeated to a new recorder: the bypass tests
// below count on an empty list until something changes after registration.
template <typename Value>
struct Recorder
{
    explicit Recorder (LambdaBroadcaster<Value>& broadcaster)
    {
        broadcaster.addListener (
            *this, [] (Recorder& self, Value value) { self.values.push_back (value); }, false);
    }

    std::vector<Value> values;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
};

struct Rendering : ControllerFixture
{
    // Switches the host's play head on and creates its position at the first call. Later calls
    // return the same position, so tempo, signature and place in the song can be set one after the
    // other. A test that wants no play head, or one that answers nothing, has to undo this after
    // the last call.
    juce::AudioPlayHead::PositionInfo& playHead()
    {
        controller.testHost.hasPlayHead = true;
        return controller.testHost.position ? *controller.testHost.position : controller.testHost.position.emplace();
    }
};

TEST_F (Rendering, BufferSpecificationsResolve)
{
    struct Case
    {
        double hostRate;
        int hostSize, maximumSize;
        double minimumRate, rate;
        int size;
    };

    // The host rate is multiplied by a power of two that the minimum rate decides, without being a
    // strict lower bound: 96000 over 44100 is 2.18 and gives a factor of 2, so 88200, while 96000
    // over 32000 is 3 and gives 4, so 128000. The maximum size limits the host's block before that
    // factor: 2048 is cut to 512 and becomes 1024 at twice the rate. A maximum of 1 still leaves
    // pieces of 16, as 128 is 16 times 8.
    for (const auto& c : { Case { 44100, 2048, 512, 0, 44100, 512 }, Case { 44100, 2048, 512, 96000, 88200, 1024 },
                           Case { 44100, 100, 512, 192000, 176400, 400 }, Case { 44100, 256, 1, 500000, 352800, 128 },
                           Case { 96000, 256, 9999, 96000, 96000, 256 }, Case { 32000, 64, 512, 96000, 128000, 256 } })
    {
        controller.setMinimumSampleRate (c.minimumRate);
        controller.setMaximumBufferSize (c.maximumSize);
        controller.setBufferSpecifications (c.hostRate, c.hostSize);
        // A rate or a size of zero has to be ignored. If either call got through, the expectations
        // below would see its values instead of those of the case.
        controller.setBufferSpecifications (0.0, 64);
        controller.setBufferSpecifications (48000.0, 0);

        EXPECT_EQ (root.getSampleRate(), c.rate);
        EXPECT_EQ (root.getLargestBlockSize(), c.size);
        // The chunk size counts samples at the host's rate, the block size those at the raised
        // rate. In the second case 512 * 88200 / 44100 gives 1024.
        EXPECT_EQ (controller.getMaximumChunkSize() * c.rate / c.hostRate, c.size);
    }

    const auto& history = controller.getConsoleHandler().getHistory();
    EXPECT_EQ (history.front().text, "New Buffer Specifications: Samplerate: 44100, Buffersize: 512");

    // The last case has already set 32000 and 64, so the same specifications once more must not
    // add a line to the console.
    const auto numLines = history.size();
    controller.setBufferSpecifications (32000.0, 64);
    EXPECT_EQ (controller.getConsoleHandler().getHistory().size(), numLines);
}

TEST_F (Rendering, OversamplingSwitchesOnWhileAudioRuns)
{
    auto& effect = addEffect ("Half", 0.5f);
    controller.setBufferSpecifications (48000.0, 128);

    {
        TestAudioThread audio (controller);
        // The request comes while blocks are being rendered, so the change has to be carried out
        // beside the running audio. Only after the loader has finished are further blocks awaited,
        // which then run at four times 48000.
        controller.setMinimumSampleRate (192000.0);
        ASSERT_TRUE (waitForLoader());
        audio.waitForBlocks (8);
    }

    EXPECT_EQ (effect.getSampleRate(), 192000.0);
    // The input is 1.0 and the effect halves it. The tolerance leaves room for what resampling
    // does to a constant signal, and sample 100 lies well behind the start of the block.
    EXPECT_NEAR (controller.render (128).getSample (1, 100), 0.5f, 1.0e-3f);
    controller.render (128, 1.0f, 1);
}

TEST_F (Rendering, AWideChainIsRoutedOntoTheChannelsThatExist)
{
    controller.setBufferSpecifications (48000.0, 64);
    auto& matrix = root.getMatrix();
    matrix.setNumSourceChannels (4);
    matrix.clearAllConnections();
    // Both connections end at channel 1, so two inputs of 1.0 add up to 2.0 there and channel 0
    // stays silent. The chain has four channels, but the rendered buffer has two.
    matrix.addConnection (0, 1);
    matrix.addConnection (1, 1);

    const auto stereo = controller.render (64);
    EXPECT_EQ (stereo.getSample (0, 10), 0.0f);
    EXPECT_EQ (stereo.getSample (1, 10), 2.0f);
    // With a single channel the target of both connections does not exist. Their signal has to be
    // left out, not moved to channel 0 or written past the buffer.
    EXPECT_EQ (controller.render (64, 1.0f, 1).getSample (0, 10), 0.0f);
}

TEST_F (Rendering, BlocksThatCannotBeRenderedAreSilent)
{
    EXPECT_EQ (describeBlock (controller.render (64)), '_');
    // Without a sample rate a block has no duration, so it can't add to the uptime.
    EXPECT_EQ (controller.getUptime(), 0.0);

    controller.setBufferSpecifications (64000.0, 64);
    // One sample more than the agreed 64 is enough for the block to be answered with silence.
    EXPECT_EQ (describeBlock (controller.render (65)), '_');

    {
        // This thread holds the audio lock, so the block has to come from another one to find it
        // taken. It must return silence and not wait, or the join would hang, as the lock is
        // released only after it.
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        std::thread ([&] { EXPECT_EQ (describeBlock (controller.render (63)), '_'); }).join();
    }

    EXPECT_EQ (describeBlock (controller.render (64)), '#');
    // Blocks answered with silence count as well once there is a rate: 65 + 63 + 64 are 192
    // samples, which last 0.003 seconds at 64000.
    EXPECT_DOUBLE_EQ (controller.getUptime(), 0.003);
    EXPECT_GT (controller.getCpuUsage(), 0.0f);
}

// The log takes the size of each block, a host's block cut in pieces too, and times every block, one answered with silence too.
TEST_F (Rendering, TheDebugLogTakesTheSizeOfEachBlockAndTimesEveryOne)
{
    // The clock is a lambda without captures, so what it reads must be static. Both values are
    // atomic because the clock is also read on the thread that renders the locked block.
    static std::atomic<double> now { 0.0 }, step { 0.0 };
    auto& logger = controller.getDebugLogger();
    logger.setClock ([] () noexcept { return now = now + step; });
    controller.setBufferSpecifications (48000.0, 64);
    logger.startLogging();

    // The change from 64 to 40 samples is what the BufferSizeChange entry below reports.
    controller.render (64);
    controller.render (40);

    {
        // Each reading of the clock is now ten blocks later.
        step = 10.0 * 64.0 * 1000.0 / 48000.0;
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::AudioLock);
        std::thread ([&] { EXPECT_EQ (describeBlock (controller.render (40)), '_'); }).join();
        // Time stands still again, so that nothing after the late block can look slow and the
        // warning below belongs to the silent one.
        step = 0.0;
    }

    logger.flush();
    const auto log = logger.getLogFile().loadFileAsString();
    logger.stopLogging();
    EXPECT_TRUE (log.contains ("### BufferSizeChange\n- Time: **")) << log;
    EXPECT_TRUE (log.contains ("- Old: **64**  \n- New: **40**  \n")) << log;
    EXPECT_TRUE (log.contains ("### PerformanceWarning\n- Time: **")) << log;
    EXPECT_TRUE (log.contains ("- Location: `Master Chain::MainRenderCallback`")) << log;
}

TEST_F (Rendering, ABlockAllocatesNothing)
{
    struct OfflineAware : GainEffect, NonRealtimeProcessor
    {
        using GainEffect::GainEffect;
        // Adds a number that the count of rendered blocks can't reach here, so that one counter
        // shows both: 1003 means three blocks and exactly one change to offline mode.
        void nonRealtimeModeChanged (bool isNonRealtime) override { numCalls += isNonRealtime ? 1000 : 0; }
    };

    auto& effect = addEffect<OfflineAware> ("Effect");
    // Extra channels, oversampling, offline mode, a host tempo and a running preview are switched
    // on together, so that the guarded blocks run through all of these paths.
    root.getMatrix().setNumSourceChannels (4);
    controller.setMinimumSampleRate (96000.0);
    controller.setBufferSpecifications (48000.0, 64);
    controller.getSampleManager().setNonRealtime (true);
    playHead().setBpm (90.0);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    controller.getPreviewPlayer().setBufferToPlay (buffer, 48000.0);
    juce::MidiBuffer midi;

    std::thread (
        [&]
        {
            // The guard starts before the first block, so work that is done only once, such as
            // passing on the offline mode, may not allocate either. The buffers were made outside
            // it.
            const AllocationGuard guard;

            for (int i = 0; i < 3; ++i)
                controller.renderBlock (buffer, midi);
        })
        .join();

    EXPECT_EQ (effect.numCalls, 1003);
}

TEST_F (Rendering, MidiInputIsDroppedAndOutputIsTimed)
{
    auto& effect = addEffect ("Effect");
    controller.setBufferSpecifications (48000.0, 64);
    Recorder<int> sizes (controller.getBlockSizeBroadcaster());

    VexaEvent event (VexaEvent::Type::NoteOn, 60, 100);
    // Sample 100 lies beyond the first block of 64, so the event has to wait and comes out in the
    // second one at 100 - 64 = 36.
    event.setTimestamp (100);
    controller.sendToMidiOut (event);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi (juce::MidiMessage::noteOn (1, 30, 1.0f));
    controller.renderBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    // The note from the host is removed from the buffer and doesn't reach the effect. An offline
    // render, tested below, does deliver it.
    EXPECT_TRUE (effect.events.isEmpty());

    controller.renderBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (midi.getFirstEventTime(), 36);

    controller.allNotesOff();
    controller.render (32);
    EXPECT_EQ (effect.events.getEvent (0).getType(), VexaEvent::Type::AllNotesOff);
    // Two blocks of 64 are reported once, as the size is sent only when it changes.
    EXPECT_THAT (sizes.values, ElementsAre (64, 32));
}

TEST_F (Rendering, AnOfflineRenderPassesTheSuspensionWithItsEvents)
{
    auto& effect = addEffect ("Half", 0.5f);
    controller.setBufferSpecifications (48000.0, 64);
    const SuspendHelpers::ScopedTicket ticket (&controller);
    EXPECT_EQ (describeBlock (controller.render (64)), '_');

    std::thread (
        [&]
        {
            // Rendering during the suspension is tied to this thread's id. It is withdrawn before
            // the thread ends, since a system may give the id to a later thread.
            killState.setOfflineRenderThread (juce::Thread::getCurrentThreadId());
            auto buffer = controller.render (64);
            juce::MidiBuffer midi (juce::MidiMessage::noteOn (1, 30, 1.0f));
            controller.renderBlock (buffer, midi);
            // The same buffer passes the effect twice: 1.0 becomes 0.5 in the first render and
            // 0.25 in the second.
            EXPECT_EQ (buffer.getSample (0, 0), 0.25f);
            killState.setOfflineRenderThread (nullptr);
        })
        .join();

    EXPECT_EQ (effect.events.getEvent (0).getNoteNumber(), 30);
}

TEST_F (Rendering, TheTempoResolves)
{
    struct Case
    {
        // A host tempo of -1 stands for no play head, and an override of -1 for none set.
        double host, userOverride;
        bool linked;
        SyncMode mode;
        double expected;
        bool answers = true; ///< A play head that answers nothing counts as one at the default tempo.
    };

    controller.setBufferSpecifications (48000.0, 64);

    // Unlinked, the override of 90 beats the host's 140. Linked, the sync mode decides, and with
    // PreferExternal a silent play head still counts as the host: the result is 120, not 90. A
    // host tempo of 0 is treated as no tempo and gives 120 too.
    for (const auto& c :
         { Case { -1, -1, false, SyncMode::Inactive, 120 }, Case { -1, 90, true, SyncMode::Inactive, 90 },
           Case { 140, -1, false, SyncMode::Inactive, 140 }, Case { 140, 90, false, SyncMode::Inactive, 90 },
           Case { 140, 90, true, SyncMode::PreferExternal, 140 }, Case { 140, 90, true, SyncMode::PreferInternal, 90 },
           Case { 140, -1, false, SyncMode::InternalOnly, 140 }, Case { 0, -1, false, SyncMode::Inactive, 120 },
           Case { 140, 90, true, SyncMode::PreferExternal, 120, false }, Case { 140, 90, false, SyncMode::PreferExternal, 90, false } })
    {
        // This call also switches the play head on and creates the position, so the two lines that
        // take them away again have to come after it.
        playHead().setBpm (c.host);
        controller.testHost.hasPlayHead = c.host >= 0;

        if (! c.answers)
            controller.testHost.position.reset();
        controller.getSettingManager().globalBPM = c.userOverride;
        controller.getInternalClock().setLinkBpmToSyncMode (c.linked);
        controller.getInternalClock().setSyncMode (c.mode);
        controller.render (64);
        EXPECT_EQ (controller.getBpm(), c.expected);
    }
}

TEST_F (Rendering, ListenersFollowTheHostsTransport)
{
    controller.setMinimumSampleRate (192000.0);
    controller.setBufferSpecifications (48000.0, 480);
    controller.getInternalClock().setSyncMode (SyncMode::ExternalOnly);

    TransportLog listener;
    controller.addTempoListener (&listener);
    controller.addTransportListener (&listener);
    EXPECT_THAT (listener.take(), ElementsAre ("tempo 120", "4/4", "stop"));

    playHead().setBpm (60.0);
    playHead().setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
    // At 60 beats per minute a block of 480 samples lasts 0.01 quarters. This position puts beat 3
    // in the middle of the block, from 2.995 to 3.005.
    playHead().setPpqPosition (2.995);
    controller.render (480);
    listener.take();

    playHead().setIsPlaying (true);
    controller.render (480);
    // Beat 3 is not reported yet, because the block starts before it. It follows with the next
    // piece, whose start at 3.005 lies behind the beat.
    EXPECT_THAT (listener.take(), ElementsAre ("play"));

    // The second piece of a host block lies further on, whatever the oversampling.
    playHead().setPpqPositionOfLastBarStart (3.0);
    auto buffer = juce::AudioBuffer<float> (2, 480);
    buffer.clear();
    juce::MidiBuffer midi;
    controller.renderBlock (buffer, midi, 480);
    EXPECT_NEAR (controller.getLastPosition().ppqPosition, 3.005, 1.0e-9);
    EXPECT_EQ (controller.getLastPosition().timeSigNumerator, 3);
    EXPECT_THAT (listener.take(), ElementsAre ("bar 3"));

    playHead().setPpqPosition (4.5);
    controller.render (480);
    // After 3.005 the host should go on close by, so 4.5 is a jump. Beat 4 is no new bar, as the
    // bar started at 3 and has three beats.
    EXPECT_THAT (listener.take(), ElementsAre ("jump", "beat 4"));
    EXPECT_TRUE (controller.isHostPlaying());
}

TEST_F (Rendering, TheInternalClockKeepsTimeUnderOversampling)
{
    controller.setMinimumSampleRate (96000.0);
    controller.setBufferSpecifications (48000.0, 480);
    auto& clock = controller.getInternalClock();
    clock.setSyncMode (SyncMode::InternalOnly);
    clock.setGrid (true, 5);
    clock.changeState (0, true, true);

    TransportLog listener;
    controller.addTransportListener (&listener);

    // The blocks add up to 52800 host samples, 1.1 seconds or 2.2 quarters at 120 beats per
    // minute. If the clock counted the doubled samples, it would get to 4.4 and report beats 3 and
    // 4 as well.
    for (int i = 0; i < 110; ++i)
        controller.render (480);

    EXPECT_THAT (listener.log, UnorderedElementsAre ("grid 0", "grid 1", "grid 2", "beat 1", "beat 2"));
}

TEST_F (Rendering, WithoutAHostPositionTheClockStepsOnItsOwnCount)
{
    struct StepLog : TempoListener
    {
        // A timestamp counts from the start of its block. With the start added, steps can be
        // compared as positions since the clock was started.
        void onGridChange (int index, std::uint16_t timestamp, bool) override { steps.emplace_back (index, blockStart + timestamp); }

        int blockStart = 0;
        std::vector<std::pair<int, int>> steps;
    };

    struct Case
    {
        SyncMode mode;
        bool offline; ///< Otherwise the play head answers nothing.
    };

    controller.setBufferSpecifications (48000.0, 512);
    auto& clock = controller.getInternalClock();
    clock.setGrid (true, 8); // 12000 samples at 120 beats per minute

    for (const auto& c :
         { Case { SyncMode::SyncInternal, false }, Case { SyncMode::SyncInternal, true }, Case { SyncMode::PreferExternal, false } })
    {
        controller.testHost.hasPlayHead = true;
        controller.testHost.position.reset();
        killState.setOfflineRenderThread (c.offline ? juce::Thread::getCurrentThreadId() : nullptr);
        clock.setSyncMode (c.mode);

        // Played, stopped and started again at once: the clock's own stop is no host's.
        for (const auto start : { true, false })
        {
            clock.changeState (0, true, start);
            controller.render (512);
        }

        StepLog log;
        controller.addTransportListener (&log);
        ASSERT_TRUE (clock.changeState (0, true, true));

        // The loop variable is the log's own block start, so it is right while the block renders.
        // Step 1 at sample 12000 is reported in the block that starts at 11776, with a timestamp
        // of 224.
        for (; log.blockStart < 50000; log.blockStart += 512)
            controller.render (512);

        EXPECT_THAT (log.steps, ElementsAre (Pair (0, 0), Pair (1, 12000), Pair (2, 24000), Pair (3, 36000), Pair (4, 48000)))
            << "mode " << (int) c.mode << (c.offline ? ", offline" : ", silent play head");

        // The log dies with this pass, so it has to be taken off the controller first. The offline
        // thread and the clock are put back so that the next case starts from a stopped, live
        // state.
        controller.removeTransportListener (&log);
        killState.setOfflineRenderThread (nullptr);
        clock.changeState (0, true, false);
        controller.render (512);
    }
}

TEST_F (Rendering, APreviewIsHeardAndReportsItsEnd)
{
    struct Listener : BufferPreviewListener
    {
        void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&) override { states += isPlaying ? '+' : '-'; }
        std::string states;
    } listener;

    controller.setBufferSpecifications (48000.0, 512);
    auto& player = controller.getPreviewPlayer();
    player.addPreviewListener (&listener);
    // A stop is reported even when nothing plays. This is the first "-" in the states below.
    player.stopBufferToPlay();

    juce::AudioBuffer<float> ramp (1, 300);

    for (int i = 0; i < 300; ++i)
        ramp.setSample (0, i, (float) i);

    auto played = 0;
    player.setBufferToPlay (ramp, 24000.0, [&] (int position) { played = position; });
    // At half the rate of the output, sample 21 lies at 10.5 in the ramp, which is added to the
    // input of 1.0. The ramp has one channel but is heard on the second one too.
    EXPECT_EQ (controller.render (512).getSample (1, 21), 1.0f + 10.5f);
    EXPECT_EQ (played, 256);
    // After 256 of 300 samples, 44 are left, which last 88 output samples. At sample 100 only the
    // input remains.
    EXPECT_EQ (controller.render (512).getSample (0, 100), 1.0f);
    EXPECT_EQ (player.getPreviewPosition(), -1.0);
    EXPECT_TRUE (pumpUntil ([&] { return listener.states == "-+-"; }));

    juce::AudioBuffer<float> steady (2, 48000);
    steady.clear();
    juce::FloatVectorOperations::fill (steady.getWritePointer (0), 1.0f, 48000);
    player.setBufferToPlay (steady, 48000.0);
    player.stopBufferToPlay();
    // No messages are pumped here: start and stop are reported within the calls. The sound takes
    // longer, and with an input of 0.0 the next block still carries the end of the preview.
    EXPECT_EQ (listener.states, "-+-+-");
    EXPECT_EQ (describeBlock (controller.render (512, 0.0f)), '>');
    controller.render (512);
    EXPECT_EQ (player.getPreviewPosition(), -1.0);
}

TEST_F (Rendering, ALongPreviewIsInstalledByTheLoadingThreadWhileAudioRuns)
{
    struct Listener : BufferPreviewListener
    {
        explicit Listener (MainController& owner) : controller (owner) {}

        void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& buffer) override
        {
            if (isPlaying)
            {
                // Starts may be reported on the loading thread while the test reads the list on
                // its own, so both sides take the lock.
                const std::scoped_lock guard (lock);
                starts.emplace_back (buffer.getNumSamples(), controller.getKillStateHandler().getCurrentThread());
            }
        }

        std::vector<std::pair<int, TargetThread>> getStarts()
        {
            const std::scoped_lock guard (lock);
            return starts;
        }

        MainController& controller;
        std::mutex lock;
        std::vector<std::pair<int, TargetThread>> starts;
    } listener (controller);

    controller.setBufferSpecifications (48000.0, 512);
    auto& player = controller.getPreviewPlayer();
    player.addPreviewListener (&listener);

    // The longest buffer that is installed directly, and one with a single sample more, which goes
    // to the loading thread.
    juce::AudioBuffer<float> longest (1, 400000), tooLong (1, 400001);
    longest.clear();
    tooLong.clear();

    {
        TestAudioThread audio (controller);
        player.setBufferToPlay (longest, 48000.0);
        EXPECT_THAT (listener.getStarts(), ElementsAre (Pair (400000, TargetThread::MessageThread)));

        player.setBufferToPlay (tooLong, 48000.0);
        ASSERT_TRUE (pumpUntil ([&] { return listener.getStarts().size() == 2; }));
        EXPECT_EQ (listener.getStarts()[1], std::pair (400001, TargetThread::SampleLoadingThread));

        // The loading thread itself installs it at once.
        std::atomic<bool> atOnce { false };
        const auto installFromTheLoadingThread = [&]
        {
            player.setBufferToPlay (tooLong, 48000.0);
            atOnce = listener.getStarts().size() == 3;
        };

        killState.deferToThread (&root, job (installFromTheLoadingThread), TargetThread::SampleLoadingThread);
        // The job refers to variables of this scope, so it has to be finished before the scope is
        // left.
        ASSERT_TRUE (waitForLoader());
        EXPECT_TRUE (pumpUntil ([&] { return atOnce.load(); }));
        player.stopBufferToPlay();
    }

    player.removePreviewListener (&listener);
}

TEST_F (Rendering, AHostThatStopsCallingCountsAsBypass)
{
    controller.setBufferSpecifications (44100.0, 512);
    auto& handler = controller.getPluginBypassHandler();
    Recorder<bool> states (handler.getBroadcaster());

    // Ten blocks of 512 at 44100 last 116.1 milliseconds. Counted from the block at 5010, 5126 is
    // 116 and still within that, 5127 is 117 and counts as bypass. The update at 5005 carries a
    // time before the last block and must not be taken for a long gap.
    handler.update (5000);
    handler.blockArrived (5010);
    handler.update (5005);
    handler.update (5126);
    EXPECT_THAT (states.values, IsEmpty());

    handler.update (5127);
    // Another late update repeats nothing, and neither does the one at 6030: the state is sent
    // only when it changes.
    handler.update (6000);
    handler.blockArrived (6010);
    handler.update (6020);
    handler.update (6030);
    EXPECT_THAT (states.values, ElementsAre (true, false));
}

TEST_F (Rendering, ABlockThatNobodyWatchedIsNotCounted)
{
    controller.setBufferSpecifications (44100.0, 512);
    auto& handler = controller.getPluginBypassHandler();

    {
        Recorder<bool> first (handler.getBroadcaster());
        handler.update (5000);
        // No block has arrived at all, so the gap is counted from the first update: 200
        // milliseconds are more than the 116.1 allowed.
        handler.update (5200);
        EXPECT_THAT (first.values, ElementsAre (true));
        handler.getBroadcaster().removeListener (&first);
    }

    // With no listener registered this block leaves the state at bypass. Only the block at 5320,
    // which arrives while the second recorder listens, ends it.
    handler.blockArrived (5300);
    Recorder<bool> second (handler.getBroadcaster());
    handler.update (5310);
    EXPECT_THAT (second.values, IsEmpty());

    handler.blockArrived (5320);
    handler.update (5330);
    EXPECT_THAT (second.values, ElementsAre (false));
}
} // namespace
} // namespace vexa::test
