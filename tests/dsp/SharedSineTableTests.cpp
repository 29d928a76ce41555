/*
 * Checks that the shared table holds one sine period over 2048 entries, its peaks at 512 and 1536.
 */
#include "dsp/SharedSineTable.h"
#include "support/Threads.h"

#include <gmock/gmock.h>

namespace vexa
{
namespace
{
TEST (SharedSineTable, HoldsOnePeriodBuiltOnceForEveryThread)
{
    const auto table = SharedSineTable::get();

    EXPECT_EQ (table[0], 0.0f);
    EXPECT_EQ (table[512], 1.0f);
    EXPECT_NEAR (table[1024], 0.0f, 1.0e-6f);
    EXPECT_EQ (table[1536], -1.0f);
    // Entry i is sin (i * pi / 1024).
    EXPECT_EQ (table[100], std::sin (100.0f * 3.1415927f / 1024.0f));

    // An equal data pointer proves that no thread built its own.
    std::atomic<int> elsewhere { 0 };
    test::runOnThreads (4, [&] (int) { elsewhere += SharedSineTable::get().data() == table.data() ? 1 : 0; });
    EXPECT_EQ (elsewhere, 4);
}
} // namespace
} // namespace vexa
