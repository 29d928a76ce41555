/*
 * Stores which notes hang on an anchor note and, when the anchor's note-off passes, adds note-offs
 * for them to the same buffer.
 */
#include "core/processors/midi/AttachedNotes.h"

namespace vexa
{
AttachedNotes::Anchor* AttachedNotes::find (std::uint16_t anchorId) noexcept
{
    const auto found = std::find_if (anchors.begin(), anchors.end(), [=] (const Anchor& anchor) { return anchor.id == anchorId; });
    return found != anchors.end() ? found : nullptr;
}

bool AttachedNotes::attach (std::uint16_t anchorId, std::uint16_t attachedId) noexcept
{
    if (find (anchorId) == nullptr && ! anchors.insert ({ anchorId, {} }))
        return false;

    return find (anchorId)->attachedIds.insert (attachedId);
}

void AttachedNotes::addNoteOffs (VexaEventBuffer& events) noexcept
{
    // The count is read afresh each turn, because addEvent() can grow the buffer.
    for (int i = 0; i < events.getNumUsed() && ! anchors.isEmpty(); ++i)
    {
        // A copy, so the original note-off keeps its id.
        auto event = events.getEvent (i);
        auto* anchor = event.isNoteOff() && ! event.isIgnored() ? find (event.getEventId()) : nullptr;

        if (anchor == nullptr)
            continue;

        event.setArtificial();

        for (const auto id : anchor->attachedIds)
        {
            event.setEventId (id);
            events.addEvent (event);
        }

        // Removed only after the loop, which still reads the ids through this pointer.
        anchors.removeElement ((int) (anchor - anchors.begin()));
    }
}
} // namespace vexa
