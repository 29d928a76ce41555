#include "frontend/StateRestorer.h"

#include <gtest/gtest.h>

namespace vexa::test
{
TEST (StateRestorer, ARestorePostedWhileTheHostPlaysNothingIsHeardFromTheNextBlock)
{
    // A host that stops its transport calls no block until it plays again. Once it has called none for longer than four
    // of its longest blocks and no less than 200 ms, a restore posted meanwhile is released at the next block, as one
    // before anything has played is, and its stamp says so; otherwise at the first block that starts 100 ms after the
    // stamp. The restorer's clock stands still but for the pause.
    struct Case
    {
        const char* name;
        int blocksBefore;
        double pauseSeconds;
        int maximumBlock;
        bool atOnce;
    };

    const Case cases[] { { "before anything has played", 0, 0.0, 512, true },
                         { "while the host plays", 20, 0.0, 512, false },
                         { "after a pause of 150 ms", 20, 0.15, 512, false },
                         { "after a pause of 250 ms", 20, 0.25, 512, true },
                         { "after a pause of 250 ms, with blocks of up to 4096 samples", 20, 0.25, 4096, false },
                         { "after a pause of 400 ms, with blocks of up to 4096 samples", 20, 0.4, 4096, true } };

    static std::atomic<std::int64_t> ticks { 0 };
    constexpr int block = 512, handOverBlocks = (4410 + block - 1) / block;

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        StateRestorer restorer;
        restorer.getHostActivity().setClock ([] () noexcept
                                             { return HostActivity::Clock::time_point (HostActivity::Clock::duration (ticks.load())); });
        restorer.prepare (44100.0, test.maximumBlock);

        std::atomic<int> applied { 0 };
        restorer.start ([&] (const juce::MemoryBlock&) { ++applied; }, [] {});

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
