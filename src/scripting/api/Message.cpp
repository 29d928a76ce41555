#include "scripting/api/Message.h"

#include "base/events/EventIdHandler.h"
#include "core/controller/MainController.h"
#include "scripting/objects/ScriptingMessageHolder.h"

namespace vexa::ScriptingApi
{
Message::Message (ScriptHost* owner, MainController& mainController) : ScriptingObject (owner), controller (mainController)
{
    addConstant ("PITCH_BEND_CC", VexaEvent::pitchWheelController);
    addConstant ("AFTERTOUC_CC", VexaEvent::aftertouchController);

    addSetters();
    addGetters();

    addMethod<&Message::ignoreEvent> ("ignoreEvent");
    addMethod<&Message::store> ("store");
    addMethod<&Message::setAllNotesOffCallback> ("setAllNotesOffCallback");
    addMethod<&Message::sendToMidiOut> ("sendToMidiOut");
    addMethod ("makeArtificial", [] (Message& m) { return m.applyArtificial (false); });
    addMethod ("makeArtificialOrLocal", [] (Message& m) { return m.applyArtificial (true); });
}

template <auto setter>
void Message::set (int value) noexcept
{
    if (writable)
        (event.*setter) (value);
}

void Message::addSetters()
{
    for (auto* name : { "setVelocity", "setControllerValue", "setMonophonicAfterTouchPressure" })
        addMethod<&Message::set<&VexaEvent::setVelocity>> (name);

    addMethod<&Message::set<&VexaEvent::setControllerNumber>> ("setControllerNumber");
    addMethod<&Message::set<&VexaEvent::setChannel>> ("setChannel");
    addMethod<&Message::set<&VexaEvent::setGain>> ("setGain");
    addMethod<&Message::set<&VexaEvent::setTransposeAmount>> ("setTransposeAmount");
    addMethod<&Message::set<&VexaEvent::setCoarseDetune>> ("setCoarseDetune");
    addMethod<&Message::set<&VexaEvent::setFineDetune>> ("setFineDetune");
    addMethod<&Message::setNoteNumber> ("setNoteNumber");
    addMethod<&Message::delayEvent> ("delayEvent");
    addMethod<&Message::setPolyAftertouch> ("setPolyAfterTouchNoteNumberAndPressureValue");

    addMethod ("setStartOffset",
               [] (Message& m, int offset)
               {
                   if (m.writable)
                       m.event.setStartOffset ((std::uint16_t) offset);
               });
}

void Message::addGetters()
{
    for (auto* name : { "getNoteNumber", "getPolyAfterTouchNoteNumber" })
        addMethod (name, [] (Message& m) { return m.event.getNoteNumber(); });

    for (auto* name : { "getVelocity", "getMonophonicAftertouchPressure", "getPolyAfterTouchPressureValue" })
        addMethod (name, [] (Message& m) { return m.event.getVelocity(); });

    for (auto* name : { "isMonophonicAfterTouch", "isPolyAftertouch" })
        addMethod (name, [] (Message& m) { return m.event.isAftertouch(); });

    addMethod ("getControllerNumber", [] (Message& m) { return m.event.getControllerNumber(); });
    addMethod ("isProgramChange", [] (Message& m) { return m.event.isProgramChange(); });
    addMethod ("getProgramChangeNumber", [] (Message& m) { return m.event.getProgramChangeNumber(); });
    addMethod ("getEventId", [] (Message& m) { return m.event.getEventId(); });
    addMethod ("getChannel", [] (Message& m) { return m.event.getChannel(); });
    addMethod ("getGain", [] (Message& m) { return m.event.getGain(); });
    addMethod ("getTransposeAmount", [] (Message& m) { return m.event.getTransposeAmount(); });
    addMethod ("getCoarseDetune", [] (Message& m) { return m.event.getCoarseDetune(); });
    addMethod ("getFineDetune", [] (Message& m) { return m.event.getFineDetune(); });
    addMethod ("getTimestamp", [] (Message& m) { return m.event.getTimestamp(); });
    addMethod ("getStartOffset", [] (Message& m) { return m.event.getStartOffset(); });
    addMethod ("isArtificial", [] (Message& m) { return m.event.isArtificial(); });

    addMethod ("getControllerValue",
               [] (Message& m)
               {
                   const auto hasValue = m.event.isController() || m.event.isAftertouch() || m.event.isPitchWheel();
                   return hasValue ? juce::var (m.event.getControllerValue()) : juce::var::undefined();
               });
}

void Message::setCurrentEvent (const VexaEvent& newEvent, bool isWritable, bool reachesTheChain) noexcept
{
    event = newEvent;
    writable = isWritable;
    inChain = reachesTheChain;
}

const VexaEvent& Message::finishEvent() noexcept
{
    writable = false;
    return event;
}

//==============================================================================
void Message::setNoteNumber (int number)
{
    if (writable && ! event.isNoteOn() && ! event.isNoteOff())
        reportCallOutsideCallback ("setNoteNumber()", "noteOn / noteOff");

    set<&VexaEvent::setNoteNumber> (number);
}

void Message::delayEvent (int numSamples) noexcept
{
    if (writable)
        event.addToTimestamp (numSamples);
}

void Message::setPolyAftertouch (int noteNumber, int pressure)
{
    if (! writable || ! event.isAftertouch())
        return reportCallOutsideCallback ("setPolyAfterTouchNoteNumberAndPressureValue()", "midi event");

    event.setControllerNumber (noteNumber);
    event.setVelocity (pressure);
}

void Message::ignoreEvent (bool shouldBeIgnored)
{
    if (! writable)
        return reportCallOutsideCallback ("ignoreEvent()", "midi event");

    // The note goes on sounding, so a later note-off has to find it again.
    if (shouldBeIgnored && event.isArtificial() && event.isNoteOff() && lastPoppedNoteOn.isNoteOn()
        && event.getEventId() == lastPoppedNoteOn.getEventId())
    {
        controller.getEventIdHandler().storeArtificialEvent (lastPoppedNoteOn);
        getArtificialNoteId (lastPoppedNoteOn) = lastPoppedNoteOn.getEventId();
    }

    event.ignoreEvent (shouldBeIgnored);
}

void Message::store (const juce::var& target) const noexcept
{
    if (auto* holder = objectAs<ScriptingObjects::ScriptingMessageHolder> (target); holder != nullptr && ! event.isEmpty())
        holder->setMessage (event);
}

void Message::setAllNotesOffCallback (const juce::var& function)
{
    allNotesOffHandler = WeakCallbackHolder (getScriptHost(), this, function, 0);
    allNotesOffHandler.holdCallableStrongly();
}

int Message::applyArtificial (bool local) noexcept
{
    lastPoppedNoteOn.clear();

    // A copy that reaches no other module would take an id, and an entry of the artificial notes, that no event carries.
    if (! writable || ! inChain)
        return 0;

    if (event.isArtificial() && ! local)
        return event.getEventId();

    auto& noteId = getArtificialNoteId (event);
    event.setArtificial();

    if (event.isNoteOn())
    {
        controller.getEventIdHandler().addArtificialNoteOn (event);
        noteId = event.getEventId();
    }
    else if (event.isNoteOff())
    {
        lastPoppedNoteOn = controller.getEventIdHandler().popArtificialEvent (noteId);

        if (lastPoppedNoteOn.isEmpty())
        {
            event.ignoreEvent (true);
            noteId = 0;
        }

        event.setEventId (noteId);
    }

    return event.getEventId();
}

void Message::sendToMidiOut() noexcept
{
    applyArtificial (false);

    // Every modulator that a note reaches has a copy of its own, so the note would go out once for each of them.
    if (writable && inChain)
        controller.sendToMidiOut (event);
}
} // namespace vexa::ScriptingApi
