#pragma once

#include "base/containers/WeakListenerList.h"
#include "base/events/VexaEventBuffer.h"

namespace vexa
{
/** Numbers the notes of one plug-in instance, so that note-offs and fades find the voices they mean. Audio thread. */
class EventIdHandler
{
public:
    /** A member of a choke group, which falls silent when another member starts a voice. */
    class ChokeListener
    {
    public:
        virtual ~ChokeListener() = default;
        virtual void chokeMessageSent() = 0;

        /** 0 is no group. */
        void setChokeGroup (int group) noexcept { chokeGroup = group; }
        int getChokeGroup() const noexcept { return chokeGroup; }

    private:
        std::atomic<int> chokeGroup { 0 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (ChokeListener)
    };

    explicit EventIdHandler (VexaEventBuffer& masterBuffer);

    /** Gives each real note-on in the master buffer a new id, and each real note-off the id of the note that it ends. */
    void assignEventIds() noexcept;

    /** 0 if no note is known that it could end. */
    std::uint16_t getEventIdForNoteOff (const VexaEvent& noteOff) const noexcept;

    /** Gives the event a new id and remembers it. */
    void addArtificialNoteOn (VexaEvent& noteOn) noexcept;

    /** Remembers an event under the id that it has. */
    void storeArtificialEvent (const VexaEvent&) noexcept;

    /** Takes the event out; an empty one if there is none. */
    VexaEvent popArtificialEvent (std::uint16_t eventId) noexcept;
    bool hasArtificialEvent (std::uint16_t eventId) const noexcept;

    /** Not for the audio thread. */
    void addChokeListener (ChokeListener* listener) { chokeListeners.add (listener); }
    void removeChokeListener (ChokeListener* listener) { chokeListeners.remove (listener); }

    void sendChokeMessage (const ChokeListener& source) const;

private:
    static constexpr size_t numKeys = 16 * 128, numArtificialSlots = 16384;

    std::uint16_t takeNextId() noexcept;
    int findOverlappingNote (const VexaEvent& noteOff) const noexcept;

    VexaEventBuffer& master;
    WeakListenerList<ChokeListener> chokeListeners;
    std::vector<VexaEvent> artificialEvents, realNoteOns;
    std::array<std::uint16_t, numKeys> lastArtificialIds {};
    FixedEventStack overlappingNoteOns;
    std::uint16_t currentEventId = 1;
};
} // namespace vexa
