/*
 * Gives note-ons their event IDs and finds for each note-off the ID of the note that it ends. Real
 * events are numbered in place in the master buffer, with the held notes remembered by channel and
 * note number. Artificial notes draw on the same counter and are stored by ID until they are
 * popped. Choke messages go to the other listeners of the sender's group.
 */
#include "base/events/EventIdHandler.h"

namespace vexa
{
namespace
{
// A script can put up to 255 into the number byte.
size_t getKey (int channelIndex, const VexaEvent& event) noexcept
{
    // Channel index 1 and note 60 give 188. Without the limit of 127, a higher number would run
    // into the next channel's keys.
    return (size_t) (channelIndex * 128 + std::min (event.getNoteNumber(), 127));
}
size_t getRealKey (const VexaEvent& event) noexcept { return getKey (std::clamp (event.getChannel() - 1, 0, 15), event); }
// Channel 1 has index 1 here but 0 in getRealKey(), so the two kinds of key can't be exchanged.
size_t getArtificialKey (const VexaEvent& event) noexcept { return getKey (event.getChannel() % 16, event); }
} // namespace

EventIdHandler::EventIdHandler (VexaEventBuffer& masterBuffer)
    : master (masterBuffer), artificialEvents (numArtificialSlots), realNoteOns (numKeys)
{
}

std::uint16_t EventIdHandler::takeNextId() noexcept
{
    if (currentEventId == 0) // which stands for "no note"
        ++currentEventId;

    return currentEventId++;
}

int EventIdHandler::findOverlappingNote (const VexaEvent& noteOff) const noexcept
{
    for (int i = 0; i < overlappingNoteOns.size(); ++i)
        if (eventsMatch (overlappingNoteOns[i], noteOff, EventComparison::NoteNumberAndChannel))
            return i;

    return -1;
}

// Each key holds one note, and further note-ons for it go to the overlapping list. If notes 5 and
// 6 start on the same key, the first note-off gets 5 and empties the key, and the second finds 6
// in the list and removes it.
void EventIdHandler::assignEventIds() noexcept
{
    for (auto& event : master)
    {
        if (event.isArtificial())
            continue;

        auto& heldNote = realNoteOns[getRealKey (event)];

        if (event.isNoteOn())
        {
            event.setEventId (takeNextId());

            if (heldNote.isEmpty())
                heldNote = event;
            else
                overlappingNoteOns.insert (event);
        }
        else if (event.isNoteOff())
        {
            // The ID must be looked up before the held note is cleared or the overlapping one
            // removed, as it comes from them.
            event.setEventId (getEventIdForNoteOff (event));

            if (heldNote.isEmpty())
                overlappingNoteOns.removeElement (findOverlappingNote (event));

            heldNote.clear();
        }
        else if (event.isAllNotesOff())
        {
            // This forgets the real notes of every channel, not just the event's own; artificial
            // ones stay.
            std::fill (realNoteOns.begin(), realNoteOns.end(), VexaEvent());
            overlappingNoteOns.clear();
        }
    }
}

std::uint16_t EventIdHandler::getEventIdForNoteOff (const VexaEvent& noteOff) const noexcept
{
    // An artificial note-off keeps an ID that it already has; otherwise it ends the latest
    // artificial note stored for its key.
    if (noteOff.isArtificial())
        return noteOff.getEventId() != 0 ? noteOff.getEventId() : lastArtificialIds[getArtificialKey (noteOff)];

    if (const auto& heldNote = realNoteOns[getRealKey (noteOff)]; ! heldNote.isEmpty())
        return heldNote.getEventId();

    const auto index = findOverlappingNote (noteOff);
    // An ID of 0 tells the caller that no started note matches.
    return index >= 0 ? overlappingNoteOns[index].getEventId() : 0;
}

void EventIdHandler::addArtificialNoteOn (VexaEvent& noteOn) noexcept
{
    noteOn.setEventId (takeNextId());
    storeArtificialEvent (noteOn);
}

void EventIdHandler::storeArtificialEvent (const VexaEvent& event) noexcept
{
    // IDs share a slot when they differ by a multiple of numArtificialSlots, so an event stays
    // only until the next such ID is stored. The ID must be set beforehand.
    artificialEvents[event.getEventId() % numArtificialSlots] = event;
    lastArtificialIds[getArtificialKey (event)] = event.getEventId();
}

VexaEvent EventIdHandler::popArtificialEvent (std::uint16_t eventId) noexcept
{
    // An empty event is left behind, so popping the same ID again gives an empty one.
    return std::exchange (artificialEvents[eventId % numArtificialSlots], {});
}

bool EventIdHandler::hasArtificialEvent (std::uint16_t eventId) const noexcept
{
    return ! artificialEvents[eventId % numArtificialSlots].isEmpty();
}

void EventIdHandler::sendChokeMessage (const ChokeListener& source) const
{
    // Group 0 means no group, so its members never choke one another.
    if (const auto group = source.getChokeGroup(); group != 0)
        chokeListeners.call (
            [&] (ChokeListener& listener)
            {
                if (&listener != &source && listener.getChokeGroup() == group)
                    listener.chokeMessageSent();
            });
}
} // namespace vexa
