#include "core/controller/automation/MacroControlBroadcaster.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/ProcessorHelpers.h"
#include "scripting/objects/ScriptedMacroHandler.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/WaitGuard.h"

namespace vexa::test
{
namespace
{
struct AutomationHandlers : ScriptFixture
{
    AutomationHandlers()
    {
        registerTestModules (controller.getModuleRegistry());
        addModule (chain().getEffectChain(), "SimpleGain", "Gain");
        addModule (chain().getEffectChain(), "SimpleGain", "Other");
    }

    MacroControlBroadcaster& macros() { return *controller.getMacroManager().getMacroChain(); }
};
} // namespace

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

    expectAfterRunning ({ { "first.length", "2" },
                          { "[first[0].Processor, first[0].Start, first[0].End, first[0].Inverted]", "[Gain, 0.2, 0.8, true]" },
                          { "[first[1].Processor, first[1].FullStart, first[1].FullEnd, first[1].Inverted]", "[Other, 0.0, 1.0, false]" },
                          { "h.setMacroDataFromObject (first); JSON.stringify (h.getMacroDataObject()) == JSON.stringify (first)", "true" },
                          { "updates", "[0]" } });

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "2"; }));
    EXPECT_EQ (evaluate ("updates"), "[0, 2]");
    EXPECT_EQ (macros().getMacroControlData (0)->getNumParameters(), 2);

    run ("h.setMacroDataFromObject ([]);");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "3"; }));
    EXPECT_EQ (evaluate ("updates[2]"), "0");
}

TEST_F (AutomationHandlers, MidiAssignmentsRoundTripAndTheMenuSkipsNegativeNumbers)
{
    auto& automation = controller.getMidiAutomationHandler();
    auto* gain = ProcessorHelpers::findProcessorWithId (&chain(), "Gain");
    automation.activateMidiLearning (gain, 0, { 0.0, 1.0 });
    automation.assignLearnedController (3);

    compile (R"(const h = Engine.createMidiAutomationHandler(); var updates = [];
        h.setUpdateCallback (function (data) { updates.push (data); });
        const data = h.getAutomationDataObject();)");
    controller.render (64);

    expectAfterRunning ({ { "[updates.length, data.length, data[0].Controller, data[0].Processor]", "[1, 1, 3, Gain]" } });

    automation.clear();
    run ("h.setAutomationDataFromObject (data);");
    EXPECT_EQ (automation.getNumActiveConnections(), 1);
    EXPECT_EQ (automation.getDataFromIndex (0).ccNumber, 3);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") != "1"; }));

    // A number far beyond the last controller would make the set of shown numbers that long.
    const auto heapBefore = getHeapBytesInUse();
    run ("h.setControllerNumbersInPopup ([1, -3, 64, 2000000000]);");
    EXPECT_LT (getHeapBytesInUse() - heapBefore, 1 << 20);
    EXPECT_TRUE (automation.isControllerNumberShown (1) && automation.isControllerNumberShown (64));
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
    EXPECT_EQ (evaluate ("updates.length"), "2");
    EXPECT_EQ (evaluate ("updates[1]"), "[0, Message Thread]");

    handler->sendUpdate (Mode::sendAsync);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "3"; }));
    EXPECT_EQ (evaluate ("updates[2]"), "[0, Scripting Thread]");

    // While suspended, a change reaches the other handler only; the end of the suspension sends it once, in its mode.
    handler->setSuspended (true, Mode::sendSync);
    ASSERT_TRUE (pumpUntil ([handler] { return handler->isSuspended(); }));
    run (R"(h.setMacroDataFromObject ([ { MacroIndex: 0, Processor: "Gain", Attribute: "Gain" } ]);)");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("others") == "2"; }));
    EXPECT_EQ (evaluate ("updates.length"), "3");

    handler->setSuspended (false, Mode::sendSync);
    ASSERT_TRUE (pumpUntil ([handler] { return ! handler->isSuspended(); }));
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
    EXPECT_EQ (evaluate ("updates[4]"), "[1, Scripting Thread]");
}

TEST_F (AutomationHandlers, AMidiAutomationHandlerStartsWithAnEmptyTableAndKeepsItsFunction)
{
    compile (R"(const h = Engine.createMidiAutomationHandler(); var updates = [];
        h.setUpdateCallback (function (data) { updates.push (data); });
        h.setUpdateCallback (5);)");
    controller.render (64);

    EXPECT_EQ (evaluate ("updates"), "[[]]");

    auto& automation = controller.getMidiAutomationHandler();
    automation.activateMidiLearning (ProcessorHelpers::findProcessorWithId (&chain(), "Gain"), 0, { 0.0, 1.0 });
    automation.assignLearnedController (7);
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("updates.length") == "2"; }));
    EXPECT_EQ (evaluate ("updates[1][0].Controller"), "7");

    // Anything but an array leaves the set empty, which the menu reads as every controller.
    run ("h.setControllerNumbersInPopup ([5]);");
    EXPECT_FALSE (automation.isControllerNumberShown (1));
    run ("h.setControllerNumbersInPopup (64);");
    EXPECT_TRUE (automation.isControllerNumberShown (1) && automation.isControllerNumberShown (64));
}
} // namespace vexa::test
