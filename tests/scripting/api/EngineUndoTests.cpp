/*
 * Checks how a script's undoable actions run through the control undo manager: performing one
 * calls its function at once with false, an undo calls it with true and a redo with false again.
 * The script of the fixture logs these calls in an array. The tests send their code to the
 * scripting thread, wait for it while messages are pumped, and then read the log.
 */
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"

namespace vexa::test
{
namespace
{
struct EngineUndo : ScriptFixture
{
    EngineUndo()
    {
        compile ("var calls = []; const obj = { name: 'obj' };"
                 "function f (isUndo) { calls.push ([isUndo, this.name]); }"
                 "function clearing (isUndo) { if (isUndo) Engine.clearUndoHistory(); calls.push (isUndo); }");
        controller.render (64);
    }

    /** As a callback of the script would, on the scripting thread. */
    juce::String runOnScriptingThread (const juce::String& code)
    {
        std::atomic<bool> done { false };
        juce::String error;
        script->enqueueCallback (
            [&]
            {
                error = run (code);
                // Set last, so that the error text is complete once the waiting thread sees the
                // flag.
                done = true;
                return juce::Result::ok();
            },
            ScriptHost::Priority::High);

        EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
        return error;
    }
};
} // namespace

TEST_F (EngineUndo, RecordsAScriptActionAndUndoesItLater)
{
    ASSERT_EQ (runOnScriptingThread ("var performed = Engine.performUndoAction (obj, f);"), "");
    EXPECT_EQ (evaluate ("[performed, calls]"), "[true, [[false, obj]]]");

    ASSERT_EQ (runOnScriptingThread ("Engine.undo();"), "");
    // The undo may still be outstanding when the callback that asked for it returns, so the log is
    // polled.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (evaluate ("calls[1]"), "[true, obj]");

    ASSERT_EQ (runOnScriptingThread ("Engine.redo();"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "3"; }));
    EXPECT_EQ (evaluate ("calls[2]"), "[false, obj]");

    // A number is no function: the call answers false, raises no script error and records nothing.
    EXPECT_EQ (runOnScriptingThread ("var refused = Engine.performUndoAction (obj, 5);"), "");
    EXPECT_EQ (evaluate ("refused"), "false");
}

TEST_F (EngineUndo, KeepsTheHistoryWhileAnActionOfItRuns)
{
    auto& undoManager = *controller.getControlUndoManager();
    undoManager.beginNewTransaction ("%SCRIPT_TRANSACTION%");

    // The function asks for the clearing only while it is undone. The request is refused with a
    // soft error, yet the function runs on and logs true.
    ASSERT_EQ (runOnScriptingThread ("Engine.performUndoAction (obj, clearing); Engine.undo();"), "");
    EXPECT_EQ (evaluate ("calls"), "[false, true]");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("You can't clear the undo history while performing an undoable operation"));
    // The undone action can still be redone, which a cleared history would not allow.
    EXPECT_TRUE (undoManager.canRedo());

    // Outside a running action the history is cleared, so the undo after it finds nothing.
    ASSERT_EQ (runOnScriptingThread ("Engine.clearUndoHistory(); Engine.undo();"), "");
    EXPECT_FALSE (undoManager.canRedo() || undoManager.canUndo());
}
} // namespace vexa::test
