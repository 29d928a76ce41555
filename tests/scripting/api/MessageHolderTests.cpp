/*
 * Checks the event object that a script can own: its setters cut and limit their arguments, a
 * clone is independent, and storing the current message copies a note into it. The first test
 * drives one holder through a fixed order of expressions, each building on the state that the last
 * one left.
 */
#include "scripting/processors/ScriptFixture.h"

namespace vexa::test
{
namespace
{
using Script = JavascriptMidiProcessor;
using MessageHolders = ScriptFixture;
} // namespace

TEST_F (MessageHolders, AHolderCutsAndLimitsWhatItIsGiven)
{
    compile ("const var h = Engine.createMessageHolder();");

    // Numbers are cut to eight bits and then limited to 127: a velocity of 300 leaves 44, and a
    // note of -1 becomes 255 and so 127. Gain stays within -100 to 36 and a timestamp at 0 or
    // above. Controller number 128 turns the event into a pitch bend, whose value may be 8192 and
    // whose note number reads 0.
    expectInOrder ({ { "h.dump()", "Type: Empty, Channel: 0, Number: 0, Value: 0, EventId: 0, Timestamp: 0, " },
                     { "[h.setNoteNumber(200), h.getNoteNumber(), h.setNoteNumber(-1), h.getNoteNumber()][3]", "127" },
                     { "[h.setGain(-120), h.getGain(), h.setGain(50), h.getGain()]", "[undefined, -100, undefined, 36]" },
                     { "[h.setType(h.NoteOn), h.setType(14), h.isNoteOn(), h.setVelocity(300), h.getVelocity()][4]", "44" },
                     { "[h.setTimestamp(-5), h.ignoreEvent(true), h.getTimestamp(), h.setTimestamp(64), h.getTimestamp()]",
                       "[undefined, undefined, 0, undefined, 64]" },
                     { "[h.setControllerNumber(128), h.setControllerValue(8192), h.getControllerValue(), h.getNoteNumber()]",
                       "[undefined, undefined, 8192, 0]" },
                     { "h.dump()", "Type: PitchBend, Channel: 0, Value: 8192, Timestamp: 64, " },
                     { "[h.isController(), h.isPolyAftertouch() == h.isMonophonicAfterTouch()]", "[true, true]" } });

    // The channel is set on a clone, so the holder keeps channel 0.
    expectInOrder ({ { "[h.clone().getControllerValue(), h.clone().setChannel(3), h.getChannel()]", "[8192, undefined, 0]" } });
}

TEST_F (MessageHolders, MessageStoresTheLastEventInAHolder)
{
    // The second call is given a number instead of a holder and leaves the stored event as it was.
    setCallback (Script::onNoteOn, "Message.store(held); Message.store(5);");
    // While the script initialises there is no event to store, so the holder stays empty.
    compile ("const var held = Engine.createMessageHolder(); Message.store(held);");
    EXPECT_EQ (evaluate ("held.isNoteOn()"), "false");

    VexaEvent note (VexaEvent::Type::NoteOn, 64, 90, 2);
    script->processVexaEvent (note);

    expectInOrder ({ { "[held.isNoteOn(), held.getNoteNumber(), held.getVelocity(), held.getChannel()]", "[true, 64, 90, 2]" } });
}
} // namespace vexa::test
