/*
 * Lets a script read and change one event that the holder stores by value. The constructor
 * registers the type constants and all script methods; most of them pass through the get and set
 * templates straight to the event, with whole numbers on the script side. The controller methods
 * are different: the number can switch the event's type, and the type decides where the value
 * goes, so the number or type has to be set before the value.
 */
#include "scripting/objects/ScriptingMessageHolder.h"

namespace vexa::ScriptingObjects
{
namespace
{
using Type = VexaEvent::Type;
using Holder = ScriptingMessageHolder;
} // namespace

ScriptingMessageHolder::ScriptingMessageHolder (ScriptHost* owner, const VexaEvent& initialEvent)
    : ConstScriptingObject (owner), event (initialEvent)
{
    // The loop and setType share ProgramChange as their upper bound: a type added after it would
    // get no constant and be refused by setType.
    for (int type = 0; type <= (int) Type::ProgramChange; ++type)
        addConstant (VexaEvent::getTypeString ((Type) type), type);

    addGetters();
    addSetters();
}

void ScriptingMessageHolder::addGetters()
{
    addMethod<&Holder::get<&VexaEvent::getControllerNumber>> ("getControllerNumber");
    addMethod<&Holder::get<&VexaEvent::getControllerValue>> ("getControllerValue");
    addMethod<&Holder::get<&VexaEvent::getEventId>> ("getEventId");
    addMethod<&Holder::get<&VexaEvent::getChannel>> ("getChannel");
    addMethod<&Holder::get<&VexaEvent::getGain>> ("getGain");
    addMethod<&Holder::get<&VexaEvent::getTransposeAmount>> ("getTransposeAmount");
    addMethod<&Holder::get<&VexaEvent::getCoarseDetune>> ("getCoarseDetune");
    addMethod<&Holder::get<&VexaEvent::getFineDetune>> ("getFineDetune");
    addMethod<&Holder::get<&VexaEvent::getTimestamp>> ("getTimestamp");

    for (auto* name : { "getNoteNumber", "getPolyAfterTouchNoteNumber" })
        addMethod<&Holder::get<&VexaEvent::getNoteNumber>> (name);

    // Pressure is read from the velocity field, so these names give the same number for the same
    // event.
    for (auto* name : { "getVelocity", "getMonophonicAftertouchPressure", "getPolyAfterTouchPressureValue" })
        addMethod<&Holder::get<&VexaEvent::getVelocity>> (name);

    for (auto* name : { "isMonophonicAfterTouch", "isPolyAftertouch" })
        addMethod (name, [] (Holder& holder) { return holder.event.isAftertouch(); });

    addMethod ("isNoteOn", [] (Holder& holder) { return holder.event.isNoteOn(); });
    addMethod ("isNoteOff", [] (Holder& holder) { return holder.event.isNoteOff(); });
    // Pitch wheel and aftertouch count as controllers here, in line with setControllerNumber,
    // which takes a controller number for each of them.
    addMethod ("isController",
               [] (Holder& holder) { return holder.event.isController() || holder.event.isPitchWheel() || holder.event.isAftertouch(); });

    // The new holder gets its own copy of the event, so later changes to one do not show in the
    // other.
    addMethod ("clone", [] (Holder& holder) { return new ScriptingMessageHolder (holder.getScriptHost(), holder.event); });
    addMethod<&Holder::dump> ("dump");
}

void ScriptingMessageHolder::addSetters()
{
    addMethod<&Holder::set<&VexaEvent::setNoteNumber>> ("setNoteNumber");
    addMethod<&Holder::set<&VexaEvent::setChannel>> ("setChannel");
    addMethod<&Holder::set<&VexaEvent::setGain>> ("setGain");
    addMethod<&Holder::set<&VexaEvent::setTransposeAmount>> ("setTransposeAmount");
    addMethod<&Holder::set<&VexaEvent::setFineDetune>> ("setFineDetune");
    addMethod<&Holder::set<&VexaEvent::setCoarseDetune>> ("setCoarseDetune");
    addMethod<&Holder::set<&VexaEvent::setTimestamp>> ("setTimestamp");
    addMethod<&Holder::set<&VexaEvent::setStartOffset>> ("setStartOffset");

    for (auto* name : { "setVelocity", "setMonophonicAfterTouchPressure" })
        addMethod<&Holder::set<&VexaEvent::setVelocity>> (name);

    addMethod<&Holder::setControllerNumber> ("setControllerNumber");
    addMethod<&Holder::setControllerValue> ("setControllerValue");
    addMethod<&Holder::setType> ("setType");
    addMethod ("ignoreEvent", [] (Holder& holder, bool shouldBeIgnored) { holder.event.ignoreEvent (shouldBeIgnored); });

    // The note number goes directly to the event, past the holder's setControllerNumber, so a
    // number equal to one of the two special controllers does not pass through its type switch.
    addMethod ("setPolyAfterTouchNoteNumberAndPressureValue",
               [] (Holder& holder, int noteNumber, int pressure)
               {
                   holder.event.setControllerNumber (noteNumber);
                   holder.event.setVelocity (pressure);
               });
}

// The two special numbers select an event type and are not stored as controller numbers
// themselves.
void ScriptingMessageHolder::setControllerNumber (int number) noexcept
{
    if (number == VexaEvent::pitchWheelController)
        event.setType (Type::PitchBend);
    else if (number == VexaEvent::aftertouchController)
        event.setType (Type::Aftertouch);
    else
        event.setControllerNumber (number);
}

void ScriptingMessageHolder::setControllerValue (int value) noexcept
{
    // The current type picks the target. After setControllerNumber with pitchWheelController, a
    // value of 8192 becomes the pitch wheel value; set before that call on a plain controller
    // event, it would have gone to the velocity field.
    if (event.isPitchWheel())
        event.setPitchWheelValue (value);
    else
        event.setVelocity (value);
}

void ScriptingMessageHolder::setType (int type) noexcept
{
    // Numbers below 0 or above ProgramChange leave the type as it was, so no value outside the
    // constants offered to scripts is cast to the enum.
    if (juce::isPositiveAndNotGreaterThan (type, (int) Type::ProgramChange))
        event.setType ((Type) type);
}

juce::String ScriptingMessageHolder::dump() const
{
    juce::String text;
    text << "Type: " << event.getTypeString() << ", Channel: " << event.getChannel() << ", ";

    // A note on reads like "Type: NoteOn, Channel: 1, Number: 60, Value: 100, EventId: 5,
    // Timestamp: 0, ", while a pitch wheel event has a single value in place of number, value and
    // id.
    if (event.isPitchWheel())
        text << "Value: " << event.getPitchWheelValue() << ", ";
    else
        text << "Number: " << event.getNoteNumber() << ", Value: " << event.getVelocity() << ", EventId: " << (int) event.getEventId()
             << ", ";

    return text << "Timestamp: " << event.getTimestamp() << ", ";
}
} // namespace vexa::ScriptingObjects
