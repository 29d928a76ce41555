#pragma once

#include "base/events/VexaEvent.h"
#include "core/processors/Processor.h"

namespace vexa
{
/** Gives a note the same voice index in all the sound generators of a container. Audio thread only. */
class UniformVoiceHandler
{
public:
    /** Reserves the lowest free index for a note-on that the generators are about to get. -1 if there is none. */
    int assignVoiceIndex (const VexaEvent&) noexcept;

    /** -1 for an event that has no index. */
    int getVoiceIndex (const VexaEvent&) const noexcept;

    void incVoiceCounter (int voiceIndex) noexcept { ++slots[(size_t) voiceIndex].numUsers; }
    void decVoiceCounter (int voiceIndex) noexcept;

    /** Frees the indexes on which no generator is playing. */
    void cleanupAfterProcessing() noexcept;

private:
    struct Slot
    {
        VexaEvent event;
        int numUsers = 0;
    };

    std::array<Slot, maxNumVoices> slots;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UniformVoiceHandler)
};
} // namespace vexa
