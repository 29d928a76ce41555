/*
 * Maps a sounding note's event to a slot, whose position is the voice index. A slot is taken by
 * assignVoiceIndex(), held by its user count, and given back in cleanupAfterProcessing().
 */
#include "core/processors/synths/UniformVoiceHandler.h"

namespace vexa
{
int UniformVoiceHandler::assignVoiceIndex (const VexaEvent& event) noexcept
{
    // A default event marks a free slot, so this finds the lowest one.
    const auto freeIndex = getVoiceIndex ({});

    if (freeIndex >= 0)
        slots[(size_t) freeIndex].event = event;

    return freeIndex;
}

int UniformVoiceHandler::getVoiceIndex (const VexaEvent& event) const noexcept
{
    const auto found = std::find_if (slots.begin(), slots.end(), [&] (const Slot& slot) { return slot.event == event; });
    return found != slots.end() ? (int) (found - slots.begin()) : -1;
}

void UniformVoiceHandler::decVoiceCounter (int voiceIndex) noexcept
{
    auto& numUsers = slots[(size_t) voiceIndex].numUsers;
    numUsers = std::max (0, numUsers - 1);
}

void UniformVoiceHandler::cleanupAfterProcessing() noexcept
{
    // A slot that was assigned but not counted up by now is freed too.
    for (auto& slot : slots)
        if (slot.numUsers == 0)
            slot.event.clear();
}
} // namespace vexa
