#pragma once

#include "base/containers/UnorderedStack.h"
#include "base/events/VexaEvent.h"

namespace vexa
{
/** Counts at most 255 events: a full stack keeps overwriting its last slot. */
using FixedEventStack = UnorderedStack<VexaEvent, 256, true>;

/** The events of one block, in order of time. It never allocates, and belongs to one thread at a time. */
class VexaEventBuffer
{
public:
    static constexpr int capacity = 256;

    /** Walks by index, so events that are added ahead of it are reached too. */
    class Iterator
    {
    public:
        explicit Iterator (VexaEventBuffer& events) noexcept : buffer (events) {}

        VexaEvent* getNextEventPointer (bool skipIgnored = false) noexcept;

        /** Passes over ignored events. */
        bool getNextEvent (VexaEvent& event, int& samplePosition) noexcept;

    private:
        VexaEventBuffer& buffer;
        int index = 0;
    };

    /** Goes after every event that is not later. A full buffer drops it. */
    void addEvent (VexaEvent) noexcept;
    void copyFrom (const VexaEventBuffer&) noexcept;
    void clear() noexcept { count = 0; }

    /** An empty event for an index out of range. */
    VexaEvent getEvent (int index) const noexcept;
    int getNumUsed() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    /** Moves the events before that time. */
    void moveEventsBelow (VexaEventBuffer& target, int timeStamp) noexcept;

    /** Moves the events from that time on. */
    void moveEventsAbove (VexaEventBuffer& target, int timeStamp) noexcept;

    void subtractFromTimeStamps (int delta) noexcept;
    void multiplyTimestamps (int factor) noexcept;

    /** Makes every event at or after the end of a block of this length one sample earlier, in place. */
    void moveLateEventsIntoBlock (int numSamples) noexcept;

    /** Restores the order after time stamps were changed in place. Events of the same time keep theirs. */
    void sortTimestamps() noexcept;

    VexaEvent* begin() noexcept { return events.data(); }
    VexaEvent* end() noexcept { return events.data() + count; }
    const VexaEvent* begin() const noexcept { return events.data(); }
    const VexaEvent* end() const noexcept { return events.data() + count; }

private:
    VexaEvent* findFirstFrom (std::int64_t timeStamp) noexcept;

    std::array<VexaEvent, capacity> events {};
    int count = 0;
};
} // namespace vexa
