/*
 * Runs functions and child processes on a script's background task and checks what the script
 * hears of them. The fixture's finish callback appends a [finished, cancelled] pair to `calls`: a
 * job adds [false, false] when it starts and a pair beginning with true when it ends, so a length
 * of 2 means one ended job. A test starts work with run, pumps messages until the script's
 * variables show the expected state, then compares them. Functions given to callOnBackgroundThread
 * that report a value do so through a thread-safe storage.
 */
#include "core/controller/SampleManager.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/ProcessThreads.h"

namespace vexa::test
{
namespace
{
// The tests reach `task`, `calls` and `logged` by name through run and evaluate, so these have to
// stay top-level variables of the compiled script.
struct BackgroundTask : ScriptFixture
{
    BackgroundTask()
    {
        compile ("const task = Engine.createBackgroundTask('Worker'); var calls = []; var logged = [];"
                 "task.setFinishCallback (function (finished, cancelled) { calls.push([finished, cancelled]); });");
        controller.render (64);
    }
};
} // namespace

TEST_F (BackgroundTask, StopsTheRunningFunctionBeforeTheNextStarts)
{
    ASSERT_EQ (run ("task.callOnBackgroundThread (function (t) { while (! t.shouldAbort()) {} });"
                    "task.callOnBackgroundThread (function (t) {});"),
               "");

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "4"; }));
    // Both starts are told ahead of both ends. The third pair is the first function's, cancelled
    // by the second call; the fourth belongs to the second function, which ran to its end.
    EXPECT_EQ (evaluate ("calls"), "[[false, false], [false, false], [true, true], [true, false]]");
}

TEST_F (BackgroundTask, PassesAChildsLinesAndItsExitCode)
{
#if ! JUCE_WINDOWS
    // The backslashes pass three readers: four in this source are two in the script and one in the
    // shell's argument, and printf turns that one and the n into a line end.
    ASSERT_EQ (run ("task.runProcess ('/bin/sh', ['-c', \"printf 'a\\\\nb\\\\n'; exit 3\"], function (t, finished, text) { "
                    "logged.push([t == task, finished, text]); });"),
               "");

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    // A line is told with its line end, which evaluate writes as a backslash and an n. The last
    // call has `finished` set and carries the exit code, 3, as its text; a code other than zero
    // doesn't count as cancelled.
    EXPECT_EQ (evaluate ("logged"), "[[true, false, a\\n], [true, false, b\\n], [true, true, 3]]");
    EXPECT_EQ (evaluate ("calls"), "[[false, false], [true, false]]");
#endif
}

// A blocking abort from the script's thread returns once the work has ended: a child that says nothing more is killed,
// and what it had said of a line that it did not end is still told.
TEST_F (BackgroundTask, AbortsASilentChildAtOnce)
{
#if ! JUCE_WINDOWS
    auto* worker = objectAs<ScriptingObjects::ScriptBackgroundTask> (script->getScriptEngine()->evaluate ("task"));
    ASSERT_NE (worker, nullptr);

    // `exec` puts sleep in the shell's own process, so killing the child leaves no second process
    // that still holds the pipe. The log function stores the text before it sets `seen`, so a 1
    // there means that the line 'up' is already in `said`.
    ASSERT_EQ (run ("const seen = Engine.createThreadSafeStorage(); const said = Engine.createThreadSafeStorage(); said.store ('');"
                    "task.runProcess ('/bin/sh', ['-c', 'echo up; printf part; exec sleep 600'], function (t, finished, text) {"
                    " if (! finished) said.store (said.load() + text); seen.store (finished ? 2 : 1); });"),
               "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("seen.load()") == "1"; }));

    ASSERT_EQ (run ("task.sendAbortSignal (true);"), "");
    EXPECT_FALSE (worker->isWorking());
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (evaluate ("[calls[1], seen.load(), said.load() == 'up\\npart']"), "[[true, true], 2, true]");
#endif
}

// An empty command with no arguments runs nothing, and tells the log function nothing either.
TEST_F (BackgroundTask, AnEmptyCommandRunsNothing)
{
    ASSERT_EQ (run ("task.runProcess (' ', '', function (t, finished, text) { logged.push (text); });"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (evaluate ("[logged, calls[1]]"), "[[], [true, false]]");
}

// On its own thread the work can't wait for itself: the abort is only asked for.
TEST_F (BackgroundTask, ABlockingAbortFromItsOwnThreadOnlyAsks)
{
    ASSERT_EQ (run ("const seen = Engine.createThreadSafeStorage();"
                    "task.callOnBackgroundThread (function (t) { t.sendAbortSignal (true); seen.store (t.shouldAbort()); });"),
               "");

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (evaluate ("[seen.load(), calls[1]]"), "[true, [true, true]]");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't stop with blocking on the worker thread"));
    EXPECT_EQ (run ("task.sendAbortSignal (true);"), "");
    EXPECT_TRUE (takeSoftErrors().isEmpty()) << "a task that is not running has nothing to stop";
}

// Each poll keeps the engine's time limit ahead by the time-out and 10 ms.
TEST_F (BackgroundTask, PollingExtendsTheTimeLimitByItsTimeOut)
{
    auto& engine = *script->getScriptEngine();
    const auto before = engine.extendTimeLimit (0);

    EXPECT_EQ (evaluate ("task.shouldAbort()"), "false");
    // Extending by 0 moves nothing and gives the current extension, so the difference is what the
    // poll added: 500 + 10 ms. After setTimeOut (2000) the next poll adds 2000 + 10 on top, 2520
    // in all.
    EXPECT_EQ (engine.extendTimeLimit (0) - before, 510);
    ASSERT_EQ (run ("task.setTimeOut (2000);"), "");
    EXPECT_EQ (evaluate ("task.shouldAbort()"), "false");
    EXPECT_EQ (engine.extendTimeLimit (0) - before, 510 + 2010);
}

TEST_F (BackgroundTask, EndsASilentChildWhenItsScriptGoes)
{
#if ! JUCE_WINDOWS
    const ThreadCount threads;
    ASSERT_EQ (run ("task.runProcess ('/bin/sh', '-c \"exec sleep 600\"', function (t, finished, text) {});"), "");

    // A new engine takes the place of the old one, which tells the task to stop: the read must not wait for the child.
    compile ("");
    EXPECT_TRUE (pumpUntil ([&] { return threads.isBack(); }));
#endif
}

TEST_F (BackgroundTask, ATaskLetGoOfWhileItWorksEndsAfterItsWork)
{
    const ThreadCount threads;
    // The function doesn't poll shouldAbort, so its loop ends through the gate, and that opens
    // after the script has cleared its variable: the task loses that reference while it is still
    // at work.
    ASSERT_EQ (run ("const gate = Engine.createThreadSafeStorage(); var dropped = Engine.createBackgroundTask ('Dropped');"
                    "dropped.callOnBackgroundThread (function (t) { while (gate.load() != 1) {} }); dropped = undefined; gate.store (1);"),
               "");

    ASSERT_TRUE (pumpUntil ([&] { return threads.isBack(); }));
}

TEST_F (BackgroundTask, AFunctionThatWorksHasEndedOnceItsEngineHasGone)
{
    ASSERT_EQ (run ("const started = Engine.createThreadSafeStorage();"
                    "task.callOnBackgroundThread (function (t) { started.store (1); while (! t.shouldAbort()) {} });"),
               "");
    // Without this wait the engine could go before the function had begun, and the test would pass
    // with nothing running.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("started.load()") == "1"; }));

    // The task outlives the engine here, as one that a variable of the shared globals holds would.
    const auto kept = script->getScriptEngine()->evaluate ("task");
    auto* working = dynamic_cast<ScriptingObjects::ScriptBackgroundTask*> (kept.getObject());
    ASSERT_NE (working, nullptr);

    // After the first block the scripting thread compiles, and the old engine goes there.
    compile ("const fresh = 1;");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("fresh") == "1"; }));
    EXPECT_FALSE (working->isWorking()) << "the old engine went while its function still ran on the task's thread";
}

TEST_F (BackgroundTask, KeepsQuotedArgumentsWhole)
{
#if ! JUCE_WINDOWS
    // printf uses its format again for each further argument. The quotes stay part of the
    // arguments: '<%s>' gives '<a>' for a and '<'b c'>' for 'b c', whose blank doesn't split it.
    ASSERT_EQ (run ("task.runProcess ('printf', \"'<%s>' a 'b c'\", function (t, finished, text) { logged.push(text); });"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (evaluate ("logged[0]"), "'<a>''<'b c'>'");
#endif
}

TEST_F (BackgroundTask, RunsAFunctionOnTheLoadingThreadWithTheAudioSuspended)
{
    ASSERT_EQ (run ("var where = ''; var running = true;"), "");
    const TestAudioThread audio (controller);

    EXPECT_EQ (evaluate ("task.killVoicesAndCall (function() { where = Threads.getCurrentThreadName(); "
                         "running = Threads.isAudioRunning(); })"),
               "false");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("where") != ""; }));
    EXPECT_EQ (evaluate ("[where, running]"), "[Sample Thread, false]");
}

TEST_F (BackgroundTask, KeepsProgressStatusAndProperties)
{
    // Progress is kept within 0 to 1, and the square root of -1, which is not a number, gives 0
    // and doesn't leave the 0.5 set before it.
    expectAfterRunning ({ { "task.setProgress(1.5); task.getProgress()", "1.0" },
                          { "task.setProgress(-1); task.getProgress()", "0.0" },
                          { "task.setProgress(0.5); task.setProgress(Math.sqrt(-1)); task.getProgress()", "0.0" },
                          { "task.getProperty('x')", "null" },
                          { "task.setProperty('x', [1, 2]); task.getProperty('x')", "[1, 2]" },
                          { "task.setStatusMessage('Busy'); task.getStatusMessage()", "Busy" },
                          { "task.sendAbortSignal(true); task.killVoicesAndCall(5)", "false" } });

    run ("task.setForwardStatusToLoadingThread(true); task.setProgress(1.5); task.setStatusMessage('Loading');");
    auto& samples = controller.getSampleManager();
    // The forwarded value isn't limited: 1.5 arrives as it is, where getProgress would answer 1.0.
    EXPECT_EQ (samples.getPreloadProgress(), 1.5);
    EXPECT_EQ (samples.getPreloadMessage(), "Loading");

    ASSERT_EQ (run ("task.callOnBackgroundThread (function (t) { t.setProgress(0.5); });"), "");
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("calls.length") == "2"; }));
    EXPECT_EQ (samples.getPreloadProgress(), 0.0);
    EXPECT_FALSE (samples.isPreloading());
}
} // namespace vexa::test
