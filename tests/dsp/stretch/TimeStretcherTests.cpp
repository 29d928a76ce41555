/*
 * Tests the stretcher around its engines and then the engines themselves. The first half plugs in
 * small fake engines through addEngineFactory(), which record or block what the stretcher does
 * with them: choosing, priming, resampling and locking. The second half runs as a parameterised
 * suite over the engines named in the instantiation and judges what they put out by pitch, level
 * and allocations. An engine is made when setEnabled() asks the factories for its id, so each test
 * adds its factory before that call. The stretcher owns the engine it is given.
 */
#include "dsp/stretch/soundtouch_stretcher.h"
#include "dsp/stretch/time_stretcher.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <thread>

namespace vexa
{
namespace
{
/** Copies what it can, and counts how often it forgets. */
struct CopyEngine final : timestretch_engine_base
{
    // Counts through a reference to the test's own variable, so the test can read the number
    // without a pointer to the engine, which belongs to the stretcher.
    explicit CopyEngine (int& resetCounter) : resets (resetCounter) {}

    juce::Identifier getEngineId() const override { return "copy"; }

    // Copies one to one whatever the ratio and fills up with zeros, so the value of an output
    // sample tells which input sample it came from.
    void process (const float* const* inputs, int numIn, float* const* outputs, int numOut) override
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numOut; ++i)
                outputs[channel][i] = i < numIn ? inputs[channel][i] : 0.0f;
    }

    void reset() override { ++resets; }
    void create() override {}
    void setTransposeSemitones (double, double) override {}
    void setTransposeFactor (double, double) override {}
    void setOutputEnabled (bool) override {}
    double getLatency (double) const override { return 0.0; }

    int& resets;
};

/** Takes its latency from the test, and notes what priming feeds it and whether it may write. */
struct PrimeRecorder final : timestretch_engine_base
{
    explicit PrimeRecorder (double latencyToReport) : latency (latencyToReport) {}

    juce::Identifier getEngineId() const override { return "recorder"; }

    // Writes no output. The pointer of the second channel is kept because it shows whether the
    // stretcher passed a second input or the first one again, and the output flag is noted as it
    // stands at the time of each chunk.
    void process (const float* const* inputs, int numIn, float* const*, int) override
    {
        secondChannels.push_back (inputs[1]);
        chunks.push_back (numIn);
        enabledWhileFed.push_back (outputEnabled);
    }

    void reset() override {}
    void create() override {}
    void setTransposeSemitones (double, double) override {}
    void setTransposeFactor (double, double) override {}
    void setOutputEnabled (bool shouldBeEnabled) override { outputEnabled = shouldBeEnabled; }
    double getLatency (double) const override { return latency; }

    double latency;
    bool outputEnabled = true;
    std::vector<int> chunks;
    std::vector<bool> enabledWhileFed;
    std::vector<const float*> secondChannels;
};

/** Zero crossings per second of the second half of a signal. */
double frequencyOf (const std::vector<float>& signal, double sampleRate)
{
    // A period crosses zero twice, hence the division by 2. The first half is left out, as it
    // holds the engine's latency and settling. In 44100 samples at 44100 Hz the second half lasts
    // 0.5 s, so 441 crossings mean 441 Hz.
    int crossings = 0;
    const auto start = signal.size() / 2;

    for (auto i = start + 1; i < signal.size(); ++i)
        crossings += (signal[i - 1] < 0.0f) != (signal[i] < 0.0f);

    return crossings / 2.0 / ((double) (signal.size() - start) / sampleRate);
}

/** Feeds a 441 Hz sine through the stretcher in blocks; returns the left output. */
std::vector<float> stretchSine (time_stretcher& stretcher, double ratio, int numOutput)
{
    constexpr int outputBlock = 512;
    // The ratio is input samples per output sample: at 0.5, 256 samples go in for each 512 that
    // come out.
    const auto inputBlock = juce::roundToInt (outputBlock * ratio);
    std::vector<float> input ((size_t) inputBlock), left (outputBlock), right (outputBlock), result;
    // Counts on across the blocks, so the sine has no jump at their borders that would add
    // crossings.
    int phase = 0;

    // Whole blocks are added until there is enough, so the result can be longer than asked: 44100
    // samples take 87 blocks, which are 44544.
    while ((int) result.size() < numOutput)
    {
        // The sine is computed for 44100 Hz whatever rate the stretcher was prepared for. A test
        // at another rate can judge the level by it, but not a pitch of 441 Hz.
        for (auto& sample : input)
            sample = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * phase++ / 44100.0);

        const float* inputs[2] { input.data(), input.data() };
        float* outputs[2] { left.data(), right.data() };
        stretcher.process (inputs, inputBlock, outputs, outputBlock);
        result.insert (result.end(), left.begin(), left.end());
    }

    return result;
}

/** A stretcher with one of the engines that the builds stretch with: Rubber Band's where it is to be had, and
    SoundTouch's where it is not, which is built here for these tests alone. */
class Engines : public testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<time_stretcher> makeStretcher() const
    {
        // "default" is a name for the test parameter and not an engine's id: it is turned into an
        // empty identifier below, with which setEnabled() takes the default engine.
        const juce::Identifier id (GetParam());
        auto stretcher = std::make_unique<time_stretcher> (false);

        // Returns null for ids other than its own, which leaves them to the stretcher's other
        // engines.
        stretcher->addEngineFactory (
            [] (const juce::Identifier& wanted) -> std::unique_ptr<timestretch_engine_base>
            { return wanted == soundtouch_stretcher::getStaticId() ? std::make_unique<soundtouch_stretcher>() : nullptr; });

        stretcher->setEnabled (true, id == juce::Identifier ("default") ? juce::Identifier() : id);
        EXPECT_EQ (stretcher->getEngineId(), id == juce::Identifier ("default") ? time_stretcher::getDefaultEngineId() : id);
        return stretcher;
    }
};

INSTANTIATE_TEST_SUITE_P (TimeStretcher, Engines, testing::Values ("default", "soundtouch"));
} // namespace

TEST (TimeStretcher, ChoosesTheEngineByIdAndFallsBackToTheDefault)
{
    time_stretcher stretcher (false);
    EXPECT_FALSE (stretcher.isEnabled());

    // There is no engine yet to keep, so an unknown id leads to the default one. Further down the
    // same id comes while an engine is in place, and that one stays.
    stretcher.setEnabled (true, "nobody");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("signalsmith"));

    int resets = 0;
    stretcher.addEngineFactory ([&] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base> {
        return id == juce::Identifier ("copy") ? std::make_unique<CopyEngine> (resets) : nullptr;
    });

    stretcher.setEnabled (true, "copy");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("copy"));
    // A new engine is reset once when it is taken into use.
    EXPECT_EQ (resets, 1);

    // The same id again keeps the engine as it is; an unknown one keeps the engine there is.
    stretcher.setEnabled (true, "copy");
    EXPECT_EQ (resets, 1);
    stretcher.setEnabled (true, "nobody");
    EXPECT_EQ (stretcher.getEngineId(), juce::Identifier ("copy"));

    stretcher.setEnabled (false);
    EXPECT_FALSE (stretcher.isEnabled());
}

TEST (TimeStretcher, PrimingFeedsTheLatencyInChunksWithTheOutputOffUntilThreeAreIn)
{
    struct Case
    {
        double latency;
        std::vector<int> chunks;
        std::vector<bool> enabledWhileFed;
    };

    std::vector<float> input (8192, 0.25f);
    const float* inputs[2] { input.data(), input.data() };

    // 2000.4 is rounded to 2000, which is three chunks of 512 and one of 464; the output is
    // switched on for the fourth. 1000 ends after two chunks, both fed with the output off, so it
    // has to be switched on after the last. Without latency nothing is fed.
    for (const auto& [latency, chunks, enabledWhileFed] :
         { Case { 2000.4, { 512, 512, 512, 464 }, { false, false, false, true } }, Case { 1000.0, { 512, 488 }, { false, false } },
           Case { 0.0, {}, {} } })
    {
        time_stretcher stretcher (false);
        // Looks into the engine without owning it, and is valid as long as the stretcher keeps
        // that engine.
        PrimeRecorder* engine = nullptr;
        stretcher.addEngineFactory ([&] (const juce::Identifier& id) -> std::unique_ptr<timestretch_engine_base> {
            if (id != juce::Identifier ("recorder"))
                return nullptr;

            auto made = std::make_unique<PrimeRecorder> (latency);
            engine = made.get();
            return made;
        });

        stretcher.prepare (2, 44100.0);
        stretcher.setEnabled (true, "recorder");
        ASSERT_NE (engine, nullptr);

        EXPECT_EQ (stretcher.prime (inputs, 1.0), (double) juce::roundToInt (latency));
        EXPECT_EQ (engine->chunks, chunks) << "latency " << latency;
        EXPECT_EQ (engine->enabledWhileFed, enabledWhileFed) << "latency " << latency;
        EXPECT_TRUE (engine->outputEnabled) << "an engine with a latency of " << latency << " stays silent after priming";
    }
}

TEST (TimeStretcher, PrimingBeforePrepareFeedsTheFirstChannelTwice)
{
    // prepare() is left out on purpose. The input array has one entry, so reading a second channel
    // from it would go past its end.
    time_stretcher stretcher (false);
    PrimeRecorder* engine = nullptr;
    stretcher.addEngineFactory ([&] (const juce::Identifier&) -> std::unique_ptr<timestretch_engine_base> {
        auto made = std::make_unique<PrimeRecorder> (600.0);
        engine = made.get();
        return made;
    });

    stretcher.setEnabled (true, "recorder");
    ASSERT_NE (engine, nullptr);

    std::vector<float> mono (1024, 0.25f);
    const float* inputs[1] { mono.data() };
    EXPECT_EQ (stretcher.prime (inputs, 1.0), 600.0);
    // 600 samples make chunks of 512 and 88, so the second chunk starts 512 samples into the same
    // channel.
    EXPECT_EQ (engine->secondChannels, (std::vector<const float*> { mono.data(), mono.data() + 512 }));
}

TEST (TimeStretcher, TheResampleStageWritesTheOutputCountOverTheRatio)
{
    int resets = 0;
    time_stretcher stretcher (false);
    stretcher.addEngineFactory ([&] (const juce::Identifier&) -> std::unique_ptr<timestretch_engine_base> {
        return std::make_unique<CopyEngine> (resets);
    });
    stretcher.prepare (2, 44100.0);
    stretcher.setEnabled (true, "copy");

    // The memory holds 512 samples for each of the two channels. The input counts up from 0 and
    // the outputs start at -1, so a sample shows both where it came from and whether it was
    // written at all.
    std::vector<float> input (512), memory (2 * 512), left (512, -1.0f), right (512, -1.0f);
    std::iota (input.begin(), input.end(), 0.0f);
    stretcher.setResampleStage (2.0, memory.data(), (int) memory.size());

    const float* inputs[2] { input.data(), input.data() };
    float* outputs[2] { left.data(), right.data() };
    stretcher.process (inputs, 512, outputs, 512);

    EXPECT_EQ (left[0], 0.0f);
    // At a ratio of 2 each second sample of the engine's output is taken: sample 255 is input
    // sample 510.
    EXPECT_EQ (left[255], 510.0f);
    EXPECT_EQ (left[256], -1.0f) << "only 256 samples reach the outputs";

    // Larger memory at the same ratio, as a larger block brings, takes the place of the old.
    std::vector<float> larger (2 * 1024), wideInput (1024), wideLeft (1024, -1.0f), wideRight (1024, -1.0f);
    std::iota (wideInput.begin(), wideInput.end(), 0.0f);
    stretcher.setResampleStage (2.0, larger.data(), (int) larger.size());
    // Overwrites the old memory with a value that no input has, so a stage that still read from it
    // would show up in the output.
    memory.assign (memory.size(), 1.0e9f);

    const float* wideInputs[2] { wideInput.data(), wideInput.data() };
    float* wideOutputs[2] { wideLeft.data(), wideRight.data() };
    stretcher.process (wideInputs, 1024, wideOutputs, 1024);
    EXPECT_EQ (wideLeft[511], 1022.0f);
    EXPECT_EQ (wideLeft[512], -1.0f);
}

/** Holds the stretcher's lock from inside a call of its engine until it is let go. */
struct HoldingEngine final : timestretch_engine_base
{
    juce::Identifier getEngineId() const override { return "holding"; }

    void process (const float* const*, int, float* const*, int) override
    {
        // Tells the test that the call is inside the engine, and so under the stretcher's lock.
        // The flags are atomic because the test's thread and the priming one share them.
        entered = true;

        while (! released)
            std::this_thread::yield();
    }

    void reset() override { ++resets; }
    void create() override {}
    void setTransposeSemitones (double, double) override {}
    void setTransposeFactor (double, double) override {}
    void setOutputEnabled (bool) override {}
    // Not zero, as priming would then feed nothing and never get into process().
    double getLatency (double) const override { return 100.0; }

    std::atomic<bool> entered { false }, released { false };
    std::atomic<int> resets { 0 };
};

TEST (TimeStretcher, ATryOfAResetGivesUpWhileAnotherThreadPrimes)
{
    time_stretcher stretcher (false);
    HoldingEngine* engine = nullptr;
    stretcher.addEngineFactory ([&] (const juce::Identifier&) -> std::unique_ptr<timestretch_engine_base> {
        auto made = std::make_unique<HoldingEngine>();
        engine = made.get();
        return made;
    });
    stretcher.prepare (2, 44100.0);
    stretcher.setEnabled (true, "holding");
    ASSERT_NE (engine, nullptr);

    std::vector<float> input (512);
    const float* inputs[2] { input.data(), input.data() };
    std::thread priming ([&] { stretcher.prime (inputs, 1.0); });

    // Without this wait the try could come before the priming thread has the lock, and succeed.
    while (! engine->entered)
        std::this_thread::yield();

    // Taking the engine into use has already reset it, so the test compares with the count so far.
    const auto resetsBefore = engine->resets.load();
    EXPECT_FALSE (stretcher.tryReset());
    EXPECT_EQ (engine->resets, resetsBefore);

    // Has to come before the join: the priming thread spins in the engine until then.
    engine->released = true;
    priming.join();
    EXPECT_TRUE (stretcher.tryReset());
    EXPECT_EQ (engine->resets, resetsBefore + 1);
}

TEST_P (Engines, StretchWithoutChangingThePitchAndTransposeWithoutChangingTheSpeed)
{
    const auto made = makeStretcher();
    auto& stretcher = *made;
    stretcher.prepare (2, 44100.0);

    // Half as many input samples as output samples: twice as long, at the same pitch.
    const auto slower = stretchSine (stretcher, 0.5, 44100);
    EXPECT_NEAR (frequencyOf (slower, 44100.0), 441.0, 441.0 * 0.05);

    // Clears what the first run left in the engine, so that its tail isn't measured with the next
    // pitch.
    stretcher.reset();
    stretcher.setTransposeSemitones (12.0, 0.0);
    const auto higher = stretchSine (stretcher, 1.0, 44100);
    EXPECT_NEAR (frequencyOf (higher, 44100.0), 882.0, 882.0 * 0.05);

    // A fraction of a semitone too, and while stretching.
    for (const auto semitones : { 7.5, -5.3 })
    {
        stretcher.reset();
        stretcher.setTransposeSemitones (semitones, 0.0);
        // 7.5 semitones up is a factor of 1.542, about 680 Hz, and 5.3 down is 0.736, about 325
        // Hz.
        const auto expected = 441.0 * std::pow (2.0, semitones / 12.0);
        EXPECT_NEAR (frequencyOf (stretchSine (stretcher, 0.75, 44100), 44100.0), expected, expected * 0.02) << semitones;
    }
}

TEST_P (Engines, ChangeRatioAndTranspositionWithoutAllocating)
{
    const auto made = makeStretcher();
    auto& stretcher = *made;
    stretcher.prepare (2, 48000.0);

    std::vector<float> input (4096), left (1024), right (1024);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * (float) std::sin (0.05 * (double) i);

    const float* inputs[2] { input.data(), input.data() };
    float* outputs[2] { left.data(), right.data() };

    // Source samples per output sample over the sampler's whole range, against transpositions far apart and in between,
    // with and without the tonality, in blocks of changing length.
    const double ratios[] = { 1.0, 0.0625, 2.0, 0.37, 1.61, 0.5, 1.0 };
    const double semitones[] = { 0.0, 48.0, -48.0, 0.37, -23.8, 11.5, 60.0, -60.0, 3.01, -0.49 };
    int block = 0;

    std::minstd_rand random (23);
    // Made after the stretcher and the buffers, which may allocate. From here to the end of the
    // test, changes of ratio, transposition and block length have to do with the memory that is
    // there.
    const test::AllocationGuard guard;

    const auto processBlock = [&] (double ratio, double transposition) {
        // The lengths run 64, 161, 258 and so on and stay below 1024, the size of the outputs. At
        // a ratio of 2 the longest block of 1023 needs 2046 input samples, which the 4096 hold.
        const auto numOut = 64 + (block++ * 97) % 960;
        // The counter has already moved on, so the third block is the first one with the tonality
        // set, and then each third.
        stretcher.setTransposeSemitones (transposition, block % 3 == 0 ? 0.5 : 0.0);
        stretcher.process (inputs, std::min (4096, std::max (1, juce::roundToInt (numOut * ratio))), outputs, numOut);
    };

    for (const auto ratio : ratios)
        for (const auto transposition : semitones)
            processBlock (ratio, transposition);

    // And a walk through both ranges at random.
    for (int i = 0; i < 400; ++i)
    {
        const auto unit = [&] { return (double) random() / (double) std::minstd_rand::max(); };
        // 32 to the power of 0 to 1 spreads the ratios from 0.0625 to 2 evenly by octave. The
        // fixed seed repeats the same walk on each run.
        processBlock (0.0625 * std::pow (32.0, unit()), -48.0 + 96.0 * unit());
    }
}

TEST_P (Engines, PrimingFeedsTheLatencyInChunksAndLeavesTheOutputOn)
{
    const auto made = makeStretcher();
    auto& stretcher = *made;
    stretcher.prepare (2, 44100.0);

    std::vector<float> input (16384, 0.25f);
    const float* inputs[2] { input.data(), input.data() };
    const auto used = stretcher.prime (inputs, 1.0);
    EXPECT_EQ (used, (double) juce::roundToInt (stretcher.getLatency (1.0)));

    // Goes on without a reset. Had priming left the output off, this would be silent.
    const auto afterwards = stretchSine (stretcher, 1.0, 8192);
    EXPECT_GT (*std::max_element (afterwards.begin(), afterwards.end()), 0.1f);
}

TEST_P (Engines, StretchAtEveryRateThatAHostMayRunAt)
{
    const auto made = makeStretcher();

    for (const auto rate : { 8000.0, 96000.0, 384000.0 })
    {
        // A second, of which the last quarter is long past the windows of either engine.
        made->prepare (2, rate);
        const auto output = stretchSine (*made, 0.5, (int) rate);
        const auto [lowest, highest] = std::minmax_element (output.end() - (int) rate / 4, output.end());
        // The input peaks at 0.5, so the output has to be clearly there in both directions and
        // stay below full scale.
        EXPECT_TRUE (*highest > 0.1f && *lowest < -0.1f && *highest < 1.0f && *lowest > -1.0f)
            << rate << ": " << *lowest << " to " << *highest;
    }
}
} // namespace vexa
