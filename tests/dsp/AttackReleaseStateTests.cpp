#include "dsp/envelopes/AttackReleaseState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa
{
namespace
{
TEST (AttackReleaseState, CurveBlendsFollowerAndRampAndReleaseEndsTheVoice)
{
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
        EXPECT_EQ (run (300), 1.0f);
        EXPECT_TRUE (envelope.sounding);

        envelope.setGate (false);
        EXPECT_GT (run (100), 0.0f) << "the ramp covers only nine tenths in the release time";
        EXPECT_EQ (run (300), 0.0f);
        EXPECT_FALSE (envelope.sounding);
    }
}
} // namespace
} // namespace vexa
