#pragma once

#include <functional>

namespace vexa::test
{
/** Delivers messages and timers until the condition holds. False if it still doesn't after the time limit, which is
    given as for a plain build on an idle machine and stretched for this build (see scaleTimeLimit).
*/
[[nodiscard]] bool pumpUntil (const std::function<bool()>& condition, int timeLimitMs = 60000);

/** Delivers every message that has been posted so far. */
void pumpPending();
} // namespace vexa::test
