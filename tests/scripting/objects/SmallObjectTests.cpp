/*
 * Checks the script's thread-safe storage and its timers, both through script code and through the
 * C++ objects behind the script's constants. The storage tests cover sharing against copying and a
 * read while a write lock is held. The timer tests pump the message loop, because the ticks come
 * from there while the functions run on the scripting thread.
 */
#include "scripting/objects/ScriptThreadSafeStorage.h"
#include "scripting/objects/TimerObject.h"
#include "scripting/processors/ScriptFixture.h"
#include "scripting/language/values/ScriptValues.h"
#include "support/MessageLoop.h"

#include <thread>

namespace vexa::test
{
namespace
{
using SmallObjects = ScriptFixture;
} // namespace

TEST_F (SmallObjects, StoresSharedOrCopiedValues)
{
    compile ("const s = Engine.createThreadSafeStorage(); const a = [1, [2]];");

    // store shares the array, so the later change to 5 shows through the storage. storeWithCopy
    // takes the nested array along: the copy is made while a[1][0] is 5, and the change to 7 does
    // not reach it.
    expectAfterRunning ({ { "s.load()", "null" },
                          { "s.store(a); a[1][0] = 5; s.load()[1][0]", "5" },
                          { "s.storeWithCopy(a); a[1][0] = 7; s.load()[1][0]", "5" },
                          { "s.storeWithCopy('abc'); s.load()", "abc" },
                          { "s.tryLoad(-1)", "abc" },
                          { "s.clear(); s.load()", "null" } });
}

TEST_F (SmallObjects, TryLoadGivesItsArgumentWhileAnotherThreadWrites)
{
    compile ("const s = Engine.createThreadSafeStorage();");
    auto* storage = objectAs<ScriptingObjects::ScriptThreadSafeStorage> (script->getScriptEngine()->evaluate ("s"));
    ASSERT_NE (storage, nullptr);

    storage->store (42);
    juce::var fromWriter, fromOther;

    {
        const SpinReadWriteLock::ScopedWriteLock writing (storage->getLock());
        fromWriter = storage->tryLoad (-2);
        std::thread other ([&] { fromOther = storage->tryLoad (-1); });
        // The join has to come before the lock is released, or the other thread could read 42.
        // That thread gets its own argument, -1, without waiting, while the thread that holds the
        // write lock still reads the stored value.
        other.join();
    }

    EXPECT_EQ (fromOther, juce::var (-1));
    EXPECT_EQ (fromWriter, juce::var (42));
    EXPECT_EQ (storage->tryLoad (-1), juce::var (42));
}

TEST_F (SmallObjects, TimersCallOnTheScriptingThreadAndStopWithoutAFunction)
{
    compile ("const t = Engine.createTimerObject(); const u = Engine.createTimerObject(); var ticks = 0; var where = ''; "
             "var self = false; t.setTimerCallback (function() { ticks++; where = Threads.getCurrentThreadName(); self = this == t; "
             "t.stopTimer(); });");
    controller.render (64);

    // 10 is refused and leaves the timer stopped, while 11 below is accepted. `u` has no function,
    // so its first tick stops it; `t` stops itself in its callback.
    EXPECT_EQ (run ("t.startTimer(10);"), "Go easy on the timer");
    EXPECT_EQ (evaluate ("t.isTimerRunning()"), "false");

    ASSERT_EQ (run ("t.startTimer(11); u.startTimer(11);"), "");
    EXPECT_EQ (evaluate ("[t.isTimerRunning(), u.isTimerRunning()]"), "[true, true]");
    // A tick that came while the scripting thread was busy may have queued a second call before the first one stopped t.
    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("ticks > 0") == "true" && evaluate ("u.isTimerRunning()") == "false"; }));
    EXPECT_EQ (evaluate ("[where, self, t.isTimerRunning()]"), "[Scripting Thread, true, false]");

    const auto elapsed = evaluate ("t.getMilliSecondsSinceCounterReset()").getIntValue();
    EXPECT_GE (elapsed, 0);
    expectAfterRunning ({ { "t.resetCounter(); t.getMilliSecondsSinceCounterReset() < 1000", "true" } });
}

// Timers that the script keeps in its globals outlive the engine that made their functions, which a compilation ends on
// the scripting thread while the message thread ticks them. A tick that comes after it finds the engine gone and stops.
TEST_F (SmallObjects, TimersThatOutliveTheirEngineTickWhileTheScriptRecompilesAndThenStop)
{
    const juce::String arm = "for (i = 0; i < Globals.timers.length; i++) { Globals.timers[i].setTimerCallback (function() {}); "
                             "Globals.timers[i].startTimer (11); }";
    const juce::String running = "(function() { var n = 0; for (i = 0; i < Globals.timers.length; i++) if (Globals.timers[i].isTimerRunning()) n++; "
                                 "return n; })()";

    compile ("Globals.timers = []; for (i = 0; i < 32; i++) Globals.timers.push (Engine.createTimerObject());");
    controller.render (64);
    // The new onInit leaves Globals.timers alone. If the old code ran again, it would fill the
    // list with new timers, and the ones that outlived their engine would no longer be counted.
    script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContent ("var calls = 0;");

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ (run (arm), "");
        ASSERT_EQ (evaluate (running), "32");

        bool compiled = false;
        script->compileScript ([&compiled] (const auto&) { compiled = true; });

        // The callback writes to the local `compiled`, so the round must not end before it has
        // run. Pumping also lets the timers tick during the compilation.
        while (! compiled)
            pumpPending();

        ASSERT_TRUE (pumpUntil ([&] { return evaluate (running) == "0"; }));
    }

    EXPECT_EQ (script->getLastErrorMessage(), "");
    EXPECT_EQ (run ("Globals.timers = undefined;"), "");
}

TEST_F (SmallObjects, ATimerShowsItsTimeAndItsFunctionInTheDebugger)
{
    compile ("const t = Engine.createTimerObject();");
    auto* timer = objectAs<ScriptingObjects::TimerObject> (script->getScriptEngine()->evaluate ("t"));
    ASSERT_NE (timer, nullptr);

    // Without a function the time since the last reset is the one child and index 1 gives null;
    // setting a function adds the second child.
    ASSERT_EQ (timer->getChildCount(), 1);
    const auto duration = timer->getChildElement (0);
    ASSERT_NE (duration, nullptr);
    EXPECT_EQ (duration->getNameText(), "%PARENT%.durationSinceReset");
    EXPECT_GE (duration->getValueText().getIntValue(), 0);
    EXPECT_TRUE (duration->getValueText().containsOnly ("0123456789"));
    EXPECT_EQ (timer->getChildElement (1), nullptr);

    ASSERT_EQ (run ("t.setTimerCallback (function() {});"), "");
    ASSERT_EQ (timer->getChildCount(), 2);
    const auto function = timer->getChildElement (1);
    ASSERT_NE (function, nullptr);
    EXPECT_EQ (function->getNameText(), "%PARENT%.timerCallback");
}
} // namespace vexa::test
