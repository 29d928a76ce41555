#include "nodes/library/NodeFixture.h"
#include "nodes/library/dynamics/DynamicsWrapper.h"
#include "nodes/library/dynamics/EnvelopeFollower.h"
#include "nodes/library/dynamics/UpdownComp.h"
#include "nodes/runtime/voices/IllegalPoly.h"

#include <gmock/gmock.h>

namespace nodalis
{
namespace
{
struct Dynamics : test::Node
{
    /** What a query gives, if it reports anything. */
    std::optional<double> query()
    {
        if (double value = -1.0; node.handleModulation (value))
            return value;

        return {};
    }
};

TEST_F (Dynamics, TheCompressorSettlesAtItsRatioAndReportsItsReductionOnce)
{
    auto& comp = create<dynamics::comp> (44100.0, 512, 2);
    set ("Threshhold", -20);
    set ("Ratio", 4);

    auto output = process (vexa::test::makeConstant (2, 512, 1.0f));

    for (int block = 0; block < 60; ++block)
        output = process (vexa::test::makeConstant (2, 512, 1.0f));

    // 20 dB above the threshold leaves 5 dB above it.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (output.getSample (0, 511)), -15.0f, 0.01f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (output.getSample (1, 511)), -15.0f, 0.01f);
    EXPECT_NEAR (comp.getProcessor().getGain(), 0.1778, 1.0e-3);

    const auto reported = query();
    ASSERT_TRUE (reported.has_value());
    EXPECT_NEAR (*reported, 1.0 - 0.1778, 1.0e-3);

    EXPECT_FALSE (query().has_value());
}

TEST_F (Dynamics, TheDisplayShowsTheDuckingOfEveryFrameOfABlock)
{
    // While the compressor's attack closes in, each sample of the display holds the ducking of its own frame, as a frame
    // at a time gives it.
    const auto render = [&] (bool byFrames)
    {
        auto& comp = create<dynamics::comp> (44100.0, 512, 2);
        set ("Threshhold", -20);
        set ("Ratio", 4);

        vexa::SimpleRingBuffer::Ptr display = new vexa::SimpleRingBuffer();
        node.setExternalData (plyx::ExternalData (display.get()), 0);
        const auto input = vexa::test::makeConstant (2, 512, 1.0f);
        byFrames ? processFrames (input) : process (input);

        std::vector<float> shown;

        for (int i = 0; i < 512; ++i)
            shown.push_back (display->getWriteBuffer()->getSample (0, i));

        EXPECT_FLOAT_EQ (shown.back(), (float) (1.0 - comp.getProcessor().getGain()));
        EXPECT_EQ (query(), std::optional ((double) shown.back()));
        return shown;
    };

    const auto blocks = render (false);
    EXPECT_EQ (blocks, render (true));
    EXPECT_GT (blocks[0], 0.0f);
    EXPECT_GT (blocks[511], blocks[0] + 0.01f);
}

TEST_F (Dynamics, TheSidechainModesChooseWhatKeysAndWhatIsProcessed)
{
    // A closed gate with a key above its threshold opens; one below closes. The attack and release are instant. Frames
    // take the same path as blocks.
    auto byFrames = false;

    const auto gated = [&] (int numChannels, double mode, std::vector<float> levels)
    {
        create<dynamics::gate> (44100.0, 512, numChannels);
        set ("Threshhold", -20);
        set ("Attack", 0);
        set ("Release", 0);
        set ("Sidechain", mode);

        auto block = test::silence (numChannels, 16);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 16; ++i)
                block.setSample (c, i, levels[(size_t) c]);

        const auto output = byFrames ? processFrames (block) : process (block);
        std::vector<float> last;

        for (int c = 0; c < numChannels; ++c)
            last.push_back (output.getSample (c, 15));

        return last;
    };

    using ::testing::ElementsAre;

    for (const auto frames : { false, true })
    {
        byFrames = frames;
        SCOPED_TRACE (frames ? "frames" : "blocks");

        // Stereo, keyed by the right: the left is gated, the right passes.
        EXPECT_THAT (gated (2, 2, { 0.5f, 0.01f }), ElementsAre (0.0f, 0.01f));
        EXPECT_THAT (gated (2, 2, { 0.01f, 0.5f }), ElementsAre (0.01f, 0.5f));
        EXPECT_THAT (gated (2, 2, { 0.01f, -0.5f }), ElementsAre (0.01f, -0.5f)) << "a sidechain below 0 keys by its level";
        EXPECT_THAT (gated (2, 1.9, { 0.01f, 0.5f }), ElementsAre (0.0f, 0.5f));
        EXPECT_THAT (gated (2, 0, { 0.01f, 0.5f }), ElementsAre (0.01f, 0.5f));

        // One channel has nothing to key it in "Sidechain".
        EXPECT_THAT (gated (1, 2, { 0.5f }), ElementsAre (0.0f));
        EXPECT_THAT (gated (1, 0, { 0.5f }), ElementsAre (0.5f));

        // Four: the first pair keyed by the second, or by itself; "Disabled" touches the first channel only.
        EXPECT_THAT (gated (4, 2, { 0.5f, 0.5f, 0.01f, 0.01f }), ElementsAre (0.0f, 0.0f, 0.01f, 0.01f));
        EXPECT_THAT (gated (4, 1, { 0.5f, 0.01f, 0.01f, 0.01f }), ElementsAre (0.5f, 0.01f, 0.01f, 0.01f));
        EXPECT_THAT (gated (4, 0, { 0.01f, 0.5f, 0.5f, 0.5f }), ElementsAre (0.0f, 0.5f, 0.5f, 0.5f));

        // Three channels pass unchanged.
        EXPECT_THAT (gated (3, 0, { 0.01f, 0.01f, 0.01f }), ElementsAre (0.01f, 0.01f, 0.01f));
    }
}

TEST_F (Dynamics, AGateInAPolyphonicNetworkSaysItIsNotAvailableAndLeavesTheSignal)
{
    node.create<wrap::illegal_poly<dynamics::gate>>();
    node.getParameters().applyDefaults();
    EXPECT_STREQ (node.getTraits().description, "(not available in a poly network)");
    EXPECT_EQ (node.getParameters()[0].getName(), "Threshhold");
    EXPECT_THROW (node.prepare ({ 44100.0, 512, 2, &handler }), Error);

    set ("Threshhold", 0); // a gate that ran would close on this
    const auto input = vexa::test::makeNoise (2, 512, 8, 0.01f);
    EXPECT_EQ (vexa::test::getLargestDifference (process (input), input), 0.0f);
    EXPECT_EQ (vexa::test::getLargestDifference (processFrames (input), input), 0.0f);
    EXPECT_FALSE (query().has_value());
}

TEST_F (Dynamics, TheLimiterAtItsDefaultsOnlyDelaysASignalBelowFullScale)
{
    create<dynamics::limiter> (44100.0, 512, 2);
    const auto input = vexa::test::makeNoise (2, 8192, 4, 0.5f);
    const auto output = process (input);
    const auto latency = 2205; // the look-ahead of its 50 ms attack

    for (int i = latency; i < 8192; i += 13)
        for (int c = 0; c < 2; ++c)
            ASSERT_FLOAT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << i;

    // The first value is reported though it is no change, so that a target starts from it.
    EXPECT_EQ (query(), std::optional (0.0));
    EXPECT_FALSE (query().has_value());

    // "Ratio" is the compressor's alone.
    set ("Ratio", 32);
    const auto again = process (input);
    EXPECT_FLOAT_EQ (again.getSample (0, 100), input.getSample (0, 8192 - latency + 100));
}

TEST_F (Dynamics, TheUpDownCompressorLiftsBelowItsLowerThreshold)
{
    auto& comp = create<dynamics::updown_comp> (44100.0, 512, 2);
    set ("Knee", 0);
    set ("LowRatio", 2);
    set ("LowThreshold", -20);
    set ("RMS", 0);
    set ("Attack", 0);
    node.reset();

    // The envelope jumps to a level that rises below the threshold, and goes halfway towards it.
    const auto output = process (vexa::test::makeConstant (2, 64, 0.05f));
    EXPECT_NEAR (output.getSample (0, 63), 0.075f, 1.0e-6f);
    EXPECT_NEAR (output.getSample (1, 0), 0.075f, 1.0e-6f);

    double value = 0.0;
    EXPECT_TRUE (node.handleModulation (value));
    EXPECT_EQ (value, 1.0);

    // Near silence it blends back, so that silence stays silent.
    std::array levels { 0.0f, 0.05f };
    comp.getTransferCurve (levels);
    EXPECT_EQ (levels[0], 0.0f);
    EXPECT_NEAR (levels[1], 0.075f, 1.0e-6f);
    EXPECT_EQ (process (test::silence (2, 64)).getMagnitude (0, 64), 0.0f);
}

TEST_F (Dynamics, TheUpDownCompressorWithRatiosOfOneLeavesTheSignal)
{
    for (const auto numChannels : { 1, 2, 3 })
    {
        create<dynamics::updown_comp> (44100.0, 512, numChannels);
        set ("LowThreshold", -30);
        set ("HighThreshold", -10);
        node.reset();

        const auto input = vexa::test::makeNoise (numChannels, 2048, numChannels);
        const auto output = process (input);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i), 1.0e-5f) << c << " " << i;
    }

    // A ratio above 1 compresses what lies above the upper threshold, and RMS detection keeps a steady level steady.
    create<dynamics::updown_comp> (44100.0, 512, 2);
    set ("HighThreshold", -20);
    set ("HighRatio", 4);
    set ("Knee", 0);
    node.reset();

    juce::AudioBuffer<float> output;

    for (int block = 0; block < 20; ++block)
        output = process (vexa::test::makeConstant (2, 512, 0.5f));

    EXPECT_NEAR (output.getSample (0, 511), 0.1f + (0.5f - 0.1f) / 4.0f, 1.0e-3f);
}

TEST_F (Dynamics, TheUpDownCompressorGivesBlocksTheSamplesOfFramesWhileItsSettingsGlideAndStand)
{
    for (const auto rms : { 0.0, 1.0 })
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            // Noise at changing levels; the new settings glide over 2205 samples, of the 4000 after them.
            const auto render = [&] (bool byFrames, std::vector<double>& modulation)
            {
                create<dynamics::updown_comp> (44100.0, 512, numChannels);
                set ("RMS", rms);
                set ("LowThreshold", -20);
                set ("LowRatio", 2);
                set ("HighThreshold", -6);
                set ("HighRatio", 4);
                set ("Attack", 5);
                node.reset();

                juce::AudioBuffer<float> all (numChannels, 16 * 500);

                for (int block = 0; block < 16; ++block)
                {
                    if (block == 8)
                    {
                        set ("LowThreshold", -30);
                        set ("HighRatio", 8);
                    }

                    auto input = vexa::test::makeNoise (numChannels, 500, block, (float) (block % 5) * 0.3f);
                    const auto out = byFrames ? processFrames (input) : process (input);

                    for (int c = 0; c < numChannels; ++c)
                        all.copyFrom (c, block * 500, out, c, 0, 500);

                    modulation.push_back (query().value_or (-1.0));
                }

                return all;
            };

            std::vector<double> frameModulation, blockModulation;
            const auto frames = render (true, frameModulation), blocks = render (false, blockModulation);
            EXPECT_EQ (blockModulation, frameModulation);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < frames.getNumSamples(); ++i)
                    ASSERT_EQ (blocks.getSample (c, i), frames.getSample (c, i)) << rms << " " << c << " at " << i;
        }
    }
}

TEST_F (Dynamics, TheUpDownCompressorStartsItsWindowAgainWhenARateChangesItsLength)
{
    auto& comp = create<dynamics::updown_comp> (48000.0, 512, 2);
    process (vexa::test::makeConstant (2, 1000, 0.5f));

    // Without the reset that a slot adds, a shorter window must not be read where the longer one stood.
    comp.prepare ({ 22050.0, 512, 2, &handler });
    const auto output = process (vexa::test::makeConstant (2, 512, 0.5f));
    EXPECT_TRUE (std::isfinite (output.getSample (0, 511)));
}

TEST_F (Dynamics, TheEnvelopeFollowerReplacesTheFirstChannelByTheEnvelopeOfBoth)
{
    for (const auto byFrames : { false, true })
    {
        SCOPED_TRACE (byFrames ? "frames" : "blocks");
        create<dynamics::envelope_follower> (44100.0, 512, 2);
        set ("ProcessSignal", 1);
        set ("Attack", 0);

        // The peak is on the second channel, which passes as it came.
        auto input = vexa::test::makeConstant (2, 1024, 0.0f);
        input.setSample (1, 10, -0.8f);
        input.setSample (1, 500, 0.001f);
        const auto output = byFrames ? processFrames (input) : process (input);

        // The attack of 0 follows at once; the release falls to 1 % in 20 ms.
        EXPECT_EQ (output.getSample (0, 9), 0.0f);
        EXPECT_FLOAT_EQ (output.getSample (0, 10), 0.8f);
        EXPECT_NEAR (output.getSample (0, 10 + 882), 0.008f, 1.0e-4f);
        EXPECT_GT (output.getSample (0, 200), 0.0f);

        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (output.getSample (1, i), input.getSample (1, i)) << i;

        const auto reported = query();
        ASSERT_TRUE (reported.has_value());
        EXPECT_FLOAT_EQ ((float) *reported, output.getSample (0, 1023));
        EXPECT_FALSE (query().has_value());
    }
}
} // namespace
} // namespace nodalis
