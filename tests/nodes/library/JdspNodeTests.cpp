/*
 * Checks the nodes built on JUCE's DSP processors: delays, panner, compressor, crossover and
 * chorus. The tests create a node for a rate, block size and channel count, set its parameters and
 * measure the output, often with an impulse whose place gives the delay in samples, or with noise
 * that must come back unchanged. Delay lines and glides carry on from one block to the next, so
 * tests reset the node where a new setting has to hold from the first sample. The last test
 * records the conditions that the shared wrapper passes on to its processor.
 */
#include "nodes/library/NodeFixture.h"
#include "nodes/library/jdsp/JChorus.h"
#include "nodes/library/jdsp/JCompressor.h"
#include "nodes/library/jdsp/JDelay.h"
#include "nodes/library/jdsp/JLinkwitzRiley.h"
#include "nodes/library/jdsp/JPanner.h"
#include "support/MessageLoop.h"

namespace nodalis
{
namespace
{
using JuceNode = test::Node;

using test::impulse;
using test::silence;
using vexa::test::pumpUntil;

/** The sample where most of an impulse comes out. */
int findPeak (const juce::AudioBuffer<float>& buffer, int channel)
{
    // Compares magnitudes, so a negative peak counts as well. Among equal peaks the first one is
    // returned.
    const auto* samples = buffer.getReadPointer (channel);
    return (int) std::distance (samples, std::max_element (samples, samples + buffer.getNumSamples(),
                                                           [] (float a, float b) { return std::abs (a) < std::abs (b); }));
}

template <typename Delay>
void expectDelay (JuceNode& fixture, int expected)
{
    const auto output = fixture.process (impulse (2, 2048));
    EXPECT_EQ (findPeak (output, 0), expected);
    EXPECT_EQ (findPeak (output, 1), expected);
    // The place alone would also fit an impulse smeared over several samples; a height near 1
    // shows that it arrives whole.
    EXPECT_NEAR (output.getSample (0, expected), 1.0f, 1.0e-3f);
}

TEST_F (JuceNode, TheDelaysTakeMillisecondsAlsoBeforeTheyArePrepared)
{
    create<jdsp::jdelay_base<jdsp::jdelay, 1>> (48000.0, 2048, 2);
    // 10 ms at 48000 Hz are 480 samples.
    set ("DelayTime", 10);
    expectDelay<jdsp::jdelay> (*this, 480);

    // The limit is in milliseconds too: it cuts the 10 ms asked for after it to 5 ms, or 240
    // samples.
    set ("Limit", 5);
    set ("DelayTime", 10);
    expectDelay<jdsp::jdelay> (*this, 240);

    // Set before the first prepare, both are put in force by it, the limit first.
    node.create<jdsp::jdelay_base<jdsp::jdelay_cubic, 1>>();
    node.getParameters().applyDefaults();
    set ("DelayTime", 10);
    node.prepare ({ 48000.0, 2048, 2, &handler });
    expectDelay<jdsp::jdelay_cubic> (*this, 480);

    // A new rate keeps the time.
    node.prepare ({ 44100.0, 2048, 2, &handler });
    expectDelay<jdsp::jdelay_cubic> (*this, 441);
}

TEST_F (JuceNode, ADelayKeepsItsTimeInsideItsLineAndTakesFramesAsBlocks)
{
    create<jdsp::jdelay_base<jdsp::jdelay, 1>> (48000.0, 2048, 2);
    // Even a limit of 0 leaves a line of a few samples, so the impulse comes out almost at once
    // and at full height.
    set ("Limit", 0);
    set ("DelayTime", 10);
    const auto cut = process (impulse (2, 2048));
    EXPECT_LE (findPeak (cut, 0), 3) << "the shortest line";
    EXPECT_NEAR (cut.getMagnitude (0, 0, 2048), 1.0f, 1.0e-3f);

    // The limit goes up before the times below are set, because a time is held to the limit in
    // force. The negative time then counts as no delay at all.
    set ("Limit", 1000);
    set ("DelayTime", -5);
    node.reset();
    expectDelay<jdsp::jdelay> (*this, 0);

    set ("DelayTime", 1);
    node.reset();
    std::vector<float> left;

    for (int i = 0; i < 100; ++i)
    {
        // The impulse goes in with the first frame and is expected with frame 48, which is 1 ms at
        // 48000 Hz.
        std::array frame { i == 0 ? 1.0f : 0.0f, 0.0f };
        node.processFrame (frame);
        left.push_back (frame[0]);
    }

    EXPECT_EQ (std::distance (left.begin(), std::max_element (left.begin(), left.end())), 48);
}

// 5 ms at 44100 Hz are 220.5 samples and 1 ms is 44.1, so the peaks are expected at 220 and 44.
// Set outside a voice, the time reaches all the lines; set inside the scope, it reaches only that
// of voice 9, as voice 200 shows by staying at 220.
TEST_F (JuceNode, APolyphonicDelaySetsEveryLineOutsideAVoiceAndItsOwnInside)
{
    create<jdsp::jdelay_base<jdsp::jdelay_thiran, numPolyphonicVoices>> (44100.0, 512, 1);
    set ("DelayTime", 5);

    {
        const plyx::Types::PolyHandler::VoiceScope scope (handler, 9);
        EXPECT_EQ (findPeak (process (impulse (1, 512)), 0), 220);
        set ("DelayTime", 1);
        // Empties this voice's line, so that only the second impulse can make the peak.
        node.reset();
        EXPECT_EQ (findPeak (process (impulse (1, 512)), 0), 44);
    }

    const plyx::Types::PolyHandler::VoiceScope scope (handler, 200);
    EXPECT_EQ (findPeak (process (impulse (1, 512)), 0), 220);
}

/** A delay whose setters' lock a test can hold, as a setter on another thread would. */
struct HeldDelay : jdsp::jdelay_base<jdsp::jdelay, 1>
{
    juce::SpinLock& getSetterLock() noexcept { return lock; }
};

TEST_F (JuceNode, ADelaySilencesWhatMeetsASetterAndOwesItsLineAResetThatMeetsOne)
{
    auto& delay = create<HeldDelay> (48000.0, 512, 1);
    set ("DelayTime", 1);
    node.reset();

    // The impulse is still in the line at the end of the block.
    auto late = silence (1, 512);
    // 1 ms is 48 samples, so an impulse at 500 is due at 548, which is sample 36 of the next block
    // of 512.
    late.setSample (0, 500, 1.0f);
    EXPECT_EQ (process (late).getMagnitude (0, 0, 512), 0.0f);

    {
        // The test's own thread holds the lock here, and a SpinLock cannot be taken a second time
        // by the same thread. A reset or a process call that waited for it would never return.
        const juce::SpinLock::ScopedLockType setter (delay.getSetterLock());
        node.reset();

        const auto noise = vexa::test::makeNoise (1, 64, 3);
        EXPECT_EQ (process (noise).getMagnitude (0, 0, 64), 0.0f) << "the audio thread does not wait";
        auto frame = std::array { 0.5f };
        node.processFrame (frame);
        EXPECT_EQ (frame[0], 0.0f);
    }

    // Without the reset that was put off, the impulse from the first block would come out here.
    EXPECT_EQ (process (silence (1, 512)).getMagnitude (0, 0, 512), 0.0f) << "the reset still clears the line";

    process (late);
    EXPECT_NEAR (process (silence (1, 512)).getSample (0, 36), 1.0f, 1.0e-4f) << "and a line owed nothing keeps its audio";
}

// The node is prepared for two channels and given four: the first comes out 48 samples late, the
// fourth as it went in.
TEST_F (JuceNode, ADelayLeavesChannelsThatItWasNotPreparedFor)
{
    create<jdsp::jdelay_base<jdsp::jdelay, 1>> (48000.0, 512, 2);
    set ("DelayTime", 1);

    const auto input = vexa::test::makeNoise (4, 512, 6);
    const auto output = process (input);

    EXPECT_NEAR (output.getSample (0, 100), input.getSample (0, 100 - 48), 1.0e-4f);
    EXPECT_EQ (output.getSample (3, 100), input.getSample (3, 100));
}

TEST_F (JuceNode, TheBalancedPannerAtTheCentrePassesStereo)
{
    create<jdsp::jpanner<1>> (44100.0, 512, 2);
    const auto stereo = vexa::test::makeNoise (2, 512, 1);
    EXPECT_EQ (vexa::test::getLargestDifference (process (stereo), stereo), 0.0f);

    // 2 lies beyond hard right and acts like 1: the left side falls silent and the right side
    // keeps its level. This pan stays set for the mono and four-channel blocks below, so they do
    // not pass merely because the pan is central.
    set ("Pan", 2.0);
    node.reset();
    const auto right = process (stereo);
    EXPECT_EQ (right.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (right.getSample (1, 7), stereo.getSample (1, 7));

    const auto mono = vexa::test::makeNoise (1, 512, 1);
    EXPECT_EQ (vexa::test::getLargestDifference (process (mono), mono), 0.0f);

    const auto four = vexa::test::makeNoise (4, 512, 1);
    EXPECT_EQ (vexa::test::getLargestDifference (process (four), four), 0.0f) << "only a stereo block is panned";
}

TEST_F (JuceNode, APannerTakesTheWholeNumberOfItsRuleAndPansStereoFramesOnly)
{
    auto& panner = create<jdsp::jpanner<1>> (44100.0, 512, 2);
    set ("Pan", 0.5);

    // Resets after changing the rule and reads the last sample of the block, so that the level
    // belongs to the new rule and not to a glide from the old one.
    const auto leftWith = [&] (double rule)
    {
        panner.setRule (rule);
        node.reset();
        return process (vexa::test::makeConstant (2, 512, 1.0f)).getSample (0, 511);
    };

    const auto sine3dB = leftWith (2.0);
    // The fraction is dropped and not rounded: 2.9 still means rule 2.
    EXPECT_EQ (leftWith (2.9), sine3dB);
    EXPECT_NE (leftWith (3.0), sine3dB);

    // The check above left rule 3 in force, so rule 2 has to come back before a frame is compared
    // with its level.
    leftWith (2.0);
    std::array stereo { 1.0f, 1.0f };
    node.processFrame (stereo);
    EXPECT_EQ (stereo[0], sine3dB) << "a stereo frame as a block of one sample";

    std::array mono { 1.0f };
    node.processFrame (mono);
    EXPECT_EQ (mono[0], 1.0f);
}

// At 1 the left side is silent and at -1 the right side is, while the other side keeps its 0.5.
// Voice 3 is moved to the left on its own, and voice 7 must stay on the right where the setting
// for all voices put it.
TEST_F (JuceNode, APolyphonicPannerSetsEveryVoiceOutsideAVoiceAndOnlyItsOwnInside)
{
    using Scope = plyx::Types::PolyHandler::VoiceScope;
    create<jdsp::jpanner<numPolyphonicVoices>> (44100.0, 512, 2);
    const auto stereo = vexa::test::makeConstant (2, 64, 0.5f);

    // The level of each side that a voice gives.
    const auto sides = [&] (int voice)
    {
        const Scope scope (handler, voice);
        const auto out = process (stereo);
        return std::pair { out.getSample (0, 63), out.getSample (1, 63) };
    };

    set ("Pan", 1.0);
    node.reset();
    EXPECT_EQ (sides (3).first, 0.0f);
    EXPECT_EQ (sides (7).first, 0.0f);

    {
        const Scope scope (handler, 3);
        set ("Pan", -1.0);
        node.reset();
    }

    EXPECT_EQ (sides (3).second, 0.0f);
    EXPECT_EQ (sides (3).first, 0.5f);
    EXPECT_EQ (sides (7).first, 0.0f) << "voice 7 keeps its own pan";
    EXPECT_EQ (sides (7).second, 0.5f);
}

// Above the threshold the gain is (level / threshold)^(1 / ratio - 1). At a ratio of 1 the
// exponent is 0, so the gain is 1 whatever the level. The modulation value is 1 minus the gain,
// which makes it 0 here.
TEST_F (JuceNode, TheCompressorAtARatioOfOneLeavesEveryLevel)
{
    auto& comp = create<jdsp::jcompressor> (44100.0, 512, 2);
    set ("Treshold", -40);

    // Before a sample has passed, nothing was reduced.
    double before = -1.0;
    EXPECT_TRUE (node.handleModulation (before));
    EXPECT_EQ (before, 0.0);

    const auto input = vexa::test::makeNoise (2, 512, 3);
    EXPECT_EQ (vexa::test::getLargestDifference (process (input), input), 0.0f);
    EXPECT_EQ (comp.getLastGain(), 1.0f);

    // Asks twice because the node answers true each time, even when the value has not changed
    // since the last query.
    for (int query = 0; query < 2; ++query)
    {
        double value = -1.0;
        EXPECT_TRUE (node.handleModulation (value));
        EXPECT_EQ (value, 0.0);
    }

    // Above the threshold it follows JUCE's rule, and reports the reduction.
    set ("Ratio", 4);
    set ("Attack", 0);
    const auto loud = process (vexa::test::makeConstant (2, 512, 1.0f));
    // -40 dB is a level of 0.01, so a constant 1 lies 100 times above the threshold. 100^(1/4 - 1)
    // is about 0.0316, which makes the modulation value about 0.968.
    const auto expected = std::pow (100.0f, 0.25f - 1.0f);
    EXPECT_NEAR (loud.getSample (1, 511), expected, 1.0e-4f);

    double value = 0.0;
    node.handleModulation (value);
    EXPECT_NEAR (value, 1.0 - expected, 1.0e-4);
}

TEST_F (JuceNode, TheCrossoverHalvesSumToAFlatAllPass)
{
    // Creates a new node for each render, so no filter memory passes from one to the next. The
    // frequency is set to 1000 first, so that a refused second value leaves a known cutoff to
    // compare with.
    const auto render = [&] (double type, double frequency)
    {
        create<jdsp::jlinkwitzriley> (44100.0, 4096, 1);
        set ("Type", type);
        set ("Frequency", 1000);
        set ("Frequency", frequency);
        return process (impulse (1, 4096));
    };

    auto sum = render (0, 1000);
    // Type 0 is the low half and type 1 the high half; type 2 must give the same signal as their
    // sum.
    sum.addFrom (0, 0, render (1, 1000), 0, 0, 4096);
    EXPECT_LT (vexa::test::getLargestDifference (sum, render (2, 1000)), 1.0e-6f);

    juce::dsp::FFT fft (12);
    // Order 12 means 4096 points, and this transform works in place on an array of twice that
    // length.
    std::vector<float> spectrum (8192, 0.0f);
    std::copy_n (sum.getReadPointer (0), 4096, spectrum.begin());
    fft.performFrequencyOnlyForwardTransform (spectrum.data());

    // An impulse has a magnitude of 1 at every frequency, so an all-pass must leave 1 in the bins
    // between zero and half the rate.
    for (int bin = 1; bin < 2048; ++bin)
        ASSERT_NEAR (spectrum[(size_t) bin], 1.0f, 1.0e-3f) << bin;

    // The ends of the range leave the cutoff where it was.
    for (const auto ignored : { 20.0, 20000.0, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (vexa::test::getLargestDifference (render (0, ignored), render (0, 1000)), 0.0f) << ignored;

    EXPECT_GT (vexa::test::getLargestDifference (render (0, 5000), render (0, 1000)), 0.01f);
}

TEST_F (JuceNode, TheCrossoverKeepsItsCutoffBelowHalfTheRateAndShowsItsResponseAtThatRate)
{
    vexa::PooledUIUpdater updater;
    const vexa::FilterDataObject::Ptr display = new vexa::FilterDataObject();
    display->setGlobalUIUpdater (&updater);

    create<jdsp::jlinkwitzriley> (22050.0, 512, 1);
    node.setExternalData (plyx::ExternalData (display.get()), 0);
    node.prepare ({ 22050.0, 512, 1, &handler });
    EXPECT_EQ (display->getSampleRate(), 22050.0);

    // 19000 Hz lies above half of 22050 Hz; the filter is handed a cutoff just below it.
    set ("Frequency", 19000);
    const auto output = process (impulse (1, 512));
    EXPECT_TRUE (std::isfinite (output.getMagnitude (0, 0, 512)));
    EXPECT_GT (output.getMagnitude (0, 0, 512), 0.1f);

    node.prepare ({ 48000.0, 512, 1, &handler });
    EXPECT_EQ (display->getSampleRate(), 48000.0);

    // A parameter change redraws the response.
    const auto b0At = [&] { return display->getProviderCoefficients (0).coefficients.coefficients[0]; };
    set ("Frequency", 100);
    // The redraw arrives through the message loop, so the test waits for it. The number of
    // providers is checked first, because b0At reads provider 0.
    ASSERT_TRUE (pumpUntil ([&] { return display->getNumProviders() == 1 && std::abs (b0At() - 4.2e-5f) < 1.0e-5f; }));
    set ("Type", 1);
    EXPECT_TRUE (pumpUntil ([&] { return b0At() > 0.9f; }));

    // The node belongs to the fixture and outlives this test's updater, so the display is taken
    // away from it before the locals go.
    node.setExternalData ({}, 0);
}

TEST_F (JuceNode, TheChorusTakesOnlyWhatItCanHandle)
{
    create<jdsp::jchorus> (44100.0, 512, 2);

    // NaN comes last for each name, so one that was accepted would still be in force when the
    // output is checked.
    for (const auto* name : { "CentreDelay", "Depth", "Feedback", "Rate", "Mix" })
        for (const auto value : { -1000.0, 1000.0, std::numeric_limits<double>::quiet_NaN() })
            set (name, value);

    set ("Mix", 0);
    const auto input = vexa::test::makeNoise (2, 512, 2);

    // Ten blocks are 5120 samples, which gives the mix time to settle at 0 before the output is
    // compared.
    for (int block = 0; block < 10; ++block)
        process (input);

    EXPECT_LT (vexa::test::getLargestDifference (process (input), input), 1.0e-6f);

    // With half the signal wet the output must differ from the input, which shows that the chorus
    // still works after the values above.
    set ("Mix", 0.5);
    EXPECT_GT (vexa::test::getLargestDifference (process (input), input), 0.01f);
}

/** Keeps the conditions it was prepared with. */
struct SpecRecorder
{
    void prepare (const juce::dsp::ProcessSpec& spec) { specs.push_back (spec); }
    void process (const juce::dsp::ProcessContextReplacing<float>&) {}
    std::vector<juce::dsp::ProcessSpec> specs;
};

struct RecordingWrapper : jdsp::base::jwrapper<SpecRecorder, 1>
{
    // With one voice the wrapper holds a single processor, so the first is the one that was
    // prepared.
    SpecRecorder& recorder() { return *objects.begin(); }
};

// Usable conditions pass unchanged. A rate of 0 becomes 44100, a block size or channel count of 0
// becomes 1, and a channel count above maxNumChannels is cut to that maximum.
TEST (JuceNodeSpecs, AProcessorIsPreparedWithTheNetworksConditionsAndNeverWithNone)
{
    struct Case
    {
        double rate;
        int blockSize, channels;
        double expectedRate;
        juce::uint32 expectedBlockSize, expectedChannels;
    };

    const std::initializer_list<Case> cases {
        { 48000.0, 512, 2, 48000.0, 512, 2 },
        { 0.0, 0, 0, 44100.0, 1, 1 }, // JUCE's processors divide by a zero rate and assert on empty blocks
        { 44100.0, 1, ProcessDataDyn::maxNumChannels + 4, 44100.0, 1, (juce::uint32) ProcessDataDyn::maxNumChannels },
    };

    for (const auto& c : cases)
    {
        RecordingWrapper node;
        PrepareSpecs specs;
        specs.sampleRate = c.rate;
        specs.blockSize = c.blockSize;
        specs.numChannels = c.channels;
        node.prepare (specs);

        // The wrapper is new for each case, so a size of 1 means that one prepare reaches the
        // processor exactly once. The assertion also ends the test before front() could be called
        // on an empty list.
        ASSERT_EQ (node.recorder().specs.size(), 1u);
        const auto& spec = node.recorder().specs.front();
        EXPECT_EQ (spec.sampleRate, c.expectedRate);
        EXPECT_EQ (spec.maximumBlockSize, c.expectedBlockSize);
        EXPECT_EQ (spec.numChannels, c.expectedChannels);
    }
}
} // namespace
} // namespace nodalis
