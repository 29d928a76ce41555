#include "base/platform/DeviceSimulator.h"
#include "modules/effects/ChorusEffect.h"
#include "modules/effects/EffectFixture.h"

#include <cmath>

namespace vexa::test
{
namespace
{
using ChorusEffectTests = EffectFixture;

/** The chorus worked out sample by sample: a parabolic sweep of the delay, read between two samples of the ring. */
struct ChorusModel
{
    void setAttributes (float rate, float width, float feedback, float delay)
    {
        const auto frequency = std::pow (10.0f, 3.0f * rate - 2.0f);
        increment = rate < 0.01f ? 0.0f : (float) std::fmod (2.0 * frequency / EffectFixture::sampleRate, 2.0);
        const auto span = 2000.0f * (width * width);
        offset = span - span * delay;
        depth = span - offset;
        feedbackGain = 1.9f * feedback - 0.95f;
    }

    void render (juce::AudioSampleBuffer& buffer, int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            phase += increment;

            if (phase > 1.0f)
                phase -= 2.0f;

            position = (position - 1) & 2047;
            const auto d = (1.0f - phase * phase) * depth + offset;
            const auto whole = (int) d;
            const auto r = (position + whole) & 2047, r1 = (r + 1) & 2047;

            for (int channel = 0; channel < 2; ++channel)
            {
                auto& ring = rings[(size_t) channel];
                const auto input = buffer.getSample (channel, i);
                ring[(size_t) position] = input + feedbackGain * last[(size_t) channel];
                const auto delayed = ring[(size_t) r] + (ring[(size_t) r1] - ring[(size_t) r]) * (d - (float) whole);
                buffer.setSample (channel, i, input * 0.53f - 0.47f * delayed);
                last[(size_t) channel] = delayed;
            }
        }

        if (std::abs ((double) last[0]) <= 1.0e-10)
            last = {};
    }

    float increment = 0.0f, offset = 0.0f, depth = 0.0f, feedbackGain = 0.0f, phase = 0.0f;
    int position = 0;
    std::array<std::array<float, 2048>, 2> rings {};
    std::array<float, 2> last {};
};

TEST_F (ChorusEffectTests, SweepsItsDelayAndRestartsTheSweepWhenTheFeedbackChanges)
{
    auto chorus = create<ChorusEffect> ("Chorus");
    ChorusModel model;

    std::array<float, 4> values { 0.3f, 0.43f, 0.3f, 1.0f };
    const auto set = [&] (std::initializer_list<std::pair<int, float>> changes)
    {
        for (const auto& [index, value] : changes)
        {
            chorus->setAttribute (index, value, juce::dontSendNotification);
            values[(size_t) index] = value;
        }

        model.setAttributes (values[0], values[1], values[2], values[3]);
    };

    // A fast sweep over most of the longest delay, so that the read position moves by more than a sample in a block.
    set ({ { ChorusEffect::Rate, 0.9f }, { ChorusEffect::Width, 0.8f }, { ChorusEffect::Feedback, 0.7f }, { ChorusEffect::Delay, 0.75f } });

    const auto compareBlocks = [&] (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            auto expected = makeNoise (2, blockSize, block + 1, 0.5f);
            auto output = expected;
            chorus->applyEffect (output, 0, blockSize);
            model.render (expected, 0, blockSize);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 1.0e-5f)
                        << "block " << block << ", channel " << channel << ", sample " << i;
        }
    };

    compareBlocks (8);
    EXPECT_NE (model.phase, 0.0f);

    // Feedback alone restarts the sweep at its peak; the other attributes leave the phase where it is.
    set ({ { ChorusEffect::Feedback, 0.2f } });
    model.phase = 0.0f;
    compareBlocks (4);

    set ({ { ChorusEffect::Rate, 0.8f }, { ChorusEffect::Width, 0.7f }, { ChorusEffect::Delay, 0.5f } });
    compareBlocks (4);

    // Beyond a rate of 1 the sweep passes 10 Hz, and beyond the sample rate it steps by more than a cycle a sample.
    for (const auto rate : { 1.5f, 2.5f })
    {
        SCOPED_TRACE (rate);
        set ({ { ChorusEffect::Rate, rate } });
        compareBlocks (2);
        EXPECT_EQ (chorus->getAttribute (ChorusEffect::Rate), rate);
    }
}

TEST_F (ChorusEffectTests, ShrinksItsScratchBufferOnlyForAMobilePlugin)
{
    // A block longer than the scratch buffer is left as it is.
    const auto rendersALongBlockAfterShrinking = [this]
    {
        auto chorus = create<ChorusEffect> ("Chorus");
        chorus->prepareToPlay (sampleRate, blockSize / 2);

        auto buffer = makeNoise (2, blockSize, 5, 0.5f);
        const auto input = buffer;
        chorus->applyEffect (buffer, 0, blockSize);
        return buffer.getSample (0, blockSize - 1) != input.getSample (0, blockSize - 1);
    };

    EXPECT_TRUE (rendersALongBlockAfterShrinking());
    const auto backToDesktop = juce::ScopeGuard ([] { DeviceSimulator::setDesktop(); });

    for (const auto type : { DeviceSimulator::DeviceType::iPadAUv3, DeviceSimulator::DeviceType::iPhoneAUv3 })
    {
        DeviceSimulator::setDeviceType (type);
        EXPECT_FALSE (rendersALongBlockAfterShrinking()) << (int) type;
    }

    DeviceSimulator::setDeviceType (DeviceSimulator::DeviceType::iPad);
    EXPECT_TRUE (rendersALongBlockAfterShrinking());
}
} // namespace
} // namespace vexa::test
