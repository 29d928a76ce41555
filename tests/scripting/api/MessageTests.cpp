/*
 * Checks what a script's message functions do to the event that is being processed. The tests set
 * callback code, compile, pass events straight to the processor and then inspect the same event,
 * which the callback changes in place. They cover the cutting of numbers, the pairing of
 * artificial note-offs with their note-ons, the kinds of event that reach the controller callback,
 * and sending to the MIDI output.
 */
#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using MessageApi = ScriptFixture;
} // namespace

TEST_F (MessageApi, SettersKeepTheLowBitsOfWhatTheyAreGiven)
{
    // One setter call, a reader for the field it changes and the value expected there. The readers
    // are lambdas without captures, which convert to plain function pointers.
    struct Case
    {
        const char* call;
        int (*field) (const VexaEvent&);
        int expected;
    };

    // Notes and channels keep eight bits, and a note is then limited to 127: 300 - 256 = 44, while
    // 200 becomes 127. The transposition is a signed byte, so 200 - 256 = -56. The start offset
    // keeps sixteen bits: 70000 - 65536 = 4464, and -1 becomes 65535. Gain is limited to 36 and
    // the timestamp to 0.
    const Case cases[] = {
        { "Message.setNoteNumber(300)", [] (const VexaEvent& e) -> int { return e.getNoteNumber(); }, 44 },
        { "Message.setNoteNumber(200)", [] (const VexaEvent& e) -> int { return e.getNoteNumber(); }, 127 },
        { "Message.setChannel(257)", [] (const VexaEvent& e) -> int { return e.getChannel(); }, 1 },
        { "Message.setTransposeAmount(200)", [] (const VexaEvent& e) -> int { return e.getTransposeAmount(); }, -56 },
        { "Message.setGain(50)", [] (const VexaEvent& e) -> int { return e.getGain(); }, 36 },
        { "Message.setStartOffset(70000)", [] (const VexaEvent& e) -> int { return e.getStartOffset(); }, 4464 },
        { "Message.setStartOffset(-1)", [] (const VexaEvent& e) -> int { return e.getStartOffset(); }, 65535 },
        { "Message.delayEvent(-1000)", [] (const VexaEvent& e) -> int { return e.getTimestamp(); }, 0 },
    };

    for (const auto& [call, field, expected] : cases)
    {
        // The callback's text is set before the compile that takes it in, once for each case.
        setCallback (Script::onNoteOn, juce::String (call) + ";");
        compile ("var unused;");

        VexaEvent event (VexaEvent::Type::NoteOn, 60, 100);
        // Gives the delay case a start: 100 - 1000 would be negative, so the event ends at 0.
        event.setTimestamp (100);
        script->processVexaEvent (event);
        EXPECT_EQ (field (event), expected) << call;
    }
}

TEST_F (MessageApi, AnIgnoredArtificialNoteOffLeavesItsNoteOnForTheNextNoteOff)
{
    setCallback (Script::onNoteOn, "Message.makeArtificial();");
    // The note-off is paired with its note-on first and ignored afterwards, and the flag makes
    // this happen for the first one only.
    setCallback (Script::onNoteOff, "Message.makeArtificial(); if (ignoreNext) { ignoreNext = false; Message.ignoreEvent(true); }");
    compile ("var ignoreNext = true;");

    VexaEvent noteOn (VexaEvent::Type::NoteOn, 60, 100);
    script->processVexaEvent (noteOn);

    VexaEvent ignored (VexaEvent::Type::NoteOff, 60, 0), second (VexaEvent::Type::NoteOff, 60, 0), third (VexaEvent::Type::NoteOff, 60, 0);

    // Both note-offs get the id of the one note-on, because the ignored one does not use it up.
    for (auto* noteOff : { &ignored, &second })
    {
        script->processVexaEvent (*noteOff);
        EXPECT_EQ (noteOff->getEventId(), noteOn.getEventId());
    }

    EXPECT_TRUE (ignored.isIgnored());
    EXPECT_FALSE (second.isIgnored());

    // The second took the note-on, so that nothing is left for a third.
    script->processVexaEvent (third);
    // With no note-on left to pair with, the event is ignored and keeps the id 0.
    EXPECT_TRUE (third.isIgnored());
    EXPECT_EQ (third.getEventId(), 0);
}

TEST_F (MessageApi, EventsOfEveryKindAreReadChangedAndPassedOn)
{
    setCallback (Script::onNoteOn, "ids = [Message.makeArtificial(), Message.makeArtificial(), Message.makeArtificialOrLocal(), "
                                   "Message.makeArtificialOrLocal(), Message.getProgramChangeNumber(), Message.isProgramChange()];");
    // The program fields are read before the pressure is set, so they describe the event as it
    // came in.
    setCallback (Script::onController, "++controllers; program = [Message.isProgramChange(), Message.getProgramChangeNumber()]; "
                                       "Message.setPolyAfterTouchNoteNumberAndPressureValue(300, 70);");
    compile ("var ids, program, controllers = 0, offs = 0; Message.setAllNotesOffCallback(function() { ++offs; });");

    VexaEvent noteOn (VexaEvent::Type::NoteOn, 60, 100);
    script->processVexaEvent (noteOn);
    // The values are read as variants, under the script lock, so that ids can be compared as
    // numbers and not as text.
    const auto ids = [this]
    {
        const LockHelpers::ScopedTypeLock lock (&controller, LockHelpers::Type::ScriptLock);
        return script->getScriptEngine()->evaluate ("ids");
    }();

    ASSERT_EQ (ids.size(), 6);
    // Repeating the plain call on an event that is already artificial returns the same id, while
    // the other form makes a new artificial event each time.
    EXPECT_EQ (ids[0], ids[1]);
    EXPECT_NE (ids[2], ids[1]);
    EXPECT_NE (ids[3], ids[2]);
    // The event ends up with the id of the last call.
    EXPECT_EQ ((int) ids[3], noteOn.getEventId());
    // A note-on is no program change, so its program number reads -1.
    EXPECT_EQ (ids[4], juce::var (-1));
    EXPECT_EQ (ids[5], juce::var (false));

    // A pressure on a key takes its number and value; on any other event it is refused and changes nothing.
    VexaEvent pressure (VexaEvent::Type::Aftertouch, 60, 10), program (VexaEvent::Type::ProgramChange, 5, 0);
    script->processVexaEvent (pressure);
    // The number 300 is cut to 44 as in the table above, and the pressure of 70 lands in the
    // velocity field.
    EXPECT_EQ (pressure.getNoteNumber(), 44);
    EXPECT_EQ (pressure.getVelocity(), 70);
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    // A program change reaches the controller callback as well, where it is read as program 5. The
    // pressure setter refuses it, and the number stays 5.
    script->processVexaEvent (program);
    expectInOrder ({ { "program", "[true, 5]" } });
    EXPECT_EQ (program.getNoteNumber(), 5);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray { "Call of setPolyAfterTouchNoteNumberAndPressureValue() outside of midi event callback" });

    // All notes off runs its own function and no event callback.
    VexaEvent allNotesOff (VexaEvent::Type::AllNotesOff, 0, 0);
    script->processVexaEvent (allNotesOff);
    // The count of two comes from the pressure and the program change; the all-notes-off event
    // added none.
    expectInOrder ({ { "offs", "1" }, { "controllers", "2" } });
}

TEST_F (MessageApi, AnEventSentToTheMidiOutputLeavesWithTheNextBlockAsAnArtificialEvent)
{
    setCallback (Script::onNoteOn, "if (Message.getNoteNumber() == 60) Message.sendToMidiOut();");
    compile ("var unused;");

    for (const auto number : { 60, 61 })
    {
        VexaEvent noteOn (VexaEvent::Type::NoteOn, number, 100);
        noteOn.setTimestamp (10);
        script->processVexaEvent (noteOn);
        // Sending marks the event itself as artificial, so the note that was not sent stays
        // unmarked.
        EXPECT_EQ (noteOn.isArtificial(), number == 60);
    }

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    // Handed over empty, so what it holds after the block was put there by the render.
    juce::MidiBuffer midi;
    controller.renderBlock (block, midi);

    // Note 61 was processed too but not sent, so one event is all that leaves.
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto sent = (*midi.begin()).getMessage();
    EXPECT_TRUE (sent.isNoteOn());
    EXPECT_EQ (sent.getNoteNumber(), 60);
    // The timestamp of the event becomes its sample position in the block.
    EXPECT_EQ ((*midi.begin()).samplePosition, 10);
}
} // namespace vexa::test
