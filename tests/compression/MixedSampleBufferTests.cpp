/*
 * Checks a sample buffer that holds 16-bit integers or floats, where stretches of integers can
 * carry a shift per channel that lowers them on the way to floats. Most tests start from a
 * full-scale integer buffer, shifted over its first 1024 samples. They edit or copy it, then
 * compare its list of ranges, its stored values or the levels that the float conversion gives.
 */
#include "compression/wavoc/MixedSampleBuffer.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace wavoc
{
namespace
{
using Ranges = std::vector<MixedSampleBuffer::NormalisationRange>;

Ranges getRanges (const MixedSampleBuffer& buffer)
{
    return { buffer.getNormalisationRanges().begin(), buffer.getNormalisationRanges().end() };
}

MixedSampleBuffer makeFullScale (int numChannels)
{
    MixedSampleBuffer buffer (false, numChannels, 4096);

    for (int channel = 0; channel < numChannels; ++channel)
        std::fill_n (buffer.getInts (channel).begin(), 4096, 32767);

    buffer.setNormalisation ({ 0, 1024, { 3, 1 } });
    return buffer;
}

std::array<float, 2> getLevels (const MixedSampleBuffer& buffer, int position)
{
    std::array<float, 2> levels;
    float* channels[] { &levels[0], &levels[1] };
    // A shift of n divides by 2^n, so full scale under { 3, 1 } comes out as 1/8 and 1/2.
    buffer.convertToFloat (channels, 2, position, 1);
    return levels;
}

TEST (MixedSampleBuffer, RangesAreCutJoinedAndApplied)
{
    auto buffer = makeFullScale (2);
    EXPECT_EQ (getLevels (buffer, 10), (std::array { 0.125f, 0.5f }));
    EXPECT_EQ (getLevels (buffer, 2000), (std::array { 1.0f, 1.0f }));

    // An empty stretch must not split the range; the cut comes from the next call.
    buffer.clear (100, 0);
    buffer.clear (100, 100);
    EXPECT_EQ (getRanges (buffer), (Ranges { { 0, 100, { 3, 1 } }, { 200, 1024, { 3, 1 } } }));
    EXPECT_EQ (getLevels (buffer, 150), (std::array { 0.0f, 0.0f }));

    buffer.setNormalisation ({ 100, 200, { 3, 1 } });
    EXPECT_EQ (getRanges (MixedSampleBuffer (buffer)), (Ranges { { 0, 1024, { 3, 1 } } }));

    // Reversing works the shifts into the integers and drops the ranges: channel 1's first sample
    // lands at 4095 as 32767 >> 1 = 16383.
    buffer.reverse (0, 4096);
    EXPECT_TRUE (getRanges (buffer).empty());
    EXPECT_EQ (buffer.getInts (1)[4095], 16383);
    EXPECT_EQ (buffer.getInts (1)[0], 32767);
}

TEST (MixedSampleBuffer, CopiesCarryTheirRangesWithoutAllocating)
{
    auto target = makeFullScale (2);
    const auto mono = makeFullScale (1);
    const MixedSampleBuffer floats (true, 2, 4096);

    {
        const vexa::test::AllocationGuard audioThread;
        // Source samples 1000 to 1023 are shifted, so 500 to 523 take the mono shift 3 on both
        // channels.
        target.copyFrom (mono, 500, 1000, 100);
        // Six samples fit before the end; the rest is cut off.
        target.copyFrom (mono, 4090, 0, 100);
        // Floats leave a 16-bit target as it was.
        target.copyFrom (floats, 0, 0, 4096);
    }

    EXPECT_EQ (getRanges (target),
               (Ranges { { 0, 500, { 3, 1 } }, { 500, 524, { 3, 3 } }, { 600, 1024, { 3, 1 } }, { 4090, 4096, { 3, 3 } } }));
    EXPECT_EQ (getLevels (target, 510), (std::array { 0.125f, 0.125f }));
}

TEST (MixedSampleBuffer, SixteenBitValuesReachFloatsAtTheirTrueLevel)
{
    MixedSampleBuffer floats (true, 2, 100);
    floats.copyFrom (makeFullScale (2), 10, 1020, 8);

    for (int i = 0; i < 100; ++i)
    {
        const auto left = i < 10 || i >= 18 ? 0.0f : i < 14 ? 0.125f : 1.0f, right = i < 10 || i >= 18 ? 0.0f : i < 14 ? 0.5f : 1.0f;
        ASSERT_EQ (floats.getFloats (0)[(size_t) i], left) << i;
        ASSERT_EQ (floats.getFloats (1)[(size_t) i], right) << i;
    }
}

TEST (MixedSampleBuffer, AddsAndRampsInBothForms)
{
    auto ints = makeFullScale (1);
    ints.applyGainRamp (0, 3, 0.0f, 1.0f);
    // A mono buffer has no channel 1, so this changes nothing.
    ints.applyGainRamp (1, 3, 0.0f, 0.0f);
    // The ramp gave 0, 16383 and 32767. Doubling wraps: 65534 becomes -2.
    ints.addFrom (MixedSampleBuffer (ints), 3);
    EXPECT_EQ (std::vector (ints.getInts (0).begin(), ints.getInts (0).begin() + 4), (std::vector<std::int16_t> { 0, 32766, -2, 32767 }));

    MixedSampleBuffer mono (true, 1, 4), stereo (true, 2, 4);
    std::fill_n (mono.getFloats (0).begin(), 4, 1.0f);
    stereo.addFrom (mono, 4);
    stereo.applyGainRamp (1, 4, 0.0f, 1.0f);
    EXPECT_EQ (getLevels (stereo, 3), (std::array { 1.0f, 0.75f }));
}
} // namespace
} // namespace wavoc
