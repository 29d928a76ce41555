/*
 * Keeps the events of a block sorted by time in a fixed array. Insertion and the two splitting
 * functions find their place with the same forward search, and moved events enter the target
 * through its own addEvent(). The search relies on the order, so whoever changes time stamps
 * through a pointer has to call sortTimestamps() before the next insertion or split.
 */
#include "base/events/VexaEventBuffer.h"

namespace vexa
{
VexaEvent* VexaEventBuffer::Iterator::getNextEventPointer (bool skipIgnored) noexcept
{
    // The returned pointer names a slot, not an event: an insertion at or before it puts another
    // event there.
    while (index < buffer.count)
        if (auto& event = buffer.events[(size_t) index++]; ! (skipIgnored && event.isIgnored()))
            return &event;

    return nullptr;
}

bool VexaEventBuffer::Iterator::getNextEvent (VexaEvent& event, int& samplePosition) noexcept
{
    const auto* next = getNextEventPointer (true);

    if (next == nullptr)
        return false;

    event = *next;
    samplePosition = event.getTimestamp();
    return true;
}

VexaEvent* VexaEventBuffer::findFirstFrom (std::int64_t timeStamp) noexcept
{
    return std::find_if (begin(), end(), [timeStamp] (const VexaEvent& event) { return event.getTimestamp() >= timeStamp; });
}

void VexaEventBuffer::addEvent (VexaEvent event) noexcept
{
    if (count == capacity)
        return;

    // Searching from one sample later finds the first event that is strictly later. With events at
    // 0, 10, 10 and 20, a new one at 10 goes to index 3.
    auto* place = findFirstFrom (event.getTimestamp() + 1);
    // Copies from the back because the ranges overlap. The check for a full buffer guarantees the
    // slot past the end.
    std::copy_backward (place, end(), end() + 1);
    *place = event;
    ++count;
}

void VexaEventBuffer::copyFrom (const VexaEventBuffer& other) noexcept
{
    std::copy (other.begin(), other.end(), begin());
    count = other.count;
}

VexaEvent VexaEventBuffer::getEvent (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, count) ? events[(size_t) index] : VexaEvent();
}

void VexaEventBuffer::moveEventsBelow (VexaEventBuffer& target, int timeStamp) noexcept
{
    auto* firstKept = findFirstFrom (timeStamp);
    // The target has to be another buffer, as insertions into this one would shift the events
    // being walked.
    std::for_each (begin(), firstKept, [&] (const VexaEvent& event) { target.addEvent (event); });
    count = (int) (std::shift_left (begin(), end(), firstKept - begin()) - begin());
}

void VexaEventBuffer::moveEventsAbove (VexaEventBuffer& target, int timeStamp) noexcept
{
    auto* firstMoved = findFirstFrom (timeStamp);
    std::for_each (firstMoved, end(), [&] (const VexaEvent& event) { target.addEvent (event); });
    count = (int) (firstMoved - begin());
}

void VexaEventBuffer::subtractFromTimeStamps (int delta) noexcept
{
    // Events earlier than the delta are clamped to 0, which keeps the order intact.
    for (auto& event : *this)
        event.addToTimestamp (-(std::int64_t) delta);
}

void VexaEventBuffer::multiplyTimestamps (int factor) noexcept
{
    for (auto& event : *this)
        event.setTimestamp ((std::int64_t) event.getTimestamp() * factor);
}

void VexaEventBuffer::moveLateEventsIntoBlock (int numSamples) noexcept
{
    // In a block of 512, an event at 512 moves to 511 and one at 600 to 599. The order holds,
    // since the events left alone are at 511 or before.
    for (auto& event : *this)
        if (event.getTimestamp() >= numSamples)
            event.addToTimestamp (-1);
}

void VexaEventBuffer::sortTimestamps() noexcept
{
    // By insertion: std::stable_sort allocates, and std::sort could put a note-off before its note-on.
    const auto isEarlier = [] (const VexaEvent& a, const VexaEvent& b) { return a.getTimestamp() < b.getTimestamp(); };

    // Everything before the current event is sorted already. The upper bound lies after events of
    // equal time, and the rotation moves the current one there.
    for (auto* event = begin(); event != end(); ++event)
        std::rotate (std::upper_bound (begin(), event, *event, isEarlier), event, event + 1);
}
} // namespace vexa
