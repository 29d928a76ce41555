#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/EffectFixture.h"

namespace vexa::test
{
namespace
{
struct DynamicsEffectTests : EffectFixture
{
    DynamicsEffectTests()
    {
        // A limiter without look-ahead that brings a level of 1 down to 0.1.
        set (DynamicsEffect::LimiterThreshold, -20.0f);
        set (DynamicsEffect::LimiterAttack, 0.0f);
    }

    void set (int index, float value) { dynamics->setAttribute (index, value, juce::dontSendNotification); }

    /** The first and the last sample of a block of ones. */
    std::pair<float, float> renderBlock()
    {
        auto buffer = makeConstant (2, blockSize, 1.0f);
        renderInBlocks (*dynamics, buffer);
        return { buffer.getSample (0, 0), buffer.getSample (0, blockSize - 1) };
    }

    std::unique_ptr<DynamicsEffect> dynamics = create<DynamicsEffect> ("Dynamics");
};

TEST_F (DynamicsEffectTests, FadesTheLimiterInAndOutOverABlock)
{
    EXPECT_EQ (renderBlock(), std::pair (1.0f, 1.0f));

    set (DynamicsEffect::LimiterEnabled, 1.0f);
    const auto [first, last] = renderBlock();
    EXPECT_NEAR (first, 1.0f, 1.0e-3f);
    EXPECT_NEAR (last, 0.1f, 0.01f);
    EXPECT_NEAR (renderBlock().first, 0.1f, 1.0e-3f);

    // Off and on again before the next block: still a fade from the unlimited signal.
    set (DynamicsEffect::LimiterEnabled, 0.0f);
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    EXPECT_NEAR (renderBlock().first, 1.0f, 1.0e-3f);

    // The value in force cancels a pending fade.
    set (DynamicsEffect::LimiterEnabled, 0.0f);
    set (DynamicsEffect::LimiterEnabled, 0.0f);
    EXPECT_EQ (renderBlock(), std::pair (1.0f, 1.0f));
}

TEST_F (DynamicsEffectTests, MakesUpForTheThresholds)
{
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    set (DynamicsEffect::LimiterMakeup, 1.0f);
    set (DynamicsEffect::LimiterThreshold, -6.0f);
    renderBlock();
    EXPECT_NEAR (renderBlock().second, 1.0f, 1.0e-3f);

    set (DynamicsEffect::LimiterThreshold, 100.0f);
    EXPECT_EQ (renderBlock().second, 0.0f);

    // The meters follow the gain as the release raises it, and take no value of their own.
    const auto meter = dynamics->getAttribute (DynamicsEffect::LimiterReduction);
    EXPECT_GT (meter, 0.5f);

    for (int i = 0; i < 20; ++i)
        renderBlock();

    EXPECT_GT (dynamics->getAttribute (DynamicsEffect::LimiterReduction), meter);
    EXPECT_NEAR (dynamics->getAttribute (DynamicsEffect::LimiterReduction), 1.0f, 0.01f);
    set (DynamicsEffect::GateReduction, 0.5f);
    EXPECT_EQ (dynamics->getAttribute (DynamicsEffect::GateReduction), 0.0f);

    // A threshold far below any signal silences it, and its make-up is held to +100 dB rather than made infinite.
    set (DynamicsEffect::LimiterThreshold, -1.0e9f);
    renderBlock();
    EXPECT_NEAR (renderBlock().second, 0.0f, 1.0e-6f);
}

TEST_F (DynamicsEffectTests, GatesBothChannelsByTheLouderOne)
{
    set (DynamicsEffect::GateEnabled, 1.0f);
    set (DynamicsEffect::GateThreshold, -20.0f);
    set (DynamicsEffect::GateAttack, 0.0f);
    set (DynamicsEffect::GateRelease, 0.0f);

    /** The last sample of each channel of a block of two levels. */
    const auto render = [&] (float left, float right)
    {
        juce::AudioSampleBuffer buffer (2, blockSize);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, blockSize);
        renderInBlocks (*dynamics, buffer);
        return std::pair (buffer.getSample (0, blockSize - 1), buffer.getSample (1, blockSize - 1));
    };

    const auto [quiet, loud] = render (0.01f, 1.0f);
    EXPECT_NEAR (quiet, 0.01f, 1.0e-5f);
    EXPECT_NEAR (loud, 1.0f, 1.0e-3f);
    EXPECT_NEAR (dynamics->getAttribute (DynamicsEffect::GateReduction), 1.0f, 1.0e-3f);

    // Both below -20 dB: the gate closes, and its meter falls slowly after the gain.
    const auto [left, right] = render (0.01f, 0.05f);
    EXPECT_NEAR (left, 0.0f, 1.0e-5f);
    EXPECT_NEAR (right, 0.0f, 1.0e-5f);
    const auto meter = dynamics->getAttribute (DynamicsEffect::GateReduction);
    EXPECT_LT (meter, 0.99f);
    EXPECT_GT (meter, 0.9f);
}

TEST_F (DynamicsEffectTests, KeepsARatioOfZeroFinite)
{
    auto state = dynamics->exportAsValueTree();
    state.removeProperty ("CompressorRatio", nullptr);
    dynamics->restoreFromValueTree (state);
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorThreshold, -20.0f);
    set (DynamicsEffect::CompressorMakeup, 1.0f);

    EXPECT_EQ (renderBlock().second, 1.0f);
}

TEST_F (DynamicsEffectTests, ExpandsAtARatioBelowOneAndMakesUpForIt)
{
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorThreshold, -20.0f);
    set (DynamicsEffect::CompressorRatio, 0.5f);
    EXPECT_EQ (dynamics->getAttribute (DynamicsEffect::CompressorRatio), 0.5f);

    // 20 dB above the threshold rise by another 20 dB, which the make-up takes back.
    for (int i = 0; i < 20; ++i)
        renderBlock();

    EXPECT_NEAR (renderBlock().second, 10.0f, 0.05f);
    set (DynamicsEffect::CompressorMakeup, 1.0f);
    EXPECT_NEAR (renderBlock().second, 1.0f, 5.0e-3f);

    // The make-up of a tiny ratio and a threshold over 0 dB is held to +100 dB; below the threshold nothing expands.
    dynamics = create<DynamicsEffect> ("Dynamics");
    set (DynamicsEffect::CompressorEnabled, 1.0f);
    set (DynamicsEffect::CompressorMakeup, 1.0f);
    set (DynamicsEffect::CompressorThreshold, 10.0f);
    set (DynamicsEffect::CompressorRatio, 1.0e-9f);
    EXPECT_NEAR (renderBlock().second, 1.0e5f, 10.0f);
}

TEST_F (DynamicsEffectTests, LeavesASilentBlockMarkedClearWhileEveryStageIsOff)
{
    juce::AudioSampleBuffer buffer (2, blockSize);
    const auto runOnClearedBlock = [&]
    {
        buffer.clear();
        dynamics->applyEffect (buffer, 0, blockSize);
        return buffer.hasBeenCleared();
    };

    EXPECT_TRUE (runOnClearedBlock());

    // A stage that runs writes the block, and so does the fade of a limiter just switched off.
    set (DynamicsEffect::LimiterEnabled, 1.0f);
    EXPECT_FALSE (runOnClearedBlock());
    set (DynamicsEffect::LimiterEnabled, 0.0f);
    EXPECT_FALSE (runOnClearedBlock());
    EXPECT_TRUE (runOnClearedBlock());

    set (DynamicsEffect::GateEnabled, 1.0f);
    EXPECT_FALSE (runOnClearedBlock());
}
} // namespace
} // namespace vexa::test
