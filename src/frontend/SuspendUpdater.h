#pragma once

#include "base/async/SuspendableTimer.h"

#include <functional>

namespace vexa
{
class MainController;

/** Puts the interface's timers to sleep while the plug-in plays nothing, and wakes them when it plays again.

    Every half second it asks whether processing counts as suspended and, when the answer has changed, tells each
    module of the tree that owns a group of suspendable timers (SuspendableTimer::Manager): the script processors, whose
    content calls the script's suspend callback and holds its panels' timers, the sampler, and the modules that draw a
    curve. A module added while the state holds is told at the next change. Message thread.
*/
class SuspendUpdater final : private juce::Timer
{
public:
    static constexpr int intervalMs = 500;

    /** The query runs on the message thread, at each tick. */
    SuspendUpdater (MainController&, std::function<bool()> isProcessingSuspended);
    ~SuspendUpdater() override;

    /** The state last told. */
    bool isSuspended() const noexcept { return suspended; }

private:
    void timerCallback() override;

    MainController& controller;
    const std::function<bool()> query;
    bool suspended = false;
};
} // namespace vexa
