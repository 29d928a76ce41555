/*
 * Plays and records files through the nodes' own processing and compares the result with samples
 * worked out from the file's contents. The fixture owns one audio file and the updater that it
 * reports through, and binding hands the file to the current node. A test loads content, creates
 * and prepares a node, binds the file, sets parameters and then renders blocks or frames.
 * Recordings travel the other way and reach the file on a tick of the message loop, so the
 * recorder tests pump it before they look. The last test drives the tempo syncer alone, without a
 * node.
 */
#include "base/async/PooledUIUpdater.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "nodes/library/NodeFixture.h"
#include "nodes/library/core/FilePlayer.h"
#include "nodes/library/core/Granulator.h"
#include "nodes/library/core/Recorder.h"
#include "nodes/library/core/StretchPlayer.h"
#include "nodes/runtime/DllBoundaryTempoSyncer.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace nodalis
{
namespace
{
using namespace vexa::test;
using nodalis::test::Node;
using nodalis::test::silence;
using plyx::ExternalData;
using vexa::MultiChannelAudioBuffer;

/** A ramp over the file, so that each place reads its own value. */
juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples)
{
    // Sample i of n holds i / n plus the channel number: of 1000 samples, number 200 of channel 1
    // is 1.2. An output value thus tells both the place and the channel that it was read from.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) i / (float) numSamples + (float) c);

    return buffer;
}

struct AudioFileNode : Node
{
    AudioFileNode() { file->setGlobalUIUpdater (&updater); }

    // Tests that load other content for the same node bind again afterwards.
    void bind() { node.setExternalData (ExternalData (file.get()), 0); }

    /** Waits for this many ticks of the updater. */
    void waitForTicks (int count)
    {
        struct Counter : vexa::PooledUIUpdater::SimpleTimer
        {
            using SimpleTimer::SimpleTimer;
            void timerCallback() override { ++ticks; }
            int ticks = 0;
        } counter (&updater);

        // The count starts when the timer is made, so ticks from before the call don't count.
        ASSERT_TRUE (pumpUntil ([&] { return counter.ticks >= count; }));
    }

    // Declared before the file, which is given its address, so that it is destroyed after the
    // file.
    vexa::PooledUIUpdater updater;
    juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer> file { new MultiChannelAudioBuffer() };
};

TEST_F (AudioFileNode, ARecordingOfTheSetLengthReachesTheFileOnATick)
{
    auto& recorder = create<core::recorder> (44100.0, 512, 2);
    bind();
    // 1000 ms at 44100 Hz are 44100 samples. The buffer is resized on the message thread, so the
    // ticks come before the start of the recording.
    set ("RecordingLength", 1000.0);
    waitForTicks (2);

    set ("State", 1.0);
    const auto input = makeRamp (2, 44100);
    int numFrames = 0;

    // The limit on the frames ends the loop even if the recorder doesn't fill up.
    while (recorder.getState() == core::recorder::State::Recording && numFrames < 50000)
    {
        auto block = silence (2, 512);

        // The last block runs past the input, and its rest stays silent.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512 && numFrames + i < 44100; ++i)
                block.setSample (c, i, input.getSample (c, numFrames + i));

        process (block);
        numFrames += 512;
    }

    EXPECT_EQ (recorder.getState(), core::recorder::State::Full);
    // 86 whole blocks hold 44032 samples, so the 87th brings the last 68 and the recorder drops
    // what follows them.
    EXPECT_EQ (numFrames / 512, 44100 / 512 + 1);
    // Full means that the samples are complete but not handed over; the tick that hands them over
    // sets Idle.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == core::recorder::State::Idle; }));

    EXPECT_EQ (file->getBuffer().getNumSamples(), 44100);
    EXPECT_EQ (file->getSampleRate(), 44100.0);
    EXPECT_EQ (file->getBuffer().getSample (1, 30000), input.getSample (1, 30000));
}

TEST_F (AudioFileNode, APlayerAddsTheFileLoopedAndAtTheRatio)
{
    file->loadFromEmbeddedData (makeRamp (2, 1000), 44100.0);
    create<core::file_player<1>> (44100.0, 512, 2);
    bind();

    const auto out = process (makeConstant (2, 1500, 0.5f));
    // The file is added to the input, so sample 10 is 0.5 + 0.01. Sample 1200 has gone round the
    // loop once and reads place 200.
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.5f + 10.0f / 1000.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 1200), 0.5f + 1.0f + 200.0f / 1000.0f);

    // Takes the player back to the start, so that at a ratio of 2 output sample 100 reads file
    // sample 200.
    node.reset();
    set ("FreqRatio", 2.0);
    const auto faster = process (silence (1, 400));
    EXPECT_FLOAT_EQ (faster.getSample (0, 100), 200.0f / 1000.0f);
    EXPECT_FLOAT_EQ (faster.getSample (0, 300), 600.0f / 1000.0f);

    // In this mode the input is the place to read, from 0 to 1 over the file: 0.5 reads sample
    // 500. The input itself is not added.
    set ("PlaybackMode", 1.0);
    auto middle = process (makeConstant (2, 4, 0.5f));
    EXPECT_FLOAT_EQ (middle.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (middle.getSample (1, 0), 1.5f);
}

TEST_F (AudioFileNode, APlayerGoesOnLoopingPastTheFilePlacesThatAWholeNumberHolds)
{
    // A file at a rate far above the playback's reaches the places beyond 2^31 file samples within a second, as hours of
    // playback at common rates do.
    file->loadFromEmbeddedData (makeRamp (1, 1000), 1.0e9);
    create<core::file_player<1>> (44100.0, 512, 1);
    bind();
    set ("FreqRatio", 2.0);

    // About 45351 file samples for each output sample, so 2^31 is reached after some 47352 of
    // them, and the 2000 on top go past it.
    const auto fileStep = 2.0 * 1.0e9 / 44100.0;
    const auto numSamples = (int) (std::ldexp (1.0, 31) / fileStep) + 2000;
    const auto out = process (silence (1, numSamples));

    // One place early on and two beyond 2^31.
    for (const auto n : { 1000, numSamples - 1000, numSamples - 11 })
    {
        const auto place = std::fmod (n * fileStep, 1000.0);

        // Between the last sample and the first, interpolation falls from 0.999 to 0 and doesn't
        // follow the ramp, so those places are left out.
        if (place < 999.0)
        {
            // The tolerance is one file sample, as neighbours in the ramp differ by 1 / 1000.
            EXPECT_NEAR (out.getSample (0, n), place / 1000.0, 1.0e-3) << n;
        }
    }

    // Modulo the file's length the step is about 351 samples, so 64 outputs spread over the whole
    // ramp and some must exceed 0.5. A player stuck at the start would not.
    const auto last = out.getMagnitude (0, numSamples - 64, 64);
    EXPECT_GT (last, 0.5f) << "the ramp still plays";
}

TEST_F (AudioFileNode, APlayerWithoutAFilePassesItsInputOrSilenceAndFollowsTheFileRate)
{
    create<core::file_player<1>> (44100.0, 512, 2);
    // No file is bound yet: the looping mode leaves the input as it is, while the mode that reads
    // its input as a place gives silence.
    EXPECT_EQ (process (makeConstant (2, 8, 0.5f)).getSample (0, 4), 0.5f);

    set ("PlaybackMode", 1.0);
    EXPECT_EQ (process (makeConstant (2, 8, 0.5f)).getMagnitude (0, 8), 0.0f);

    set ("PlaybackMode", 0.0);
    file->loadFromEmbeddedData (makeRamp (1, 48000), 48000.0);
    bind();
    const auto out = process (silence (1, 100));
    // 50 output samples advance 50 * 48000 / 44100 = 54.4 file samples, and the ramp divides by
    // its 48000 samples.
    EXPECT_NEAR (out.getSample (0, 50), 50.0 * 48000.0 / 44100.0 / 48000.0, 1.0e-6);
    // The node was prepared for two channels, and a block of three comes back unchanged.
    EXPECT_EQ (getLargestDifference (process (makeConstant (3, 8, 0.5f)), makeConstant (3, 8, 0.5f)), 0.0f);
}

TEST_F (AudioFileNode, APlayerRenderingFramesShowsWhereItPlaysEvery1024Frames)
{
    file->loadFromEmbeddedData (makeRamp (1, 5000), 44100.0);
    create<core::file_player<1>> (44100.0, 512, 1);
    bind();

    const auto shown = [this] { return file->getUpdater().getLastDisplayValue(); };
    const auto render = [this] (int numFrames)
    {
        // Goes through processFrame, so the count of 1024 has to build up over single calls and
        // not come from a block's size.
        for (int i = 0; i < numFrames; ++i)
        {
            std::array frame { 0.0f };
            node.processFrame (frame);
        }
    };

    // Each time before the frame that it plays at that place.
    const auto before = shown();
    render (1023);
    EXPECT_EQ (shown(), before);
    render (1);
    // The 1024th frame plays place 1023, counted from 0. The file is longer than the 2048 frames
    // rendered here, so no place wraps.
    EXPECT_EQ (shown(), 1023.0f);
    render (1023);
    EXPECT_EQ (shown(), 1023.0f);
    render (1);
    EXPECT_EQ (shown(), 2047.0f);
}

TEST_F (AudioFileNode, APlayerInMidiModeStartsEachNoteAtItsPitch)
{
    file->loadFromEmbeddedData (makeRamp (1, 1000), 44100.0);
    create<core::file_player<1>>();
    set ("PlaybackMode", 2.0);
    bind();

    // In this mode nothing plays before a note.
    EXPECT_EQ (process (silence (1, 8)).getMagnitude (0, 8), 0.0f);

    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 72, 100);
    node.handleVexaEvent (note);
    const auto out = process (silence (1, 8));
    // Note 72 plays the file at its own speed, one file sample for each output sample.
    EXPECT_FLOAT_EQ (out.getSample (0, 4), 4.0f / 1000.0f);
}

TEST_F (AudioFileNode, ANewFileInMidiModeStartsEveryHeldNoteAgainOnIt)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    file->loadFromEmbeddedData (makeRamp (1, 1000), 44100.0);
    create<core::file_player<numPolyphonicVoices>> (44100.0, 512, 1);
    set ("PlaybackMode", 2.0);
    bind();

    const auto play = [this] (int voice, bool withNote)
    {
        // The scope makes this voice the current one, and it has to cover both the note and the
        // rendering.
        const Scope scope (handler, voice);

        if (withNote)
        {
            vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 72, 100);
            node.handleVexaEvent (note);
        }

        return process (silence (1, 8)).getSample (0, 4);
    };

    EXPECT_FLOAT_EQ (play (3, true), 4.0f / 1000.0f);

    // The held voice has played 8 samples by now. Going on from there in the new file would give
    // 12 / 500 at index 4, and starting again gives 4 / 500.
    file->loadFromEmbeddedData (makeRamp (1, 500), 44100.0);
    bind();

    EXPECT_FLOAT_EQ (play (3, false), 4.0f / 500.0f) << "the held note plays the new file from its start";
    EXPECT_EQ (play (4, false), 0.0f) << "a voice that had no note waits for one";
    // The voice goes on from place 8, so index 4 reads place 12: the new file restarts it once,
    // not on each block.
    EXPECT_FLOAT_EQ (play (3, false), 12.0f / 500.0f);
    EXPECT_FLOAT_EQ (play (3, true), 4.0f / 500.0f) << "the next note plays the new file from its start";
}

/** "Gate" off stops the player where it is, and on starts it again from the start of the file. */
TEST_F (AudioFileNode, APlayersGateStopsItAndStartsItAgainFromTheStart)
{
    file->loadFromEmbeddedData (makeRamp (1, 1000), 44100.0);
    create<core::file_player<1>> (44100.0, 512, 1);
    bind();

    EXPECT_FLOAT_EQ (process (silence (1, 100)).getSample (0, 50), 50.0f / 1000.0f);

    set ("Gate", 0.0);
    // While the gate is off the input passes unchanged, with nothing of the file added.
    EXPECT_EQ (getLargestDifference (process (makeConstant (1, 100, 0.25f)), makeConstant (1, 100, 0.25f)), 0.0f);

    set ("Gate", 1.0);
    // Had the player gone on from where it stopped, this would read 110 / 1000.
    EXPECT_FLOAT_EQ (process (silence (1, 100)).getSample (0, 10), 10.0f / 1000.0f);
}

/** "Signal in" holds the end samples for places before the start and past the end, with no reading beyond them. */
TEST_F (AudioFileNode, APlayerFollowingItsInputHoldsTheEndSamplesOutsideTheFile)
{
    file->loadFromEmbeddedData (makeRamp (2, 1000), 44100.0);
    create<core::file_player<1>> (44100.0, 512, 2);
    set ("PlaybackMode", 1.0);
    bind();

    // The inputs stand for file places -0.5, -3000, 1500 and 250. The first is less than one
    // sample before the start, where interpolation would reach for index -1; the third is held at
    // the last sample, 0.999.
    for (const auto& [input, left] : { std::pair { -0.0005f, 0.0f }, { -3.0f, 0.0f }, { 1.5f, 0.999f }, { 0.25f, 0.25f } })
    {
        const auto out = process (makeConstant (2, 4, input));
        EXPECT_FLOAT_EQ (out.getSample (0, 1), left) << input;
        EXPECT_FLOAT_EQ (out.getSample (1, 1), left + 1.0f) << input;
    }
}

TEST_F (AudioFileNode, AModeChangeStartsEveryVoiceAgainAsItIsNextRendered)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    file->loadFromEmbeddedData (makeRamp (1, 1000), 44100.0);
    create<core::file_player<numPolyphonicVoices>> (44100.0, 512, 1);
    bind();

    const auto firstSampleOf = [this] (int voice)
    {
        const Scope scope (handler, voice);
        return process (silence (1, 100)).getSample (0, 0);
    };

    for (const auto voice : { 3, 4 })
        EXPECT_FLOAT_EQ (firstSampleOf (voice), 0.0f) << voice;

    // Voice 4 has rendered one block of 100 samples and reads place 100 next, whatever voice 3
    // did.
    EXPECT_FLOAT_EQ (firstSampleOf (4), 0.1f) << "each voice goes on from its own place";

    // No voice is current here, so the change can't reset just one. The voices stand at 100 and
    // 200 and go back to 0 as each is rendered.
    set ("PlaybackMode", 0.0);

    for (const auto voice : { 3, 4 })
        EXPECT_FLOAT_EQ (firstSampleOf (voice), 0.0f) << voice;
}

TEST_F (AudioFileNode, AGrainFadesInOverAQuarterOfItsLengthAndNothingPlaysWhileTheFileIsWritten)
{
    auto& granulator = create<core::granulator>();
    const auto timing = granulator.getTiming();
    ASSERT_EQ (timing.grainLength, 3528.0);
    // Half the grain length, so neighbouring grains overlap by half.
    ASSERT_EQ (timing.spacing, 1764);
    file->loadFromEmbeddedData (makeConstant (2, 10000, 0.5f), 44100.0);
    bind();
    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 64, 100);
    node.handleVexaEvent (note);

    // While another thread writes the file, the grains' samples are not read, and nothing is added.
    {
        const vexa::SpinReadWriteLock::ScopedWriteLock writing (file->getDataLock());
        // Processing runs on another thread because the lock lets its own writer read, and on this
        // thread the grains would sound. The join keeps the lock held until the block is done.
        std::thread ([&] { EXPECT_EQ (process (silence (2, 4096)).getMagnitude (0, 4096), 0.0f); }).join();
    }

    // The first grain starts once a spacing has passed, untransposed and in the middle: its envelope rises by a
    // quarter of its length, squared, and then holds.
    const auto out = process (silence (2, 4096));
    // A quarter of 3528 is 882 samples. The block rendered under the lock did not count towards
    // the spacing, so the first grain starts at 1764 of this one.
    const auto start = timing.spacing, fade = (int) timing.grainLength / 4;
    EXPECT_EQ (out.getMagnitude (0, 0, start), 0.0f);

    for (const auto j : { 0, 1, fade / 2, fade - 1 })
    {
        // Halfway, at j = 441, the envelope is 0.5 and its square 0.25, so the grain plays the
        // file's 0.5 at a quarter of its level, times the gain compensation.
        const auto envelope = (float) j / (float) fade;
        EXPECT_NEAR (out.getSample (0, start + j), 0.5f * envelope * envelope * timing.gainCompensation, 1.0e-4f) << j;
        EXPECT_EQ (out.getSample (1, start + j), out.getSample (0, start + j)) << j;
    }

    // Past the fade, and well before the second grain, which starts 1764 samples after the first:
    // only one grain sounds.
    EXPECT_FLOAT_EQ (out.getSample (0, start + fade + 10), 0.5f * timing.gainCompensation);
}

TEST_F (AudioFileNode, GrainsFollowTheirSpacingAndStayInsideTheFile)
{
    auto& granulator = create<core::granulator>();
    const auto timing = granulator.getTiming();
    EXPECT_EQ (timing.grainLength, 3528.0);
    EXPECT_EQ (timing.spacing, 1764);
    EXPECT_FLOAT_EQ (timing.gainCompensation, std::pow (0.5f, 0.3f));

    set ("Density", 1.0);
    EXPECT_EQ (granulator.getTiming().spacing, 400);
    set ("Density", 0.0);

    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 64, 100);

    // A grain of 3528 samples doesn't fit into a file of 2000, so that one stays silent. With 5000
    // it fits even at the last position, as long as its start is held back from the end.
    for (const auto& [length, sounds] : { std::pair { 2000, false }, { 5000, true } })
    {
        file->loadFromEmbeddedData (makeConstant (2, length, 0.5f), 44100.0);
        bind();
        set ("Position", 1.0);
        node.handleVexaEvent (note);

        const auto out = process (silence (2, 8192));
        EXPECT_EQ (out.getMagnitude (0, 8192) > 0.0f, sounds) << length;
        EXPECT_LE (out.getMagnitude (0, 8192), 2.0f) << length;
    }

    // A block with one channel gets no grains.
    EXPECT_EQ (process (silence (1, 64)).getMagnitude (0, 64), 0.0f);
}
TEST_F (AudioFileNode, AStretchPlayerConsumesTheFileAtItsRatioOrTheHostsTempo)
{
    const auto playedTo = [this] { return file->getUpdater().getLastDisplayValue(); };

    file->loadFromEmbeddedData (makeNoise (2, 88200, 11), 44100.0);
    create<core::stretch_player<1>> (44100.0, 512, 2);
    bind();
    set ("TimeRatio", 2.0);

    process (silence (2, 512));
    // At a ratio of 2 a block of 512 uses up 1024 file samples.
    EXPECT_EQ (playedTo(), 1024.0f);
    process (silence (2, 512));
    EXPECT_EQ (playedTo(), 2048.0f);
    // A mono block passes through a player prepared for stereo and doesn't move the position; the
    // check below goes on from 2048.
    EXPECT_EQ (getLargestDifference (process (makeConstant (1, 64, 0.5f)), makeConstant (1, 64, 0.5f)), 0.0f);

    set ("Enable", 0.0);
    process (silence (2, 512));
    // Without the stretching, a file at the playback's rate advances one sample for each output
    // sample.
    EXPECT_EQ (playedTo(), 2048.0f + 512.0f);

    plyx::Types::DllBoundaryTempoSyncer clock;
    clock.tempoChanged (90.0);
    // The node gets its clock through the poly handler that it is prepared with, so this one is
    // created and prepared here by hand.
    plyx::Types::PolyHandler withClock (false, &clock);

    auto& synced = node.create<core::stretch_player<1>>();
    node.getParameters().applyDefaults();
    node.prepare ({ 44100.0, 512, 2, &withClock });
    bind();
    set ("ClockSync", 1.0);
    // The file lasts two seconds, which is four beats at 120 bpm, and the host runs at 90: 90 /
    // 120 = 0.75.
    EXPECT_EQ (synced.getEffectiveRatio(), 0.75);

    const auto input = makeConstant (2, 512, 0.5f);
    // With the sync on but the transport stopped, the input passes unchanged.
    EXPECT_EQ (getLargestDifference (process (input), input), 0.0f);

    clock.onTransportChange (true, 0.0);
    process (silence (2, 512));
    // The restart at the beginning takes 4096 file samples, and the block then takes 512 * 0.75 =
    // 384.
    EXPECT_EQ (playedTo(), 4096.0f + 384.0f);
}
TEST_F (AudioFileNode, ARecorderPreparedForMoreChannelsGrowsItsBufferAtTheSameLength)
{
    auto& recorder = create<core::recorder> (44100.0, 512, 1);
    bind();
    set ("RecordingLength", 10.0);
    waitForTicks (2);

    // Prepares the same node again instead of creating another, so the length that was set has to
    // survive: 10 ms are 441 samples.
    node.prepare ({ 44100.0, 512, 2, &handler });
    waitForTicks (2);

    set ("State", 1.0);
    // One block is longer than the whole recording, so it starts and fills it in a single call.
    process (makeConstant (2, 512, 0.25f));
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == core::recorder::State::Idle; }));

    ASSERT_EQ (file->getBuffer().getNumChannels(), 2);
    EXPECT_EQ (file->getBuffer().getNumSamples(), 441);
    // The second channel exists only since the node was prepared again.
    EXPECT_EQ (file->getBuffer().getSample (1, 400), 0.25f);
    EXPECT_EQ (getLargestDifference (process (makeConstant (3, 8, 0.5f)), makeConstant (3, 8, 0.5f)), 0.0f);
}
TEST_F (AudioFileNode, ARecorderSwitchedOffStartsAgainAtItsFirstSampleAndOneOfNoLengthHandsOverNothing)
{
    auto& recorder = create<core::recorder> (44100.0, 512, 1);
    bind();
    // Binding a recorder turns these two sources of content off for the file.
    const auto deactivated = file->getDeactivatedXYZProviders();
    EXPECT_EQ (deactivated.size(), 2);
    EXPECT_TRUE (deactivated.contains ("SampleMap") && deactivated.contains ("SFZ"));

    set ("RecordingLength", 10.0);
    waitForTicks (2);

    set ("State", 1.0);
    process (makeConstant (1, 200, 0.25f));
    set ("State", 0.0);
    // Stopping early takes effect at once, with no tick and no handover of the 200 samples.
    EXPECT_EQ (recorder.getState(), core::recorder::State::Idle);
    // Rendered while idle, so no 0.75 may turn up in the file.
    process (makeConstant (1, 100, 0.75f));

    set ("State", 1.0);
    const auto ramp = makeRamp (1, 441);
    process (ramp);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == core::recorder::State::Idle; }));
    ASSERT_EQ (file->getBuffer().getNumSamples(), 441);
    // Had the write position been kept, the ramp would start at sample 200, behind the 0.25 of the
    // first attempt.
    EXPECT_EQ (getLargestDifference (file->getBuffer(), ramp), 0.0f) << "the second recording starts at the first sample";

    // With no length, a recording ends on its first frame.
    set ("RecordingLength", 0.0);
    waitForTicks (2);
    set ("State", 1.0);
    auto frame = std::array { 0.5f };
    node.processFrame (frame);
    EXPECT_EQ (recorder.getState(), core::recorder::State::Full);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == core::recorder::State::Idle; }));
    // The 441 samples of the earlier recording are no longer in the file either.
    EXPECT_EQ (file->getBuffer().getNumSamples(), 0);
}

/** A recorder whose buffer a test can hold, as a resize on the message thread does. */
struct HeldRecorder : core::recorder
{
    vexa::SpinReadWriteLock& getBufferLock() noexcept { return bufferLock; }
};

TEST_F (AudioFileNode, ARecorderDropsTheFramesThatMeetAResizeRatherThanWait)
{
    auto& recorder = create<HeldRecorder> (44100.0, 512, 1);
    bind();
    set ("RecordingLength", 10.0);
    waitForTicks (2);
    set ("State", 1.0);

    {
        // The writer's own thread may read, so another one holds it.
        std::promise<void> held, done;
        std::thread resize ([&]
                            {
                                const vexa::SpinReadWriteLock::ScopedWriteLock guard (recorder.getBufferLock());
                                held.set_value();
                                done.get_future().wait();
                            });
        held.get_future().wait();
        // If the recorder waited for the lock this call would not return, since the thread lets go
        // only after done is set below.
        process (makeConstant (1, 200, 0.25f));
        auto frame = std::array { 0.25f };
        recorder.processFrame (frame);
        done.set_value();
        resize.join();
    }

    EXPECT_EQ (recorder.getState(), core::recorder::State::Recording);
    const auto ramp = makeRamp (1, 441);
    process (ramp);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getState() == core::recorder::State::Idle; }));
    // The 201 frames that met the lock were dropped without moving the write position, so the ramp
    // fills the file from its first sample.
    EXPECT_EQ (getLargestDifference (file->getBuffer(), ramp), 0.0f);
}

TEST_F (AudioFileNode, AStretchedFileKeepsItsPitch)
{
    file->loadFromEmbeddedData (makeSine (2, 88200, 441.0, 44100.0), 44100.0);
    create<core::stretch_player<1>> (44100.0, 512, 2);
    bind();
    set ("TimeRatio", 2.0);
    // Off and on again restarts the player at the new ratio.
    set ("Gate", 0.0);
    set ("Gate", 1.0);

    // Keeps 40 of the 60 blocks, as the first 20 are left for the stretcher to settle. All 60 use
    // 61440 of the 88200 file samples, so the loop's end doesn't disturb the count.
    juce::AudioBuffer<float> heard (1, 512 * 40);

    for (int block = 0; block < 60; ++block)
    {
        auto out = process (silence (2, 512));

        if (block >= 20)
            heard.copyFrom (0, (block - 20) * 512, out, 0, 0, 512);
    }

    int crossings = 0;

    // A sine changes its sign twice in each period: 441 Hz over these 20480 samples gives about
    // 410 changes. Playing faster without keeping the pitch would give twice as many.
    for (int i = 1; i < heard.getNumSamples(); ++i)
        crossings += (heard.getSample (0, i - 1) < 0.0f) != (heard.getSample (0, i) < 0.0f) ? 1 : 0;

    const auto frequency = crossings / 2.0 / (heard.getNumSamples() / 44100.0);
    EXPECT_NEAR (frequency, 441.0, 10.0);
    // Shows that the crossings came from a clear tone and not from faint remains around zero.
    EXPECT_GT (heard.getMagnitude (0, 0, heard.getNumSamples()), 0.3f);
}
TEST_F (AudioFileNode, AStretchPlayerTakesNoSampleMapAndPlaysAMonoFileOnBothChannels)
{
    file->loadFromEmbeddedData (makeSine (1, 88200, 441.0, 44100.0), 44100.0);
    create<core::stretch_player<1>> (44100.0, 512, 2);
    bind();

    const auto deactivated = file->getDeactivatedXYZProviders();
    EXPECT_EQ (deactivated.size(), 2);
    EXPECT_TRUE (deactivated.contains ("SampleMap") && deactivated.contains ("SFZ"));

    set ("TimeRatio", 1.5);
    set ("Gate", 0.0);
    set ("Gate", 1.0);

    float loudest = 0.0f;

    for (int block = 0; block < 20; ++block)
    {
        const auto out = process (silence (2, 512));
        loudest = std::max (loudest, out.getMagnitude (0, 0, 512));

        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << "block " << block << ", sample " << i;
    }

    // Two silent channels would be equal as well, so the sound itself has to be checked.
    EXPECT_GT (loudest, 0.3f);
}

TEST_F (AudioFileNode, AStretchPlayerReadsAcrossTheFilesEndAtTheLargestRatioAndWrapsEveryPosition)
{
    const auto playedTo = [this] { return (double) file->getUpdater().getLastDisplayValue(); };

    // 3000 samples, and the same three times over: read round the loop, the short file must sound as the long one does
    // read straight through, and each block of 1024 file samples that crosses the end comes from the scratch.
    const auto noise = makeNoise (2, 3000, 7);
    juce::AudioBuffer<float> thrice (2, 9000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 9000; ++i)
            thrice.setSample (c, i, noise.getSample (c, i % 3000));

    const auto play = [&] (const juce::AudioBuffer<float>& content, bool checkPositions, int firstBlockSize = 512)
    {
        file->loadFromEmbeddedData (content, 44100.0);
        create<core::stretch_player<1>> (44100.0, firstBlockSize, 2);
        bind();
        set ("TimeRatio", 2.0);

        // Prepared again for larger blocks at the same rate, it makes room for them.
        if (firstBlockSize != 512)
            node.prepare ({ 44100.0, 512, 2, &handler });

        juce::AudioBuffer<float> heard (2, 512 * 8);

        // Eight blocks use 8192 file samples: the short file wraps at 3000 and at 6000, while the
        // long one of 9000 is not read to its end.
        for (int block = 1; block <= 8; ++block)
        {
            const auto out = process (silence (2, 512));

            for (int c = 0; c < 2; ++c)
                heard.copyFrom (c, (block - 1) * 512, out, c, 0, 512);

            if (checkPositions)
            {
                // After the third block 3072 wraps to 72.
                EXPECT_EQ (playedTo(), std::fmod (block * 1024.0, 3000.0)) << block;
            }
        }

        return heard;
    };

    const auto wrapped = play (noise, true);
    const auto straight = play (thrice, false);
    // Two silent results would pass the comparison below.
    EXPECT_GT (straight.getMagnitude (0, 512 * 8), 0.1f);
    EXPECT_EQ (getLargestDifference (wrapped, straight), 0.0f);
    EXPECT_EQ (getLargestDifference (play (noise, true, 64), straight), 0.0f) << "first prepared for blocks of 64";

    // A clock-synced start near the end: 3.875 of 4 beats is 85443.75, and the restart's 4096 go round the loop.
    plyx::Types::DllBoundaryTempoSyncer clock;
    clock.tempoChanged (120.0);
    plyx::Types::PolyHandler withClock (false, &clock);

    file->loadFromEmbeddedData (makeNoise (2, 88200, 11), 44100.0);
    node.create<core::stretch_player<1>>();
    node.getParameters().applyDefaults();
    node.prepare ({ 44100.0, 512, 2, &withClock });
    bind();
    set ("ClockSync", 1.0);

    clock.onTransportChange (true, 3.875);
    process (silence (2, 512));
    // The tempos are equal, so the block takes 512 samples. The sum passes the end of the file and
    // wraps to 1851.75.
    EXPECT_NEAR (playedTo(), 85443.75 + 4096.0 + 512.0 - 88200.0, 0.01);

    // Resampled at four file samples a step through a file of three, it stays inside the file.
    file->loadFromEmbeddedData (makeNoise (2, 3, 5), 176400.0);
    create<core::stretch_player<1>> (44100.0, 512, 2);
    bind();
    set ("Enable", 0.0);
    process (silence (2, 512));
    // 512 steps of four are 2048, which wraps to 2 in a file of three samples; one step alone can
    // be longer than the file.
    EXPECT_EQ (playedTo(), std::fmod (512.0 * 4.0, 3.0));
}
TEST (StretchTempoSyncer, MapsTheSongPositionIntoTheLoopAndReportsEachNewPlaceOnce)
{
    core::tempo_syncer<1> syncer;
    syncer.onResync (1.0);
    // The position given before there was a file is not kept for later, either.
    EXPECT_EQ (syncer.takeResyncPosition(), std::nullopt) << "without a file there is no loop to place";

    // Two seconds at 120 bpm span four beats.
    syncer.setFile (88200.0, 44100.0);
    EXPECT_EQ (syncer.getFileTempo(), 120.0);

    struct Case
    {
        double ppq;
        std::optional<double> position;
    };

    // The order matters, as each case is compared with the place before it. A beat is 22050
    // samples: the second 1.0 is no new place and gives nothing, 9.0 is two loops and one beat,
    // and -1.0 counts back from the end to beat 3, which is 66150.
    for (const auto& [ppq, position] : { Case { 1.0, 22050.0 }, Case { 1.0, {} }, Case { 4.0, 0.0 }, Case { 9.0, 22050.0 },
                                         Case { -1.0, 66150.0 }, Case { -4.0, 0.0 } })
    {
        syncer.onResync (ppq);
        EXPECT_EQ (syncer.takeResyncPosition(), position) << ppq;
    }

    syncer.onTransportChange (true, 2.0);
    EXPECT_TRUE (syncer.isPlaying());
    // Starting the transport sets a place as a resync does: beat 2 is 44100.
    EXPECT_EQ (syncer.takeResyncPosition(), 44100.0);

    syncer.onTransportChange (false, 3.0);
    EXPECT_FALSE (syncer.isPlaying());
    // Stopping reports no place, even though 3.0 differs from the one before.
    EXPECT_EQ (syncer.takeResyncPosition(), std::nullopt);

    syncer.tempoChanged (90.0);
    EXPECT_EQ (syncer.getHostTempo(), 90.0);
}
} // namespace
} // namespace nodalis
