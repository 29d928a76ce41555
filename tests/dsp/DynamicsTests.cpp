#include "dsp/dynamics/Dynamics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa
{
namespace
{
constexpr double sampleRate = 44100.0;

/** Runs a constant pair through the processor, and returns the last output of the left channel. */
template <typename Processor>
double settle (Processor& processor, double level, int numSamples = 44100)
{
    double left = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        double right = level;
        left = level;
        processor.process (left, right);
    }

    return left;
}

TEST (Dynamics, CompressorReducesByItsRatioAndMakesUpForIt)
{
    Compressor compressor;
    compressor.setSampleRate (sampleRate);
    compressor.setThreshold (-20.0);
    compressor.setRatio (4.0);

    EXPECT_NEAR (settle (compressor, 1.0), std::pow (10.0, -15.0 / 20.0), 1.0e-3);
    EXPECT_NEAR (settle (compressor, 0.05), 0.05, 1.0e-4);
    EXPECT_NEAR (compressor.getMakeUpDecibels(), 15.0, 1.0e-9);

    // A ratio of 0 or below counts as 1:1.
    for (const auto ratio : { 1.0, 0.0, -3.0 })
    {
        compressor.setRatio (ratio);
        EXPECT_NEAR (settle (compressor, 1.0), 1.0, 1.0e-9) << ratio;
        EXPECT_EQ (compressor.getMakeUpDecibels(), 0.0);
    }
}

TEST (Dynamics, CompressorExpandsWhatLiesAboveItsThresholdAtARatioBelowOne)
{
    Compressor compressor;
    compressor.setSampleRate (sampleRate);
    compressor.setThreshold (-20.0);
    compressor.setRatio (0.5);

    // 20 dB above the threshold become 40 dB above it, and the make-up takes the 20 dB back.
    EXPECT_NEAR (settle (compressor, 1.0), 10.0, 1.0e-2);
    EXPECT_NEAR (settle (compressor, 0.05), 0.05, 1.0e-4);
    EXPECT_NEAR (compressor.getMakeUpDecibels(), -20.0, 1.0e-9);

    // However small the ratio, the gain stays a number: at most +100 dB.
    compressor.setRatio (1.0e-9);
    EXPECT_NEAR (settle (compressor, 1.0), 1.0e5, 1.0);
}

TEST (Dynamics, CompressorAttacksWithItsTimeConstant)
{
    Compressor compressor;
    compressor.setSampleRate (sampleRate);
    compressor.setThreshold (-20.0);
    compressor.setRatio (1000.0);
    compressor.setAttack (10.0);

    // After one time constant, 63 % of the 20 dB reduction.
    const auto level = settle (compressor, 1.0, 441);
    EXPECT_NEAR (20.0 * std::log10 (level), -20.0 * (1.0 - std::exp (-1.0)), 0.2);
}

TEST (Dynamics, LimiterCatchesAPeakBeforeItLeavesTheDelay)
{
    Limiter limiter;
    limiter.setSampleRate (sampleRate);
    limiter.setThreshold (-6.0);
    limiter.setAttack (5.0);
    limiter.setRelease (50.0);

    const auto latency = limiter.getLatency();
    ASSERT_EQ (latency, 221);

    const auto ceiling = std::pow (10.0, -6.0 / 20.0);
    auto loudest = 0.0;

    for (int i = 0; i < 4000; ++i)
    {
        // A quiet signal with a single loud spike, and a louder one just after it.
        double left = i == 1000 ? 3.0 : i == 1010 ? 4.0 : 0.1, right = -left;
        limiter.process (left, right);

        if (i == 1000 + latency)
        {
            EXPECT_NEAR (left, 3.0 * limiter.getGain(), 1.0e-12);
        }

        if (i < latency)
        {
            EXPECT_EQ (left, 0.0) << i;
        }

        loudest = std::max ({ loudest, std::abs (left), std::abs (right) });
    }

    EXPECT_LT (loudest, ceiling * 1.05);
    EXPECT_GT (loudest, ceiling * 0.9);
    EXPECT_NEAR (settle (limiter, 2.0), ceiling, 1.0e-6);
}

TEST (Dynamics, LimiterLimitsItsLookAhead)
{
    Limiter limiter;
    limiter.setSampleRate (sampleRate);

    for (const auto attack : { 1.0e9, -5.0, 0.0 })
    {
        limiter.setAttack (attack);
        EXPECT_LE (limiter.getLatency(), (int) std::ceil (Limiter::maxAttackMs * 0.001 * sampleRate)) << attack;
        EXPECT_TRUE (std::isfinite (settle (limiter, 10.0, 100))) << attack;
    }
}

TEST (Dynamics, GateClosesBelowItsThreshold)
{
    Gate gate;
    gate.setSampleRate (sampleRate);
    gate.setThreshold (-40.0);
    gate.setAttack (1.0);
    gate.setRelease (10.0);
    gate.reset();

    EXPECT_NEAR (settle (gate, 0.5), 0.5, 1.0e-9);
    EXPECT_NEAR (settle (gate, 0.001), 0.0, 1.0e-9);
    EXPECT_NEAR (gate.getGain(), 0.0, 1.0e-9);

    // It opens with its attack.
    EXPECT_NEAR (settle (gate, 0.5, 44), 0.5 * (1.0 - std::exp (-1.0)), 0.02);
}
} // namespace
} // namespace vexa
