#pragma once

#include "base/events/VexaEventBuffer.h"

namespace vexa
{
/** Notes that are to end when another one does. Audio thread only. */
class AttachedNotes
{
public:
    /** False if there is no room: 255 notes can have 15 attached to each. */
    bool attach (std::uint16_t anchorId, std::uint16_t attachedId) noexcept;

    /** Gives each note-off of an anchor a copy for every note attached to it, and forgets the anchor. */
    void addNoteOffs (VexaEventBuffer&) noexcept;
    void clear() noexcept { anchors.clear(); }

private:
    struct Anchor
    {
        std::uint16_t id = 0;
        UnorderedStack<std::uint16_t, 15> attachedIds;
    };

    Anchor* find (std::uint16_t anchorId) noexcept;

    UnorderedStack<Anchor, 255> anchors;
};
} // namespace vexa
