/*
 * Keeps a small set of repeating timers as pairs of atomics, an interval and a next due time, so
 * that starting and stopping need no lock against the rendering. start() and stop() write a pair,
 * and addDueEvents() turns the due times inside a block into events and stores the next one. A
 * next time of 0 means silent, while an interval of 0 means free.
 */
#include "core/processors/synths/SynthTimers.h"

namespace vexa
{
void SynthTimers::start (int slot, double interval, double now) noexcept
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    auto& timer = timers[(size_t) slot];

    if (interval >= shortestInterval)
    {
        timer.interval = interval;
        // The first event comes one whole interval after now, not at once.
        timer.nextTime = now + interval;
    }
    else
    {
        timer.nextTime = 0.0;
    }
}

void SynthTimers::stop (int slot) noexcept
{
    if (juce::isPositiveAndBelow (slot, numSlots))
    {
        timers[(size_t) slot].nextTime = 0.0;
        timers[(size_t) slot].interval = 0.0;
    }
}

void SynthTimers::stopAll() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
        stop (slot);
}

double SynthTimers::getInterval (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) ? timers[(size_t) slot].interval.load() : 0.0;
}

int SynthTimers::getFreeSlot() const noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
        if (getInterval (slot) == 0.0)
            return slot;

    return -1;
}

void SynthTimers::addDueEvents (VexaEventBuffer& events, double blockStart, double sampleRate, int numSamples) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& timer = timers[(size_t) slot];
        auto scheduled = timer.nextTime.load();
        const auto interval = timer.interval.load();

        if (scheduled == 0.0 || interval <= 0.0)
            continue;

        // A timer that has missed its time, because the generator wasn't rendered, fires once and doesn't catch up.
        auto time = std::max (scheduled, blockStart);

        // With a block of 512 samples from 2.0 s at 48000 Hz and an interval of 0.004, a timer due
        // at 2.0 fires at about samples 0, 192 and 384. The time 2.012 lies beyond the end and is
        // stored for a later block.
        for (; (time - blockStart) * sampleRate < numSamples; time += interval)
            events.addEvent (VexaEvent::makeTimerEvent (slot, (int) ((time - blockStart) * sampleRate)));

        // If another thread has stopped or restarted the timer meanwhile, that holds.
        timer.nextTime.compare_exchange_strong (scheduled, time);
    }
}
} // namespace vexa
