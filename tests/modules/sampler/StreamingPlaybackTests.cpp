/*
 * Renders sounds through voices and compares the output with a signal whose value at each index is
 * known, so a gap or a shift shows as a wrong sample. A test sets loop, range and preload on a
 * sound, then inspects the buffers built from them or runs a voice: prepare, setPitchFactor,
 * startNote, then setSamplesToRead before each renderNextBlock. Refills run as jobs on the
 * fixture's one sample thread, so tests wait for them, or hold them back with a Blocker in the
 * queue or a GatedFormat in mid-read, to fix the order in which the two threads meet.
 */
#include "modules/sampler/StreamingFixture.h"

namespace vexa::test
{
namespace
{
// Far longer than the streamed preloads of 2048 to 8192 samples used here, so a note played to its
// end must go through many refills.
constexpr int fileLength = 100000;

/** Finds the first sample where two runs differ, for a message that says where. */
testing::AssertionResult matches (const std::vector<float>& actual, const std::function<float (int)>& expected, int count)
{
    // Only a run that is too short fails here. Samples after count are ignored, because the voice
    // is rendered in whole blocks and the last one may reach past the end of the note.
    if ((int) actual.size() < count)
        return testing::AssertionFailure() << "only " << actual.size() << " of " << count << " samples";

    // Neighbouring values of the signal differ by 1 / 30011, about 3.3e-5, so this tolerance
    // allows for rounding but still catches a shift by a single sample.
    for (int i = 0; i < count; ++i)
        if (std::abs (actual[(size_t) i] - expected (i)) > 1.0e-6f)
            return testing::AssertionFailure() << "sample " << i << " is " << actual[(size_t) i] << ", not " << expected (i);

    return testing::AssertionSuccess();
}
} // namespace

struct PlaybackCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within the suite.
    const char* name;
    // A preload size of -1 loads the whole sample. The note is played against a root of 60.
    int preloadSize, note;
    bool reversed;
};

// The fixture is already a testing::Test, so only the parameter interface is added to it.
class StreamedPlayback : public StreamingFixture, public testing::WithParamInterface<PlaybackCase>
{
};

// Plays each case to its end and compares both channels with the file, so an error at a change
// from preload to loader buffer, or from one loader buffer to the next, shows at its index.
TEST_P (StreamedPlayback, EqualsTheFileAcrossEveryBufferChange)
{
    const auto& setup = GetParam();
    auto sound = makeSound (fileLength, setup.preloadSize);
    sound->setReversed (setup.reversed);

    StreamingSamplerVoice voice (&threadPool);
    // Note 72 lies 12 semitones above the root, and 2^(12 / 12) = 2. The other cases play the root
    // itself.
    const auto step = setup.note == 72 ? 2 : 1;
    // The limit is twice the file, so a note that fails to end still leaves the loop in play and
    // is caught by the checks below.
    const auto played = play (voice, *sound, setup.note, 60, 2 * fileLength);

    // An octave up takes half the time, and the note ends with the sample.
    const auto expectedLength = fileLength / step;
    EXPECT_FALSE (voice.isActive());
    // The output is a sum of whole blocks and can overshoot the end by part of one; the largest
    // block has 1024 samples.
    EXPECT_NEAR ((double) played[0].size(), (double) expectedLength, 1024.0);

    // Reversed, output 0 is file sample 99999 and the index runs down. The very last output sample
    // is left out of the comparison.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (matches (
            played[(size_t) channel],
            [&] (int i) { return signalAt (channel, setup.reversed ? fileLength - 1 - i * step : i * step); },
            expectedLength - 1));

    // The count drops on the sample thread. It can be checked here because play waits for that
    // thread's queue before it returns.
    EXPECT_EQ (sound->getFileAccess().getVoiceCount(), 0);
}

// The rows cover a streamed sound at both steps, a reversed one, and a sound held entirely in
// memory, which needs no refills.
INSTANTIATE_TEST_SUITE_P (Streaming, StreamedPlayback,
                          testing::Values (PlaybackCase { "Forward", 4096, 60, false }, PlaybackCase { "OctaveUp", 4096, 72, false },
                                           PlaybackCase { "Reversed", 4096, 60, true }, PlaybackCase { "InMemory", -1, 60, false },
                                           PlaybackCase { "InMemoryOctaveUp", -1, 72, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct LoopCase
{
    // Used as the test's name, under the same limits as in PlaybackCase.
    const char* name;
    // Positions are in file samples, also for reversed cases, and loopEnd is the first sample
    // after the loop.
    int preloadSize, loopStart, loopEnd, crossfade;
    // Has a default so that the forward rows can leave it out.
    bool reversed = false;
};

class LoopedPlayback : public StreamingFixture, public testing::WithParamInterface<LoopCase>
{
};

// Builds the looped signal by arithmetic from the file's values and compares the voice with it
// over several rounds, whichever way the sound stores its loop.
TEST_P (LoopedPlayback, CrossfadesIntoTheLoopStartWithoutAGap)
{
    const auto& setup = GetParam();
    // The loop is enabled after its points and crossfade are set, so the range is complete when
    // the looped buffers are built.
    auto sound = makeSound (fileLength, setup.preloadSize);
    sound->setLoopStart (setup.loopStart);
    sound->setLoopEnd (setup.loopEnd);
    sound->setCrossfadeLength (setup.crossfade);
    sound->setLoopEnabled (true);
    sound->setReversed (setup.reversed);

    // Reversed, the loop and its crossfade lie mirrored in the reversed signal.
    const auto source = [&] (int channel, int position) { return signalAt (channel, setup.reversed ? fileLength - 1 - position : position); };
    // A half-open range swaps its ends when mirrored: the loop from 30000 to 35000 in 100000
    // samples becomes 65000 to 70000, with the same length.
    const auto loopStart = setup.reversed ? fileLength - setup.loopEnd : setup.loopStart;
    const auto loopEnd = setup.reversed ? fileLength - setup.loopStart : setup.loopEnd;
    const auto loopLength = loopEnd - loopStart;
    const auto fadeStart = loopEnd - setup.crossfade;

    const auto expected = [&] (int channel, int position) {
        // Positions before the loop end are played straight, the later ones wrap. With a loop from
        // 20000 to 30000, position 30000 gives 20000 + 10000 % 10000 = 20000.
        const auto inFile = position < loopEnd ? position : loopStart + (position - loopStart) % loopLength;

        // With a crossfade of 0, fadeStart equals loopEnd, so this branch is always taken and the
        // division by the crossfade length below is never reached.
        if (inFile < fadeStart)
            return source (channel, inFile);

        // For a loop from 20000 to 30000 with a crossfade of 2000, k = 500 gives a quarter of
        // sample 18500 and three quarters of sample 28500. The incoming part ends just before the
        // loop start, so the jump back to 20000 continues it without a step.
        const auto k = inFile - fadeStart;
        const auto fadeIn = (float) k / (float) setup.crossfade;
        return source (channel, loopStart - setup.crossfade + k) * fadeIn + source (channel, inFile) * (1.0f - fadeIn);
    };

    StreamingSamplerVoice voice (&threadPool);
    // Reaches the loop end once, goes round three more times and 1000 samples further, so the seam
    // is crossed repeatedly.
    const auto length = loopEnd + 3 * loopLength + 1000;
    // The note equals the root and the rates match, so the step is 1 and output index i is simply
    // position i of the looped signal.
    const auto played = play (voice, *sound, 60, 60, length);

    EXPECT_TRUE (voice.isActive()) << "a loop never ends on its own";

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (matches (played[(size_t) channel], [&] (int i) { return expected (channel, i); }, length));

    // The loop keeps the voice active, so the note has to be ended by hand before the sound and
    // the voice go away.
    voice.resetVoice();
}

// The rows choose different storage: whole sample in memory, a loop inside the preload, a loop of
// 5000 samples that fits a loop buffer, and one of 30000 that must be streamed. The loop of 130
// samples wraps more than once within a single block of 333 or more.
INSTANTIATE_TEST_SUITE_P (Streaming, LoopedPlayback,
                          testing::Values (LoopCase { "InMemory", -1, 20000, 30000, 2000 },
                                           LoopCase { "InMemoryShorterThanABlock", -1, 99000, 99130, 0 },
                                           LoopCase { "UnrolledInPreload", 8192, 3000, 4000, 500 },
                                           LoopCase { "LoopBuffer", 4096, 60000, 65000, 1000 },
                                           LoopCase { "StreamedLoop", 4096, 40000, 70000, 3000 },
                                           LoopCase { "ReversedLoopBuffer", 4096, 30000, 35000, 1000, true },
                                           LoopCase { "ReversedStreamedLoop", 4096, 20000, 50000, 3000, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (StreamingFixture, ALoopBufferIsKeptOnlyForLoopsShorterThan8192Samples)
{
    // The loop lies well behind the 4096 preloaded samples, so it is not unrolled there and its
    // length alone decides.
    auto sound = makeSound (fileLength, 4096);
    sound->setLoopStart (50000);
    sound->setLoopEnd (50000 + 8191);
    sound->setLoopEnabled (true);
    ASSERT_NE (sound->getLoopBuffer(), nullptr);
    EXPECT_EQ (sound->getLoopBuffer()->getNumSamples(), 8191);

    // One sample more reaches the limit. The change is made while the loop is enabled, so the
    // buffer that exists by now has to be dropped again.
    sound->setLoopEnd (50000 + 8192);
    EXPECT_EQ (sound->getLoopBuffer(), nullptr);
}

TEST_F (StreamingFixture, ACrossfadeLongerThanTheLoopStartIsShortenedToIt)
{
    // Only 300 samples lie before the loop start to fade in from, so of the 1000 requested just
    // those 300 can be used.
    auto sound = makeSound (fileLength, 4096);
    sound->setLoopStart (300);
    sound->setLoopEnd (60000);
    sound->setCrossfadeLength (1000);
    sound->setLoopEnabled (true);

    // The area is taken back from the loop end: 60000 - 300 = 59700.
    EXPECT_EQ (sound->getCrossfadeArea(), juce::Range<int> (59700, 60000));
    ASSERT_NE (sound->getCrossfadeBuffer(), nullptr);
    EXPECT_EQ (sound->getCrossfadeBuffer()->getNumSamples(), 300);
}

TEST_F (StreamingFixture, TheCrossfadeCurvesFollowTheGammaWithinItsLimits)
{
    constexpr int loopStart = 60000, loopEnd = 65000, length = 1000;

    struct Case
    {
        // gamma is the value passed in, applied the exponent that the curve must end up with.
        float gamma, applied;
    };

    // The first three rows lie within the limits and are used unchanged; 0.01 is raised to 1 / 32
    // = 0.03125 and 100 is lowered to 32.
    for (const auto& [gamma, applied] : { Case { 1.0f, 1.0f }, Case { 2.0f, 2.0f }, Case { 0.5f, 0.5f }, Case { 0.01f, 0.03125f }, Case { 100.0f, 32.0f } })
    {
        auto sound = makeSound (fileLength, 4096);
        sound->setLoopStart (loopStart);
        sound->setLoopEnd (loopEnd);
        sound->setCrossfadeGamma (gamma);
        sound->setCrossfadeLength (length);
        sound->setLoopEnabled (true);
        ASSERT_NE (sound->getCrossfadeBuffer(), nullptr);

        const auto crossfade = sound->getCrossfadeBuffer()->getFloats (0);

        // Covers the first two samples, where a small exponent rises most steeply, two points in
        // the middle and the last sample.
        for (const auto i : { 0, 1, 250, 500, 999 })
        {
            // At i = 250 and a gamma of 2, x is 0.25: file sample 59250 comes in at 0.0625 while
            // sample 64250 goes out at 0.75 squared, which is 0.5625. The two gains need not add
            // up to 1.
            const auto x = (double) i / length;
            const auto expected = signalAt (0, loopStart - length + i) * std::pow (x, (double) applied)
                                  + signalAt (0, loopEnd - length + i) * std::pow (1.0 - x, (double) applied);
            EXPECT_NEAR (crossfade[(size_t) i], expected, 1.0e-5) << "gamma " << gamma << " at " << i;
        }
    }
}

// Enabling a loop can overwrite part of the preload with looped material. Once a change moves all
// of that out of the preload, the plain file has to be there again, or the note would play remains
// of the old loop.
TEST_F (StreamingFixture, APreloadThatHeldALoopIsReadAgainOnceItHoldsNoneOfIt)
{
    struct Case
    {
        const char* change;
        int preloadSize, loopStart, loopEnd, crossfade;
        // The one change under test, applied after the loop has been built into the preload.
        std::function<void (StreamingSamplerSound&)> apply;
    };

    // In the second row the crossfade moves to 19500, beyond the 8192 samples. In the third it
    // starts at 5000 - 2000 = 3000, inside the preload of 4096, and shortening it to 500 moves the
    // start to 4500, behind it.
    const Case cases[] = {
        { "loop switched off", 8192, 3000, 4000, 500, [] (auto& sound) { sound.setLoopEnabled (false); } },
        { "loop end moved past the preload", 8192, 3000, 4000, 500, [] (auto& sound) { sound.setLoopEnd (20000); } },
        { "crossfade shortened to after the preload", 4096, 2000, 5000, 2000, [] (auto& sound) { sound.setCrossfadeLength (500); } },
    };

    for (const auto& setup : cases)
    {
        auto sound = makeSound (fileLength, setup.preloadSize);
        sound->setLoopStart (setup.loopStart);
        sound->setLoopEnd (setup.loopEnd);
        sound->setCrossfadeLength (setup.crossfade);
        sound->setLoopEnabled (true);
        ASSERT_NE (sound->getCrossfadeBuffer(), nullptr);
        // Sample 3999 lies in the crossfade of every row: in the first two it is the last one
        // before the loop end at 4000, in the third it is number 999 of a fade that starts at
        // 3000.
        EXPECT_NE (sound->getPreloadBuffer().getFloats (0)[3999], signalAt (0, 3999)) << "the preload holds loop material";

        setup.apply (*sound);
        const auto preload = sound->getPreloadBuffer().getFloats (0);
        ASSERT_EQ ((int) preload.size(), setup.preloadSize);

        // Stays -1 if the whole preload equals the file; otherwise the message shows the first
        // index that differs. The values are compared exactly, because the file stores them as
        // 32-bit floats.
        int firstWrong = -1;

        for (int i = 0; i < setup.preloadSize && firstWrong < 0; ++i)
            if (preload[(size_t) i] != signalAt (0, i))
                firstWrong = i;

        EXPECT_EQ (firstWrong, -1) << setup.change;
    }
}

TEST_F (StreamingFixture, TheCrossfadeGoesIntoTheLoopAndNoFurtherThanItsBuffer)
{
    // A loop unrolled in the preload carries the crossfade at each of its ends.
    auto sound = makeSound (fileLength, 8192);
    // The loop of 1000 samples repeats through the rest of the 8192, so its ends fall on 4000,
    // 5000 and so on up to 8000.
    sound->setLoopStart (3000);
    sound->setLoopEnd (4000);
    sound->setCrossfadeLength (500);
    sound->setLoopEnabled (true);
    ASSERT_NE (sound->getCrossfadeBuffer(), nullptr);

    // Index end - 1 is the last sample of a round and must be the last of the 500 crossfade
    // samples, number 499.
    for (const auto end : { 4000, 5000, 8000 })
        EXPECT_EQ (sound->getPreloadBuffer().getFloats (0)[(size_t) end - 1], sound->getCrossfadeBuffer()->getFloats (0)[499]);

    // A crossfade shortened to the loop start covers no more of the loop buffer's end than it holds.
    auto buffered = makeSound (fileLength, 4096, "buffered.wav");
    // The same shortening as in the test above, now with a loop of 5000 samples, short enough for
    // a loop buffer.
    buffered->setLoopStart (300);
    buffered->setLoopEnd (5300);
    buffered->setCrossfadeLength (1000);
    buffered->setLoopEnabled (true);
    ASSERT_NE (buffered->getLoopBuffer(), nullptr);
    ASSERT_NE (buffered->getCrossfadeBuffer(), nullptr);
    ASSERT_EQ (buffered->getCrossfadeBuffer()->getNumSamples(), 300);

    // The buffer must hold 5000 - 300 = 4700 plain samples followed by the 300 of the crossfade.
    // Taking the requested length of 1000 instead would put its start at 4000.
    const auto loop = buffered->getLoopBuffer()->getFloats (0);
    const auto crossfade = buffered->getCrossfadeBuffer()->getFloats (0);
    ASSERT_EQ ((int) loop.size(), 5000);

    for (int i = 0; i < 4700; ++i)
        ASSERT_EQ (loop[(size_t) i], signalAt (0, 300 + i)) << "at " << i;

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (loop[(size_t) (4700 + i)], crossfade[(size_t) i]) << "at " << i;
}

TEST_F (StreamingFixture, ADeferredPreloadIsBuiltOnceDeferralEnds)
{
    auto sound = makeSound (fileLength, 4096);
    // While this is set, changes to the preload size and the loop are only remembered, so a series
    // of them costs one build in place of one each.
    sound->setPreloadDeferred (true);
    sound->applyPreloadSize (8192, false);
    sound->setLoopStart (60000);
    sound->setLoopEnd (65000);
    sound->setCrossfadeLength (1000);
    sound->setLoopEnabled (true);

    // The size and the missing buffers show that nothing has been rebuilt since makeSound.
    EXPECT_EQ (sound->getInternalPreloadSize(), 4096);
    EXPECT_EQ (sound->getLoopBuffer(), nullptr);
    EXPECT_EQ (sound->getCrossfadeBuffer(), nullptr);

    // Ending the deferral builds everything from the latest values, without a further call to
    // applyPreloadSize.
    sound->setPreloadDeferred (false);
    EXPECT_EQ (sound->getInternalPreloadSize(), 8192);
    EXPECT_EQ (sound->getPreloadBuffer().getNumSamples(), 8192);
    ASSERT_NE (sound->getLoopBuffer(), nullptr);
    EXPECT_EQ (sound->getLoopBuffer()->getNumSamples(), 5000);
    ASSERT_NE (sound->getCrossfadeBuffer(), nullptr);
    EXPECT_EQ (sound->getCrossfadeBuffer()->getNumSamples(), 1000);
}

TEST_F (StreamingFixture, PreloadHoldsAtLeast2048SamplesOrTheWholeSample)
{
    // The request for 100 samples is raised to the minimum of 2048.
    auto sound = makeSound (fileLength, 100);
    EXPECT_EQ (sound->getInternalPreloadSize(), 2048);
    EXPECT_FALSE (sound->hasEntireSampleLoaded());

    // The preload must cover every position where a note may start. With a modulation range as
    // long as the file that is the whole sample, so nothing remains to be streamed.
    sound->setSampleStartModulation (fileLength);
    EXPECT_TRUE (sound->hasEntireSampleLoaded());
    EXPECT_EQ (sound->getInternalPreloadSize(), fileLength);

    // Purging wins over a forced preload: the size is applied, but no memory may be held for it.
    sound->setPurged (true);
    sound->applyPreloadSize (4096, true);
    EXPECT_EQ (sound->getMemoryUsage(), 0u);
    EXPECT_EQ (sound->getStatusName(), "Purged");
}

TEST_F (StreamingFixture, ASampleEndBeyondTheFileIsBroughtBackToItsEndWhenTheFileIsFirstRead)
{
    // The sound is built by hand because makeSound would read the file before the sample end could
    // be set.
    StreamingSamplerSound::Ptr sound = new StreamingSamplerSound (writeSignalFile (folder / "short.wav", 10000).getFullPathName(), &soundPool);
    sound->getFileAccess().refreshMissing();
    // Accepted for now, as the length of the file is not known before the first read.
    sound->setSampleEnd (50000);
    sound->applyPreloadSize (4096, true);

    EXPECT_EQ (sound->getSampleEnd(), 10000);
    EXPECT_EQ (sound->getSampleLength(), 10000);

    StreamingSamplerVoice voice (&threadPool);
    // The limit is far above 10000, so a voice that still believed in the old end would play on
    // and fail the length check.
    const auto played = play (voice, *sound, 60, 60, 100000);
    EXPECT_NEAR ((double) played[0].size(), 10000.0, 1024.0) << "the note ends with the file";
}

TEST_F (StreamingFixture, RangeChangesThatWouldCutIntoAnEnabledLoopAreIgnored)
{
    // The loop is enabled last, since the range is only guarded while a loop is active.
    auto sound = makeSound (fileLength, 4096);
    sound->setLoopStart (1000);
    sound->setLoopEnd (5000);
    sound->setLoopEnabled (true);

    // The sample start has to lie before the loop start and the sample end behind the loop end:
    // being equal is already refused, and the old value is kept.
    sound->setSampleStart (1000);
    sound->setSampleEnd (5000);
    EXPECT_EQ (sound->getSampleStart(), 0);
    EXPECT_EQ (sound->getSampleEnd(), fileLength);

    // 999 is the last start in front of the loop at 1000 and is taken, which leaves 100000 - 999 =
    // 99001 samples.
    sound->setSampleStart (999);
    EXPECT_EQ (sound->getSampleLength(), fileLength - 999);
}

// At a step of 16, a block of 1024 samples needs 16384 samples of the source, so the voice has to
// divide the block into pieces.
TEST_F (StreamingFixture, AFullyLoadedSampleFarAboveItsRootPlaysAtTheFullStepInBoundedPieces)
{
    auto sound = makeSound (fileLength, -1);
    StreamingSamplerVoice voice (&threadPool);
    // 48 semitones are four octaves, and 2^4 = 16.
    EXPECT_DOUBLE_EQ (voice.setPitchFactor (108, 60, sound.get(), 1.0), 16.0);

    // A streamed sample keeps to a step of 8.
    auto streamed = makeSound (fileLength, 4096, "streamed.wav");
    StreamingSamplerVoice other (&threadPool);
    other.setPitchFactor (108, 60, streamed.get(), 1.0);
    EXPECT_DOUBLE_EQ (other.getPositionStep(), 8.0);

    // Output i must be file sample i * 16. The file gives 100000 / 16 = 6250 such samples, of
    // which the last is left out.
    const auto played = play (voice, *sound, 108, 60, fileLength);
    EXPECT_TRUE (matches (played[0], [] (int i) { return signalAt (0, i * 16); }, fileLength / 16 - 1));
}

TEST_F (StreamingFixture, AFileAtAnotherRateAdvancesByTheRatioOfTheRatesAtItsRoot)
{
    StreamingSamplerSound::Ptr sound = new StreamingSamplerSound (writeSignalFile (folder / "fast.wav", 20000, 48000.0).getFullPathName(), &soundPool);
    sound->getFileAccess().refreshMissing();
    // The preload of 8192 covers the single block rendered below, so no wait for a refill is
    // needed.
    sound->applyPreloadSize (8192, true);
    ASSERT_EQ (sound->getCachedSampleRate(), 48000.0);

    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 0);
    // About 1.088, the number of file samples that pass during one sample of output.
    const auto step = 48000.0 / 44100.0;
    EXPECT_DOUBLE_EQ (voice.getInitialStep(), step);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    voice.setSamplesToRead (512 * voice.getPositionStep());
    voice.renderNextBlock (block, 0, 512);
    // The position counts file samples, about 557.3 after this block, and must not be rounded
    // between blocks.
    EXPECT_DOUBLE_EQ (voice.getVoicePosition(), 512 * step);

    // The signal is a straight ramp here, so interpolating between two samples gives the ramp's
    // value at the fractional position: i = 100 reads position 108.84.
    for (const auto i : { 1, 100, 511 })
        EXPECT_NEAR (block.getSample (0, i), (float) (i * step / 30011.0 - 0.5), 1.0e-5) << "at " << i;

    voice.resetVoice();
}

TEST_F (StreamingFixture, PitchDataGivesTheStepOfEachOutputSampleFromTheBlocksStart)
{
    auto sound = makeSound (fileLength, 8192);
    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 0);

    // The block renders from sample 100 of the buffer, and the steps are indexed like the buffer.
    std::vector<float> steps (612, 100.0f);
    // The first 100 entries keep a step of 100, which would throw the position far off if the
    // voice read the steps from the start of the array instead of the start of the block.
    std::fill (steps.begin() + 100, steps.begin() + 356, 2.0f);
    std::fill (steps.begin() + 356, steps.end(), 0.5f);
    voice.setPitchData (steps.data());
    // The sum of the steps in this block, 512 + 128 = 640 file samples.
    voice.setSamplesToRead (256 * 2.0 + 256 * 0.5);

    juce::AudioBuffer<float> block (2, 612);
    block.clear();
    voice.renderNextBlock (block, 100, 512);
    // Nothing may be written in front of the block's start.
    EXPECT_EQ (block.getMagnitude (0, 0, 100), 0.0f);

    // The step changes to 0.5 at i = 256, where the position is 512. From there i = 300 gives 512
    // + 44 * 0.5 = 534 and i = 511 gives 639.5.
    for (const auto& [i, position] : { std::pair { 0, 0.0 }, { 10, 20.0 }, { 256, 512.0 }, { 300, 534.0 }, { 511, 639.5 } })
        EXPECT_NEAR (block.getSample (0, 100 + i), (float) (position / 30011.0 - 0.5), 1.0e-5) << "at " << i;

    EXPECT_DOUBLE_EQ (voice.getVoicePosition(), 640.0);
    voice.resetVoice();
}

TEST_F (StreamingFixture, TheOfflineModeRefillsAtOnceSoThatAnUnpacedRenderHearsEverything)
{
    auto sound = makeSound (fileLength, 4096);
    // Without a thread pool there is no sample thread to help; the loader refills on the thread
    // that renders.
    StreamingSamplerVoice voice (nullptr);
    // Set before the note starts, because startNote already asks for the first refill.
    voice.getLoader().setNonRealtime (true);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 8192);

    std::vector<float> played;
    juce::AudioBuffer<float> block (2, 512);

    const StreamingSamplerSound::FileAccess::ReadCounter fileReads;

    // Blocks follow each other with no wait in between, unlike in play, where every block is
    // followed by waitForRefill.
    while (voice.isActive())
    {
        block.clear();
        voice.setSamplesToRead (512 * voice.getPositionStep());
        voice.renderNextBlock (block, 0, 512);
        played.insert (played.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
    }

    EXPECT_TRUE (matches (played, [] (int i) { return signalAt (0, i); }, fileLength - 1));
    EXPECT_GT (fileReads.getNumReads(), 0) << "offline, the rendering thread reads the file itself";
}

TEST_F (StreamingFixture, AResetLowersTheVoiceCountOnlyWhereTheLoaderRaisedIt)
{
    auto sound = makeSound (fileLength, 4096);

    // In this mode start runs the refill before it returns, and the refill raises the count.
    SampleLoader streaming (nullptr);
    streaming.setNonRealtime (true);
    streaming.start (sound.get(), 0);
    EXPECT_EQ (sound->getFileAccess().getVoiceCount(), 1);

    // Its refill never ran: it holds no count of the sound, and must not take away the other's.
    SampleLoader late (nullptr);
    // With neither a pool nor the offline mode, nothing carries out the refill this start asks
    // for.
    late.start (sound.get(), 0);
    late.reset();
    EXPECT_EQ (sound->getFileAccess().getVoiceCount(), 1);

    // The loader that did raise the count takes it back, and at once, as it works without the
    // sample thread.
    streaming.reset();
    EXPECT_EQ (sound->getFileAccess().getVoiceCount(), 0);
}

TEST_F (StreamingFixture, ARefillThatIsLateGivesSilenceAndEndsTheNote)
{
    // Occupies the only sample thread, so the refill requested by the note stays in the queue for
    // as long as the test wants.
    Blocker blocker;

    auto sound = makeSound (fileLength, 4096);
    threadPool.addJob (&blocker);

    // Wait until the blocker is really running. Otherwise the note's refill might still be served.
    while (! blocker.started)
        std::this_thread::yield();

    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 8192);

    juce::AudioBuffer<float> block (2, 512);
    int rendered = 0;

    // The bound on rendered keeps the test finite if the voice never gives up.
    for (; voice.isActive() && rendered < fileLength; rendered += 512)
    {
        block.setSize (2, 512);
        block.clear();
        voice.setSamplesToRead (512.0);
        const AllocationGuard audioThread;
        voice.renderNextBlock (block, 0, 512);
    }

    blocker.released = true;
    EXPECT_FALSE (voice.isActive());
    // rendered grows after each block, so 4096 means that the note ended during the eighth block
    // of 512.
    EXPECT_EQ (rendered, 4096) << "the preload plays, then the buffer whose refill is still queued ends the note";
    // The buffer still holds the last block, the one in which the note ended, and all of it must
    // be silent.
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

TEST_F (StreamingFixture, SwappedBuffersSayWhetherARefillIsStillInProgress)
{
    Blocker blocker;
    auto sound = makeSound (fileLength, 4096);
    threadPool.addJob (&blocker);

    while (! blocker.started)
        std::this_thread::yield();

    SampleLoader loader (&threadPool);
    loader.start (sound.get(), 0);
    // The loader returns false to report that the buffer it would switch to has not been filled
    // yet.
    EXPECT_FALSE (loader.swapBuffers()) << "the first refill waits behind the blocker";

    blocker.released = true;

    // The refill must be over before the next swap, or the result would depend on how fast the
    // thread is.
    while (loader.isBusy())
        std::this_thread::yield();

    EXPECT_TRUE (loader.swapBuffers());
    loader.reset();
}

TEST_F (StreamingFixture, ALateRefillInALongBlockKeepsWhatWasPlayedAndSilencesTheRest)
{
    Blocker blocker;

    auto sound = makeSound (fileLength, 4096);
    threadPool.addJob (&blocker);

    while (! blocker.started)
        std::this_thread::yield();

    // A block longer than a loader buffer is played in pieces: the preload plays, and the piece that needs the
    // refill still queued behind the blocker ends the note.
    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 512);
    voice.setPitchFactor (60, 60, sound.get(), 1.0);
    voice.startNote (60, 1.0f, sound.get(), 8192);

    // 6000 samples reach 1904 past the 4096 preloaded ones, so a single render call has to cross
    // into the missing buffer.
    juce::AudioBuffer<float> block (2, 6000);
    block.clear();
    voice.setSamplesToRead (6000.0);
    {
        const AllocationGuard audioThread;
        voice.renderNextBlock (block, 0, 6000);
    }
    // Released before the ASSERT below, since a failing ASSERT leaves the test at once and the job
    // would go on spinning on the sample thread.
    blocker.released = true;

    EXPECT_FALSE (voice.isActive());

    // The right channel is the left one negated, so this also shows swapped channels. The check
    // stops a little short of the 4096 samples of the preload.
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ (block.getSample (1, i), signalAt (1, i)) << "at " << i;

    // From the end of the preload on, both channels must be silent, with no stale data from the
    // loader's buffers.
    EXPECT_EQ (block.getMagnitude (0, 4096, 6000 - 4096), 0.0f);
    EXPECT_EQ (block.getMagnitude (1, 4096, 6000 - 4096), 0.0f);
}

TEST_F (StreamingFixture, NotesThatEndBeforeTheSampleThreadComesEachReleaseTheirFileThere)
{
    auto first = makeSound (fileLength, 4096, "first.wav"), second = makeSound (fileLength, 4096, "second.wav");
    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 512);

    voice.setPitchFactor (60, 60, first.get(), 1.0);
    voice.startNote (60, 1.0f, first.get(), 8192);
    // Lets the first refill finish, so that the first sound's file is open and counted before its
    // note is ended.
    waitForRefill (voice);
    EXPECT_EQ (first->getFileAccess().getVoiceCount(), 1);

    Blocker blocker;
    threadPool.addJob (&blocker);

    while (! blocker.started)
        std::this_thread::yield();

    {
        const AllocationGuard audioThread;
        // Two notes end while the sample thread is held, so the voice has two sounds to give back.
        // It must keep both without allocating, and the second reset must not make it forget the
        // first.
        voice.resetVoice();
        voice.setPitchFactor (60, 60, second.get(), 1.0);
        voice.startNote (60, 1.0f, second.get(), 8192);
        voice.resetVoice();
    }

    // The sample thread holds the last reference to the first sound now, and frees it there.
    first = nullptr;
    blocker.released = true;
    drainSampleThread();

    EXPECT_EQ (second->getFileAccess().getVoiceCount(), 0);
    // Only the test's own pointer is left, so neither the voice nor the sample thread still holds
    // the sound.
    EXPECT_EQ (second->getReferenceCount(), 1);
    EXPECT_EQ (soundPool.getNumOpenFiles(), 0) << "both files are closed";
}

namespace
{
/** WAV files named ".gate", whose reads wait while the gate is shut: a refill can be held in mid-read. */
struct GatedFormat final : juce::AudioFormat
{
    GatedFormat() : AudioFormat ("Gated", ".gate") {}

    struct Reader final : juce::AudioFormatReader
    {
        // The base class gets no stream because the wrapped WAV reader already owns it; passing it
        // on would delete it twice.
        Reader (juce::AudioFormatReader* wav, GatedFormat& owner) : AudioFormatReader (nullptr, "Gated"), source (wav), format (owner)
        {
            // Callers read these public fields directly from the reader they were given, so the
            // wrapper has to carry the same values as its source.
            sampleRate = source->sampleRate;
            bitsPerSample = source->bitsPerSample;
            lengthInSamples = source->lengthInSamples;
            numChannels = source->numChannels;
            usesFloatingPointData = source->usesFloatingPointData;
        }

        bool readSamples (int* const* destinations, int numDestinations, int offset, juce::int64 start, int count) override
        {
            if (format.shut)
            {
                // Tells the test that a read has arrived at the gate. It is never set back, so it
                // only marks the first read that had to wait.
                format.waiting = true;

                while (format.shut)
                    std::this_thread::yield();
            }

            return source->readSamples (destinations, numDestinations, offset, start, count);
        }

        std::unique_ptr<juce::AudioFormatReader> source;
        // The format must outlive its readers, as each of their reads looks at the gate.
        GatedFormat& format;
    };

    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        auto* wav = juce::WavAudioFormat().createReaderFor (stream, deleteStreamIfOpeningFails);
        // A stream that is no valid WAV gives a null reader here too, like any other format would.
        return wav != nullptr ? new Reader (wav, *this) : nullptr;
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        // Never needed, since the tests write their gated files with the WAV format.
        return nullptr;
    }

    // Atomic because the test's thread opens and shuts the gate while the sample thread waits on
    // it.
    std::atomic<bool> shut { false }, waiting { false };
};
} // namespace

TEST_F (StreamingFixture, ARefillStillRunningForAnEndedNoteIsNeverHeardInTheNextOne)
{
    // registerFormat hands ownership to the format manager, so the pointer stays usable for as
    // long as the sound pool and is never deleted here.
    auto* gate = new GatedFormat();
    soundPool.getAudioFormatManager().registerFormat (gate, false);

    // The first file holds a value the second never has.
    const auto heldFile = folder / "held.gate";
    {
        juce::AudioBuffer<float> data (2, fileLength);
        // The signal stays between -0.5 and 0.5, so a single sample of 0.75 in the output proves
        // that old data was played.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (data.getWritePointer (channel), 0.75f, fileLength);

        // Destroyed at the end of this scope, which completes the file before the sound opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (heldFile.createOutputStream().release(), 44100.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (data, 0, fileLength);
    }

    StreamingSamplerSound::Ptr held = new StreamingSamplerSound (heldFile.getFullPathName(), &soundPool);
    held->getFileAccess().refreshMissing();
    // Done while the gate is still open: the preload is read on this thread, which would otherwise
    // wait forever for itself to open it.
    held->applyPreloadSize (2048, true);
    auto next = makeSound (fileLength, 2048);

    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 256);
    gate->shut = true;
    voice.setPitchFactor (60, 60, held.get(), 1.0);
    voice.startNote (60, 1.0f, held.get(), 8192);

    // From here on the old refill is known to be inside its read, not merely queued.
    while (! gate->waiting)
        std::this_thread::yield();

    // While the first refill is held in its read, the voice is reset and plays another note; the sample thread then
    // finishes the old refill and goes on to a job that holds it.
    Blocker blocker;
    // Queued while the old refill is still running, so it is the next job the sample thread takes
    // once the gate opens.
    threadPool.addJob (&blocker);

    {
        const AllocationGuard audioThread;
        voice.resetVoice();
        voice.setPitchFactor (60, 60, next.get(), 1.0);
        voice.startNote (60, 1.0f, next.get(), 8192);
    }

    gate->shut = false;

    // The blocker holds the thread from here until the rendering is done, so the new note's data
    // has to be complete before this point.
    while (! blocker.started)
        std::this_thread::yield();

    // Past the preload, into the buffer that the old refill wrote first.
    std::vector<float> played;
    juce::AudioBuffer<float> block (2, 256);

    // 16 blocks of 256 make 4096 samples: the 2048 of the preload and as many again from the
    // loader's buffer.
    for (int rendered = 0; rendered < 4096 && voice.isActive(); rendered += 256)
    {
        block.clear();
        {
            const AllocationGuard audioThread;
            voice.setSamplesToRead (256.0);
            voice.renderNextBlock (block, 0, 256);
        }
        played.insert (played.end(), block.getReadPointer (0), block.getReadPointer (0) + 256);
    }

    blocker.released = true;
    drainSampleThread();

    // The full count also catches a note that ended early because its refill did not come.
    EXPECT_TRUE (matches (played, [] (int i) { return signalAt (0, i); }, 4096));
    EXPECT_EQ (held->getFileAccess().getVoiceCount(), 0);
    // The second note is still playing. Reset it and drain the queue, so that its file is released
    // before the fixture is taken down.
    voice.resetVoice();
    drainSampleThread();
}

TEST_F (StreamingFixture, AResetWhileARefillReadsLeavesItRunningAndReleasesTheFileAfterIt)
{
    auto* gate = new GatedFormat();
    soundPool.getAudioFormatManager().registerFormat (gate, false);
    juce::WavAudioFormat wav;
    // Written as an ordinary WAV; the .gate ending alone sends it to the gated reader.
    StreamingSamplerSound::Ptr held = new StreamingSamplerSound (writeSignal (wav, folder / "held.gate", fileLength, 44100.0, 32).getFullPathName(), &soundPool);
    held->getFileAccess().refreshMissing();
    held->applyPreloadSize (2048, true);

    StreamingSamplerVoice voice (&threadPool);
    voice.prepare (44100.0, 256);
    // Shut only after the preload has been read on this thread.
    gate->shut = true;
    voice.setPitchFactor (60, 60, held.get(), 1.0);
    voice.startNote (60, 1.0f, held.get(), 8192);

    while (! gate->waiting)
        std::this_thread::yield();

    // Returns while the read is still held: the voice must neither wait for the refill nor close
    // the file beneath it.
    voice.resetVoice();
    EXPECT_TRUE (voice.getLoader().isRunning());
    EXPECT_TRUE (voice.getLoader().isBusy());
    EXPECT_EQ (held->getFileAccess().getVoiceCount(), 1) << "the file is released only once the refill is done";

    gate->shut = false;
    // The fence in the queue runs behind the refill, so the file has been released by the time
    // this returns.
    drainSampleThread();
    EXPECT_FALSE (voice.getLoader().isBusy());
    EXPECT_EQ (held->getFileAccess().getVoiceCount(), 0);
}

TEST_F (StreamingFixture, AReadBeforeTheMappedSectionComesFromThePlainReader)
{
    auto sound = makeSound (fileLength, 4096);
    sound->setSampleStart (1000);
    // The file is closed and opened again so that the section mapped into memory is chosen with
    // the new sample start of 1000.
    sound->getFileAccess().closeFileHandles (true);
    sound->getFileAccess().openFileHandles();

    wavoc::MixedSampleBuffer buffer (true, 2, 100);
    // Reads 100 samples from position 500, all of them in front of the sample start.
    sound->getFileAccess().read (buffer, 0, 100, 500, true);
    EXPECT_EQ (buffer.getFloats (0)[0], signalAt (0, 500));
    // Index 99 is the last sample read, 500 + 99 = 599, taken from the right channel to cover
    // both.
    EXPECT_EQ (buffer.getFloats (1)[99], signalAt (1, 599));
}

TEST_F (StreamingFixture, AMissingFileIsSilentAndEndsTheNoteAtOnce)
{
    StreamingSamplerSound::Ptr sound = new StreamingSamplerSound ((folder / "none.wav").getFullPathName(), &soundPool);
    sound->getFileAccess().refreshMissing();
    sound->applyPreloadSize (4096, true);
    EXPECT_EQ (sound->getStatusName(), "Missing");
    EXPECT_EQ (sound->getMemoryUsage(), 0u);
    // Purged and missing are separate states, and the status names both when both apply.
    sound->setPurged (true);
    EXPECT_EQ (sound->getStatusName(), "Purged+Missing");
    EXPECT_FALSE (sound->isAvailable());

    // The path still starts with its placeholder. The sound counts as missing without a call to
    // refreshMissing, yet its file name can be read from the text.
    StreamingSamplerSound::Ptr referenced = new StreamingSamplerSound ("{PROJECT_FOLDER}drums/kick.wav", &soundPool);
    EXPECT_TRUE (referenced->isMissing());
    EXPECT_EQ (referenced->getFileName (false), "kick.wav");
}

TEST_F (StreamingFixture, ReplacingTheFileChecksTheChannelCount)
{
    auto sound = makeSound (5000, 4096);
    juce::AudioBuffer<float> mono (1, 100), stereo (2, 100);
    stereo.clear();
    // The file has two channels, so one channel is refused while two are accepted, whatever their
    // length.
    EXPECT_FALSE (sound->replaceFileWith (mono));
    EXPECT_TRUE (sound->replaceFileWith (stereo));

    // Opens the file afresh instead of asking the sound, to show that the 100 samples really are
    // on disk in place of the 5000.
    std::unique_ptr<juce::AudioFormatReader> reader (soundPool.getAudioFormatManager().createReaderFor (folder / "signal.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 100);
}

TEST_F (StreamingFixture, AFileReplacedWhileAVoiceStreamsFromItIsReadOnceTheVoiceIsDone)
{
    auto sound = makeSound (5000, 4096);
    auto& access = sound->getFileAccess();
    // Open handles and a raised count take the place of a playing voice, so no timing is involved.
    access.openFileHandles();
    sound->incrementVoiceCount();

    juce::AudioBuffer<float> replacement (2, 3000);
    // All zeros, while the old file has about -0.467 at sample 1000, so a single value tells which
    // file was read.
    replacement.clear();
    EXPECT_TRUE (sound->replaceFileWith (replacement));

    std::unique_ptr<juce::AudioFormatReader> reader (soundPool.getAudioFormatManager().createReaderFor (folder / "signal.wav"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3000);

    // The streaming voice keeps the file it opened; the next opening reads the new one.
    wavoc::MixedSampleBuffer buffer (true, 2, 1);
    // Position 1000 exists in both files, so the length cannot decide the result.
    access.read (buffer, 0, 1, 1000, true);
    EXPECT_EQ (buffer.getFloats (0)[0], signalAt (0, 1000));

    // The count goes down first, so the handles are closed when no voice is using them any more.
    sound->decrementVoiceCount();
    access.closeFileHandles (true);
    // The buffer still holds the old value, so a zero can only come from a new read of the
    // replaced file.
    access.read (buffer, 0, 1, 1000, true);
    EXPECT_EQ (buffer.getFloats (0)[0], 0.0f);
}
} // namespace vexa::test
