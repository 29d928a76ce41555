/*
 * Drives three kinds of script objects and compares their answers and soft errors: the unordered
 * stack for numbers or events, the error handler, and the source of display buffers.
 * takeSoftErrors is compared as a whole list, so both an extra message and a missing one fail the
 * test. Error states reach the script's callback with a delay, so those tests pump the message
 * loop until the expected number of calls is in. Rows and runs build on the state that earlier
 * ones left.
 */
#include "core/controller/MainController.h"
#include "data/ring/SimpleRingBuffer.h"
#include "scripting/objects/ScriptUnorderedStack.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Threads.h"

namespace vexa::test
{
namespace
{
using UnorderedStacks = ScriptFixture;
using ErrorHandlers = ScriptFixture;

// Script text put before a test's own code. Callers wrap it in a juce::String first, because two
// character pointers can't be added.
const char* holders = "const var a = Engine.createMessageHolder();\n"
                      "a.setType(a.NoteOn); a.setNoteNumber(60); a.setVelocity(100); a.setChannel(1);\n"
                      "const var b = Engine.createMessageHolder();\n"
                      "b.setType(b.NoteOn); b.setNoteNumber(64); b.setVelocity(100); b.setChannel(1);\n"
                      "const var query = Engine.createMessageHolder();\n";
} // namespace

TEST_F (UnorderedStacks, NumbersFillTheGapFromTheEndAndTheStackIsFullAt127)
{
    compile ("const var s = Engine.createUnorderedStack();\n"
             "const var full = Engine.createUnorderedStack();\n"
             "for (i = 0; i < 127; i++) full.insert(i);");

    // Removing 1 from 1, 2, 3 moves the last number into the gap, which gives 3, 2. A duplicate is
    // refused, and so are the indices -1 and 2 while two slots are used. The whole view has 128
    // slots, yet the stack takes 127 numbers. Reading clamps the index: 200 reads slot 127 and -5
    // reads slot 0. Writing through the used view changes the stack itself. clear returns false
    // when there was nothing to clear.
    expectAfterRunning ({ { "s.insert(1); s.insert(2); s.insert(3); s.remove(1); [s[0], s[1], s.size()]", "[3.0, 2.0, 2]" },
                          { "[s.insert(2), s.removeElement(-1), s.removeElement(2), s.asBuffer(false).length, s.asBuffer(true).length]",
                            "[false, false, false, 2, 128]" },
                          { "[full.size(), full.insert(500), full.size(), full.contains(500)]", "[127, false, 127, false]" },
                          { "[s[200] == s[127], s[-5]]", "[true, 3.0]" },
                          { "s.asBuffer(false)[0] = 7; s.contains(7)", "true" },
                          { "[s.clear(), s.clear(), s.asBuffer(false).length]", "[true, false, 0]" },
                          // Only the used slots are zeroed: what the whole view wrote past them stays.
                          { "s.insert(1); s.asBuffer(true)[100] = 9; s.clear(); [s.asBuffer(true)[0], s.asBuffer(true)[100]]", "[0.0, 9.0]" } });
}

TEST_F (UnorderedStacks, NumbersCopyOnlyIntoABufferWithRoomToSpare)
{
    compile ("const var s = Engine.createUnorderedStack();\n"
             "s.insert(1); s.insert(2); s.insert(3);\n"
             "const var other = Engine.createUnorderedStack();\n"
             "const var list = [9];");

    // A buffer must be larger than the count: three numbers don't go into 3 slots but do go into
    // 4, and the last slot stays 0. Another stack takes over the count as well, and an array loses
    // its old content, so the 9 is gone. Assigning by index changes nothing and reports a soft
    // error.
    expectAfterRunning ({ { "s.copyTo(Buffer.create(3))", "false" },
                     { "var b = Buffer.create(4); [s.copyTo(b), b[0], b[2], b[3]]", "[true, 1.0, 3.0, 0.0]" },
                     { "[s.copyTo(other), other.size(), other.asBuffer(false).length]", "[true, 3, 3]" },
                     { "[s.copyTo(list), list]", "[true, [1.0, 2.0, 3.0]]" },
                     { "s.copyTo(\"x\")", "false" },
                     { "s[0] = 4; s[0]", "1.0" } });

    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "No valid container", "Can't assign via index" }));
}

TEST_F (UnorderedStacks, EventStacksMatchByTheirCompareMode)
{
    // On one channel any two notes are the same, whatever their numbers, as long as neither number is 0.
    compile (juce::String (holders) + "const var s = Engine.createUnorderedStack();\n"
                                      "s.setIsEventStack(true, s.NoteNumberAndChannel); b.setChannel(2);");

    // `a` is note 60 on channel 1 and `b` is note 64 on channel 2, so both fit in. The query for
    // note 64 on channel 1 matches `a` by its channel, and removeIfEqual writes the removed event
    // into the query, whose note becomes 60. That leaves `b` in slot 0, from where storeEvent
    // fetches its 64. After the invalid 9, the script function still compares by note number: `b`
    // is found and `a` is not. In the last row, `a` matches the stored `b` by event id and removes
    // it.
    expectAfterRunning ({ { "[s.insert(a), s.insert(a), s.insert(b), s.insert(5)]", "[true, false, true, false]" },
                          { "query.setNoteNumber(64); query.setChannel(1); [s.contains(query), s.removeIfEqual(query), query.getNoteNumber()]",
                            "[true, true, 60]" },
                          { "[s.size(), s.storeEvent(0, query), query.getNoteNumber(), s.storeEvent(0, 3)]", "[1, true, 64, false]" },
                          { "query.setNoteNumber(0); s.contains(query)", "false" },
                          { "s.setIsEventStack(true, s.EqualData); s.contains(b)", "false" },
                          { "s.setIsEventStack(true, function(stored, given) { return stored.getNoteNumber() == given.getNoteNumber(); }); s.contains(b)", "true" },
                          // A number that names no comparison leaves the one before it in use.
                          { "s.setIsEventStack(true, 9); [s.contains(b), s.contains(a)]", "[true, false]" },
                          { "s.setIsEventStack(true, s.EventId); s.setIsEventStack(true, -1); [s.copyTo(Buffer.create(8)), s.remove(a), s.isEmpty()]",
                            "[false, true, true]" } });

    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "holder must be a MessageHolder", "eventCompareFunction is not a valid compare constant",
                                                      "eventCompareFunction is not a valid compare constant", "Can't copy event stack to buffer" }));
}

// A duplicate can only come in through the buffer view; removal passes once from the front and does not look again at
// the last element that it moved into a gap.
TEST_F (UnorderedStacks, RemovalPassesOnceFromTheFront)
{
    compile ("const var s = Engine.createUnorderedStack();\n"
             "const var t = Engine.createUnorderedStack();\n"
             "s.insert(5); s.insert(7); s.insert(9); s.asBuffer(false)[2] = 5;\n"
             "t.insert(4); t.insert(5); t.asBuffer(false)[0] = 5;");

    // In `s`, the 5 from slot 2 moves into slot 0 and the freed slot is zeroed, which turns 5, 7,
    // 5 into 5, 7. In `t`, one of the two fives is left for the same reason.
    expectAfterRunning ({ { "[s.remove(5), s.size(), s[0], s[1], s[2]]", "[true, 2, 5.0, 7.0, 0.0]" },
                          { "[t.remove(5), t.size(), t[0], t[1]]", "[true, 1, 5.0, 0.0]" },
                          { "[s.remove(8), s.size()]", "[false, 2]" } });
}

// The debugger shows the count of the storage in use, and a child for each number, whichever storage is in use.
TEST_F (UnorderedStacks, TheDebuggerShowsTheCountInUse)
{
    compile (juce::String (holders) + "const var s = Engine.createUnorderedStack();\n"
                                      "s.insert(1); s.insert(2); s.insert(3);");

    auto* stack = objectAs<ScriptingObjects::ScriptUnorderedStack> (script->getScriptEngine()->evaluate ("s"));
    ASSERT_NE (stack, nullptr);
    EXPECT_EQ (stack->describeValue(), "Used: 3");
    EXPECT_EQ (stack->getChildCount(), 3);

    // The numbers are kept when the stack switches to events, so the children stay at 3 while the
    // count drops to the one event. asBuffer still returns the view of the numbers, but reports a
    // soft error.
    expectAfterRunning ({ { "s.setIsEventStack(true, s.EventId); s.insert(a); s.asBuffer(false).length", "3" } });
    EXPECT_EQ (stack->describeValue(), "Used: 1");
    EXPECT_EQ (stack->getChildCount(), 3);
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't use asBuffer on a stack for events"));
}

TEST_F (UnorderedStacks, InsertsRemovalsAndLookupsInANoteCallbackAllocateNothing)
{
    // Set before the compile below, so that it is compiled in. The calls also take the paths that
    // find nothing: removeElement on an empty stack, and a number given to the event stack. What
    // goes in comes out again, so both runs start with empty stacks.
    setCallback (JavascriptMidiProcessor::onNoteOn,
                 "s.insert(4); s.contains(4); s.remove(4); s.removeElement(0);"
                 "e.insert(a); e.contains(a); e.removeIfEqual(a); e.insert(5);");
    compile (juce::String (holders) + "const var s = Engine.createUnorderedStack();\n"
                                      "const var e = Engine.createUnorderedStack();\n"
                                      "e.setIsEventStack(true, e.EventId);");

    // A first run without the guard gets allocations that happen once out of the way, so the
    // guarded run measures the steady state.
    VexaEvent warmUp (VexaEvent::Type::NoteOn, 60, 100);
    script->processVexaEvent (warmUp);

    {
        const AllocationGuard guard;
        VexaEvent note (VexaEvent::Type::NoteOn, 60, 100);
        script->processVexaEvent (note);
    }

    EXPECT_EQ (evaluate ("[s.size(), e.size()]"), "[0, 0]");
}

TEST_F (ErrorHandlers, TheLowestActiveStateIsReportedWithItsText)
{
    compile ("const var handler = Engine.createErrorHandler();\n"
             "var calls = [];\n"
             "handler.setErrorCallback(function(state, message) { calls.push([state, message]); });");

    EXPECT_EQ (evaluate ("handler.getCurrentErrorLevel()"), "-1");
    // With no overlay call made in this test, the default overlay is off once the script has made
    // its handler.
    EXPECT_FALSE (controller.isUsingDefaultOverlay());
    EXPECT_EQ (evaluate ("[handler.AppDataDirectoryNotFound, handler.CriticalCustomErrorMessage, handler.SamplesNotInstalled,"
                         " handler.SamplesNotFound, handler.IllegalBufferSize, handler.CustomErrorMessage, handler.CustomInformation]"),
               "[0, 8, 9, 10, 11, 12, 13]");

    // evaluate prints a line break as a backslash and an n, so the expected text is brought into
    // the same form.
    const auto defaultText = [] (int state) { return OverlayMessageBroadcaster::getDefaultMessage (state).replace ("\n", "\\n"); };
    // Waits for an exact count, so a step that reports too often also fails, at that step or at
    // the next one.
    const auto waitForCalls = [&] (int count) { return pumpUntil ([&] { return evaluate ("calls.length") == juce::String (count); }); };

    run ("handler.simulateErrorEvent(10);");
    ASSERT_TRUE (waitForCalls (1));
    // State 0 is lower than the active 10, so it is reported in its place although both stay
    // active. Clearing 0 below then reports 10 once more.
    run ("handler.simulateErrorEvent(0);");
    ASSERT_TRUE (waitForCalls (2));
    EXPECT_EQ (evaluate ("[handler.getNumActiveErrors(), handler.getCurrentErrorLevel()]"), "[2, 0]");

    run ("handler.clearErrorLevel(0);");
    ASSERT_TRUE (waitForCalls (3));
    run ("handler.setCustomMessageToShow(10, \"U\"); handler.simulateErrorEvent(10);");
    ASSERT_TRUE (waitForCalls (4));

    // Clearing a state that is not there still reports the one that remains.
    run ("handler.clearErrorLevel(99);");
    ASSERT_TRUE (waitForCalls (5));
    // With no state left there is nothing to report, so the list compared below still has five
    // entries.
    run ("handler.clearAllErrors(); handler.clearErrorLevel(10);");
    pumpPending();

    const auto calls = evaluate ("calls");
    EXPECT_EQ (calls, "[[10, " + defaultText (10) + "], [0, " + defaultText (0) + "], [10, " + defaultText (10) + "], [10, U], [10, U]]");
    EXPECT_EQ (evaluate ("[handler.getErrorMessage(), handler.getCurrentErrorLevel()]"), "[, -1]");

    // A custom state brings its text, which replaces the one the script set; another state's text is not taken.
    run ("calls = []; handler.setCustomMessageToShow(13, \"Set\");");
    controller.sendOverlayMessage (13, "Brought");
    ASSERT_TRUE (waitForCalls (1));
    // 11 is lower than the active 13 and becomes the reported state, with its default text in
    // place of the one sent along.
    controller.sendOverlayMessage (11, "Ignored");
    ASSERT_TRUE (waitForCalls (2));
    EXPECT_EQ (evaluate ("calls"), "[[13, Brought], [11, " + defaultText (11) + "]]");

    // States that the handler has no place for are not taken.
    for (const auto state : { -1, 14, 99 })
        controller.sendOverlayMessage (state, "Nowhere");

    // Gives a wrongly accepted state the time to reach the callback before the calls are counted.
    pumpPending();
    EXPECT_EQ (evaluate ("[calls.length, handler.getNumActiveErrors(), handler.getCurrentErrorLevel(), handler.getErrorMessage()]"),
               "[2, 2, 11, " + defaultText (11) + "]");
}

TEST_F (ErrorHandlers, TheCallbackIsReplacedWhileStatesArrive)
{
    compile ("const var handler = Engine.createErrorHandler(); var calls = 0;\n"
             "const var first = function(state, message) { calls++; };\n"
             "const var second = function(state, message) { calls++; };\n"
             "handler.setErrorCallback(first);");

    {
        // The script's thread swaps the function while the message thread reports with it.
        const Repeater replacing ([this] { run ("handler.setErrorCallback(second); handler.setErrorCallback(first);"); });
        // At least one swap has to be through before the states are sent, or the loop could end
        // before the two threads meet.
        replacing.waitForCalls (1);

        for (int i = 0; i < 100; ++i)
        {
            controller.sendOverlayMessage (i % 2 == 0 ? 10 : 11);
            pumpPending();
        }
    }

    // Both functions raise the same counter, so it does not matter which of them is called. How
    // many states get through depends on timing, so more than zero is enough.
    EXPECT_TRUE (pumpUntil ([this] { return evaluate ("calls > 0") == "true"; }));
}
} // namespace vexa::test

namespace vexa::test
{
namespace
{
using DisplaySources = ScriptFixture;
}

TEST_F (DisplaySources, ADisplaySourceHandsOutItsBuffersAndTheirPaths)
{
    // Asking for a display buffer creates it, as the count of 2 shows against the count of 0 in a
    // script that never asked. Both must exist before the compile, whose onInit code looks up the
    // source and takes buffer 0.
    script->getDisplayBuffer (0)->setRingBufferSize (1, 256);
    script->getDisplayBuffer (1)->setRingBufferSize (1, 256);
    ASSERT_EQ (script->getNumDataObjects (plyx::ExternalData::DataType::DisplayBuffer), 2);

    compile ("const var source = Synth.getDisplayBufferSource(\"Script\");\n"
             "const var none = Synth.getDisplayBufferSource(\"Nowhere\");\n"
             "const var ring = source.getDisplayBuffer(0);\n"
             "const var path = ring.createPath([0, 0, 100, 50], [-2, 2, -10, 0], 0);");

    expectInOrder ({ { "[typeof source.getDisplayBuffer(1), source.getDisplayBuffer(2), source.getDisplayBuffer(-1), none.getDisplayBuffer(0)]",
                       "[object, null, null, null]" } });

    const auto bounds = evaluate ("path.getBounds(1.0)");
    // The bounds come back as printed text, so they are parsed to compare them as numbers. The
    // path has to lie within the area 0, 0, 100, 50 given to createPath, and a width above 0 keeps
    // an empty path from passing.
    const auto area = juce::JSON::parse (bounds);
    ASSERT_EQ (area.size(), 4) << bounds;
    EXPECT_GE ((double) area[0], 0.0);
    EXPECT_GE ((double) area[1], 0.0);
    EXPECT_LE ((double) area[0] + (double) area[2], 100.0) << bounds;
    EXPECT_LE ((double) area[1] + (double) area[3], 50.0) << bounds;
    EXPECT_GT ((double) area[2], 0.0) << bounds;

    // An unknown name still gives a source, and asking that source for a buffer adds no message
    // beyond the one from the lookup.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "Nowhere was not found. ", "Can't find buffer at index 2", "Can't find buffer at index -1" }));
}
} // namespace vexa::test

namespace vexa::test
{
TEST_F (DisplaySources, ASourceWhoseModuleIsGoneGivesNothing)
{
    auto* other = add<JavascriptMidiProcessor> (chain().getMidiProcessorChain(), "Other");
    other->getDisplayBuffer (0)->setRingBufferSize (1, 256);
    compile ("const var source = Synth.getDisplayBufferSource(\"Other\");");
    ASSERT_EQ (evaluate ("typeof source.getDisplayBuffer(0)"), "object");

    chain().getMidiProcessorChain().getHandler()->remove (other);
    // The script's source does not keep the removed module's buffers available, but the removal
    // may take effect later, so the answer is polled.
    ASSERT_TRUE (pumpUntil ([&] { return evaluate ("source.getDisplayBuffer(0)") == "null"; }));
    // On a source whose module is there, index -1 reports a soft error; here it gives null and the
    // list of errors stays empty.
    expectInOrder ({ { "[source.getDisplayBuffer(1), source.getDisplayBuffer(-1)]", "[null, null]" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (DisplaySources, AModuleWithoutDisplayBuffersIsReportedAndPassedOver)
{
    ASSERT_EQ (script->getNumDataObjects (plyx::ExternalData::DataType::DisplayBuffer), 0);
    compile ("const var source = Synth.getDisplayBufferSource(\"Script\");");

    expectInOrder ({ { "source.getDisplayBuffer(0)", "null" } });
    // The lookup finds the module by its name but passes over it for want of a display buffer, and
    // so goes on to report the name as not found too.
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "No display buffer available", "Script was not found. " }));

    // run executes this after the compilation, outside onInit, where the call is refused with a
    // message of its own before any lookup is reported.
    run ("Synth.getDisplayBufferSource(\"Script\");");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Call of getDisplayBufferSource() outside of onInit callback"));
}
} // namespace vexa::test
