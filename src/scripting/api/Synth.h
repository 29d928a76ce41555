#pragma once

#include "base/events/VexaEvent.h"
#include "scripting/language/objects/ScriptingObject.h"

#include <atomic>
#include <bitset>

namespace vexa
{
class ModulatorSynth;
class Processor;
} // namespace vexa

namespace vexa::ScriptingApi
{
class Message;

/** The script object "Synth": the sound generator that holds the script. Each subject adds its methods from a source file of its own. */
class Synth final : public ScriptingObject, public ApiClass
{
public:
    /** The owner is null for a script that is in no tree, and then nothing is found. */
    Synth (ScriptHost*, ModulatorSynth* owner);
    ~Synth() override;

    juce::Identifier getObjectName() const override { return "Synth"; }
    ModulatorSynth* getOwnerSynth() const noexcept;

    /** Follows the keys and the sustain pedal. Notes that scripts have made don't count. */
    void trackEvent (const VexaEvent&) noexcept;

    /** The callback of the tracked event has returned: the notes made from now on are timed from the block's start. */
    void eventFinished() noexcept { inEventCallback = false; }

    /** The timestamp of the event whose callback runs, 0 outside event callbacks. New events and timers count from there. */
    int getEventTimestamp() const noexcept { return inEventCallback ? currentTimestamp.load() : 0; }

    /** The processor's Message object, which remembers the notes that scripts make by number. */
    void setMessage (Message*) noexcept;
    Message* getMessage() const noexcept;

    /** Each note-on counts, also one of a key that is down already. */
    int getNumPressedKeys() const noexcept { return numPressedKeys; }
    bool isKeyDown (int noteNumber) const noexcept { return juce::isPositiveAndBelow (noteNumber, 128) && keysDown[(size_t) noteNumber]; }
    bool isSustainPedalDown() const noexcept { return sustainPedalDown; }

    // The methods that native processors call as a script would: they check and report alike.
    /** "addNoteOn": the new note's event id, or -1 if refused. */
    int addNoteOn (int channel, int noteNumber, int velocity, int timestamp);

    /** "playNote" on channel 1: the new note's event id, or -1 if refused. */
    int playNote (int noteNumber, int velocity);

    /** "noteOffDelayedByEventId" ("noteOffByEventId" with no delay). */
    void noteOffDelayedByEventId (std::uint16_t eventId, int timestamp);

    /** "addMessageFromHolder": a note-on gives its new id, a note-off its timestamp, anything else 0. */
    int addMessageFromHolder (const juce::var& holder);

    /** "startTimer" and "stopTimer": the processor's slot of the owner's four timers. */
    void startTimer (double seconds);
    void stopTimer();

private:
    void addLookupMethods();
    void addTimerMethods();
    void addEventMethods();
    void addBuildingMethods();

    const juce::WeakReference<Processor> ownerSynth;
    std::bitset<128> keysDown;
    std::atomic<int> numPressedKeys { 0 };
    bool sustainPedalDown = false;
    std::atomic<int> currentTimestamp { 0 };
    std::atomic<bool> inEventCallback { false };
    juce::WeakReference<Message> messageObject;
};
} // namespace vexa::ScriptingApi
