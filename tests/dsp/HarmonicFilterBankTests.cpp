/*
 * Runs the filter bank on short synthetic signals and checks how many bands are active, the level
 * it reaches and that its output stays finite. The tests give the sample rate first, then the band
 * count or Q, and tune before setting a band's gain; process then works in place on a left and a
 * right buffer.
 */
#include "dsp/filters/HarmonicFilterBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

    // The right channel starts at 5 so that the final equality shows process overwrites it with
    // the left result.
    std::vector<float> left (8192), right (8192, 5.0f);

    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.1f * (float) std::sin (2.0 * std::numbers::pi * 220.0 * (double) i / 44100.0);

    bank.process (left, right);

    float peak = 0.0f;

    // Only the last 2048 samples count, about ten periods of 220 Hz, after the filter has settled.
    for (size_t i = 6144; i < left.size(); ++i)
        peak = std::max (peak, std::abs (left[i]));

    // 12 dB is a factor of about 3.98, so 0.1 becomes about 0.398.
    EXPECT_NEAR (peak, 0.1f * std::pow (10.0f, 12.0f / 20.0f), 2.0e-3f);
    EXPECT_EQ (right, left);
}
TEST (HarmonicFilterBank, StaysFiniteForAQOfZeroAndANoteAboveHalfTheRate)
{
    struct Case
    {
        double fundamental, q;
    };

    for (const auto& c : { Case { 440.0, 0.0 }, Case { 30000.0, 12.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.fundamental << " Hz, Q " << c.q);
        HarmonicFilterBank bank;
        bank.setSampleRate (44100.0);
        bank.setQ (c.q);
        bank.tune (c.fundamental);
        bank.setBandGain (0, 12.0);

        std::vector<float> left (4096), right (4096);

        for (size_t i = 0; i < left.size(); ++i)
            left[i] = 0.5f * (float) std::sin (0.37 * (double) i);

        bank.process (left, right);
        // The bound of 100 also catches a filter that is growing but has not yet overflowed within
        // 4096 samples.
        EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return std::isfinite (x) && std::abs (x) < 100.0f; }));
    }
}
} // namespace
} // namespace vexa
