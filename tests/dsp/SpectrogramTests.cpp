/*
 * Checks that a sine lights up the right row of the spectrogram. At 2048 Hz the 1024 rows are 1 Hz
 * apart with the highest on top, so 100 Hz lands in row 923.
 */
#include "dsp/analysis/Spectrogram.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vexa::test
{
TEST (Spectrogram, PutsASineInItsRow)
{
    const auto sine = makeSine (1, 10000, 100.0, 2048.0);
    const auto slices = computeSlices (samplesOf (sine), {});
    ASSERT_EQ (std::pair (slices.getNumChannels(), slices.getNumSamples()), std::pair (15, 1024));

    const auto slice = samplesOf (slices, 3);
    EXPECT_EQ (std::max_element (slice.begin(), slice.end()) - slice.begin(), 1023 - 100);
    EXPECT_NEAR (slice[923], 1.0f, 1e-3f);
    EXPECT_LT (slice[500], 1e-3f);
    EXPECT_EQ (computeSlices (samplesOf (sine).first (4000), { .oversampling = 1 }).getNumChannels(), 0);
}
} // namespace vexa::test
