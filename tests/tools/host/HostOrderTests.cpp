// The orders in which workstations set the binaries up: each must give what the settled order gives.

#include "tools/host/RenderInOrder.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
class HostOrder : public testing::TestWithParam<Format>
{
protected:
    const vexa::test::TemporaryHome home;
};
} // namespace

TEST_P (HostOrder, ARateAndBlockSizeGivenWhileOnAreThoseThatPlay)
{
    for (const auto rate : { 32000.0, 48000.0, 88200.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto clip = makeBursts (rate);
        const auto settled = renderInOrder (GetParam(), clip, Options::Order::settled);
        ASSERT_GT (settled.getMagnitude (0, settled.getNumSamples()), 0.01f);

        // Played at 44.1 kHz, every time in the reverb would be off by the ratio of the rates, and every sample differ.
        for (const auto realtime : { false, true })
            EXPECT_EQ (vexa::test::getLargestDifference (renderInOrder (GetParam(), clip, Options::Order::rateLate, realtime), settled),
                       0.0f)
                << (realtime ? "live" : "offline");
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostOrder, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
