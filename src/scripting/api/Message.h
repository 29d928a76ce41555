#pragma once

#include "base/events/VexaEvent.h"
#include "scripting/language/objects/WeakCallbackHolder.h"

namespace vexa
{
class MainController;
}

namespace vexa::ScriptingApi
{
/** The script object "Message": the event that its processor is handling.

    It works on a copy, so that a call from some later callback sees the last event and not one that is gone.
*/
class Message final : public ScriptingObject, public ApiClass
{
public:
    Message (ScriptHost*, MainController&);

    juce::Identifier getObjectName() const override { return "Message"; }

    /** A modulator's event is a copy that goes no further (reachesTheChain false): its script may change it, but can't
        make it artificial nor send it out.
    */
    void setCurrentEvent (const VexaEvent&, bool isWritable, bool reachesTheChain = true) noexcept;

    /** The event as the script has left it. From now on it can only be read. */
    const VexaEvent& finishEvent() noexcept;

    /** Remembers the last note that a script made on this note number, so that the Message's note-offs find it. */
    void recordArtificialNoteId (int noteNumber, std::uint16_t eventId) noexcept
    {
        if (juce::isPositiveAndBelow (noteNumber, 128))
            artificialNoteIds[(size_t) noteNumber] = eventId;
    }

    juce::Result callAllNotesOffCallback() const { return allNotesOffHandler.callSynchronously (nullptr, 0); }

    /** The event under work while a callback may change it, else null. */
    VexaEvent* getWritableEvent() noexcept { return writable ? &event : nullptr; }

    /** "ignoreEvent": a consumed event goes no further down the chain. */
    void ignoreEvent (bool);

    /** "makeArtificial" (local: "makeArtificialOrLocal"): the event's new id, or the id it has if it is artificial already. */
    int applyArtificial (bool local) noexcept;

private:
    void addSetters();
    void addGetters();

    template <auto setter>
    void set (int value) noexcept;

    void setNoteNumber (int);
    void delayEvent (int numSamples) noexcept;
    void setPolyAftertouch (int noteNumber, int pressure);
    /** Copies the event into a message holder. Anything else, or no event yet, is ignored. */
    void store (const juce::var& messageHolder) const noexcept;
    void setAllNotesOffCallback (const juce::var& function);
    void sendToMidiOut() noexcept;
    std::uint16_t& getArtificialNoteId (const VexaEvent& note) noexcept { return artificialNoteIds[(size_t) note.getNoteNumber() % 128]; }

    MainController& controller;
    VexaEvent event, lastPoppedNoteOn;
    bool writable = false, inChain = true;
    std::array<std::uint16_t, 128> artificialNoteIds {};
    WeakCallbackHolder allNotesOffHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Message)
};
} // namespace vexa::ScriptingApi
