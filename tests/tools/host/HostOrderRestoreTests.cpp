// A restore while the binaries are on, followed at once by a block: on the thread that plays, and on another.

#include "tools/host/RenderInOrder.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
// Renders the same clip through the binary in different set-up orders and holds each result
// against an offline render in the settled order. Each test makes that reference first, then asks
// for a largest difference of exactly zero, so a restore that lands even one block late fails. The
// format is the test parameter.
class HostOrderRestore : public testing::TestWithParam<Format>
{
protected:
    // A member, so that it is there before a test body loads a binary and goes only after the last
    // render.
    const vexa::test::TemporaryHome home;
};

constexpr int cinematicLove = 2, forestFlow = 4;
} // namespace

TEST_P (HostOrderRestore, PlaysTheRestoredSpaceFromTheFirstBlockAtEveryRate)
{
    for (const auto rate : { 32000.0, 48000.0, 88200.0, 96000.0 })
        for (const auto& changes :
             { std::vector<Options::ImpulseChange>(), std::vector<Options::ImpulseChange> { { 0.3, cinematicLove } } })
        {
            const auto clip = makeBursts (rate);
            // Made once for each rate and list of changes, and offline, so the live renders below
            // must match an offline one too: four rates, two lists, two orders and two modes give
            // 32 comparisons for each format.
            const auto settled = renderInOrder (GetParam(), clip, Options::Order::settled, false, changes);

            for (const auto order : { Options::Order::restoreLate, Options::Order::audioThread })
                for (const auto realtime : { false, true })
                {
                    SCOPED_TRACE (juce::String (rate) + (order == Options::Order::audioThread ? " audio thread" : " one thread")
                                  + (realtime ? " live" : " offline") + (changes.empty() ? "" : " with a change"));
                    EXPECT_EQ (vexa::test::getLargestDifference (renderInOrder (GetParam(), clip, order, realtime, changes), settled),
                               0.0f);
                }
        }
}

TEST_P (HostOrderRestore, NineRendersOfOneSequenceAreTheSame)
{
    const auto clip = makeBursts (48000.0);
    const auto settled = renderInOrder (GetParam(), clip, Options::Order::settled, false, {});

    // Repeated because the threads may interleave differently each time; equal to one reference,
    // the turns are also equal to each other.
    for (int turn = 0; turn < 9; ++turn)
        EXPECT_EQ (vexa::test::getLargestDifference (renderInOrder (GetParam(), clip, Options::Order::audioThread, true, {}), settled),
                   0.0f)
            << turn;
}

TEST_P (HostOrderRestore, FiveRendersWithTwoChangesWhileItPlaysAreTheSameInEveryOrder)
{
    // The second change comes once the first has been heard, while the render still plays.
    const auto clip = makeBursts (48000.0);
    const std::vector<Options::ImpulseChange> changes { { 0.2, cinematicLove }, { 0.45, forestFlow } };
    const auto first = renderInOrder (GetParam(), clip, Options::Order::settled, false, changes);
    // Without this, a binary that ignored both changes would pass every comparison below.
    ASSERT_GT (vexa::test::getLargestDifference (first, renderInOrder (GetParam(), clip, Options::Order::settled)), 0.01f)
        << "the changes are not heard";

    // The settled order is compared with itself as well, which shows that the reference can be
    // repeated: 40 renders for each format.
    for (const auto order : { Options::Order::settled, Options::Order::rateLate, Options::Order::restoreLate, Options::Order::audioThread })
        for (const auto realtime : { false, true })
            for (int turn = 0; turn < 5; ++turn)
            {
                SCOPED_TRACE (juce::String ((int) order) + (realtime ? " live, turn " : " offline, turn ") + juce::String (turn));
                EXPECT_EQ (vexa::test::getLargestDifference (renderInOrder (GetParam(), clip, order, realtime, changes), first), 0.0f);
            }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostOrderRestore, testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return info.param == Format::vst3 ? "vst3" : "vst2"; });
} // namespace host
