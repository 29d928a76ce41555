#include "dsp/filters/HarmonicFilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexa
{
namespace
{
TEST (HarmonicFilterBank, TunesTheBandsThatFitBelowFortyPercentOfTheRate)
{
    HarmonicFilterBank bank;
    bank.setSampleRate (44100.0);
    bank.setNumBands (16);

    bank.tune (200.0);
    EXPECT_EQ (bank.getNumActiveBands(), 16);
    bank.tune (5000.0);
    EXPECT_EQ (bank.getNumActiveBands(), 4);

    bank.setNumBands (1);
    bank.tune (200.0);
    EXPECT_EQ (bank.getNumActiveBands(), 1);
}

TEST (HarmonicFilterBank, RaisesTheFundamentalByTheBandGain)
{
    HarmonicFilterBank bank;
    bank.setSampleRate (44100.0);
    bank.setQ (12.0);
    bank.tune (220.0);
    bank.setBandGain (0, 12.0);

    std::vector<float> left (8192), right (8192, 5.0f);

    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.1f * (float) std::sin (2.0 * std::numbers::pi * 220.0 * (double) i / 44100.0);

    bank.process (left, right);

    float peak = 0.0f;

    for (size_t i = 6144; i < left.size(); ++i)
        peak = std::max (peak, std::abs (left[i]));

    EXPECT_NEAR (peak, 0.1f * std::pow (10.0f, 12.0f / 20.0f), 2.0e-3f);
    EXPECT_EQ (right, left);
}
} // namespace
} // namespace vexa
