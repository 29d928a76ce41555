/*
 * Runs library nodes over short buffers and compares the samples that come out with closed
 * formulas, with hand-worked indices or with the untouched input. A test usually creates and
 * prepares a node, changes parameters by name with set, then sends audio through process in blocks
 * or through processFrames one frame at a time. The node and its handler are shared by these
 * helpers, and a new create starts again from fresh state, whereas successive process calls carry
 * phase, delay lines and smoothing on. Tests that need a clock, or a parameter set before the rate
 * is known, build the node by hand: create, applyDefaults, set, prepare.
 */
#include "nodes/library/NodeFixture.h"
#include "nodes/library/analyse/Analyser.h"
#include "nodes/library/core/ClockRamp.h"
#include "nodes/library/core/Faust.h"
#include "nodes/library/core/FixDelay.h"
#include "nodes/library/core/Fm.h"
#include "nodes/library/core/Mono2Stereo.h"
#include "nodes/library/core/Oscillator.h"
#include "nodes/library/core/Peak.h"
#include "nodes/library/core/Phasor.h"
#include "nodes/library/core/Ramp.h"
#include "nodes/library/core/Smoother.h"
#include "nodes/library/routing/Matrix.h"
#include "nodes/library/routing/MidSide.h"
#include "nodes/library/routing/PublicMod.h"
#include "nodes/library/routing/Selector.h"
#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/DllBoundaryTempoSyncer.h"

#include <gmock/gmock.h>
#include <set>

namespace nodalis
{
namespace
{
using namespace vexa::test;
using nodalis::test::Node;
using nodalis::test::silence;
using plyx::ExternalData;
using vexa::SimpleRingBuffer;

// The tone is compared with the ideal sine at the start and again about a minute in, because a
// tiny error in the phase step shows only after it has added up over some 2.6 million samples.
TEST_F (Node, OscillatorSineFollowsTheTableAndStaysInTuneForAMinute)
{
    // 20000 Hz moves 0.4535 of a period per sample, close to the limit of half a period, so an
    // error in the table reading shows more there than at 220 Hz.
    for (const auto frequency : { 220.0, 20000.0 })
    {
        create<core::oscillator<1>> (44100.0, 512);
        set ("Frequency", frequency);

        // Whole cycles are dropped before the sine is taken, which keeps the reference precise for
        // large n: at 220 Hz and n = 2645504 some 13197 cycles are removed first.
        const auto expected = [&] (int64_t n)
        { return std::sin (2.0 * std::numbers::pi * std::fmod (frequency * (double) n / 44100.0, 1.0)); };
        const auto first = process (silence (2, 512));

        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR (first.getSample (0, n), expected (n), 1.0e-5) << frequency << " at " << n;

        // With two channels both carry the tone. The test with three channels further down shows
        // that this holds for a pair and not for wider signals.
        EXPECT_EQ (first.getSample (1, 100), first.getSample (0, 100));

        // The division is cut to 5167. The block above is number 0 and the loop runs numbers 1 to
        // 5166, so the late block is number 5167 and begins at sample numBlocks * 512, the offset
        // its comparison uses.
        const int64_t numBlocks = 60 * 44100 / 512;

        for (int64_t block = 1; block < numBlocks; ++block)
            process (silence (2, 512));

        const auto late = process (silence (2, 512));

        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR (late.getSample (0, n), expected (numBlocks * 512 + n), 1.0e-5) << frequency << " late at " << n;
    }
}

// Block and frame processing must agree bit for bit, hence the exact comparison. The ratios keep
// the tones below half the rate, since silence on both sides would prove nothing: 1234.5 * 16 is
// 19752 Hz.
TEST_F (Node, OscillatorSineBlocksGiveTheSamplesOfFramesAtEveryPhase)
{
    // A phase of 1 puts the offset a whole period out, which blocks take the long way round.
    for (const auto& [frequency, ratio, phase] : { std::tuple { 220.0, 1.0, 0.0 },
                                                  std::tuple { 19999.9, 1.0, 0.999999 },
                                                  std::tuple { 1234.5, 16.0, 0.25 },
                                                  std::tuple { 997.0, 3.0, 1.0 } })
    {
        const auto render = [&] (bool byFrames)
        {
            // A new node for each rendering lets both start at the same phase; on a shared node
            // the second rendering would continue where the first one ended.
            create<core::oscillator<1>>();
            set ("Frequency", frequency);
            set ("Freq Ratio", ratio);
            set ("Phase", phase);
            return byFrames ? processFrames (silence (2, 4096)) : process (silence (2, 4096));
        };

        const auto frames = render (true), blocks = render (false);

        for (int n = 0; n < 4096; ++n)
            ASSERT_EQ (blocks.getSample (0, n), frames.getSample (0, n)) << frequency << " at " << n;
    }
}

// The ratio multiplies the frequency before the limit is tested: 2000 * 16 gives 32000 Hz, above
// the 22050 Hz that a rate of 44100 allows, and the output must then be exactly 0.
TEST_F (Node, OscillatorFallsSilentAboveHalfTheRateAndFeedsOnlyTheFirstOfThreeChannels)
{
    create<core::oscillator<1>>();
    set ("Frequency", 2000.0);
    set ("Freq Ratio", 16.0);
    EXPECT_EQ (process (silence (2, 256)).getMagnitude (0, 256), 0.0f);

    set ("Freq Ratio", 1.0);
    // Three channels are no stereo pair, so the tone goes to channel 0 and the other two keep the
    // silence they came with.
    const auto out = process (silence (3, 256));
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.9f);
    EXPECT_EQ (out.getMagnitude (1, 0, 256), 0.0f);
    EXPECT_EQ (out.getMagnitude (2, 0, 256), 0.0f);
}

/** A tone above half the rate is silent but keeps its place, so that it comes back at the phase it has reached. */
TEST_F (Node, OscillatorKeepsTurningWhileItIsSilentAboveHalfTheRate)
{
    // The silent stretch has to advance the phase in the block path as well as in the frame path,
    // so both are run through the same steps.
    for (const auto framewise : { false, true })
    {
        const auto render = [&] (juce::AudioBuffer<float> buffer) { return framewise ? processFrames (buffer) : process (buffer); };

        create<core::oscillator<1>>();
        set ("Frequency", 2000.0);
        set ("Freq Ratio", 16.0);
        EXPECT_EQ (render (silence (2, 256)).getMagnitude (0, 256), 0.0f) << framewise;

        set ("Freq Ratio", 1.0);
        // 256 samples at 32000 Hz make 185.76 cycles, so the tone returns at 0.76 of a period,
        // where the sine is close to -1. A phase that stood still during the silence would give 0
        // instead.
        const auto cycles = 256.0 * 2000.0 * 16.0 / 44100.0;
        EXPECT_NEAR (render (silence (2, 1)).getSample (0, 0), std::sin (juce::MathConstants<double>::twoPi * cycles), 1.0e-3)
            << framewise;
    }
}

// 441 Hz has a period of exactly 100 samples at 44100. The first 50 samples therefore end half way
// through it, and a restart can be told from a continuation by the very next sample.
TEST_F (Node, OscillatorAddsItsToneAndRestartsOnlyWhenTheGateOpens)
{
    create<core::oscillator<1>>();
    set ("Mode", 1.0);
    set ("Frequency", 441.0);

    const auto once = process (silence (1, 50));
    // The gate is open already, so setting it to 1 again is no opening and the phase must run on.
    set ("Gate", 1.0);
    EXPECT_NE (process (silence (1, 1)).getSample (0, 0), once.getSample (0, 0));

    set ("Gate", 0.0);
    // The constant input makes two things visible: a closed gate adds nothing, and an open one
    // adds to the signal instead of replacing it.
    const auto closed = process (makeConstant (1, 50, 0.5f));
    EXPECT_EQ (closed.findMinMax (0, 0, 50), juce::Range (0.5f, 0.5f));

    set ("Gate", 1.0);
    const auto restarted = process (makeConstant (1, 50, 0.5f));

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (restarted.getSample (0, i), once.getSample (0, i) + 0.5f);
}

/** The gain scales what the oscillator adds, and its noise lies within -1 and 1, the same sample on both of two channels. */
TEST_F (Node, OscillatorScalesItsToneByItsGainAndAddsNoiseToBothOfTwoChannels)
{
    create<core::oscillator<1>>();
    set ("Mode", 1.0);
    set ("Frequency", 441.0);
    const auto full = process (silence (1, 100));

    // Closing and opening the gate takes the phase back to the start. Without it the quieter
    // rendering could not be compared sample by sample with the full one.
    set ("Gate", 0.0);
    set ("Gate", 1.0);
    set ("Gain", 0.25);
    const auto quarter = process (silence (1, 100));

    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ (quarter.getSample (0, i), 0.25f * full.getSample (0, i)) << i;

    set ("Gain", 1.0);
    set ("Mode", 4.0);
    const auto noise = process (silence (2, 512));
    // Counting distinct values guards against noise that repeats a short pattern or sticks at one
    // value; more than 500 of the 512 samples must differ.
    std::set<float> values;

    for (int i = 0; i < 512; ++i)
    {
        EXPECT_EQ (noise.getSample (1, i), noise.getSample (0, i)) << i;
        values.insert (noise.getSample (0, i));
    }

    EXPECT_GE (noise.findMinMax (0, 0, 512).getStart(), -1.0f);
    EXPECT_LE (noise.findMinMax (0, 0, 512).getEnd(), 1.0f);
    EXPECT_GT (noise.getMagnitude (0, 0, 512), 0.9f);
    EXPECT_GT (values.size(), 500u);
}

TEST_F (Node, OscillatorDisplayDrawsOnePeriodOfTheWaveformChosen)
{
    create<core::oscillator<1>>();
    vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
    node.setExternalData (ExternalData (display.get()), 0);
    // The property object has to be of the oscillator's type before anything is drawn through it,
    // which the next assertion confirms.
    display->ensurePropertyObjectType();
    ASSERT_EQ (display->getPropertyObject()->getTypeIndex(), vexa::SimpleRingBuffer::DisplayType::Oscillator);

    juce::AudioBuffer<float> drawn (1, 256);
    // A quarter period is 64 of the 256 drawn samples, so the sine starts at its peak of 1 and
    // reaches -1 half a period later, at sample 128.
    set ("Phase", 0.25);
    display->getPropertyObject()->postProcessReadBuffer (drawn);
    EXPECT_NEAR (drawn.getSample (0, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (drawn.getSample (0, 128), -1.0f, 1.0e-6f);

    set ("Phase", 0.0);
    // This waveform rises from -1 to 1 over the period: sample 64 gives -1 + 2 * 64 / 256 = -0.5,
    // and sample 192 gives 0.5.
    set ("Mode", 1.0);
    display->getPropertyObject()->postProcessReadBuffer (drawn);
    EXPECT_NEAR (drawn.getSample (0, 64), -0.5f, 1.0e-6f);
    EXPECT_NEAR (drawn.getSample (0, 192), 0.5f, 1.0e-6f);

    // A ratio of 4 draws four periods in the same 256 samples.
    set ("Freq Ratio", 4.0);
    display->getPropertyObject()->postProcessReadBuffer (drawn);

    // Four periods are 64 samples each, so a sample must equal the one 64 further on. The bound of
    // 192 keeps i + 64 inside the buffer, and the step of 7 lands on different places in the
    // period.
    for (int i = 0; i < 192; i += 7)
        EXPECT_NEAR (drawn.getSample (0, i), drawn.getSample (0, i + 64), 1.0e-5f) << i;

    // Equal periods alone would also fit a flat line. A quarter into the first one the wave must
    // stand at -1 + 2 * 16 / 64 = -0.5.
    EXPECT_NEAR (drawn.getSample (0, 16), -0.5f, 1.0e-5f);

    // Noise is drawn afresh each time, within -1..1, and the gain is left out of every mode.
    set ("Mode", 4.0);
    set ("Gain", 0.0);
    display->getPropertyObject()->postProcessReadBuffer (drawn);
    // This has to be a copy, because the next call draws into the same buffer.
    const auto first = juce::AudioBuffer<float> (drawn);
    display->getPropertyObject()->postProcessReadBuffer (drawn);
    EXPECT_LE (drawn.getMagnitude (0, 0, 256), 1.0f);
    EXPECT_GT (drawn.getMagnitude (0, 0, 256), 0.5f);
    EXPECT_NE (first.getSample (0, 10), drawn.getSample (0, 10));
}

// No rate is known when the frequency is set, so prepare has to work out the phase step again. A
// step derived from some assumed rate would put the tone out of tune.
TEST_F (Node, OscillatorFrequencySetBeforePrepareIsComputedForTheRealRate)
{
    node.create<core::oscillator<1>>();
    node.getParameters().applyDefaults();
    set ("Frequency", 1000.0);
    node.prepare ({ 48000.0, 512, 1, &handler });

    juce::AudioBuffer<float> frames (1, 12);
    frames.clear();
    frames = processFrames (frames);
    // The last of 12 frames is number 11, which lies at 11 * 1000 / 48000 = 0.229 of a period. The
    // phase error of a wrong step has grown largest there.
    EXPECT_NEAR (frames.getSample (0, 12 - 1), std::sin (2.0 * std::numbers::pi * 1000.0 * 11 / 48000.0), 1.0e-5);
}

// At the default 220 Hz the ramp climbs by about 0.005 a sample and wraps every 200.45 samples.
// The second channel keeps its input.
TEST_F (Node, PhasorRisesByTheFrequencyOverTheRateAndWraps)
{
    create<core::phasor<1>>();
    const auto out = process (makeConstant (2, 1000, 0.25f));

    EXPECT_FLOAT_EQ (out.getSample (0, 1) - out.getSample (0, 0), (float) (220.0 / 44100.0));
    EXPECT_EQ (out.getSample (1, 500), 0.25f);

    std::vector<int> wraps;

    for (int i = 1; i < 1000; ++i)
        if (out.getSample (0, i) < out.getSample (0, i - 1))
            wraps.push_back (i);

    // Wraps fall on whole samples, so a single distance is 200 or 201. Averaging over three
    // periods brings the measured length near enough to 200.45.
    ASSERT_GE (wraps.size(), 4u);
    EXPECT_NEAR ((wraps[3] - wraps[0]) / 3.0, 200.45, 0.5);

    set ("Gate", 0.0);
    EXPECT_EQ (process (makeConstant (1, 10, 0.25f)).getSample (0, 5), 0.25f);
}

/** Gated on again, a phasor starts over at its phase offset; its ratio is held to 0.001..100 whatever the range says. */
TEST_F (Node, PhasorStartsOverAtItsPhaseWhenGatedOnAndHoldsItsRatio)
{
    create<core::phasor<1>>();
    set ("Phase", 0.25);
    process (silence (1, 100));

    // A changed phase offset is heard from the start of a cycle, so the gate is closed and opened
    // to bring the phasor there.
    set ("Gate", 0.0);
    set ("Gate", 1.0);
    EXPECT_FLOAT_EQ (process (silence (1, 4)).getSample (0, 0), 0.25f);

    for (const auto& [ratio, held] : { std::pair { 1000.0, 100.0 }, { 0.0, 0.001 }, { 3.0, 3.0 } })
    {
        set ("Freq Ratio", ratio);
        const auto out = process (silence (1, 2));
        // The phasor may wrap between the two samples, which makes the difference negative. Adding
        // 1 and taking the remainder restores the step: from 0.8 to 0.2989 is -0.5011, and becomes
        // 0.4989, the step for a ratio of 100.
        const auto step = std::fmod (out.getSample (0, 1) - out.getSample (0, 0) + 1.0, 1.0);
        EXPECT_NEAR (step, 220.0 * held / 44100.0, 1.0e-6) << ratio;
    }
}

// An input of 0 lets the phase run at its normal speed and an input of -1 cancels the step
// entirely. The first block moves the phase off 0, so that the held value is seen to be a kept
// phase and not a start value.
TEST_F (Node, PhasorFmHoldsStillWithAnInputOfMinusOne)
{
    create<core::phasor_fm<1>>();
    process (makeConstant (1, 10, 0.0f));
    const auto held = process (makeConstant (1, 100, -1.0f));

    EXPECT_GT (held.getSample (0, 0), 0.0f);
    EXPECT_EQ (held.getSample (0, 99), held.getSample (0, 0));
}

TEST_F (Node, FmMovesThePhaseByATwentiethOfACycleForEachUnitOfInput)
{
    node.create<core::fm>();
    node.getParameters().applyDefaults();
    set ("Frequency", 1000.0);
    node.prepare ({ 48000.0, 512, 2, &handler });

    // The phase is counted in samples of a table of 2048: 1000 Hz at 48000 moves 42.67 of them per
    // output sample.
    const auto delta = 1000.0 / 48000.0 * 2048.0;
    const auto sineAt = [] (double tableSamples) { return std::sin (2.0 * std::numbers::pi * std::fmod (tableSamples, 2048.0) / 2048.0); };

    // The modulator amount is still at its default, so the constant input of 1 must not bend the
    // pitch, and the sine replaces the input on the first channel.
    const auto plain = process (makeConstant (2, 64, 1.0f));
    EXPECT_NEAR (plain.getSample (0, 10), sineAt (10 * delta), 1.0e-5);
    EXPECT_EQ (plain.getSample (1, 10), 1.0f);

    // The reset brings the phase back to 0, which the formula below takes for granted at n = 0.
    node.reset();
    set ("Modulator", 1.0);
    const auto modulated = process (makeConstant (1, 64, 1.0f));

    // A twentieth of 2048 is 102.4. With a constant input of 1 it is added at each sample, so
    // sample 1 is read at 42.67 + 102.4 = 145.07 and the shift keeps growing with n.
    for (int n = 0; n < 64; ++n)
        ASSERT_NEAR (modulated.getSample (0, n), sineAt (n * (delta + 102.4)), 1.0e-5) << n;

    set ("Gate", 0.0);
    EXPECT_EQ (process (makeConstant (1, 8, 0.5f)).getSample (0, 3), 0.5f);
}

// The phase is carried from sample to sample, so one bad modulator value could spoil everything
// after it. The block that contains the value and the one that follows must both stay finite.
TEST_F (Node, FmSoundsOnAfterAModulatorSampleThatIsNoNumberOrInfinite)
{
    // 3.0e38 is itself a finite float, but scaling it by 102.4 goes past the largest float, so
    // testing the input for infinity alone would not catch it.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        node.create<core::fm>();
        node.getParameters().applyDefaults();
        node.prepare ({ 48000.0, 512, 1, &handler });
        set ("Frequency", 1000.0);
        set ("Modulator", 1.0);

        auto input = makeConstant (1, 64, 0.0f);
        input.setSample (0, 10, bad);
        const auto hit = process (std::move (input));
        const auto after = process (makeConstant (1, 64, 0.0f));

        for (int n = 0; n < 64; ++n)
        {
            ASSERT_TRUE (std::isfinite (hit.getSample (0, n))) << bad << " at " << n;
            ASSERT_TRUE (std::isfinite (after.getSample (0, n))) << bad << " after, at " << n;
        }

        // A phase stuck at one finite value would pass the checks above, so neighbouring samples
        // must also differ.
        EXPECT_GT (std::abs (after.getSample (0, 5) - after.getSample (0, 4)), 0.01f) << bad << ": the sine goes on";
    }
}

// A quarter note lasts half a second here, which is 22050 samples at 44100 and 24000 at 48000. The
// clock has to follow the rate given to prepare, not one it met earlier.
TEST_F (Node, ClockRampRunsOneCycleAQuarterNoteAtEveryRate)
{
    plyx::Types::DllBoundaryTempoSyncer syncer;
    plyx::Types::PolyHandler withClock (false, &syncer);

    node.create<core::clock_ramp<1>>();
    node.getParameters().applyDefaults();
    set ("AddToSignal", 1.0);
    set ("Inactive", 2.0);
    syncer.onTransportChange (true, 0.0);

    for (const auto& [rate, period] : { std::pair { 44100.0, 22050 }, { 48000.0, 24000 } })
    {
        node.prepare ({ rate, 512, 1, &withClock });
        // The clock ran on during the previous pass, so it is put back to position 0 for the
        // sample indices below to count from the start of a cycle.
        syncer.onResync (0.0);

        const auto out = process (silence (1, period + 10));
        // Sample period / 2 - 1 lies just before the middle of the cycle. The two checks after it
        // stand on either side of the wrap.
        EXPECT_NEAR (out.getSample (0, period / 2 - 1), 0.5f, 1.0e-3f) << rate;
        EXPECT_GT (out.getSample (0, period - 2), 0.99f) << rate;
        EXPECT_LT (out.getSample (0, period), 0.01f) << rate;
    }

    // Once the transport stops, the value comes from "Inactive", and its setting of 2 gives 1.
    syncer.onTransportChange (false, 0.0);
    double value = 0.0;
    EXPECT_TRUE (node.handleModulation (value));
    EXPECT_EQ (value, 1.0);
}

/** The note value ("1/4", "1/1", or "1/4" for an index past the table) and the multiplier set the cycle; a tempo of 0
    counts as 120; the signal gets it on its first channel. */
TEST_F (Node, ClockRampCyclesOverItsNoteValueTimesItsMultiplier)
{
    plyx::Types::DllBoundaryTempoSyncer syncer;
    plyx::Types::PolyHandler withClock (false, &syncer);

    node.create<core::clock_ramp<1>>();
    node.getParameters().applyDefaults();
    node.prepare ({ 44100.0, 512, 2, &withClock });
    // From here on a cycle of 22050 samples for a quarter note also proves that the tempo of 0 was
    // taken as 120.
    syncer.tempoChanged (0.0);
    syncer.onTransportChange (true, 0.0);

    // Without "AddToSignal" the audio is as it was; the ramp still moves.
    EXPECT_EQ (getLargestDifference (process (makeConstant (2, 64, 0.25f)), makeConstant (2, 64, 0.25f)), 0.0f);
    set ("AddToSignal", 1.0);

    // Index 5 is "1/4" and index 0 is "1/1", four times as long, hence 88200. Index 30 is past the
    // table and falls back to 22050 samples, and a multiplier of 2 doubles the cycle to 44100.
    for (const auto& [tempo, multiplier, period] : { std::tuple { 5.0, 1.0, 22050 }, { 5.0, 2.0, 44100 }, { 0.0, 1.0, 88200 }, { 30.0, 1.0, 22050 } })
    {
        set ("Tempo", tempo);
        set ("Multiplier", multiplier);
        syncer.onResync (0.0);

        const auto out = process (makeConstant (2, period + 10, 0.25f));
        const auto where = juce::String (tempo) + " x " + juce::String (multiplier);
        // The ramp is added to the input of 0.25: half way through the cycle that makes 0.75, and
        // just after the wrap it is back near 0.25.
        EXPECT_NEAR (out.getSample (0, period / 2 - 1), 0.75f, 1.0e-3f) << where;
        EXPECT_LT (out.getSample (0, period), 0.26f) << where;
        EXPECT_EQ (out.getSample (1, period / 2), 0.25f) << "the second channel keeps its signal";
    }

    set ("Tempo", 5.0);
    set ("Multiplier", 1.0);
    syncer.onResync (0.0);
    // 11025 samples are half a cycle, so the last value is near 0.5 and cannot be mistaken for the
    // 0 or the 1 that other settings give when stopped.
    const auto last = process (silence (1, 11025)).getSample (0, 11024);

    // Stopped, it holds the last value, or gives 0.
    syncer.onTransportChange (false, 0.0);
    EXPECT_FLOAT_EQ (process (silence (1, 4)).getSample (0, 3), last);
    // The setting of 1 gives 0 while stopped. The default tested before it keeps the last value.
    set ("Inactive", 1.0);
    EXPECT_EQ (process (silence (1, 4)).getSample (0, 3), 0.0f);
}

/** A ramp that passes 1 starts again at its loop start, held to 0..1; its gate stops it and starts it at 0. */
TEST_F (Node, RampLoopsFromItsLoopStartAndStartsOverWhenGatedOn)
{
    create<core::ramp<1>>();
    set ("PeriodTime", 0.0); // ignored: the period stays 100 ms
    set ("LoopStart", 0.5);
    // 100 ms are 4410 samples, so 4420 take in the first wrap and a few samples of the second
    // cycle. The tolerance of 0.002 after the wrap leaves room for about nine samples of 1 / 4410.
    auto out = process (silence (1, 4420));
    EXPECT_NEAR (out.getSample (0, 4409), 4409.0f / 4410.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 4415), 0.5f + 4.0f / 4410.0f, 2.0e-3f);

    // A loop start of 2 would lift the output above 1 if it were used as given. 9000 samples cover
    // two periods, so the wrap is certain to be met.
    set ("LoopStart", 2.0);
    node.reset();
    EXPECT_LE (process (silence (1, 9000)).getMagnitude (0, 9000), 1.0f);

    set ("Gate", 0.0);
    EXPECT_EQ (getLargestDifference (process (makeConstant (1, 64, 0.25f)), makeConstant (1, 64, 0.25f)), 0.0f);
    set ("Gate", 1.0);
    out = process (silence (1, 4));
    // The loop start is still out of range at this point, yet the ramp begins at 0: opening the
    // gate goes to the start of the ramp, and the loop start counts only when the ramp wraps.
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_NEAR (out.getSample (0, 1), 1.0f / 4410.0f, 1.0e-6f);

    // Frames: the loop start comes on two frames in a row.
    set ("LoopStart", 0.0);
    node.reset();
    const auto frames = processFrames (silence (1, 4420));
    EXPECT_NEAR (frames.getSample (0, 4409), 4409.0f / 4410.0f, 1.0e-4f);
    // The search begins at 1 because frame 0 is itself 0. With the loop start at 0, the next frame
    // that is exactly 0 marks the wrap.
    int wrap = 1;

    while (wrap < 4420 && frames.getSample (0, wrap) != 0.0f)
        ++wrap;

    ASSERT_LT (wrap, 4419);
    EXPECT_EQ (frames.getSample (0, wrap + 1), 0.0f);
    EXPECT_GT (frames.getSample (0, wrap + 2), 0.0f);
}

// The transport reports positions in quarter notes, and the fraction of the position is the phase
// of a ramp that lasts one quarter note. A report counts even when the transport was already
// playing.
TEST_F (Node, ClockRampFollowsEveryPositionThatThePlayingTransportReports)
{
    plyx::Types::DllBoundaryTempoSyncer syncer;
    plyx::Types::PolyHandler withClock (false, &syncer);

    node.create<core::clock_ramp<1>>();
    node.getParameters().applyDefaults();
    set ("AddToSignal", 1.0);
    node.prepare ({ 44100.0, 512, 1, &withClock });
    syncer.onTransportChange (true, 0.0);
    process (silence (1, 100));

    // A host that loops or jumps while it plays.
    syncer.onTransportChange (true, 2.5);
    // Position 2.5 is half way through a quarter note, whatever phase the 100 samples before had
    // reached.
    EXPECT_NEAR (process (silence (1, 1)).getSample (0, 0), 0.5f, 1.0e-3f);

    // Far into a song the continuous ramp keeps its phase to the sample.
    set ("UpdateMode", 0.0);
    syncer.onTransportChange (true, 100000.3);
    // The phase must be taken from the position in double precision: near 100000 neighbouring
    // floats are about 0.008 apart, far more than the tolerance of 0.0001.
    EXPECT_NEAR (process (silence (1, 1)).getSample (0, 0), 0.3f, 1.0e-4f);
}

// At the default 100 ms the ramp reaches 4409 / 4410 at sample 4409 and then wraps to near 0.
TEST_F (Node, RampPassesOneAfterItsPeriodAndOffersItsValue)
{
    create<core::ramp<1>>();
    const auto out = process (silence (1, 4420));

    EXPECT_NEAR (out.getSample (0, 4409), 4409.0f / 4410.0f, 1.0e-4f);
    EXPECT_LT (out.getSample (0, 4415), 0.01f);

    double value = -1.0;
    EXPECT_TRUE (node.handleModulation (value));
    // The value offered is already one step ahead of the last sample written, hence the added 1 /
    // 4410.
    EXPECT_NEAR (value, out.getSample (0, 4419) + 1.0 / 4410.0, 1.0e-4);
    // A value is handed out once; with no audio processed in between, the second call has nothing
    // new to report.
    EXPECT_FALSE (node.handleModulation (value));
}

TEST_F (Node, FixedDelayDelaysByWholeSamplesUpToItsSize)
{
    // 100 ms at 44100 are 4410 samples. 1000 ms at 96000 would be 96000 samples, more than the
    // line holds, and are cut to 65535.
    for (const auto& [rate, milliseconds, expected] : { std::tuple { 44100.0, 100.0, 4410 }, { 96000.0, 1000.0, 65535 } })
    {
        create<core::fix_delay> (rate, 512, 2);
        set ("DelayTime", milliseconds);
        // The reset makes the new delay time valid at once. Otherwise a fade from the old delay
        // would spread the impulse over two places.
        node.reset();

        auto impulse = silence (2, expected + 10);
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);

        const auto out = process (impulse);
        EXPECT_EQ (out.getSample (0, expected), 1.0f) << rate;
        EXPECT_EQ (out.getSample (1, expected), 1.0f) << rate;
        EXPECT_EQ (out.getMagnitude (0, 0, expected), 0.0f) << rate;
    }
}

// The node is prepared for one channel and then given two, so the second has no delay line and
// must pass as it is.
TEST_F (Node, FixedDelayKeepsAFadeTimeSetBeforePrepareAndLeavesChannelsItHasNoLineFor)
{
    node.create<core::fix_delay>();
    node.getParameters().applyDefaults();
    // Set before prepare, this zero must survive it. If the default fade came back, the change of
    // delay below could still be blending two taps at sample 50.
    set ("FadeTime", 0.0);
    set ("DelayTime", 0.0);
    node.prepare ({ 44100.0, 512, 1, &handler });

    set ("DelayTime", 1.0);
    auto ramp = silence (2, 100);

    // Each sample holds its own index, so the delay can be read off the output. 1 ms is 44.1
    // samples, cut to 44, and sample 50 must hold 6.
    for (int i = 0; i < 100; ++i)
        ramp.setSample (0, i, (float) i), ramp.setSample (1, i, (float) i);

    const auto out = process (ramp);
    EXPECT_EQ (out.getSample (0, 50), 50.0f - 44.0f);
    EXPECT_EQ (out.getSample (1, 50), 50.0f);
}

TEST_F (Node, AFixedDelayResetDuringAFadeGoesStraightToTheLastDelayAskedFor)
{
    create<core::fix_delay> (44100.0, 512, 1);
    set ("FadeTime", 512.0);
    set ("DelayTime", 1.0);
    node.reset();
    process (silence (1, 600));

    set ("DelayTime", 2.0);
    // 100 of the 512 fade samples have run, so the fade from 44 to 88 samples is still under way
    // when the next delay time arrives.
    process (silence (1, 100));
    set ("DelayTime", 3.0); // waits for the running fade
    node.reset();

    // 3 ms are 132.3 samples, cut to 132. A single impulse there, with silence before and after,
    // shows that neither older delay is left sounding and that the line was emptied.
    const auto out = process (nodalis::test::impulse (1, 512));
    EXPECT_EQ (out.getSample (0, 132), 1.0f);
    EXPECT_EQ (out.getMagnitude (0, 0, 132), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 133, 512 - 133), 0.0f);
}

// With the default time the step crosses 0.632, which is 1 - 1/e, after about 702 samples or 16
// ms. This is the time constant of a 10 Hz low-pass, so the 100 ms act as the inverse of the
// cutoff frequency.
TEST_F (Node, SmootherReachesTwoThirdsOfAStepAfterItsTimeConstant)
{
    create<core::smoother<1>>();
    const auto out = process (makeConstant (2, 1000, 1.0f));

    const auto crossing = std::find_if (out.getReadPointer (0), out.getReadPointer (0) + 1000, [] (float x) { return x >= 0.632f; });
    EXPECT_NEAR (crossing - out.getReadPointer (0), 702, 2);
    EXPECT_EQ (out.getSample (1, 10), 1.0f);

    set ("SmoothingTime", 0.0);
    EXPECT_EQ (process (makeConstant (1, 10, 0.3f)).getSample (0, 0), 0.3f);
}

// The smoother keeps an inner value that a new default replaces at once when the time is 0, but
// not while smoothing is running. Blocks and frames that merely pass must leave that inner value
// alone.
TEST_F (Node, SmootherAtTimeZeroJumpsToANewDefaultValueAndStartsFromItLater)
{
    create<core::smoother<1>>();
    set ("DefaultValue", 0.5);
    EXPECT_EQ (process (makeConstant (1, 4, 0.0f)).getSample (0, 0), 0.0f) << "while smoothing, the value waits for a reset";

    set ("SmoothingTime", 0.0);
    set ("DefaultValue", 0.8);
    EXPECT_EQ (process (makeConstant (1, 4, 0.3f)).getSample (0, 3), 0.3f) << "switched off, the block passes";
    auto frame = std::array { 0.3f };
    node.processFrame (frame);
    EXPECT_EQ (frame[0], 0.3f);

    set ("SmoothingTime", 100.0);
    // The factor is exp (-2 pi * 10 / 44100) = 0.99858. With an input of 0 the first output is 0.8
    // * 0.99858 = 0.79886, which holds only if the earlier inputs of 0.3 never reached the inner
    // value.
    const auto b0 = std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / 44100.0);
    EXPECT_NEAR (process (makeConstant (1, 4, 0.0f)).getSample (0, 0), 0.8 * b0, 1.0e-6);
}

TEST_F (Node, ANoteOnRestartsOnlyItsOwnVoicesSmootherFromTheDefaultValue)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    // With the polyphonic type each voice has its own smoothing state, and the handler tells the
    // node which voice is being processed.
    create<core::smoother<numPolyphonicVoices>>();
    set ("DefaultValue", 1.0);

    const auto firstAfterNote = [this] (int voice, bool withNote)
    {
        // The scope covers both the note and the processing, so both reach the same voice; it ends
        // with the call and leaves no voice selected.
        const Scope scope (handler, voice);
        vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 60, 100);

        if (withNote)
            node.handleVexaEvent (note);

        return process (makeConstant (1, 1, 0.0f)).getSample (0, 0);
    };

    // No note has arrived, so the new default is still waiting and the smoother runs from 0.
    EXPECT_EQ (firstAfterNote (3, false), 0.0f);
    EXPECT_GT (firstAfterNote (4, true), 0.99f) << "voice 4 starts again from 1";
    EXPECT_EQ (firstAfterNote (3, false), 0.0f) << "voice 3 keeps its own state";
}

/** A time given inside a voice switches smoothing on or off for that voice alone. */
TEST_F (Node, ASmoothingTimeGivenInAVoiceSwitchesOnlyThatVoice)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    create<core::smoother<numPolyphonicVoices>>();

    const auto firstOfAStep = [this] (int voice)
    {
        const Scope scope (handler, voice);
        return process (makeConstant (1, 1, 1.0f)).getSample (0, 0);
    };

    // The second pair swaps the voices, so the result cannot hang on the lower or the later one
    // being switched off.
    for (const auto& [voiceOff, voiceOn] : { std::pair { 3, 4 }, { 4, 3 } })
    {
        // Outside a scope the time goes to all voices, which undoes the switch made in the pass
        // before; the reset then clears what the voices had smoothed.
        set ("SmoothingTime", 100.0);
        node.reset();

        {
            const Scope scope (handler, voiceOff);
            set ("SmoothingTime", 0.0);
        }

        EXPECT_EQ (firstOfAStep (voiceOff), 1.0f) << "voice " << voiceOff << " passes the step";
        // The first smoothed sample of a step to 1 is only about 0.0014, well apart from the 1 of
        // a voice that passes its input.
        EXPECT_LT (firstOfAStep (voiceOn), 0.01f) << "voice " << voiceOn << " still smooths it";
    }
}

TEST_F (Node, PeakReportsTheLargestMagnitudeAndShowsIt)
{
    create<core::peak>();
    double value = -1.0;
    // Before any audio has come through there is already a value to report, and it is 0.
    EXPECT_TRUE (node.handleModulation (value));
    EXPECT_EQ (value, 0.0);

    auto block = silence (2, 64);
    block.setSample (0, 3, -0.8f);
    block.setSample (1, 9, 0.5f);
    process (block);
    EXPECT_TRUE (node.handleModulation (value));
    // The largest value is a negative sample on the first channel, so the sign is dropped and both
    // channels are searched.
    EXPECT_FLOAT_EQ ((float) value, 0.8f);

    SimpleRingBuffer::Ptr display = new SimpleRingBuffer();
    node.setExternalData (ExternalData (display.get()), 0);
    std::array frame { 0.3f, -0.6f };
    // The display takes values from voice 0 alone, so the frame has to be processed inside that
    // voice for the last check to find it.
    const plyx::Types::PolyHandler::VoiceScope firstVoice (handler, 0);
    node.processFrame (frame);
    EXPECT_TRUE (node.handleModulation (value));
    EXPECT_FLOAT_EQ ((float) value, 0.6f);
    EXPECT_FLOAT_EQ (display->getWriteBuffer()->getSample (0, 0), 0.6f);
}

/** Only voice 0 shows its peak: another voice, or all of them outside a voice, leave the display alone. */
TEST_F (Node, PeakShowsOnlyTheFirstVoice)
{
    create<core::peak>();
    SimpleRingBuffer::Ptr display = new SimpleRingBuffer();
    node.setExternalData (ExternalData (display.get()), 0);
    // The whole ring is searched, so the test does not depend on where a value was written. The
    // three frames use different values that a float holds exactly, which lets an exact search
    // tell them apart.
    const auto shows = [&] (float value)
    {
        const auto written = display->getWriteBuffer();
        const std::span all (written->getReadPointer (0), (size_t) written->getNumSamples());
        return std::ranges::find (all, value) != all.end();
    };

    std::array frame { 0.25f, 0.0f };
    node.processFrame (frame);
    EXPECT_FALSE (shows (0.25f)) << "outside a voice";

    {
        const plyx::Types::PolyHandler::VoiceScope voice (handler, 3);
        frame = { 0.5f, 0.0f };
        node.processFrame (frame);
    }

    EXPECT_FALSE (shows (0.5f));

    // This scope lasts to the end of the test, unlike the one for voice 3, which is closed before
    // the ring is searched.
    const plyx::Types::PolyHandler::VoiceScope firstVoice (handler, 0);
    frame = { 0.75f, 0.0f };
    node.processFrame (frame);
    EXPECT_TRUE (shows (0.75f));
}

TEST_F (Node, ChannelNodesMoveSamplesBetweenChannels)
{
    auto input = makeNoise (2, 64, 1);

    create<routing::ms_encode>();
    const auto encoded = process (input);
    EXPECT_FLOAT_EQ (encoded.getSample (0, 5), (input.getSample (0, 5) + input.getSample (1, 5)) * 0.5f);
    // The same seed gives the same noise, so the second buffer is a copy of the input. Encoding
    // needs exactly two channels, and three pass unchanged.
    EXPECT_EQ (getLargestDifference (process (makeNoise (3, 64, 2)), makeNoise (3, 64, 2)), 0.0f);

    create<routing::ms_decode>();
    // Halving the sum when encoding lets the decoder restore the input without a gain of its own
    // to make up for, up to rounding.
    EXPECT_LT (getLargestDifference (process (encoded), input), 1.0e-6f);

    // Frame by frame the same, and a frame of other than two channels passes.
    create<routing::ms_encode>();
    EXPECT_EQ (getLargestDifference (processFrames (input), encoded), 0.0f);
    EXPECT_EQ (getLargestDifference (processFrames (makeNoise (1, 8, 2)), makeNoise (1, 8, 2)), 0.0f);
    create<routing::ms_decode>();
    EXPECT_LT (getLargestDifference (processFrames (encoded), input), 1.0e-6f);
    EXPECT_EQ (getLargestDifference (processFrames (makeNoise (3, 8, 2)), makeNoise (3, 8, 2)), 0.0f);

    create<core::mono2stereo>();
    EXPECT_EQ (getLargestDifference (process (makeNoise (1, 64, 3)), makeNoise (1, 64, 3)), 0.0f);
    const auto copied = process (input);
    // The first channel is copied over the second, so what the second one held is lost.
    EXPECT_EQ (copied.getSample (1, 7), input.getSample (0, 7));
}

TEST_F (Node, SelectorRoutesRunsOfChannelsWithoutOverwritingItsSource)
{
    struct Case
    {
        int numChannels, index, count;
        bool selectOutput;
        std::vector<int> expected; // input channel for each output channel, -1 for silence
    };

    // Without "SelectOutput" a run starting at the index is moved to channel 0 upwards; with it,
    // the run from channel 0 is moved to the index. The third case overlaps: 0 goes to 1 and 1 to
    // 2, so copying upwards would overwrite channel 1 before it was read.
    for (const auto& c : { Case { 4, 2, 2, false, { 2, 3, -1, -1 } }, Case { 4, 2, 2, true, { -1, -1, 0, 1 } },
                           Case { 3, 1, 2, true, { -1, 0, 1 } }, Case { 3, 0, 1, false, { 0, -1, -1 } } })
    {
        create<routing::selector>();
        set ("ChannelIndex", c.index);
        set ("NumChannels", c.count);
        set ("SelectOutput", c.selectOutput ? 1.0 : 0.0);

        juce::AudioBuffer<float> input (c.numChannels, 4);

        for (int channel = 0; channel < c.numChannels; ++channel)
            input.clear (channel, 0, 4), input.applyGainRamp (channel, 0, 4, 1.0f, 1.0f),
                input.setSample (channel, 0, (float) channel + 1.0f);

        // Sample 0 of each channel holds its number plus 1, so an expected -1 turns into 0, which
        // is silence, and cannot be confused with channel 0.
        for (const auto& out : { process (input), processFrames (input) })
            for (int channel = 0; channel < c.numChannels; ++channel)
                EXPECT_EQ (out.getSample (channel, 0), (float) c.expected[(size_t) channel] + 1.0f)
                    << c.index << " " << c.selectOutput << " channel " << channel;
    }
}

TEST_F (Node, SelectorRoundsAndLimitsItsIndex)
{
    create<routing::selector>();
    set ("ClearOtherChannels", 0.0);
    // 3.6 is rounded to 4. Cutting off the fraction would pick channel 3.
    set ("ChannelIndex", 3.6);

    auto input = makeNoise (5, 8, 4);
    const auto out = process (input);
    EXPECT_EQ (out.getSample (0, 2), input.getSample (4, 2));

    // A half goes to the even neighbour, for the index and for the count alike.
    auto wide = makeNoise (8, 8, 7);

    // Halves go 2.5 to 2 and 3.5 to 4, and the counts 2.5 and 1.5 both become 2. Index 20 lies
    // past the eight channels, and the -1 stands for a kept channel that holds its own signal.
    for (const auto& [index, count, from] : std::initializer_list<std::tuple<double, double, int>> {
             { 2.5, 1.0, 2 }, { 3.5, 1.0, 4 }, { 20.0, 1.0, -1 }, { 1.0, 2.5, 1 }, { 1.0, 1.5, 1 } })
    {
        set ("ChannelIndex", index);
        set ("NumChannels", count);
        set ("ClearOtherChannels", 1.0);
        const auto routed = process (wide);
        const auto numKept = count == 1.0 ? 1 : 2;

        for (int c = 0; c < numKept; ++c)
        {
            const auto expected = from < 0 ? wide.getSample (c, 3) : wide.getSample (from + c, 3);
            EXPECT_EQ (routed.getSample (c, 3), expected) << index << " " << count << " channel " << c;
        }

        // The first channel beyond the run must be cleared. This fixes the count from above, as
        // the loop does from below.
        EXPECT_EQ (routed.getSample (numKept, 3), 0.0f) << index << " " << count << ": the count is " << numKept;
    }
}

TEST_F (Node, MatrixSendsEachChannelToItsTargetAndItsSend)
{
    auto& matrix = create<routing::dynamic_matrix>();
    EXPECT_EQ (matrix.getNumChannels(), 2);

    // Channel 0 goes to channel 1 and, through its send, also to itself. Channel 1 has no target,
    // and its send to 5 lies outside the two channels, so its 0.5 disappears.
    const std::array targets { 1, -1 }, sends { 0, 5 };
    matrix.setConnections (targets, sends, 2);

    std::array frame { 0.25f, 0.5f };
    node.processFrame (frame);
    EXPECT_THAT (frame, ::testing::ElementsAre (0.25f, 0.25f));

    auto block = makeNoise (2, 16, 5);
    const auto out = process (block);
    EXPECT_EQ (out.getSample (1, 3), block.getSample (0, 3));
    // The matrix is set up for two channels, so a block of three passes without being routed.
    EXPECT_EQ (getLargestDifference (process (makeNoise (3, 16, 6)), makeNoise (3, 16, 6)), 0.0f);
}

TEST_F (Node, AReceiveAddsWhatItsSendWroteLastTimesItsFeedback)
{
    using Send = routing::send<cable::dynamic>;
    using Receive = routing::receive<cable::dynamic>;

    // The sender lives in a node of its own, because the fixture's node is the receive. The two
    // share nothing but the cable.
    OpaqueNode sender;
    auto& send = sender.create<Send>();
    sender.prepare ({ 44100.0, 64, 2, &handler });

    auto& receive = create<Receive> (44100.0, 64, 2);
    // A receive that is connected to nothing leaves the audio as it is.
    EXPECT_EQ (getLargestDifference (process (makeConstant (2, 64, 0.5f)), makeConstant (2, 64, 0.5f)), 0.0f);

    receive.connect (&send.cable);
    // The feedback is held to 1: the sum below adds the sent sample once, not one and a half
    // times.
    set ("Feedback", 1.5);

    const auto sent = makeNoise (2, 64, 9);
    auto copy = sent;
    sender.process ({ channelsOf (copy), 64 });
    EXPECT_EQ (getLargestDifference (copy, sent), 0.0f);

    const auto received = process (makeConstant (2, 64, 0.25f));
    EXPECT_FLOAT_EQ (received.getSample (1, 10), 0.25f + sent.getSample (1, 10));

    // A short block wraps round the ring, and is still read whole.
    const auto shorter = makeNoise (1, 40, 10);
    // Two blocks of 40 make 80 samples, 16 more than the ring of 64, so the second one crosses its
    // end.
    for (int i = 0; i < 2; ++i)
    {
        auto part = shorter;
        sender.process ({ channelsOf (part), 40 });
    }

    EXPECT_FLOAT_EQ (process (silence (1, 40)).getSample (0, 39), shorter.getSample (0, 39));

    // Resetting the sender empties the cable, so the receive that is still connected adds silence.
    sender.reset();
    EXPECT_EQ (process (silence (1, 40)).getMagnitude (0, 40), 0.0f);

    // When the sender is destroyed first, the receive must let go of the cable and pass its input,
    // since the cable belongs to the sender.
    sender.callDestructor();
    EXPECT_EQ (process (makeConstant (1, 8, 0.5f)).getSample (0, 3), 0.5f);
}

// Reading and writing keep their own places in a ring of 512 samples, the prepared block size.
// Starting each block at the ring's beginning would repeat or skip samples as soon as a block is
// shorter than the ring.
TEST_F (Node, AReceiveReadsOnFromWhereItStoppedWhateverTheBlockLength)
{
    using Send = routing::send<cable::dynamic>;
    using Receive = routing::receive<cable::dynamic>;

    OpaqueNode sender;
    auto& send = sender.create<Send>();
    sender.prepare ({ 44100.0, 512, 1, &handler });
    auto& receive = create<Receive> (44100.0, 512, 1);
    receive.connect (&send.cable);
    set ("Feedback", 1.0);

    // Each block goes through the receive first and the send after it, as on a feedback path.
    const auto signal = makeNoise (1, 512 + 100 + 100 + 312, 3);
    juce::AudioBuffer<float> heard (1, signal.getNumSamples());
    int start = 0;

    for (const auto length : { 512, 100, 100, 312 })
    {
        // The receive has to read before the send overwrites the same part of the ring. In the
        // other order it would hear the current block instead of the one a ring earlier.
        heard.copyFrom (0, start, process (silence (1, length)), 0, 0, length);
        juce::AudioBuffer<float> block (1, length);
        block.copyFrom (0, 0, signal, 0, start, length);
        sender.process ({ channelsOf (block), length });
        start += length;
    }

    // What is heard is what was sent a ring of 512 samples before, in the first block nothing.
    for (const auto& [from, length] : std::vector<std::pair<int, int>> { { 0, 512 }, { 512, 100 }, { 612, 100 }, { 712, 312 } })
        for (int i = from; i < from + length; ++i)
            ASSERT_EQ (heard.getSample (0, i), i < 512 ? 0.0f : signal.getSample (0, i - 512)) << "sample " << i;
}

TEST_F (Node, APublicModulationSlotBindsToItsNetworksValueOnce)
{
    plyx::Types::DllBoundaryTempoSyncer::ModValue networkValue, otherValue;
    plyx::Types::DllBoundaryTempoSyncer syncer, other;
    syncer.publicModValue = &networkValue;
    other.publicModValue = &otherValue;
    plyx::Types::PolyHandler first (false, &syncer), second (false, &other);

    node.create<routing::public_mod>();
    set ("Value", 0.5);
    node.prepare ({ 44100.0, 512, 2, &first });
    // The second prepare offers a different network, but the slot stays bound to the first one it
    // met.
    node.prepare ({ 44100.0, 512, 2, &second });

    double value = 0.0;
    // The 0.5 was set before there was a network to bind to, and binding does not pass it on.
    EXPECT_FALSE (networkValue.getChangedValue (value));

    set ("Value", 0.25);
    EXPECT_TRUE (networkValue.getChangedValue (value));
    EXPECT_EQ (value, 0.25);
    EXPECT_FALSE (otherValue.getChangedValue (value));

    // The same value again is no change, so nothing new is reported to the network.
    set ("Value", 0.25);
    EXPECT_FALSE (networkValue.getChangedValue (value));
}

TEST_F (Node, AnalysersCopyOnlyTheChannelsThatExist)
{
    SimpleRingBuffer::Ptr display = new SimpleRingBuffer();
    display->setRingBufferSize (2, 8192);

    create<analyse::fft>();
    node.setExternalData (ExternalData (display.get()), 0);
    const auto input = makeNoise (2, 64, 7);
    EXPECT_EQ (getLargestDifference (process (input), input), 0.0f);
    EXPECT_EQ (display->getWriteBuffer()->getSample (0, 10), input.getSample (0, 10));
    // The spectrum takes the first channel alone; the second one of the ring stays empty although
    // the input has noise there.
    EXPECT_EQ (display->getWriteBuffer()->getSample (1, 10), 0.0f);

    create<analyse::goniometer>();
    node.setExternalData (ExternalData (display.get()), 0);
    process (makeNoise (1, 64, 8));
    // Both analysers write to the same ring, so this block follows the 64 samples written before
    // it. The goniometer needs a pair and copies a single channel to both sides.
    EXPECT_EQ (display->getWriteBuffer()->getSample (0, 64 + 20), makeNoise (1, 64, 8).getSample (0, 20));
    EXPECT_EQ (display->getWriteBuffer()->getSample (1, 64 + 20), makeNoise (1, 64, 8).getSample (0, 20));

    // An inactive buffer is left alone, and a reset empties it.
    display->setActive (false);
    process (makeConstant (2, 64, 0.5f));
    // Index 148 is where the block would have gone if the display had been active.
    EXPECT_EQ (display->getWriteBuffer()->getSample (0, 128 + 20), 0.0f);

    node.reset();
    EXPECT_EQ (display->getWriteBuffer()->getMagnitude (0, 0, 8192), 0.0f);
}

TEST_F (Node, OscilloscopeSyncsToOnePeriodOfANote)
{
    SimpleRingBuffer::Ptr display = new SimpleRingBuffer();
    display->setRingBufferSize (2, 8192);

    create<analyse::oscilloscope>();
    vexa::VexaEvent note (vexa::VexaEvent::Type::NoteOn, 69, 100);
    // No display is attached yet, so this note has nothing to set; it must simply do no harm.
    node.handleVexaEvent (note);

    node.setExternalData (ExternalData (display.get()), 0);
    node.handleVexaEvent (note);
    // Note 69 is 440 Hz, and the display gets the 100 whole samples of its 100.227-sample period.
    EXPECT_EQ (display->getDisplayLength(), 100);

    // 44100 / 440 = 100.227: samples 0 to 100 fill the period, and sample 101 starts it again at its beginning. A note
    // that comes later starts the period again from the first sample.
    juce::AudioBuffer<float> ramp (2, 120);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 120; ++i)
            ramp.setSample (c, i, (float) i);

    process (ramp);
    const auto& written = *display->getWriteBuffer();
    // Sample 101 went back to index 0, so sample 119 stands at 119 - 101 = 18, while index 100
    // still holds the last sample of the first pass.
    EXPECT_EQ (std::tuple (written.getSample (0, 0), written.getSample (0, 100), written.getSample (1, 18)),
               std::tuple (101.0f, 100.0f, 119.0f));

    node.handleVexaEvent (note);
    process (makeConstant (2, 10, -1.0f));
    // The new note sends writing back to index 0. Ten samples of -1 fill 0 to 9, and index 10
    // keeps 101 + 10 = 111 from the block before.
    EXPECT_EQ (std::tuple (written.getSample (0, 9), written.getSample (0, 10)), std::tuple (-1.0f, 111.0f));

    display->setSamplerate (22050.0);
    node.handleVexaEvent (note);
    // 22050 / 440 is 50.1, cut to 50. The length is taken from the display's rate when the next
    // note arrives.
    EXPECT_EQ (display->getDisplayLength(), 50);
}

// Creating the node succeeds and the refusal comes with prepare. The error is caught by hand
// because its code matters as well as its type, and FAIL covers the case that nothing is thrown.
TEST_F (Node, FaustCannotBePrepared)
{
    node.create<core::faust>();

    try
    {
        node.prepare ({ 44100.0, 512, 2 });
        FAIL();
    }
    catch (const Error& error)
    {
        EXPECT_EQ (error.code, ErrorCode::FaustDisabled);
    }
}
} // namespace
} // namespace nodalis
