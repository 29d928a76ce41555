#pragma once

#include "base/events/VexaEventBuffer.h"

namespace vexa
{
/** A sound generator's script timers, which fire as events. Times are in seconds of rendered audio. Any thread may set them. */
class SynthTimers
{
public:
    static constexpr int numSlots = 4;
    static constexpr double shortestInterval = 0.004;

    /** An interval that is too short silences the timer, but doesn't free its slot. A slot out of range is ignored. */
    void start (int slot, double interval, double now) noexcept;
    void stop (int slot) noexcept;
    void stopAll() noexcept;

    /** 0 for a free slot. */
    double getInterval (int slot) const noexcept;

    /** -1 if all are taken. */
    int getFreeSlot() const noexcept;

    void addDueEvents (VexaEventBuffer&, double blockStart, double sampleRate, int numSamples) noexcept;

private:
    struct Timer
    {
        std::atomic<double> interval { 0.0 }, nextTime { 0.0 };
    };

    std::array<Timer, numSlots> timers;
};
} // namespace vexa
