/*
 * Checks the arithmetic behind a VST3 stream's seek and tell on plain integers, with no stream
 * object: seekWithin moves a position that its caller holds, and tellPosition only reports one.
 */
#include "host/StreamPosition.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
using namespace Steinberg;

TEST (StreamPosition, SeeksFromTheStartThePositionOrTheEndAndRefusesToLeaveTheBytes)
{
    struct Case
    {
        int64 from, offset;
        int32 mode;
        tresult answer;
        // Where the position stands afterwards: -2 from the end of ten bytes gives 10 - 2 = 8. The
        // end itself, 10, is allowed, 11 is not, and a refused seek leaves the 4 it began with.
        int64 position;
    };

    // Over ten bytes, from position 4.
    for (const auto& c : { Case { 4, 3, IBStream::kIBSeekSet, kResultTrue, 3 }, Case { 4, 3, IBStream::kIBSeekCur, kResultTrue, 7 },
                           Case { 4, -2, IBStream::kIBSeekEnd, kResultTrue, 8 }, Case { 4, 10, IBStream::kIBSeekSet, kResultTrue, 10 },
                           Case { 4, 0, IBStream::kIBSeekEnd, kResultTrue, 10 }, Case { 4, -4, IBStream::kIBSeekCur, kResultTrue, 0 },
                           Case { 4, 11, IBStream::kIBSeekSet, kInvalidArgument, 4 }, Case { 4, 7, IBStream::kIBSeekCur, kInvalidArgument, 4 },
                           Case { 4, -5, IBStream::kIBSeekCur, kInvalidArgument, 4 }, Case { 4, 1, IBStream::kIBSeekEnd, kInvalidArgument, 4 },
                           Case { 4, -1, IBStream::kIBSeekSet, kInvalidArgument, 4 } })
    {
        auto position = c.from;
        // No seek can land on -1, so finding it afterwards proves that nothing was written.
        int64 result = -1;
        EXPECT_EQ (seekWithin (10, position, c.offset, c.mode, &result), c.answer) << c.offset << " in mode " << c.mode;
        EXPECT_EQ (position, c.position) << c.offset << " in mode " << c.mode;
        EXPECT_EQ (result, c.answer == kResultTrue ? c.position : -1) << "a refused seek reports nothing";

        // The first call may have moved it: without this, 3 on from 4 would go on from 7 to 10.
        position = c.from;
        EXPECT_EQ (seekWithin (10, position, c.offset, c.mode, nullptr), c.answer) << "without a result";
        EXPECT_EQ (position, c.position);
    }
}

TEST (StreamPosition, TellsThePositionIntoAResultThatMustBeGiven)
{
    int64 result = -1;
    EXPECT_EQ (tellPosition (6, &result), kResultOk);
    EXPECT_EQ (result, 6);
    // Unlike a seek, which may go without a result, a tell has nothing else to give.
    EXPECT_EQ (tellPosition (6, nullptr), kInvalidArgument);
}
} // namespace
} // namespace host
