#include "frontend/StateRestorer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vexa::test
{
namespace
{
std::atomic<std::int64_t> ticks { 0 };

HostActivity::Clock::time_point getTime() noexcept { return HostActivity::Clock::time_point (HostActivity::Clock::duration (ticks.load())); }

} // namespace

TEST (StateRestorer, ARestorePostedWhileTheHostPlaysNothingIsHeardFromTheNextBlock)
{
    // A host that stops its transport calls no block until it plays again. Once it has called none for longer than four
    // of its longest blocks and no less than 200 ms, a restore posted meanwhile is released at the next block, as one
    // before anything has played is, and its stamp says so; otherwise at the first block that starts 100 ms after the
    // stamp. An offline render never pauses, whatever the time between its blocks. The restorer's clock stands still
    // but for the pause.
    struct Case
    {
        const char* name;
        int blocksBefore;
        double pauseSeconds;
        int maximumBlock;
        bool atOnce, offline = false;
    };

    const Case cases[] { { "before anything has played", 0, 0.0, 512, true },
                         { "while the host plays", 20, 0.0, 512, false },
                         { "after a pause of 150 ms", 20, 0.15, 512, false },
                         { "after a pause of 250 ms", 20, 0.25, 512, true },
                         { "after a pause of 250 ms, with blocks of up to 4096 samples", 20, 0.25, 4096, false },
                         { "after a pause of 400 ms, with blocks of up to 4096 samples", 20, 0.4, 4096, true },
                         { "offline, before anything has played", 0, 0.0, 512, true, true },
                         { "offline, after a gap of 10 s", 20, 10.0, 512, false, true } };

    constexpr int block = 512, handOverBlocks = (4410 + block - 1) / block;

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        StateRestorer restorer;
        restorer.getHostActivity().setClock (getTime);
        restorer.getHostActivity().setOffline (test.offline);
        restorer.prepare (44100.0, test.maximumBlock);

        std::atomic<int> applied { 0 };
        restorer.start ([&] (const juce::MemoryBlock&) { ++applied; }, [] (std::uint64_t) {});

        for (int i = 0; i < test.blocksBefore; ++i)
        {
            restorer.beginBlock();
            restorer.endBlock (block);
        }

        ticks += std::chrono::duration_cast<HostActivity::Clock::duration> (std::chrono::duration<double> (test.pauseSeconds)).count();
        restorer.post ("state", 5);

        const ChangeStamp::Ticket ticket { &restorer.getStamp(), 1 };
        int heardAt = -1;

        for (int i = 0; i <= handOverBlocks && heardAt < 0; ++i)
        {
            restorer.beginBlock();

            if (ticket.isReleased())
                heardAt = i;

            restorer.endBlock (block);
        }

        EXPECT_EQ (heardAt, test.atOnce ? 0 : handOverBlocks);
        EXPECT_EQ (ticket.isHeardAtOnce(), test.atOnce);
        EXPECT_EQ (applied.load(), 1) << "released before it was carried out";
        restorer.stop();
    }
}

} // namespace vexa::test

namespace vexa::test
{
TEST (StateRestorer, WithNoThreadToCarryItOutARestoreIsReleasedAtOnceSoThatNothingWaitsForIt)
{
    // Signal code that rests waits at the next sound for a stamped restore until it is carried out or released; with no
    // thread to carry it out, the restorer releases it at the block that stamps it.
    StateRestorer restorer;
    restorer.getHostActivity().setClock (getTime);
    restorer.prepare (44100.0, 512);

    for (int i = 0; i < 20; ++i)
    {
        restorer.beginBlock();
        restorer.endBlock (512);
    }

    restorer.post ("state", 5);
    restorer.beginBlock();
    EXPECT_EQ (restorer.getStamp().getLastStamped(), 1u);
    EXPECT_TRUE (restorer.getStamp().isSettled());
    EXPECT_FALSE (restorer.getStamp().isCarriedOut());
    restorer.endBlock (512);
}
} // namespace vexa::test

namespace vexa::test
{
TEST (StateRestorer, CarriedOutOnTheCallersThreadTheLastRestoreAskedForIsInForceAtOnce)
{
    // A caller that runs no thread of the restorer's has what the host asked for carried out on its own, inside the
    // restore's scope, as the thread would: of several asked for, the last, and the one after is stamped afresh. What
    // was kept for it is handed over in two passes before it counts as carried out.
    StateRestorer restorer;
    restorer.prepare (44100.0, 512);
    std::vector<std::string> applied;
    std::vector<std::uint64_t> handedOver;
    std::vector<bool> inScope, pending; // whether each was carried out inside its change's scope, and handed over before it counted
    restorer.start (
        [&] (const juce::MemoryBlock& bytes)
        {
            applied.push_back (bytes.toString().toStdString());
            inScope.push_back (ChangeStamp::getCurrent().change != 0);
        },
        [&] (std::uint64_t restore)
        {
            handedOver.push_back (restore);
            pending.push_back (restorer.isPending());
        });
    restorer.stop();

    restorer.post ("first", 5);
    restorer.post ("second", 6);
    restorer.carryOutHere();

    EXPECT_EQ (applied, std::vector<std::string> { "second" });
    EXPECT_EQ (handedOver, (std::vector<std::uint64_t> { 2, 2 }));
    EXPECT_EQ (pending, (std::vector<bool> { true, true }));
    EXPECT_FALSE (restorer.isPending());
    EXPECT_EQ (restorer.getStamp().getLastStamped(), 2u);
    EXPECT_EQ (restorer.getStamp().getLastReleased(), 2u);

    restorer.post ("third", 5);
    restorer.carryOutHere();
    EXPECT_EQ (applied, (std::vector<std::string> { "second", "third" }));
    EXPECT_EQ (restorer.getStamp().getLastReleased(), 3u);
    EXPECT_EQ (inScope, (std::vector<bool> { true, true }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST (StateRestorer, ARestoreThatWaitsForTheOneBeforeIsCarriedOutOnceTheBlockThatReleasedThatOneHasEnded)
{
    // The signal code takes up what a restore held back in the block that releases it. A restore asked for while that
    // one waited is carried out only once that block has ended, so that it can't hold any of it back again in its place;
    // it is stamped at the next block, and heard 100 ms after that one.
    constexpr int block = 512, handOverBlocks = (4410 + block - 1) / block;
    StateRestorer restorer;
    restorer.getHostActivity().setClock (getTime);
    restorer.prepare (44100.0, block);
    std::atomic<int> released { 0 };
    std::atomic<bool> inBlock { false }, carriedOutInBlock { false };
    restorer.start (
        [&] (const juce::MemoryBlock&)
        {
            if (inBlock && released == 1)
                carriedOutInBlock = true;
        },
        [] (std::uint64_t) {});

    const auto& stamp = restorer.getStamp();
    const auto play = [&] (const std::function<void()>& inside = {})
    {
        restorer.beginBlock();
        inBlock = true;
        released = (int) stamp.getLastReleased();

        if (inside)
            inside();

        inBlock = false;
        restorer.endBlock (block);
    };

    for (int i = 0; i < 20; ++i)
        play();

    restorer.post ("first", 5);
    play();
    ASSERT_EQ (stamp.getLastStamped(), 1u);
    ASSERT_TRUE (pumpUntil ([&] { return restorer.getNumApplied() == 1; }));

    for (int i = 1; i < handOverBlocks; ++i)
        play();

    restorer.post ("second", 6);
    play (
        [&]
        {
            EXPECT_EQ (stamp.getLastReleased(), 1u);
            EXPECT_FALSE (pumpUntil ([&] { return restorer.getNumApplied() == 2; }, 100)) << "carried out while the block plays";
        });

    EXPECT_FALSE (carriedOutInBlock.load());
    EXPECT_TRUE (pumpUntil ([&] { return restorer.getNumApplied() == 2; }));
    play();
    EXPECT_EQ (stamp.getLastStamped(), 2u);
    EXPECT_EQ (stamp.getLastReleased(), 1u);

    for (int i = 0; i < handOverBlocks; ++i)
        play();

    EXPECT_EQ (stamp.getLastReleased(), 2u);
    restorer.stop();
}
} // namespace vexa::test
