#include "nodes/runtime/containers/ChannelPointers.h"
#include "nodes/runtime/containers/CloneBase.h"
#include "nodes/runtime/containers/OversampleBase.h"
#include "nodes/runtime/containers/SmoothedBypass.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace vexa::test
{
using namespace nodalis;

namespace
{
    /** Writes 1 into whatever it is given, and counts its resets. */
    struct Ones
    {
        // Ignores its input, so over a silent buffer the output of a fade is the fade's gain
        // itself.
        void process (const ProcessDataDyn& block) noexcept
        {
            for (auto* channel : block.channels)
                std::fill_n (channel, block.numSamples, 1.0f);
        }

        void processMonoFrame (std::span<float, 1> frame) noexcept { frame[0] = 1.0f; }
        void processStereoFrame (std::span<float, 2> frame) noexcept { frame[0] = frame[1] = 1.0f; }
        void reset() noexcept { ++numResets; }

        int numResets = 0;
    };

    /** Clones that each add their index plus 1 to what they get. */
    struct AddingClones
    {
        // Fewer clones than the core below is told to run, which is the case its limit has to
        // handle.
        int numClones = 2;
        // Points to a list owned by the test, so the calls can be read from outside the core. It
        // must be set before process and outlive it.
        std::vector<int>* calls = nullptr;

        int getNumClones() const noexcept { return numClones; }

        void process (int index, const ProcessDataDyn& block) noexcept
        {
            calls->push_back (index);

            for (auto* channel : block.channels)
                for (int i = 0; i < block.numSamples; ++i)
                    channel[i] += (float) (index + 1);
        }

        void reset (int) noexcept {}
        void handleVexaEvent (int, VexaEvent&) noexcept {}
        std::vector<parameter::dynamic_base::Ptr> getCloneTargets (const parameter::dynamic_base&) { return {}; }
    };
} // namespace

TEST (ContainerCores, ASoftBypassFadesInOverItsStepsWithTheGainBeforeEachStep)
{
    // 4 ms at 1000 Hz are 4 samples, so each step changes the gain by 0.25. Bypassed before the
    // prepare, the fade starts out at its end and not on the way there.
    bypass::smoothed<-1, Ones> fade;
    fade.setSmoothingTime (4);
    fade.setBypassed (true);
    fade.prepare ({ 1000.0, 8, 1 });
    EXPECT_EQ (fade.getNumRampSteps(), 4);

    std::array<float, 6> samples {};
    std::array<float*, 1> channels { samples.data() };
    fade.process ({ channels, 6 });
    EXPECT_EQ (samples, (std::array<float, 6> {}));
    EXPECT_EQ (fade.obj.numResets, 0);

    fade.setBypassed (false);
    fade.process ({ channels, 6 });
    EXPECT_EQ (samples, (std::array { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f }));
    // The single reset comes with the return from bypass: none had happened while bypassed.
    EXPECT_EQ (fade.obj.numResets, 1);

    // Bypassed again, the frames fade back to the dry signal, and then pass untouched.
    fade.setBypassed (true);
    std::vector<float> heard;

    for (int i = 0; i < 6; ++i)
    {
        // Each frame starts from silence, so the dry part adds nothing and the frame again shows
        // the gain.
        std::array<float, 1> frame { 0.0f };
        fade.processFrame (std::span<float, 1> (frame));
        heard.push_back (frame[0]);
    }

    EXPECT_EQ (heard, (std::vector { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f }));
}

TEST (ContainerCores, ANewSmoothingTimeEndsAFadeUnderWayAtItsEnd)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "fading out" : "fading in");
        bypass::smoothed<-1, Ones> fade;
        fade.setSmoothingTime (8);
        fade.setBypassed (! bypassed);
        fade.prepare ({ 1000.0, 8, 1 });

        std::array<float, 2> samples {};
        std::array<float*, 1> channels { samples.data() };
        fade.setBypassed (bypassed);
        fade.process ({ channels, 2 });
        // Strictly between 0 and 1 proves that the fade is under way: with 8 steps the second
        // sample is 0.125 fading in and 0.875 fading out.
        ASSERT_GT (samples[1], 0.0f);
        ASSERT_LT (samples[1], 1.0f);

        fade.setSmoothingTime (4);
        // Clears what the last block wrote, as it would otherwise be the dry signal of this one
        // and hide the gain.
        samples = {};
        fade.process ({ channels, 2 });
        EXPECT_EQ (fade.getNumRampSteps(), 4);
        EXPECT_EQ (samples, bypassed ? (std::array { 0.0f, 0.0f }) : (std::array { 1.0f, 1.0f }));

        // Standing, the ramp starts the next change from its end.
        fade.setBypassed (! bypassed);
        samples = {};
        fade.process ({ channels, 2 });
        // The steps are now a quarter, from the new time of 4 samples, and the first sample still
        // has the gain of the end the fade stood at.
        EXPECT_EQ (samples, bypassed ? (std::array { 0.0f, 0.25f }) : (std::array { 1.0f, 0.75f }));
    }
}

TEST (ContainerCores, ChannelPointersAreLaidOutForAnyCount)
{
    // 70 samples do not divide evenly by every count: for 16 channels the distance is 70 / 16 = 4,
    // and the last 6 samples stay unused.
    std::vector<float> buffer (7 * 10);

    for (int numChannels = 1; numChannels <= 16; ++numChannels)
    {
        std::vector<float*> channels ((size_t) numChannels);
        makeChannelPointers (buffer, channels);

        for (int c = 0; c < numChannels; ++c)
            EXPECT_EQ (channels[(size_t) c], buffer.data() + c * (int) (buffer.size() / (size_t) numChannels)) << numChannels;
    }

    // Here the distance is given rather than derived, so channel 3 starts at 3 * 3 = 9.
    const auto four = makeChannelPointers<4> (buffer, 3);
    EXPECT_EQ (four[3], buffer.data() + 9);
}

TEST (ContainerCores, TheCloneCoreRunsItsActiveClonesInEachMode)
{
    using Core = wrap::clone_base<AddingClones, 3>;
    std::vector<int> calls;
    Core core ({ 2, &calls });
    core.setNumClones (5);

    const auto run = [&] (Core::Mode mode, int numChannels, float input)
    {
        core.setMode (mode);
        core.prepare ({ 44100.0, 4, numChannels });
        std::vector<float> data ((size_t) (4 * numChannels), input);
        std::vector<float*> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (data.data() + c * 4);

        calls.clear();
        core.process ({ channels, 4 });
        // The last sample of the last channel, so a channel left out or laid out wrongly shows.
        return data.back();
    };

    // Five active clones of two: only the two that exist run.
    EXPECT_FLOAT_EQ (run (Core::Mode::serial, 1, 0.5f), 3.5f);
    EXPECT_EQ (calls, (std::vector { 0, 1 }));
    // In parallel the clones start from silence and their outputs are added to the input: 0.5 + 1
    // + 2 = 3.5. In copy mode each gets the input, and the sum replaces it: 1.5 + 2.5 = 4.
    EXPECT_FLOAT_EQ (run (Core::Mode::parallel, 2, 0.5f), 0.5f + 1.0f + 2.0f);
    EXPECT_FLOAT_EQ (run (Core::Mode::copy, 2, 0.5f), 1.5f + 2.5f);
    EXPECT_FLOAT_EQ (run (Core::Mode::copy, 16, 0.5f), 1.5f + 2.5f);

    // With 5 channels the parallel mode runs no clone and leaves the input as it was, while the
    // serial mode, which works in place, still runs.
    EXPECT_FLOAT_EQ (run (Core::Mode::parallel, 5, 0.5f), 0.5f);
    EXPECT_TRUE (calls.empty());
    EXPECT_FLOAT_EQ (run (Core::Mode::serial, 5, 0.5f), 3.5f);
}

TEST (ContainerCores, TheOversamplerTellsItsPrepareCallbackTheRaisedSpecsAndRunsTheLongerBlock)
{
    wrap::oversample_base oversampler (4);
    std::vector<PrepareSpecs> told;
    oversampler.setPrepareCallback ([&] (const PrepareSpecs& specs) { told.push_back (specs); });

    std::array<float, 64> left {}, right {};
    std::array<float*, 2> channels { left.data(), right.data() };
    const ProcessDataDyn block { channels, 64, {} };
    EXPECT_FALSE (oversampler.process (block, [] (const ProcessDataDyn&) {})) << "nothing to run on before a prepare";

    oversampler.prepare ({ .sampleRate = 44100.0, .blockSize = 64, .numChannels = 2 });
    ASSERT_EQ (told.size(), 1u);
    // Four times the rate and the block length, 4 * 44100 and 4 * 64, for the same two channels.
    EXPECT_EQ (told[0].sampleRate, 176400.0);
    EXPECT_EQ (told[0].blockSize, 256);
    EXPECT_EQ (told[0].numChannels, 2);

    int numSamples = 0;
    EXPECT_TRUE (oversampler.process (block, [&] (const ProcessDataDyn& upsampled) { numSamples = upsampled.numSamples; }));
    EXPECT_EQ (numSamples, 256);

    // Index 0 means a factor of 1, so the callback hears the plain block size. The change is
    // followed by a prepare, which reports it.
    oversampler.setOversamplingIndex (0);
    oversampler.prepare ({ .sampleRate = 44100.0, .blockSize = 64, .numChannels = 2 });
    EXPECT_EQ (told.back().blockSize, 64);
}
TEST (ContainerCores, TheOversamplerLeavesABlockThatMeetsAPrepareOnAnotherThreadRatherThanWait)
{
    wrap::oversample_base oversampler (2);
    // Prepared once before the callback is set, so this call cannot block and the oversampler is
    // ready to run.
    oversampler.prepare ({ .sampleRate = 44100.0, .blockSize = 64, .numChannels = 1 });

    std::promise<void> entered, release;
    oversampler.setPrepareCallback (
        [&, waiting = release.get_future().share()] (const PrepareSpecs&)
        {
            entered.set_value();
            waiting.wait();
        });

    std::thread preparing ([&] { oversampler.prepare ({ .sampleRate = 44100.0, .blockSize = 64, .numChannels = 1 }); });
    // From here on the other thread is inside its prepare and stays there until the release.
    entered.get_future().wait();

    std::array<float, 64> samples {};
    samples.fill (0.5f);
    std::array<float*, 1> channels { samples.data() };
    bool ran = false;
    // If process waited for the prepare, the test would hang, since the release comes only after
    // it returns. Expectations rather than assertions are used here, as an early return would
    // destroy a thread that is still joinable and end the program.
    EXPECT_FALSE (oversampler.process ({ channels, 64, {} }, [&] (const ProcessDataDyn&) { ran = true; }));
    EXPECT_FALSE (ran);
    EXPECT_EQ (samples[63], 0.5f);

    release.set_value();
    preparing.join();
    EXPECT_TRUE (oversampler.process ({ channels, 64, {} }, [&] (const ProcessDataDyn&) { ran = true; }));
    EXPECT_TRUE (ran);
}
} // namespace vexa::test
