/*
 * Keeps interval and suspension apart: startTimer (30) while suspended only stores the 30, and
 * suspendTimer (false) then starts the inner timer with it.
 */
#include "base/async/SuspendableTimer.h"

namespace vexa
{
void SuspendableTimer::startTimer (int milliseconds)
{
    interval = milliseconds;
    update();
}

void SuspendableTimer::stopTimer() { startTimer (notWanted); }

void SuspendableTimer::suspendTimer (bool shouldBeSuspended)
{
    // Repeating the same state must not restart a running countdown.
    if (suspended.exchange (shouldBeSuspended) != shouldBeSuspended)
        update();
}

void SuspendableTimer::update()
{
    if (const int milliseconds = interval; milliseconds != notWanted && ! suspended)
        internal.startTimer (milliseconds);
    else
        internal.stopTimer();
}
} // namespace vexa
