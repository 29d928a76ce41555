/*
 * Checks the script objects that expose macro connections and MIDI controller assignments, from
 * both of their sides. A test compiles a script that makes a handler and logs its update calls in
 * script variables, then changes the state through the script or through the controller's own
 * managers, and reads the result back on the other side. Updates may arrive later on another
 * thread, so the tests pump the message loop until the logged count moves before they look at the
 * log. The last test keeps handlers in the globals and notifies them while the script recompiles.
 */
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/services/presets/UserPresetHandler.h"
#include "scripting/objects/ScriptedMacroHandler.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/Recompiling.h"
#include "support/WaitGuard.h"

namespace vexa::test
{
namespace
{
// Two modules of one type, so that a connection's Processor tells them apart. "Gain" is both the
// ID of the first module and the name of the attribute at index 0 in both.
struct AutomationHandlers : ScriptFixture
{
    AutomationHandlers()
    {
        registerTestModules (controller.getModuleRegistry());
        addModule (chain().getEffectChain(), "SimpleGain", "Gain");
        addModule (chain().getEffectChain(), "SimpleGain", "Other");
    }

    // Dereferences without a check, so the controller must already have its macro chain.
    MacroControlBroadcaster& macros() { return *controller.getMacroManager().getMacroChain(); }
};
} // namespace

// Of the five rows, only the first two survive: macro index 8, an unknown processor and an unknown
// attribute each drop their own row and leave the others alone. The second row gives no range, and
// comes back with 0.0 to 1.0, not inverted.
TEST_F (AutomationHandlers, MacroConnectionsComeBackAsTheyWere)
{
    compile (R"(const h = Engine.createMacroHandler(); var updates = [];
        h.setUpdateCallback (function (data) { updates.push (data.length); });
        h.setMacroDataFromObject ([
            { MacroIndex: 0, Processor: "Gain", Attribute: "Gain", FullStart: 0, FullEnd: 1, Start: 0.2, End: 0.8, Inverted: true },
            { MacroIndex: 0, Processor: "Other", Attribute: "Gain" },
            { MacroIndex: 8, Processor: "Gain", Attribute: "Gain" },
            { MacroIndex: 1, Processor: "Nowhere", Attribute: "Gain" },
            { MacroIndex: 2, Processor: "Gain", Attribute: "NoSuchAttribute" } ]);
        const first = h.getMacroDataObject();)");
    controller.render (64);

    // The fourth row feeds the exported data back in and compares the JSON, so export and import
    // must agree on every property. The single 0 in the log is the call made when the callback was
    // set, before any connection existed; the updates for the changes are still waiting for the
    // message loop.
    expectAfterRunning ({ { "first.length", "2" },
                          { "[first[0].Processor, first[0].Start, first[0].End, first[0].Inverted]", "[Gain, 0.2, 0.8, true]" },
                          { "[first[1].Processor, first[1].FullStart, first[1].FullEnd, first[1].Inverted]", "[Other, 0.0, 1.0, false]" },
                          { "h.setMacroDataFromObject (first); JSON.stringify (h.getMacroDataObject()) == JSON.stringify (first)", "true" },
                          { "updates", "[0]" } });

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "2"; }));
    // The data was set twice, once in the script and once by the round trip, yet one update with
    // both connections arrives.
    EXPECT_EQ (evaluate ("updates"), "[0, 2]");
    EXPECT_EQ (macros().getMacroControlData (0)->getNumParameters(), 2);

    run ("h.setMacroDataFromObject ([]);");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "3"; }));
    EXPECT_EQ (evaluate ("updates[2]"), "0");
}

// A connection to a custom automation slot is named by the slot, and may be given by its name or its index.
TEST_F (AutomationHandlers, MacroConnectionsReachCustomAutomationSlots)
{
    auto& presets = controller.getUserPresetHandler();
    CustomAutomationData::List slots;

    // Each slot takes the list's size before it is added as its index, so Level is 0 and Pan is 1.
    // The checks below rely on this order.
    for (const auto* id : { "Level", "Pan" })
        slots.add (new CustomAutomationData (slots, controller, slots.size(),
                                             juce::JSON::parse (juce::String (R"({ "ID": ")") + id + R"(", "min": 0, "max": 1 })")));

    presets.setUseCustomDataModel (false);
    ASSERT_TRUE (presets.setCustomAutomationData (slots));

    compile (R"(const h = Engine.createMacroHandler();
        h.setMacroDataFromObject ([
            { MacroIndex: 0, Processor: "Gain", Attribute: "Pan", CustomAutomation: true },
            { MacroIndex: 1, Processor: "Gain", Attribute: 0, CustomAutomation: true },
            { MacroIndex: 2, Processor: "Gain", Attribute: 0 },
            { MacroIndex: 3, Processor: "Gain", Attribute: 5, CustomAutomation: true },
            { MacroIndex: 4, Processor: "Gain", Attribute: "Nowhere", CustomAutomation: true } ]);
        const data = h.getMacroDataObject();)");

    // Index 5 and the name "Nowhere" match neither of the two slots, so three of five rows remain.
    // Attribute 0 means the slot Level with the CustomAutomation flag, but the module's own Gain
    // without it; that row exports no flag, which reads as null.
    expectInOrder ({ { "data.length", "3" },
                     { "[data[0].MacroIndex, data[0].CustomAutomation, data[0].Attribute]", "[0, true, Pan]" },
                     { "[data[1].MacroIndex, data[1].CustomAutomation, data[1].Attribute]", "[1, true, Level]" },
                     { "[data[2].MacroIndex, data[2].CustomAutomation, data[2].Attribute]", "[2, null, Gain]" } });

    const auto connections = macros().getMacroControlData (0)->getParameters();
    ASSERT_EQ (connections.size(), 1u);
    EXPECT_TRUE (connections[0]->isCustomAutomation());
    // Pan was given by name and is stored as its slot index, 1.
    EXPECT_EQ (connections[0]->getParameter(), 1);

    run ("h.setExclusiveMode (true);");
    EXPECT_TRUE (controller.getMacroManager().isExclusive());
    run ("h.setExclusiveMode (false);");
    EXPECT_FALSE (controller.getMacroManager().isExclusive());
}

TEST_F (AutomationHandlers, MidiAssignmentsRoundTripAndTheMenuSkipsNegativeNumbers)
{
    auto& automation = controller.getMidiAutomationHandler();
    auto* gain = ProcessorHelpers::findProcessorWithId (&chain(), "Gain");
    // Learning is a pair of calls: the first picks attribute 0 of the module and its range, the
    // second binds the controller number to it.
    automation.activateMidiLearning (gain, 0, { 0.0, 1.0 });
    automation.assignLearnedController (3);

    compile (R"(const h = Engine.createMidiAutomationHandler(); var updates = [];
        h.setUpdateCallback (function (data) { updates.push (data); });
        const data = h.getAutomationDataObject();)");
    controller.render (64);

    expectAfterRunning ({ { "[updates.length, data.length, data[0].Controller, data[0].Processor]", "[1, 1, 3, Gain]" } });

    // Emptying the table first means that the connection found below can only come from the
    // exported data.
    automation.clear();
    run ("h.setAutomationDataFromObject (data);");
    EXPECT_EQ (automation.getNumActiveConnections(), 1);
    EXPECT_EQ (automation.getDataFromIndex (0).ccNumber, 3);
    // Waits for any count but 1, so it holds whether the clearing and the restoring arrive as one
    // update or as two.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") != "1"; }));

    // A number far beyond the last controller would make the set of shown numbers that long.
    const auto heapBefore = getHeapBytesInUse();
    run ("h.setControllerNumbersInPopup ([1, -3, 64, 2000000000]);");
    // The limit is 1 MiB. Even at one bit per number, a set reaching 2000000000 would take about
    // 250 MB.
    EXPECT_LT (getHeapBytesInUse() - heapBefore, 1 << 20);
    EXPECT_TRUE (automation.isControllerNumberShown (1) && automation.isControllerNumberShown (64));
    // Number 3 stays hidden, so -3 is skipped and not taken as its positive counterpart.
    EXPECT_FALSE (automation.isControllerNumberShown (2) || automation.isControllerNumberShown (3));
}

TEST_F (AutomationHandlers, MacroUpdatesGoOutInTheirModeAndWaitWhileSuspended)
{
    using Mode = ScriptingObjects::ScriptedMacroHandler::UpdateMode;

    compile (R"(const h = Engine.createMacroHandler(); const other = Engine.createMacroHandler(); var updates = []; var others = 0;
        h.setUpdateCallback (function (data) { updates.push ([data.length, Threads.getCurrentThreadName()]); });
        other.setUpdateCallback (function (data) { others++; });)");
    controller.render (64);

    auto* handler = objectAs<ScriptingObjects::ScriptedMacroHandler> (script->getScriptEngine()->evaluate ("h"));
    ASSERT_NE (handler, nullptr);

    handler->sendUpdate (Mode::dontSend);
    handler->sendUpdate (Mode::sendSync);
    // One call came from setting the callback and one from sendSync, which runs the function
    // before it returns; dontSend added none. No pumping is needed for this.
    EXPECT_EQ (evaluate ("updates.length"), "2");
    EXPECT_EQ (evaluate ("updates[1]"), "[0, Message Thread]");

    handler->sendUpdate (Mode::sendAsync);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "3"; }));
    EXPECT_EQ (evaluate ("updates[2]"), "[0, Scripting Thread]");

    // While suspended, a change reaches the other handler only; the end of the suspension sends it once, in its mode.
    handler->setSuspended (true, Mode::sendSync);
    // The suspension need not hold as soon as the call returns. Without this wait the next change
    // could still go out as usual.
    ASSERT_TRUE (pumpUntil ([handler] { return handler->isSuspended(); }));
    run (R"(h.setMacroDataFromObject ([ { MacroIndex: 0, Processor: "Gain", Attribute: "Gain" } ]);)");
    // The other handler's count went to 1 when its callback was set. Its second call proves that
    // the change has been passed on, so the unchanged count below is not just a matter of looking
    // too early.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("others") == "2"; }));
    EXPECT_EQ (evaluate ("updates.length"), "3");

    handler->setSuspended (false, Mode::sendSync);
    ASSERT_TRUE (pumpUntil ([handler] { return ! handler->isSuspended(); }));
    // The fourth entry carries the one connection set during the suspension, and the Message
    // Thread shows that it went out synchronously.
    EXPECT_EQ (evaluate ("updates"), "[[0, Message Thread], [0, Message Thread], [0, Scripting Thread], [1, Message Thread]]");

    // Ending it without an update drops what it held back; later changes are sent again.
    handler->setSuspended (true, Mode::dontSend);
    ASSERT_TRUE (pumpUntil ([handler] { return handler->isSuspended(); }));
    run ("h.setMacroDataFromObject ([]);");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("others") == "3"; }));
    handler->setSuspended (false, Mode::dontSend);
    ASSERT_TRUE (pumpUntil ([handler] { return ! handler->isSuspended(); }));
    EXPECT_EQ (evaluate ("updates.length"), "4");

    run (R"(h.setMacroDataFromObject ([ { MacroIndex: 1, Processor: "Other", Attribute: "Gain" } ]);)");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "5"; }));
    // The list was emptied during the second suspension, so the length of 1 is the new connection
    // alone. A change made by the script goes out asynchronously, hence the Scripting Thread.
    EXPECT_EQ (evaluate ("updates[4]"), "[1, Scripting Thread]");
}

TEST_F (AutomationHandlers, AMidiAutomationHandlerStartsWithAnEmptyTableAndKeepsItsFunction)
{
    compile (R"(const h = Engine.createMidiAutomationHandler(); var updates = [];
        h.setUpdateCallback (function (data) { updates.push (data); });
        h.setUpdateCallback (5);)");
    controller.render (64);

    // One call with an empty array: passing 5 neither calls the function again nor replaces it.
    // The wait for a second update further down would time out if the function were lost.
    EXPECT_EQ (evaluate ("updates"), "[[]]");

    auto& automation = controller.getMidiAutomationHandler();
    automation.activateMidiLearning (ProcessorHelpers::findProcessorWithId (&chain(), "Gain"), 0, { 0.0, 1.0 });
    automation.assignLearnedController (7);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "2"; }));
    EXPECT_EQ (evaluate ("updates[1][0].Controller"), "7");

    // Anything but an array leaves the set empty, which the menu reads as every controller.
    run ("h.setControllerNumbersInPopup ([5]);");
    // Hiding controller 1 first shows that it is the next call, with a plain 64, that opens the
    // menu again.
    EXPECT_FALSE (automation.isControllerNumberShown (1));
    run ("h.setControllerNumbersInPopup (64);");
    EXPECT_TRUE (automation.isControllerNumberShown (1) && automation.isControllerNumberShown (64));

    // The script's settings are the handler's: a taken controller in exclusive mode, consumed messages, and names.
    const auto sendController = [&] (int number) { return automation.handleControllerMessage ({ VexaEvent::Type::Controller, number, 64 }); };
    run ("h.setConsumeAutomatedControllers (false);");
    EXPECT_TRUE (automation.canAssignControllerNumber (7));
    // Controller 7 is assigned, but with consuming off the handler reports its message as not
    // consumed.
    EXPECT_FALSE (sendController (7));

    run ("h.setExclusiveMode (true); h.setConsumeAutomatedControllers (true); h.setControllerNumberNames ('Knob', ['First', 'Second']);");
    EXPECT_FALSE (automation.canAssignControllerNumber (7));
    EXPECT_TRUE (automation.canAssignControllerNumber (8));
    EXPECT_TRUE (sendController (7));
    EXPECT_FALSE (sendController (8)) << "only what is handled is consumed";
    EXPECT_EQ (automation.getControllerName(), "Knob");
    EXPECT_EQ (automation.getControllerNumberName (1), "Second");
    // The list names only 0 and 1, so number 2 falls back to the generic name.
    EXPECT_EQ (automation.getControllerNumberName (2), "CC#2");

    run ("h.setExclusiveMode (false); h.setConsumeAutomatedControllers (false); h.setControllerNumberNames ('Pad', 3);");
    EXPECT_TRUE (automation.canAssignControllerNumber (7));
    EXPECT_FALSE (sendController (7));
    EXPECT_EQ (automation.getControllerName(), "Pad");
    // The 3 is no list of names, so the earlier ones are dropped and "Second" gives way to the
    // generic name, while "Pad" is still taken.
    EXPECT_EQ (automation.getControllerNumberName (1), "CC#1");
}
} // namespace vexa::test

namespace vexa::test
{
// A handler that the script keeps in its globals outlives the engine that made it, which a compilation ends on the
// scripting thread while the message thread tells the handler of changes.
TEST_F (AutomationHandlers, AHandlerThatOutlivesItsEngineIsToldOfChangesWhileTheScriptRecompiles)
{
    using Mode = ScriptingObjects::ScriptedMacroHandler::UpdateMode;

    compile (R"(Globals.midi = Engine.createMidiAutomationHandler(); Globals.macros = Engine.createMacroHandler();
        Globals.midi.setUpdateCallback (function (data) {}); Globals.macros.setUpdateCallback (function (data) {});)");
    controller.render (64);

    // This var holds a reference to the handler, which keeps the raw pointer below valid
    // throughout the recompiling.
    const auto kept = script->getScriptEngine()->evaluate ("Globals.macros");
    auto* macroHandler = objectAs<ScriptingObjects::ScriptedMacroHandler> (kept);
    ASSERT_NE (macroHandler, nullptr);
    auto& automation = controller.getMidiAutomationHandler();

    // The new onInit makes no handlers, so the globals keep those of the first engine and the
    // recompiling does not replace them.
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    tellWhileRecompiling (*script,
                          [&]
                          {
                              // Each round takes both routes: the change message calls its
                              // listeners before it returns, while the macro update is queued for
                              // later. Repeating it gives the two threads many chances to overlap.
                              for (int i = 0; i < 50; ++i)
                              {
                                  automation.sendSynchronousChangeMessage();
                                  macroHandler->sendUpdate (Mode::sendAsync);
                              }
                          });

    EXPECT_EQ (script->getLastErrorMessage(), "");
    // Clearing the globals gives up the script's references while the controller still exists; the
    // local var holds the macro handler until the test ends.
    EXPECT_EQ (run ("Globals.midi = undefined; Globals.macros = undefined;"), "");
}
} // namespace vexa::test
