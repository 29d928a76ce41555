/*
 * Registers the Synth methods by subject and keeps the state they ask for: which keys are down,
 * how many, the sustain pedal, and the time of the current event. trackEvent updates it for an
 * event, and eventFinished ends the period in which the event's timestamp counts.
 */
#include "scripting/api/Synth.h"
#include "scripting/api/Message.h"

#include "core/processors/synths/ModulatorSynth.h"

namespace vexa::ScriptingApi
{
Synth::Synth (ScriptHost* scriptHost, ModulatorSynth* owner) : ScriptingObject (scriptHost), ownerSynth (owner)
{
    addMethod<&Synth::getNumPressedKeys> ("getNumPressedKeys");
    addMethod<&Synth::isKeyDown> ("isKeyDown");
    addMethod<&Synth::isSustainPedalDown> ("isSustainPedalDown");
    addMethod ("isLegatoInterval", [] (Synth& synth) { return synth.getNumPressedKeys() != 1; });
    addLookupMethods();
    addTimerMethods();
    addEventMethods();
    addBuildingMethods();
}

Synth::~Synth() = default;

// The cast holds because the constructor accepts nothing but a ModulatorSynth. The reference is
// weak, so the result turns null once the synth is deleted.
ModulatorSynth* Synth::getOwnerSynth() const noexcept { return static_cast<ModulatorSynth*> (ownerSynth.get()); }

void Synth::setMessage (Message* message) noexcept { messageObject = message; }
Message* Synth::getMessage() const noexcept { return messageObject.get(); }

void Synth::trackEvent (const VexaEvent& event) noexcept
{
    constexpr int sustainController = 64;
    currentTimestamp = (int) event.getTimestamp();
    inEventCallback = true;

    if (event.isController() && event.getControllerNumber() == sustainController)
        sustainPedalDown = event.getControllerValue() > 64;

    // Artificial events have set the timestamp and the pedal by now, but must not touch the keys.
    if (event.isArtificial())
        return;

    if (event.isAllNotesOff())
    {
        keysDown.reset();
        numPressedKeys = 0;
    }
    else if (event.isNoteOn() || event.isNoteOff())
    {
        keysDown[(size_t) event.getNoteNumber() % keysDown.size()] = event.isNoteOn();
        // The floor of 0 absorbs a note-off without a note-on.
        numPressedKeys = event.isNoteOn() ? numPressedKeys + 1 : std::max (0, numPressedKeys - 1);
    }
}
} // namespace vexa::ScriptingApi
