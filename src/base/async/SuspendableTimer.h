#pragma once

#include <juce_events/juce_events.h>

namespace vexa
{
/** A message-thread timer that can be put to sleep without forgetting its interval. */
class SuspendableTimer
{
public:
    /** Owns a group of timers that sleep together. */
    struct Manager
    {
        virtual ~Manager() = default;
        virtual void onSuspendStateChange (bool suspended) = 0;
    };

    virtual ~SuspendableTimer() = default;
    virtual void timerCallback() = 0;

    void startTimer (int milliseconds);
    void stopTimer();
    void suspendTimer (bool shouldBeSuspended);

    /** Started and not suspended. */
    bool isTimerRunning() const noexcept { return internal.isTimerRunning(); }

private:
    struct Internal final : juce::Timer
    {
        explicit Internal (SuspendableTimer& timer) : owner (timer) {}
        void timerCallback() override { owner.timerCallback(); }

        SuspendableTimer& owner;
    };

    static constexpr int notWanted = -1;

    void update();

    Internal internal { *this };
    std::atomic<int> interval { notWanted };
    std::atomic<bool> suspended { false };
};
} // namespace vexa
