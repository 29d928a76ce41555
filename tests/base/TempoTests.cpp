/*
 * Plays the clock block by block against a made-up host and checks at which samples its grid steps
 * fall, along with the table of note lengths behind them. The Clock fixture prepares a clock at
 * 48000 Hz and 120 beats per minute, where a quarter is 24000 samples and an eighth 12000. Most
 * tests then choose a sync mode, ask for a start with changeState and process blocks; a change of
 * state takes effect in the processing, not in the request.
 */
#include "base/tempo/InternalClock.h"
#include "base/tempo/TempoDivisions.h"

#include <gtest/gtest.h>

namespace vexa
{
namespace
{
using Mode = InternalClock::SyncMode;

struct Clock : testing::Test
{
    void prepare (Mode mode, const char* division = "1/8")
    {
        clock.prepareToPlay (48000.0);
        clock.setBpm (120.0);
        clock.setGrid (true, TempoDivisions::getIndexForName (division));
        clock.setSyncMode (mode);
    }

    /** The sample of each grid step in one second. */
    std::vector<int> findSteps (int blockSize, bool followHost)
    {
        std::vector<int> steps;

        // The last block begins before 47000, so a step at 48000 is not reached and eighths give
        // four steps. The host's position is worked out from time for each block, at 24000 samples
        // a quarter whatever host.bpm says.
        for (int time = 0; time < 47000; time += blockSize)
        {
            host.ppqPosition = hostStart + time / 24000.0;
            const auto info = followHost ? clock.updateFromExternalInfo (host, blockSize) : clock.processAndCheckGrid (blockSize, host);

            if (info.change)
            {
                // Steps must be numbered from 0 without gaps and only the first may be marked as
                // first, so the clock has to be freshly started before this is called.
                EXPECT_EQ (info.gridIndex, (int) steps.size());
                EXPECT_EQ (info.first, steps.empty());
                steps.push_back (time + info.timestamp);
            }
        }

        return steps;
    }

    InternalClock clock;
    InternalClock::Position host;
    double hostStart = 0.0; ///< In quarters, where the host stands as the clock starts.
};
} // namespace

TEST (TempoDivisions, ConvertsBetweenNamesAndTimes)
{
    using namespace TempoDivisions;
    EXPECT_EQ (std::tuple (getIndexForName ("1/8"), getIndexForName ("1/5")), std::tuple (8, 5));
    // A quarter lasts 500 ms at 120, so 375 ms is 0.75 quarters, the dotted eighth at index 7. A
    // time far beyond the longest note gives index 5, the quarter, as does an unknown name.
    EXPECT_EQ (std::tuple (getNearestIndexForTime (120.0, 375.0), getNearestIndexForTime (120.0, 1.0e6)), std::tuple (7, 5));
    EXPECT_STREQ (getName (19), "Invalid");
    EXPECT_FLOAT_EQ (getHertz (0.0, -1), 2.0f);
    EXPECT_DOUBLE_EQ (getSamples (120.0, 44100.0, 11), 5512.5);
}

TEST (TempoDivisions, ListEveryNoteValueInOrderOfLength)
{
    using namespace TempoDivisions;
    const juce::StringArray names { "1/1",  "1/2D", "1/2",   "1/2T",  "1/4D", "1/4",   "1/4T",  "1/8D", "1/8",  "1/8T",
                                    "1/16D", "1/16", "1/16T", "1/32D", "1/32", "1/32T", "1/64D", "1/64", "1/64T" };
    // A dotted note is 1.5 times and a triplet 2/3 of the plain one: 1/8 is 0.5, 1/8D 0.75 and
    // 1/8T 1/3.
    const float quarters[] { 4.0f,   3.0f,  2.0f,     4.0f / 3, 1.5f,   1.0f,      2.0f / 3, 0.75f,   0.5f,     1.0f / 3,
                             0.375f, 0.25f, 1.0f / 6, 0.1875f,  0.125f, 1.0f / 12, 0.09375f, 0.0625f, 1.0f / 24 };

    EXPECT_EQ (getNames(), names);

    for (int i = 0; i < numDivisions; ++i)
        EXPECT_FLOAT_EQ (getFactor (i), quarters[i]) << names[i];

    EXPECT_EQ (getFactor (numDivisions), 1.0f);
}

TEST_F (Clock, StepsEvenlyFromTheSampleItWasStartedAt)
{
    EXPECT_FALSE (clock.changeState (0, true, true));
    prepare (Mode::InternalOnly);
    ASSERT_TRUE (clock.changeState (100, true, true));
    EXPECT_EQ (findSteps (512, false), std::vector ({ 100, 12100, 24100, 36100 }));
    // 92 blocks of 512 are 47104 samples; less the 100 before the start, 47004 / 24000 is 1.9585
    // quarters.
    EXPECT_NEAR (clock.createPositionInfo().ppqPosition, 1.958, 0.001);
}

TEST_F (Clock, SyncedItHitsStepsThatFallOnTheEdgeOfABlock)
{
    prepare (Mode::SyncInternal);
    host.isPlaying = true;
    clock.changeState (0, true, true);
    // 12000 is a multiple of 1000, so each step falls on the first sample of a block, where it
    // could be missed or reported twice.
    EXPECT_EQ (findSteps (1000, false), std::vector ({ 0, 12000, 24000, 36000 }));
    EXPECT_FALSE (clock.changeState (0, false, false));
}

TEST_F (Clock, SyncedItStepsOnTheHostsGridWhereverItStarts)
{
    prepare (Mode::SyncInternal);
    host.isPlaying = true;
    hostStart = 0.3; // 7200 samples, 4800 before the host's next step
    clock.changeState (0, true, true);
    // The start itself counts as step 0 although it is off the host's grid; from 4800 on, the
    // steps follow that grid, 12000 apart.
    EXPECT_EQ (findSteps (512, false), std::vector ({ 0, 4800, 16800, 28800, 40800 }));
}

TEST_F (Clock, KeepsItsOwnTempoOnlyWhereItMayWinAndIsToldTo)
{
    struct Case
    {
        Mode mode;
        bool keepsOwn;
        double expected;
    };

    // PreferExternal takes the host's 90 even when told to keep its own tempo, and the internal
    // modes take it once they are told not to.
    for (const auto& c :
         { Case { Mode::InternalOnly, true, 120 }, Case { Mode::PreferInternal, true, 120 }, Case { Mode::SyncInternal, true, 120 },
           Case { Mode::PreferExternal, true, 90 }, Case { Mode::InternalOnly, false, 90 }, Case { Mode::SyncInternal, false, 90 } })
    {
        clock.reset();
        prepare (c.mode);
        clock.setLinkBpmToSyncMode (c.keepsOwn);
        host.bpm = 90.0;
        clock.changeState (0, true, true);

        // Steps of an eighth at the tempo it keeps: 12000 samples at 120 beats per minute, 16000 at 90.
        const auto step = (int) (30.0 / c.expected * 48000.0);
        // At 90 the fourth step would fall on 48000, past the last block, so three are expected.
        EXPECT_EQ (findSteps (1000, false),
                   c.expected == 120 ? std::vector ({ 0, step, 2 * step, 3 * step }) : std::vector ({ 0, step, 2 * step }))
            << "mode " << (int) c.mode << ", keeps its own: " << c.keepsOwn;
        EXPECT_EQ (clock.createPositionInfo().bpm, c.expected);
    }
}

TEST_F (Clock, TurningTheGridOffAndOnDuringPlaybackLeavesItsCountRunning)
{
    prepare (Mode::InternalOnly);
    clock.changeState (0, true, true);
    std::vector<std::pair<int, int>> steps;

    for (int time = 0; time < 100000; time += 512)
    {
        // The range is one block long, so exactly one block start falls in it: 20480 here and
        // 50176 for the next.
        if (time >= 20000 && time < 20512)
            clock.setGrid (false, 8);

        if (time >= 50000 && time < 50512)
            clock.setGrid (true, 8);

        if (const auto info = clock.processAndCheckGrid (512, host); info.change)
            steps.emplace_back (info.gridIndex, time + info.timestamp);
    }

    // Steps 2 to 4 fall while it is off.
    EXPECT_EQ (steps,
               (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 12000 }, { 5, 60000 }, { 6, 72000 }, { 7, 84000 }, { 8, 96000 } }));
}

TEST_F (Clock, StandsAtZeroWhenStoppedOrInactive)
{
    prepare (Mode::InternalOnly);
    clock.changeState (0, true, true);

    for (int block = 0; block < 4; ++block)
        clock.processAndCheckGrid (512, host);

    ASSERT_TRUE (clock.changeState (100, true, false));

    for (int block = 0; block < 2; ++block)
        clock.processAndCheckGrid (512, host);

    EXPECT_EQ (std::tuple (clock.isPlaying(), clock.createPositionInfo().timeInSamples), std::tuple (false, 0));

    // Inactive, it takes up no start asked for before.
    ASSERT_TRUE (clock.changeState (0, true, true));
    clock.setSyncMode (Mode::Inactive);
    const auto info = clock.processAndCheckGrid (512, host);
    EXPECT_EQ (std::tuple (info.change, info.first, clock.isPlaying()), std::tuple (false, false, false));
    // The start asked for above is still waiting: with no second changeState, the next block takes
    // it up.
    clock.setSyncMode (Mode::InternalOnly);
    EXPECT_TRUE (clock.processAndCheckGrid (512, host).first);
}

TEST_F (Clock, SyncedItTakesTheHostsPositionOnceAGridWasSetEvenIfItIsOffNow)
{
    for (const auto gridWasSet : { true, false })
    {
        InternalClock fresh;
        fresh.prepareToPlay (48000.0);
        fresh.setSyncMode (Mode::SyncInternal);

        if (gridWasSet)
        {
            fresh.setGrid (true, 8);
            fresh.setGrid (false, 8);
        }

        host.isPlaying = true;
        host.ppqPosition = 0.0;
        fresh.changeState (0, true, true);
        fresh.processAndCheckGrid (512, host);

        host.ppqPosition = 10.0; // 240000 samples at 120 beats per minute
        fresh.processAndCheckGrid (512, host);
        // The position is read after the block, hence the 512 on top. Where no grid was ever set,
        // the host's jump is ignored and the clock has just counted its own two blocks.
        EXPECT_EQ (fresh.createPositionInfo().timeInSamples, gridWasSet ? 240000 + 512 : 2 * 512) << "grid set: " << gridWasSet;
    }
}

TEST_F (Clock, KeepsCountWhenSeveralStepsFallInABlock)
{
    prepare (Mode::InternalOnly, "1/64");
    clock.changeState (0, true, true);
    InternalClock::GridInfo info;

    for (int block = 0; block < 10; ++block)
        info = clock.processAndCheckGrid (4096, host);

    // A 1/64 is 1500 samples, so a block of 4096 holds two or three steps but reports one, the
    // last. The tenth block covers 36864 to 40959 with steps 25, 26 and 27, the last at 40500.
    EXPECT_EQ (std::tuple (info.gridIndex, 9 * 4096 + info.timestamp), std::tuple (27, 27 * 1500));
}

TEST_F (Clock, FollowsTheHostAndNoticesAJump)
{
    prepare (Mode::ExternalOnly);
    host.isPlaying = true;
    const auto steps = findSteps (512, true);
    ASSERT_EQ (steps.size(), 4u);

    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR (steps[i], 12000 * (int) i, 1);

    EXPECT_FALSE (clock.changeState (0, true, true));
    // The host stood near 1.94 in the block before, so 0.1 is a leap back.
    host.ppqPosition = 0.1;
    EXPECT_TRUE (clock.updateFromExternalInfo (host, 512).resync);
}

TEST_F (Clock, ABlockIsMarkedStoppedOnlyAsTheHostStops)
{
    prepare (Mode::ExternalOnly);

    // The order matters, as the clock compares each call with the one before: only the change from
    // playing to stopped clears the flag in used.
    for (const auto& [hostPlays, stillPlays] : { std::pair (true, true), { false, false }, { true, true }, { true, true } })
    {
        host.isPlaying = hostPlays;
        auto used = host;
        used.isPlaying = true;
        clock.checkExternalStop (used, host);
        EXPECT_EQ (used.isPlaying, stillPlays) << "host playing: " << hostPlays;
    }

    // The stop it saw is the clock's next state.
    clock.updateFromExternalInfo (host, 512);
    ASSERT_TRUE (clock.isPlaying());
    host.isPlaying = false;
    auto used = host;
    clock.checkExternalStop (used, host);
    clock.processAndCheckGrid (512, host);
    EXPECT_FALSE (clock.isPlaying());
}

TEST_F (Clock, TheInternalClockTakesOverFromAStoppedHostUnlessToldToStop)
{
    prepare (Mode::PreferExternal);
    clock.changeState (0, true, true);
    clock.processAndCheckGrid (512, host);
    host.ppqPosition = 0.1;

    for (const auto stops : { false, true })
    {
        clock.setStopInternalClockOnExternalStop (stops);
        host.isPlaying = true;
        // Each time the host starts again, the clock takes it up as a new first step, even while
        // it was still running on its own.
        EXPECT_TRUE (clock.updateFromExternalInfo (host, 512).first);
        EXPECT_FALSE (clock.shouldUseInternalInfo (host));

        host.isPlaying = false;
        clock.updateFromExternalInfo (host, 512);
        EXPECT_EQ (clock.isPlaying(), ! stops);
    }
}
} // namespace vexa
