/*
 * Steps an envelope tick by tick at 1000 Hz, where one tick is a millisecond, and checks its shape
 * and its state. The rates have to be calculated from the times before the first tick. The second
 * test renders on a copy and merges the progress back into an original that has changed meanwhile.
 */
#include "dsp/envelopes/AttackReleaseState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa
{
namespace
{
TEST (AttackReleaseState, CurveBlendsFollowerAndRampAndReleaseEndsTheVoice)
{
    // Levels after 50 of 100 attack ticks. 0.9 fits an exponential that covers 99% in the attack,
    // 1 - 0.01^0.5; 0.5 is the straight ramp, and 0.7 lies midway between them. At curve 1 the
    // value is the ramp's 0.5 raised to pi.
    for (const auto& [curve, halfWay] : { std::pair (0.0f, 0.9f), { 0.25f, 0.7f }, { 0.5f, 0.5f }, { 1.0f, std::pow (0.5f, 3.1415927f) } })
    {
        AttackReleaseState envelope { .attackMs = 100.0f, .releaseMs = 100.0f, .curve = curve, .sampleRate = 1000.0 };
        envelope.calculateCoefficients();
        envelope.calculateLinearRates();

        const auto run = [&envelope] (int numSamples)
        {
            while (--numSamples > 0)
                envelope.tick();

            return envelope.tick();
        };

        envelope.setGate (true);
        EXPECT_NEAR (run (50), halfWay, 1.0e-4f) << curve;
        // Exact equality: the envelope has to land on its target, not just come near it.
        EXPECT_EQ (run (300), 1.0f);
        EXPECT_TRUE (envelope.sounding);

        envelope.setGate (false);
        EXPECT_GT (run (100), 0.0f) << "the ramp covers only nine tenths in the release time";
        EXPECT_EQ (run (300), 0.0f);
        EXPECT_FALSE (envelope.sounding);
    }
}
TEST (AttackReleaseState, ABlockRenderedOnACopyKeepsWhatWasSetMeanwhile)
{
    for (const auto openAtStart : { false, true })
    {
        AttackReleaseState voice { .attackMs = 100.0f, .releaseMs = 100.0f, .curve = 0.5f, .sampleRate = 1000.0 };
        voice.calculateCoefficients();
        voice.calculateLinearRates();
        voice.setGate (openAtStart);

        for (int i = 0; i < 20; ++i)
            voice.tick();

        // The block renders on its copy while the message thread moves the gate and the attack.
        auto block = voice;

        for (int i = 0; i < 10; ++i)
            block.tick();

        voice.setGate (! openAtStart);
        // A plain field, so the rate changes only with the calculation that follows.
        voice.attackMs = 50.0f;
        voice.calculateLinearRates();
        voice.curve = 0.75f;

        // Only the progress may come over. Where the gate was closed at the start, the copy never
        // saw it open, and its state must not silence the voice.
        voice.takeProgressOf (block);

        EXPECT_EQ (voice.target, openAtStart ? 0.0f : 1.0f) << openAtStart << ": the gate stays as set";
        EXPECT_TRUE (voice.moving && voice.sounding) << openAtStart;
        EXPECT_EQ (voice.attackMs, 50.0f);
        EXPECT_DOUBLE_EQ (voice.linAttackRate, 1.0 / 50.0);
        EXPECT_EQ (voice.curve, 0.75f);
        EXPECT_EQ (voice.output, block.output) << "the envelope goes on from where the block left it";
        EXPECT_EQ (voice.linValue, block.linValue);

        const auto next = voice.tick();
        EXPECT_TRUE (openAtStart ? next < block.output : next > block.output) << openAtStart;
    }
}
} // namespace
} // namespace vexa
