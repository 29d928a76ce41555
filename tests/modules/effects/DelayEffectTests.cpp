#include "modules/effects/DelayEffect.h"
#include "modules/effects/EffectFixture.h"

namespace vexa::test
{
namespace
{
using DelayEffectTests = EffectFixture;

TEST_F (DelayEffectTests, EchoesAQuarterNoteAt120Bpm)
{
    ASSERT_EQ (controller.getBpm(), 120.0);

    auto delay = create<DelayEffect> ("Delay");
    delay->setAttribute (DelayEffect::DelayTimeLeft, 5.0f, juce::dontSendNotification);
    delay->setAttribute (DelayEffect::DelayTimeRight, 5.0f, juce::dontSendNotification);
    delay->setAttribute (DelayEffect::FeedbackLeft, 0.0f, juce::dontSendNotification);
    delay->setAttribute (DelayEffect::FeedbackRight, 0.0f, juce::dontSendNotification);
    delay->setAttribute (DelayEffect::Mix, 1.0f, juce::dontSendNotification);

    // The first block passes untouched, and the line fades to its delay over 1024 samples.
    constexpr int impulse = 2048;
    auto buffer = makeConstant (2, impulse + 22050 + blockSize, 0.0f);
    buffer.setSample (0, impulse, 1.0f);
    buffer.setSample (1, impulse, 1.0f);
    renderInBlocks (*delay, buffer);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (buffer.getSample (channel, impulse), 0.0f);
        EXPECT_EQ (buffer.getSample (channel, impulse + 22050), 1.0f);
        EXPECT_EQ (buffer.getMagnitude (channel, 0, impulse + 22050), 0.0f);
    }
}

TEST_F (DelayEffectTests, LeavesOnlyItsFirstBlockUntouched)
{
    auto delay = create<DelayEffect> ("Delay");
    delay->setAttribute (DelayEffect::Mix, 1.0f, juce::dontSendNotification);

    auto first = makeConstant (2, blockSize, 1.0f);
    renderInBlocks (*delay, first);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (first.getReadPointer (channel), blockSize), juce::Range (1.0f, 1.0f));

    // With the delayed signal alone, the next block of ones fades from the just written sample towards the empty line.
    auto second = makeConstant (2, blockSize, 1.0f);
    renderInBlocks (*delay, second);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (second.getSample (channel, blockSize - 1), 0.75f);
}

TEST_F (DelayEffectTests, TakesAnIndexBeyondTheNoteValuesForMilliseconds)
{
    auto delay = create<DelayEffect> ("Delay");
    delay->setAttribute (DelayEffect::DelayTimeLeft, 300.0f, juce::dontSendNotification);

    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeLeft), 6.0f);
    EXPECT_EQ (delay->getAttribute (DelayEffect::DelayTimeRight), 18.0f);

    delay->setAttribute (DelayEffect::TempoSync, 0.999f, juce::dontSendNotification);
    EXPECT_EQ (delay->getAttribute (DelayEffect::TempoSync), 0.0f);

    // The tempo has set the milliseconds to the note value's duration, and they remain.
    EXPECT_NEAR (delay->getAttribute (DelayEffect::DelayTimeLeft), 1000.0f / 3.0f, 1.0e-3f);
}
} // namespace
} // namespace vexa::test
