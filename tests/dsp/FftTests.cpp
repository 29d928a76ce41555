/*
 * Sends a cosine with an offset through Fft forward and back, and checks the bins, the untouched
 * samples and the unscaled result of the inverse.
 */
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vexa::test
{
TEST (Fft, PutsACosineInItsBinAndComesBackTimesItsSize)
{
    constexpr size_t size = 64, bin = 5;
    Fft fft (size);
    ASSERT_EQ (fft.getBins().size(), size / 2 + 1);

    std::vector<float> input (size);

    for (size_t i = 0; i < size; ++i)
        input[i] = std::cos (2.0f * std::numbers::pi_v<float> * (float) (bin * i) / (float) size) + 0.25f;

    std::copy (input.begin(), input.end(), fft.getSamples().begin());
    fft.forward();

    EXPECT_NEAR (fft.getBins()[0].real(), 0.25f * size, 1e-3f) << "the offset";
    // A cosine of height 1 splits its 64 between bin 5 and the mirror bin 59, which lies beyond
    // the 33 bins, so 32 remains.
    EXPECT_NEAR (std::abs (fft.getBins()[bin]), 0.5f * size, 1e-3f);
    EXPECT_NEAR (std::abs (fft.getBins()[bin + 1]), 0.0f, 1e-3f);
    EXPECT_EQ (std::vector (fft.getSamples().begin(), fft.getSamples().end()), input) << "the samples are left as they were";

    fft.inverse();

    for (size_t i = 0; i < size; ++i)
        ASSERT_NEAR (fft.getSamples()[i], input[i] * (float) size, 1e-3f) << i;
}
} // namespace vexa::test
